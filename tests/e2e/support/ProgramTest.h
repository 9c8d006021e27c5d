#pragma once
// The fixture of whole-program tests: an X server, the cloud stand-in with
// its demo account and simulated drives, and the real Velmora, each a
// process of its own in a temporary folder, all stopped when the test ends
// (also after a failure, when a picture of the screen, the end of the
// program's error output and the last requests are kept for the report).
// The test then acts as a user through user() and checks what the stand-in
// received through cloud().
//
//   TEST_F(MyPageEndToEnd, UploadsInChinese) {
//     StartProgram(kChinese, 100, "QX71");
//     ConnectThroughCloud(kDemoInverterPort);
//     cloud().SetRegister(1, 0x080D, 40);
//     user().OpenTreePage({"参数设置", "速度环配置"});
//     const std::size_t mark = cloud().Mark();
//     user().Click("1512");
//     EXPECT_EQ(user().Answer(), "参数上载成功！");
//     EXPECT_EQ(cloud().LinesSince(mark).size(), 6u);
//   }
//
// Skipped where Xvfb or xdotool is not installed.

#include "e2e/support/CloudSim.h"
#include "e2e/support/Display.h"
#include "e2e/support/Program.h"
#include "e2e/support/Projects.h"
#include "e2e/support/User.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Texts in test failures as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace e2e {

inline constexpr int kChinese = 0;
inline constexpr int kEnglish = 1;
// The name the demo DTU's port 1 (the simulated QX71, model 100) has in
// the DTU's port list.
inline const QString kDemoInverterPort = QStringLiteral("变频器 QX71");

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts Velmora in a language with a new project of `model` opened (a
  // program started before ends first); with `tableDefaults` its value
  // image holds the parameter table's defaults, as a project New saved.
  void StartProgram(int language, uint16_t model, const QString& deviceName, bool tableDefaults = false);
  // Starts Velmora in a language without a project, as a user starts it to
  // make one (a program started before ends first).
  void StartWithoutProject(int language);
  // Ends the program and starts it again in the same language with the
  // project file left as it is (a project saved before is opened again).
  void RestartProgram();
  // The project file StartProgram wrote.
  QString projectPath() const { return workDir() + QStringLiteral("/project.vpj"); }
  // A fixture that needs the simulated drives' own calls (CloudSim::Drive)
  // returns true: the cloud stand-in then runs in the test's process.
  virtual bool CloudInProcess() const { return false; }
  // The same with the project's serial port on the pseudo-terminal of a
  // demo port (its station the port number, RTU at 57600 baud); the port
  // must have been asked for with ServeOnSerial.
  void StartProgram(int language, uint16_t model, const QString& deviceName, int serialPort);
  // The same with the project's serial line as given (a pseudo-terminal of
  // the test's own).
  void StartProgram(int language, uint16_t model, const QString& deviceName, const ProjectLine& line);
  // Starts Velmora in a run mode in a language: the run-mode dialog
  // answered with the operating mode's button (1 drive online, 2 copy
  // stick), the fixed project a new model-100 project on `line` (a program
  // started before ends first).
  void StartInRunMode(int language, int operatingMode, const ProjectLine& line);
  // SQL run on the program's copy of the parameter database at every later
  // start (e.g. a parameter table taken out).
  void ChangeDatabase(const QString& sql) { databaseChange_ = sql; }
  // The fixed project of the run mode in the program's folder.
  QString runModeProjectPath() const { return workDir() + QStringLiteral("/program/Data/RunMode.vpj"); }
  // In the test's constructor: the drives of these demo ports are also
  // served on pseudo-terminals.
  void ServeOnSerial(std::vector<int> ports) { cloud_.ServeOnSerial(std::move(ports)); }
  // What a user does to reach the drive behind a port of the demo DTU: log
  // in with the demo account, open the DTU with its operation password,
  // double-click the port, then Device Connect; every message on the way is
  // answered and checked.
  void ConnectThroughCloud(const QString& portName);
  // The login dialog opened by the login tool, its phone and password
  // typed in (the demo account), nothing sent yet.
  void OpenLogin();
  // Logged in, the demo DTU chosen with its operation password, up to the
  // port list (CDevInfoDlg) open.
  void LogInUpToThePortList();
  // From the DTU list (CDtuInfoDlg) open: the demo DTU opened with its
  // operation password, up to the port list (CDevInfoDlg) open.
  void OpenDemoDtu();
  // From the port list open: the port double-clicked, then Device Connect;
  // both messages answered and checked.
  void ChoosePortAndConnect(const QString& portName);
  // Picks entry `index` of a drop-down list with the keyboard (a click
  // opens the list; Home, Down to the entry, Return) and waits until the
  // list has closed and the control shows `entry`.
  void PickEntry(const QString& list, int index, const QString& entry);
  // Setting > Communication Setting opened (a machine without serial ports
  // says so first: answered).
  void OpenCommunicationSettings();
  // Setting > Communication Setting (a machine without serial ports says
  // so first: answered), the pseudo-terminal of demo port `port` typed into
  // the port list, the station `port` (entry `stationEntry` of its list: an
  // inverter project's stations count from 0, the others' from 1), 57600
  // baud and RTU; the dialog is left open.
  void TypeLineInCommunicationSettings(int port, int stationEntry);
  // Before StartProgram: the program runs with this environment variable
  // (e.g. a test switch of the program).
  void SetProgramEnvironment(const QString& name, const QString& value) {
    environment_ << name + u'=' + value;
  }
  // The menu bar's menu, then its entry, by their texts in the program's
  // language.
  void ChooseMenuEntry(const char* zhMenu, const char* enMenu, const char* zhEntry, const char* enEntry);
  // Project > Open Project with `path` chosen (a name in the projects
  // folder, or a whole path); waits until the window's title names the
  // project. A question on the way is left to the caller.
  void OpenProjectFile(const QString& path);
  // The real-time oscilloscope opened from the project tree's Device
  // folder, Run until samples are drawn (a message box in their stead
  // fails), Run again to stop.
  void StreamTheOscilloscope();
  // The text of the program's language.
  QString Pick(const char* zh, const char* en) const;
  // Answers the file chooser that shows with `path`.
  void ChooseFile(const QString& path);

  CloudSim& cloud() { return cloud_; }
  // Waits until the program has made the request `line` (a log line of
  // the stand-in) since `mark`.
  void WaitRequest(std::size_t mark, const std::string& line);
  // On the open multi-step position page of the drive behind `port`: the
  // steps downloaded, the servo on and a run started that cycles without
  // end, so that it goes on until a stop.
  void StartEndlessMultiStepRun(int port, std::size_t mark);
  // Waits at most `ms` for the program to end (on the user's Exit);
  // whether it has.
  bool WaitProgramEnded(int ms) { return program_.WaitEnded(ms); }
  // Sends `signal` to the program (SIGTERM: a session's end, a kill).
  bool SignalProgram(int signal) { return program_.Signal(signal); }
  // Ends the X server the program shows its windows on (the display goes
  // away, as when a remote session drops); user() can do nothing more. The
  // next program started gets a new one.
  void StopDisplay();
  // The end of the program's error output (a sanitizer's report).
  QString ProgramErrors() const { return program_.ErrorTail(); }
  // The program's exit status once it ended (-1 while it runs or when it
  // was killed by a signal).
  int ProgramExitCode() const { return program_.ExitCode(); }
  // Asks the program's probe (app/ui/TestProbe.h).
  ProbeAnswer AskProgram(const QStringList& query) { return program_.Ask(query); }
  User& user();
  QString workDir() const { return QString::fromStdString(dir_.path()); }

 private:
  // Starts the program with the project file at projectPath() (a program
  // started before ends first).
  void StartWithProject(int language);
  void Start(ProgramOptions o);
  void StopProgram();

  testsupport::TempDir dir_;
  Display display_;
  bool displayStopped_ = false;
  CloudSim cloud_;
  Program program_;
  std::unique_ptr<User> user_;
  int language_ = kChinese;
  QStringList environment_;
  QString databaseChange_;
};

}  // namespace e2e
