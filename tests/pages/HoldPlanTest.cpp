// Hold buttons of a page over the fake drive: a press writes its press
// plan's words, its release the release plan's, exactly once per press
// whichever way it ends; a release asked for while the press's request is
// in flight is queued and sent after it; a press refused (by its checks, or
// while an earlier release is on its way) still gets its release plan,
// whose own steps decide what it writes; closing the page with a press held
// sends the release first.
#include "PageTestSupport.h"

#include "pages/engine/model/HoldPlans.h"
#include "support/HookedLink.h"
#include "support/ServeUntil.h"

#include <array>
#include <condition_variable>
#include <mutex>

namespace {

using namespace pages;
using hold::LetGo;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Write;

constexpr int kForward = 21, kReverse = 22, kNoHold = 23, kSpeed = 1291;
constexpr uint16_t kCommand = 0x0063, kSpeedRegister = 0x032D;
constexpr Lock kFaultOnly[] = {Lock::Fault};

// Forward writes the speed, then 6; reverse only 7; each release writes 0
// to a connected drive.
constexpr Step kForwardPress[] = {
    Locks(kFaultOnly),
    Do(Op::Connected),
    Do(Op::CheckRanges),
    Write(Io::Reported, kSpeedRegister, 1, Fail::CommError),
    WriteWord(Io::Reported, kCommand, 6, Fail::CommError),
};
constexpr Step kReversePress[] = {Do(Op::Connected), WriteWord(Io::Reported, kCommand, 7, Fail::CommError)};
constexpr Step kStop[] = {Do(Op::Connected), WriteWord(Io::Reported, kCommand, 0, Fail::CommError)};
constexpr HoldSpec kHolds[] = {
    {kForward, kForwardPress, kStop},
    {kReverse, kReversePress, kStop},
};

// A page of two hold buttons and a speed edit kept by the test.
struct HoldTestPage {
  double speed = 100;
  std::array<Access, 1> access{{{[this] { return speed; }, [this](double v) { speed = v; }}}};
  std::array<ValueSpec, 1> values{
      Edit(kSpeed, "", {}, 0, 0, 30000, {}, Text2{"超限", "out of range"}).Accessed(0).At(kSpeedRegister)};
  PageDescriptor spec;
  std::unique_ptr<SettingPage> page;
  std::vector<PageHolds::Told> told;
  std::unique_ptr<PageHolds> holds;

  HoldTestPage(comm::IRegisterLink* link, std::function<LockFacts()> facts) {
    spec.formClass = "CHoldTestFormView";
    spec.values = values;
    spec.access = access;
    spec.holds = kHolds;
    page = std::make_unique<SettingPage>(spec, 100, link);
    page->Open();
    holds = std::make_unique<PageHolds>(
        *page, [this](const PageHolds::Told& t) { told.push_back(t); }, std::move(facts));
  }
  HoldTestPage(const HoldTestPage&) = delete;
  HoldTestPage& operator=(const HoldTestPage&) = delete;

  int Releases() const {
    int n = 0;
    for (const auto& t : told) n += t.release ? 1 : 0;
    return n;
  }
  bool ServeUntilTold(std::size_t n) {
    return ServeUntil([this, n] { return told.size() >= n; });
  }
};

// Shows each message by calling `shown` (as a modal box runs the events
// of the UI thread) in place of the recorder, until restored.
class BoxPresenter : public msg::IMessagePresenter {
 public:
  explicit BoxPresenter(std::function<void()> shown) : shown_(std::move(shown)), previous_(msg::Presenter()) {
    msg::SetPresenter(this);
  }
  ~BoxPresenter() override { Restore(); }
  BoxPresenter(const BoxPresenter&) = delete;
  BoxPresenter& operator=(const BoxPresenter&) = delete;
  int Present(const msg::Message&) override {
    shown_();
    return 0;
  }
  void Restore() {
    if (msg::Presenter() == this) msg::SetPresenter(previous_);
  }

 private:
  std::function<void()> shown_;
  msg::IMessagePresenter* previous_;
};

class PagesHoldTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
  }
  std::function<LockFacts()> facts_ = [this] { return current_; };
  LockFacts current_ = Facts();
};

TEST_F(PagesHoldTest, EveryWayOfLettingGoSendsTheStopOnce) {
  struct Case {
    LetGo why;
    int button;
    std::vector<pagetest::Request> requests;
  };
  const std::vector<pagetest::Request> forward = {Write(kSpeedRegister, 100), Write(kCommand, 6), Write(kCommand, 0)};
  const std::vector<pagetest::Request> reverse = {Write(kCommand, 7), Write(kCommand, 0)};
  const Case cases[] = {
      {LetGo::ButtonUp, kForward, forward}, {LetGo::GrabLost, kReverse, reverse},
      {LetGo::FocusLost, kForward, forward}, {LetGo::Hidden, kReverse, reverse},
      {LetGo::Disabled, kForward, forward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.why));
    drive_.ClearRequests();
    HoldTestPage p(&link_, facts_);
    ASSERT_TRUE(p.holds->Press(c.button, Facts()));
    EXPECT_EQ(p.holds->button(), c.button);
    // Nothing makes the page busy while held: its values stay live.
    EXPECT_FALSE(p.page->busy());
    ASSERT_TRUE(p.ServeUntilTold(1));
    EXPECT_TRUE(p.holds->held());
    ASSERT_TRUE(p.holds->Release(c.why));
    // Later ways of letting go of the same press send nothing more.
    EXPECT_FALSE(p.holds->Release(LetGo::FocusLost));
    ASSERT_TRUE(p.ServeUntilTold(2));
    p.holds->Close();
    EXPECT_EQ(Describe(Requests()), Describe(c.requests));
    ASSERT_EQ(p.told.size(), 2u);
    EXPECT_FALSE(p.told[0].release);
    EXPECT_EQ(p.told[0].outcome, Outcome::Done);
    EXPECT_TRUE(p.told[1].release);
    EXPECT_EQ(p.told[1].why, c.why);
    EXPECT_EQ(p.told[1].ending, Ending::Written);
    EXPECT_FALSE(p.holds->busy());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
  }
}

TEST_F(PagesHoldTest, ReleaseDuringASlowPressIsQueuedBehindIt) {
  testsupport::GatedLink gate(link_);
  HoldTestPage p(&gate, facts_);
  gate.Arm();
  ASSERT_TRUE(p.holds->Press(kReverse, Facts()));
  gate.WaitUntilHeld();
  ASSERT_TRUE(p.holds->Release(LetGo::ButtonUp));
  // Another press while the stop waits: not taken (no move is queued), but
  // held, and its release queues one more stop behind the first.
  EXPECT_FALSE(p.holds->Press(kForward, Facts()));
  EXPECT_TRUE(p.holds->held());
  EXPECT_EQ(p.holds->button(), kForward);
  EXPECT_FALSE(p.holds->Press(kReverse, Facts()));
  EXPECT_TRUE(Requests().empty());
  ASSERT_TRUE(p.holds->Release(LetGo::GrabLost));
  EXPECT_FALSE(p.holds->Release(LetGo::ButtonUp));
  gate.Open();
  ASSERT_TRUE(p.ServeUntilTold(3));
  EXPECT_EQ(Describe(Requests()), Describe({Write(kCommand, 7), Write(kCommand, 0), Write(kCommand, 0)}));
  EXPECT_FALSE(p.told[0].release);
  EXPECT_EQ(p.told[0].button, kReverse);
  EXPECT_TRUE(p.told[1].release);
  EXPECT_EQ(p.told[1].button, kReverse);
  EXPECT_TRUE(p.told[2].release);
  EXPECT_EQ(p.told[2].button, kForward);
  EXPECT_EQ(p.told[2].why, LetGo::GrabLost);
  EXPECT_EQ(p.Releases(), 2);
  EXPECT_FALSE(p.holds->busy());
  // The next press starts once the stops are out.
  EXPECT_TRUE(p.holds->Press(kForward, Facts()));
  p.holds->Close();
}

TEST_F(PagesHoldTest, ClosingWithAPressHeldSendsTheStopFirst) {
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "destructor" : "Close");
    drive_.ClearRequests();
    HoldTestPage p(&link_, facts_);
    ASSERT_TRUE(p.holds->Press(kReverse, Facts()));
    if (byDestructor) {
      p.holds.reset();
    } else {
      p.holds->Close();
      ASSERT_EQ(p.Releases(), 1);
      EXPECT_EQ(p.told.back().why, LetGo::Closed);
      EXPECT_FALSE(p.holds->Press(kReverse, Facts()));
    }
    // Returned only once the stop was written, and no move after it: the
    // press went first or, cut short by the stop, not at all.
    const std::vector<pagetest::Request> requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(Describe({requests.back()}), Describe({Write(kCommand, 0)}));
    if (requests.size() > 1) {
      EXPECT_EQ(Describe(requests), Describe({Write(kCommand, 7), Write(kCommand, 0)}));
    }
  }
}

// However the press ends, its release plan runs; the plan's connection
// check alone keeps it from writing.
TEST_F(PagesHoldTest, EveryPressGetsItsReleaseWhateverThePressDid) {
  struct Case {
    const char* name;
    int button;
    std::function<void(LockFacts&)> facts;
    int failAt = 0;  // the link fails this operation
    QString speed = QStringLiteral("100");
    bool started = true;  // the press went to the worker
    std::vector<pagetest::Request> requests;
    Ending pressEnding;
    Ending releaseEnding;
    QStringList messages;
  };
  const Case cases[] = {
      {"refused by a lock on the spot", kForward, [](LockFacts& f) { f.driveFault = true; }, 0, QStringLiteral("100"),
       false, {Write(kCommand, 0)}, Ending::Refused, Ending::Written, {""}},
      {"an entry refused on the spot", kForward, nullptr, 0, QStringLiteral("40000"), false, {Write(kCommand, 0)},
       Ending::EntryRefused, Ending::Written, {"out of range"}},
      {"no drive: neither writes", kReverse, [](LockFacts& f) { f.driveConnected = false; }, 0,
       QStringLiteral("100"), true, {}, Ending::NotConnected, Ending::NotConnected,
       {"Please Connect With drive!", "Please Connect With drive!"}},
      {"a failed jog write", kReverse, nullptr, 1, QStringLiteral("100"), true, {Write(kCommand, 0)},
       Ending::OtherFailure, Ending::Written, {"", "Communication Error!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.ClearRequests();
    link_.Reset();
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
    current_ = Facts();
    if (c.facts) c.facts(current_);
    if (c.failAt) link_.FailNextAt(c.failAt, comm::LinkStatus::Unreachable);
    HoldTestPage p(&link_, facts_);
    p.page->SetText(kSpeed, c.speed);
    EXPECT_EQ(p.holds->Press(c.button, current_), c.started);
    // Refused on the spot: told at once, and held until let go.
    if (!c.started) {
      EXPECT_EQ(p.told.size(), 1u);
    }
    EXPECT_TRUE(p.holds->held());
    EXPECT_EQ(p.holds->button(), c.button);
    // Let go once the press went its way (a release before it would cut it
    // short).
    ASSERT_TRUE(p.ServeUntilTold(1));
    ASSERT_TRUE(p.holds->Release(LetGo::ButtonUp));
    ASSERT_TRUE(p.ServeUntilTold(2));
    EXPECT_FALSE(p.told[0].release);
    EXPECT_EQ(p.told[0].ending, c.pressEnding);
    EXPECT_TRUE(p.told[1].release);
    EXPECT_EQ(p.told[1].ending, c.releaseEnding);
    EXPECT_FALSE(p.holds->busy());
    p.holds->Close();
    EXPECT_EQ(Describe(Requests()), Describe(c.requests));
    const QStringList texts = Texts();
    ASSERT_EQ(texts.size(), c.messages.size()) << texts.join(QStringLiteral(" | ")).toStdString();
    for (int i = 0; i < texts.size(); ++i) {
      if (!c.messages[i].isEmpty()) {
        EXPECT_EQ(texts[i], c.messages[i]);
      }
    }
  }
}

// A message the press's checks show on the spot (a modal box takes the
// focus) may let go of the press before it is told: the release is kept
// and runs once the press has gone its way.
TEST_F(PagesHoldTest, ALetGoWhileThePressShowsItsRefusalIsKept) {
  HoldTestPage p(&link_, facts_);
  PageHolds* holds = p.holds.get();
  int letGo = 0;
  // The box is up: the button loses the focus.
  BoxPresenter box([&] {
    EXPECT_TRUE(holds->held());
    EXPECT_EQ(holds->button(), kForward);
    letGo += holds->Release(LetGo::FocusLost) ? 1 : 0;
    EXPECT_FALSE(holds->Release(LetGo::ButtonUp));
  });
  LockFacts fault = Facts();
  fault.driveFault = true;
  EXPECT_FALSE(p.holds->Press(kForward, fault));
  box.Restore();
  EXPECT_EQ(letGo, 1);
  ASSERT_TRUE(p.ServeUntilTold(2));
  EXPECT_EQ(p.told[0].ending, Ending::Refused);
  EXPECT_TRUE(p.told[1].release);
  EXPECT_EQ(p.told[1].why, LetGo::FocusLost);
  EXPECT_FALSE(p.holds->held());
  EXPECT_FALSE(p.holds->busy());
  EXPECT_EQ(Describe(Requests()), Describe({Write(kCommand, 0)}));
}

TEST_F(PagesHoldTest, AButtonWithoutAHoldStartsNothing) {
  HoldTestPage p(&link_, facts_);
  EXPECT_FALSE(p.holds->Press(kNoHold, Facts()));
  EXPECT_FALSE(p.holds->busy());
  EXPECT_TRUE(p.told.empty());
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
