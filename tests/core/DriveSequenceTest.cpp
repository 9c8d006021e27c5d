#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"
#include "platform/WorkMark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using drive::DriveSequence;
using drive::Sequence;

class DriveSequenceTest : public ::testing::Test {
 protected:
  DriveSequence owner;
  // A request that takes its turn on the line and gives it back at once.
  bool Passes(drive::Access access = drive::Access::Write) { return static_cast<bool>(owner.Enter(access)); }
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
  download.Bind([&] { verdicts.push_back(Passes()); })();
  Sequence stop = owner.Stop("stop");
  ASSERT_TRUE(stop);
  EXPECT_TRUE(download.Cut());
  EXPECT_TRUE(owner.Stopping());
  // Its next request is abandoned, unsent; the stop's own go.
  download.Bind([&] { verdicts.push_back(Passes()); })();
  stop.Bind([&] { verdicts.push_back(Passes()); })();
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
  next.Bind([&] { passed = Passes(); })();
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
    const bool go = Passes();
    std::lock_guard lock(m);
    order.push_back(go ? "monitor" : "monitor abandoned");
    cv.notify_all();
  });
  while (!monitorAtGate) std::this_thread::yield();
  stop.Bind([&] {
    ASSERT_TRUE(Passes());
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
  s.Bind([&] { mine = Passes(); })();
  EXPECT_FALSE(mine);
  EXPECT_FALSE(Passes());  // a monitor's too
  EXPECT_FALSE(owner.TryAcquire("upload"));
  owner.RemoveLeaveHook(id);
}

// The close-time writes of the pages that close while the program leaves
// (a servo switched off, forcing released) are stops: they still go out,
// and a link's read of a stop is not abandoned, while every other request
// is refused and every other read abandoned.
TEST_F(DriveSequenceTest, WhileLeavingOnlyAStopsRequestsGoOutAndItsReadsAreKept) {
  Sequence stop = owner.Stop("servo off", false);
  Sequence poll;
  owner.Leave();
  const drive::SequenceTag monitor = owner.PollTag("monitor");
  struct Row {
    const char* who;
    drive::SequenceTag tag;
    bool passes;
    bool readAbandoned;
  };
  const Row rows[] = {
      {"the stop", stop.Tag(), true, false},
      {"a monitor's poll", monitor, false, true},
      {"no work at all", {}, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.who);
    bool passes = !r.passes;
    bool abandoned = !r.readAbandoned;
    const drive::SequenceTag tag = r.tag;
    tag.Run([&] {
      passes = Passes(drive::Access::Read);
      abandoned = owner.CurrentAbandoned();
    });
    EXPECT_EQ(passes, r.passes);
    EXPECT_EQ(abandoned, r.readAbandoned);
  }
  owner.Stay();
  EXPECT_TRUE(owner.Stopping());
  stop.Release();
  EXPECT_TRUE(Passes());
}

// The line: one request on it at a time, and a stop takes it right after
// the request on it, ahead of every request that was already waiting for
// it (a poll of another page queued before the stop was pressed).
TEST_F(DriveSequenceTest, AStopTakesTheLineRightAfterTheRequestOnItAheadOfThoseWaiting) {
  owner.SetStopWaitMs(60000);
  std::mutex m;
  std::vector<std::string> order;
  auto note = [&](const std::string& who) {
    std::lock_guard lock(m);
    order.push_back(who);
  };
  // A request of a sequence is on the line (Device Connect's read).
  Sequence connect = owner.TryAcquire("device connect");
  std::optional<drive::Turn> onLine;
  connect.Bind([&] { onLine.emplace(owner.Enter(drive::Access::Read)); })();
  ASSERT_TRUE(*onLine);
  // Another page's poll waits for the line before the stop is pressed.
  std::thread poll([&] {
    const drive::Turn turn = owner.Enter(drive::Access::Read);
    note(turn ? "poll" : "poll refused");
  });
  while (owner.WaitingForLine() < 1) std::this_thread::yield();
  Sequence stop = owner.Stop("multi-step stop");
  EXPECT_TRUE(connect.Cut()) << "a stop button cuts the running sequence short";
  std::thread stopper([&] {
    stop.Bind([&] {
      const drive::Turn turn = owner.Enter();
      note("stop");
    })();
  });
  while (owner.WaitingForLine() < 2) std::this_thread::yield();
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(order.empty()) << "nothing passes the request on the line";
  }
  onLine.reset();  // the request on the line ended
  stopper.join();
  {
    std::lock_guard lock(m);
    EXPECT_EQ(order, std::vector<std::string>{"stop"}) << "the poll waits while the stop is out";
  }
  stop.Release();
  poll.join();
  EXPECT_EQ(order, (std::vector<std::string>{"stop", "poll"}));
  // The sequence cut short gets no further turn.
  bool again = true;
  connect.Bind([&] { again = Passes(); })();
  EXPECT_FALSE(again);
}

// A request inside the one its thread has on the line passes (a link's
// request made while it holds the line); the line is free once the outer
// one ended.
TEST_F(DriveSequenceTest, ARequestInsideTheOneOnTheLinePasses) {
  {
    const drive::Turn outer = owner.Enter();
    ASSERT_TRUE(outer);
    const drive::Turn inner = owner.Enter();
    EXPECT_TRUE(inner);
  }
  std::atomic<bool> passed{false};
  std::thread other([&] { passed = Passes(); });
  other.join();
  EXPECT_TRUE(passed);
}

// A wait in place for some work abandons it: its read under way is woken
// (the hooks run) and gives up, its next reads and writes are refused; a
// stop's work is never abandoned, and other work goes on.
TEST_F(DriveSequenceTest, AbandoningWorkCutsItsReadsAndLeavesTheRest) {
  int hooks = 0;
  const int id = owner.OnLeave([&] { ++hooks; });
  const drive::SequenceTag waitedFor = owner.PollTag("scan");
  const drive::SequenceTag other = owner.PollTag("trace");
  Sequence stop = owner.Stop("stop", false);
  owner.Abandon(waitedFor);
  owner.Abandon(stop.Tag());  // left alone: no hook runs
  EXPECT_EQ(hooks, 1);
  bool read = true, write = true, abandoned = false;
  waitedFor.Run([&] {
    abandoned = owner.CurrentAbandoned();
    read = Passes(drive::Access::Read);
    write = Passes(drive::Access::Write);
  });
  EXPECT_TRUE(abandoned);
  EXPECT_FALSE(read);
  EXPECT_FALSE(write);
  stop.Release();
  other.Run([&] {
    abandoned = owner.CurrentAbandoned();
    read = Passes(drive::Access::Read);
  });
  EXPECT_FALSE(abandoned);
  EXPECT_TRUE(read);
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
  std::function<int(int)> job = [this](int x) { return Passes() ? x : -1; };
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

namespace {

// Whose read a stop cuts on the line, in the cut-read table below.
enum class Reader { Sequence, Poll, HoldPress, WorkersJob, WorkersTick, Stop };

struct CutRead {
  bool quiet = false;          // what the thread says now is not shown
  bool pollCut = false;        // CurrentPollCut: its runner skips the poll
  bool threw = false;          // EndPollIfCut ended it
  bool nextWritePasses = false;
};

// Runs a read of `who` on a thread of its own and has it cut on the line:
// when `stopWaits`, a stop waits for the line meanwhile; the link then
// tells the gate (ReadAbandoned), as the real links do, and the reader asks
// what follows and makes one more request, a write.
CutRead CutTheReadOf(Reader who, bool stopWaits) {
  DriveSequence& owner = DriveSequence::Instance();
  owner.ResetForTests();
  owner.SetStopWaitMs(60000);
  Sequence sequence;
  drive::SequenceTag tag;
  Sequence stopOfItsOwn;
  switch (who) {
    case Reader::Sequence: sequence = owner.TryAcquire("upload"); tag = sequence.Tag(); break;
    case Reader::Poll: tag = owner.PollTag("poll"); break;
    case Reader::HoldPress: tag = owner.WorkTag("hold press"); break;
    case Reader::Stop: stopOfItsOwn = owner.Stop("servo off", false); tag = stopOfItsOwn.Tag(); break;
    default: break;
  }
  std::mutex m;
  std::condition_variable changed;
  bool onLine = false, stopWaiting = false;
  CutRead out;
  std::thread reader([&] {
    auto read = [&] {
      std::optional<drive::Turn> turn(owner.Enter(drive::Access::Read));
      {
        std::unique_lock lock(m);
        onLine = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopWaiting; });
      }
      DriveSequence::ReadAbandoned();
      turn.reset();
      out.quiet = DriveSequence::CurrentRefused();
      out.pollCut = DriveSequence::CurrentPollCut();
      try {
        DriveSequence::EndPollIfCut();
      } catch (const platform::WorkCut&) {
        out.threw = true;
      }
      out.nextWritePasses = static_cast<bool>(owner.Enter(drive::Access::Write));
    };
    auto asOwner = [&] {
      if (who != Reader::WorkersTick) return tag.Run(read);
      const platform::TickScope tick;
      read();
    };
    if (who == Reader::WorkersJob || who == Reader::WorkersTick) {
      platform::RunMarked(std::make_shared<platform::WorkMark>(), asOwner);
    } else {
      asOwner();
    }
  });
  {
    std::unique_lock lock(m);
    changed.wait(lock, [&] { return onLine; });
  }
  // A close-time write (it cuts no sequence): only its wait for the line
  // cuts the read.
  Sequence stop;
  std::thread stopper;
  if (stopWaits) {
    stop = owner.Stop("close-time write", false);
    stopper = std::thread([&] {
      stop.Bind([&] { const drive::Turn turn = owner.Enter(); })();
      stop.Release();
    });
    while (owner.WaitingForLine() < 1) std::this_thread::yield();
  }
  {
    std::lock_guard lock(m);
    stopWaiting = true;
    changed.notify_all();
  }
  if (stopper.joinable()) stopper.join();
  reader.join();
  sequence.Release();
  stopOfItsOwn.Release();
  owner.ResetForTests();
  return out;
}

}  // namespace

// A read a stop cut on the line cuts the work it belongs to, whoever owns
// it: its thread says nothing more, its later requests are refused (no
// write goes over the stop), and a poll (a stop path's, a worker's tick)
// ends there, to poll again at its next tick. A read given up for another
// reason (leaving, a wait in place) cuts nothing more than it did; a stop's
// own read is never cut.
TEST(DriveSequenceCut, AReadCutForAStopCutsTheWorkItBelongsTo) {
  struct Row {
    const char* name;
    Reader who;
    bool stopWaits;
    CutRead expected;
  };
  const Row rows[] = {
      {"a sequence's read", Reader::Sequence, true, {true, false, false, false}},
      {"a poll's read", Reader::Poll, true, {true, true, true, false}},
      {"a hold's press", Reader::HoldPress, true, {true, false, false, false}},
      {"a worker's job", Reader::WorkersJob, true, {true, false, false, false}},
      {"a worker's tick", Reader::WorkersTick, true, {true, true, true, false}},
      {"a stop's own read", Reader::Stop, true, {false, false, false, true}},
      {"a sequence's read given up with no stop", Reader::Sequence, false, {true, false, false, true}},
      {"a poll's read given up with no stop", Reader::Poll, false, {true, false, false, true}},
      {"a worker's tick given up with no stop", Reader::WorkersTick, false, {true, false, false, true}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CutRead got = CutTheReadOf(r.who, r.stopWaits);
    EXPECT_EQ(got.quiet, r.expected.quiet);
    EXPECT_EQ(got.pollCut, r.expected.pollCut);
    EXPECT_EQ(got.threw, r.expected.threw);
    EXPECT_EQ(got.nextWritePasses, r.expected.nextWritePasses);
  }
}
