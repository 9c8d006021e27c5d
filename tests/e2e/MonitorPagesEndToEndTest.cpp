// The system-status and alarm-record pages in the real Velmora under an X
// server, driven as a user drives them, against the cloud stand-in in the
// test's own process (its drives have live values, and the test raises
// alarms in them as a fault at the machine would). One test per language
// holds every check, in three program runs: a servo project (live values
// and lamps, an alarm turning the alarm lamp red and refusing the alarm
// page's Read, the fault history, Update's system information kept through
// a save and a restart), a model-106 project (lamps following the main
// drive's Run and Stop, its fault history) and a model-100 project (its
// fault history with values).
#include "e2e/support/ProgramTest.h"

#include "core/LanguageTexts.h"
#include "core/ParameterDatabase.h"
#include "drivesim/Drive.h"
#include "monitor/model/AlarmTexts.h"
#include "nobra/DbInterface.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QThread>

#include <functional>
#include "support/Utf8.h"

namespace {

using e2e::kChinese;
using e2e::kEnglish;

constexpr int kServoPort = 2;  // the demo DTU's VT31 (model 0)
constexpr int kRv90Port = 5;   // its RV90 (model 106)
constexpr int kQx71Port = 1;   // its QX71 (model 100)

class MonitorPagesEndToEnd : public e2e::ProgramTest {
 protected:
  bool CloudInProcess() const override { return true; }

  int lang_ = kChinese;

  QString Folder() const { return Pick("状态监控", "Status monitoring"); }
  QString AlarmPage() const { return Pick("告警记录", "Alarm records"); }
  uint8_t Lang() const { return static_cast<uint8_t>(lang_); }

  // Waits (long bound) until the control's text passes `ok`; the text then.
  QString WaitTextWhere(const QString& name, const std::function<bool(const QString&)>& ok) {
    QString text;
    e2e::WaitFor([&] { return ok(text = user().Text(name)); });
    return text;
  }
  // The colour of a lamp on the screen, a little below and right of its
  // middle (away from the picture's highlight).
  QColor LampColour(const QString& lamp) {
    const QRect r = user().Control(lamp);
    const QString shot = workDir() + QStringLiteral("/screen.png");
    if (!user().SaveScreen(shot)) throw e2e::Failure("no picture of the screen");
    const QImage img(shot);
    return img.pixelColor(r.center() + QPoint(4, 4));
  }
  static bool Red(const QColor& c) { return c.red() > 170 && c.green() < 120 && c.blue() < 120; }
  static bool Green(const QColor& c) { return c.green() > 140 && c.red() < 140 && c.blue() < 150; }
  static bool DarkGrey(const QColor& c) {
    return c.red() < 140 && std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
  }
  static bool LightGrey(const QColor& c) {
    return c.red() > 170 && std::abs(c.red() - c.green()) < 20 && std::abs(c.green() - c.blue()) < 20;
  }
  // Waits until the lamp shows a colour that passes `ok`.
  bool WaitLamp(const QString& lamp, bool (*ok)(const QColor&)) {
    QDeadlineTimer bound(std::chrono::milliseconds(e2e::kLongWait).count());
    for (;;) {
      if (ok(LampColour(lamp))) return true;
      if (bound.hasExpired()) return false;
      QThread::msleep(100);
    }
  }
  std::shared_ptr<drivesim::Drive> Drive(int port, int model) {
    auto d = cloud().Drive(port, model);
    if (!d) throw e2e::Failure("no drive behind the port");
    return d;
  }
  // The alarm page's Read after which the lists are filled.
  void ReadAlarms() {
    user().Click("1847");
    EXPECT_EQ(user().Answer(), Pick("更新完成！", "Update completed!"));
  }

  void ServoPages();
  void Model106Pages();
  void Model100AlarmPage();
  void Run();
};

void MonitorPagesEndToEnd::ServoPages() {
  SCOPED_TRACE("servo");
  StartProgram(lang_, 0, U("VT31"));
  ConnectThroughCloud(U("伺服 VT31"));
  e2e::User& u = user();
  auto servo = Drive(kServoPort, 0);
  // Two faults in the history, each cleared again.
  servo->SetAlarm(1);
  servo->SetAlarm(0);
  servo->SetAlarm(37);
  servo->SetAlarm(0);
  cloud().SetRegister(kServoPort, 0x0064, 1);  // enabled: the servo turns

  u.OpenTreePage({Folder(), Pick("伺服系统状态", "Servo system status")});
  u.Click("2163");  // Scan
  // About 1000 r/min in 0.1 r/min steps, a current, a moving position.
  const QString speed = WaitTextWhere("2157", [](const QString& t) { return t.startsWith(QStringLiteral("100")); });
  EXPECT_TRUE(speed.startsWith(QStringLiteral("100"))) << speed.toStdString();
  EXPECT_FALSE(u.Text("2155").isEmpty());
  EXPECT_TRUE(WaitLamp("2178", Green)) << "the enabled lamp";
  EXPECT_TRUE(LightGrey(LampColour("2183"))) << "no alarm yet";
  const QString position = u.Text("2469");
  EXPECT_NE(WaitTextWhere("2469", [&](const QString& t) { return !t.isEmpty() && t != position; }), position)
      << "the position moves from refresh to refresh";

  // A fault at the drive: the alarm lamp turns red, the alarm page refuses.
  servo->SetAlarm(9);
  EXPECT_TRUE(WaitLamp("2183", Red)) << "the alarm lamp";
  u.OpenTreePage({Folder(), AlarmPage()});
  u.Click("1847");
  EXPECT_EQ(u.Answer(), Pick("驱动器故障！", "Mechanical malfunction!"));
  // Cleared at the drive: the next refresh clears the flag; then the read.
  servo->SetAlarm(0);
  u.OpenTreePage({Folder(), Pick("伺服系统状态", "Servo system status")});
  EXPECT_TRUE(WaitLamp("2183", LightGrey));
  u.Click("2163");  // Stop
  // The stop waits for the scan's read under way; clicks meanwhile are
  // dropped.
  u.WaitWhileTheProgramWaits();
  u.OpenTreePage({Folder(), AlarmPage()});
  ReadAlarms();
  // The three latest faults, newest first, with their codes; their texts in
  // the list of the ten latest.
  for (uint16_t code : {9, 37, 1}) {
    const std::optional<QString> text = monitor::ServoAlarmText(code, Lang());
    ASSERT_TRUE(text);
    u.EntryRect("1846", *text);
    u.EntryRect("1845", QString::number(code));
  }

  // Update: the system information, saved with the project.
  u.OpenTreePage({Folder(), Pick("伺服系统状态", "Servo system status")});
  u.Click("1726");
  EXPECT_EQ(u.Answer(), Pick("系统信息已更新！", "System information has been updated!"));
  // The drive's model and encoder as texts, the software version.
  const QString model = u.Text("1731");
  EXPECT_FALSE(model.isEmpty());
  const QString encoder = u.Text("1732");
  EXPECT_FALSE(encoder.isEmpty());
  const QString version = u.Text("1727");
  const QDateTime unsaved = e2e::ModifiedAt(projectPath());
  u.Click("32774");  // Save
  if (u.MessageShown()) u.Answer();
  ASSERT_TRUE(e2e::WrittenAgain(projectPath(), unsaved)) << "the project was not saved";
  RestartProgram();
  user().OpenTreePage({Folder(), Pick("伺服系统状态", "Servo system status")});
  EXPECT_EQ(user().WaitText("1731", model), model);
  EXPECT_EQ(user().Text("1732"), encoder);
  EXPECT_EQ(user().Text("1727"), version);
}

void MonitorPagesEndToEnd::Model106Pages() {
  SCOPED_TRACE("model 106");
  StartProgram(lang_, 106, U("RV90"));
  ConnectThroughCloud(U("RV90"));
  e2e::User& u = user();
  auto rv = Drive(kRv90Port, 106);
  // Three faults with the values the drive had.
  const uint16_t codes[] = {2, 5, 4};
  for (uint16_t code : codes) {
    rv->SetRegister(0x1000, static_cast<uint16_t>(1000 * code));
    rv->SetAlarm(code);
    rv->SetAlarm(0);
  }
  cloud().SetRegister(kRv90Port, 0x010D, 3000);  // F113 30.00 Hz

  u.OpenTreePage({Folder(), Pick("变频系统状态", "Inverter system status")});
  u.Click("1612");  // Scan
  EXPECT_TRUE(WaitLamp("1829", DarkGrey)) << "stopped";
  EXPECT_TRUE(LightGrey(LampColour("1828")));
  // The main frame's Run and Stop are off for models 104-106: the drive is
  // run and stopped with the control word they would write.
  cloud().SetRegister(kRv90Port, 0x2000, 1);  // Run
  EXPECT_TRUE(WaitLamp("1828", Green)) << "running";
  EXPECT_TRUE(WaitLamp("1830", Green)) << "forward";
  EXPECT_TRUE(LightGrey(LampColour("1829")));
  // The frequency ramps to F113.
  EXPECT_EQ(WaitTextWhere("2462", [](const QString& t) { return t == QStringLiteral("30.00"); }), "30.00");
  cloud().SetRegister(kRv90Port, 0x2000, 3);  // Stop
  EXPECT_TRUE(WaitLamp("1829", DarkGrey)) << "stopped again";
  EXPECT_TRUE(LightGrey(LampColour("1828")));
  u.Click("1612");  // Stop the scan
  u.WaitWhileTheProgramWaits();

  u.OpenTreePage({Folder(), AlarmPage()});
  ReadAlarms();
  // The page's rows as the program reads them from its database.
  DbOpenResult db = OpenParameterDatabase(qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db"), Lang());
  ASSERT_EQ(db.status, DbOpenStatus::Opened);
  ASSERT_TRUE(langtext::AppLanguageList().Load(*db.db, 1, Lang()));
  const QStringList rows = langtext::PageTexts(QStringLiteral("IIAR"), 134);
  for (uint16_t code : codes) {
    const QString text = monitor::ModelFaultText(106, static_cast<uint8_t>(code), rows);
    ASSERT_FALSE(text.isEmpty()) << code;
    u.EntryRect("1845", text);
    u.EntryRect("1845", QStringLiteral("%1.00").arg(10 * code));  // its frequency
  }
}

void MonitorPagesEndToEnd::Model100AlarmPage() {
  SCOPED_TRACE("model 100");
  StartProgram(lang_, 100, U("QX71"));
  ConnectThroughCloud(e2e::kDemoInverterPort);
  e2e::User& u = user();
  auto qx = Drive(kQx71Port, 100);
  const uint16_t codes[] = {2, 3, 7};
  // Three faults with the frequency, current and bus voltage before them.
  for (uint16_t code : codes) {
    qx->SetRegister(0x1000, static_cast<uint16_t>(1000 * code));
    qx->SetRegister(0x1002, 12);
    qx->SetRegister(0x1004, 540);
    qx->SetAlarm(code);
    qx->SetAlarm(0);
  }
  u.OpenTreePage({Folder(), AlarmPage()});
  ReadAlarms();
  for (uint16_t code : codes) {
    const std::optional<QString> text = monitor::InverterFaultText(static_cast<uint8_t>(code), Lang());
    ASSERT_TRUE(text);
    u.EntryRect("1845", *text);
    u.EntryRect("1845", QStringLiteral("%1.00").arg(10 * code));
  }
  u.EntryRect("1845", QStringLiteral("12.0"));  // the current, 0.1 A
}

void MonitorPagesEndToEnd::Run() {
  ServoPages();
  Model106Pages();
  Model100AlarmPage();
}

TEST_F(MonitorPagesEndToEnd, InChinese) {
  lang_ = kChinese;
  Run();
}

TEST_F(MonitorPagesEndToEnd, InEnglish) {
  lang_ = kEnglish;
  Run();
}

}  // namespace
