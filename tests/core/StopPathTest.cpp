// The one stop path: a stop is sent whatever runs, its exchanges run on the
// stop line (never the caller's thread, never behind the owner's work), in
// the order the stops were sent, and hand back on the owner's thread; it
// cuts the running sequence (a stop button) or only its own press (a
// release, a close-time write), and its owner's polls; an owner that goes
// waits until its stops are out and hears nothing of them afterwards.
#include "core/StopPath.h"

#include "core/DriveSequence.h"
#include "platform/MessageService.h"
#include "support/BoxHook.h"
#include "support/ServeUntil.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using drive::DriveSequence;
using drive::StopDelivery;
using drive::StopPath;

class StopPathTest : public ::testing::Test {
 protected:
  void SetUp() override { DriveSequence::Instance().ResetForTests(); }
  void TearDown() override {
    drive::WaitForStops();
    ASSERT_TRUE(ServeUntil([] { return !DriveSequence::Instance().Busy(); }));
    DriveSequence::Instance().ResetForTests();
  }
  DriveSequence& owner = DriveSequence::Instance();
};

bool OnUiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

TEST_F(StopPathTest, StopsRunOffTheCallersThreadInTheOrderSentAndHandBackThere) {
  StopPath a, b;
  std::mutex m;
  std::vector<std::string> ran, handed;
  std::atomic<bool> anyOnUi{false};
  auto order = [&](StopPath& path, const std::string& name) {
    path.Send({"stop", [&, name]() -> StopDelivery {
                 if (OnUiThread()) anyOnUi = true;
                 {
                   std::lock_guard lock(m);
                   ran.push_back(name);
                 }
                 return [&, name] {
                   EXPECT_TRUE(OnUiThread());
                   handed.push_back(name);
                 };
               }});
  };
  order(a, "a1");
  order(b, "b1");
  order(a, "a2");
  EXPECT_TRUE(a.Pending());
  EXPECT_TRUE(owner.Busy()) << "a stop keeps the drive sequence until it was handed back";
  a.Flush();
  b.Flush();
  EXPECT_FALSE(anyOnUi.load());
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b1", "a2"}));
  EXPECT_EQ(handed, (std::vector<std::string>{"a1", "b1", "a2"}));
  EXPECT_FALSE(a.Pending());
  ASSERT_TRUE(ServeUntil([&] { return !owner.Busy(); }));
}

// A stop button cuts the sequence running in the program short; a release
// or a close-time write cuts only the work it names (its press); none is
// refused, not while the program leaves, nor while another stop is out.
TEST_F(StopPathTest, AStopIsNeverRefusedAndCutsWhatItSays) {
  struct Row {
    const char* what;
    bool stopPress;
    bool leaving;
    bool runningCut;
    bool pressCut;
  };
  const Row rows[] = {
      {"stop button", true, false, true, false},
      {"release", false, false, false, true},
      {"close-time write while leaving", false, true, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    owner.ResetForTests();
    drive::Sequence running = owner.TryAcquire("upload");
    const drive::SequenceTag press = owner.WorkTag("press");
    if (r.leaving) {
      owner.Leave();
      running = drive::Sequence();
    }
    StopPath path;
    std::atomic<bool> passed{false};
    path.Send({r.what, [&]() -> StopDelivery {
                 passed = static_cast<bool>(owner.Enter());
                 return {};
               },
               r.stopPress, r.stopPress ? drive::SequenceTag() : press});
    path.Flush();
    EXPECT_TRUE(passed.load());
    if (!r.leaving) EXPECT_EQ(running.Cut(), r.runningCut);
    EXPECT_EQ(press.Cut(), r.pressCut);
    owner.Stay();
  }
}

// The owner's poll under way is cut short by its stop (its next requests
// are refused and its result dropped), and so is one that starts before
// the stop's exchanges ended; another owner's poll goes on.
TEST_F(StopPathTest, AStopCutsItsOwnersPollsButNotAnothers) {
  owner.SetStopWaitMs(60000);
  StopPath mine, theirs;
  std::atomic<int> stage{0};
  std::atomic<bool> release{false};
  std::optional<int> myResult, theirResult;
  std::atomic<bool> myLater{true}, theirLater{false};
  // Both polls are under way, between two requests.
  std::thread myPoll([&] {
    myResult = mine.Poll([&]() -> std::optional<int> {
      ++stage;
      while (!release.load()) std::this_thread::yield();
      myLater = static_cast<bool>(owner.Enter(drive::Access::Read));
      return 7;
    });
  });
  std::thread theirPoll([&] {
    theirResult = theirs.Poll([&]() -> std::optional<int> {
      ++stage;
      while (!release.load()) std::this_thread::yield();
      theirLater = static_cast<bool>(owner.Enter(drive::Access::Read));
      return 8;
    });
  });
  while (stage.load() < 2) std::this_thread::yield();
  // The stop's exchange lasts until the polls were let go, so a poll that
  // starts meanwhile comes before its end.
  std::atomic<bool> stopMayRun{false};
  mine.Send({"exit", [&]() -> StopDelivery {
               while (!stopMayRun.load()) std::this_thread::yield();
               return {};
             }});
  std::optional<int> lateResult = 0;
  std::thread latePoll([&] { lateResult = mine.Poll([&]() -> std::optional<int> { return 9; }); });
  latePoll.join();
  release = true;
  myPoll.join();
  stopMayRun = true;
  mine.Flush();
  theirPoll.join();
  EXPECT_FALSE(myLater.load()) << "the cut poll's next request is refused";
  EXPECT_FALSE(myResult.has_value()) << "its result dropped";
  EXPECT_FALSE(lateResult.has_value()) << "a poll that started before the stop's exchange ended is cut too";
  EXPECT_TRUE(theirLater.load());
  EXPECT_EQ(theirResult, std::optional<int>(8));
  // After the stop a poll goes on as before.
  EXPECT_EQ(mine.Poll([]() -> std::optional<int> { return 10; }), std::optional<int>(10));
}

// What a stop says shows on the owner's thread once its exchange ran; the
// stop is out until that box was answered, but holds no request back
// meanwhile: a monitor's read made under the box goes at once. An order
// that asks for it is handed back before its box shows (a waiting dialog
// that closes whatever the box says).
TEST_F(StopPathTest, AStopsBoxHoldsNoRequestBack) {
  // A read behind a stop under way waits this long: longer than the test.
  owner.SetStopWaitMs(120000);
  for (const bool handBackFirst : {false, true}) {
    SCOPED_TRACE(handBackFirst ? "handed back first" : "box first");
    testsupport::BoxHook box;
    std::vector<std::string> events;
    std::atomic<bool> monitorPassed{false};
    std::thread monitor;
    box.onBox = [&] {
      events.push_back("box");
      EXPECT_TRUE(owner.Busy()) << "the stop is out until its box is answered";
      monitor = std::thread([&] { monitorPassed = static_cast<bool>(owner.Enter(drive::Access::Read)); });
      EXPECT_TRUE(ServeUntil([&] { return monitorPassed.load(); })) << "a read waited behind the stop's box";
    };
    StopPath path;
    drive::StopOrder order{"stop", [&]() -> StopDelivery {
                             msg::Say(0, QStringLiteral("停机指令已发送！"),
                                      QStringLiteral("The Stop command has been sent!"));
                             return [&] { events.push_back("hand-back"); };
                           }};
    order.handBackFirst = handBackFirst;
    path.Send(std::move(order));
    path.Flush();
    if (monitor.joinable()) monitor.join();
    EXPECT_TRUE(monitorPassed.load());
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("停机指令已发送！")});
    EXPECT_EQ(events, handBackFirst ? (std::vector<std::string>{"hand-back", "box"})
                                    : (std::vector<std::string>{"box", "hand-back"}));
    ASSERT_TRUE(ServeUntil([&] { return !owner.Busy(); }));
  }
}

// An owner that goes waits until its stops reached the drive (their
// exchanges use what it owns) and hears nothing of them afterwards; the
// stops' sequences end all the same.
TEST_F(StopPathTest, AnOwnerThatGoesWaitsForItsStopsAndHearsNothingAfter) {
  std::atomic<bool> letGo{false};
  std::atomic<bool> written{false};
  bool handed = false;
  std::thread later;
  {
    StopPath path;
    path.Send({"servo off", [&]() -> StopDelivery {
                 while (!letGo.load()) std::this_thread::yield();
                 written = true;
                 return [&] { handed = true; };
               },
               false});
    // The stop's write comes out only while the owner already goes.
    later = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      letGo = true;
    });
  }
  later.join();
  EXPECT_TRUE(written.load()) << "the owner went only once its stop was out";
  ASSERT_TRUE(ServeUntil([&] { return !owner.Busy(); }));
  EXPECT_FALSE(handed);
}

}  // namespace
