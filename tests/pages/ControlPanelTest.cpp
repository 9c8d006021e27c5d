// The control panel over the fake drive: the commands with their checks in
// the panel's order and the lamp patterns they leave (with the panel's scan
// stopped and running), broadcasts, the held jog buttons with the
// jog-active flag, the common parameters' validation table and each model's
// write plans on the request log, Read and Apply.
#include "PageTestSupport.h"

#include "monitor/model/RegisterReader.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/inverter/model/ControlPanel.h"
#include "project/ProjectNames.h"
#include "support/ManualScanClock.h"
#include "support/ServeUntil.h"
#include "support/TestGate.h"

namespace cptest {
namespace {

using namespace pages;
using namespace pages::inverter;
using pagetest::Block;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Write;
using ReqList = std::vector<pagetest::Request>;
using Broadcasts = std::vector<std::pair<uint16_t, uint16_t>>;

// Mask of one lamp in the lamp word. The kCp...Lamp constants are bit positions, so lamps are
// combined by or-ing their masks.
constexpr uint32_t B(int bit) { return 1u << bit; }
// Put into the lamp word before a command. Where a row expects kSentinel again, the command must
// have left the word as it was.
const uint32_t kSentinel = B(kCommLamp) | B(kFaultLamp) | B(kJogLamp) | B(kRunLamp) | B(kStopLamp);

// Puts a SettingPage, its ControlPanel extension and the PageHolds for the jog buttons over the
// base class's fake drive. OpenPanel has to run before a test uses page_, panel_ or holds_, and
// may run again for another model. Commands and the panel's own scan both go through link_, while
// broadcasts are caught in broadcasts_ and the ends of presses and releases in told_.
class ControlPanelTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The texts expected in these tests are the English ones.
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
    // Entry 104 holds the scan period's text. Starting it at 5, the bottom of the range 5 to 3600,
    // gives a refused period a value to return to.
    g_SavedPageTexts[104] = QStringLiteral("5");
  }
  void TearDown() override {
    // The holds and the panel were built on *page_, so they go before it. This can't be left to
    // the member destructors, which run after PageTest::TearDown.
    holds_.reset();
    panel_.reset();
    page_.reset();
    PageTest::TearDown();
  }

  // Builds everything anew for one model, dropping the former objects in the same order as
  // TearDown. The limits are set after NewProject and before the page opens; 0.5 and 50.0 are the
  // bounds that the range messages show as 0.50～50.00.
  void OpenPanel(uint16_t model) {
    holds_.reset();
    panel_.reset();
    page_.reset();
    NewProject(model);
    g_UpperLimitFreqF111 = 50.0;
    g_LowerLimitFreqF112 = 0.5;
    page_ = Open("CCPFormView");
    panel_ = std::make_unique<ControlPanel>(*page_, &reader_, clock_);
    page_->SetExtension(panel_.get());
    // Records the address and word of a broadcast and reports success with 0. Nothing is passed on
    // to the drive, so a broadcast shows up here and not in the request log.
    page_->SetBroadcastWriter([this](uint16_t a, uint16_t w) {
      broadcasts_.emplace_back(a, w);
      return 0;
    });
    // The first callback notes the end of each press or release, which is what the jog tests wait
    // for. The second supplies the lock facts whenever the holds ask for them, since Release is
    // given none.
    holds_ = std::make_unique<PageHolds>(*page_, [this](const PageHolds::Told& t) { told_.push_back(t); },
                                         [this] { return facts_; });
  }

  // Empties the logs between steps, so that each expectation covers one action. Register values
  // stay as set. A refusal made with RefuseWrites is lifted by the tests themselves, with a second
  // call passing 0.
  void Fresh() {
    drive_.ClearRequests();
    link_.Reset();
    broadcasts_.clear();
    told_.clear();
    // The old recorder is destroyed before the new one is built. With the assignment alone, its
    // destructor would run after the new recorder's constructor.
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
  }

  uint32_t Lamps() const { return static_cast<uint32_t>(page_->Value(kCpLampWord)); }

  // Starts the panel's scan and waits for its first refresh.
  void StartScan() {
    // Counted before the start: the worker may enter its wait at once.
    const std::size_t slept = clock_.sleeps();
    ASSERT_EQ(panel_->Scan(runtime::TakeInterlocks()), ControlPanel::ScanOutcome::Started);
    // Once the worker sits in the manual clock's wait, its pass of reads is over. A Fresh after
    // StartScan therefore clears those reads, and they can't mix with a command's requests.
    ASSERT_TRUE(clock_.AwaitSleep(slept + 1).has_value());
    ASSERT_TRUE(ServeUntil([&] { return !panel_->StatusText(1876).isEmpty(); }));
  }

  // The order of declaration matters: ops_ is built on link_ and reader_ on ops_. The panel is
  // handed reader_ and clock_, so they stand before it and outlive it.
  comm::RegisterOps ops_{link_};
  monitor::OpsRegisterReader reader_{ops_};
  testsupport::ManualScanClock clock_;
  std::unique_ptr<SettingPage> page_;
  std::unique_ptr<ControlPanel> panel_;
  std::unique_ptr<PageHolds> holds_;
  LockFacts facts_ = Facts();
  Broadcasts broadcasts_;
  std::vector<PageHolds::Told> told_;
};

// --- commands ---

struct CommandRow {
  const char* name;
  int button;
  // Loaded into registers 0x0200 to 0x0202 before the command. In the rows, F200 decides whether a
  // run is allowed and F201 whether a stop is: 3 and 4 pass, 2 and 0 are refused. F202 decides the
  // direction.
  uint16_t f200 = 3, f201 = 3, f202 = 2;
  // Changes the default facts for this row; null leaves them alone.
  std::function<void(LockFacts&)> facts = nullptr;
  ReqList requests;
  QStringList messages;  // "" any text
  uint32_t lamps;        // after the command, from the sentinel
  // Prepares a failure on the drive or the link just before the command; null means that nothing
  // fails.
  std::function<void(comm::FakeDriveLink&, pagetest::FailingLink&)> drive = nullptr;
};

const QString kF200 = QStringLiteral("The operation is not valid. Please modify the F200 settings!");
const QString kF201 = QStringLiteral("The operation is not valid. Please modify the F201 settings!");
const QString kF202 = QStringLiteral("The operation is not valid. Please modify the F202 settings!");
const QString kConnect = QStringLiteral("Please Connect With drive!");
const QString kScope = QStringLiteral("Please stop the oscilloscope first!");
const QString kFault = QStringLiteral("Mechanical malfunction!");

void NoDrive(LockFacts& f) { f.driveConnected = false; }
void Fault(LockFacts& f) { f.driveFault = true; }
// Sets the I/O trace flag where FaultAndScope sets scopeRunning. Both have to end in the same
// kScope message.
void Scope(LockFacts& f) { f.ioTraceRunning = true; }
void FaultAndScope(LockFacts& f) {
  f.driveFault = true;
  f.scopeRunning = true;
}
// Three reasons to refuse at once, so the message shows which check comes first.
void Everything(LockFacts& f) {
  f.driveConnected = false;
  f.driveFault = true;
  f.scopeRunning = true;
}

uint32_t P(Pattern p) { return PatternBits(p); }

// The rows pin the order of the checks: connection, oscilloscope, fault, then the settings read
// from the drive, and the write to 0x2000 last. Fault reset passes over the fault check and reads
// no settings. A refusal by the scope, the fault or a setting leaves the lamps alone, while a
// missing connection sets pattern C.
TEST_F(ControlPanelTest, CommandsCheckInThePanelsOrderAndLightTheirPattern) {
  // The two kinds of failure differ in the log. RefuseWrites lets the write reach the drive, which
  // logs it and answers with an exception, giving pattern D. FailNextAt fails an exchange on the
  // link before the drive sees it: for a deceleration, exchange 1 reads F201 and exchange 2 is the
  // write, so the log ends at Read(0x0201) and the lamps take pattern C. With FailNextAt(1) even
  // the first read is absent from the log.
  const CommandRow rows[] = {
      {"forward run", kCpForwardRun, 3, 3, 2, nullptr, {Read(0x0200), Read(0x0202), Write(0x2000, 1)}, {},
       P(Pattern::F)},
      {"forward run, F200 2", kCpForwardRun, 2, 3, 2, nullptr, {Read(0x0200)}, {kF200}, kSentinel},
      {"forward run, F202 1", kCpForwardRun, 3, 3, 1, nullptr, {Read(0x0200), Read(0x0202)}, {kF202}, kSentinel},
      {"reverse run, F202 1", kCpReverseRun, 3, 3, 1, nullptr, {Read(0x0200), Read(0x0202), Write(0x2000, 2)}, {},
       P(Pattern::R)},
      {"reverse run, F202 0", kCpReverseRun, 4, 3, 0, nullptr, {Read(0x0200), Read(0x0202)}, {kF202}, kSentinel},
      {"decelerate, F201 0", kCpDecelStop, 3, 0, 2, nullptr, {Read(0x0201)}, {kF201}, kSentinel},
      {"decelerate", kCpDecelStop, 0, 3, 2, nullptr, {Read(0x0201), Write(0x2000, 3)}, {}, P(Pattern::S)},
      {"coast", kCpCoastStop, 0, 4, 2, nullptr, {Read(0x0201), Write(0x2000, 4)}, {}, P(Pattern::S)},
      {"run, F202 1 lights reverse", kCpRun, 3, 0, 1, nullptr, {Read(0x0200), Read(0x0202), Write(0x2000, 8)}, {},
       P(Pattern::R)},
      {"run, F202 2 lights forward", kCpRun, 3, 0, 2, nullptr, {Read(0x0200), Read(0x0202), Write(0x2000, 8)}, {},
       P(Pattern::F)},
      {"run, F200 2", kCpRun, 2, 0, 2, nullptr, {Read(0x0200)}, {kF200}, kSentinel},
      {"fault reset in a fault", kCpFaultReset, 0, 0, 0, Fault, {Write(0x2000, 9)}, {}, P(Pattern::S)},
      {"no drive: pattern C", kCpForwardRun, 3, 3, 2, NoDrive, {}, {kConnect}, P(Pattern::C)},
      {"the connection before the rest", kCpDecelStop, 3, 3, 2, Everything, {}, {kConnect}, P(Pattern::C)},
      {"the scope before the fault", kCpCoastStop, 3, 3, 2, FaultAndScope, {}, {kScope}, kSentinel},
      {"the fault", kCpReverseRun, 3, 3, 0, Fault, {}, {kFault}, kSentinel},
      {"fault reset checks the scope", kCpFaultReset, 3, 3, 2, Scope, {}, {kScope}, kSentinel},
      {"a failed read lights only the communication lamp", kCpForwardRun, 3, 3, 2, nullptr, {}, {"", "Communication Error!"},
       kSentinel | B(kCommLamp),
       [](comm::FakeDriveLink&, pagetest::FailingLink& l) { l.FailNextAt(1, comm::LinkStatus::Refused); }},
      {"a drive exception: pattern D", kCpDecelStop, 3, 3, 2, nullptr, {Read(0x0201), Write(0x2000, 3)}, {""},
       P(Pattern::D), [](comm::FakeDriveLink& d, pagetest::FailingLink&) { d.RefuseWrites(0x2000, 4); }},
      {"another failure: pattern C", kCpDecelStop, 3, 3, 2, nullptr, {Read(0x0201)}, {""}, P(Pattern::C),
       [](comm::FakeDriveLink&, pagetest::FailingLink& l) { l.FailNextAt(2, comm::LinkStatus::Refused); }},
  };
  OpenPanel(100);
  for (const CommandRow& r : rows) {
    SCOPED_TRACE(r.name);
    Fresh();
    drive_.SetRegister(0x0200, r.f200);
    drive_.SetRegister(0x0201, r.f201);
    drive_.SetRegister(0x0202, r.f202);
    if (r.drive) r.drive(drive_, link_);
    LockFacts facts = Facts();
    if (r.facts) r.facts(facts);
    // Set for each row, so the global flag agrees with the facts and the result of an earlier
    // reset isn't carried on.
    g_DriveFault = facts.driveFault ? 1 : 0;
    page_->SetValue(kCpLampWord, kSentinel);
    page_->Command(facts, r.button);
    EXPECT_EQ(Describe(Requests()), Describe(r.requests));
    const QStringList texts = Texts();
    // Has to be an ASSERT, because the loop below indexes r.messages by the positions in texts. It
    // ends the whole test, not just this row.
    ASSERT_EQ(texts.size(), r.messages.size()) << texts.join(QStringLiteral(" | ")).toStdString();
    for (int i = 0; i < texts.size(); ++i) {
      if (!r.messages[i].isEmpty()) {
        EXPECT_EQ(texts[i], r.messages[i]);
      }
    }
    EXPECT_EQ(Lamps(), r.lamps);
    // Lifts the row's refusal, or the writes of later rows would fail too. For the other rows it
    // changes nothing.
    drive_.RefuseWrites(0x2000, 0);
  }
  // The addressed reset cleared the fault.
  EXPECT_TRUE(broadcasts_.empty());
}

// With the scan stopped, the same deceleration gives pattern S when written and pattern D on a
// drive exception. With it running, both outcomes leave the lamp word alone, and only a failed
// link still sets pattern C.
TEST_F(ControlPanelTest, WhileThePanelScansOnlyACommunicationFailureChangesTheLamps) {
  OpenPanel(100);
  drive_.SetRegister(0x0200, 3);
  drive_.SetRegister(0x0201, 3);
  StartScan();
  // An ASSERT inside StartScan returns from that helper alone, so the running scan is confirmed
  // here before the rows depend on it.
  ASSERT_TRUE(panel_->scanning());
  const struct {
    const char* name;
    std::function<void()> drive;
    uint32_t lamps;
  } rows[] = {
      {"written", [] {}, kSentinel},
      {"drive exception", [this] { drive_.RefuseWrites(0x2000, 4); }, kSentinel},
      {"other failure", [this] { link_.FailNextAt(2, comm::LinkStatus::Refused); }, P(Pattern::C)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Restarts the link's count as well. The scan's worker is waiting on the manual clock, so
    // exchange 1 is the command's read of F201 and exchange 2 its write, as the last row needs.
    Fresh();
    r.drive();
    page_->SetValue(kCpLampWord, kSentinel);
    page_->Command(Facts(), kCpDecelStop);
    EXPECT_EQ(Lamps(), r.lamps);
    drive_.RefuseWrites(0x2000, 0);
  }
  panel_->Close();
}

TEST_F(ControlPanelTest, BroadcastsGoToStationZeroAndLeaveTheLamps) {
  OpenPanel(100);
  // Sends the control word through the page's broadcast writer instead of the link.
  g_BroadcastMode = 1;
  drive_.SetRegister(0x0200, 3);
  drive_.SetRegister(0x0202, 2);
  Fresh();
  g_DriveFault = 1;
  page_->SetValue(kCpLampWord, kSentinel);
  LockFacts facts = Facts();
  // A fault in the facts doesn't stop a fault reset, whether it is broadcast or addressed.
  facts.driveFault = true;
  EXPECT_EQ(page_->Command(facts, kCpFaultReset), Outcome::Done);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(broadcasts_, (Broadcasts{{0x2000, 9}}));
  EXPECT_EQ(g_DriveFault.load(), 1);  // only an addressed reset clears it
  EXPECT_EQ(Lamps(), kSentinel);
  EXPECT_TRUE(Texts().isEmpty());
  // The command-source reads still go through the tunnel.
  Fresh();
  // The broadcast reset left the flag at 1, so the test clears it before a run command, which a
  // fault would block.
  g_DriveFault = 0;
  EXPECT_EQ(page_->Command(Facts(), kCpForwardRun), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Read(0x0202)}));
  EXPECT_EQ(broadcasts_, (Broadcasts{{0x2000, 1}}));
  EXPECT_EQ(Lamps(), kSentinel);
}

// --- jog ---

TEST_F(ControlPanelTest, AJogPressAndItsReleaseWriteOnceEachHoweverThePressEnds) {
  OpenPanel(100);
  drive_.SetRegister(0x0200, 3);
  const struct {
    int button;
    // The words written to 0x2000 when the button goes down and when it is let go: 5 and 6 for
    // forward, 10 and 11 for reverse.
    uint16_t press, release;
    Pattern held;
    // Why the button was let go. The three reasons must all lead to the same single release write.
    hold::LetGo why;
  } rows[] = {
      {kCpForwardJog, 5, 6, Pattern::JF, hold::LetGo::ButtonUp},
      {kCpReverseJog, 10, 11, Pattern::JR, hold::LetGo::GrabLost},
      {kCpForwardJog, 5, 6, Pattern::JF, hold::LetGo::FocusLost},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.button);
    Fresh();
    ASSERT_TRUE(holds_->Press(r.button, Facts()));
    // Press only reports that the press was taken on. Its requests are finished when the first
    // entry arrives in told_, so the flag and the lamps are checked after that.
    ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 1; }));
    EXPECT_TRUE(panel_->jogActive());
    EXPECT_EQ(Lamps(), P(r.held));
    // A second press while one is held does nothing.
    EXPECT_FALSE(holds_->Press(kCpReverseJog, Facts()));
    ASSERT_TRUE(holds_->Release(r.why));
    ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 2; }));
    EXPECT_FALSE(panel_->jogActive());
    EXPECT_EQ(Lamps(), P(Pattern::S));
    // The press reads F200 but not F202, since the button itself gives the direction. The release
    // reads nothing, so no setting can hold it back.
    EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, r.press), Write(0x2000, r.release)}));
  }
  // A press refused by F200 starts no jog; its release still writes the
  // end of the jog (the drive may be jogging on another command).
  Fresh();
  // A value of 2 makes the press end after its read, before any write.
  drive_.SetRegister(0x0200, 2);
  ASSERT_TRUE(holds_->Press(kCpForwardJog, Facts()));
  ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 1; }));
  EXPECT_EQ(told_[0].ending, Ending::Refused);
  EXPECT_FALSE(panel_->jogActive());
  ASSERT_TRUE(holds_->Release(hold::LetGo::ButtonUp));
  ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 2; }));
  EXPECT_EQ(told_[1].ending, Ending::Written);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, 6)}));
  // The one message comes from the press; the release adds none.
  EXPECT_EQ(Texts(), QStringList{kF200});
}

TEST_F(ControlPanelTest, AFailedJogPressStillGetsItsReleaseAndClosingEndsAHeldJog) {
  OpenPanel(100);
  drive_.SetRegister(0x0200, 3);
  Fresh();
  drive_.RefuseWrites(0x2000, 4);
  ASSERT_TRUE(holds_->Press(kCpForwardJog, Facts()));
  ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 1; }));
  // The drive's exception to the jog word sets pattern D, just as for the plain commands.
  EXPECT_EQ(Lamps(), P(Pattern::D));
  EXPECT_TRUE(panel_->jogActive());  // the flag stays set after a failed write
  // The drive accepts writes again, so that the release can succeed and clear both the flag and
  // pattern D.
  drive_.RefuseWrites(0x2000, 0);
  ASSERT_TRUE(holds_->Release(hold::LetGo::ButtonUp));
  ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 2; }));
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, 5), Write(0x2000, 6)}));
  EXPECT_FALSE(panel_->jogActive());
  EXPECT_EQ(Lamps(), P(Pattern::S));

  // The page closing lets go of a held jog: its release is written once.
  Fresh();
  ASSERT_TRUE(holds_->Press(kCpReverseJog, Facts()));
  ASSERT_TRUE(ServeUntil([&] { return told_.size() >= 1; }));
  holds_->Close();
  // There is no wait after Close: the release word must already be in the log when Close returns.
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, 10), Write(0x2000, 11)}));
}

// Holds the write of the jog's start at a gate until the test opens it.
class GatedLink : public comm::IRegisterLink {
 public:
  // Keeps a reference only, so the inner link must outlive this one.
  explicit GatedLink(comm::IRegisterLink& inner) : inner_(inner) {}
  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    // Stops the single-register write of 5, the start of a forward jog, and nothing else. The read
    // of F200 before it and the release word 6 after it pass straight through. Enter blocks the
    // sending thread until the test opens the gate.
    if (request.function == 6 && request.address == kControlWord && request.countOrValue == 5) gate.Enter();
    return inner_.Exchange(request);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return inner_.WriteBlock(start, values);
  }
  // Public so that the test can wait for the write to arrive and then let it go on.
  TestGate gate;

 private:
  comm::IRegisterLink& inner_;
};

TEST_F(ControlPanelTest, AReleaseDuringThePresssWriteIsQueuedNotLost) {
  NewProject(100);
  drive_.SetRegister(0x0200, 3);
  // Declared before the page and the holds, which use it in turn, so it is destroyed after both.
  GatedLink gated(link_);
  // Built by hand because the page has to talk through the gated link. It carries no ControlPanel
  // extension, so the queueing is shown to be the work of the page and its holds.
  SettingPage page(*FindPage("CCPFormView"), 100, &gated);
  page.Open();
  std::vector<PageHolds::Told> told;
  PageHolds holds(page, [&](const PageHolds::Told& t) { told.push_back(t); }, [] { return Facts(); });
  drive_.ClearRequests();
  ASSERT_TRUE(holds.Press(kCpForwardJog, Facts()));
  // From here on the press is surely in the middle of its write, so the release below can't come
  // before or after it by chance.
  ASSERT_TRUE(gated.gate.AwaitEntered());
  // Let go while the press's write is on its way.
  ASSERT_TRUE(holds.Release(hold::LetGo::GrabLost));
  gated.gate.Open();
  ASSERT_TRUE(ServeUntil([&] { return told.size() >= 2; }));
  // The press must end first. Were the release word sent ahead of it, the start of the jog would
  // be the last word the drive received, and nothing would end the jog.
  EXPECT_FALSE(told[0].release);
  EXPECT_TRUE(told[1].release);
  EXPECT_EQ(told[1].ending, Ending::Written);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x0200), Write(0x2000, 5), Write(0x2000, 6)}));
}

// --- common parameters ---

struct EntryRow {
  const char* name;
  uint16_t model;
  // Typed in the order of the field ids, all before the pass runs, so the order of the checks
  // doesn't depend on how a row lists them.
  std::map<int, QString> typed;
  Pass pass;
  QStringList messages;
  std::map<int, QString> shown;  // texts after the pass
  double f111 = 50.0, f112 = 0.5;
};

// One pass first refills empty fields and stops there without a message. After that it checks the
// period, the frequencies and the times, and stops at the first bad value, showing one message.
// That field goes back to its former value, while other bad entries stay as typed until a later
// pass.
TEST_F(ControlPanelTest, TheValidationTakesEmptiesThenPeriodFrequenciesAndTimes) {
  const QString target = QStringLiteral("The Value of target frequency is out of range,Data Range is :0.50～50.00!");
  const QString jog = QStringLiteral("The Value of Jog frequency is out of range,Data Range is :0.50～50.00!");
  const QString period = QStringLiteral("The Value of ScanTime is out of range,Data Range is :5～3600!");
  const QString acc = QStringLiteral("The Value of AccTime is out of range,Data Range is:0.1～3000.0!");
  const QString acc200 = QStringLiteral("The Value of AccTime is out of range,Data Range is:0.001～32.000!");
  const QString limits = QStringLiteral(
      "The lower limit frequency F112 is less than the upper limit frequency F111, and the data is abnormal!");
  // The rows with two bad fields prove the order. Period 4 with target 60 gives the period's
  // message, and 60 stays. Acceleration 0 with jog frequency 0.1 gives the jog message, and 0
  // stays. Accepted texts are rewritten with fixed decimals: 50 becomes 50.00, and a time of 32 on
  // model 200 becomes 32.000, as its times have three decimals instead of one.
  const EntryRow rows[] = {
      {"the upper limit itself", 100, {{kCpTarget, "50"}}, Pass::Accepted, {}, {{kCpTarget, "50.00"}}},
      {"above the upper limit", 100, {{kCpTarget, "50.01"}}, Pass::Refused, {target}, {{kCpTarget, "30.00"}}},
      {"a time below its range", 100, {{kCpAccel, "0.04"}}, Pass::Refused, {acc}, {{kCpAccel, "-"}}},
      {"a time at its top", 100, {{kCpAccel, "3000"}}, Pass::Accepted, {}, {{kCpAccel, "3000.0"}}},
      {"model 200's time", 200, {{kCpAccel, "32"}}, Pass::Accepted, {}, {{kCpAccel, "32.000"}}},
      {"model 200's time above", 200, {{kCpAccel, "32.001"}}, Pass::Refused, {acc200}, {{kCpAccel, "-"}}},
      {"an empty edit is refilled silently", 100, {{kCpDecel, ""}, {kCpTarget, "99"}}, Pass::Refilled, {},
       {{kCpDecel, "-"}, {kCpTarget, "99"}}},
      {"a dash is passed over", 100, {{kCpJogAccel, "-"}}, Pass::Accepted, {}, {{kCpJogAccel, "-"}}},
      {"the period first", 100, {{kCpPeriod, "4"}, {kCpTarget, "60"}}, Pass::Refused, {period},
       {{kCpPeriod, "5"}, {kCpTarget, "60"}}},
      {"the period at its top", 100, {{kCpPeriod, "3600"}}, Pass::Accepted, {}, {{kCpPeriod, "3600"}}},
      {"the jog frequency before the times", 100, {{kCpAccel, "0"}, {kCpJogFreq, "0.1"}}, Pass::Refused, {jog},
       {{kCpJogFreq, "5.00"}, {kCpAccel, "0"}}},
      {"limits the wrong way round refuse the pass", 100, {{kCpTarget, "20"}}, Pass::Refused, {limits},
       {{kCpTarget, "20"}}, 10.0, 20.0},
  };
  for (const EntryRow& r : rows) {
    SCOPED_TRACE(r.name);
    OpenPanel(r.model);
    // Must follow OpenPanel, which sets its own limits.
    g_UpperLimitFreqF111 = r.f111;
    g_LowerLimitFreqF112 = r.f112;
    // The value that a refused target goes back to, shown as 30.00.
    g_TargetFreqF113 = 30.0;
    // Brings the changed globals into the fields before anything is typed over them.
    page_->ShowValues();
    Fresh();
    for (const auto& [id, text] : r.typed) page_->SetText(id, text);
    EXPECT_EQ(page_->FocusLost(), r.pass);
    EXPECT_EQ(Texts(), r.messages);
    for (const auto& [id, text] : r.shown) EXPECT_EQ(page_->Text(id), text) << id;
  }
}

TEST_F(ControlPanelTest, TheSetButtonsWriteEachModelsPlan) {
  struct PlanRow {
    const char* name;
    uint16_t model;
    int button;
    ReqList requests;
    QString done;
  };
  // F113 30, F114 1.5, F115 2.5, F124 5, F125 3.5, F126 4.5.
  const ReqList six100 = {Write(0x010D, 3000), Write(0x010E, 15),  Write(0x010F, 25),
                           Write(0x0118, 500),  Write(0x0119, 35), Write(0x011A, 45)};
  // Frequencies are sent in hundredths on either model, so 30 becomes 3000. Times are sent in
  // tenths on model 100 but in thousandths on model 200, so 1.5 becomes 15 there and 1500 here.
  const ReqList six200 = {Write(0x010D, 3000), Write(0x010E, 1500), Write(0x010F, 2500),
                           Write(0x0118, 500),  Write(0x0119, 3500), Write(0x011A, 4500)};
  const QString set = QStringLiteral("Set successfully!");
  // Model 100 sends Set all as two blocks, because the registers fall into two runs, 0x010D to
  // 0x010F and 0x0118 to 0x011A. Models 104 and 200 send six single writes whichever button is
  // pressed. On 100, 101 and 102 a single button writes just its own register.
  const PlanRow rows[] = {
      {"set all, two blocks", 100, kCpSetAll, {Block(0x010D, {3000, 15, 25}), Block(0x0118, {500, 35, 45})},
       QStringLiteral("Download successfully!")},
      {"set all, six singles on 104", 104, kCpSetAll, six100, QStringLiteral("Download successfully!")},
      {"set all, six singles on 200", 200, kCpSetAll, six200, QStringLiteral("Download successfully!")},
      {"one time on 101", 101, kCpSetAccel, {Write(0x010E, 15)}, set},
      {"one time on 100", 100, kCpSetJogDecel, {Write(0x011A, 45)}, set},
      {"the jog frequency", 102, kCpSetJogFreq, {Write(0x0118, 500)}, set},
      {"a time on 104 writes all six", 104, kCpSetDecel, six100, set},
      {"a time on 200 writes all six", 200, kCpSetJogAccel, six200, set},
      {"the target on 100", 100, kCpSetTarget, {Write(0x010D, 3000)}, set},
      {"the target on 200", 200, kCpSetTarget, six200, set},
  };
  for (const PlanRow& r : rows) {
    SCOPED_TRACE(r.name);
    OpenPanel(r.model);
    g_TargetFreqF113 = 30.0;
    g_AccelTimeF114 = 1.5;
    g_DecelTimeF115 = 2.5;
    g_JogFreqF124 = 5.0;
    g_JogAccelTimeF125 = 3.5;
    g_JogDecelTimeF126 = 4.5;
    // Replaces the "-" of the four times, which would refuse the write. The numbers sent come from
    // the globals: the text says 1, yet F114 goes out as 15.
    for (int k = 100; k <= 103; ++k) g_SavedPageTexts[static_cast<std::size_t>(k)] = QStringLiteral("1");
    page_->ShowValues();
    Fresh();
    g_ProjectModified = 0;
    // Set all runs as a download and the other buttons as commands, which is why their closing
    // messages differ.
    const Outcome o = r.button == kCpSetAll ? page_->Download(Facts(), r.button) : page_->Command(Facts(), r.button);
    EXPECT_EQ(o, Outcome::Done);
    EXPECT_EQ(Describe(Requests()), Describe(r.requests));
    EXPECT_EQ(Texts(), QStringList{r.done});
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

TEST_F(ControlPanelTest, TheSetButtonsRefuseWhatCannotBeWritten) {
  const QString dash = QStringLiteral("Input values cannot be -!");
  const QString limits = QStringLiteral(
      "The lower limit frequency F112 is less than the upper limit frequency F111, and the data is abnormal!");
  // "-" among the values a button writes: on 104 every button writes all six.
  OpenPanel(104);
  Fresh();
  EXPECT_EQ(page_->Command(Facts(), kCpSetTarget), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{dash});
  EXPECT_TRUE(Requests().empty());
  // On 101 only the button's own value counts.
  OpenPanel(101);
  // Gives the acceleration time a value and leaves the other times at "-".
  g_SavedPageTexts[100] = QStringLiteral("2.0");
  page_->ShowValues();
  Fresh();
  EXPECT_EQ(page_->Command(Facts(), kCpSetAccel), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x010E, 200)}));
  Fresh();
  EXPECT_EQ(page_->Command(Facts(), kCpSetDecel), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{dash});
  // Limits the wrong way round: Set all writes nothing until a read.
  OpenPanel(100);
  // With no "-" left, the limits are the one reason to refuse.
  for (int k = 100; k <= 103; ++k) g_SavedPageTexts[static_cast<std::size_t>(k)] = QStringLiteral("1.0");
  g_UpperLimitFreqF111 = 10.0;
  g_LowerLimitFreqF112 = 20.0;
  page_->ShowValues();
  Fresh();
  EXPECT_EQ(page_->Download(Facts(), kCpSetAll), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{limits});
  EXPECT_TRUE(Requests().empty());
  // F111 to F115 in order: 5000 is 50.00 and 50 is 0.50, which puts the limits the right way round
  // again. The target follows as 2000, or 20.00 Hz.
  drive_.SetRegisters(0x010B, {5000, 50, 2000, 100, 200});
  drive_.SetRegisters(0x0118, {600, 300, 400});
  Fresh();
  EXPECT_EQ(page_->Upload(Facts(), kCpRead), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Common parameters upload successfully!")});
  EXPECT_DOUBLE_EQ(g_UpperLimitFreqF111, 50.0);
  EXPECT_DOUBLE_EQ(g_LowerLimitFreqF112, 0.5);
  Fresh();
  // The words just read go back unchanged. The blocks start at 0x010D and 0x0118, so the limits in
  // 0x010B and 0x010C are not written.
  EXPECT_EQ(page_->Download(Facts(), kCpSetAll), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Block(0x010D, {2000, 100, 200}), Block(0x0118, {600, 300, 400})}));
  // A target outside the limits: its message, nothing written.
  Fresh();
  page_->SetText(kCpTarget, QStringLiteral("50.5"));
  EXPECT_EQ(page_->Command(Facts(), kCpSetTarget), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral(
                         "The Value of target frequency is out of range,Data Range is :0.50～50.00!")});
  EXPECT_TRUE(Requests().empty());
  // The refused 50.5 gives way to the 20.00 that came from the read.
  EXPECT_EQ(page_->Text(kCpTarget), QStringLiteral("20.00"));
}

TEST_F(ControlPanelTest, AFailedWriteEndsSilentlyAndTheProjectIsMarkedFirst) {
  OpenPanel(104);
  for (int k = 100; k <= 103; ++k) g_SavedPageTexts[static_cast<std::size_t>(k)] = QStringLiteral("1.0");
  g_TargetFreqF113 = 30.0;
  g_AccelTimeF114 = 1.0;
  g_DecelTimeF115 = 1.0;
  page_->ShowValues();
  Fresh();
  // The refusal hits the third of the six writes that model 104 makes, so the three jog registers
  // are never sent, although the jog frequency's button was pressed.
  drive_.RefuseWrites(0x010F, 4);
  g_ProjectModified = 0;
  EXPECT_EQ(page_->Command(Facts(), kCpSetJogFreq), Outcome::Failed);
  // No run-state read, no done text: the write's own message only.
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x010D, 3000), Write(0x010E, 10), Write(0x010F, 10)}));
  EXPECT_EQ(Texts().size(), 1);
  EXPECT_NE(Texts().value(0), QStringLiteral("Set successfully!"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  drive_.RefuseWrites(0x010F, 0);
  // Without a drive: marked modified all the same, the connection message.
  Fresh();
  g_ProjectModified = 0;
  LockFacts facts = Facts();
  facts.driveConnected = false;
  // The project is marked even though the command ends at the connection check, so marking comes
  // before that check.
  EXPECT_EQ(page_->Command(facts, kCpSetAccel), Outcome::NotConnected);
  EXPECT_EQ(Texts(), QStringList{kConnect});
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(ControlPanelTest, OpeningReadsTheLimitsAndApplyCommitsThePeriod) {
  OpenPanel(100);
  // Read as 60.00 and 1.00, in place of the 50.0 and 0.5 set by OpenPanel. The hint below must
  // show the new bounds.
  drive_.SetRegisters(0x010B, {6000, 100});
  Fresh();
  EXPECT_EQ(page_->Prepare(Facts()), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x010B, 2)}));
  EXPECT_DOUBLE_EQ(g_UpperLimitFreqF111, 60.0);
  EXPECT_DOUBLE_EQ(g_LowerLimitFreqF112, 1.0);
  EXPECT_EQ(page_->Hint(kCpTarget), QStringLiteral("Hz （1.00～60.00）"));
  // Without a drive nothing is read.
  Fresh();
  LockFacts facts = Facts();
  facts.driveConnected = false;
  // A missing drive is no failure here: opening still ends with Done and shows no connection
  // message in its outcome.
  EXPECT_EQ(page_->Prepare(facts), Outcome::Done);
  EXPECT_TRUE(Requests().empty());

  // Apply: the period only.
  Fresh();
  page_->SetText(kCpPeriod, QStringLiteral("4"));
  // Far outside the limits and left in the field through both Apply commands. The second one still
  // succeeds, so Apply doesn't look at the target.
  page_->SetText(kCpTarget, QStringLiteral("999"));
  EXPECT_EQ(page_->Command(Facts(), kCpApply), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("The Value of ScanTime is out of range,Data Range is :5～3600!")});
  EXPECT_EQ(page_->Text(kCpPeriod), QStringLiteral("5"));
  Fresh();
  page_->SetText(kCpPeriod, QStringLiteral("10"));
  EXPECT_EQ(page_->Command(Facts(), kCpApply), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Set successfully!")});
  EXPECT_EQ(g_SavedPageTexts[104], QStringLiteral("10"));
  // The period is typed in seconds and kept in milliseconds, so 10 becomes 10000.
  EXPECT_EQ(panel_->period(), std::chrono::milliseconds(10000));
  EXPECT_TRUE(Requests().empty());
  // While the panel scans, the other text.
  StartScan();
  // Clears what the first pass of the scan left in the logs.
  Fresh();
  page_->SetText(kCpPeriod, QStringLiteral("7"));
  EXPECT_EQ(page_->Command(Facts(), kCpApply), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Set successfully, restart scanning function effect!")});
  // The panel reports the new period at once, although the message speaks of a restart.
  EXPECT_EQ(panel_->period(), std::chrono::milliseconds(7000));
  panel_->Close();
}

}  // namespace
}  // namespace cptest
