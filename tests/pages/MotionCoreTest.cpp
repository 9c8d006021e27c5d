// The servo motion core over the fake drive: the lock families of the jog
// and home-return commands against every Servo ON holder, the claim taken
// per Servo ON and given back by a failed write, both ways of switching
// the servo on with the Po505 bracket in both forms, the status check, the
// signed display, and the ordered queue on a hand-moved clock (a stop
// never overtaken by a keep-alive, nor by a job queued before it).
#include "PageTestSupport.h"

#include "core/DriveSequence.h"
#include "core/StopPath.h"
#include "pages/servo/model/MotionCore.h"
#include "support/HookedLink.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace pages::servo;
using pagetest::Describe;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using runtime::Lock;
using runtime::ServoOnHolder;

// Gives each test a servo project of model 1 and register operations of its own over the base
// fixture's link. The motion functions are called on ops_ directly, with no page between, so the
// recorded requests are exactly what the function under test sent.
class MotionCoreTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(1);
    ops_ = std::make_unique<comm::RegisterOps>(link_);
  }
  void TearDown() override {
    // ops_ was built over link_, which belongs to the base fixture, so it goes before the base
    // takes its own things down.
    ops_.reset();
    PageTest::TearDown();
  }
  std::unique_ptr<comm::RegisterOps> ops_;
};

// --- lock families and ownership ---

struct HolderCase {
  const char* name;
  std::optional<ServoOnHolder> holder;  // taken by another module first
  // Needs the holder Homing, since the run is set through that holder's claim.
  bool homingRunning;
  const char* jogSays;                  // nullptr: the jog Servo ON passes its locks
  const char* homingSays;               // "": not asked (the asker holds the servo itself)
};

// Asks the same facts twice per row, once with the jog locks and once with the homing locks. An
// expected text has three forms: nullptr means the ask passes and shows nothing, "" means the ask
// is skipped, and other text means it is refused with exactly that message.
TEST_F(MotionCoreTest, ServoOnLocksRefuseWithTheHoldingModulesTextInEachAskersOrder) {
  const HolderCase cases[] = {
      {"nobody", std::nullopt, false, nullptr, nullptr},
      {"jog", ServoOnHolder::Jog, false, "", "请关闭点动模块的'伺服ON'状态！"},
      {"multi-step", ServoOnHolder::MultiStep, false, "请关闭多段位置模块的'伺服ON'状态！",
       "请关闭多段位置模块的'伺服ON'状态！"},
      {"tuning", ServoOnHolder::MotorTune, false, "请关闭电机参数整定模块的'伺服ON'状态！",
       "请关闭电机参数整定模块的'伺服ON'状态！"},
      {"homing", ServoOnHolder::Homing, false, "请关闭原点回归模块的'伺服ON'状态！", ""},
      // A run that completed keeps the homing module's flags: the holder's text wins for jog.
      {"homing running", ServoOnHolder::Homing, true, "请关闭原点回归模块的'伺服ON'状态！", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::ClearServoOwnership();
    // Declared outside the if so that the claim lives through both asks below.
    runtime::ServoOnClaim held;
    if (c.holder) {
      auto r = runtime::ClaimServoOn(*c.holder);
      ASSERT_TRUE(r.Granted());
      held = std::move(r.claim);
      if (c.homingRunning) {
        ASSERT_TRUE(runtime::SetHomingRunning(held, true));
      }
    }
    for (const auto& [locks, says] : {std::pair{motion::kJogServoOnLocks, c.jogSays},
                                      std::pair{motion::kHomingServoOnLocks, c.homingSays}}) {
      // Only the empty string skips; nullptr goes on, because a passing ask is checked as well.
      if (says != nullptr && *says == '\0') continue;
      recorder_->Clear();
      const auto refused = motion::Refuse(locks, pages::CurrentLockFacts());
      EXPECT_EQ(refused.has_value(), says != nullptr);
      EXPECT_EQ(Texts(), says ? QStringList{U(says)} : QStringList{});
    }
  }
}

// Covers the two facts that refuse without a Servo ON holder. The jog-or-tune fact is one flag,
// yet each asker reports it under its own lock and text: Motion for jog, OtherOperation for
// homing.
TEST_F(MotionCoreTest, AHomingRunOnItsOwnAndTheJogOrTuneFactRefuseWithTheirTexts) {
  // A stand-in sets the run without a holder: only the run refuses jog.
  g_HomingRunning = 1;
  EXPECT_EQ(motion::Refuse(motion::kJogServoOnLocks, pages::CurrentLockFacts()), Lock::HomingRun);
  EXPECT_EQ(Texts(), QStringList{U("请先停止原点回归操作！")});
  // Lowered so that only the jog-or-tune fact is up for the next two asks.
  g_HomingRunning = 0;
  recorder_->Clear();
  g_JogOrTuneRunning = 1;
  EXPECT_EQ(motion::Refuse(motion::kJogServoOnLocks, pages::CurrentLockFacts()), Lock::Motion);
  EXPECT_EQ(motion::Refuse(motion::kHomingServoOnLocks, pages::CurrentLockFacts()), Lock::OtherOperation);
  // Nothing is cleared between the two asks, so both texts stand here in the order they were
  // asked.
  EXPECT_EQ(Texts(), (QStringList{U("请先停止电机参数整定！"), U("请先停止其他操作！")}));
}

// The fact is derived from who holds the servo: Jog and MotorTune raise it, MultiStep and Homing
// do not. It has to drop with the release, or other modules would stay refused after the servo was
// given back.
TEST_F(MotionCoreTest, TheJogOrTuneRunningFactFollowsTheJogAndTuningHolders) {
  for (ServoOnHolder h : {ServoOnHolder::Jog, ServoOnHolder::MotorTune, ServoOnHolder::MultiStep,
                          ServoOnHolder::Homing}) {
    auto r = runtime::ClaimServoOn(h);
    ASSERT_TRUE(r.Granted());
    const bool expected = h == ServoOnHolder::Jog || h == ServoOnHolder::MotorTune;
    EXPECT_EQ(runtime::TakeInterlocks().jogOrTuneRunning, expected) << static_cast<int>(h);
    r.claim.Release();
    EXPECT_FALSE(runtime::TakeInterlocks().jogOrTuneRunning);
  }
}

// The lock that refuses is Connected in every row; only the wording differs. A command moved to
// another lock set would therefore change what the user reads, though it is still refused.
// Language 1 selects the English texts.
TEST_F(MotionCoreTest, EachCommandNamesTheMissingConnectionItsOwnWay) {
  g_DriveConnected = 0;
  g_LanguageType = 1;
  const std::pair<motion::CommandLocks, const char*> cases[] = {
      {motion::kJogServoOnLocks, "Connect Servo drive please!"},
      {motion::kJogModeCheckLocks, "Please Connect With drive!"},
      {motion::kJogPressLocks, "Please connect Servo drive!"},
      {motion::kJogStopLocks, "Please connect Servo drive!"},
      {motion::kHomingServoOnLocks, "Please Connect With drive!"},
      {motion::kHomingStartLocks, "Please Connect With drive!"},
      {motion::kMechanicalOriginLocks, "Please Connect With drive!"},
  };
  for (const auto& [locks, text] : cases) {
    recorder_->Clear();
    EXPECT_EQ(motion::Refuse(locks, pages::CurrentLockFacts()), Lock::Connected);
    EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(text)});
  }
}

// Fault, oscilloscope and IO force mode are up together. The stop passes them all, while the press
// is refused and names the fault, which shows that the fault is asked ahead of the other two.
TEST_F(MotionCoreTest, TheStopIsRefusedOnlyWithoutADrive) {
  g_DriveFault = 1;
  g_ScopeRunning = 1;
  g_IoForceMode = 1;
  EXPECT_FALSE(motion::Refuse(motion::kJogStopLocks, pages::CurrentLockFacts()));
  EXPECT_EQ(motion::Refuse(motion::kJogPressLocks, pages::CurrentLockFacts()), Lock::Fault);
}

// --- switching on ---

TEST_F(MotionCoreTest, ServoOnByCommandClaimsAndAFailedWriteGivesTheClaimBack) {
  // The claim travels in the returned value: while `on` holds it, the jog flag stays 1 and other
  // modules are refused. The register address is the parameter number in hex, so 0x0064 is Po100
  // and 0x01F9 is Po505.
  auto on = motion::SwitchOnByCommand(*ops_, ServoOnHolder::Jog);
  EXPECT_TRUE(on.Granted());
  EXPECT_TRUE(on.claim.Held());
  EXPECT_EQ(g_JogServoOn.load(), 1);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0063, 9)})) << Describe(Requests());

  // Another module is refused without a word on the wire.
  Clear();
  auto other = motion::SwitchOnByEnable(*ops_, ServoOnHolder::Homing, motion::Po004Write::Plain);
  EXPECT_EQ(other.refusedBy, Lock::JogServoOn);
  EXPECT_TRUE(Requests().empty());

  on.claim.Release();
  // The refusal stands for later writes to this register too, until it is set to 0. The last step
  // still succeeds because Servo ON by enable writes 0x0064 instead.
  drive_.RefuseWrites(0x0063, 4);
  auto failed = motion::SwitchOnByCommand(*ops_, ServoOnHolder::Jog);
  EXPECT_FALSE(failed.Granted());
  // A nonzero result tells a failed write apart from a refusal by a lock, which sends nothing.
  EXPECT_NE(failed.writeResult, 0);
  EXPECT_FALSE(failed.claim.Held());
  EXPECT_EQ(g_JogServoOn.load(), 0);
  // The servo is free for the next module.
  EXPECT_TRUE(motion::SwitchOnByEnable(*ops_, ServoOnHolder::Homing, motion::Po004Write::None).Granted());
}

// Follows the three ways of writing Po004 ahead of Po100. Bracketed with Po505 at 0, the sequence
// reads 0, writes 1, sets Po004, puts 0 back and only then enables through Po100, so Po100 lies
// outside the bracket. With Po505 already at 1 the two extra writes fall away.
TEST_F(MotionCoreTest, ServoOnByEnableWritesPo004AsAskedThenPo100) {
  struct Case {
    const char* name;
    motion::Po004Write po004;
    // Matters to the bracketed rows only; the other two do not read it.
    uint16_t po505;
    std::vector<Request> expected;
  };
  const Case cases[] = {
      {"none", motion::Po004Write::None, 0, {Write(0x0064, 1)}},
      {"plain", motion::Po004Write::Plain, 0, {Write(0x0004, 1), Write(0x0064, 1)}},
      {"bracketed, Po505 0", motion::Po004Write::Bracketed, 0,
       {Read(0x01F9), Write(0x01F9, 1), Write(0x0004, 1), Write(0x01F9, 0), Write(0x0064, 1)}},
      {"bracketed, Po505 1", motion::Po004Write::Bracketed, 1, {Read(0x01F9), Write(0x0004, 1), Write(0x0064, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `on` of the row before held the servo for MultiStep, so each row starts from cleared
    // ownership.
    runtime::ClearServoOwnership();
    drive_.SetRegister(0x01F9, c.po505);
    Clear();
    auto on = motion::SwitchOnByEnable(*ops_, ServoOnHolder::MultiStep, c.po004);
    EXPECT_TRUE(on.Granted());
    EXPECT_EQ(g_MultiStepServoOn.load(), 1);
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
  }
}

// The two writes go one after the other and the first failure ends the sequence: with Po004
// refused, Po100 is not tried. The refused write itself is still in the expected list, because the
// drive records a request before refusing it.
TEST_F(MotionCoreTest, AFailedEnableWriteReleasesTheClaimAndStopsThere) {
  struct Case {
    const char* name;
    uint16_t refused;
    std::vector<Request> expected;
  };
  const Case cases[] = {
      {"Po004 refused", 0x0004, {Write(0x0004, 1)}},
      {"Po100 refused", 0x0064, {Write(0x0004, 1), Write(0x0064, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::ClearServoOwnership();
    // Setting 0 lifts a refusal. Without these two lines the refusal of Po004 from the first row
    // would still stand in the second, which could then not get as far as Po100.
    drive_.RefuseWrites(0x0004, 0);
    drive_.RefuseWrites(0x0064, 0);
    drive_.RefuseWrites(c.refused, 4);
    Clear();
    auto on = motion::SwitchOnByEnable(*ops_, ServoOnHolder::Homing, motion::Po004Write::Plain);
    EXPECT_FALSE(on.Granted());
    EXPECT_FALSE(on.claim.Held());
    EXPECT_EQ(g_HomingServoOn.load(), 0);
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
  }
}

// --- the Po505 bracket ---

TEST_F(MotionCoreTest, Po505BracketSwitchesOnlyWhenItsFormAsks) {
  struct Case {
    const char* name;
    // Download needs Po505 at 0 while its body runs, Command needs it at 1. The bracket writes
    // only when the value read differs from that, and then puts the other value back afterwards.
    motion::BracketForm form;
    // Compared by its low byte alone: 0x0201 counts as 1, so Download switches it to 0. What goes
    // back is that low byte, 1, and not the whole word 0x0201.
    uint16_t po505;
    std::vector<Request> expected;
  };
  const Case cases[] = {
      {"download, 1", motion::BracketForm::Download, 1,
       {Read(0x01F9), Write(0x01F9, 0), Write(0x007D, 3), Write(0x01F9, 1)}},
      {"download, 0", motion::BracketForm::Download, 0, {Read(0x01F9), Write(0x007D, 3)}},
      {"command, 0", motion::BracketForm::Command, 0,
       {Read(0x01F9), Write(0x01F9, 1), Write(0x007D, 3), Write(0x01F9, 0)}},
      {"command, 1", motion::BracketForm::Command, 1, {Read(0x01F9), Write(0x007D, 3)}},
      // Only the low byte counts.
      {"command, 0x0100", motion::BracketForm::Command, 0x0100,
       {Read(0x01F9), Write(0x01F9, 1), Write(0x007D, 3), Write(0x01F9, 0)}},
      {"download, 0x0201", motion::BracketForm::Download, 0x0201,
       {Read(0x01F9), Write(0x01F9, 0), Write(0x007D, 3), Write(0x01F9, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x01F9, c.po505);
    Clear();
    // The body is one plain write given in bytes, register 0x00 0x7D and value 0x00 0x03, recorded
    // as 0x007D := 3. Its result code is what the bracket returns.
    const int r = motion::Po505Bracket(*ops_, c.form, [this] { return ops_->WriteServoRegister(0, 0x7D, 0, 3).code; });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
  }
}

// The write-back depends on the body returning 0. Here Po505 goes from 0 to 1, the body is
// refused, and no third write follows, so the register keeps the 1.
TEST_F(MotionCoreTest, AFailureInsideTheBracketLeavesPo505AsItWasSwitched) {
  drive_.SetRegister(0x01F9, 0);
  drive_.RefuseWrites(0x007D, 4);
  EXPECT_NE(motion::Po505Bracket(*ops_, motion::BracketForm::Command,
                                 [this] { return ops_->WriteServoRegister(0, 0x7D, 0, 3).code; }),
            0);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x01F9), Write(0x01F9, 1), Write(0x007D, 3)}))
      << Describe(Requests());

  // A failed read writes nothing at all.
  Clear();
  // This failure happens on the link, so the request does not reach the drive and is not recorded.
  // That is why the list below is empty rather than holding the read.
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  bool ran = false;
  EXPECT_NE(motion::Po505Bracket(*ops_, motion::BracketForm::Download, [&ran] { ran = true; return 0; }), 0);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(Requests().empty()) << Describe(Requests());
}

// A link that cuts the running sequence short (a stop pressed) once a write
// to `address` went out.
class CutAfterWrite : public comm::IRegisterLink {
 public:
  CutAfterWrite(comm::IRegisterLink& inner, uint16_t address) : inner_(inner), address_(address) {}
  // The request goes to the inner link first, so the write has reached the drive before the stop
  // is taken, and its reply comes back unchanged. Only function 6, the Modbus single-register
  // write, triggers the stop; otherwise the read of 0x01F9 that opens the bracket would already
  // cut it. The check on `stop` keeps a second write to the address from taking another one.
  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    comm::LinkReply reply = inner_.Exchange(request);
    if (request.function == 6 && request.address == address_ && !stop) stop = drive::DriveSequence::Instance().Stop("stop");
    return reply;
  }
  // Passed on as it is: a block write does not cut the sequence.
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return inner_.WriteBlock(start, values);
  }
  // Public because the test checks that the stop came and has to release it before the next row.
  drive::Sequence stop;

 private:
  // Held by reference, so the inner link must outlive this one.
  comm::IRegisterLink& inner_;
  uint16_t address_;
};

// A start that a stop cuts short after it set Po004 or switched Po505: its
// own later requests are refused, and what it set goes back through the
// stop path, after the stop.
TEST_F(MotionCoreTest, AStartCutShortTakesBackWhatItSetThroughTheStopPath) {
  struct Case {
    const char* name;
    uint16_t cutAfter;
    // What runs as the start. It checks its own failure, since a cut start has to report that it
    // did not succeed.
    std::function<void(comm::RegisterOps&)> start;
    std::vector<Request> expected;
  };
  const Case cases[] = {
      {"Po004 set, Po100 cut", 0x0004,
       [](comm::RegisterOps& ops) {
         EXPECT_FALSE(motion::SwitchOnByEnable(ops, ServoOnHolder::Homing, motion::Po004Write::Plain).Granted());
       },
       {Write(0x0004, 1), Write(0x0004, 0)}},
      {"Po505 switched, the command cut", 0x01F9,
       [](comm::RegisterOps& ops) {
         EXPECT_NE(motion::Po505Bracket(ops, motion::BracketForm::Command,
                                        [&ops] { return ops.WriteServoRegister(0, 0x7D, 0, 3).code; }),
                   0);
       },
       {Read(0x01F9), Write(0x01F9, 1), Write(0x01F9, 0)}},
  };
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sequence owner is one instance for the whole process, so stops and sequences left by an
    // earlier row or test would otherwise reach into this one.
    owner.ResetForTests();
    runtime::ClearServoOwnership();
    drive_.SetRegister(0x01F9, 0);
    Clear();
    CutAfterWrite link(link_, c.cutAfter);
    comm::RegisterOps ops(link);
    drive::Sequence start = owner.TryAcquire("start");
    ASSERT_TRUE(start);
    // Bind ties the lambda to the start's sequence and the trailing call runs it at once. The
    // requests inside then belong to that sequence, which is what lets the stop cut them.
    start.Bind([&] { c.start(ops); })();
    ASSERT_TRUE(link.stop) << "the stop came";
    EXPECT_TRUE(start.Cut());
    // The take-back goes out through the stop path, not from the call above, so the requests are
    // compared only once the stops have finished.
    drive::WaitForStops();
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
    link.stop.Release();
    start.Release();
  }
  owner.ResetForTests();
}

// --- status, display, texts ---

TEST_F(MotionCoreTest, TheStatusCheckSaysWhyItStops) {
  struct Case {
    // 0x0040 is the bit that makes a fault. 0x1000 does not count for this check: alone it gives
    // Ok, and in 0x1040 the fault is still reported.
    uint16_t word;
    bool readFails;
    motion::StatusCheck expected;
    const char* says;
  };
  const Case cases[] = {
      {0x0000, false, motion::StatusCheck::Ok, nullptr},
      {0x1000, false, motion::StatusCheck::Ok, nullptr},
      {0x0040, false, motion::StatusCheck::Fault, "驱动器故障！"},
      {0x1040, false, motion::StatusCheck::Fault, "驱动器故障！"},
      {0x0000, true, motion::StatusCheck::ReadFailed, "通讯错误，请检查！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    drive_.SetRegister(0x03B0, c.word);
    Clear();
    // The drive itself answers with an exception, so unlike a link failure the read is still
    // recorded, and the request list is the same for every row.
    if (c.readFails) drive_.ExceptionNext(4);
    EXPECT_EQ(motion::CheckDriveStatus(*ops_), c.expected);
    EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x03B0)}));
    // The plain read shows nothing itself: the check's text is the only one.
    EXPECT_EQ(Texts(), c.says ? QStringList{U(c.says)} : QStringList{});
  }
}

// The switch to negative lies just above 32000, not at the 16-bit limit of 32767. Beyond it the
// text is the value minus 65536: 32001 gives -33535 and 65531 gives -5, while 32000 itself stays
// positive.
TEST(MotionDisplayTest, SignedValuesAboveThirtyTwoThousandShowTheirMinusSign) {
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0"}, {250, "250"}, {32000, "32000"}, {32001, "-33535"}, {65531, "-5"}, {65535, "-1"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(motion::SignedText(value), QString::fromUtf8(text)) << value;
}

// Codes 1 and 5 have texts of their own; 2 and 6 share the general one.
TEST(MotionDisplayTest, KeepAliveFailuresAreNamedByResultCode) {
  const std::pair<int, const char*> cases[] = {
      {1, "通讯超时,请检查！"}, {5, "数据发送错误！"}, {2, "通讯错误！"}, {6, "通讯错误！"}};
  for (const auto& [code, zh] : cases) EXPECT_STREQ(motion::KeepAliveFailureText(code).zh, zh) << code;
}

// --- the ordered queue ---

class MotionQueueTest : public MotionCoreTest {
 protected:
  // Time moves only when a test advances it, so a tick comes due at an exact point of the test.
  testsupport::ManualClock clock_;
  // A job that writes one command word, to 0x0063, and has nothing to hand over afterwards.
  static platform::PeriodicResult Word(comm::RegisterOps& ops, uint16_t w) {
    motion::WriteCommandWord(ops, w);
    return {};
  }
};

// The first repeat comes a full period after the start, not at once: none at 1299 ms, one at 1300
// ms and the second at 2600 ms. With the posted press that makes three words of 6, followed by the
// stop's 0.
TEST_F(MotionQueueTest, KeepAlivesComeAPeriodApartAndNoneFollowsTheStop) {
  motion::MotionQueue queue(&link_, clock_);
  ASSERT_TRUE(queue.Post([](comm::RegisterOps& ops) { return Word(ops, 6); }));
  queue.StartRepeating(1300ms, [](comm::RegisterOps& ops) { return Word(ops, 6); });
  ASSERT_TRUE(queue.Flush());
  clock_.Advance(1299ms);
  ASSERT_TRUE(queue.Flush());
  EXPECT_EQ(queue.ticks(), 0);
  clock_.Advance(1ms);
  // The tick runs on the queue's worker, so the test waits for the count before moving the clock
  // again.
  ASSERT_TRUE(ServeUntil([&] { return queue.ticks() == 1; }));
  clock_.Advance(1300ms);
  ASSERT_TRUE(ServeUntil([&] { return queue.ticks() == 2; }));
  queue.StopRepeating();
  ASSERT_TRUE(queue.Post([](comm::RegisterOps& ops) { return Word(ops, 0); }));
  ASSERT_TRUE(queue.Flush());
  // More than seven periods of 1300 ms pass, so a repetition that had survived the stop would show
  // up here.
  clock_.Advance(10s);
  ASSERT_TRUE(queue.Flush());
  EXPECT_EQ(queue.ticks(), 2);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0063, 6), Write(0x0063, 6), Write(0x0063, 6),
                                              Write(0x0063, 0)}))
      << Describe(Requests());
}

TEST_F(MotionQueueTest, ATickDueWhileAJobRunsIsSkippedAndNoneFollowsTheStop) {
  testsupport::GatedLink gate(link_);
  motion::MotionQueue queue(&gate, clock_);
  std::vector<std::string> delivered;
  // The text is added at the hand-over, not while the job runs, so `delivered` shows the order in
  // which results came back.
  const auto note = [&delivered](const char* what) {
    return platform::PeriodicResult{false, [&delivered, what] { delivered.push_back(what); }, {}};
  };
  queue.StartRepeating(800ms, [&note](comm::RegisterOps& ops) {
    ops.ReadRegistersPlain(0x03, 0xB0, 1);
    return note("poll");
  });
  clock_.Advance(800ms);
  // Handed over, so its read went by before the gate holds the next request
  // (the count goes up before the tick's read is sent).
  ASSERT_TRUE(ServeUntil([&] { return delivered.size() == 1; }));
  gate.Arm();
  ASSERT_TRUE(queue.Post([&note](comm::RegisterOps& ops) {
    motion::WriteCommandWord(ops, 6);
    return note("press");
  }));
  gate.WaitUntilHeld();
  // The poll comes due at 1600 ms while the press is held at the gate. It is dropped and not made
  // up for later: the count stays at 1 and no second read appears.
  clock_.Advance(800ms);  // the next poll comes due while the press is in flight
  gate.Open();
  queue.StopRepeating();
  ASSERT_TRUE(queue.Post([&note](comm::RegisterOps& ops) {
    motion::WriteCommandWord(ops, 0);
    return note("release");
  }));
  ASSERT_TRUE(queue.Flush());
  clock_.Advance(10s);
  ASSERT_TRUE(queue.Flush());
  EXPECT_EQ(delivered, (std::vector<std::string>{"poll", "press", "release"}));
  EXPECT_EQ(queue.ticks(), 1);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x03B0), Write(0x0063, 6), Write(0x0063, 0)}))
      << Describe(Requests());
}

// A stop's job goes ahead of the jobs queued before it, and the poll under
// way is cut short: its later read is abandoned rather than held at the
// gate behind the stop (which waits for it), and what it read is not shown.
TEST_F(MotionQueueTest, AStopPassesTheQueuedJobsAndCutsThePollUnderWayShort) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  // A request held at the gate behind the stop goes out after this long.
  owner.SetStopWaitMs(20000);
  testsupport::GatedLink gate(link_);
  motion::MotionQueue queue(&gate, clock_);
  std::vector<std::string> delivered;
  const auto note = [&delivered](const char* what) {
    return platform::PeriodicResult{false, [&delivered, what] { delivered.push_back(what); }, {}};
  };
  // Two reads, so that the cut has something to act on: the first is already held on the line when
  // the stop comes, the second must not go out.
  queue.StartRepeating(800ms, [&note](comm::RegisterOps& ops) {
    ops.ReadRegistersPlain(0x03, 0xB0, 1);
    ops.ReadRegistersPlain(0x03, 0xB1, 1);
    return note("poll");
  });
  gate.Arm();
  clock_.Advance(800ms);
  gate.WaitUntilHeld();  // the poll's first read is on the line
  ASSERT_TRUE(queue.Post([&note](comm::RegisterOps& ops) {
    motion::WriteCommandWord(ops, 6);
    return note("press");
  }));
  // One call does three things: it puts the job ahead of the press already queued, ends the
  // repetition and marks the owner as stopping. The checks below therefore need no StopRepeating.
  queue.PostStop([&note](comm::RegisterOps& ops) {
    motion::WriteCommandWord(ops, 0);
    return note("stop");
  });
  EXPECT_TRUE(owner.Stopping());
  EXPECT_FALSE(queue.repeating());
  gate.Open();
  ASSERT_TRUE(queue.Flush());
  ASSERT_TRUE(ServeUntil([&] { return !owner.Busy(); })) << "the stop ends once it was handed over";
  // The poll is missing because its result was dropped with the cut. The press is only overtaken,
  // not discarded, so its 6 goes out after the stop's 0.
  EXPECT_EQ(delivered, (std::vector<std::string>{"stop", "press"}));
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x03B0), Write(0x0063, 0), Write(0x0063, 6)}))
      << Describe(Requests());
  // The queue is closed before the owner is reset, so no job of its worker is left to run across
  // the reset.
  queue.Close();
  owner.ResetForTests();
}

// Close finishes what is already queued before it ends the worker, so a release posted just before
// closing still reaches the drive. Post then returns false, and the 7 is not written. The clock
// does not move, so the repetition adds nothing.
TEST_F(MotionQueueTest, ClosingRunsTheQueuedReleaseAndRefusesLaterJobs) {
  motion::MotionQueue queue(&link_, clock_);
  queue.StartRepeating(1300ms, [](comm::RegisterOps& ops) { return Word(ops, 7); });
  queue.StopRepeating();
  ASSERT_TRUE(queue.Post([](comm::RegisterOps& ops) { return Word(ops, 0); }));
  queue.Close();
  EXPECT_FALSE(queue.Post([](comm::RegisterOps& ops) { return Word(ops, 7); }));
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0063, 0)})) << Describe(Requests());
}

}  // namespace
