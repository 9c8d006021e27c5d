/*
 * Turns the state of the program into what the frame shows: MenuResource maps mode, language and
 * project to a resource id, MenuContents expands that id into a tree of entries, and
 * CommandEnabled decides whether a command may be used. The id is the only link between the first
 * two, so a new id needs a case in both. Menus are built afresh on each call, while the toolbars
 * are built once and shared. Everything else the functions need comes in as arguments.
 */
#include "app/model/Commands.h"

namespace shell {

namespace {

MenuEntry E(int command, const char16_t* text, const char* shortcut = nullptr) {
  MenuEntry e;
  e.command = command;
  e.text = QString::fromUtf16(text);
  if (shortcut) e.shortcut = QString::fromLatin1(shortcut);
  return e;
}

// The defaults mark a separator: command 0 and no children.
MenuEntry Sep() { return MenuEntry{}; }

// The command stays 0, so only the children tell a submenu from a separator; with an empty list
// the entry would read as a separator.
MenuEntry Sub(const char16_t* text, std::vector<MenuEntry> children) {
  MenuEntry e;
  e.text = QString::fromUtf16(text);
  e.children = std::move(children);
  return e;
}

// One entry stands for the whole recent-file list; the ids after kRecentFirst get no entries here.
MenuEntry Recent(bool zh) { return E(cmd::kRecentFirst, zh ? u"最近的文件" : u"Recent File"); }

// Menus of the project-mode resources; `extra` adds the project menus of
// the inverter (33009) or servo/PLC (33015) project. Setting also holds the
// communication settings of the run modes, so that the local serial line of
// the oscilloscope, the IO trace and broadcast writes can be set in project
// mode too.
std::vector<MenuEntry> ProjectMenus(bool zh, int extra) {
  std::vector<MenuEntry> m;
  m.push_back(Sub(zh ? u"云用户(&U)" : u"Users(&U)",
                  {E(cmd::kLogin, zh ? u"登录" : u"Login"), E(cmd::kDtuList, zh ? u"DTU列表" : u"DTU List"),
                   E(cmd::kConfigList, zh ? u"配置列表" : u"Config List")}));
  m.push_back(Sub(zh ? u"工程(&P)" : u"Project(&P)",
                  {E(cmd::kNewProject, zh ? u"新建工程" : u"New Project", "Ctrl+N"),
                   E(cmd::kOpenProject, zh ? u"打开工程" : u"Open Project", "Ctrl+O"),
                   E(cmd::kCloseProject, zh ? u"关闭工程" : u"Close Project"),
                   E(cmd::kSaveProject, zh ? u"保存工程" : u"Save Project", "Ctrl+S"),
                   E(cmd::kSaveProjectAs, zh ? u"工程另存为" : u"Save Project As"), Sep(), Recent(zh), Sep(),
                   E(cmd::kExit, zh ? u"退出" : u"Exit")}));
  // With 0 the result has six menus; otherwise Common Function and Tool follow Project, which
  // makes eight.
  if (extra != 0) {
    // Any non-zero value other than kUserDefined gives Gain adjustment.
    MenuEntry second = extra == cmd::kUserDefined ? E(cmd::kUserDefined, zh ? u"用户自定义" : u"User Defined")
                                                  : E(cmd::kGainAdjustment, zh ? u"增益调整" : u"Gain adjustment");
    m.push_back(Sub(zh ? u"常用功能(&F)" : u"Common Function(&F)",
                    {E(cmd::kParameterManagement, zh ? u"功能码管理" : u"Parameter Management"), second}));
    m.push_back(Sub(zh ? u"工具(&T)" : u"Tool(&T)",
                    {E(cmd::kBackupRestore, zh ? u"备份还原" : u"Backup and restore"),
                     E(cmd::kManualFrame, zh ? u"手动组帧" : u"Manual framing")}));
  }
  m.push_back(Sub(zh ? u"设置(&S)" : u"Setting(&S)",
                  {E(cmd::kCommSettings, zh ? u"通信设置" : u"Communication Setting"),
                   E(cmd::kLanguageSetting, zh ? u"语言设置" : u"Language Setting")}));
  m.push_back(Sub(zh ? u"视图(&V)" : u"View(&V)", {E(cmd::kStatusBar, zh ? u"状态栏" : u"Status")}));
  m.push_back(Sub(zh ? u"窗口排列方式(&W)" : u"Window Arrangement Mode(&W)",
                  {E(cmd::kCascade, zh ? u"重叠方式" : u"Stack Mode"), E(cmd::kTile, zh ? u"平铺方式" : u"Tiled Mode"),
                   E(cmd::kProjectPane, zh ? u"工程管理窗口" : u"Project Management")}));
  m.push_back(Sub(zh ? u"帮助(&H)" : u"Help(&H)",
                  {E(cmd::kHelp, zh ? u"使用帮助" : u"Using Help"), E(cmd::kAbout, zh ? u"关于" : u"About")}));
  return m;
}

std::vector<MenuEntry> RunMenus(bool zh, bool copyStick) {
  std::vector<MenuEntry> setting;
  setting.push_back(E(cmd::kCommSettings, zh ? u"通信设置" : u"Communication Setting"));
  // The copy stick leaves out the two drive entries, so its Setting menu holds two commands
  // instead of four.
  if (!copyStick) setting.push_back(E(cmd::kDeviceType, zh ? u"设备类型选择" : u"Drive Type Selection"));
  setting.push_back(E(cmd::kReleasePort, zh ? u"释放串口" : u"Release Serial Port"));
  if (!copyStick) setting.push_back(E(cmd::kDriveInformation, zh ? u"驱动器信息" : u"Drive Information"));
  return {Sub(zh ? u"设置(&S)" : u"Setting(&S)", std::move(setting)),
          Sub(zh ? u"帮助(&H)" : u"Help(&H)",
              {E(cmd::kHelp, zh ? u"使用帮助" : u"Using Help"), E(cmd::kAbout, zh ? u"关于" : u"About")})};
}

// Codes 0, 1 and 2. A default CommandState has model code 0 and so counts as a servo drive.
bool IsServoDrive(uint16_t code) { return code <= 2; }
bool IsModel104To106(uint16_t code) { return code >= 104 && code <= 106; }

}  // namespace

int MenuResource(uint8_t runMode, uint8_t operatingMode, uint8_t language, bool projectOpen, uint8_t productLine) {
  // MenuContents has no case for 0, so such a language ends in an empty menu list.
  if (language > 1) return 0;
  const bool zh = language == 0;
  if (runMode != 0) {
    if (operatingMode == 2) return zh ? 2475 : 2476;
    return zh ? 2311 : 2312;
  }
  if (!projectOpen) return zh ? 128 : 307;
  if (productLine == 1) return zh ? 377 : 378;
  return zh ? 127 : 309;
}

std::vector<MenuEntry> MenuContents(int resource) {
  switch (resource) {
    case 128: return ProjectMenus(true, 0);
    case 307: return ProjectMenus(false, 0);
    case 377: return ProjectMenus(true, cmd::kUserDefined);
    case 378: return ProjectMenus(false, cmd::kUserDefined);
    case 127: return ProjectMenus(true, cmd::kGainAdjustment);
    case 309: return ProjectMenus(false, cmd::kGainAdjustment);
    case 2311: return RunMenus(true, false);
    case 2312: return RunMenus(false, false);
    case 2475: return RunMenus(true, true);
    case 2476: return RunMenus(false, true);
    default: return {};
  }
}

const std::vector<ToolbarSpec>& Toolbars() {
  // Both captions are stored, so a language change needs no rebuild, and the returned reference
  // stays valid between calls.
  static const std::vector<ToolbarSpec> bars = {
      {129, QStringLiteral("标准工具栏"), QStringLiteral("Standard toolbar"),
       {cmd::kLogin, cmd::kDtuList, cmd::kDtuSettings, 0, cmd::kNewProject, cmd::kOpenProject, cmd::kSaveProject,
        cmd::kCloseProject, 0, cmd::kCascade, cmd::kTile}},
      {464, QStringLiteral("专用工具栏"), QStringLiteral("Special toolbar"),
       {cmd::kOscilloscope, cmd::kParameterManagement, cmd::kBackupRestore}},
      {465, QStringLiteral("系统工具栏"), QStringLiteral("System toolbar"),
       {cmd::kDeviceConnect, cmd::kRun, cmd::kRunStop, cmd::kReset}},
  };
  return bars;
}

bool ClosesPages(int command) {
  switch (command) {
    case cmd::kNewProject:
    case cmd::kOpenProject:
    case cmd::kCloseProject:
    case cmd::kLanguageSetting:
    case cmd::kCloseAllWindows:
      return true;
    default:
      // Both ends are included: the four ids 57616 to 57619 count as recent files.
      return command >= cmd::kRecentFirst && command <= cmd::kRecentLast;
  }
}

bool CommandEnabled(int command, const CommandState& s) {
  const bool open = s.projectOpen;
  const bool plc = s.productLine == 2;
  // Keep kRunStop out of this list: it must stay usable while an exchange runs.
  switch (command) {
    case cmd::kDeviceConnect:
    case cmd::kRun:
    case cmd::kReset:
    case cmd::kReleasePort:
    case cmd::kCommSettings:
    case cmd::kManualFrame:
    case cmd::kBackupRestore:
    case cmd::kDriveInformation:
      if (s.driveBusy) return false;  // one sequence of exchanges at a time
      break;
    default:
      // They would close the page whose sequence or dialog runs.
      if (ClosesPages(command) && s.driveBusy) return false;
      break;
  }
  switch (command) {
    case cmd::kCloseProject:
    case cmd::kSaveProject:
    case cmd::kSaveProjectAs:
    case cmd::kReleasePort:
    case cmd::kCommSettings:
    case cmd::kUserDefined:
    case cmd::kOtherTreeItem:
    case cmd::kManualFrame:
    case cmd::kDeviceConnect:
      return open;
    case cmd::kLanguageSetting:
      return s.modelCode != 2 && !plc;
    case cmd::kParameterManagement:
    case cmd::kGainAdjustment:
      return !plc && open;
    case cmd::kOscilloscope:
    case cmd::kPermissionSetting:
      return false;
    case cmd::kBackupRestore:
      return s.modelCode != 106 && !plc && open;
    case cmd::kDtuSettings:
      return s.dtuChosen;
    case cmd::kCloudConfig:
      return plc && open;
    case cmd::kRun:
      if (IsModel104To106(s.modelCode) || plc) return false;
      if (IsServoDrive(s.modelCode) && s.productLine == 0 && s.userRole == 0) return false;
      return open;
    case cmd::kRunStop:
    case cmd::kReset:
      return !IsModel104To106(s.modelCode) && !plc && open;
    default:
      // An id without a case, even an unknown one, is enabled here, so a new command that needs an
      // open project must get its own case above.
      return true;
  }
}

}  // namespace shell
