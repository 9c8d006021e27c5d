// The jog and home-return pages over the fake drive on a hand-moved clock:
// the exact requests of Servo ON, a jog press with its keep-alive and the
// stop however it ends, a homing run with its poll and endings, Servo OFF
// and closing in every state; the ownership between the two pages; the
// jog speed's and the homing parameters' validation and transfers.
#include "PageTestSupport.h"
#include "core/DriveSequence.h"
#include "core/StopPath.h"

#include "pages/engine/model/HoldPlans.h"
#include "pages/servo/model/MotionPages.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace pages::servo;
using hold::LetGo;
using pagetest::Describe;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;

using Requests_ = std::vector<Request>;

// A page of the catalogue with its panel on the test's clock and its hold
// buttons, as the view hosts them.
template <typename Panel>
struct HostedMotionPage {
  // The panel and the holds work on the page, so the page is declared first and is destroyed last.
  std::unique_ptr<pages::SettingPage> page;
  std::unique_ptr<Panel> panel;
  std::unique_ptr<pages::PageHolds> holds;
  // Grows with each telling of the holds. Press and Release wait for it to pass the value they
  // noted.
  int told = 0;

  // The clock is taken by reference and has to outlive the page. The extension is set before the
  // holds are made, so the panel is already in place for the first press.
  HostedMotionPage(std::unique_ptr<pages::SettingPage> p, platform::PeriodicClock& clock) : page(std::move(p)) {
    panel = std::make_unique<Panel>(*page, clock);
    page->SetExtension(panel.get());
    holds = std::make_unique<pages::PageHolds>(*page, [this](const pages::PageHolds::Told&) { ++told; });
  }
  // The holds' callback captured `this`. Deleting the copy also takes away the implicit move, so
  // the object stays at the address the callback uses.
  HostedMotionPage(const HostedMotionPage&) = delete;
  HostedMotionPage& operator=(const HostedMotionPage&) = delete;
  ~HostedMotionPage() { Close(); }

  // As the view closes a page: the held press let go, then the panel's close work.
  void Close() {
    // The holds double as the mark of an open page. A test may close the page itself, and the
    // destructor's second call then does nothing.
    if (!holds) return;
    // Order counts: letting go of the press writes the jog stop, and only then does the panel
    // switch the servo off. On a jogging page that gives 0x0063 := 0 followed by 0x0063 := 2.
    holds->Close();
    panel->Close();
    // Detached here because the panel is destroyed before the page, which would otherwise keep a
    // pointer to it.
    page->SetExtension(nullptr);
    holds.reset();
  }
  // A click on a panel button and everything it queued done.
  // (Every job's hand-over ran: a repetition it starts counts from now.)
  void Click(int id) {
    panel->Pressed(id);
    // A fatal assertion leaves only Click, not the test that called it, so the checks after a
    // click still run.
    ASSERT_TRUE(Settled());
  }
  // False when the holds do not take the press at all. A press refused by its locks is still taken
  // and told, so it returns true and the caller reads the texts.
  bool Press(int button) {
    const int before = told;
    if (!holds->Press(button, pages::CurrentLockFacts())) return false;
    return ServeUntil([&] { return told > before; }) && Settled();
  }
  bool Release(LetGo why) {
    const int before = told;
    if (!holds->Release(why)) return false;
    return ServeUntil([&] { return told > before; }) && Settled();
  }
  // The queue is emptied first, then the panel must have taken in the results; the state and texts
  // are up to date only after the second step.
  bool Settled() { return panel->queue().Flush() && ServeUntil([&] { return !panel->pending(); }); }
};

// Sets the drive up so that nothing stands in the way: jog mode on, no status bit set, and Po505
// at 1 so that a command needs no bracket writes. Tests change just the register they are about.
class MotionPagesTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(1);
    drive_.SetRegister(0x0229, 1);  // jog mode
    drive_.SetRegister(0x03B0, 0);
    drive_.SetRegister(0x01F9, 1);
  }
  using Jog = HostedMotionPage<JogPanel>;
  using Home = HostedMotionPage<HomeReturnPanel>;
  // (A clock moved by hand serves one worker: two pages open at once take one each.)
  std::unique_ptr<Jog> OpenJog(platform::PeriodicClock* clock = nullptr) {
    // Without a clock of its own the page shares clock_, which is enough while it is the only page
    // open.
    return std::make_unique<Jog>(Open("CSJogFormView"), clock ? *clock : clock_);
  }
  std::unique_ptr<Home> OpenHome() { return std::make_unique<Home>(Open("CSORFormView"), clock_); }

  // Moves the clock a keep-alive or poll period on and waits for the tick.
  void Tick(motion::MotionQueue& queue, std::chrono::milliseconds period) {
    // The count is noted before the clock moves, since the tick may run on the worker as soon as
    // it does. The Flush afterwards waits until the tick's request is done, because the count
    // rises before it is sent.
    const int before = queue.ticks();
    clock_.Advance(period);
    ASSERT_TRUE(ServeUntil([&] { return queue.ticks() > before; }));
    ASSERT_TRUE(queue.Flush());
  }
  // Home-return Servo ON: the click, its writes, the 200 ms pause on the clock.
  void HomeServoOn(Home& home, std::size_t requests) {
    // `requests` is the total since the last Clear. Servo ON sends four with Po004 at 0 (status
    // read, Po004 read, Po004 write, Po100 write) and three with Po004 at 1, where its write falls
    // away.
    const auto start = clock_.Now();
    home.panel->Pressed(kHomeServoOn);
    ASSERT_TRUE(ServeUntil([&] { return Requests().size() >= requests; }));
    // The page waits out the pause on the clock, then holds the servo.
    ASSERT_TRUE(ServeUntil([&] {
      // The clock moves in 10 ms steps until the panel is done, so the time measured afterwards
      // shows that the page really waited and did not go on early.
      if (!home.panel->pending()) return true;
      clock_.Advance(10ms);
      return false;
    }));
    // The minimum pause is checked only when the servo came on; a switch-on that ended otherwise
    // need not have waited.
    if (home.panel->state() == HomeReturnPanel::State::On) {
      EXPECT_GE(clock_.Now() - start, kHomeServoOnPause);
    }
  }

  testsupport::ManualClock clock_;
};

// --- jog ---

TEST_F(MotionPagesTest, JogWritesSpeedAndCommandAtEachPressRepeatsItAndStopsAtRelease) {
  struct Case {
    const char* name;
    int button;
    uint16_t word;
  };
  // The reverse press checks and writes the speed as the forward press does.
  const Case cases[] = {{"forward", kJogForward, 6}, {"reverse", kJogReverse, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto jog = OpenJog();
    jog->page->SetText(kJogSpeedEdit, QStringLiteral("1250"));
    // Losing the focus is what takes the typed speed over, so 1250 is in force before Servo ON.
    jog->page->FocusLost();
    Clear();
    jog->Click(kJogServoOn);
    EXPECT_EQ(jog->panel->state(), JogPanel::State::On);
    EXPECT_EQ(g_JogServoOn.load(), 1);
    ASSERT_TRUE(jog->Press(c.button));
    Tick(jog->panel->queue(), kJogKeepAlive);
    Tick(jog->panel->queue(), kJogKeepAlive);
    ASSERT_TRUE(jog->Release(LetGo::ButtonUp));
    // Nothing repeats after the stop.
    clock_.Advance(10s);
    ASSERT_TRUE(jog->panel->queue().Flush());
    jog->Click(kJogServoOff);
    EXPECT_EQ(jog->panel->state(), JogPanel::State::Idle);
    EXPECT_EQ(g_JogServoOn.load(), 0);
    // In order: the status read and Servo ON (9), the press with its mode read, speed and command
    // word, two repeats of that word alone, the stop (0) and Servo OFF (2). Mode and speed are not
    // sent again by the keep-alive.
    const Requests_ expected = {Read(0x03B0),        Write(0x0063, 9),      Read(0x0229),
                                Write(0x032D, 1250), Write(0x0063, c.word), Write(0x0063, c.word),
                                Write(0x0063, c.word), Write(0x0063, 0),    Write(0x0063, 2)};
    EXPECT_EQ(Requests(), expected) << Describe(Requests());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
  }
}

TEST_F(MotionPagesTest, EveryWayOfLettingGoStopsTheJogAlsoOnAFaultedDrive) {
  struct Case {
    const char* name;
    LetGo why;
    bool fault;
  };
  const Case cases[] = {
      {"button up", LetGo::ButtonUp, false}, {"grab lost", LetGo::GrabLost, false},
      {"focus lost", LetGo::FocusLost, false}, {"fault during the press", LetGo::ButtonUp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_DriveFault = 0;
    auto jog = OpenJog();
    jog->Click(kJogServoOn);
    ASSERT_TRUE(jog->Press(kJogForward));
    // The fault is raised only after the press was accepted. The release must still write the
    // stop, and without a message, because its locks ask for nothing but a connection.
    g_DriveFault = c.fault ? 1 : 0;
    Clear();
    ASSERT_TRUE(jog->Release(c.why));
    EXPECT_EQ(Requests(), (Requests_{Write(0x0063, 0)})) << Describe(Requests());
    EXPECT_TRUE(Texts().isEmpty());
    g_DriveFault = 0;
  }
}

// A Servo ON whose write got no reply may have switched the servo on: the
// page keeps the servo (shown off) and its close switches it off; one the
// drive refused switched nothing on.
TEST_F(MotionPagesTest, ClosingTheJogPageStopsAndSwitchesOffInEveryState) {
  // NoReply and Refused look alike on the page, both Idle, but differ in what the drive may have
  // done. That decides whether closing has to send Servo OFF.
  enum class On { No, Yes, NoReply, Refused };
  struct Case {
    const char* name;
    On servoOn;
    bool pressed;
    Requests_ expected;
  };
  const Case cases[] = {
      {"idle", On::No, false, {}},
      {"servo on", On::Yes, false, {Write(0x0063, 2)}},
      {"jogging", On::Yes, true, {Write(0x0063, 0), Write(0x0063, 2)}},
      {"servo on without a reply", On::NoReply, false, {Write(0x0063, 2)}},
      {"servo on refused", On::Refused, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto jog = OpenJog();
    if (c.servoOn == On::NoReply) link_.FailNextAt(2, comm::LinkStatus::NoReply);  // the status read, then the write
    // Only the next write is refused, so a Servo OFF sent by the close would be accepted and would
    // show up in the list.
    if (c.servoOn == On::Refused) drive_.RefuseNextWrite(0x0063, 4);
    if (c.servoOn != On::No) jog->Click(kJogServoOn);
    EXPECT_EQ(jog->panel->state(), c.servoOn == On::Yes ? JogPanel::State::On : JogPanel::State::Idle);
    // In doubt the page keeps the servo: no other page takes it meanwhile.
    EXPECT_EQ(g_JogServoOn.load(), c.servoOn == On::Yes || c.servoOn == On::NoReply ? 1 : 0);
    if (c.pressed) {
      ASSERT_TRUE(jog->Press(kJogReverse));
    }
    Clear();
    jog->Close();
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
    EXPECT_EQ(g_JogServoOn.load(), 0);
    // Drops a failure that was planned but not used up, so it cannot strike in the next row.
    link_.Reset();
  }
}

TEST_F(MotionPagesTest, AFailedKeepAliveSaysWhyOnceAndTheReleaseStillStops) {
  struct Case {
    comm::LinkStatus status;
    const char* says;
  };
  const Case cases[] = {
      {comm::LinkStatus::NoReply, "通讯超时,请检查！"},
      {comm::LinkStatus::SendFailed, "数据发送错误！"},
      {comm::LinkStatus::Refused, "通讯错误！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto jog = OpenJog();
    jog->Click(kJogServoOn);
    ASSERT_TRUE(jog->Press(kJogForward));
    Clear();
    // Set after the Clear and the press, so the next request, the keep-alive's word, is the one
    // that fails.
    link_.FailNextAt(1, c.status);
    Tick(jog->panel->queue(), kJogKeepAlive);
    EXPECT_EQ(Texts().count(U(c.says)), 1);
    // No more repeats after the failure.
    Tick(jog->panel->queue(), kJogKeepAlive);
    Tick(jog->panel->queue(), kJogKeepAlive);
    EXPECT_TRUE(Requests().empty()) << Describe(Requests());
    ASSERT_TRUE(jog->Release(LetGo::ButtonUp));
    EXPECT_EQ(Requests(), (Requests_{Write(0x0063, 0)})) << Describe(Requests());
  }
}

// The press reads the mode as 0x0100, whose low byte is 0, and so gives the servo up without
// writing speed, command or Servo OFF. The message waits for the release, which in turn writes no
// stop.
TEST_F(MotionPagesTest, APressOutOfJogModeReturnsToIdleAndTheReleaseSaysSo) {
  auto jog = OpenJog();
  jog->Click(kJogServoOn);
  drive_.SetRegister(0x0229, 0x0100);  // the low byte counts
  Clear();
  ASSERT_TRUE(jog->Press(kJogForward));
  EXPECT_EQ(jog->panel->state(), JogPanel::State::Idle);
  EXPECT_EQ(g_JogServoOn.load(), 0);
  EXPECT_TRUE(jog->panel->ButtonEnabled(kJogServoOn));
  EXPECT_TRUE(jog->panel->ButtonEnabled(kJogServoOff)) << "a stop never greys";
  EXPECT_TRUE(Texts().isEmpty());
  ASSERT_TRUE(jog->Release(LetGo::ButtonUp));
  EXPECT_EQ(Texts(), QStringList{U("驱动器已退出点动模式！")});
  // The drive never jogged: only the mode was read.
  EXPECT_EQ(Requests(), (Requests_{Read(0x0229)})) << Describe(Requests());
}

TEST_F(MotionPagesTest, JogPressesRefusedByTheirLocksWriteNoCommandButStillStop) {
  struct Case {
    const char* name;
    // Points at the global flag that the row raises and lowers again.
    std::atomic<int>* flag;
    const char* says;
  };
  const Case cases[] = {
      {"scope", &g_ScopeRunning, "请先停止示波器！"},
      {"io force", &g_IoForceMode, "请先退出IO强制模式！"},
      {"fault", &g_DriveFault, "驱动器故障！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto jog = OpenJog();
    jog->Click(kJogServoOn);
    // Raised only after Servo ON, so that it is the press that meets the lock.
    c.flag->store(1);
    Clear();
    ASSERT_TRUE(jog->Press(kJogReverse));
    EXPECT_EQ(Texts(), QStringList{U(c.says)});
    ASSERT_TRUE(jog->Release(LetGo::ButtonUp));
    // The mode read comes before the locks, so it goes out even for a refused press. Speed and
    // command word are missing, yet the release writes its 0.
    EXPECT_EQ(Requests(), (Requests_{Read(0x0229), Write(0x0063, 0)})) << Describe(Requests());
    c.flag->store(0);
  }
}

// Goes backwards through the order of checks: the speed in the edit comes first, then the drive
// status, then the write. A failure at one step sends nothing of the steps after it.
TEST_F(MotionPagesTest, JogServoOnChecksInOrderAndAFailedWriteLeavesTheServoFree) {
  auto jog = OpenJog();
  drive_.SetRegister(0x03B0, 0x0040);
  jog->Click(kJogServoOn);
  EXPECT_EQ(Texts(), QStringList{U("驱动器故障！")});
  EXPECT_EQ(Requests(), (Requests_{Read(0x03B0)}));
  EXPECT_EQ(jog->panel->state(), JogPanel::State::Idle);

  drive_.SetRegister(0x03B0, 0);
  drive_.RefuseWrites(0x0063, 4);
  Clear();
  jog->Click(kJogServoOn);
  EXPECT_EQ(jog->panel->state(), JogPanel::State::Idle);
  EXPECT_EQ(g_JogServoOn.load(), 0);
  drive_.RefuseWrites(0x0063, 0);

  // An out-of-range speed in the edit ends Servo ON silently, the edit showing 0.
  Clear();
  // No FocusLost here: the click itself has to take up the entry. 30001 is one above the limit,
  // and since the speed is checked before the status read, not a single request goes out.
  jog->page->SetText(kJogSpeedEdit, QStringLiteral("30001"));
  jog->Click(kJogServoOn);
  EXPECT_EQ(jog->page->Text(kJogSpeedEdit), QStringLiteral("0"));
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Texts().isEmpty());
}

// Each line gives the text typed, the text shown afterwards and the message. A rejected entry goes
// back to the last accepted 250, an empty one does so without a message, and leading zeros are
// dropped.
TEST_F(MotionPagesTest, JogSpeedEntries) {
  auto jog = OpenJog();
  ExpectEntry(*jog->page, kJogSpeedEdit, "00250", "250", nullptr);
  ExpectEntry(*jog->page, kJogSpeedEdit, "30001", "250", "输入值超限，请输入0～30000的数据！");
  ExpectEntry(*jog->page, kJogSpeedEdit, "-5", "250", "输入值超限，请输入0～30000的数据！");
  ExpectEntry(*jog->page, kJogSpeedEdit, "abc", "250", "输入值超限，请输入0～30000的数据！");
  ExpectEntry(*jog->page, kJogSpeedEdit, "", "250", nullptr);
  EXPECT_EQ(g_JogSpeed.get(), 250);
}

// --- ownership between the pages ---

TEST_F(MotionPagesTest, EachPagesServoOnIsRefusedWhileTheOtherHoldsIt) {
  testsupport::ManualClock jogClock;
  auto jog = OpenJog(&jogClock);
  auto home = OpenHome();
  // With Po004 at 1 the home page's ServO ON makes the three requests waited for below.
  drive_.SetRegister(0x0004, 1);
  HomeServoOn(*home, 3);
  ASSERT_EQ(home->panel->state(), HomeReturnPanel::State::On);
  Clear();
  jog->Click(kJogServoOn);
  EXPECT_EQ(Texts(), QStringList{U("请关闭原点回归模块的'伺服ON'状态！")});
  // The lock refuses ahead of the status read, so not even that reaches the drive.
  EXPECT_TRUE(Requests().empty());
  home->Click(kHomeServoOff);
  ASSERT_EQ(home->panel->state(), HomeReturnPanel::State::Idle);

  Clear();
  jog->Click(kJogServoOn);
  ASSERT_EQ(jog->panel->state(), JogPanel::State::On);
  home->Click(kHomeServoOn);
  EXPECT_EQ(Texts(), QStringList{U("请关闭点动模块的'伺服ON'状态！")});
  // Both requests come from the jog page; the refused click on the home page added none.
  EXPECT_EQ(Requests(), (Requests_{Read(0x03B0), Write(0x0063, 9)})) << Describe(Requests());
  // The reset clears every holder: both pages may switch on again.
  runtime::ResetRuntimeState();
  g_DriveConnected = 1;
  EXPECT_EQ(g_JogServoOn.load(), 0);
}

// --- home return ---

TEST_F(MotionPagesTest, HomeServoOnWritesPo004OnlyWhenItReadZeroAndPutsItBack) {
  struct Case {
    uint16_t po004;
    // What Servo ON sends and what Servo OFF sends. Off writes Po100 := 0 first and then resets
    // Po004, the latter only when the page itself had set it.
    Requests_ on, off;
  };
  const Case cases[] = {
      {0, {Read(0x03B0), Read(0x0004), Write(0x0004, 1), Write(0x0064, 1)}, {Write(0x0064, 0), Write(0x0004, 0)}},
      {1, {Read(0x03B0), Read(0x0004), Write(0x0064, 1)}, {Write(0x0064, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.po004);
    drive_.SetRegister(0x0004, c.po004);
    auto home = OpenHome();
    Clear();
    // The length of the expected list is also the number of requests to wait for: four with Po004
    // at 0, three with it at 1.
    HomeServoOn(*home, c.on.size());
    EXPECT_EQ(Requests(), c.on) << Describe(Requests());
    EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::On);
    EXPECT_EQ(home->panel->StatusText(kHomeServoText), U("伺服ON"));
    EXPECT_EQ(g_HomingServoOn.load(), 1);
    Clear();
    home->Click(kHomeServoOff);
    EXPECT_EQ(Requests(), c.off) << Describe(Requests());
    EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::Idle);
    EXPECT_EQ(g_HomingServoOn.load(), 0);
  }
}

TEST_F(MotionPagesTest, HomingRunsUntilTheDriveSaysHomedAndKeepsTheServo) {
  struct Case {
    uint16_t po505;
    Requests_ start;
  };
  const Case cases[] = {
      {1, {Read(0x01F9), Write(0x007D, 3)}},
      {0, {Read(0x01F9), Write(0x01F9, 1), Write(0x007D, 3), Write(0x01F9, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.po505);
    drive_.SetRegister(0x0004, 1);
    drive_.SetRegister(0x03B0, 0);
    drive_.SetRegister(0x01F9, c.po505);
    auto home = OpenHome();
    HomeServoOn(*home, 3);
    Clear();
    home->Click(kHomeStart);
    EXPECT_EQ(Requests(), c.start) << Describe(Requests());
    EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::Homing);
    EXPECT_EQ(home->panel->StatusText(kHomeStateText), U("正在寻找原点！"));
    EXPECT_EQ(g_HomingRunning.load(), 1);
    EXPECT_FALSE(home->panel->ButtonEnabled(kHomeOrigin));
    Clear();
    // The status is still 0 at the first poll, so the run goes on. The bit 0x1000 set for the
    // second poll is what ends it as found.
    Tick(home->panel->queue(), kHomingPoll);
    drive_.SetRegister(0x03B0, 0x1000);
    Tick(home->panel->queue(), kHomingPoll);
    EXPECT_EQ(Requests(), (Requests_{Read(0x03B0), Read(0x03B0)})) << Describe(Requests());
    EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::Complete);
    EXPECT_EQ(home->panel->StatusText(kHomeStateText), U("原点已找到！"));
    // The run stays on record until Servo OFF: jog still refuses.
    EXPECT_EQ(g_HomingRunning.load(), 1);
    EXPECT_EQ(g_HomingServoOn.load(), 1);
    EXPECT_FALSE(home->panel->ButtonEnabled(kHomeStart));
    Clear();
    // Time passes with no further read: finding the origin also ended the polling, though the
    // servo stays on.
    clock_.Advance(5s);
    ASSERT_TRUE(home->panel->queue().Flush());
    EXPECT_TRUE(Requests().empty()) << Describe(Requests());
    home->Click(kHomeServoOff);
    EXPECT_EQ(g_HomingRunning.load(), 0);
    EXPECT_EQ(home->panel->StatusText(kHomeStateText), U("未开始寻找原点!"));
  }
}

// After a fault the servo goes off with Po100 and Po004 both written back; after a failed read
// only Po100 := 0 is sent. In 0x1040 the origin bit is set too, but the fault wins. A refused
// Po100 adds a second message, and the run and the ownership end all the same.
TEST_F(MotionPagesTest, AHomingPollThatEndsTheRunSaysWhyAndSwitchesTheServoOff) {
  struct Case {
    const char* name;
    uint16_t status;
    bool readFails;
    bool po100Fails;
    Requests_ expected;
    QStringList says;
  };
  const Case cases[] = {
      {"fault", 0x1040, false, false, {Read(0x03B0), Write(0x0064, 0), Write(0x0004, 0)}, {U("驱动器故障！")}},
      {"read failed", 0, true, false, {Read(0x03B0), Write(0x0064, 0)}, {U("通讯错误，请检查！")}},
      {"read and Po100 failed",
       0,
       true,
       true,
       {Read(0x03B0), Write(0x0064, 0)},
       {U("通讯错误，请检查！"), U("伺服OFF失败，驱动器可能仍处于使能状态！")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x0004, 0);
    drive_.SetRegister(0x03B0, 0);
    // Lifts a refusal an earlier row may have left, since Servo ON writes this register as well.
    drive_.RefuseWrites(0x0064, 0);
    auto home = OpenHome();
    HomeServoOn(*home, 4);
    home->Click(kHomeStart);
    drive_.SetRegister(0x03B0, c.status);
    Clear();
    // Both failures are set up after the run has started, so they meet the poll and its servo-off
    // and not the switch-on.
    if (c.readFails) drive_.ExceptionNext(4);
    if (c.po100Fails) drive_.RefuseWrites(0x0064, 4);
    Tick(home->panel->queue(), kHomingPoll);
    // The tick alone is not enough: the test also waits for the panel to take in the poll's
    // result, which sets the final state.
    ASSERT_TRUE(home->Settled());
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
    EXPECT_EQ(Texts(), c.says) << Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::Idle);
    EXPECT_EQ(g_HomingRunning.load(), 0);
    EXPECT_EQ(g_HomingServoOn.load(), 0);
  }
}

// The safety servo-off of a homing poll is a stop: a poll whose read the
// gate refuses because the program leaves still switches the servo off
// (only stops go out then), and the run ends.
TEST_F(MotionPagesTest, TheHomingPollsSafetyServoOffGoesOutAsAStopWhileTheProgramLeaves) {
  // At 1 the page does not set Po004, so its servo-off is the single write of Po100.
  drive_.SetRegister(0x0004, 1);
  auto home = OpenHome();
  HomeServoOn(*home, 3);
  ASSERT_EQ(home->panel->state(), HomeReturnPanel::State::On);
  home->Click(kHomeStart);
  ASSERT_EQ(home->panel->state(), HomeReturnPanel::State::Homing);
  Clear();
  // From here the gate lets only stops through. The poll's read is refused and not recorded, so
  // the list below holds the servo-off alone.
  drive::DriveSequence::Instance().Leave();
  Tick(home->panel->queue(), kHomingPoll);
  ASSERT_TRUE(home->Settled());
  drive::WaitForStops();
  EXPECT_EQ(Requests(), (Requests_{Write(0x0064, 0)})) << Describe(Requests());
  EXPECT_EQ(drive_.Register(0x0064), 0);
  EXPECT_EQ(home->panel->state(), HomeReturnPanel::State::Idle);
  EXPECT_EQ(g_HomingRunning.load(), 0);
  // Leave acts on the instance shared by the whole process; without Stay the requests of later
  // tests would be refused too.
  drive::DriveSequence::Instance().Stay();
}

TEST_F(MotionPagesTest, ClosingTheHomePageSwitchesTheServoOffInEveryState) {
  struct Case {
    const char* name;
    uint16_t po004;
    // A value of -1 means Servo ON was pressed and its writes are out, but the page is still in
    // its pause.
    int clicks;  // 0 idle, 1 servo on, 2 homing
    Requests_ expected;
  };
  const Case cases[] = {
      {"idle", 0, 0, {}},
      {"servo on, Po004 set by the page", 0, 1, {Write(0x0064, 0), Write(0x0004, 0)}},
      {"servo on, Po004 already 1", 1, 1, {Write(0x0064, 0)}},
      {"homing", 0, 2, {Write(0x0064, 0), Write(0x0004, 0)}},
      // Closed right after the switch-on writes, while the page still waits
      // out their pause: the servo is on though the page does not know yet.
      {"servo on still on its way", 0, -1, {Write(0x0064, 0), Write(0x0004, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x0004, c.po004);
    auto home = OpenHome();
    if (c.clicks >= 1) HomeServoOn(*home, c.po004 == 0 ? 4 : 3);
    if (c.clicks >= 2) home->Click(kHomeStart);
    if (c.clicks < 0) {
      home->panel->Pressed(kHomeServoOn);
      // Waits for the Po100 write as the last request, the moment when the drive is enabled and
      // the page does not show it yet.
      ASSERT_TRUE(ServeUntil([&] {
        const Requests_ sent = Requests();
        return !sent.empty() && sent.back() == Write(0x0064, 1);
      }));
    }
    Clear();
    if (c.clicks < 0) {
      // The close waits for the pause on the clock: another thread moves it.
      std::atomic<bool> closed{false};
      // Close blocks this thread until the pause is over, and the hand-moved clock would stand
      // still meanwhile.
      std::thread mover([&] {
        while (!closed) {
          clock_.Advance(10ms);
          std::this_thread::yield();
        }
      });
      home->Close();
      // Set only after Close has returned, then joined, so the clock keeps moving for as long as
      // the close may wait and the thread ends before `closed` goes out of scope.
      closed = true;
      mover.join();
    } else {
      home->Close();
    }
    // Moved on before the comparison so that a poll surviving the close would show up as an extra
    // read.
    clock_.Advance(5s);
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
    EXPECT_EQ(g_HomingServoOn.load(), 0);
    EXPECT_EQ(g_HomingRunning.load(), 0);
  }
}

// Works on an idle page: no Servo ON comes first and no status is read. The two writes go out in
// this order and are followed by one message; with the oscilloscope running neither is sent.
TEST_F(MotionPagesTest, TheMechanicalOriginIsOneWriteEachAndSaysItWorked) {
  auto home = OpenHome();
  Clear();
  home->Click(kHomeOrigin);
  EXPECT_EQ(Requests(), (Requests_{Write(0x0350, 1), Write(0x0349, 1)})) << Describe(Requests());
  EXPECT_EQ(Texts(), QStringList{U("机械原点设置成功！")});
  Clear();
  g_ScopeRunning = 1;
  home->Click(kHomeOrigin);
  EXPECT_EQ(Texts(), QStringList{U("请先停止示波器！")});
  EXPECT_TRUE(Requests().empty());
}

// --- home-return parameters ---

struct HomeDownloadCase {
  const char* name;
  uint16_t model;
  const char* po123;
  const char* po124;  // model 2 only
  Requests_ expected;
};

// The same selections are packed in two ways: the digits 1, 3, 2, 1 go out as hex 0x1321 on model
// 1 and as decimal 1321 on model 2. On model 1, Po123 is a 32-bit value with the low word first,
// so -2 becomes 0xFFFE at 0x007B and 0xFFFF at 0x007C. On model 2, -5 is the one word 0xFFFB, and
// 0x007C carries Po124 instead.
TEST_F(MotionPagesTest, HomeDownloadWritesEachRegisterInItsOrderPerModel) {
  const HomeDownloadCase cases[] = {
      {"model 1", 1, "-2", nullptr,
       {Read(0x01F9), Write(0x01F9, 0), Write(0x0077, 0x1321), Write(0x007D, 2), Write(0x0078, 500),
        Write(0x0079, 200), Write(0x007A, 0), Write(0x007B, 0xFFFE), Write(0x007C, 0xFFFF), Write(0x0080, 100),
        Write(0x0081, 10000), Write(0x01F9, 1)}},
      {"model 2", 2, "-5", "7",
       {Read(0x01F9), Write(0x01F9, 0), Write(0x0077, 1321), Write(0x007D, 2), Write(0x0078, 500),
        Write(0x0079, 200), Write(0x007A, 0), Write(0x007B, 0xFFFB), Write(0x007C, 7), Write(0x0080, 100),
        Write(0x01F9, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewServoProject(c.model);
    // At 1, so that the download has to switch Po505 to 0 before its first parameter and back to 1
    // after the last.
    drive_.SetRegister(0x01F9, 1);
    auto page = Open("CSORFormView");
    page->Select(2142, 1);
    page->Select(2143, 2);
    page->Select(2144, 3);
    page->Select(2146, 1);
    page->Select(2152, 2);
    page->SetText(2149, U(c.po123));
    page->FocusLost();
    // The field 2492 is filled on model 2 only, where Po124 is an entry of its own.
    if (c.po124) page->SetText(2492, U(c.po124));
    page->FocusLost();
    Clear();
    EXPECT_EQ(page->Download(pages::CurrentLockFacts()), pages::Outcome::Done);
    EXPECT_EQ(Requests(), c.expected) << Describe(Requests());
    EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  }
}

TEST_F(MotionPagesTest, HomeUploadReadsElevenRegistersAndShowsSignedValues) {
  struct Case {
    uint16_t model;
    // Eleven words from 0x0077 on, so the index gives the register: index 3 is 0x007A (30), index
    // 6 is 0x007D (3) and index 10 is 0x0081. No check below looks at the two 9s, at 0x007E and
    // 0x007F.
    std::vector<uint16_t> words;
    const char* po123;
    const char* po124;
    // The second digit from the right of the first word, 2 both in 0x1321 read as hex and in 1321
    // read as decimal.
    int digitB;
  };
  const Case cases[] = {
      {1, {0x1321, 500, 200, 30, 0xFFFE, 0xFFFF, 3, 9, 9, 100, 12000}, "-2", nullptr, 2},
      {2, {1321, 500, 200, 30, 0xFFFB, 0x0007, 3, 9, 9, 100, 12000}, "-5", "7", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    NewServoProject(c.model);
    drive_.SetRegisters(0x0077, c.words);
    auto page = Open("CSORFormView");
    Clear();
    EXPECT_EQ(page->Upload(pages::CurrentLockFacts()), pages::Outcome::Done);
    EXPECT_EQ(Requests(), (Requests_{Read(0x0077, 11)})) << Describe(Requests());
    EXPECT_EQ(page->Text(2149), U(c.po123));
    if (c.po124) {
      EXPECT_EQ(page->Text(2492), U(c.po124));
    }
    EXPECT_EQ(page->Value(2143), c.digitB);
    EXPECT_EQ(page->Value(2152), 3);
    EXPECT_EQ(page->Value(2148), 30);
    // Model 2 has no such field although the word at 0x0081 is read there too; the block has the
    // same length for both models.
    EXPECT_EQ(page->Has(2151), c.model != 2);
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

// On model 1 the limits of Po123 are symmetric, so -2147483648 is refused though 32 bits could
// hold it. Model 2 narrows them to 32000 either way, in line with the point where the signed
// display turns negative. An entry out of range goes back to the value before it.
TEST_F(MotionPagesTest, HomeEntriesKeepTheirRangesPerModel) {
  auto page = Open("CSORFormView");
  ExpectEntry(*page, 2149, "-2147483648", "0", "Po123的输入值超限，请输入-2147483647～2147483647的数据！");
  ExpectEntry(*page, 2149, "-2147483647", "-2147483647", nullptr);
  ExpectEntry(*page, 2149, "-0007", "-7", nullptr);
  ExpectEntry(*page, 2150, "0", "100", "Po128的输入值超限，请输入1～30000的数据！");
  ExpectEntry(*page, 2151, "9", "10000", "Po129的输入值超限，请输入10～65535的数据！");
  ExpectEntry(*page, 2145, "", "500", nullptr);
  // The ranges follow the project's model, so a page is opened anew after the change.
  NewServoProject(2);
  auto model2 = Open("CSORFormView");
  ExpectEntry(*model2, 2149, "-32001", "0", "Po123的输入值超限，请输入-32000～32000的数据！");
  ExpectEntry(*model2, 2492, "-32000", "-32000", nullptr);
  EXPECT_FALSE(model2->Has(2151));
}

TEST_F(MotionPagesTest, HomeDownloadRefusesAnEmptyEntryBeforeTheDrive) {
  auto page = Open("CSORFormView");
  // No FocusLost follows, which would have put the old value back. The field is therefore still
  // empty when Download checks it, ahead of its first request.
  page->SetText(2147, QString());
  Clear();
  EXPECT_NE(page->Download(pages::CurrentLockFacts()), pages::Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("输入值不能为空!")});
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
