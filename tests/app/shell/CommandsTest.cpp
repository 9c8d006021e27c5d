/*
 * Checks which menu a situation gets, what that menu holds and when its commands are enabled.
 * MenuResource turns mode, language and project into a resource number, MenuContents turns that
 * number into a tree of entries, and CommandEnabled judges a single command against a
 * CommandState. The first two meet in the number 0, which stands for no menu and has no entries.
 * The expected lists are exact, so a changed order fails as well as a missing command.
 */
#include "app/model/Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace shell;

// Flattens a menu tree depth first, in display order. A submenu contributes its children and not
// itself, and entries with command 0 are left out because they trigger nothing.
std::vector<int> CommandsOf(int resource) {
  std::vector<int> ids;
  // A std::function, since the lambda calls itself and needs a declared name to capture by
  // reference.
  std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
      if (e.isSubmenu()) walk(e.children);
      else if (e.command != 0) ids.push_back(e.command);
    }
  };
  walk(MenuContents(resource));
  return ids;
}

bool Has(int resource, int command) {
  const std::vector<int> ids = CommandsOf(resource);
  return std::find(ids.begin(), ids.end(), command) != ids.end();
}

TEST(Menus, ResourceByModeLanguageAndProject) {
  struct Case {
    uint8_t runMode, opMode, lang;
    bool open;
    uint8_t line;
    int resource;
  } cases[] = {
      {0, 0, 0, false, 0, 128}, {0, 0, 1, false, 0, 307}, {0, 2, 1, false, 0, 307},
      {0, 0, 0, true, 1, 377},  {0, 0, 1, true, 1, 378},  {0, 0, 0, true, 0, 127},
      {0, 0, 1, true, 2, 309},  {1, 1, 0, true, 1, 2311}, {1, 1, 1, false, 1, 2312},
      {3, 2, 0, true, 1, 2475}, {1, 2, 1, true, 1, 2476}, {0, 0, 2, true, 1, 0},
      {1, 2, 7, true, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuResource(c.runMode, c.opMode, c.lang, c.open, c.line), c.resource)
        << int(c.runMode) << "/" << int(c.opMode) << "/" << int(c.lang) << "/" << c.open << "/" << int(c.line);
  }
}

TEST(Menus, ContentsPerResource) {
  for (int r : {128, 307}) {
    EXPECT_TRUE(Has(r, cmd::kNewProject));
    EXPECT_TRUE(Has(r, cmd::kLanguageSetting));
    EXPECT_FALSE(Has(r, cmd::kParameterManagement));
    EXPECT_FALSE(Has(r, cmd::kBackupRestore));
  }
  EXPECT_TRUE(Has(377, cmd::kUserDefined));
  EXPECT_FALSE(Has(377, cmd::kGainAdjustment));
  EXPECT_TRUE(Has(309, cmd::kGainAdjustment));
  EXPECT_FALSE(Has(309, cmd::kUserDefined));
  EXPECT_TRUE(Has(127, cmd::kManualFrame));
  // Every project-mode resource's Setting menu: the communication settings,
  // then the language.
  for (int r : {128, 307, 377, 378, 127, 309}) {
    SCOPED_TRACE(r);
    // A local copy, because the iterator found below points into it.
    const std::vector<MenuEntry> menus = MenuContents(r);
    const auto setting = std::find_if(menus.begin(), menus.end(), [](const MenuEntry& m) {
      return m.text == QStringLiteral("Setting(&S)") || m.text == QStringLiteral("设置(&S)");
    });
    // Has to stop the test when nothing is found, since the end iterator must not be dereferenced
    // below.
    ASSERT_NE(setting, menus.end());
    ASSERT_EQ(setting->children.size(), 2u);
    EXPECT_EQ(setting->children[0].command, cmd::kCommSettings);
    // 128, 377 and 127 are the Chinese resources of the loop, the other three the English ones.
    EXPECT_EQ(setting->children[0].text, r == 128 || r == 377 || r == 127 ? QStringLiteral("通信设置")
                                                                          : QStringLiteral("Communication Setting"));
    EXPECT_EQ(setting->children[1].command, cmd::kLanguageSetting);
  }
  EXPECT_EQ(CommandsOf(2311), (std::vector<int>{cmd::kCommSettings, cmd::kDeviceType, cmd::kReleasePort,
                                                 cmd::kDriveInformation, cmd::kHelp, cmd::kAbout}));
  // Against 2311 this menu lacks the device type and the drive information.
  EXPECT_EQ(CommandsOf(2476), (std::vector<int>{cmd::kCommSettings, cmd::kReleasePort, cmd::kHelp, cmd::kAbout}));
  EXPECT_TRUE(MenuContents(0).empty());
  // Texts follow the language.
  EXPECT_EQ(MenuContents(2312).front().text, QStringLiteral("Setting(&S)"));
  EXPECT_EQ(MenuContents(2311).front().children.front().text, QStringLiteral("通信设置"));
  // Addresses the fourth entry of the second menu by position, so an entry inserted above it
  // breaks this line even if the shortcut is right.
  EXPECT_EQ(MenuContents(378).at(1).children.at(3).shortcut, QStringLiteral("Ctrl+S"));
}

TEST(Menus, ToolbarsOfProjectMode) {
  const auto& bars = Toolbars();
  ASSERT_EQ(bars.size(), 3u);
  // The zeros split the bar into groups of three, four and two buttons, and their places are part
  // of the expected order.
  EXPECT_EQ(bars[0].buttons, (std::vector<int>{33036, 33037, 33039, 0, 32771, 32772, 32774, 32773, 0, 57650, 57651}));
  EXPECT_EQ(bars[1].buttons, (std::vector<int>{33005, 32987, 32985}));
  EXPECT_EQ(bars[2].buttons, (std::vector<int>{33004, 32984, 32986, 33023}));
}

TEST(Commands, EnablingRules) {
  // Default state: no project is open.
  CommandState none;
  // The values are positional: project open, product line, model code, two more, and last whether
  // exchanges are under way. Reordering the members of CommandState would change the meaning of
  // these states without an error.
  CommandState inverter{true, 1, 100, 3, false};
  CommandState m104{true, 1, 104, 3, false};
  CommandState m106{true, 1, 106, 3, false};
  CommandState plc{true, 2, 300, 3, false};
  CommandState servoUser{true, 0, 1, 0, false};
  // Differs from servoUser in the last two values, which is enough to turn kRun from refused to
  // allowed.
  CommandState servoEngineer{true, 0, 1, 1, true};
  CommandState vn26{true, 0, 2, 2, false};
  // A sequence of exchanges under way (a stop's too) disables the commands
  // that would start another or close its page, and nothing else; Run/Stop
  // and Exit are never held back by it.
  CommandState busy{true, 1, 100, 3, false, true};
  // busy, busyPlc and busyServo repeat inverter, plc and servoEngineer with the sixth value added.
  // Where a command is tested on both, as kReleasePort is on inverter and busy, that value alone
  // explains the difference.
  CommandState busyPlc{true, 2, 300, 3, false, true};
  CommandState busyServo{true, 0, 1, 1, true, true};
  struct Case {
    int command;
    // Points to one of the states above, so several rows can share it.
    const CommandState* state;
    bool enabled;
  } cases[] = {
      {cmd::kNewProject, &none, true},         {cmd::kOpenProject, &none, true},
      {cmd::kSaveProject, &none, false},       {cmd::kSaveProject, &inverter, true},
      {cmd::kCloseProject, &none, false},      {cmd::kReleasePort, &none, false},
      {cmd::kDeviceType, &none, true},         {cmd::kCommSettings, &none, false},
      {cmd::kLanguageSetting, &none, true},    {cmd::kLanguageSetting, &vn26, false},
      {cmd::kLanguageSetting, &plc, false},    {cmd::kParameterManagement, &inverter, true},
      {cmd::kParameterManagement, &plc, false}, {cmd::kGainAdjustment, &servoUser, true},
      {cmd::kOscilloscope, &inverter, false},  {cmd::kPermissionSetting, &none, false},
      {cmd::kBackupRestore, &m106, false},     {cmd::kBackupRestore, &inverter, true},
      {cmd::kBackupRestore, &plc, false},      {cmd::kDtuSettings, &inverter, false},
      {cmd::kDtuSettings, &servoEngineer, true}, {cmd::kCloudConfig, &plc, true},
      {cmd::kCloudConfig, &inverter, false},   {cmd::kDeviceConnect, &none, false},
      {cmd::kDeviceConnect, &plc, true},       {cmd::kRun, &inverter, true},
      {cmd::kRun, &m104, false},               {cmd::kRun, &plc, false},
      {cmd::kRun, &servoUser, false},          {cmd::kRun, &servoEngineer, true},
      {cmd::kRunStop, &m106, false},           {cmd::kRunStop, &servoUser, true},
      {cmd::kReset, &none, false},             {cmd::kReset, &inverter, true},
      {cmd::kHelp, &none, true},               {cmd::kDriveInformation, &none, true},
      {cmd::kLogin, &none, true},              {cmd::kManualFrame, &none, false},
      {cmd::kDeviceConnect, &busy, false},     {cmd::kDeviceConnect, &busyPlc, false},
      {cmd::kRun, &busy, false},               {cmd::kRunStop, &busy, true},
      {cmd::kReset, &busy, false},             {cmd::kRunStop, &busyServo, true},
      {cmd::kManualFrame, &busy, false},       {cmd::kCommSettings, &busy, false},
      {cmd::kReleasePort, &busy, false},       {cmd::kBackupRestore, &busy, false},
      {cmd::kDriveInformation, &busy, false},  {cmd::kSaveProject, &busy, true},
      {cmd::kDtuSettings, &busyServo, true},   {cmd::kParameterManagement, &busy, true},
      {cmd::kNewProject, &busy, false},        {cmd::kOpenProject, &busy, false},
      {cmd::kCloseProject, &busy, false},      {cmd::kLanguageSetting, &busy, false},
      {cmd::kCloseAllWindows, &busy, false},   {cmd::kRecentFirst, &busy, false},
      {cmd::kRecentLast, &busy, false},        {cmd::kRecentFirst, &inverter, true},
      {cmd::kCloseAllWindows, &inverter, true}, {cmd::kExit, &busy, true},
      {cmd::kReleasePort, &inverter, true},
  };
  // The rows also fix model exceptions: code 104 refuses kRun and code 106 refuses kBackupRestore,
  // both of which code 100 allows.
  for (const Case& c : cases) {
    EXPECT_EQ(CommandEnabled(c.command, *c.state), c.enabled)
        << c.command << " model " << c.state->modelCode << " open " << c.state->projectOpen;
  }
}

}  // namespace
