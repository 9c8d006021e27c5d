// The multi-step position run control over the fake drive with a clock
// moved by hand: Servo ON only after a Download of the page instance, its
// lock order, the Po505 command bracket around Po004, Start and the 2000 ms
// poll with its two endings, Stop with its 1000 ms STOP pulse, the
// Download refused outside Idle, the ownership of Servo ON, and the page's
// close in every state (the servo switched off, a pending pulse ended,
// failures reported).
#include "PageTestSupport.h"

#include "core/DriveSequence.h"

#include "core/ServoOn.h"
#include "pages/servo/model/MultiStepRun.h"
#include "support/HeldLink.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <chrono>
#include <memory>

namespace multisteprunpage {
namespace {

using namespace std::chrono_literals;
using pages::Outcome;
using pages::servo::MultiStepRun;
using pagetest::Describe;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using runtime::Lock;
using State = MultiStepRun::State;

constexpr int kOn = pages::servo::kMultiStepServoOn, kOff = pages::servo::kMultiStepServoOff,
              kStart = pages::servo::kMultiStepStart, kStop = pages::servo::kMultiStepStop;
const char* kCommCheck = "通讯错误，请检查！";

class MultiStepRunTest : public pagetest::PageTest {
 public:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
    drive_.SetRegister(0x0064, 0);
    drive_.SetRegister(0x01F9, 0);
    facts_ = pagetest::Facts();
    page_ = Open("CSMPFormView");
    run_ = std::make_unique<MultiStepRun>(&link_, clock_, [this] { return facts_; });
    page_->SetExtension(run_.get());
  }
  void TearDown() override {
    if (page_) page_->SetExtension(nullptr);
    run_.reset();
    page_.reset();
    runtime::ClearServoOwnership();
    PageTest::TearDown();
  }

  void Forget() { Clear(); }
  void Press(int id) {
    run_->Pressed(id);
    ASSERT_TRUE(run_->Flush());
  }
  // The queue's worker waits for a tick `period` from now (a repetition
  // started on the UI thread is armed by the worker a moment later).
  // Only a wait begun after the one matched last counts (the worker's first
  // wait, from before any repetition, may have any deadline).
  void Armed(std::chrono::milliseconds period) {
    const auto deadline = clock_.Now() + period;
    ASSERT_TRUE(ServeUntil([&] {
      for (std::size_t k = clock_.sleeps(); k > armedAt_; --k) {
        if (clock_.AwaitSleep(k, 0ms) == deadline) {
          armedAt_ = k;
          return true;
        }
      }
      return false;
    }));
  }
  // The repetition's n-th tick ran and was handed over.
  void TickTo(int n, std::chrono::milliseconds by) {
    clock_.Advance(by);
    ASSERT_TRUE(ServeUntil([&] { return run_->queue().ticks() >= n; }));
    ASSERT_TRUE(run_->Flush());
  }
  // The forced STOP's end, due when the clock moved `by`, went out and
  // was handed over.
  void PulseEnded(std::chrono::milliseconds by) {
    clock_.Advance(by);
    ASSERT_TRUE(ServeUntil([&] { return drive_.Register(0x2779) == 0; })) << Describe(Requests());
    ASSERT_TRUE(run_->Flush());
  }
  void Downloaded() {
    ASSERT_EQ(page_->Download(facts_), Outcome::Done);
    ASSERT_TRUE(run_->paramsDownloaded());
    Clear();
  }
  void ToReady() {
    Downloaded();
    Press(kOn);
    ASSERT_EQ(run_->state(), State::Ready);
    drive_.SetRegister(0x0064, 1);
    Clear();
  }
  void ToRunning() {
    ToReady();
    Press(kStart);
    ASSERT_EQ(run_->state(), State::Running);
    Armed(2000ms);
    Clear();
  }

  testsupport::ManualClock clock_;
  std::size_t armedAt_ = 0;
  pages::LockFacts facts_;
  std::unique_ptr<pages::SettingPage> page_;
  std::unique_ptr<MultiStepRun> run_;
};

TEST_F(MultiStepRunTest, ServoOnWaitsForADownloadOfThisPageInstance) {
  Press(kOn);
  EXPECT_EQ(Texts(), QStringList{U("请先点击‘参数下载’按钮配置参数！")});
  EXPECT_TRUE(Requests().empty()) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Idle);
  // A refused Download does not count.
  page_->SetText(2086, QString());
  EXPECT_EQ(page_->Download(facts_), Outcome::Refused);
  EXPECT_FALSE(run_->paramsDownloaded());
  page_->SetText(2086, U("1000"));
  Downloaded();
  Press(kOn);
  EXPECT_EQ(run_->state(), State::Ready);
  // After Servo OFF the same instance switches on again without a new Download.
  Press(kOff);
  EXPECT_EQ(run_->state(), State::Idle);
  Press(kOn);
  EXPECT_EQ(run_->state(), State::Ready);
  // A new instance starts without a Download.
  MultiStepRun fresh(&link_, clock_, [this] { return facts_; });
  EXPECT_FALSE(fresh.paramsDownloaded());
}

TEST_F(MultiStepRunTest, ServoOnRequestsByPo505AndTheClaimTheyTake) {
  struct Case {
    uint16_t po505;
    std::vector<Request> requests;
  };
  const Case cases[] = {
      {0x0000, {Read(0x01F9), Write(0x01F9, 1), Write(0x0004, 1), Write(0x01F9, 0), Write(0x0064, 1)}},
      {0x0001, {Read(0x01F9), Write(0x0004, 1), Write(0x0064, 1)}},
      {0x0102, {Read(0x01F9), Write(0x0004, 1), Write(0x0064, 1)}},
  };
  Downloaded();
  for (const Case& c : cases) {
    drive_.SetRegister(0x01F9, c.po505);
    Clear();
    Press(kOn);
    EXPECT_EQ(Requests(), c.requests) << Describe(Requests());
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_EQ(run_->state(), State::Ready);
    EXPECT_EQ(g_MultiStepServoOn.load(), 1);
    // Every other module's Servo ON is refused with this module's text.
    for (runtime::ServoOnHolder other : {runtime::ServoOnHolder::Jog, runtime::ServoOnHolder::MotorTune,
                                         runtime::ServoOnHolder::Homing}) {
      EXPECT_EQ(runtime::ClaimServoOn(other).refusedBy, Lock::MultiStepServoOn);
    }
    Press(kOff);
    EXPECT_EQ(g_MultiStepServoOn.load(), 0);
  }
}

TEST_F(MultiStepRunTest, ServoOnLocksInTheirOrder) {
  struct Case {
    const char* name;
    void (*set)(pages::LockFacts&);
    const char* message;
  };
  const Case cases[] = {
      {"connection", [](pages::LockFacts& f) { f.driveConnected = false; }, "请连接驱动器！"},
      {"fault", [](pages::LockFacts& f) { f.driveFault = true; }, "驱动器故障！"},
      {"scope", [](pages::LockFacts& f) { f.auxScopeRunning = true; }, "请先停止示波器！"},
      {"monitor", [](pages::LockFacts& f) { f.statusMonitorRunning = true; }, "请先停止监控扫描！"},
      {"io force", [](pages::LockFacts& f) { f.ioForceMode = true; }, "请先退出IO强制模式！"},
      {"jog", [](pages::LockFacts& f) { f.jogServoOn = true; }, "请关闭点动模块的'伺服ON'状态！"},
      {"tuning", [](pages::LockFacts& f) { f.motorTuneServoOn = true; }, "请关闭电机参数整定模块的'伺服ON'状态！"},
      {"homing", [](pages::LockFacts& f) { f.homingServoOn = true; }, "请关闭原点回归模块的'伺服ON'状态！"},
  };
  Downloaded();
  // Each condition alone, then with every later one set too: the first wins.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (bool later : {false, true}) {
      facts_ = pagetest::Facts();
      cases[i].set(facts_);
      if (later) {
        for (std::size_t k = i + 1; k < std::size(cases); ++k) cases[k].set(facts_);
      }
      Clear();
      Press(kOn);
      EXPECT_EQ(Texts(), QStringList{U(cases[i].message)}) << cases[i].name << " later " << later;
      EXPECT_TRUE(Requests().empty()) << cases[i].name << Describe(Requests());
      EXPECT_EQ(run_->state(), State::Idle);
    }
  }
  // A holder that claimed between the check and the write: nothing after
  // Po004, the holder's text, still Idle.
  facts_ = pagetest::Facts();
  auto jog = runtime::ClaimServoOn(runtime::ServoOnHolder::Jog);
  ASSERT_TRUE(jog.Granted());
  Clear();
  Press(kOn);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x01F9), Write(0x01F9, 1), Write(0x0004, 1), Write(0x01F9, 0)}))
      << Describe(Requests());
  EXPECT_EQ(Texts(), QStringList{U("请关闭点动模块的'伺服ON'状态！")});
  EXPECT_EQ(run_->state(), State::Idle);
}

TEST_F(MultiStepRunTest, FailingServoOnStepsLeaveThePageIdleWithoutTheClaim) {
  struct Case {
    const char* name;
    int failAt;  // the n-th request fails
    std::vector<Request> requests;
    bool commMessage;  // the page adds "通讯错误，请检查！"
  };
  const Case cases[] = {
      {"Po505 read", 1, {}, true},
      {"Po505 := 1", 2, {Read(0x01F9)}, true},
      {"Po004", 3, {Read(0x01F9), Write(0x01F9, 1)}, true},
      {"Po100", 5, {Read(0x01F9), Write(0x01F9, 1), Write(0x0004, 1), Write(0x01F9, 0)}, false},
  };
  Downloaded();
  for (const Case& c : cases) {
    // A failure inside the bracket leaves Po505 switched; each case starts at 0.
    drive_.SetRegister(0x01F9, 0);
    Clear();
    link_.FailNextAt(c.failAt, comm::LinkStatus::Unreachable);
    Press(kOn);
    EXPECT_EQ(Requests(), c.requests) << c.name << Describe(Requests());
    EXPECT_EQ(Texts().contains(U(kCommCheck)), c.commMessage) << c.name << Texts().join(' ').toStdString();
    EXPECT_FALSE(Texts().isEmpty()) << c.name;
    EXPECT_EQ(run_->state(), State::Idle) << c.name;
    EXPECT_EQ(g_MultiStepServoOn.load(), 0) << c.name;
    link_.Reset();
  }
}

TEST_F(MultiStepRunTest, StartPollsEveryTwoSecondsUntilTheDriveLeavesTheMode) {
  ToReady();
  Press(kStart);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0156, 1), Write(0x2779, 0)})) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Running);
  EXPECT_TRUE(run_->ButtonShown(kStop));
  EXPECT_FALSE(run_->ButtonShown(kStart));
  EXPECT_FALSE(run_->ButtonEnabled(kOn));
  EXPECT_TRUE(run_->ButtonEnabled(kOff)) << "a stop never greys";
  Armed(2000ms);
  Clear();
  clock_.Advance(1999ms);
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(Requests().empty());
  TickTo(1, 1ms);
  TickTo(2, 2000ms);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0064), Read(0x0064)})) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Running);
  // Disconnected: the ticks read nothing and the run goes on.
  g_DriveConnected = 0;
  Clear();
  TickTo(3, 2000ms);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(run_->state(), State::Running);
  g_DriveConnected = 1;
  drive_.SetRegister(0x0064, 0x0100);  // low byte 0: the drive left the mode
  TickTo(4, 2000ms);
  EXPECT_EQ(run_->state(), State::Idle);
  EXPECT_EQ(Texts(), QStringList{U("驱动器已退出多段位置模式！")});
  EXPECT_EQ(g_MultiStepServoOn.load(), 0);
  Clear();
  clock_.Advance(10s);
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(Requests().empty()) << "the poll ended";
  // Servo ON works again without a new Download.
  Press(kOn);
  EXPECT_EQ(run_->state(), State::Ready);
}

TEST_F(MultiStepRunTest, AFailedPollReturnsToIdleWithoutWriting) {
  ToRunning();
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  TickTo(1, 2000ms);
  EXPECT_EQ(run_->state(), State::Idle);
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().back(), U("通讯错误！"));
  EXPECT_TRUE(Requests().empty()) << Describe(Requests());
  EXPECT_EQ(g_MultiStepServoOn.load(), 0);
}

TEST_F(MultiStepRunTest, StopPulsesStopForOneSecondAndStartWorksAgain) {
  ToRunning();
  Press(kStop);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x2779, 0x0200)})) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Ready);
  EXPECT_TRUE(run_->ButtonShown(kStart));
  EXPECT_TRUE(run_->ButtonEnabled(kOff));
  EXPECT_TRUE(run_->pulsePending());
  Armed(1000ms);
  Clear();
  clock_.Advance(999ms);
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(Requests().empty());
  PulseEnded(1ms);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x2779, 0)})) << Describe(Requests());
  EXPECT_FALSE(run_->pulsePending());
  Clear();
  clock_.Advance(10s);
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(Requests().empty()) << "no poll in Ready, one pulse end";
  Press(kStart);
  EXPECT_EQ(run_->state(), State::Running);
}

// The forced STOP lasts its second whatever comes meanwhile: its end is a
// stop of its own, which a Servo OFF pressed during the pulse does not end
// and the gate does not refuse (the program leaving included).
TEST_F(MultiStepRunTest, TheStopPulseEndsAfterItsSecondWhateverComesMeanwhile) {
  enum class Meanwhile { Nothing, ServoOff, Leaving };
  for (const Meanwhile meanwhile : {Meanwhile::Nothing, Meanwhile::ServoOff, Meanwhile::Leaving}) {
    SCOPED_TRACE(meanwhile == Meanwhile::Nothing    ? "nothing"
                 : meanwhile == Meanwhile::ServoOff ? "Servo OFF"
                                                    : "the program leaving");
    ToRunning();
    Press(kStop);
    Armed(1000ms);
    Clear();
    clock_.Advance(500ms);
    std::vector<Request> expected;
    if (meanwhile == Meanwhile::ServoOff) {
      Press(kOff);
      expected.push_back(Write(0x0064, 0));
      EXPECT_EQ(run_->state(), State::Idle);
    } else if (meanwhile == Meanwhile::Leaving) {
      drive::DriveSequence::Instance().Leave();
    }
    clock_.Advance(499ms);
    ASSERT_TRUE(run_->Flush());
    EXPECT_EQ(Requests(), expected) << Describe(Requests());
    EXPECT_TRUE(run_->pulsePending());
    PulseEnded(1ms);
    expected.push_back(Write(0x2779, 0));
    EXPECT_EQ(Requests(), expected) << Describe(Requests());
    EXPECT_FALSE(run_->pulsePending());
    drive::DriveSequence::Instance().ResetForTests();
    run_ = std::make_unique<MultiStepRun>(&link_, clock_, [this] { return facts_; });
    page_->SetExtension(run_.get());
    armedAt_ = clock_.sleeps();
    runtime::ClearServoOwnership();
    drive_.SetRegister(0x0064, 0);
  }
}

// The STOP's end is a stop: it does not wait behind another owner's read
// held on the line, it cuts that read and goes after its second.
TEST_F(MultiStepRunTest, TheStopPulseEndCutsAReadHeldOnTheLine) {
  testsupport::HeldLink held(link_);
  held.Open();
  page_->SetExtension(nullptr);
  run_ = std::make_unique<MultiStepRun>(&held, clock_, [this] { return facts_; });
  page_->SetExtension(run_.get());
  armedAt_ = clock_.sleeps();
  ToRunning();
  Press(kStop);
  Armed(1000ms);
  Clear();
  // A monitor's read, held by the drive.
  held.Hold(testsupport::HeldLink::ReadOf(0x1001));
  const testsupport::ReadOnAThread other(held, 0x1001);
  ASSERT_TRUE(ServeUntil([&] { return held.holding(); }));
  PulseEnded(1000ms);
  EXPECT_TRUE(held.cut()) << "the STOP's end did not cut the read on the line";
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x2779, 0)})) << Describe(Requests());
  // The run's close work goes over `held`, before it goes.
  page_->SetExtension(nullptr);
  run_.reset();
}

// The STOP's end that did not go out (the drive did not answer it) leaves
// the pulse pending, and the page's close takes it back.
TEST_F(MultiStepRunTest, AStopsEndThatDidNotGoOutIsTakenBackByTheClose) {
  ToRunning();
  Press(kStop);
  Armed(1000ms);
  Clear();
  link_.FailNextAt(1, comm::LinkStatus::Unreadable);
  clock_.Advance(1000ms);
  // The failed end says so once it ran.
  ASSERT_TRUE(ServeUntil([&] { return Texts().contains(U(kCommCheck)); })) << Describe(Requests());
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(run_->pulsePending());
  EXPECT_EQ(drive_.Register(0x2779), 0x0200);
  run_->Close();
  EXPECT_EQ(drive_.Register(0x2779), 0) << Describe(Requests());
}

TEST_F(MultiStepRunTest, AFailedOrRefusedStopKeepsRunningWithoutThePoll) {
  ToRunning();
  facts_.driveConnected = false;
  Press(kStop);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  EXPECT_EQ(run_->state(), State::Running);
  facts_.driveConnected = true;
  Clear();
  clock_.Advance(10s);
  ASSERT_TRUE(run_->Flush());
  EXPECT_TRUE(Requests().empty()) << "the poll stopped";
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  Press(kStop);
  EXPECT_EQ(run_->state(), State::Running);
  EXPECT_TRUE(Texts().contains(U(kCommCheck)));
  EXPECT_TRUE(run_->ButtonEnabled(kStop));
  link_.Reset();
  Clear();
  Press(kStop);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x2779, 0x0200)})) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Ready);
}

TEST_F(MultiStepRunTest, AFailedServoOffKeepsTheServoAndItsClaim) {
  ToReady();
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  Press(kOff);
  EXPECT_EQ(Requests(), std::vector<Request>{}) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Ready);
  EXPECT_TRUE(Texts().contains(U(kCommCheck)));
  EXPECT_EQ(g_MultiStepServoOn.load(), 1);
  EXPECT_EQ(runtime::ClaimServoOn(runtime::ServoOnHolder::Jog).refusedBy, Lock::MultiStepServoOn);
  link_.Reset();
  Clear();
  Press(kOff);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0064, 0)})) << Describe(Requests());
  EXPECT_EQ(run_->state(), State::Idle);
  EXPECT_EQ(g_MultiStepServoOn.load(), 0);
}

TEST_F(MultiStepRunTest, DownloadOnlyInIdleUploadInEveryState) {
  ToRunning();
  EXPECT_EQ(page_->Download(facts_), Outcome::Locked);
  EXPECT_TRUE(Requests().empty()) << Describe(Requests());
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(page_->Upload(facts_), Outcome::Done);
  Press(kStop);
  EXPECT_EQ(page_->Download(facts_), Outcome::Locked);
  Press(kOff);
  EXPECT_EQ(page_->Download(facts_), Outcome::Done);
}

TEST_F(MultiStepRunTest, ClosingInEveryStateLeavesTheDriveOff) {
  struct Case {
    const char* name;
    void (*to)(MultiStepRunTest&);
    std::vector<Request> requests;
  };
  const Case cases[] = {
      {"idle", [](MultiStepRunTest&) {}, {}},
      {"ready", [](MultiStepRunTest& t) { t.ToReady(); }, {Write(0x0064, 0)}},
      {"running", [](MultiStepRunTest& t) { t.ToRunning(); }, {Write(0x0064, 0)}},
      {"stop pulse pending",
       [](MultiStepRunTest& t) {
         t.ToRunning();
         t.Press(kStop);
         t.Forget();
       },
       {Write(0x2779, 0), Write(0x0064, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_->SetExtension(nullptr);
    run_ = std::make_unique<MultiStepRun>(&link_, clock_, [this] { return facts_; });
    page_->SetExtension(run_.get());
    c.to(*this);
    Clear();
    run_->Close();
    EXPECT_EQ(Requests(), c.requests) << Describe(Requests());
    EXPECT_TRUE(Texts().isEmpty());
    EXPECT_EQ(g_MultiStepServoOn.load(), 0);
    EXPECT_EQ(drive_.Register(0x2779), 0);
    // Every other module may take the servo now.
    EXPECT_TRUE(runtime::ClaimServoOn(runtime::ServoOnHolder::Jog).Granted());
    runtime::ClearServoOwnership();
  }
}

TEST_F(MultiStepRunTest, ClosingWithAServoOnOnItsWayStillLeavesTheDriveOff) {
  Downloaded();
  run_->Pressed(kOn);
  run_->Close();
  const std::vector<Request> sent = Requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), Write(0x0064, 0)) << Describe(sent);
  EXPECT_EQ(drive_.Register(0x0064), 0);
  EXPECT_EQ(g_MultiStepServoOn.load(), 0);
}

TEST_F(MultiStepRunTest, ClosingWithAStopOnItsWayTakesItsStopBack) {
  ToRunning();
  run_->Pressed(kStop);
  run_->Close();
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x2779, 0x0200), Write(0x2779, 0), Write(0x0064, 0)}))
      << Describe(Requests());
  EXPECT_EQ(drive_.Register(0x2779), 0);
}

TEST_F(MultiStepRunTest, AFailedSwitchOffAtCloseIsReported) {
  ToReady();
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  run_->Close();
  EXPECT_TRUE(Texts().contains(U(kCommCheck))) << Texts().join(' ').toStdString();
}

}  // namespace
}  // namespace multisteprunpage
