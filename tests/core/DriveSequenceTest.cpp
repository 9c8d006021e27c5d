#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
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

// A link removes its hook as it goes, on any thread, while the window may be
// leaving: the removal waits for a call of the hook under way, so the hook
// never runs on a link that is gone.
TEST_F(DriveSequenceTest, RemovingALeaveHookWaitsForItsCallToEnd) {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  std::vector<std::string> order;
  const int id = owner.OnLeave([&] {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    order.push_back("hook ended");
  });
  std::thread leaver([&] { owner.Leave(); });
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return entered; }));
  }
  std::thread remover([&] {
    owner.RemoveLeaveHook(id);
    std::lock_guard lock(m);
    order.push_back("removed");
  });
  // Time for the removal to come to the hook's call; the order below holds
  // however long it takes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  remover.join();
  leaver.join();
  EXPECT_EQ(order, (std::vector<std::string>{"hook ended", "removed"}));
  owner.Leave();  // the hook is gone: nothing runs
  EXPECT_EQ(order.size(), 2u);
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

// A tag names its sequence to jobs that take arguments or run again later
// (a queue's commands, a keep-alive): once a stop cut the sequence short
// their requests are abandoned, as the Bind jobs' are; the tag holds no
// sequence, and an empty one leaves calls as they are.
TEST_F(DriveSequenceTest, ATagNamesItsSequenceToJobsWithArguments) {
  Sequence s = owner.TryAcquire("jog");
  ASSERT_TRUE(s);
  std::function<int(int)> job = [this](int x) { return owner.EnterRequest() ? x : -1; };
  const std::function<int(int)> bound = s.Tag().Bind(job);
  const std::function<int(int)> plain = drive::SequenceTag().Bind(job);
  EXPECT_EQ(bound(7), 7);
  Sequence stop = owner.Stop("stop");
  stop.Release();
  EXPECT_EQ(bound(7), -1) << "cut short";
  EXPECT_EQ(plain(7), 7) << "belongs to no sequence";
  s.Release();
  EXPECT_FALSE(owner.Busy()) << "a tag holds nothing";
  EXPECT_EQ(bound(8), -1);
}

// A start the user made where no greyed control stands for it says why it
// did not run, in the program's language; a start that runs says nothing.
TEST_F(DriveSequenceTest, ARefusedStartSaysThatAnotherExchangeRuns) {
  msg::MessageRecorder messages;
  for (uint8_t language : {0, 1}) {
    g_LanguageType = language;
    messages.Clear();
    Sequence running = owner.TryAcquireOrSay("upload");
    ASSERT_TRUE(running);
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_FALSE(owner.TryAcquireOrSay("dialog"));
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text,
              QString::fromUtf8(language == 0 ? "正在与驱动器通讯，请等待当前操作结束后再试！"
                                              : "Communicating with the drive. Please try again when the "
                                                "current operation has ended!"));
  }
  g_LanguageType = 0;
}

}  // namespace
