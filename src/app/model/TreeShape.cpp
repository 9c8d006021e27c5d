/*
 * Builds the project tree of a device model as nested TreeItemSpec values. TreeFor picks a builder
 * by model code and then by product line, and the builders put nodes together with N for leaves
 * and F for folders. The order of the calls is the order of the items. Rows refer to the label
 * table and kinds to the pages, so both must fit the tables in PageKinds.cpp.
 */
#include "app/model/TreeShape.h"

#include <algorithm>

namespace shell {

namespace {

// The inverter control-mode page, added at the end of each settings group.
constexpr int kControlModeRow = 41;
// The IO trace, at the end of each inverter device folder.
constexpr int kIoTraceRow = 2;

TreeItemSpec N(int row, int kind, int image, Shortcut s = Shortcut::None) {
  TreeItemSpec t;
  t.row = row;
  t.kind = kind;
  t.image = image;
  t.shortcut = s;
  return t;
}

// A folder is a leaf with children, so both share one set of fields; the list is taken by value
// and moved in.
TreeItemSpec F(int row, int kind, int image, std::vector<TreeItemSpec> children, Shortcut s = Shortcut::None) {
  TreeItemSpec t = N(row, kind, image, s);
  t.children = std::move(children);
  return t;
}

// Starts from a common set and varies it by code. Code 2 has the oscilloscope first, codes 0 and 1
// have it last, and any other code has none.
std::vector<TreeItemSpec> ServoTree(uint16_t code, bool runMode) {
  std::vector<TreeItemSpec> device;
  if (code == 2) device.push_back(N(1, 17, 2, Shortcut::Oscilloscope));
  device.push_back(N(3, 19, 4, Shortcut::ParameterList));
  device.push_back(N(4, 21, 31, Shortcut::GainAdjustment));
  if (runMode) device.push_back(N(29, 22, 4, Shortcut::CopyStick));
  // Servo 0 and 1 reach the oscilloscope too, at the end of the group.
  if (code == 0 || code == 1) device.push_back(N(1, 17, 2, Shortcut::Oscilloscope));

  std::vector<TreeItemSpec> items;
  items.push_back(F(0, 1, 1, std::move(device)));
  items.push_back(F(5, 2, 5, {N(6, 33, 6), N(7, 34, 7)}));
  items.push_back(F(8, 3, 8, {N(10, 50, 10), N(11, 51, 11), N(12, 52, 12), N(13, 53, 13)}));
  items.push_back(F(14, 4, 14, {N(15, 65, 15)}));
  // Code 0 gets all nine function pages and code 2 only rows 17 and 19; for other codes the folder
  // itself is left out, so no empty folder appears.
  if (code == 0) {
    items.push_back(F(16, 5, 16,
                      {N(17, 81, 17), N(18, 82, 18), N(19, 83, 19), N(20, 84, 20), N(21, 85, 21), N(22, 86, 22),
                       N(23, 87, 23), N(24, 88, 24), N(25, 91, 28, Shortcut::HighSpeedCounter)}));
  } else if (code == 2) {
    items.push_back(F(16, 5, 16, {N(17, 81, 17), N(19, 83, 19)}));
  }
  items.push_back(F(26, 6, 25, {N(27, 97, 26), N(28, 98, 27)}));
  return items;
}

// Where the oscilloscope goes in the device folder: first for model 106, last for model 100,
// though still ahead of the IO trace.
enum class ScopeNode { None, First, Last };

TreeItemSpec InverterDeviceFolder(bool runMode, ScopeNode scope) {
  std::vector<TreeItemSpec> device;
  if (scope == ScopeNode::First) device.push_back(N(1, 17, 2, Shortcut::Oscilloscope));
  device.push_back(N(3, 19, 4, Shortcut::ParameterList));
  device.push_back(N(4, 20, 32, Shortcut::UserDefined));
  if (runMode) device.push_back(N(40, 22, 4, Shortcut::CopyStick));
  if (scope == ScopeNode::Last) device.push_back(N(1, 17, 2, Shortcut::Oscilloscope));
  device.push_back(N(kIoTraceRow, 18, 2));
  return F(0, 1, 1, std::move(device));
}

// Models 100 to 104 and 107, and other inverter codes of the shared path.
std::vector<TreeItemSpec> InverterTree(uint16_t code, bool runMode) {
  std::vector<TreeItemSpec> items;
  // Model 100 reaches the oscilloscope too, at the end of the group.
  items.push_back(InverterDeviceFolder(runMode, code == 100 ? ScopeNode::Last : ScopeNode::None));
  items.push_back(F(5, 2, 5, {N(36, 128, 24, Shortcut::StatusMonitor), N(37, 34, 7)}));

  std::vector<TreeItemSpec> motor;
  // Only model 100 has motor selection and a second motor; the others show motor 1 alone in the
  // folder.
  if (code == 100) motor.push_back(N(10, 113, 33));
  motor.push_back(N(11, 114, 34));
  if (code == 100) motor.push_back(N(12, 115, 34));
  std::vector<TreeItemSpec> setting;
  setting.push_back(F(9, 112, 8, std::move(motor)));
  setting.push_back(N(13, 116, 35));
  setting.push_back(N(14, 117, 36));
  setting.push_back(N(15, 118, 37));
  setting.push_back(N(16, 65, 15));
  setting.push_back(N(17, 121, 17));
  setting.push_back(N(18, 53, 13));
  // Model 107 has no speed loop or position loop page.
  if (code != 107) {
    setting.push_back(N(19, 51, 11));
    setting.push_back(N(20, 50, 10));
  }
  setting.push_back(N(21, 119, 26));
  setting.push_back(N(kControlModeRow, 49, 9));
  items.push_back(F(8, 7, 16, std::move(setting)));
  return items;
}

std::vector<TreeItemSpec> Model105Tree(bool runMode) { return {InverterDeviceFolder(runMode, ScopeNode::None)}; }

std::vector<TreeItemSpec> Model106Tree(bool runMode) {
  std::vector<TreeItemSpec> items;
  items.push_back(InverterDeviceFolder(runMode, ScopeNode::First));
  items.push_back(F(5, 2, 5, {N(6, 33, 6), N(37, 34, 7)}));
  items.push_back(F(8, 7, 16, {N(38, 125, 36), N(39, 124, 3), N(kControlModeRow, 49, 9)}));
  return items;
}

// The parameter list is a folder here: row 23 opens group 0, and the subfolder at row 24 holds
// rows 25 to 33 for groups 1 to 9. All ten nodes have kind 19, so the row, not the kind, tells the
// groups apart.
std::vector<TreeItemSpec> Model200Tree(bool runMode) {
  std::vector<TreeItemSpec> groups;
  for (int row = 25; row <= 33; ++row) groups.push_back(N(row, 19, 40));
  std::vector<TreeItemSpec> listFolder;
  listFolder.push_back(N(23, 19, 38, Shortcut::FirstGroup));
  listFolder.push_back(F(24, -1, 39, std::move(groups)));

  std::vector<TreeItemSpec> device;
  device.push_back(N(1, 17, 2, Shortcut::Oscilloscope));
  // Kind -1 makes this a plain folder, in step with TargetForLabelRow, which clears the title of
  // row 3 for model 200.
  device.push_back(F(3, -1, 4, std::move(listFolder), Shortcut::ParameterList));
  if (runMode) device.push_back(N(40, 22, 4, Shortcut::CopyStick));
  device.push_back(N(kIoTraceRow, 18, 2));

  std::vector<TreeItemSpec> items;
  items.push_back(F(0, 1, 1, std::move(device)));
  items.push_back(F(34, 8, 5, {N(35, 129, 31), N(36, 128, 24, Shortcut::StatusMonitor), N(37, 34, 7)}));
  items.push_back(F(8, 7, 16, {N(19, 51, 11), N(20, 50, 10), N(22, 90, 41), N(kControlModeRow, 49, 9)}));
  return items;
}

std::vector<TreeItemSpec> PlcTree() { return {F(0, 1, 1, {N(30, 23, 24, Shortcut::PlcMonitor)})}; }

}  // namespace

// One more than the highest row in use: 41 for the inverter trees, 30 for PlcTree. A new row
// beyond these needs a higher limit.
int FuncTreeRowLimit(uint8_t productLine) { return productLine == 1 ? 42 : 31; }

std::vector<TreeItemSpec> TreeFor(uint16_t code, uint8_t productLine, bool runMode) {
  switch (code) {
    case 200: return Model200Tree(runMode);
    case 105: return Model105Tree(runMode);
    case 300: case 301: case 302: case 303: case 500: return PlcTree();
    case 106: return Model106Tree(runMode);
    case 107: case 101: case 102: case 103: case 104: return InverterTree(code, runMode);
    case 2: return ServoTree(code, runMode);
    default: break;
  }
  if (productLine == 0) return ServoTree(code, runMode);
  if (productLine == 1) return InverterTree(code, runMode);
  return {};
}

// Goes through the folders recursively. An empty list gives -1, which ends the recursion at the
// leaves and never beats a real row; PlcTree, with rows 0 and 30, gives 30.
int HighestRow(const std::vector<TreeItemSpec>& items) {
  int highest = -1;
  for (const TreeItemSpec& t : items) {
    highest = std::max({highest, t.row, HighestRow(t.children)});
  }
  return highest;
}

}  // namespace shell
