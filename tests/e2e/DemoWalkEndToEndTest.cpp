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
// message box on the way is one the walk names; none is left.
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
};
// In the order of the walk's table.
constexpr WalkedDrive kWalk[] = {
    {1, "inv1", "QX71/QX73", "变频器 QX71", 1},
    {2, "servo2", "VT31-G", "伺服 VT31", 1},
    // The DTU lists two ports named "RV90" (5 and 31); the double click
    // finds port 5 first.
    {5, "inv5", "RV90", "RV90", 5},
    {30, "inv30", "VT17-Z", "VT17-Z", 30, "VT17-Z"},
    {32, "servo32", "VN26", "VN26", 31, "", true},
};

// The last of the plot's shown samples ("first last"); -1 for none.
int LastShown(const QString& text) {
  const QStringList f = text.split(u' ');
  return f.size() == 2 ? f[1].toInt() : -1;
}

class DemoWalkEndToEnd : public e2e::ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  DemoWalkEndToEnd() {
    std::vector<int> ports;
    for (const WalkedDrive& d : kWalk) ports.push_back(d.port);
    ServeOnSerial(ports);
  }

  void Menu(const char* zhMenu, const char* enMenu, const char* zhEntry, const char* enEntry) {
    const QString menu = Pick(zhMenu, enMenu);
    user().ClickEntry(QStringLiteral("MenuBar"), menu);
    user().ClickEntry(menu, Pick(zhEntry, enEntry));
  }

  void NewProject(const WalkedDrive& d, bool askedToSave);
  void ChooseThePort(const WalkedDrive& d, bool loggedIn);
  void ConnectTheLine(const WalkedDrive& d);
  void RunTheOscilloscope();
};

void DemoWalkEndToEnd::NewProject(const WalkedDrive& d, bool askedToSave) {
  e2e::User& u = user();
  Menu("工程(P)", "Project(P)", "新建工程", "New Project");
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
    Menu("云用户(U)", "Users(U)", "DTU列表", "DTU List");
  } else {
    Menu("云用户(U)", "Users(U)", "登录", "Login");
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

void DemoWalkEndToEnd::RunTheOscilloscope() {
  e2e::User& u = user();
  const QString run = Pick("运行", "Run");
  u.OpenTreePage({Pick("设备", "Device"), Pick("实时示波器", "Real-time oscilloscope")});
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
  u.Click(QStringLiteral("1171"));
  // Samples drawn live, or a message box (the drive on another line than
  // the one polled never answers) in their stead.
  u.Wait(QStringLiteral("samples drawn or a message box"), [&] {
    return LastShown(u.Property(QStringLiteral("2221"), QStringLiteral("shownSamples"))) >= 30 ||
           u.MessageShown().has_value();
  });
  const std::optional<e2e::Message> box = u.MessageShown();
  ASSERT_FALSE(box.has_value()) << box->text.toStdString();
  u.Click(QStringLiteral("1171"));
  EXPECT_EQ(u.WaitText(QStringLiteral("1171"), run), run);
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
    RunTheOscilloscope();
    if (HasFatalFailure()) return;
    first = false;
  }
  const std::optional<e2e::Message> box = user().MessageShown();
  EXPECT_FALSE(box.has_value()) << box->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoWalkEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
