// The toolbar's Stop clicked under a message box, as a user clicks it on the
// screen: Device Connect's "connected" box is up, the Stop takes the click
// and its requests reach the cloud server while the box stays; its own
// message then comes over the box, and the box is still there after it.
// The same under a modal dialog whose own read waits on a silent server.
// A page's stop under a modal dialog, also right after a box under that
// dialog was answered. A stop clicked beside an open menu or drop-down list.
#include "e2e/support/PageRows.h"
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {
namespace {

class StopUnderABoxEndToEnd : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  bool CloudInProcess() const override { return true; }
  // Connected through the cloud to the demo inverter, which takes a stop
  // from the link (F201).
  void StartConnected() {
    StartProgram(GetParam(), 100, QStringLiteral("QX71"));
    ConnectThroughCloud(kDemoInverterPort);
    cloud().SetRegister(1, 0x0201, 3);
  }
  const QString runStop = QStringLiteral("32986");
};

TEST_P(StopUnderABoxEndToEnd, TheToolbarsStopUnderDeviceConnectsBox) {
  StartConnected();
  User& u = user();
  const QString connect = QStringLiteral("33004");
  const QString connected = Pick("设备连接成功！", "Device connection successfully!");

  u.Click(connect);
  ASSERT_EQ(u.WaitMessage().text, connected);
  const std::size_t mark = cloud().Mark();
  u.Click(runStop);
  const std::vector<std::string> lines = cloud().WaitForLines(mark, 2);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], testsupport::ScanRead(1, "201"));
  EXPECT_EQ(lines[1], testsupport::ScanWrite(1, "2000", "4"));
  // The Stop's message over the box, then the box itself, still up. The
  // Stop says so once its write's answer is back, which may be a while
  // after the server took the write: until then the box shown is the
  // first one.
  const QString stopSent = Pick("停机指令已发送！", "The Stop command has been sent!");
  u.Wait(QStringLiteral("the Stop's message over the box"), [&] {
    const std::optional<Message> shown = u.MessageShown();
    return shown && shown->text == stopSent;
  });
  EXPECT_EQ(u.Answer(), stopSent);
  EXPECT_EQ(u.Answer(), connected);
  EXPECT_FALSE(u.MessageShown().has_value());
}

// The Manual framing dialog is modal and its Send's read is held at the
// server far beyond the read's own time-out: the toolbar's Stop, clicked
// beside the dialog, cuts that read and goes next; the dialog stays.
TEST_P(StopUnderABoxEndToEnd, TheToolbarsStopWhileTheManualFramingDialogsReadWaits) {
  StartConnected();
  User& u = user();
  const QString dialog = QStringLiteral("CManualFramDlg");
  const QString tool = Pick("工具(T)", "Tool(T)");
  u.ClickEntry(QStringLiteral("MenuBar"), tool);
  u.ClickEntry(tool, Pick("手动组帧", "Manual framing"));
  u.WaitWindow(dialog);

  // The dialog's own read: register 0x1000, one word (its defaults).
  const std::string manualRead = testsupport::ScanRead(1, "1000");
  cloud().HoldNext("orvan/scanPort", 60000, "address=1000&length=1");
  const std::size_t mark = cloud().Mark();
  u.Click(QStringLiteral("2295"));  // Send
  std::vector<std::string> lines = cloud().WaitForLines(mark, 1);
  ASSERT_EQ(lines, std::vector<std::string>{manualRead});
  QElapsedTimer sinceStop;
  sinceStop.start();
  u.Click(runStop);
  lines = cloud().WaitForLines(mark, 3);
  const qint64 ms = sinceStop.elapsed();
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[1], testsupport::ScanRead(1, "201"));
  EXPECT_EQ(lines[2], testsupport::ScanWrite(1, "2000", "4"));
  std::printf("the Stop under the Manual framing dialog (language %d): on the line %lld ms after its click\n",
              GetParam(), static_cast<long long>(ms));
  // A stop that waited for the held read went after the read's time-out.
  EXPECT_LT(ms, 14000) << "the Stop waited for the dialog's read";
  EXPECT_EQ(u.Answer(), Pick("停机指令已发送！", "The Stop command has been sent!"));
  EXPECT_TRUE(u.Shown(dialog));
  EXPECT_FALSE(u.MessageShown().has_value()) << "the cut read was reported";
  cloud().ReleaseHeld();
  EXPECT_EQ(cloud().LinesSince(mark), lines) << "the cut read was asked again";
}

// A servo's IO terminals page monitors the drive, R 0x038E[16] every 1.2 s;
// the toolbar's Stop finds the servo not enabled and says so in a box,
// left up: the monitor keeps its period under the box. (A request that
// waited behind the stop until its box was answered came 5 s after the one
// before.) The gaps the test saw are printed.
TEST_P(StopUnderABoxEndToEnd, TheIoMonitorKeepsItsPeriodUnderTheStopsBox) {
  constexpr int kPort = 2;  // the demo DTU's VT31
  StartProgram(GetParam(), 0, QStringLiteral("VT31"));
  ConnectThroughCloud(QStringLiteral("伺服 VT31"));
  cloud().SetRegister(kPort, 0x0064, 0);  // the servo is not enabled
  User& u = user();
  u.OpenTreePage({Pick("端子配置", "Terminals"), Pick("IO端子配置", "IO terminals")});
  const std::string monitorRead = testsupport::ScanRead(kPort, "38E", 16);
  const std::size_t start = cloud().Mark();
  u.Click(QStringLiteral("1249"));  // Monitor
  WaitRequest(start, monitorRead);
  u.Click(runStop);
  const QString notEnabled = Pick("伺服未使能！", "Servo not enable!");
  ASSERT_EQ(u.WaitMessage().text, notEnabled);
  const std::size_t mark = cloud().Mark();
  QElapsedTimer underTheBox;
  underTheBox.start();
  std::vector<qint64> seenAt;
  u.Wait(QStringLiteral("four monitor reads under the box"), [&] {
    const std::vector<std::string> got = cloud().LinesSince(mark);
    const auto reads = static_cast<std::size_t>(std::count(got.begin(), got.end(), monitorRead));
    while (seenAt.size() < reads) seenAt.push_back(underTheBox.elapsed());
    return seenAt.size() >= 4;
  });
  ASSERT_TRUE(u.MessageShown().has_value()) << "the Stop's box went";
  std::string gaps;
  for (std::size_t k = 1; k < seenAt.size(); ++k) {
    const qint64 gap = seenAt[k] - seenAt[k - 1];
    gaps += std::to_string(gap) + " ms ";
    EXPECT_LT(gap, 4000) << "the monitor's read " << k << " waited behind the Stop's box";
  }
  std::printf("the IO monitor under the Stop's box (language %d): reads %s apart\n", GetParam(), gaps.c_str());
  EXPECT_EQ(u.Answer(), notEnabled);
  EXPECT_FALSE(u.MessageShown().has_value());
}

INSTANTIATE_TEST_SUITE_P(Languages, StopUnderABoxEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

// A stop of the run-control page clicked while the Language setting dialog
// is up: with nothing before, or right after the toolbar's Stop was clicked
// under the dialog and its box answered; clicked as xdotool clicks (press
// and release at once) and as a hand clicks (held until the program has
// taken the press, so that the window it hit has become the active one
// meanwhile). Each click sends the stop's write; the dialog stays and has
// the keyboard again.
struct PageStopUnderADialog {
  const char* name;
  bool boxFirst;     // the toolbar's Stop and its box answered first
  const char* stop;  // the page's stop control
  const char* word;  // what it writes to 0x2000
  bool held;         // clicked as a hand clicks
};

const PageStopUnderADialog kPageStopsUnderADialog[] = {
    {"FreeStopRightAfterABoxUnderTheDialog", true, "1980", "4", false},
    {"FreeStopHeldRightAfterABoxUnderTheDialog", true, "1980", "4", true},
    {"DecStopRightAfterABoxUnderTheDialog", true, "1359", "3", false},
    {"FreeStopUnderTheDialog", false, "1980", "4", false},
    {"FreeStopHeldUnderTheDialog", false, "1980", "4", true},
};

void PrintTo(const PageStopUnderADialog& row, std::ostream* os) { *os << row.name; }

class StopUnderADialogEndToEnd : public ProgramTest,
                                 public ::testing::WithParamInterface<std::tuple<int, PageStopUnderADialog>> {
 protected:
  bool CloudInProcess() const override { return true; }
};

TEST_P(StopUnderADialogEndToEnd, TheStopTakesItsClick) {
  const PageStopUnderADialog& row = std::get<1>(GetParam());
  StartProgram(std::get<0>(GetParam()), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  cloud().SetRegister(1, 0x0201, 3);  // F201: the drive takes its stops from the link
  User& u = user();
  u.OpenTreePage({Pick(kSettings.zh.c_str(), kSettings.en.c_str()), Pick("运行控制", "Run control")});
  const QString settingMenu = Pick("设置(S)", "Setting(S)");
  const QString dialog = QStringLiteral("CLangSetDlg");
  u.ClickEntry(QStringLiteral("MenuBar"), settingMenu);
  u.ClickEntry(settingMenu, Pick("语言设置", "Language Setting"));
  u.WaitWindow(dialog);

  std::size_t mark = cloud().Mark();
  if (row.boxFirst) {
    u.Click(QStringLiteral("32986"));  // the toolbar's Stop
    const std::vector<std::string> lines = cloud().WaitForLines(mark, 2);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[1], testsupport::ScanWrite(1, "2000", "4"));
    EXPECT_EQ(u.Answer(), Pick("停机指令已发送！", "The Stop command has been sent!"));
    mark = cloud().Mark();
  }
  const QString stop = QString::fromUtf8(row.stop);
  if (row.held)
    u.ClickHeld(stop);
  else
    u.Click(stop);
  // A lost click sends nothing: the wait fails. (The toolbar Stop's poll of
  // the drive may read in between.)
  WaitRequest(mark, testsupport::ScanWrite(1, "2000", row.word));
  EXPECT_TRUE(u.Shown(dialog));
  EXPECT_FALSE(u.MessageShown().has_value());
  // The dialog has taken the keyboard back after the click: its Escape
  // reaches it without a click on it first.
  u.Press(QStringLiteral("Escape"));
  u.WaitWindowGone(dialog);
}

INSTANTIATE_TEST_SUITE_P(PageStops, StopUnderADialogEndToEnd,
                         ::testing::Combine(::testing::Values(kChinese, kEnglish),
                                            ::testing::ValuesIn(kPageStopsUnderADialog)),
                         [](const ::testing::TestParamInfo<std::tuple<int, PageStopUnderADialog>>& i) {
                           return std::string(std::get<1>(i.param).name) +
                                  (std::get<0>(i.param) == kChinese ? "InChinese" : "InEnglish");
                         });

// A pop-up is open (a menu of the menu bar, a tab's context menu, a page's
// drop-down list) and a stop beside it is clicked: the window system hands
// the click to the pop-up, which closes; the same click is the stop's, and
// its write reaches the drive.
struct StopBesideAPopup {
  const char* name;
  // The Users menu of the menu bar, the page tab's context menu, the
  // command source page's wiring mode list, the station list of the Manual
  // framing dialog (modal, up over the window).
  enum class Popup { UsersMenu, TabMenu, DropDown, DialogsDropDown } popup;
  const char* stop;  // the toolbar's Stop (32986) or a page's stop control
  const char* word;  // what it writes to 0x2000
  bool held;         // clicked as a hand clicks (see User::ClickHeld)
};

const StopBesideAPopup kStopsBesideAPopup[] = {
    {"TheToolbarsStopBesideTheUsersMenu", StopBesideAPopup::Popup::UsersMenu, "32986", "4", false},
    {"TheToolbarsStopHeldBesideTheUsersMenu", StopBesideAPopup::Popup::UsersMenu, "32986", "4", true},
    {"FreeStopBesideTheUsersMenu", StopBesideAPopup::Popup::UsersMenu, "1980", "4", false},
    {"DecStopBesideATabsContextMenu", StopBesideAPopup::Popup::TabMenu, "1359", "3", false},
    {"TheToolbarsStopBesideADropDownList", StopBesideAPopup::Popup::DropDown, "32986", "4", false},
    {"TheToolbarsStopBesideADialogsDropDownList", StopBesideAPopup::Popup::DialogsDropDown, "32986", "4", false},
};

void PrintTo(const StopBesideAPopup& row, std::ostream* os) { *os << row.name; }

class StopBesideAPopupEndToEnd : public ProgramTest,
                                 public ::testing::WithParamInterface<std::tuple<int, StopBesideAPopup>> {
 protected:
  bool CloudInProcess() const override { return true; }
};

TEST_P(StopBesideAPopupEndToEnd, TheClickThatClosesThePopupStops) {
  using Popup = StopBesideAPopup::Popup;
  const StopBesideAPopup& row = std::get<1>(GetParam());
  StartProgram(std::get<0>(GetParam()), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  cloud().SetRegister(1, 0x0201, 3);  // F201: the drive takes its stops from the link
  User& u = user();
  const QString settings = Pick(kSettings.zh.c_str(), kSettings.en.c_str());
  const QString runControl = Pick("运行控制", "Run control");
  if (row.popup == Popup::DropDown) u.OpenTreePage({settings, Pick("命令源", "Command source")});
  else u.OpenTreePage({settings, runControl});

  QString popup;
  const QString dialog = QStringLiteral("CManualFramDlg");
  switch (row.popup) {
    case Popup::UsersMenu:
      popup = Pick("云用户(U)", "Users(U)");
      u.ClickEntry(QStringLiteral("MenuBar"), popup);
      break;
    case Popup::TabMenu:
      popup = QStringLiteral("QMenu");
      u.RightClickEntry(QStringLiteral("MdiTabs"), runControl);
      break;
    case Popup::DropDown:
      popup = QStringLiteral("QComboBoxPrivateContainer");
      u.Click(QStringLiteral("1678"));  // the start/stop wiring mode's list
      break;
    case Popup::DialogsDropDown: {
      popup = QStringLiteral("QComboBoxPrivateContainer");
      const QString tool = Pick("工具(T)", "Tool(T)");
      u.ClickEntry(QStringLiteral("MenuBar"), tool);
      u.ClickEntry(tool, Pick("手动组帧", "Manual framing"));
      u.WaitWindow(dialog);
      u.Click(QStringLiteral("2293"));  // the station list
      break;
    }
  }
  u.WaitWindow(popup);
  const std::size_t mark = cloud().Mark();
  if (row.held) u.ClickHeld(QString::fromUtf8(row.stop));
  else u.Click(QString::fromUtf8(row.stop));
  // A lost click sends nothing: the wait fails.
  WaitRequest(mark, testsupport::ScanWrite(1, "2000", row.word));
  u.WaitWindowGone(popup);
  if (std::string(row.stop) == "32986")
    EXPECT_EQ(u.Answer(), Pick("停机指令已发送！", "The Stop command has been sent!"));
  EXPECT_FALSE(u.MessageShown().has_value());
  if (row.popup == Popup::DialogsDropDown) EXPECT_TRUE(u.Shown(dialog));
}

INSTANTIATE_TEST_SUITE_P(Popups, StopBesideAPopupEndToEnd,
                         ::testing::Combine(::testing::Values(kChinese, kEnglish),
                                            ::testing::ValuesIn(kStopsBesideAPopup)),
                         [](const ::testing::TestParamInfo<std::tuple<int, StopBesideAPopup>>& i) {
                           return std::string(std::get<1>(i.param).name) +
                                  (std::get<0>(i.param) == kChinese ? "InChinese" : "InEnglish");
                         });

}  // namespace
}  // namespace e2e
