// The identification runs of the tuning page over the fake drive, on a
// clock the test moves: Servo ON's interlocks and checks, the angle run's
// poll and its two endings, the inertia run's move commands while a tuning
// button is held and the stop however it is let go, Servo OFF (ahead of
// the poll under way), closing
// during a run, and the servo ownership between the modules.
#include "PageTestSupport.h"

#include "core/DriveSequence.h"
#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/servo/model/TuningRuns.h"
#include "project/ProjectStore.h"
#include "support/HookedLink.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <QTimer>

#include <string>

namespace {

using namespace std::chrono_literals;
using pages::servo::TuningRuns;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using project::FieldId;
namespace servo = pages::servo;

constexpr uint16_t kTestMode = 0x0229;

class TuningRunsTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
    runtime::ClearServoOwnership();
    page_ = Open("CSPSFormView");
    runs_ = std::make_unique<TuningRuns>(*page_, clock_);
    page_->SetExtension(runs_.get());
    holds_ = std::make_unique<pages::PageHolds>(*page_, [this](const pages::PageHolds::Told& t) { told_.push_back(t); });
    ASSERT_TRUE(clock_.AwaitSleep(1));
  }
  void TearDown() override {
    holds_.reset();
    if (runs_) runs_->Close();
    page_->SetExtension(nullptr);
    runs_.reset();
    page_.reset();
    runtime::ClearServoOwnership();
    PageTest::TearDown();
  }

  // Moves the clock on and waits until the runs' worker is idle again and
  // what it did is shown.
  void Advance(std::chrono::milliseconds by) {
    const std::size_t n = clock_.sleeps();
    const std::optional<testsupport::ManualClock::TimePoint> due = clock_.AwaitSleep(n);
    ASSERT_TRUE(due);
    clock_.Advance(by);
    // A tick came due: it ran once the worker waits again.
    if (clock_.Now() >= *due) {
      ASSERT_TRUE(clock_.AwaitSleep(n + 1));
    }
    Settle();
  }
  // What the worker did is shown, and what that queued (the reset of the
  // choices after a run's end) was done too.
  void Settle() {
    ASSERT_TRUE(runs_->Flush());
    ASSERT_TRUE(runs_->Flush());
  }
  // Servo ON with the lists at these items, the start run to its end.
  void StartRun(int angle, int inertia, const pages::LockFacts& facts = Facts()) {
    page_->Select(servo::kTuneAngleMode, angle);
    page_->Select(servo::kTuneInertiaType, inertia);
    runs_->ServoOn(facts);
    Settle();
  }
  // A tuning press (false: refused at once) and its outcome told.
  bool Press(int button) {
    const std::size_t before = told_.size();
    if (!holds_->Press(button, Facts())) return false;
    EXPECT_TRUE(ServeUntil([&] { return told_.size() > before; }));
    Settle();
    return true;
  }
  void Release(hold::LetGo why) {
    const std::size_t before = told_.size();
    ASSERT_TRUE(holds_->Release(why));
    ASSERT_TRUE(ServeUntil([&] { return told_.size() > before; }));
    Settle();
  }
  QString Status() const { return runs_->StatusText(servo::kTuneStatus); }

  // Runs of a page of their own over a gated link.
  struct GatedRuns {
    explicit GatedRuns(comm::IRegisterLink& link)
        : gate(link), page(*pages::FindPage("CSPSFormView"), g_DeviceModelCode.load(), &gate), runs(page, clock) {
      page.Open();
    }
    testsupport::GatedLink gate;
    pages::SettingPage page;
    testsupport::ManualClock clock;
    TuningRuns runs;
  };
  // An angle run started (its Servo ON answered); then its poll comes due
  // and its test-mode read, which finds `mode`, is held on the line.
  void HoldAnAngleRunsPoll(GatedRuns& r, uint16_t mode) {
    ASSERT_TRUE(r.clock.AwaitSleep(1));
    drive_.SetRegister(kTestMode, 0);
    r.page.Select(servo::kTuneAngleMode, 1);
    r.page.Select(servo::kTuneInertiaType, 0);
    r.runs.ServoOn(Facts());
    ASSERT_TRUE(r.runs.Flush());
    ASSERT_EQ(r.runs.state(), TuningRuns::State::AngleRun);
    drive_.SetRegister(kTestMode, mode);
    Clear();
    r.gate.Arm();
    r.clock.Advance(TuningRuns::kPollPeriod);
    r.gate.WaitUntilHeld();
  }

  testsupport::ManualClock clock_;
  std::unique_ptr<pages::SettingPage> page_;
  std::unique_ptr<TuningRuns> runs_;
  std::unique_ptr<pages::PageHolds> holds_;
  std::vector<pages::PageHolds::Told> told_;
};

// Servo ON's interlocks in their order: with every lock from row k on
// holding, row k's message wins; nothing is sent.
TEST_F(TuningRunsTest, ServoOnInterlocksInOrder) {
  using Set = void (*)(pages::LockFacts&);
  struct Row {
    Set set;
    const char* message;
  };
  const Row rows[] = {
      {[](pages::LockFacts& f) { f.driveConnected = false; }, "请连接驱动器！"},
      {[](pages::LockFacts& f) { f.driveFault = true; }, "驱动器故障！"},
      {[](pages::LockFacts& f) { f.jogServoOn = true; }, "请关闭点动模块的'伺服ON'状态！"},
      {[](pages::LockFacts& f) { f.multiStepServoOn = true; }, "请关闭多段位置模块的'伺服ON'状态！"},
      {[](pages::LockFacts& f) { f.homingServoOn = true; }, "请关闭原点回归模块的'伺服ON'状态！"},
      {[](pages::LockFacts& f) { f.homingRunning = true; }, "请先停止原点回归操作！"},
      {[](pages::LockFacts& f) { f.auxScopeRunning = true; }, "请先停止示波器！"},
      {[](pages::LockFacts& f) { f.ioMonitorRunning = true; }, "请先停止监控扫描！"},
      {[](pages::LockFacts& f) { f.ioForceMode = true; }, "请先退出IO强制模式！"},
  };
  ASSERT_EQ(std::size(rows), servo::TuneServoOnLocks().size());
  for (std::size_t k = 0; k < std::size(rows); ++k) {
    SCOPED_TRACE(k);
    pages::LockFacts f = Facts();
    for (std::size_t j = k; j < std::size(rows); ++j) rows[j].set(f);
    Clear();
    StartRun(1, 0, f);
    EXPECT_EQ(Texts(), QStringList{U(rows[k].message)});
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
  }
  g_LanguageType = 1;
  pages::LockFacts offline = Facts();
  offline.driveConnected = false;
  Clear();
  StartRun(1, 0, offline);
  EXPECT_EQ(Texts(), QStringList{"Please connect Servo drive!"});
}

// The checks of the start after the interlocks, each ending it with its
// message before the servo-on command.
TEST_F(TuningRunsTest, StartChecksEndBeforeTheServoOnCommand) {
  struct Case {
    const char* name;
    int angle, inertia;
    uint16_t status, testMode;
    int failAt;  // the n-th request fails (0: none)
    const char* message;
    std::vector<Request> sent;
  };
  const Case cases[] = {
      {"no choice", 0, 0, 0, 0, 0, "请设置惯量识别或角度识别！", {Read(0x03B0)}},
      {"both chosen", 2, 1, 0, 0, 0, "惯量识别和角度识别不可同时开启！", {Read(0x03B0)}},
      {"drive fault", 1, 0, 0x0040, 0, 0, "驱动器故障！", {Read(0x03B0)}},
      {"in jog", 1, 0, 0, 1, 0, "请退出点动状态！", {Read(0x03B0), Read(kTestMode)}},
      // A failed test-mode read ends the start.
      {"test mode unread", 1, 0, 0, 0, 2, "通讯错误，请检查！", {Read(0x03B0)}},
      {"choice unwritten", 0, 2, 0, 0, 3, "通讯错误，请检查！", {Read(0x03B0), Read(kTestMode)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x03B0, c.status);
    drive_.SetRegister(kTestMode, c.testMode);
    Clear();
    link_.Reset();
    if (c.failAt != 0) link_.FailNextAt(c.failAt, comm::LinkStatus::NoReply);
    StartRun(c.angle, c.inertia);
    ASSERT_FALSE(Texts().isEmpty());
    EXPECT_EQ(Texts().last(), U(c.message));
    EXPECT_EQ(Describe(Requests()), Describe(c.sent));
    EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
    EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
    EXPECT_TRUE(page_->Enabled(servo::kTuneAngleMode));
  }
}

// An angle run: So-25 and the servo-on command, then the poll every 1500
// ms until the drive leaves its mode; So-25 read then tells how it ended.
// The end puts both choices back to 0 in the page and the drive and gives
// the servo back.
TEST_F(TuningRunsTest, AngleRunPollsUntilTheDriveLeavesItsMode) {
  struct Case {
    uint16_t so25AtEnd;
    const char* message;
  };
  const Case cases[] = {{0, "学习完成！"}, {3, "驱动器已退出电机整数整定模式！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    drive_.SetRegister(kTestMode, 0);
    Clear();
    StartRun(3, 0);
    EXPECT_EQ(Describe(Requests()), Describe({Read(0x03B0), Read(kTestMode), Write(0x0339, 3), Write(0x0063, 9)}));
    ASSERT_EQ(runs_->state(), TuningRuns::State::AngleRun);
    EXPECT_EQ(Status(), U("正在辨识中..."));
    EXPECT_EQ(g_MotorTuneServoOn.load(), 1);
    EXPECT_FALSE(page_->Enabled(servo::kTuneAngleMode));
    EXPECT_FALSE(page_->Enabled(servo::kTuneInertiaType));
    EXPECT_EQ(project::GetInteger(FieldId::S84), 3u);

    drive_.SetRegister(kTestMode, 1);
    Clear();
    Advance(1499ms);
    EXPECT_TRUE(Requests().empty());
    Advance(1ms);
    EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode)}));
    EXPECT_EQ(runs_->state(), TuningRuns::State::AngleRun);

    drive_.SetRegister(kTestMode, 0);
    drive_.SetRegister(0x0339, c.so25AtEnd);
    Clear();
    Advance(1500ms);
    EXPECT_EQ(Describe(Requests()),
              Describe({Read(kTestMode), Read(0x0339), Write(0x0008, 0), Write(0x0339, 0)}));
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
    EXPECT_EQ(Status(), U("已停止!"));
    EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
    EXPECT_TRUE(page_->Enabled(servo::kTuneAngleMode));
    EXPECT_EQ(page_->Selection(servo::kTuneAngleMode), 0);
    EXPECT_EQ(project::GetInteger(FieldId::S84), 0u);
    Clear();
    Advance(1500ms);
    EXPECT_TRUE(Requests().empty());
  }
}

// A failed poll stops it and keeps the servo until Servo OFF, which sends
// the servo-off command and resets both choices.
TEST_F(TuningRunsTest, FailedPollKeepsTheServoUntilServoOff) {
  drive_.SetRegister(kTestMode, 0);
  StartRun(1, 0);
  ASSERT_EQ(runs_->state(), TuningRuns::State::AngleRun);
  link_.FailNextAt(1, comm::LinkStatus::NoReply);
  Clear();
  Advance(1500ms);
  EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
  EXPECT_EQ(Status(), U("已停止!"));
  EXPECT_EQ(runs_->state(), TuningRuns::State::AngleRun);
  EXPECT_FALSE(runs_->polling());
  EXPECT_EQ(g_MotorTuneServoOn.load(), 1);
  Clear();
  Advance(1500ms);
  EXPECT_TRUE(Requests().empty());
  runs_->ServoOff();
  Settle();
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x0063, 2), Write(0x0008, 0), Write(0x0339, 0)}));
  EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
}

// Servo OFF during the angle run's poll goes right after the poll's read on
// the line: the poll is cut short (its second read never goes, the run's
// end it read is not said) and the run ends by the Servo OFF.
TEST_F(TuningRunsTest, ServoOffCutsThePollUnderWayShortAndGoesNext) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  owner.SetStopWaitMs(20000);  // a read held at the gate behind the stop goes out after this
  GatedRuns gated(link_);
  TuningRuns& runs = gated.runs;
  // The poll reads the run's end (two reads); its test-mode read is on the line.
  HoldAnAngleRunsPoll(gated, 0);
  runs.ServoOff();
  gated.gate.Open();
  ASSERT_TRUE(ServeUntil([&] { return runs.state() == TuningRuns::State::Idle && !owner.Busy(); }));
  ASSERT_TRUE(runs.Flush());
  EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode), Write(0x0063, 2), Write(0x0008, 0), Write(0x0339, 0)}));
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  runs.Close();
  owner.ResetForTests();
}

// A failed servo-on command gives the claim back and leaves the lists
// enabled; a failed servo-off keeps the run and its claim.
TEST_F(TuningRunsTest, FailedServoCommandsKeepOwnershipRight) {
  drive_.SetRegister(kTestMode, 0);
  link_.FailNextAt(4, comm::LinkStatus::NoReply);
  Clear();
  StartRun(0, 1);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x03B0), Read(kTestMode), Write(0x0008, 1)}));
  EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  EXPECT_TRUE(page_->Enabled(servo::kTuneInertiaType));
  EXPECT_TRUE(runtime::ClaimServoOn(runtime::ServoOnHolder::Jog).Granted());

  StartRun(0, 1);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  link_.FailNextAt(1, comm::LinkStatus::NoReply);
  runs_->ServoOff();
  Settle();
  EXPECT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  EXPECT_EQ(g_MotorTuneServoOn.load(), 1);
}

// While the page holds the servo no other module takes it, and while
// another holds it Servo ON is refused with that module's message.
TEST_F(TuningRunsTest, OwnershipBetweenModules) {
  drive_.SetRegister(kTestMode, 0);
  StartRun(0, 1);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  for (runtime::ServoOnHolder other :
       {runtime::ServoOnHolder::Jog, runtime::ServoOnHolder::MultiStep, runtime::ServoOnHolder::Homing}) {
    const runtime::ServoOnRequest r = runtime::ClaimServoOn(other);
    EXPECT_EQ(r.refusedBy, runtime::Lock::MotorTuneServoOn);
  }
  runs_->ServoOff();
  Settle();
  ASSERT_EQ(runs_->state(), TuningRuns::State::Idle);

  runtime::ServoOnRequest jog = runtime::ClaimServoOn(runtime::ServoOnHolder::Jog);
  ASSERT_TRUE(jog.Granted());
  Clear();
  StartRun(0, 1, pages::CurrentLockFacts());
  EXPECT_EQ(Texts(), QStringList{U("请关闭点动模块的'伺服ON'状态！")});
  EXPECT_TRUE(Requests().empty());
  jog.claim.Release();
}

// An inertia run: a held tuning button sends its move command every 1300
// ms from the press, with the ratio read beside it; letting go in any way
// sends the stop after the last move, in fault too, and nothing follows.
TEST_F(TuningRunsTest, MoveCommandsOnlyWhileHeld) {
  struct Case {
    int button;
    uint16_t command;
    hold::LetGo why;
    bool fault;
  };
  const Case cases[] = {
      {servo::kTuneForward, 6, hold::LetGo::ButtonUp, false},
      {servo::kTuneReverse, 7, hold::LetGo::FocusLost, false},
      {servo::kTuneForward, 6, hold::LetGo::GrabLost, false},
      {servo::kTuneReverse, 7, hold::LetGo::ButtonUp, true},
  };
  drive_.SetRegister(kTestMode, 0);
  StartRun(0, 2);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  EXPECT_EQ(Status(), U("未开始辨识!"));
  drive_.SetRegister(kTestMode, 1);
  drive_.SetRegister(0x000D, 140);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(hold::LetGoName(c.why)) + (c.fault ? " in fault" : ""));
    Clear();
    ASSERT_TRUE(Press(c.button));
    EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode)}));
    EXPECT_EQ(Status(), U("正在辨识中..."));
    Clear();
    Advance(1299ms);
    EXPECT_TRUE(Requests().empty());
    Advance(1ms);
    EXPECT_EQ(Describe(Requests()), Describe({Write(0x0063, c.command), Read(0x000D)}));
    EXPECT_EQ(runs_->StatusText(servo::kTuneRatioText), "140%");
    if (c.fault) g_DriveFault = 1;
    Advance(1300ms);
    Release(c.why);
    // In fault the ratio is no longer read; the move and its stop go on.
    std::vector<Request> expected{Write(0x0063, c.command), Read(0x000D), Write(0x0063, c.command)};
    if (!c.fault) expected.push_back(Read(0x000D));
    expected.push_back(Write(0x0063, 0));
    EXPECT_EQ(Texts().contains(U("驱动器故障！")), c.fault);
    EXPECT_EQ(Describe(Requests()), Describe(expected));
    EXPECT_EQ(Status(), U("已停止!"));
    EXPECT_FALSE(runs_->moving());
    Clear();
    Advance(1300ms);
    EXPECT_TRUE(Requests().empty());
    g_DriveFault = 0;
  }
  // A click shorter than a period sends the stop alone.
  Clear();
  ASSERT_TRUE(Press(servo::kTuneForward));
  Advance(1000ms);
  Release(hold::LetGo::ButtonUp);
  EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode), Write(0x0063, 0)}));
}

// The ratio shown follows the upload and the reads at opening; the status
// texts follow the language (none for another language).
TEST_F(TuningRunsTest, RatioFollowsTransfersAndStatusTheLanguage) {
  drive_.SetRegister(0x000D, 77);
  ASSERT_EQ(page_->Upload(Facts()), pages::Outcome::Done);
  EXPECT_EQ(runs_->StatusText(servo::kTuneRatioText), "77%");
  drive_.SetRegister(0x000D, 81);
  ASSERT_EQ(page_->Prepare(Facts()), pages::Outcome::Done);
  EXPECT_EQ(runs_->StatusText(servo::kTuneRatioText), "81%");

  struct Case {
    uint8_t language;
    const char* idle;
    const char* running;
  };
  const Case cases[] = {{1, "Not start identification!", "In identification ..."}, {2, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    g_LanguageType = c.language;
    testsupport::ManualClock clock;
    TuningRuns runs(*page_, clock);
    EXPECT_EQ(runs.StatusText(servo::kTuneStatus), c.idle);
    drive_.SetRegister(kTestMode, 0);
    page_->Select(servo::kTuneAngleMode, 1);
    page_->Select(servo::kTuneInertiaType, 0);
    runs.ServoOn(Facts());
    ASSERT_TRUE(runs.Flush());
    ASSERT_EQ(runs.state(), TuningRuns::State::AngleRun);
    EXPECT_EQ(runs.StatusText(servo::kTuneStatus), c.running);
    runs.Close();
    EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  }
}

// A stop the drive never got is reported, and no move command follows it.
TEST_F(TuningRunsTest, FailedStopIsReported) {
  drive_.SetRegister(kTestMode, 0);
  StartRun(0, 1);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  drive_.SetRegister(kTestMode, 1);
  ASSERT_TRUE(Press(servo::kTuneForward));
  Advance(1300ms);
  Clear();
  link_.FailNextAt(1, comm::LinkStatus::NoReply);
  Release(hold::LetGo::GrabLost);
  EXPECT_FALSE(Texts().isEmpty());
  EXPECT_FALSE(runs_->moving());
  Advance(1300ms);
  EXPECT_TRUE(Requests().empty());
}

// A press that finds the drive out of its tuning mode ends the run without
// a servo-off command; presses and their releases while no inertia run is
// armed do nothing.
TEST_F(TuningRunsTest, PressAfterTheDriveLeftItsModeEndsTheRun) {
  Clear();
  EXPECT_FALSE(Press(servo::kTuneForward));
  Release(hold::LetGo::ButtonUp);
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Texts().isEmpty());

  drive_.SetRegister(kTestMode, 0);
  StartRun(0, 1);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  Clear();
  ASSERT_TRUE(Press(servo::kTuneReverse));
  Settle();
  EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode), Write(0x0008, 0), Write(0x0339, 0)}));
  EXPECT_EQ(Texts(), QStringList{U("驱动器已退出电机整数整定模式！")});
  EXPECT_EQ(runs_->state(), TuningRuns::State::Idle);
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  EXPECT_EQ(page_->Selection(servo::kTuneInertiaType), 0);
  EXPECT_TRUE(page_->Enabled(servo::kTuneInertiaType));
}

// Closing during a run switches the servo off and gives the servo back:
// the jog page can take it then. A held button is let go first.
TEST_F(TuningRunsTest, ClosingDuringARunSwitchesTheServoOff) {
  drive_.SetRegister(kTestMode, 0);
  StartRun(0, 1);
  ASSERT_EQ(runs_->state(), TuningRuns::State::InertiaRun);
  drive_.SetRegister(kTestMode, 1);
  ASSERT_TRUE(Press(servo::kTuneForward));
  Advance(1300ms);
  Clear();
  holds_->Close();
  runs_->Close();
  EXPECT_EQ(Describe(Requests()), Describe({Write(0x0063, 0), Write(0x0063, 2)}));
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  EXPECT_TRUE(runtime::ClaimServoOn(runtime::ServoOnHolder::Jog).Granted());
}

// Closing a run switches its servo off by a stop sent before the close
// waits for the runs' worker (its poll's read held on the line meanwhile):
// an ending that comes during that wait keeps the servo-off not back.
TEST_F(TuningRunsTest, ClosingSendsTheServoOffBeforeItWaitsForTheWorker) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  GatedRuns gated(link_);
  HoldAnAngleRunsPoll(gated, 2);  // the angle run goes on
  // Runs inside the close's wait for the worker.
  bool sentBeforeTheWait = false;
  QTimer::singleShot(0, [&] {
    sentBeforeTheWait = drive::StopsUnderWay();
    gated.gate.Open();
  });
  gated.runs.Close();
  EXPECT_TRUE(sentBeforeTheWait) << "the servo-off waited for the worker";
  EXPECT_EQ(Describe(Requests()), Describe({Read(kTestMode), Write(0x0063, 2)}));
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  owner.ResetForTests();
}

// Closing while a Servo ON is on its way (its first read held on the line)
// cuts the start: nothing of it follows that read, and the servo-off goes
// right after it, whatever the start would have reached.
TEST_F(TuningRunsTest, ClosingDuringAStartOnItsWayCutsItAndSwitchesTheServoOff) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  owner.ResetForTests();
  GatedRuns gated(link_);
  ASSERT_TRUE(gated.clock.AwaitSleep(1));
  drive_.SetRegister(kTestMode, 0);
  gated.page.Select(servo::kTuneAngleMode, 1);
  gated.page.Select(servo::kTuneInertiaType, 0);
  Clear();
  gated.gate.Arm();
  gated.runs.ServoOn(Facts());
  gated.gate.WaitUntilHeld();  // the start's status read is on the line
  // Runs inside the close's wait for the worker.
  QTimer::singleShot(0, [&] { gated.gate.Open(); });
  gated.runs.Close();
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x03B0), Write(0x0063, 2)}));
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  owner.ResetForTests();
}

// Closing an angle run whose servo-off fails still gives the servo back;
// the write reports the failure.
TEST_F(TuningRunsTest, FailedServoOffAtCloseIsReportedAndReleases) {
  drive_.SetRegister(kTestMode, 0);
  StartRun(2, 0);
  ASSERT_EQ(runs_->state(), TuningRuns::State::AngleRun);
  link_.FailNextAt(1, comm::LinkStatus::NoReply);
  Clear();
  runs_->Close();
  EXPECT_FALSE(Texts().isEmpty());
  EXPECT_EQ(g_MotorTuneServoOn.load(), 0);
}

}  // namespace
