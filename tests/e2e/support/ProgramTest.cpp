/*
 * Runs whole-program tests: brings up an X display and a cloud server, starts Velmora against them
 * and drives its controls the way a user would. The overloads that start the program write or name
 * a project, fill in ProgramOptions and end in Start, which replaces any running program and makes
 * a new User for it. The helpers for menus, dialogs and the drive go through that User, so a start
 * must come before them. Failed setup steps and lost preconditions throw Failure or stop the test,
 * while wrong texts on screen are recorded and the test goes on.
 */
#include "e2e/support/ProgramTest.h"

#include "e2e/support/Projects.h"
#include "support/CloudRequestLines.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iostream>
#include <optional>

namespace e2e {

void ProgramTest::SetUp() {
  QString path;
  // Both tools are looked up before anything starts, so a missing one fails the test here instead
  // of halfway through a click; the path found is not used further.
  ASSERT_TRUE(testsupport::FindTool("Xvfb", "xvfb", &path));
  ASSERT_TRUE(testsupport::FindTool("xdotool", "xdotool", &path));
  QString error;
  ASSERT_TRUE(display_.Start(workDir(), &error)) << error.toStdString();
  const bool started = CloudInProcess() ? cloud_.StartInProcess(workDir(), &error) : cloud_.Start(workDir(), &error);
  ASSERT_TRUE(started) << error.toStdString();
}

// Runs after a failed SetUp too, so user_ may be empty here and the program may never have
// started.
void ProgramTest::TearDown() {
  // The program (or one started before it in this test) exchanged with the
  // drive on its UI thread: it wrote so at once.
  const QString findings = UiExchangeFindings(workDir());
  // Added before HasFailure is asked, so that a finding alone also brings the screenshot and the
  // logs below.
  if (!findings.isEmpty()) ADD_FAILURE() << findings.toStdString();
  if (HasFailure()) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    const QString shot =
        folder + QStringLiteral("/e2e-%1-%2-failure.png")
                     .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    // SaveScreen may throw when the screen cannot be read; catching it keeps the logs and the Stop
    // calls below from being skipped.
    try {
      if (user_ && user_->SaveScreen(shot)) std::cerr << "screen at the failure: " << shot.toStdString() << "\n";
    } catch (const Failure& f) {
      std::cerr << "no picture of the screen: " << f.what() << "\n";
    }
    std::cerr << "Velmora's error output (end):\n" << program_.ErrorTail().toStdString() << "\n";
    const std::vector<std::string> lines = cloud_.Lines();
    std::cerr << "last requests:\n";
    // The last 20 requests: 25 lines start at index 5. The size is unsigned, so without the
    // comparison a shorter list would wrap round to a huge start index and print nothing.
    for (std::size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
      std::cerr << "  " << lines[i] << "\n";
  }
  std::cout << "longest waits that ended well (the bound is "
            << std::chrono::duration_cast<std::chrono::seconds>(kLongWait).count()
            << " s): " << LongestWaits().toStdString() << "\n";
  // The user goes first because it was built on program_, and the program ends before the cloud
  // and the display it is connected to.
  user_.reset();
  program_.Stop();
  cloud_.Stop();
  display_.Stop();
}

User& ProgramTest::user() {
  if (!user_) throw Failure("the program was not started");
  return *user_;
}

// Every language but kEnglish gets the Chinese text.
QString ProgramTest::Pick(const char* zh, const char* en) const {
  return QString::fromUtf8(language_ == kEnglish ? en : zh);
}

void ProgramTest::ChooseFile(const QString& path) { user().ChooseFile(path); }

void ProgramTest::ChooseMenuEntry(const char* zhMenu, const char* enMenu, const char* zhEntry, const char* enEntry) {
  const QString menu = Pick(zhMenu, enMenu);
  user().ClickEntry(QStringLiteral("MenuBar"), menu);
  // An open menu is addressed by its own title, so the text clicked in the menu bar serves again
  // as the name of the list.
  user().ClickEntry(menu, Pick(zhEntry, enEntry));
}

void ProgramTest::OpenProjectFile(const QString& path) {
  User& u = user();
  ChooseMenuEntry("工程(P)", "Project(P)", "打开工程", "Open Project");
  u.WaitWindow(QStringLiteral("QFileDialog"));
  u.ChooseFile(path);
  u.WaitWindowGone(QStringLiteral("QFileDialog"));
  // completeBaseName drops only the last suffix: "a.b.vpj" gives the title "Velmora -- a.b".
  const QString title = QStringLiteral("Velmora -- ") + QFileInfo(path).completeBaseName();
  EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), title), title);
}

void ProgramTest::StreamTheOscilloscope() {
  User& u = user();
  const QString run = Pick("运行", "Run");
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
  u.Click(QStringLiteral("1171"));
  // Samples drawn live, or a message box (a drive on another line than the
  // one polled never answers) in their stead. "first last" of the plot's
  // shown samples.
  auto lastShown = [&u] {
    // "0 41" gives 41; an empty property splits into one part and gives -1, which never meets the
    // bound of 30.
    const QStringList f = u.Property(QStringLiteral("2221"), QStringLiteral("shownSamples")).split(u' ');
    return f.size() == 2 ? f[1].toInt() : -1;
  };
  u.Wait(QStringLiteral("samples drawn or a message box"),
         [&] { return lastShown() >= 30 || u.MessageShown().has_value(); });
  const std::optional<Message> box = u.MessageShown();
  ASSERT_FALSE(box.has_value()) << box->text.toStdString();
  // The same button stops the stream; its text returning to Run shows that it has stopped.
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
}

void ProgramTest::StartProgram(int language, uint16_t model, const QString& deviceName, bool tableDefaults) {
  StopProgram();
  const QString project = projectPath();
  const QString db = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db");
  const bool written = tableDefaults ? WriteNewProjectWithTable(project, model, deviceName, language, db)
                                     : WriteNewInverterProject(project, model, deviceName);
  if (!written) throw Failure("cannot write the project file");
  StartWithProject(language);
}

void ProgramTest::StartProgram(int language, uint16_t model, const QString& deviceName, int serialPort) {
  ProjectLine line;
  line.port = cloud_.SerialPath(serialPort);
  // The port number doubles as the station number, so port 2 is addressed as station 2.
  line.station = serialPort;
  if (line.port.isEmpty()) throw Failure("port " + std::to_string(serialPort) + " is not on a serial line");
  StartProgram(language, model, deviceName, line);
}

void ProgramTest::StartProgram(int language, uint16_t model, const QString& deviceName, const ProjectLine& line) {
  StopProgram();
  const QString project = projectPath();
  if (!WriteNewProject(project, model, deviceName, line)) throw Failure("cannot write the project file");
  StartWithProject(language);
}

void ProgramTest::StartWithoutProject(int language) {
  language_ = language;
  Start(ProgramOptions{});
}

// Writes no project, so the program opens the file as it was last saved. The program folder is
// made anew, though: config.ini and the database start fresh, and databaseChange_ is applied
// again.
void ProgramTest::RestartProgram() { StartWithProject(language_); }

void ProgramTest::StartWithProject(int language) {
  language_ = language;
  ProgramOptions o;
  o.project = projectPath();
  Start(std::move(o));
}

void ProgramTest::StartInRunMode(int language, int operatingMode, const ProjectLine& line) {
  language_ = language;
  StopProgram();
  const QString project = workDir() + QStringLiteral("/runmode.vpj");
  if (!WriteNewProject(project, 100, QStringLiteral("QX71"), line)) throw Failure("cannot write the project file");
  ProgramOptions o;
  o.runModeProject = project;
  const QString button = operatingMode == 2 ? QStringLiteral("841") : QStringLiteral("819");
  // Called from inside Program::Start while it still waits for the main window; user_ is already
  // set by then because Start creates it before starting the program.
  o.chooseOperatingMode = [this, button] { user_->Click(button); };
  Start(std::move(o));
}

// A program started before ends before the next one's project is written:
// a save it still had in hand cannot overwrite the new project.
void ProgramTest::StopProgram() {
  user_.reset();
  program_.Stop();
}

void ProgramTest::StopDisplay() {
  display_.Stop();
  // Lets the next Start bring the display back before a program needs it.
  displayStopped_ = true;
}

void ProgramTest::Start(ProgramOptions o) {
  // A program started before ends first (a test may run several projects).
  StopProgram();
  if (displayStopped_) {
    QString error;
    if (!display_.Start(workDir(), &error)) throw Failure(error);
    displayStopped_ = false;
  }
  // These five come from the fixture and overwrite what the caller set; only the project, the run
  // mode's project and the choice of operating mode are taken from the caller. The display's name
  // is read after a possible restart of the display.
  o.language = language_;
  o.cloudUrl = cloud_.url();
  o.display = display_.name();
  o.environment = environment_;
  o.databaseChange = databaseChange_;
  // The user is there from the start: a run mode asks before the main window.
  user_ = std::make_unique<User>(program_, display_.name(), workDir());
  QString error;
  // On failure user_ stays set, so TearDown can still take a picture of the screen.
  if (!program_.Start(workDir(), o, &error)) throw Failure(error);
  // Maximised, as the program asks: there is no window manager to do it.
  user_->PlaceWindow(QStringLiteral("CMainFrame"), QRect(QPoint(0, 0), display_.size()));
}

// Leaves the dialog filled in but not submitted; the caller clicks the login button.
void ProgramTest::OpenLogin() {
  User& u = user();
  u.Click(QStringLiteral("33036"));  // the login tool
  u.WaitWindow(QStringLiteral("CUserSetDlg"));
  u.Type(QStringLiteral("1772"), QStringLiteral("13800138000"));
  u.Type(QStringLiteral("1773"), QStringLiteral("velmora"));
}

void ProgramTest::LogInUpToThePortList() {
  User& u = user();
  OpenLogin();
  u.Click(QStringLiteral("2494"));
  EXPECT_EQ(u.Answer(), Pick("登录成功！", "Login successful!"));
  // The DTU list opens after a login.
  OpenDemoDtu();
}

// Ends with the port list open, which is where ChoosePortAndConnect begins.
void ProgramTest::OpenDemoDtu() {
  User& u = user();
  u.WaitWindow(QStringLiteral("CDtuInfoDlg"));
  u.DoubleClickEntry(QStringLiteral("2497"), QStringLiteral("20240001"));
  u.WaitWindow(QStringLiteral("CUserPwdDlg"));
  u.Type(QStringLiteral("2550"), QStringLiteral("123456"));
  u.Click(QStringLiteral("1"));
  u.WaitWindow(QStringLiteral("CDevInfoDlg"));
}

void ProgramTest::ChoosePortAndConnect(const QString& portName) {
  User& u = user();
  u.DoubleClickEntry(QStringLiteral("2501"), portName);
  EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
  // Both connection messages read the same. Waiting for the login dialog to go keeps the click on
  // the tool from coming while that dialog is still up.
  u.WaitWindowGone(QStringLiteral("CUserSetDlg"));
  u.Click(QStringLiteral("33004"));  // Device Connect
  EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
}

void ProgramTest::ConnectThroughCloud(const QString& portName) {
  LogInUpToThePortList();
  ChoosePortAndConnect(portName);
}

// The index counts from 0: Home goes to the first entry and each Down moves one on, so index 6 is
// the seventh. The keys wait for the popup to open, and the text read at the end proves that index
// and entry agree.
void ProgramTest::PickEntry(const QString& list, int index, const QString& entry) {
  User& u = user();
  const QString popup = QStringLiteral("QComboBoxPrivateContainer");
  u.Click(list);
  u.Wait(QStringLiteral("the list of %1 open").arg(list), [&] { return u.Windows().contains(popup); });
  u.Press(QStringLiteral("Home"));
  for (int i = 0; i < index; ++i) u.Press(QStringLiteral("Down"));
  u.Press(QStringLiteral("Return"));
  u.Wait(QStringLiteral("the list of %1 closed").arg(list), [&] { return !u.Windows().contains(popup); });
  EXPECT_EQ(u.WaitText(list, entry), entry);
}

void ProgramTest::OpenCommunicationSettings() {
  User& u = user();
  const QString dialog = QStringLiteral("CComSetDlg");
  ChooseMenuEntry("设置(S)", "Setting(S)", "通信设置", "Communication Setting");
  // Either the dialog or the message about missing serial ports may come first, so the wait
  // accepts both; the message is answered before the dialog is waited for.
  u.Wait(QStringLiteral("the communication settings"),
         [&] { return u.Windows().contains(dialog) || u.MessageShown().has_value(); });
  if (u.MessageShown()) {
    EXPECT_EQ(u.Answer(), Pick("本机没有串口！", "No serial port!"));
  }
  u.WaitWindow(dialog);
}

void ProgramTest::TypeLineInCommunicationSettings(int port, int stationEntry) {
  User& u = user();
  OpenCommunicationSettings();
  const QString line = cloud_.SerialPath(port);
  if (line.isEmpty()) throw Failure("port " + std::to_string(port) + " is not on a serial line");
  u.Type(QStringLiteral("1013"), line);
  // stationEntry must be the row that shows the port's number, since that number is the text
  // expected after the pick.
  PickEntry(QStringLiteral("1012"), stationEntry, QString::number(port));
  PickEntry(QStringLiteral("1014"), 6, QStringLiteral("57600"));
  PickEntry(QStringLiteral("1016"), 1, QStringLiteral("RTU"));
  // The typed line must still stand after the three picks.
  EXPECT_EQ(u.Text(QStringLiteral("1013")), line);
}

// Looks for a whole line equal to the one given among the requests since mark. Take the mark
// before the action that causes the request, and after any earlier identical one, which would end
// the wait at once.
void ProgramTest::WaitRequest(std::size_t mark, const std::string& line) {
  user().Wait(QString::fromStdString(line), [&] {
    const std::vector<std::string> got = cloud_.LinesSince(mark);
    return std::find(got.begin(), got.end(), line) != got.end();
  });
}

void ProgramTest::StartEndlessMultiStepRun(int port, std::size_t mark) {
  User& u = user();
  cloud_.SetRegister(port, 0x015D, 0);  // cycles without end
  u.Click(QStringLiteral("1948"));      // Download
  u.Answer();
  u.Click(QStringLiteral("1294"));  // Servo ON
  // Start is clicked only once the servo-on write has reached the cloud; one mark serves both
  // waits because the two lines differ.
  WaitRequest(mark, testsupport::ScanWrite(port, "64", "1"));
  u.Click(QStringLiteral("1296"));  // Start
  WaitRequest(mark, testsupport::ScanWrite(port, "156", "1"));
}

}  // namespace e2e
