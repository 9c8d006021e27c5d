/*
 * Checks what a language choice sets off and how the start-up settings are read and written.
 * ApplyLanguageChoice works through a fake shell that logs the calls in order, so the sequence is
 * tested as well as the outcome. The start-up part uses a real config file in a temporary
 * directory.
 */
#include "core/AppGlobals.h"
#include "app/model/LanguageChoice.h"
#include "app/model/Startup.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The two Query and state answers come from plain members that a case sets; the other calls just
// leave an entry in the log.
class FakeShell : public shell::ILanguageShell {
 public:
  bool runMode = false, open = false, closeOk = true;
  QStringList calls;
  bool RunMode() const override { return runMode; }
  bool ProjectOpen() const override { return open; }
  QString ProjectPath() const override { return QStringLiteral("/p/a.vpj"); }
  bool QueryCloseProject() override {
    calls << QStringLiteral("close");
    return closeOk;
  }
  bool OpenProjectFile(const QString& path) override {
    // Logs the language in force at the moment of the call, which proves that it was switched
    // before the project is opened again.
    calls << QStringLiteral("open ") + path + QStringLiteral(" lang ") + QString::number(g_LanguageType.load());
    return true;
  }
  void ReloadMainMenu() override { calls << QStringLiteral("menu"); }
  void LoadLanguageTable() override { calls << QStringLiteral("table"); }
  void OpenParameterList() override { calls << QStringLiteral("list"); }
  void WriteLanguage(int language) override { calls << QStringLiteral("write %1").arg(language); }
};

struct Case {
  const char* name;
  uint8_t current;
  int selected;
  bool runMode, open, closeOk;
  // 0 queues no answer, for the cases in which no question is expected.
  int answer;  // to the restart question
  shell::LanguageOutcome outcome;
  uint8_t after;
  QStringList calls;
  int messages;
};

// The project is closed before anything is written, so a cancelled close leaves language and
// settings as they were: the log holds "close" alone and the outcome is KeepOpen. Run mode goes
// through the same steps without asking, and ends with menu and parameter list instead of the
// language table.
TEST(LanguageChoice, OkByContext) {
  using O = shell::LanguageOutcome;
  // The current value 10 is neither language and stands for the start-up, where the choice is
  // written but no table loaded. Choosing the language in use does nothing, even with a project
  // open.
  const Case cases[] = {
      {"same language", 1, 1, false, true, true, 0, O::Unchanged, 1, {}, 0},
      {"start-up", 10, 0, false, false, true, 0, O::Changed, 0, {"write 0"}, 0},
      {"start-up keeps English", 10, 1, false, false, true, 0, O::Changed, 1, {"write 1"}, 0},
      {"no project", 1, 0, false, false, true, 0, O::Changed, 0, {"write 0", "table"}, 0},
      {"project, yes", 0, 1, false, true, true, msg::kIdYes, O::Changed, 1,
       {"close", "write 1", "open /p/a.vpj lang 1", "table"}, 1},
      {"project, no", 0, 1, false, true, true, msg::kIdNo, O::Unchanged, 0, {}, 1},
      {"project, close cancelled", 1, 0, false, true, false, msg::kIdYes, O::KeepOpen, 1, {"close"}, 1},
      {"run mode", 0, 1, true, true, true, 0, O::Changed, 1,
       {"close", "write 1", "open /p/a.vpj lang 1", "menu", "list"}, 0},
  };
  for (const Case& c : cases) {
    msg::MessageRecorder rec;
    if (c.answer) rec.Answer(c.answer);
    g_LanguageType.store(c.current);
    FakeShell sh;
    sh.runMode = c.runMode;
    sh.open = c.open;
    sh.closeOk = c.closeOk;
    EXPECT_EQ(shell::ApplyLanguageChoice(sh, c.selected), c.outcome) << c.name;
    EXPECT_EQ(g_LanguageType.load(), c.after) << c.name;
    EXPECT_EQ(sh.calls, c.calls) << c.name;
    ASSERT_EQ(static_cast<int>(rec.count()), c.messages) << c.name;
    if (c.messages) {
      // The restart question comes in the language in use.
      const msg::Message m = rec.last();
      // Goes by the language before the choice; the global may have been switched by now.
      if (c.current == 0) {
        EXPECT_EQ(m.text, QStringLiteral("语言切换需重启工程，是否继续?")) << c.name;
        EXPECT_EQ(m.flags, uint32_t(msg::kYesNo | msg::kIconWarning)) << c.name;
      } else {
        EXPECT_EQ(m.text, QStringLiteral("Language switching needs to restart the project, continue?")) << c.name;
        EXPECT_EQ(m.caption, QStringLiteral("Remind")) << c.name;
      }
    }
  }
}

TEST(StartupSettings, DefaultsValuesAndWrite) {
  testsupport::TempDir dir;
  // The file does not exist yet, so the first read has to give the defaults.
  platform::IniFile config(shell::ConfigPath(QString::fromStdString(dir.path())));
  shell::SystemSettings s = shell::ReadSystemSettings(config);
  EXPECT_EQ(s.runMode, 0);
  EXPECT_EQ(s.language, 1);
  EXPECT_EQ(s.logOn, 1);
  EXPECT_EQ(s.keepPassword, 1);

  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("config.ini"),
                                          "[System]\nRunMode=1\nLanguageType=266\nLogOn=0\nKeepPWD=0\n"));
  s = shell::ReadSystemSettings(config);
  EXPECT_EQ(s.runMode, 1);
  // 266 is 256 + 10, so 10 is left.
  EXPECT_EQ(s.language, 10);  // the low byte
  EXPECT_EQ(s.logOn, 0);
  EXPECT_EQ(s.keepPassword, 0);

  ASSERT_TRUE(shell::WriteLanguageType(config, 0));
  EXPECT_EQ(shell::ReadSystemSettings(config).language, 0);
  EXPECT_EQ(shell::ReadSystemSettings(config).runMode, 1);  // the rest stays
}

}  // namespace
