/*
 * Builds the tree for choosing a device; HasProjectTree is the test handed to WithModelsServed, so
 * a project-mode model counts as served once TreeFor returns any items.
 */
#include "app/model/DeviceChoice.h"

#include "app/model/TreeShape.h"

#include <utility>

namespace shell {

bool HasProjectTree(uint16_t modelCode) {
  return !TreeFor(modelCode, devmodel::ProductLineOf(modelCode), false).empty();
}

devmodel::TreeNode DeviceChoiceTree(bool runMode, uint8_t language) {
  devmodel::TreeNode tree = devmodel::DeviceTree(runMode, language);
  if (runMode) return tree;
  return devmodel::WithModelsServed(std::move(tree), language, HasProjectTree);
}

}  // namespace shell
