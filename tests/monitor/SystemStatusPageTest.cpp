// The system-status pages' model on its scan worker, over the fake drive and
// a hand-moved clock: refreshes shown each period, the start rules (the
// interlocks, another owner's scan, the drive fault after the first
// refresh, the servo period check), the failure rules ending the scan
// before their message, the drive-fault flag following the alarm bit, the
// servo Update off the UI thread, and a page closed while a read hangs.
#include "MonitorTestSupport.h"

#include "monitor/model/SystemStatusPage.h"
#include "project/CORVANProject.h"
#include "project/ProjectNames.h"
#include "support/TempDir.h"
#include "support/ManualScanClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include "support/Utf8.h"
#include "support/ServeUntil.h"

namespace {

using monitor::Lamp;
using monitor::StatusPageKind;
using monitor::SystemStatusPage;
using Outcome = SystemStatusPage::ScanOutcome;
using monitortest::Read;
using runtime::MonitorOwner;
using ReqList = std::vector<monitortest::Request>;
using namespace std::chrono_literals;

// The fixture runs one page with its scan worker against the fake drive, while the test body plays
// the UI thread. AwaitSleep tells a test that the worker has finished a refresh and waits on the
// clock, ServeUntil runs events until the result shows on the page, and Advance lets the next
// refresh begin. Leaving out one of these waits would let a test race the worker.
class SystemStatusPageTest : public monitortest::MonitorTest {
 protected:
  // Registers that a test leaves unset read as zero, so a test sets just the values it checks and
  // a servo status word starts without the alarm bit. 9600 baud gives the inverter page its 1.2 s
  // period; the saved text 5 is what the servo page's period edit shows after refused input.
  void SetUp() override {
    MonitorTest::SetUp();
    drive_.SetUnknownReadsAsZero(true);
    g_BaudRate = 9600;
    g_SavedPageTexts[monitor::kScanPeriodText] = QStringLiteral("5");
  }
  // The page goes first, because it was built over the base fixture's reader and must be gone
  // before the base takes its own state down.
  void TearDown() override {
    page_.reset();
    MonitorTest::TearDown();
  }

  // A null reader means the fixture's own reader_; the hanging-read test passes another one. The
  // callback is set after construction, so changes_ counts nothing from the constructor. A test
  // that opens a second page resets page_ first, because make_unique builds the new page before
  // the old one is destroyed.
  void Open(StatusPageKind kind, uint16_t model, monitor::IRegisterReader* reader = nullptr) {
    Project(kind == StatusPageKind::Inverter ? 1 : 0, model);
    page_ = std::make_unique<SystemStatusPage>(kind, model, reader ? *reader : reader_, clock_);
    page_->SetOnChanged([this] { ++changes_; });
  }
  // Takes the interlocks at the moment of the call, so after flipping a flag such as
  // g_ScopeRunning a test has to call it again for the next Scan or Update.
  static runtime::Interlocks Facts() { return runtime::TakeInterlocks(); }
  // Serves events until the page reported `n` changes in all.
  bool AwaitChanges(int n) { return ServeUntil([&] { return changes_ >= n; }); }
  // The page's state at a message: scanning, and the system-status entry.
  QString State() const {
    // ProbeMessages runs this as a message arrives. A scan that has fully ended gives "0 0"; a
    // page that showed its message first and stopped afterwards would leave a 1 in the text.
    return QStringLiteral("%1 %2").arg(page_->scanning()).arg(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  }

  // Declared before page_ and therefore destroyed after it, since the page keeps using the clock
  // until it is closed.
  testsupport::ManualScanClock clock_;
  std::unique_ptr<SystemStatusPage> page_;
  int changes_ = 0;
};

// A refresh is two block reads, 24 registers from 0x1000 and 4 from 0x1310. Register 0x1000 is
// shown in hundredths, so 5000 reads 50.00, and bits 0 and 1 of 0x1005 drive lamps 1830 and 1831.
TEST_F(SystemStatusPageTest, InverterScanShowsARefreshEachPeriodUntilStopped) {
  Open(StatusPageKind::Inverter, 106);
  drive_.SetRegister(0x1000, 5000);
  drive_.SetRegister(0x1005, 0x0001);
  drive_.SetRegisters(0x1310, {61, 0, 0, 0});
  ASSERT_EQ(page_->Scan(Facts()), Outcome::Started);
  EXPECT_TRUE(page_->scanning());
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  // Modbus RTU at 9600 baud: one refresh each 1.2 s.
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 1200ms);
  // The worker already sleeps here, but its values reach the page through the event loop, so the
  // text has to be awaited and not read at once.
  ASSERT_TRUE(ServeUntil([&] { return page_->Text(2462) == QStringLiteral("50.00"); }));
  EXPECT_EQ(page_->Text(2455), QStringLiteral("61"));
  EXPECT_EQ(page_->LampState(1828), Lamp::On);
  EXPECT_EQ(page_->LampState(1830), Lamp::On);

  drive_.SetRegister(0x1000, 2500);
  drive_.SetRegister(0x1005, 0x0002);
  // The registers were changed while the worker slept, so the second refresh sees both new values
  // together.
  clock_.Advance(1200ms);
  ASSERT_TRUE(ServeUntil([&] { return page_->Text(2462) == QStringLiteral("25.00"); }));
  EXPECT_EQ(page_->LampState(1830), Lamp::Off);
  EXPECT_EQ(page_->LampState(1831), Lamp::On);
  // Two refreshes of two blocks, in this order and with nothing in between.
  EXPECT_EQ(Requests(), (ReqList{Read(0x1000, 24), Read(0x1310, 4), Read(0x1000, 24), Read(0x1310, 4)}));

  // The same call starts and stops: made while the page is scanning, Scan ends the scan. Stopping
  // shows no message, which the last check confirms.
  EXPECT_EQ(page_->Scan(Facts()), Outcome::Stopped);
  EXPECT_FALSE(page_->scanning());
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(SystemStatusPageTest, TcpTakesTheRtuPeriodColumn) {
  Open(StatusPageKind::Inverter, 106);
  // Set after Open on purpose: the expected 2 s belongs to 4800 baud, so the period has to be
  // worked out when the scan starts and not when the page is built.
  g_ProtocolMode = 2;
  g_BaudRate = 4800;
  ASSERT_EQ(page_->Scan(Facts()), Outcome::Started);
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 2000ms);
}

TEST_F(SystemStatusPageTest, AFailedRefreshEndsTheScanBeforeItsMessage) {
  monitortest::ProbingRecorder& rec = ProbeMessages([this] { return State(); });
  Open(StatusPageKind::Inverter, 106);
  drive_.SetRegister(0x1000, 5000);
  ASSERT_EQ(page_->Scan(Facts()), Outcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  // The second refresh's first block fails.
  link_.FailAt(3, comm::LinkStatus::Unreachable);
  // Never shown: had the failed refresh changed the page, text 2462 would read 10.00 and not
  // 50.00.
  drive_.SetRegister(0x1000, 1000);
  clock_.Advance(1200ms);
  ASSERT_TRUE(ServeUntil([&] { return rec.count() == 1; }));
  EXPECT_EQ(rec.last().text, U("通讯错误，请检查！"));
  // The probe was taken as the message came up, so it proves the order: page and running entry
  // were both cleared before the user saw the text.
  EXPECT_EQ(rec.probes(), QStringList{QStringLiteral("0 0")});
  // The values of the last good refresh stay; the lamps show the stop.
  EXPECT_EQ(page_->Text(2462), QStringLiteral("50.00"));
  EXPECT_EQ(page_->LampState(1834), Lamp::Alarm);
  EXPECT_EQ(page_->LampState(1829), Lamp::Stopped);
  // Ten seconds cover several 1.2 s periods. The count staying at 3 shows that the worker has
  // ended, and also that the second block was not read after the first one failed.
  clock_.Advance(10s);
  QCoreApplication::processEvents();
  EXPECT_EQ(link_.exchanges(), 3);
}

// The status word 0x03B0 is the ninth register of the second block (0x03A8 + 8). In 0x0041 bit 0
// is ready and bit 6 the alarm.
TEST_F(SystemStatusPageTest, ADriveInFaultAtStartShowsOneRefreshAndStaysStopped) {
  monitortest::ProbingRecorder& rec = ProbeMessages([this] { return State(); });
  Open(StatusPageKind::Servo, 0);
  drive_.SetRegister(0x03B0, 0x0041);  // ready, alarm
  drive_.SetRegister(0x0386, 311);     // bus voltage
  // Started although the drive is in fault: the alarm bit is known only after the worker's first
  // refresh, so the refusal arrives later as a message.
  ASSERT_EQ(page_->Scan(Facts(), QStringLiteral("5")), Outcome::Started);
  ASSERT_TRUE(ServeUntil([&] { return rec.count() == 1; }));
  EXPECT_EQ(rec.last().text, U("驱动器故障！"));
  EXPECT_EQ(rec.probes(), QStringList{QStringLiteral("0 0")});
  EXPECT_EQ(g_DriveFault.load(), 1);
  EXPECT_EQ(page_->LampState(2183), Lamp::Alarm);
  EXPECT_EQ(page_->LampState(2177), Lamp::On);
  EXPECT_EQ(page_->Text(2156), QStringLiteral("311"));
  EXPECT_EQ(Requests(), (ReqList{Read(0x0384, 26), Read(0x03A8, 20)}));
  // The worker ended without waiting for a period, and the values it had read are still shown.
  EXPECT_EQ(clock_.sleeps(), 0u);

  // The refresh of the next start reads the alarm bit again: cleared, the
  // scan runs.
  drive_.SetRegister(0x03B0, 0x0001);
  // g_DriveFault is still 1 from the first start, and that alone does not bar a new one; the fresh
  // reading decides.
  ASSERT_EQ(page_->Scan(runtime::TakeInterlocks(), QStringLiteral("5")), Outcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  ASSERT_TRUE(ServeUntil([&] { return page_->LampState(2183) == Lamp::Off; }));
  EXPECT_EQ(g_DriveFault.load(), 0);
  EXPECT_TRUE(page_->scanning());
  EXPECT_EQ(rec.count(), 1u);
}

TEST_F(SystemStatusPageTest, TheDriveFaultFlagFollowsTheAlarmBitEachRefresh) {
  Open(StatusPageKind::Servo, 0);
  ASSERT_EQ(page_->Scan(Facts(), QStringLiteral("5")), Outcome::Started);
  // The status word is still zero here, so the first refresh passes the start's fault check. The
  // alarms below come from later refreshes.
  ASSERT_TRUE(clock_.AwaitSleep(1));
  const struct {
    uint16_t status;
    int fault;
    Lamp alarm;
  } ticks[] = {{0x0041, 1, Lamp::Alarm}, {0x0003, 0, Lamp::Off}, {0x0040, 1, Lamp::Alarm}};
  std::size_t sleeps = 1;
  for (const auto& t : ticks) {
    drive_.SetRegister(0x03B0, t.status);
    clock_.Advance(5s);
    // Waiting for the next sleep makes sure this refresh is complete before the loop changes the
    // register and moves the clock again. Without it two ticks could run into one.
    ASSERT_TRUE(clock_.AwaitSleep(++sleeps));
    ASSERT_TRUE(ServeUntil([&] { return page_->LampState(2183) == t.alarm; })) << t.status;
    EXPECT_EQ(g_DriveFault.load(), t.fault) << t.status;
    // Only the start's first refresh ends the scan on a fault.
    EXPECT_TRUE(page_->scanning());
  }
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(SystemStatusPageTest, ServoScanGoesOnThroughFiveFailedBlocksAndStopsAtTheSixth) {
  monitortest::ProbingRecorder& rec = ProbeMessages([this] { return State(); });
  Open(StatusPageKind::Servo, 0);
  drive_.SetRegister(0x0386, 300);
  ASSERT_EQ(page_->Scan(Facts(), QStringLiteral("5")), Outcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  ASSERT_TRUE(ServeUntil([&] { return page_->Text(2156) == QStringLiteral("300"); }));
  // Exchanges 1 and 2 were the good refresh. Ticks 2, 3 and 4 use exchanges 3-4, 5-6 and 7-8, so
  // the sixth failure is exchange 8. Unlike on the inverter page, a failed first block does not
  // keep the second from being read.
  for (int n = 3; n <= 8; ++n) link_.FailAt(n, comm::LinkStatus::Unreachable);
  // Read by none of the failing ticks, so the page must go on showing 300.
  drive_.SetRegister(0x0386, 320);
  // Ticks 2 and 3: four failed blocks, the scan goes on silently.
  for (std::size_t sleep = 2; sleep <= 3; ++sleep) {
    clock_.Advance(5s);
    ASSERT_TRUE(clock_.AwaitSleep(sleep));
  }
  // Delivers whatever the worker has posted; without this a message still in the queue would go
  // unnoticed by the zero check.
  QCoreApplication::processEvents();
  EXPECT_EQ(rec.count(), 0u);
  EXPECT_TRUE(page_->scanning());
  EXPECT_EQ(page_->Text(2156), QStringLiteral("300"));
  EXPECT_EQ(page_->LampState(2184), Lamp::Off);
  // Tick 4: the fifth and sixth failures; the sixth stops the scan.
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return rec.count() == 1; }));
  EXPECT_EQ(rec.last().text, U("通讯错误，请检查！"));
  EXPECT_EQ(rec.probes(), QStringList{QStringLiteral("0 0")});
  EXPECT_EQ(page_->LampState(2184), Lamp::Alarm);
  EXPECT_EQ(page_->LampState(2177), Lamp::Off);
  EXPECT_EQ(page_->Text(2156), QStringLiteral("300"));
  EXPECT_EQ(link_.exchanges(), 8);
}

TEST_F(SystemStatusPageTest, ServoRefreshWithoutConnectionStopsOffline) {
  Open(StatusPageKind::Servo, 0);
  drive_.SetRegister(0x03B0, 0x0003);
  ASSERT_EQ(page_->Scan(Facts(), QStringLiteral("5")), Outcome::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1));
  // Waits until lamp 2178, bit 1 of the status word, is on, so that the Off checks at the end see
  // a real change.
  ASSERT_TRUE(ServeUntil([&] { return page_->LampState(2178) == Lamp::On; }));
  EXPECT_EQ(page_->Text(1734), U("用户模式"));
  EXPECT_EQ(page_->Text(1735), U("在线"));
  // The connection is dropped while the worker sleeps. The next refresh notices it before it
  // reads, which is why the exchange count stays at the 2 of the first refresh.
  g_DriveConnected = 0;
  clock_.Advance(5s);
  ASSERT_TRUE(ServeUntil([&] { return recorder_->count() == 1; }));
  EXPECT_EQ(recorder_->last().text, U("请连接驱动器！"));
  EXPECT_FALSE(page_->scanning());
  EXPECT_EQ(page_->Text(1735), U("离线"));
  for (int lamp = 2177; lamp <= 2183; ++lamp) EXPECT_EQ(page_->LampState(lamp), Lamp::Off) << lamp;
  EXPECT_EQ(page_->LampState(2184), Lamp::Alarm);
  EXPECT_EQ(link_.exchanges(), 2);
}

TEST_F(SystemStatusPageTest, ServoScanTakesOnlyAValidPeriod) {
  Open(StatusPageKind::Servo, 0);
  // One text that is no number, an empty one, a zero, and the two neighbours of the allowed range
  // 5 to 3600.
  for (const char* text : {"abc", "0", "", "3601", "4"}) {
    SCOPED_TRACE(text);
    recorder_->Clear();
    EXPECT_EQ(page_->Scan(Facts(), QString::fromUtf8(text)), Outcome::PeriodRefused);
    EXPECT_EQ(Texts(), QStringList{U("扫描周期的输入值超限，请输入5～3600的数据！")});
    EXPECT_FALSE(page_->scanning());
    EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
    // The refused text does not stay in the edit; the saved period comes back.
    EXPECT_EQ(page_->Text(monitor::kScanPeriodEdit), QStringLiteral("5"));
  }
  EXPECT_EQ(link_.exchanges(), 0);
  // Refused periods leave the project unmodified, while the accepted 10 below is stored and marks
  // it as changed.
  EXPECT_EQ(g_ProjectModified.load(), 0);
  recorder_->Clear();
  ASSERT_EQ(page_->Scan(Facts(), QStringLiteral("10")), Outcome::Started);
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 10s);
  EXPECT_EQ(g_SavedPageTexts[monitor::kScanPeriodText], QStringLiteral("10"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(SystemStatusPageTest, AStartWaitsForAnotherOwnersScanAndAStopIsNeverRefused) {
  Open(StatusPageKind::Inverter, 106);
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  // The refusal comes before the page registers itself as running and before the drive is asked
  // for anything.
  EXPECT_EQ(page_->Scan(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("请先停止监控扫描！")});
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_EQ(link_.exchanges(), 0);

  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, false);
  ASSERT_EQ(page_->Scan(Facts()), Outcome::Started);
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  // The oscilloscope started meanwhile: Stop still stops.
  g_ScopeRunning = 1;
  // A stop ignores the interlocks. Both the other owner's scan and the oscilloscope would refuse a
  // start at this point.
  EXPECT_EQ(page_->Scan(Facts()), Outcome::Stopped);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  recorder_->Clear();
  // Both reasons to refuse now hold, and the oscilloscope's message is the one shown, so that
  // check comes before the one for another owner's scan.
  EXPECT_EQ(page_->Scan(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("请先停止示波器！")});
  g_ScopeRunning = 0;
  // Closing the page leaves the other owner's scan running.
  page_.reset();
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::PlcMonitor));
  // The shared flag stays set while the other owner still runs; clearing it on close would hide
  // that scan.
  EXPECT_EQ(g_StatusMonitorRunning.load(), 1);
}

TEST_F(SystemStatusPageTest, ClosingThePageWhileAReadHangsIsSafe) {
  // Uses the holding reader, so the worker can be stopped in the middle of a read.
  Open(StatusPageKind::Inverter, 106, &holdingReader_);
  holding_.HoldNext();
  ASSERT_EQ(page_->Scan(Facts()), Outcome::Started);
  // The page must not be closed until the worker is really inside the read, otherwise the close
  // would meet an idle worker and test nothing.
  ASSERT_TRUE(holding_.AwaitHeld());
  const int changes = changes_;
  // The read ends only while the closing page waits for it.
  QTimer::singleShot(0, [this] { holding_.Release(); });
  page_.reset();
  // Runs any event left over from the closed page. An unchanged counter means that none of them
  // reached the callback.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes_, changes);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_TRUE(Texts().isEmpty());
  // The read that was in flight finished; nothing followed it.
  EXPECT_LE(link_.exchanges(), 2);
}

// The raw values and their texts: 123 becomes 1.23, 2401 becomes T2-401 and 77 becomes 7.7. Taken
// low word first, the pair at 0x0268 is 0x00020000 = 131072, the number expected in text 1733.
TEST_F(SystemStatusPageTest, UpdateReadsOffTheUiThreadAndCommitsWhenAllSucceeded) {
  Open(StatusPageKind::Servo, 1);
  drive_.SetRegister(0x0320, 123);
  drive_.SetRegister(0x0297, 2401);
  drive_.SetRegister(0x0317, 3);
  drive_.SetRegisters(0x0268, {0x0000, 0x0002});
  drive_.SetRegister(0x035C, 77);
  // A refused Update leaves Update usable.
  g_ScopeRunning = 1;
  EXPECT_FALSE(page_->Update(Facts()));
  EXPECT_EQ(Texts(), QStringList{U("请先停止示波器！")});
  g_ScopeRunning = 0;
  recorder_->Clear();
  ASSERT_TRUE(page_->Update(Facts()));
  // updating() is set before Update returns, so the second call is turned away however fast the
  // worker is.
  EXPECT_TRUE(page_->updating());
  // A second click while the reads run does nothing.
  EXPECT_FALSE(page_->Update(Facts()));
  // The result, the message and the texts may be checked only after this wait, since the reads run
  // on another thread.
  page_->WaitForUpdate();
  EXPECT_FALSE(page_->updating());
  EXPECT_EQ(page_->lastUpdate(), monitor::SystemInfoResult::Done);
  EXPECT_EQ(Texts(), QStringList{U("系统信息已更新！")});
  EXPECT_EQ(page_->Text(1727), QStringLiteral("1.23"));
  EXPECT_EQ(page_->Text(1731), QStringLiteral("T2-401"));
  EXPECT_EQ(page_->Text(1732), U("17位增量编码器"));
  EXPECT_EQ(page_->Text(1733), QStringLiteral("131072"));
  EXPECT_EQ(page_->Text(2463), QStringLiteral("7.7"));
  // The value is kept twice, as the page's text 1727 and as saved text 92, which goes into the
  // project.
  EXPECT_EQ(g_SavedPageTexts[92], QStringLiteral("1.23"));
  EXPECT_EQ(g_ProjectModified.load(), 1);

  // A failure part-way commits nothing.
  drive_.SetRegister(0x0320, 456);
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);
  recorder_->Clear();
  ASSERT_TRUE(page_->Update(Facts()));
  page_->WaitForUpdate();
  EXPECT_EQ(page_->lastUpdate(), monitor::SystemInfoResult::CommError);
  EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
  EXPECT_EQ(page_->Text(1727), QStringLiteral("1.23"));
}

// Update's system information and the applied period are project texts:
// they survive saving the project and opening it again.
TEST_F(SystemStatusPageTest, TheSystemInformationSurvivesSaveAndReopen) {
  Open(StatusPageKind::Servo, 1);
  drive_.SetRegister(0x0320, 321);
  drive_.SetRegister(0x0297, 2401);
  drive_.SetRegister(0x0317, 5);
  drive_.SetRegister(0x035C, 88);
  ASSERT_TRUE(page_->Update(Facts()));
  page_->WaitForUpdate();
  ASSERT_EQ(page_->lastUpdate(), monitor::SystemInfoResult::Done);
  // Apply stores a period without starting a scan.
  ASSERT_EQ(page_->Apply(QStringLiteral("120")), monitor::ScanPeriodSetting::ApplyResult::Applied);
  const monitor::SystemInfoTexts read = monitor::SavedSystemInfo();
  // Closed before the project is saved and reset, so the page opened at the end must take its
  // texts from the loaded project.
  page_.reset();

  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.file("status.vek"));
  CZamrelDoc doc;
  ASSERT_TRUE(doc.OnSaveDocument(path));
  // Wipes the texts in memory. The two checks after it prove the wipe, so the values found later
  // can come only from the file.
  ResetProjectDefaults();
  EXPECT_EQ(g_SavedPageTexts[92], QStringLiteral("0.0"));
  EXPECT_EQ(g_SavedPageTexts[monitor::kScanPeriodText], QStringLiteral("5"));
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_TRUE(monitor::SavedSystemInfo() == read);
  // No Update is run on this page: 3.21 and 8.8 are the saved texts of the raw values 321 and 88.
  Open(StatusPageKind::Servo, 1);
  EXPECT_EQ(page_->Text(1727), QStringLiteral("3.21"));
  EXPECT_EQ(page_->Text(1731), QStringLiteral("T2-401"));
  EXPECT_EQ(page_->Text(2463), QStringLiteral("8.8"));
  EXPECT_EQ(page_->Text(monitor::kScanPeriodEdit), QStringLiteral("120"));
}

}  // namespace
