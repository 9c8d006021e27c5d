// The control panel's status monitor: the decoding of the status block by
// model (texts, bars, lamps, what each model shows), and the scan on its
// worker over the fake drive and a hand-moved clock: the start's checks and
// reads, each period's refresh, a changed period, Stop, no connection, a
// failed read (communication lamp red, then dark), a project that does not
// match the drive, another owner's scan, and closing the page.
#include "PageTestSupport.h"

#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "monitor/model/RegisterReader.h"
#include "pages/inverter/model/ControlPanel.h"
#include "project/ProjectNames.h"
#include "support/ManualScanClock.h"
#include "support/ServeUntil.h"

namespace cpmonitortest {
namespace {

using namespace pages;
using namespace pages::inverter;
using namespace std::chrono_literals;
using pagetest::Describe;
using pagetest::Read;
using runtime::MonitorOwner;
using Scan = ControlPanel::ScanOutcome;

// Turns a bit number into its mask, so that expected lamp and bar words can be put together with
// |.
constexpr uint32_t Lit(int bit) { return 1u << bit; }

// Builds a status block of 32 words, the length the scan reads from 0x1000. The keys are offsets
// from there, so key 0x05 stands for register 0x1005. Unnamed words are 0, a repeated key keeps
// its last value, and a key must lie in 0 to 31 because nothing checks it.
std::vector<uint16_t> Block32(std::initializer_list<std::pair<int, uint16_t>> set) {
  std::vector<uint16_t> w(32, 0);
  for (const auto& [k, v] : set) w[static_cast<std::size_t>(k)] = v;
  return w;
}

// The current is one signed 32-bit number in hundredths, high word at 0x18: 0x0001 and 0x0000 make
// 65536, shown as 655.36, while 0xFFFF and 0xFF9C make -100, shown as -1.00. F229 moves the point
// of the output voltage: 2205 stays 2205 at 10 and becomes 220.5 at 11.
TEST(ControlPanelDecodeTest, StatusTextsByModelAndF229) {
  const struct {
    const char* name;
    uint16_t model, f229;
    std::vector<uint16_t> words;
    std::map<int, const char*> texts;
  } rows[] = {
      {"frequency, current across both words, analog inputs", 100, 0,
       Block32({{0x00, 5000}, {0x18, 0x0001}, {0x19, 0x0000}, {0x0D, 0}, {0x0E, 2048}, {0x0F, 4095}}),
       {{1876, "50.00"}, {1807, "655.36"}, {1810, "0.00"}, {1811, "5.00"}, {1793, "10.00"}}},
      {"a negative current", 100, 0, Block32({{0x18, 0xFFFF}, {0x19, 0xFF9C}}), {{1807, "-1.00"}}},
      {"output voltage whole while F229 is not 11", 100, 10, Block32({{0x01, 2205}}), {{1869, "2205"}}},
      {"output voltage in 0.1 V while F229 is 11", 100, 11, Block32({{0x01, 2205}}), {{1869, "220.5"}}},
      {"bus voltage, drive temperature, speed", 102, 0, Block32({{0x04, 540}, {0x07, 45}, {0x15, 1480}}),
       {{1805, "540"}, {1791, "45"}, {1806, "1480"}}},
      {"analog outputs in percent", 100, 0, Block32({{0x13, 505}, {0x14, 1000}}), {{1873, "50.5"}, {1795, "100.0"}}},
      {"analog outputs in volts on 200", 200, 0, Block32({{0x13, 505}, {0x14, 1000}}),
       {{1873, "5.05"}, {1795, "10.00"}}},
      {"motor temperature below the threshold", 200, 0, Block32({{0x1D, 149}}), {{1871, "149"}}},
      {"motor temperature at the threshold", 200, 0, Block32({{0x1D, 150}}), {{1871, "---"}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const PanelStatus s = DecodePanelStatus(r.words, r.model, r.f229);
    // The decoder fills the same number of texts for each model here; which of them are seen is
    // decided separately by PanelShows.
    EXPECT_EQ(s.texts.size(), 12u);
    for (const auto& [id, text] : r.texts) EXPECT_EQ(s.texts.at(id), QString::fromUtf8(text)) << id;
  }
}

// The same output bit means another terminal on another model. Word 0x0006 has bits 1 and 2 set:
// model 200 shows them as DO1 and DO2, because its bit 0 is the relay, while model 104 shows them
// as DO2 and the relay.
TEST(ControlPanelDecodeTest, BarsAndLampsFollowTheWords) {
  // Output bit 0 is DO1, but the relay on model 200.
  EXPECT_EQ(BarBits(0, 0x0001, 100), Lit(kDo1Bit));
  EXPECT_EQ(BarBits(0, 0x0001, 200), Lit(kRlyBit));
  EXPECT_EQ(BarBits(0, 0x0006, 200), Lit(kDo1Bit) | Lit(kDo2Bit));
  EXPECT_EQ(BarBits(0, 0x0006, 104), Lit(kDo2Bit) | Lit(kRlyBit));
  EXPECT_EQ(BarBits(0x01FF, 0, 100), 0xFFu);  // DI1-DI8; bit 8 is no input of the panel
  // States 3 and 200 stand for the values beyond stop, forward and reverse: both light the fault
  // lamp together with the stop lamp. Jog adds its lamp to the run and direction lamps and
  // replaces neither.
  const struct {
    uint8_t state;
    bool jog;
    uint32_t bits;
  } states[] = {
      {0, false, Lit(kStopLamp)},
      {1, false, Lit(kRunLamp) | Lit(kForwardLamp)},
      {2, true, Lit(kRunLamp) | Lit(kReverseLamp) | Lit(kJogLamp)},
      {3, false, Lit(kStopLamp) | Lit(kFaultLamp)},
      {200, false, Lit(kStopLamp) | Lit(kFaultLamp)},
  };
  for (const auto& s : states) EXPECT_EQ(RunStateBits(s.state, s.jog), s.bits) << int(s.state);
  // The run state is the low byte of 0x1005.
  EXPECT_EQ(DecodePanelStatus(Block32({{0x05, 0x0103}}), 100, 0).runState, 3);
}

// Samples of the visible and hidden ids, not full lists: an id in neither column is not checked
// for that model. Models 100 and 200 are opposites for 1575 to 1579, so a rule that ignored the
// model would fail.
TEST(ControlPanelDecodeTest, EachModelShowsItsRows) {
  const struct {
    uint16_t model;
    std::vector<int> shown, hidden;
  } rows[] = {
      {100, {1806, 1811, 1793, 1795, 1842, 2275, 1578, 1579}, {1871, 1123, 1575, 1576, 1577}},
      {200, {1871, 1123, 1575, 1576, 1577}, {1578, 1579}},
      {101, {1811, 1793}, {1580, 1842, 1583, 1584, 2275, 2276, 1119, 1806, 1588}},
      {102, {1842, 2275}, {1119, 1806, 1588}},
      {103, {1806, 2275}, {1126, 1793, 1587}},
      {104, {1806, 1842, 1580}, {1126, 1793, 1587, 1583, 1584, 2275, 2276}},
      {107, {1810, 1873, 1838, 1578}, {1125, 1811, 1585, 1126, 1793, 1129, 1795, 1579, 1580, 1842, 1839, 2276}},
  };
  for (const auto& r : rows) {
    for (int id : r.shown) EXPECT_TRUE(PanelShows(id, r.model)) << r.model << " " << id;
    for (int id : r.hidden) EXPECT_FALSE(PanelShows(id, r.model)) << r.model << " " << id;
  }
}

// The scan runs on a worker, while the test's thread moves the clock and serves events. A period
// passes only through clock_.Advance, AwaitSleep tells that the worker has reached a given wait,
// and ServeUntil lets its results arrive at the page. Checks on page values therefore come after
// ServeUntil, not straight after Advance.
class ControlPanelScanTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
    g_SavedPageTexts[104] = QStringLiteral("5");
  }
  // The panel goes first because it was built on *page_; the monitor entries are cleared once no
  // panel of the fixture is left, and the base class cleans up last.
  void TearDown() override {
    panel_.reset();
    page_.reset();
    runtime::ClearMonitors();
    PageTest::TearDown();
  }
  // Builds the page and the panel for a model. The saved period of 5 is set after NewProject and
  // before the page opens, so the page starts with it whatever the new project did to the saved
  // texts.
  void OpenPanel(uint16_t model) {
    NewProject(model);
    g_SavedPageTexts[104] = QStringLiteral("5");
    page_ = Open("CCPFormView");
    panel_ = std::make_unique<ControlPanel>(*page_, &reader_, clock_);
    page_->SetExtension(panel_.get());
    // Counts the panel's change reports, which lets a test wait for a refresh that alters no text,
    // such as a failed read.
    panel_->SetHost([this] { ++changes_; }, {});
  }
  uint32_t Lamps() const { return static_cast<uint32_t>(page_->Value(kCpLampWord)); }
  uint32_t Bars() const { return static_cast<uint32_t>(page_->Value(kCpBarWord)); }
  bool AwaitChanges(int n) { return ServeUntil([&] { return changes_ >= n; }); }
  // Forgets requests and messages only; registers, the running scan, the clock and changes_ stay
  // as they are. What is compared afterwards belongs to the step that follows.
  void Fresh() {
    drive_.ClearRequests();
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }

  // The order matters: ops_ is built on the link and reader_ on ops_, and the panel takes the
  // reader, the clock and the page, so it comes after them and is destroyed before them.
  comm::RegisterOps ops_{link_};
  monitor::OpsRegisterReader reader_{ops_};
  testsupport::ManualScanClock clock_;
  std::unique_ptr<SettingPage> page_;
  std::unique_ptr<ControlPanel> panel_;
  int changes_ = 0;
};

TEST_F(ControlPanelScanTest, ScanRefreshesEachPeriodUntilStopped) {
  OpenPanel(100);
  // This is F229 (group 2, number 29 = 0x1D). At 11 the output voltage has one decimal, so the
  // 2205 put into 0x1001 below must show as 220.5.
  drive_.SetRegister(0x021D, 11);
  drive_.SetRegisters(0x1000, {5000, 2205});
  drive_.SetRegister(0x1005, 1);
  // Inputs 0x0003 give bar bits 0 and 1, and output bit 0 in the next register gives DO1 on model
  // 100; together they are the three bars expected below.
  drive_.SetRegister(0x100B, 0x0003);
  drive_.SetRegister(0x100C, 0x0001);
  Fresh();
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  // The start: the status block, then F229; the next refresh one period on.
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 5000ms);
  // The worker can be in its wait before its result has reached the page, so the text is awaited
  // rather than compared at once.
  ASSERT_TRUE(ServeUntil([&] { return panel_->StatusText(1876) == QStringLiteral("50.00"); }));
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x1000, 32), Read(0x021D)}));
  EXPECT_EQ(panel_->StatusText(1869), QStringLiteral("220.5"));
  EXPECT_EQ(Lamps(), Lit(kRunLamp) | Lit(kForwardLamp));
  EXPECT_EQ(Bars(), Lit(0) | Lit(1) | Lit(kDo1Bit));
  EXPECT_EQ(page_->LampOn(1841), true);
  EXPECT_EQ(page_->LampOn(1843), false);
  EXPECT_TRUE(Texts().isEmpty());

  // The next period: the block alone.
  Fresh();
  // F229 is not read again in later periods; only the start fetches it. The new 2500 must appear
  // as 25.00, and state 0 must leave just the stop lamp.
  drive_.SetRegister(0x1000, 2500);
  drive_.SetRegister(0x1005, 0);
  clock_.Advance(5000ms);
  ASSERT_TRUE(ServeUntil([&] { return panel_->StatusText(1876) == QStringLiteral("25.00"); }));
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x1000, 32)}));
  EXPECT_EQ(Lamps(), Lit(kStopLamp));

  // A period applied while scanning takes effect from the next wait (the
  // worker waits for the third period first).
  EXPECT_EQ(clock_.AwaitSleep(2), clock_.start() + 10000ms);
  // The clock does not move between these lines, so applying the period must itself take the
  // worker out of its second wait. The time is start + 5000 ms, hence the third wait ends at start
  // + 15000 ms, not at the old start + 10000 ms.
  page_->SetText(kCpPeriod, QStringLiteral("10"));
  ASSERT_EQ(page_->FocusLost(), Pass::Accepted);
  EXPECT_EQ(clock_.AwaitSleep(3), clock_.Now() + 10000ms);

  // Stop: no read after it.
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Stopped);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  Fresh();
  // Goes well past the end of the third wait, so a worker still alive would have read by now.
  clock_.Advance(20000ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Requests().empty());
}

// Scan still returns Started, because the missing connection is found only after the start. The
// message, the lamp pattern and the cleared monitor entry arrive later and have to be awaited.
TEST_F(ControlPanelScanTest, WithoutAConnectionTheScanDoesNotStart) {
  OpenPanel(100);
  g_DriveConnected = 0;
  Fresh();
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(ServeUntil([&] { return !panel_->scanning() && recorder_->count() >= 1; }));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Please Connect With drive!")});
  EXPECT_EQ(Lamps(), PatternBits(Pattern::C));
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  // Connected again, a start runs.
  g_DriveConnected = 1;
  Fresh();
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  // A first wait is reached only when the start's checks and reads went through, so it proves that
  // the earlier failure left nothing behind that blocks a new scan.
  ASSERT_TRUE(clock_.AwaitSleep(1).has_value());
  EXPECT_TRUE(panel_->scanning());
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(ControlPanelScanTest, AFailedReadLightsTheCommunicationLampUntilTheNextGoodOne) {
  OpenPanel(100);
  drive_.SetRegister(0x1000, 1234);
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1).has_value());
  ASSERT_TRUE(ServeUntil([&] { return panel_->StatusText(1876) == QStringLiteral("12.34"); }));
  EXPECT_FALSE(Lamps() & Lit(kCommLamp));
  Fresh();
  // Makes the very next request fail, which is the status block of the coming period.
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  // Taken before the clock moves, since the report may come at any time after that. A failed read
  // changes no text, so the count is the only thing to wait for.
  const int before = changes_;
  clock_.Advance(5000ms);
  ASSERT_TRUE(AwaitChanges(before + 1));
  EXPECT_TRUE(Lamps() & Lit(kCommLamp));
  EXPECT_EQ(panel_->StatusText(1876), QStringLiteral("12.34"));  // the values stay
  EXPECT_TRUE(panel_->scanning());
  EXPECT_TRUE(Texts().isEmpty());  // the quiet read says nothing
  // The scan went on after the failure, so one good period is enough: 2000 shows as 20.00 and the
  // communication lamp goes dark.
  drive_.SetRegister(0x1000, 2000);
  clock_.Advance(5000ms);
  ASSERT_TRUE(ServeUntil([&] { return panel_->StatusText(1876) == QStringLiteral("20.00"); }));
  EXPECT_FALSE(Lamps() & Lit(kCommLamp));
}

TEST_F(ControlPanelScanTest, AMismatchedProjectEndsTheScanWithOneBox) {
  OpenPanel(100);
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1).has_value());
  Fresh();
  // The project was made for model 100, so from here on the connected drive no longer matches it;
  // the running scan has to notice this at its next refresh.
  g_ConnectedModelCode = 102;
  const int before = changes_;
  clock_.Advance(5000ms);
  ASSERT_TRUE(ServeUntil([&] { return changes_ > before && !panel_->scanning(); }));
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  // One more period shows that the scan is really over: a worker that went on would put up a
  // second box.
  clock_.Advance(5000ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(Texts().size(), 1);
}

// Uses its own page on a tunnel instead of the fixture's link, so page_ and panel_ stay empty. As
// with the missing connection, Scan reports Started and the end comes from the scan itself.
TEST_F(ControlPanelScanTest, WithoutADtuTheScanEndsWithOneBox) {
  NewProject(100);
  // No DTU chosen: the tunnel sends nothing, the quiet read shows its box.
  g_DtuId.set(QString());
  comm::CloudTunnel tunnel(QStringLiteral("http://127.0.0.1:9"));
  SettingPage page(*FindPage("CCPFormView"), 100, &tunnel);
  page.Open();
  // Declared after the tunnel and the page it works on, so it is destroyed before both.
  ControlPanel panel(page, nullptr, clock_);
  page.SetExtension(&panel);
  Fresh();
  ASSERT_EQ(panel.Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(ServeUntil([&] { return !panel.scanning(); }));
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  clock_.Advance(5000ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(Texts().size(), 1);
  panel.Close();
}

// Another owner and the scope are refused by Scan itself, before anything starts. A drive fault
// and a failed F229 read show up only in the running start, so there Scan returns Started and the
// end has to be awaited.
TEST_F(ControlPanelScanTest, TheStartIsRefusedByTheScopeAFaultOrAnotherOwnerButStopIsNot) {
  OpenPanel(100);
  // Another owner scanning: refused, its entry untouched.
  runtime::SetMonitorRunning(MonitorOwner::SystemStatus, true);
  Fresh();
  EXPECT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Refused);
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  runtime::SetMonitorRunning(MonitorOwner::SystemStatus, false);
  // The scope refuses a start.
  Fresh();
  // A copy of the interlocks with only the scope added; the last step uses it again to show that
  // the same facts which refuse a start do not hold back a stop.
  runtime::Interlocks facts = runtime::TakeInterlocks();
  facts.scopeRunning = true;
  EXPECT_EQ(panel_->Scan(facts), Scan::Refused);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Please stop the oscilloscope first!")});
  // A drive in fault ends the start after its refresh, without reading F229.
  Fresh();
  g_DriveFault = 1;
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(ServeUntil([&] { return !panel_->scanning() && recorder_->count() >= 1; }));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Mechanical malfunction!")});
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x1000, 32)}));
  g_DriveFault = 0;
  // A failed F229 read ends the start with its message last.
  Fresh();
  // The start's first request is the status block and its second is F229, so the failure falls on
  // F229. Two messages are awaited and only the last is compared.
  link_.FailNextAt(2, comm::LinkStatus::Refused);
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(ServeUntil([&] { return !panel_->scanning() && recorder_->count() >= 2; }));
  EXPECT_EQ(Texts().last(), QStringLiteral("Communication Error!"));
  // A running scan stops while the scope runs.
  Fresh();
  // Counted before the start: the worker may enter its wait at once.
  const std::size_t slept = clock_.sleeps();
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(clock_.AwaitSleep(slept + 1).has_value());
  // The facts still say that the scope runs. They would refuse a start, but here a scan is
  // running, so the call must stop it.
  EXPECT_EQ(panel_->Scan(facts), Scan::Stopped);
  EXPECT_FALSE(panel_->scanning());
}

TEST_F(ControlPanelScanTest, ClosingThePageEndsOnlyItsOwnScan) {
  OpenPanel(100);
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  // A refused start must leave the panel able to start once the other owner is done, as the next
  // lines do.
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Refused);
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, false);
  ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), Scan::Started);
  ASSERT_TRUE(clock_.AwaitSleep(1).has_value());
  // Both entries are now set at once, so Close has to clear the panel's own and leave the other;
  // clearing all of them would pass unnoticed without this line.
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  Fresh();
  panel_->Close();
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::PlcMonitor));
  // Moves past the end of the wait the closed scan was in; no request may follow.
  clock_.Advance(5000ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace cpmonitortest
