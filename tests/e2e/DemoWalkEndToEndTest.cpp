// docs/demo.md's walk to the streaming oscilloscope, done in the real
// Velmora under an X server as a user who reads it does it: one program,
// started without a project, and in it every drive the walk names, one
// after the other (the QX71 of the demo DTU's port 1, the servo VT31 of
// port 2, the RV90, the VT17-Z, and in Chinese the VN26), each on the
// pseudo-terminal of its port. For each drive: Project > New Project with a
// typed name and the device type (from the second on, the save question
// answered Yes); Users > Login the first time, then Users > DTU List; the
// DTU with its operation password, the drive's port, Device Connect;
// Setting > Communication Setting with the drive's line typed in, its
// station, 57600, RTU and Connect, which opens that line in place of the
// one the drive before streamed on; the real-time oscilloscope from the
// project tree, Run until samples are drawn, Run again to stop. Each
// message box on the way is one the walk names; none is left. Then the
// last project saved, and each drive's saved project opened again in the
// order of the walk, its port chosen again and Device Connect: the
// oscilloscope streams on the line the project names, whatever line was
// open before.
#include "e2e/support/ProgramTest.h"

#include "support/Utf8.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::kChinese;
using e2e::kEnglish;

struct WalkedDrive {
  int port;  // of the demo DTU, also the drive's station
  const char* project;  // the name typed into the file chooser
  const char* deviceType;  // the device-type dialog's node
  const char* portName;  // in the DTU's port list
  // The station's entry in the settings' list: an inverter project's
  // stations count from 0, a servo project's from 1.
  int stationEntry;
  const char* connected = "";  // the name Connect's success message begins with
  bool chineseOnly = false;  // not offered in English
  // Its project opens the status monitor, which reads the drive at once:
  // opened while another drive is connected, it says they do not match.
  bool monitorAtOpen = false;
};
// In the order of the walk's table.
constexpr WalkedDrive kWalk[] = {
    {1, "inv1", "QX71/QX73", "变频器 QX71", 1, "", false, true},
    {2, "servo2", "VT31-G", "伺服 VT31", 1},
    // The DTU lists two ports named "RV90" (5 and 31); the double click
    // finds port 5 first.
    {5, "inv5", "RV90", "RV90", 5},
    {30, "inv30", "VT17-Z", "VT17-Z", 30, "VT17-Z"},
    {32, "servo32", "VN26", "VN26", 31, "", true},
};

class DemoWalkEndToEnd : public e2e::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  DemoWalkEndToEnd() {
    std::vector<int> ports;
    for (const WalkedDrive& d : kWalk) ports.push_back(d.port);
    ServeOnSerial(ports);
  }

  void NewProject(const WalkedDrive& d, bool askedToSave);
  void ChooseThePort(const WalkedDrive& d, bool loggedIn);
  void ConnectTheLine(const WalkedDrive& d);
};

void DemoWalkEndToEnd::NewProject(const WalkedDrive& d, bool askedToSave) {
  e2e::User& u = user();
  ChooseMenuEntry("工程(P)", "Project(P)", "新建工程", "New Project");
  u.WaitWindow(QStringLiteral("QFileDialog"));
  u.ChooseFile(QString::fromLatin1(d.project));
  u.WaitWindowGone(QStringLiteral("QFileDialog"));
  if (askedToSave) {
    EXPECT_EQ(u.Answer(QStringLiteral("Yes")), Pick("是否保存当前工程?", "Do you want to save the current project?"));
  }
  u.WaitWindow(QStringLiteral("CAddDevDlg"));
  u.ClickEntry(QStringLiteral("DeviceTree"), QString::fromLatin1(d.deviceType));
  u.Click(QStringLiteral("1"));
  u.WaitWindowGone(QStringLiteral("CAddDevDlg"));
  const QString title = QStringLiteral("Velmora -- ") + QString::fromLatin1(d.project);
  EXPECT_EQ(u.WaitText(QStringLiteral("CMainFrame"), title), title);
}

void DemoWalkEndToEnd::ChooseThePort(const WalkedDrive& d, bool loggedIn) {
  e2e::User& u = user();
  if (loggedIn) {
    ChooseMenuEntry("云用户(U)", "Users(U)", "DTU列表", "DTU List");
  } else {
    ChooseMenuEntry("云用户(U)", "Users(U)", "登录", "Login");
    u.WaitWindow(QStringLiteral("CUserSetDlg"));
    u.Type(QStringLiteral("1772"), QStringLiteral("13800138000"));
    u.Type(QStringLiteral("1773"), QStringLiteral("velmora"));
    u.Click(QStringLiteral("2494"));
    EXPECT_EQ(u.Answer(), Pick("登录成功！", "Login successful!"));
  }
  OpenDemoDtu();
  ChoosePortAndConnect(U(d.portName));
}

void DemoWalkEndToEnd::ConnectTheLine(const WalkedDrive& d) {
  e2e::User& u = user();
  TypeLineInCommunicationSettings(d.port, d.stationEntry);
  u.Click(QStringLiteral("1011"));  // Connect
  EXPECT_EQ(u.Answer(), QString::fromLatin1(d.connected) + Pick("连接成功！", " Connect successfully!"));
  u.WaitWindowGone(QStringLiteral("CComSetDlg"));
}

TEST_P(DemoWalkEndToEnd, EveryDriveOneAfterAnotherInOneProgram) {
  StartWithoutProject(GetParam());
  bool first = true;
  for (const WalkedDrive& d : kWalk) {
    if (d.chineseOnly && GetParam() != kChinese) continue;
    SCOPED_TRACE(d.deviceType);
    NewProject(d, !first);
    ChooseThePort(d, !first);
    ConnectTheLine(d);
    if (HasFatalFailure()) return;
    StreamTheOscilloscope();
    if (HasFatalFailure()) return;
    first = false;
  }
  std::optional<e2e::Message> box = user().MessageShown();
  EXPECT_FALSE(box.has_value()) << box->text.toStdString();

  // Each drive's project again, as saved: the last one saved now.
  ChooseMenuEntry("工程(P)", "Project(P)", "保存工程", "Save Project");
  for (const WalkedDrive& d : kWalk) {
    if (d.chineseOnly && GetParam() != kChinese) continue;
    SCOPED_TRACE(std::string("again: ") + d.deviceType);
    OpenProjectFile(QString::fromLatin1(d.project) + QStringLiteral(".vpj"));
    if (d.monitorAtOpen) {
      EXPECT_EQ(user().Answer(),
                Pick("当前工程与驱动器类型不匹配！", "The current project does not match the drive type!"));
    }
    ChooseThePort(d, true);
    if (HasFatalFailure()) return;
    StreamTheOscilloscope();
    if (HasFatalFailure()) return;
  }
  box = user().MessageShown();
  EXPECT_FALSE(box.has_value()) << box->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoWalkEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
