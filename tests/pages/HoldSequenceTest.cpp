// The press-and-hold sequence: every way of letting go runs the release job
// exactly once per press, off the UI thread; a release asked for while the
// press's request is on the line goes as a stop right after the press ends
// (what the press does is never cut, its outcome is told) and is never
// dropped; a press is refused until
// the earlier press's release finished, while an owed press (one its owner
// refused) runs only its release; outcomes are told press before release;
// closing (Close or the destructor) runs the pending release before it
// returns.
#include "pages/engine/model/HoldSequence.h"

#include "core/DriveSequence.h"

#include "support/ServeUntil.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using hold::LetGo;
using pages::HoldSequence;
using HoldStep = HoldSequence::Outcome::Step;

// What the jobs did, in order, with the thread each ran on.
struct HoldJobLog {
  std::mutex mutex;
  std::vector<std::string> steps;
  std::vector<std::thread::id> threads;
  void Add(const std::string& step) {
    std::lock_guard lock(mutex);
    steps.push_back(step);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Steps() {
    std::lock_guard lock(mutex);
    return steps;
  }
  int Count(const std::string& step) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& s : steps) n += s == step ? 1 : 0;
    return n;
  }
};

// A sequence whose outcomes are recorded, and jobs that log themselves. The
// press job can be held in flight until the test opens its gate.
struct HoldFixture {
  HoldJobLog log;
  std::vector<HoldSequence::Outcome> told;
  std::unique_ptr<HoldSequence> seq =
      std::make_unique<HoldSequence>([this](const HoldSequence::Outcome& o) { told.push_back(o); });

  std::promise<void> started;
  std::promise<void> gate;
  std::shared_future<void> gateOpen = gate.get_future().share();

  // A press whose job returns `pressResult` and, when `gated`, keeps its
  // request on the line until the gate opens, then makes a second request
  // (which its release lets go first); the release job takes the line for
  // its own request.
  bool Press(bool gated = false, int pressResult = 0) {
    press = drive::DriveSequence::Instance().WorkTag("hold");
    return seq->Press(
        [this, gated, pressResult] {
          log.Add("press begins");
          {
            const drive::Turn onLine = drive::DriveSequence::Instance().Enter();
            if (gated) {
              started.set_value();
              gateOpen.wait();
            }
          }
          log.Add("press ends");
          if (!drive::DriveSequence::Instance().Enter()) log.Add("press cut");
          return pressResult;
        },
        [this] {
          const drive::Turn onLine = drive::DriveSequence::Instance().Enter();
          log.Add("release");
          return 5;
        },
        press);
  }
  drive::SequenceTag press;
  bool ServeUntilTold(std::size_t n) {
    return ServeUntil([&] { return told.size() >= n; });
  }
};

struct LetGoRow {
  const char* name;
  std::function<void(HoldFixture&)> letGo;
  LetGo why;
  bool told;  // the destructor tells no outcome
};

class HoldSequenceLetGo : public ::testing::TestWithParam<LetGoRow> {};

TEST_P(HoldSequenceLetGo, RunsTheReleaseOnceOffTheUiThread) {
  const LetGoRow& row = GetParam();
  HoldFixture f;
  ASSERT_TRUE(f.Press());
  ASSERT_TRUE(f.ServeUntilTold(1));
  EXPECT_TRUE(f.seq->held());
  EXPECT_EQ(f.log.Count("release"), 0);

  row.letGo(f);
  if (f.seq) {
    ASSERT_TRUE(f.ServeUntilTold(2));
  }
  EXPECT_EQ(f.log.Steps(), (std::vector<std::string>{"press begins", "press ends", "release"}));
  for (std::thread::id t : f.log.threads) EXPECT_NE(t, std::this_thread::get_id());
  if (row.told) {
    ASSERT_EQ(f.told.size(), 2u);
    EXPECT_EQ(f.told[1].step, HoldStep::Release);
    EXPECT_EQ(f.told[1].why, row.why);
    EXPECT_EQ(f.told[1].result, 5);
  } else {
    EXPECT_EQ(f.told.size(), 1u);
  }

  // Every other way of letting go afterwards finds nothing to release.
  if (f.seq) {
    for (LetGo other : {LetGo::ButtonUp, LetGo::GrabLost, LetGo::FocusLost, LetGo::Hidden, LetGo::Disabled})
      EXPECT_FALSE(f.seq->Release(other)) << hold::LetGoName(other);
    f.seq->Close();
    EXPECT_FALSE(f.seq->busy());
  }
  EXPECT_EQ(f.log.Count("release"), 1);
  EXPECT_EQ(f.told.size(), row.told ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HoldSequenceLetGo,
    ::testing::Values(
        LetGoRow{"ButtonUp", [](HoldFixture& f) { EXPECT_TRUE(f.seq->Release(LetGo::ButtonUp)); }, LetGo::ButtonUp,
                 true},
        LetGoRow{"GrabLost", [](HoldFixture& f) { EXPECT_TRUE(f.seq->Release(LetGo::GrabLost)); }, LetGo::GrabLost,
                 true},
        LetGoRow{"FocusLost", [](HoldFixture& f) { EXPECT_TRUE(f.seq->Release(LetGo::FocusLost)); },
                 LetGo::FocusLost, true},
        LetGoRow{"Hidden", [](HoldFixture& f) { EXPECT_TRUE(f.seq->Release(LetGo::Hidden)); }, LetGo::Hidden, true},
        // Close and the destructor return only once the release ran.
        LetGoRow{"Close",
                 [](HoldFixture& f) {
                   f.seq->Close();
                   EXPECT_EQ(f.log.Count("release"), 1);
                   EXPECT_EQ(f.told.size(), 2u);
                 },
                 LetGo::Closed, true},
        LetGoRow{"Destroyed",
                 [](HoldFixture& f) {
                   f.seq.reset();
                   EXPECT_EQ(f.log.Count("release"), 1);
                 },
                 LetGo::Closed, false}),
    [](const ::testing::TestParamInfo<LetGoRow>& info) { return std::string(info.param.name); });

TEST(HoldSequence, AReleaseDuringThePressGoesRightAfterThePressEnds) {
  HoldFixture f;
  ASSERT_TRUE(f.Press(/*gated=*/true, /*pressResult=*/32));
  f.started.get_future().wait();  // the press's write is on the line

  EXPECT_TRUE(f.seq->Release(LetGo::ButtonUp));
  EXPECT_FALSE(f.seq->Release(LetGo::GrabLost));  // a second way of letting go of the same press
  EXPECT_FALSE(f.press.Cut()) << "the press runs to its end";
  // Refused while the first press's release has not run: nothing queued.
  EXPECT_FALSE(f.Press());
  EXPECT_EQ(f.log.Steps(), (std::vector<std::string>{"press begins"}));

  f.gate.set_value();
  ASSERT_TRUE(f.ServeUntilTold(2));
  // The press's second request goes (a quick click's press tells its own
  // refusal), then the release's, never the other way round.
  EXPECT_EQ(f.log.Steps(), (std::vector<std::string>{"press begins", "press ends", "release"}));
  ASSERT_EQ(f.told.size(), 2u);
  EXPECT_EQ(f.told[0].step, HoldStep::Press);
  EXPECT_EQ(f.told[0].result, 32);
  EXPECT_TRUE(f.told[0].releasing);
  EXPECT_EQ(f.told[1].step, HoldStep::Release);
  EXPECT_EQ(f.told[1].why, LetGo::ButtonUp);
  EXPECT_FALSE(f.seq->busy());

  // Once the release finished, the next press is taken and runs its own pair.
  HoldJobLog next;
  ASSERT_TRUE(f.seq->Press([&] { next.Add("press"); return 0; }, [&] { next.Add("release"); return 0; }));
  EXPECT_FALSE(f.seq->Press({}, {}));
  ASSERT_TRUE(f.ServeUntilTold(3));
  EXPECT_FALSE(f.told[2].releasing);
  EXPECT_TRUE(f.seq->Release(LetGo::Hidden));
  ASSERT_TRUE(f.ServeUntilTold(4));
  EXPECT_EQ(next.Steps(), (std::vector<std::string>{"press", "release"}));
}

TEST(HoldSequence, AnOwedPressRunsOnlyItsReleaseAndIsToldInOrder) {
  HoldFixture f;
  const auto owed = [&f] {
    const drive::Turn onLine = drive::DriveSequence::Instance().Enter();
    f.log.Add("owed release");
    return 7;
  };
  ASSERT_TRUE(f.Press(/*gated=*/true));
  f.started.get_future().wait();
  // Nothing is owed while a press is held.
  EXPECT_FALSE(f.seq->Owe(owed));
  EXPECT_TRUE(f.seq->Release(LetGo::ButtonUp));
  // The earlier release waits behind the press: a press is refused, a
  // stop is owed and held.
  EXPECT_FALSE(f.Press());
  ASSERT_TRUE(f.seq->Owe(owed));
  EXPECT_TRUE(f.seq->held());
  EXPECT_FALSE(f.seq->Owe(owed));
  EXPECT_TRUE(f.seq->Release(LetGo::GrabLost));
  EXPECT_FALSE(f.seq->Release(LetGo::ButtonUp));

  f.gate.set_value();
  ASSERT_TRUE(f.ServeUntilTold(3));
  // Both stops after the press's request on the line, in the order sent.
  std::vector<std::string> steps = f.log.Steps();
  std::erase(steps, std::string("press cut"));
  EXPECT_EQ(steps, (std::vector<std::string>{"press begins", "press ends", "release", "owed release"}));
  ASSERT_EQ(f.told.size(), 3u);
  EXPECT_EQ(f.told[0].step, HoldStep::Press);
  EXPECT_EQ(f.told[1].step, HoldStep::Release);
  EXPECT_EQ(f.told[1].why, LetGo::ButtonUp);
  EXPECT_EQ(f.told[2].step, HoldStep::Release);
  EXPECT_EQ(f.told[2].why, LetGo::GrabLost);
  EXPECT_EQ(f.told[2].result, 7);
  EXPECT_FALSE(f.seq->busy());

  // Owed on an idle sequence and closed: the release runs before Close returns.
  ASSERT_TRUE(f.seq->Owe(owed));
  f.seq->Close();
  EXPECT_EQ(f.log.Count("owed release"), 2);
  EXPECT_EQ(f.told.back().why, LetGo::Closed);
  EXPECT_FALSE(f.seq->Owe(owed));
}

TEST(HoldSequence, CloseWithThePressInFlightRunsTheReleaseBeforeItReturns) {
  HoldFixture f;
  ASSERT_TRUE(f.Press(/*gated=*/true));
  f.started.get_future().wait();
  // The press's write comes back only once Close waits: Close serves the
  // UI thread's events meanwhile, or this timer would never fire.
  QTimer::singleShot(0, [&] { f.gate.set_value(); });
  f.seq->Close();
  std::vector<std::string> steps = f.log.Steps();
  std::erase(steps, std::string("press cut"));
  EXPECT_EQ(steps, (std::vector<std::string>{"press begins", "press ends", "release"}));
  ASSERT_EQ(f.told.size(), 2u);
  EXPECT_EQ(f.told[1].why, LetGo::Closed);
  EXPECT_FALSE(f.Press());
  EXPECT_FALSE(f.seq->Release(LetGo::ButtonUp));
}

TEST(HoldSequence, NothingToReleaseWithoutAPress) {
  HoldFixture f;
  EXPECT_FALSE(f.seq->Release(LetGo::ButtonUp));
  f.seq->Close();
  EXPECT_TRUE(f.log.Steps().empty());
  EXPECT_TRUE(f.told.empty());
}

}  // namespace
