#pragma once
// The project tree of each device model as data: label rows of the
// "FuncTree" texts, node kinds, image indices, and the items that commands
// open directly.

#include <cstdint>
#include <vector>

namespace shell {

// Items the main frame's commands and the project commands open.
enum class Shortcut {
  None,
  Oscilloscope,      // row 1
  ParameterList,     // row 3 (model 200: the list folder)
  FirstGroup,        // row 23 of model 200
  GainAdjustment,    // row 4 of the servo tree
  HighSpeedCounter,  // row 25 of the servo tree
  UserDefined,       // row 4 of the inverter trees
  CopyStick,
  PlcMonitor,        // row 30
  StatusMonitor,     // row 36
};

struct TreeItemSpec {
  int row = 0;    // FuncTree row of the label
  int kind = -1;  // node kind (-1 plain folder, 1-8 and 112 folders, page kinds)
  int image = 0;
  Shortcut shortcut = Shortcut::None;
  std::vector<TreeItemSpec> children;
};

// Rows of the label table: 42 for the inverter line, 31 otherwise.
int FuncTreeRowLimit(uint8_t productLine);

// The items under the root for the model, product line and run mode
// (copy-stick nodes only in a run mode). Empty for a model without a tree.
std::vector<TreeItemSpec> TreeFor(uint16_t modelCode, uint8_t productLine, bool runMode);

// Every FuncTree row the tree uses (for checks of the label table).
int HighestRow(const std::vector<TreeItemSpec>& items);

}  // namespace shell
