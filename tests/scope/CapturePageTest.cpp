// The oscilloscope page's triggered capture commands on the capturing fake
// drive: inert until the trigger dialog closed, the start refusals in their
// order (nothing sent), a single capture that ends by itself, a continuous
// one stopped by its own command (the other one ignored meanwhile) and
// started again at once after its end writes, the status line, the mode
// radios and the cursor context menu.
#include "scope/model/OscPage.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/Interlocks.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "support/CaptureDrive.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace scope;
using namespace scopetest;

class CapturePageTest : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  CaptureDrive drive;
  SampleStore store{3500};

  void SetUp() override { comm::SetPauseFunction([](int) {}); }
  void TearDown() override {
    comm::SetPauseFunction(nullptr);
    runtime::SetMonitorRunning(runtime::MonitorOwner::SystemStatus, false);
  }

  void Project(uint16_t model, uint8_t language = 0) {
    g_LanguageType = language;
    g_DeviceModelCode = model;
    g_ConnectedModelCode = model;
    g_ProductLine = model >= 100 ? 1 : 0;
    g_DriveConnected = 1;
    g_DriveFault = 0;
    g_JogOrTuneRunning = 0;
    g_HomingRunning = 0;
    g_IoMonitorRunning = 0;
    g_IoForceMode = 0;
    g_ScopeRunning = 0;
    g_ProtocolMode = 1;
    g_BaudRate = 57600;
    g_ScopeCaptureMode = 1;
    g_ScopeTimeGainIndex = 5;
    g_ScopeTriggerSampleTime = 4;
    g_ScopeTriggerObject = 1;
    g_ScopeTriggerValue = 100;
    g_ScopeTriggerMode = 2;
    g_ScopeCh1Object = 0;
    g_ScopeCh2Object = 1;
    g_ScopeCh3Object = 2;
    g_ScopeCh4Object = 3;
    g_ProjectModified = 0;
    drive.inverter = model >= 100;
    drive.regs.SetRegister(0x005D, 0);
    drive.regs.SetRegister(0x210A, 1);
  }

  std::unique_ptr<OscPage> Page(uint16_t model, PollClock& clock) {
    auto page = std::make_unique<OscPage>(model, store, &drive, nullptr, &clock);
    page->SetCaptureSerial(&drive);
    page->Open();
    return page;
  }
};

// Until the trigger dialog closed the commands do nothing; then each
// refusal shows its message and nothing reaches the drive.
TEST_F(CapturePageTest, CommandsWaitForTheTriggerDialogAndRefuseInOrder) {
  JumpClock clock;
  Project(0);
  auto page = Page(0, clock);
  EXPECT_FALSE(page->CaptureCommand(CaptureKind::Single));
  EXPECT_FALSE(page->CaptureCommand(CaptureKind::Continuous));
  EXPECT_TRUE(messages.texts().isEmpty());
  page->TriggerDialogClosed();

  const QString linkText = QStringLiteral(
      "当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！");
  struct Case {
    const char* what;
    uint16_t model;
    std::function<void(OscPage&)> set;
    QString text;
  } cases[] = {
      {"fault before every other", 0,
       [](OscPage&) {
         g_DriveFault = 1;
         g_HomingRunning = 1;
         g_DriveConnected = 0;
       },
       QStringLiteral("驱动器故障！")},
      {"homing", 0, [](OscPage&) { g_HomingRunning = 1; }, QStringLiteral("请先停止其他操作！")},
      {"status scan", 0, [](OscPage&) { runtime::SetMonitorRunning(runtime::MonitorOwner::SystemStatus, true); },
       QStringLiteral("请先停止系统状态监控扫描！")},
      {"IO monitor", 0, [](OscPage&) { g_IoMonitorRunning = 1; }, QStringLiteral("请先停止监控扫描！")},
      {"IO forcing", 0, [](OscPage&) { g_IoForceMode = 1; }, QStringLiteral("请先退出IO强制模式！")},
      {"model 100 on ASCII", 100, [](OscPage&) { g_ProtocolMode = 0; }, linkText},
      {"model 100 at 19200", 100, [](OscPage&) { g_BaudRate = 19200; }, linkText},
      {"TCP: no serial readout", 0, [](OscPage&) { g_ProtocolMode = 2; }, linkText},
      {"no channel shown", 0,
       [](OscPage& p) {
         for (int k = 1; k <= 3; ++k) p.ShowChannel(k, false);
         g_DriveConnected = 0;
       },
       QStringLiteral("请设置各通道的通道对象！")},
      {"not connected", 2, [](OscPage&) { g_DriveConnected = 0; }, QStringLiteral("请连接驱动器！")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project(c.model);
    auto p = Page(c.model, clock);
    p->TriggerDialogClosed();
    c.set(*p);
    messages.Clear();
    drive.log.clear();
    EXPECT_FALSE(p->CaptureCommand(CaptureKind::Continuous));
    EXPECT_EQ(messages.texts(), QStringList{c.text});
    EXPECT_TRUE(drive.log.empty());
    EXPECT_FALSE(p->running());
    EXPECT_EQ(g_ScopeRunning.load(), 0);
    runtime::SetMonitorRunning(runtime::MonitorOwner::SystemStatus, false);
  }
}

// A single capture ends by itself: one sweep in the store at time gain 3,
// both commands ready again, "已停止!" on the status line.
TEST_F(CapturePageTest, SingleCaptureEndsByItself) {
  JumpClock clock;
  Project(0, 1);
  auto page = Page(0, clock);
  page->TriggerDialogClosed();
  std::vector<QString> lines;
  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Single, [&](CaptureStatus) { lines.push_back(page->StatusText()); }));
  EXPECT_TRUE(page->running());
  EXPECT_FALSE(page->commandReady(CaptureKind::Continuous));
  EXPECT_TRUE(page->commandReady(CaptureKind::Single));
  EXPECT_EQ(page->StatusText(), QStringLiteral("Download Parameter..."));
  EXPECT_EQ(static_cast<uint32_t>(g_ScopeTimeGainIndex), 3u);
  page->capture().Join();

  EXPECT_FALSE(page->running());
  EXPECT_EQ(g_ScopeRunning.load(), 0);
  EXPECT_TRUE(page->commandReady(CaptureKind::Continuous));
  EXPECT_EQ(lines.back(), QStringLiteral("Has Stopped!"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("Drawing a curve...")), lines.end());
  EXPECT_EQ(store.Count(), 999);
  EXPECT_EQ(page->lastSweep(), 0);
  EXPECT_TRUE(page->sweepBarEnabled());
  EXPECT_EQ(page->runState(), RunState::Stopped);
  // The block carries the trigger settings; channel 4 is not read.
  EXPECT_EQ(drive.log[1], "block 0051 9 [1 2 3 4 0 4 2 100 2 ]");
  EXPECT_EQ(drive.Serial().size(), 33u) << "11 reads for each of channels 1..3";
  EXPECT_EQ(drive.log.back(), "write 005E 0");
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
}

// The status callback may start the next capture when one stops: the new
// callback replaces the running one, which still ends its call whole.
TEST_F(CapturePageTest, TheStatusCallbackMayStartTheNextCapture) {
  JumpClock clock;
  Project(0, 1);
  auto page = Page(0, clock);
  page->TriggerDialogClosed();
  std::vector<CaptureStatus> second;
  int started = 0;
  std::function<void(CaptureStatus)> next = [&](CaptureStatus s) { second.push_back(s); };
  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Single, [&, page = page.get(), next, mark = std::string(64, 'x')](
                                                            CaptureStatus s) {
    if (s != CaptureStatus::Stopped || started > 0) return;
    ++started;
    EXPECT_TRUE(page->CaptureCommand(CaptureKind::Single, next));
    // Still this call's own state after the replacement.
    EXPECT_EQ(mark, std::string(64, 'x'));
  }));
  page->capture().Join();
  ASSERT_EQ(started, 1);
  page->capture().Join();
  EXPECT_FALSE(page->running());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.back(), CaptureStatus::Stopped);
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
}

// A continuous capture: the single command is ignored while it runs, its
// own command stops it; a start right after the stop waits for the end
// writes before it configures the drive again.
TEST_F(CapturePageTest, ContinuousStopsByItsCommandAndRestartsAfterTheEndWrites) {
  GateClock clock;
  Project(100);
  drive.readyAfter = 1000000;  // never triggers
  auto page = Page(100, clock);
  page->TriggerDialogClosed();
  int ends = 0;
  auto changed = [&](CaptureStatus s) {
    if (s == CaptureStatus::Stopped && !page->running()) ++ends;
  };
  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Continuous, changed));
  ASSERT_TRUE(clock.WaitBlocked());
  clock.Let(3);  // three polls
  ASSERT_TRUE(clock.WaitBlocked());
  EXPECT_FALSE(page->CaptureCommand(CaptureKind::Single)) << "not ready while the continuous capture runs";
  EXPECT_TRUE(page->capturing());

  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Continuous, changed));  // the stop
  EXPECT_FALSE(page->capturing());
  EXPECT_EQ(page->StatusText(), QStringLiteral("已停止!"));
  EXPECT_TRUE(page->commandReady(CaptureKind::Single));
  // The worker is still held in its wait; once it passes, it sees the stop
  // and writes the end. A new start waits for that.
  clock.Let(1);
  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Continuous, changed));
  EXPECT_EQ(ends, 1);
  ASSERT_TRUE(clock.WaitBlocked());  // configured again, waiting to poll
  ASSERT_TRUE(page->CaptureCommand(CaptureKind::Continuous, changed));  // stop again
  clock.Let(1);
  page->capture().Join();
  EXPECT_EQ(ends, 2);

  const std::vector<std::string> config = {"write 2100 2", "block 2102 8 [40 0 1 2 3 1 100 2 ]", "write 210A 1"};
  std::vector<std::string> expected = config;
  for (int i = 0; i < 3; ++i) expected.push_back("read 210A 1");
  expected.push_back("write 2100 0");
  expected.insert(expected.end(), config.begin(), config.end());
  expected.push_back("write 2100 0");
  EXPECT_EQ(drive.log, expected);
  EXPECT_EQ(g_ScopeRunning.load(), 0);
}

// The radios: another mode clears the store and marks the project
// modified; capture hides channel 4 and real time gives back its check.
TEST_F(CapturePageTest, ModeRadios) {
  JumpClock clock;
  Project(0);
  g_ScopeCaptureMode = 0;
  auto page = Page(0, clock);
  page->ShowChannel(4, false);
  store.Append({1, 2, 3, 4}, 70.0f);
  g_ProjectModified = 0;
  page->SetCaptureMode(false);
  EXPECT_EQ(g_ProjectModified.load(), 0) << "the mode already applied changes nothing";
  EXPECT_EQ(store.Count(), 1);

  page->SetCaptureMode(true);
  EXPECT_EQ(g_ScopeCaptureMode, 1);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(store.Count(), 0);
  EXPECT_FALSE(page->Shown(4));
  page->SetCaptureMode(false);
  EXPECT_FALSE(page->Shown(4)) << "channel 4 was off before";
  page->ShowChannel(4, true);
  page->SetCaptureMode(true);
  EXPECT_FALSE(page->Shown(4));
  page->SetCaptureMode(false);
  EXPECT_TRUE(page->Shown(4));
}

// The cursor menu: only while the cursors are on; each command shows or
// hides its pair, and hiding the second pair turns the cursors off.
TEST_F(CapturePageTest, CursorContextMenu) {
  JumpClock clock;
  Project(0);
  auto page = Page(0, clock);
  EXPECT_FALSE(page->ContextMenuAllowed());
  page->ToggleCursors();
  ASSERT_TRUE(page->ContextMenuAllowed());

  page->AmplitudeCursorCommand();  // hide the value cursors
  EXPECT_TRUE(page->valueReadoutOff());
  EXPECT_FLOAT_EQ(page->cursors().value1Y, -100.0f);
  EXPECT_FLOAT_EQ(page->cursors().value2Y, -100.0f);
  EXPECT_TRUE(page->ContextMenuAllowed());
  page->AmplitudeCursorCommand();  // and show them again
  EXPECT_FALSE(page->valueReadoutOff());
  EXPECT_FLOAT_EQ(page->cursors().value1Y, 352.0f);
  EXPECT_FLOAT_EQ(page->cursors().value2Y, 332.0f);

  page->TimeCursorCommand();  // hide the time cursors
  EXPECT_TRUE(page->timeReadoutOff());
  EXPECT_FLOAT_EQ(page->cursors().time1X, -20.0f);
  EXPECT_TRUE(page->ContextMenuAllowed());
  page->AmplitudeCursorCommand();  // hide the value cursors too: all off
  EXPECT_FALSE(page->ContextMenuAllowed());

  page->ToggleCursors();
  page->TimeCursorCommand();
  page->TimeCursorCommand();
  EXPECT_FALSE(page->timeReadoutOff());
  EXPECT_FLOAT_EQ(page->cursors().time1X, 764.0f);
  EXPECT_FLOAT_EQ(page->cursors().time2X, 744.0f);
}

}  // namespace
