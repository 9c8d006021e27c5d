#pragma once
// The tree of the device-type dialog: the model table's tree, in project
// mode with every further model whose project tree the program builds.

#include "core/DeviceModels.h"

#include <cstdint>

namespace shell {

// Whether the program builds a project tree (and so the pages) for a model.
bool HasProjectTree(uint16_t modelCode);

// The dialog's tree in a language: a run mode's as the model table gives
// it; project mode's with a node for each model that has a project tree and
// is not offered yet (devmodel::WithModelsServed).
devmodel::TreeNode DeviceChoiceTree(bool runMode, uint8_t language);

}  // namespace shell
