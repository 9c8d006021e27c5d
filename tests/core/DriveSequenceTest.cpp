#include "core/DriveSequence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using drive::DriveSequence;
using drive::Sequence;

class DriveSequenceTest : public ::testing::Test {
 protected:
  DriveSequence owner;
};

TEST_F(DriveSequenceTest, OneSequenceAtATimeAndItsReleaseLetsTheNextIn) {
  std::vector<bool> heard;
  owner.Listen([&](bool busy) { heard.push_back(busy); });
  EXPECT_FALSE(owner.Busy());
  Sequence a = owner.TryAcquire("upload");
  ASSERT_TRUE(a);
  EXPECT_TRUE(owner.Busy());
  EXPECT_STREQ(owner.Running(), "upload");
  EXPECT_FALSE(owner.TryAcquire("device connect"));  // refused while the upload runs
  EXPECT_STREQ(owner.Running(), "upload");
  a.Release();
  EXPECT_FALSE(owner.Busy());
  {
    Sequence b = owner.TryAcquire("device connect");
    ASSERT_TRUE(b);
    Sequence moved = std::move(b);  // the token moves; one release
    EXPECT_FALSE(b);
    EXPECT_TRUE(owner.Busy());
  }  // released by its destructor
  EXPECT_FALSE(owner.Busy());
  EXPECT_EQ(heard, (std::vector<bool>{true, false, true, false}));
}

TEST_F(DriveSequenceTest, AStopIsNeverRefusedAndCutsTheRunningSequenceShort) {
  Sequence download = owner.TryAcquire("download");
  ASSERT_TRUE(download);
  std::vector<bool> verdicts;
  // The download's requests pass the gate until the stop comes.
  download.Bind([&] { verdicts.push_back(owner.EnterRequest()); })();
  Sequence stop = owner.Stop("stop");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(download.Cut());
  EXPECT_TRUE(owner.Stopping());
  // Its next request is abandoned, unsent; the stop's own go.
  download.Bind([&] { verdicts.push_back(owner.EnterRequest()); })();
  stop.Bind([&] { verdicts.push_back(owner.EnterRequest()); })();
  EXPECT_EQ(verdicts, (std::vector<bool>{true, false, true}));
  // Nothing new starts while either is out.
  EXPECT_FALSE(owner.TryAcquire("run"));
  download.Release();
  EXPECT_TRUE(owner.Busy());
  EXPECT_FALSE(owner.TryAcquire("run"));
  stop.Release();
  EXPECT_FALSE(owner.Busy());
  Sequence next = owner.TryAcquire("run");
  ASSERT_TRUE(next);
  EXPECT_FALSE(next.Cut());  // a cut is the sequence's, not the owner's
  bool passed = false;
  next.Bind([&] { passed = owner.EnterRequest(); })();
  EXPECT_TRUE(passed);
}

// A stop goes to the line next: the requests of a monitor (no sequence)
// and of the running sequence wait at the gate until the stop ended.
TEST_F(DriveSequenceTest, RequestsWaitAtTheGateWhileAStopIsOut) {
  owner.SetStopWaitMs(60000);
  Sequence stop = owner.Stop("stop");
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::string> order;
  std::atomic<bool> monitorAtGate{false};
  std::thread monitor([&] {
    monitorAtGate = true;
    const bool go = owner.EnterRequest();
    std::lock_guard lock(m);
    order.push_back(go ? "monitor" : "monitor abandoned");
    cv.notify_all();
  });
  while (!monitorAtGate) std::this_thread::yield();
  stop.Bind([&] {
    ASSERT_TRUE(owner.EnterRequest());
    std::lock_guard lock(m);
    order.push_back("stop");
  })();
  {
    // The monitor is still held (it can only have gone on after a release).
    std::lock_guard lock(m);
    EXPECT_EQ(order, std::vector<std::string>{"stop"});
  }
  stop.Release();
  monitor.join();
  EXPECT_EQ(order, (std::vector<std::string>{"stop", "monitor"}));
}

TEST_F(DriveSequenceTest, LeavingAbandonsEveryLaterRequestAndRunsTheLeaveHooks) {
  Sequence s = owner.TryAcquire("device connect");
  int hooks = 0;
  const int id = owner.OnLeave([&] { ++hooks; });
  owner.Leave();
  EXPECT_TRUE(owner.LeaveRequested());
  EXPECT_TRUE(s.Cut());
  EXPECT_EQ(hooks, 1);
  bool mine = true;
  s.Bind([&] { mine = owner.EnterRequest(); })();
  EXPECT_FALSE(mine);
  EXPECT_FALSE(owner.EnterRequest());  // a monitor's too
  EXPECT_FALSE(owner.TryAcquire("upload"));
  owner.RemoveLeaveHook(id);
}

// A call that must wait for the owner to be idle (a page's reads when it
// opens) runs at its end, in order, until one takes a sequence.
TEST_F(DriveSequenceTest, CallsWaitingForIdleRunInOrderUntilOneTakesASequence) {
  std::vector<int> ran;
  Sequence held;
  owner.WhenIdle([&] { ran.push_back(0); });  // idle: at once
  EXPECT_EQ(ran, std::vector<int>{0});
  Sequence s = owner.TryAcquire("download");
  owner.WhenIdle([&] { ran.push_back(1); });
  owner.WhenIdle([&] {
    ran.push_back(2);
    held = owner.TryAcquire("page reads");
  });
  owner.WhenIdle([&] { ran.push_back(3); });
  EXPECT_EQ(ran, std::vector<int>{0});
  s.Release();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  ASSERT_TRUE(held);
  held.Release();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
