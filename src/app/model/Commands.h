#pragma once
// Command ids of the main frame, its menus by run mode, language and
// project state, and the rule that enables each command.

#include <QString>

#include <cstdint>
#include <vector>

namespace shell {

namespace cmd {
inline constexpr int kNewProject = 32771;
inline constexpr int kOpenProject = 32772;
inline constexpr int kCloseProject = 32773;
inline constexpr int kSaveProject = 32774;
inline constexpr int kSaveProjectAs = 32775;
inline constexpr int kCommSettings = 32777;
inline constexpr int kProjectPane = 32781;
inline constexpr int kCloseActivePage = 32789;
inline constexpr int kCloseAllWindows = 32791;
inline constexpr int kSwitchTabPosition = 32794;
inline constexpr int kRun = 32984;
inline constexpr int kBackupRestore = 32985;
inline constexpr int kRunStop = 32986;
inline constexpr int kParameterManagement = 32987;
inline constexpr int kLanguageSetting = 33001;
inline constexpr int kPermissionSetting = 33002;
inline constexpr int kDeviceConnect = 33004;
inline constexpr int kOscilloscope = 33005;
inline constexpr int kUserDefined = 33009;
inline constexpr int kHelp = 33013;
inline constexpr int kOtherTreeItem = 33014;
inline constexpr int kGainAdjustment = 33015;
inline constexpr int kReset = 33023;
inline constexpr int kManualFrame = 33032;
inline constexpr int kDriveInformation = 33033;
inline constexpr int kDeviceType = 33034;
inline constexpr int kReleasePort = 33035;
inline constexpr int kLogin = 33036;
inline constexpr int kDtuList = 33037;
inline constexpr int kCloudConfig = 33038;
inline constexpr int kDtuSettings = 33039;
inline constexpr int kConfigList = 33059;
inline constexpr int kStatusBar = 59393;
inline constexpr int kCascade = 57650;
inline constexpr int kTile = 57651;
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kRecentFirst = 57616;  // 57616..57619
inline constexpr int kRecentLast = 57619;
}  // namespace cmd

// One menu entry: a command, a separator (command 0), the recent-file list
// (command kRecentFirst) or a submenu.
struct MenuEntry {
  int command = 0;
  QString text;
  QString shortcut;  // "Ctrl+N"
  std::vector<MenuEntry> children;
  bool isSubmenu() const { return !children.empty(); }
};

// The menu resource for the state: run mode 2311/2312 (drive online),
// 2475/2476 (copy stick); project mode 128/307 (no project), 377/378
// (inverter project), 127/309 (servo or PLC project). 0 for a language other
// than 0 and 1 (no menu).
int MenuResource(uint8_t runMode, uint8_t operatingMode, uint8_t language, bool projectOpen, uint8_t productLine);

// The menus of a resource, in order; empty for an unknown resource.
std::vector<MenuEntry> MenuContents(int resource);

// Toolbars of project mode: id, captions and buttons (0 = separator).
struct ToolbarSpec {
  int id;
  QString zhCaption, enCaption;
  std::vector<int> buttons;
};
const std::vector<ToolbarSpec>& Toolbars();

// What the enabling rules read.
struct CommandState {
  bool projectOpen = false;
  uint8_t productLine = 0;
  uint16_t modelCode = 0;
  int userRole = 3;         // 0 USER, 1 ENGINEER, 2 ADMIN, 3 none
  bool dtuChosen = false;   // DTU id and name both set
  // A sequence of exchanges with the drive runs (a page transfer, a drive
  // command, a dialog's exchange, a stop) or a page's transfer dialog is
  // open: the commands that start one, and those that would close its page
  // (New, Open and Close Project, the recent files, Language Setting, Close
  // All Windows), are disabled. Run/Stop, Exit and the window's close never
  // are.
  bool driveBusy = false;
};

// Whether a command is enabled in the state. Commands without a rule are
// always enabled.
bool CommandEnabled(int command, const CommandState& s);
// Whether a command closes the open pages (New, Open and Close Project, a
// recent file, Language Setting, Close All Windows): disabled while a
// sequence runs or a transfer dialog is open.
bool ClosesPages(int command);

}  // namespace shell
