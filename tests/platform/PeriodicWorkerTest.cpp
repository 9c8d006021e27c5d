// The periodic worker on a hand-moved clock: a new period and the schedule
// each tick came due on, ticks skipped while a command runs or the owner is
// busy, commands run in the order posted between ticks, what Stop does with
// commands still queued, a result that ends the worker, ticks held by
// Pause, and a stream reader's grid.
#include "platform/PeriodicWorker.h"
#include "platform/WorkMark.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"
#include "support/TestGate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::PeriodicResult;
using platform::PeriodicTick;
using platform::PeriodicWorker;
using namespace std::chrono_literals;


// What ran on the worker, in order; read by the test thread.
class PeriodicLog {
 public:
  void Add(std::string s) {
    std::lock_guard lock(m_);
    lines_.push_back(std::move(s));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_);
    return lines_;
  }

 private:
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

// Moves the clock on to `t`.
void AdvanceTo(testsupport::ManualClock& clock, platform::PeriodicClock::TimePoint t) {
  clock.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(t - clock.Now()));
}

class PeriodicWorkerTest : public ::testing::Test {
 protected:
  // A tick that logs "tN" on the worker and delivers "tN" to the owner.
  PeriodicWorker::TickFn Ticks() {
    return [this](const PeriodicTick& t) {
      const std::string name = "t" + std::to_string(t.number);
      log_.Add(name);
      return PeriodicResult{false, [this, name] { delivered_.push_back(name); }, {}};
    };
  }
  // A command that logs and delivers `name`.
  PeriodicWorker::CommandFn Command(const std::string& name) {
    return [this, name] {
      log_.Add(name);
      return PeriodicResult{false, [this, name] { delivered_.push_back(name); }, {}};
    };
  }

  testsupport::ManualClock clock_;
  PeriodicLog log_;
  std::vector<std::string> delivered_;  // owner thread
};

// The sleeping worker wakes for a new period and counts it from the moment
// it was set; before the first tick of a worker started "a period later"
// the new period re-arms that tick too.
TEST_F(PeriodicWorkerTest, ANewPeriodCountsFromWhenItWasSet) {
  struct Case {
    const char* name;
    bool firstAtOnce;
    std::chrono::milliseconds setAfter;  // time passed before SetPeriod
    std::chrono::milliseconds period;    // the new period
    int ticksBeforeSet;                  // ticks run when it is set
  };
  const Case cases[] = {
      {"waiting after the first tick", true, 2s, 3s, 1},
      {"a longer period", true, 4s, 30s, 1},
      {"before a first tick one period away", false, 2s, 3s, 0},
      {"set at once before a late first tick", false, 0s, 1s, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ManualClock clock;
    PeriodicWorker worker(clock);
    PeriodicWorker::Options options;
    options.firstTickAtOnce = c.firstAtOnce;
    ASSERT_TRUE(worker.Start(10s, Ticks(), options));
    ASSERT_EQ(clock.AwaitSleep(1), clock.start() + 10s);
    EXPECT_EQ(worker.ticks(), c.ticksBeforeSet);
    clock.Advance(c.setAfter);
    worker.SetPeriod(c.period);
    EXPECT_EQ(worker.Period(), c.period);
    const auto setAt = clock.start() + c.setAfter;
    EXPECT_EQ(clock.AwaitSleep(2), setAt + c.period);
    EXPECT_EQ(worker.ticks(), c.ticksBeforeSet);
    // The tick comes then, and the one after it a new period later.
    AdvanceTo(clock, setAt + c.period);
    EXPECT_EQ(clock.AwaitSleep(3), setAt + 2 * c.period);
    EXPECT_EQ(worker.ticks(), c.ticksBeforeSet + 1);
    EXPECT_EQ(worker.skipped(), 0);
    worker.Stop();
  }
}

// A tick already due when SetPeriod is called may start after it returned:
// it carries the schedule it came due on, lower than the number SetPeriod
// returned, and the ticks of the new period carry that number.
TEST_F(PeriodicWorkerTest, ATickDueBeforeANewPeriodCarriesTheOldSchedule) {
  std::mutex m;
  std::vector<uint64_t> schedules;
  std::atomic<bool> hold{false};
  TestGate gate;
  PeriodicWorker worker(clock_);
  PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  // Asked between the moment a tick is found due and its start.
  options.busy = [&] {
    if (hold.exchange(false)) gate.Enter();
    return false;
  };
  ASSERT_TRUE(worker.Start(1000ms, [&](const PeriodicTick& t) {
    std::lock_guard lock(m);
    schedules.push_back(t.schedule);
    return PeriodicResult{};
  }, options));
  ASSERT_EQ(clock_.AwaitSleep(1), clock_.start() + 1000ms);
  const uint64_t first = worker.SetPeriod(1000ms);
  ASSERT_EQ(clock_.AwaitSleep(2), clock_.start() + 1000ms);
  hold = true;
  clock_.Advance(1000ms);
  ASSERT_TRUE(gate.AwaitEntered());
  const uint64_t second = worker.SetPeriod(500ms);
  EXPECT_GT(second, first);
  gate.Open();
  // The late tick runs; the next comes the new period after SetPeriod.
  ASSERT_EQ(clock_.AwaitSleep(3), clock_.start() + 1500ms);
  clock_.Advance(500ms);
  ASSERT_TRUE(clock_.AwaitSleep(4));
  {
    std::lock_guard lock(m);
    EXPECT_EQ(schedules, (std::vector<uint64_t>{first, second}));
  }
  EXPECT_EQ(worker.SetPeriod(0ms), second) << "an ignored period starts no schedule";
  worker.Stop();
}

// A tick that comes due while a command runs, or while the owner says a
// request of its own is out, is skipped: the next comes a period after the
// skipped one was due, not late. A command that ends before the tick is due
// skips nothing.
TEST_F(PeriodicWorkerTest, ATickDueWhileARequestIsInFlightIsSkipped) {
  struct Case {
    const char* name;
    std::chrono::milliseconds commandLasts;  // < 0: no command
    bool busyAtDue;
    int skipped;
    std::chrono::milliseconds next;  // the deadline slept for after that
  };
  const Case cases[] = {
      {"command ends before the tick", 400ms, false, 0, 1000ms},
      {"command ends as the tick is due", 1000ms, false, 1, 2000ms},
      {"command lasts 2.5 periods", 2500ms, false, 2, 3000ms},
      {"owner busy at the tick", -1ms, true, 1, 2000ms},
      {"owner free at the tick", -1ms, false, 0, 2000ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ManualClock clock;
    std::atomic<bool> busy{false};
    std::atomic<int> busyAsked{0};
    PeriodicWorker worker(clock);
    PeriodicWorker::Options options;
    options.busy = [&] {
      ++busyAsked;
      return busy.load();
    };
    ASSERT_TRUE(worker.Start(1000ms, Ticks(), options));
    ASSERT_EQ(clock.AwaitSleep(1), clock.start() + 1000ms);
    EXPECT_EQ(busyAsked.load(), 1) << "asked before the first tick too";
    const int ranBefore = worker.ticks();
    if (c.commandLasts >= 0ms) {
      // Posted while the worker sleeps: it runs at once, the clock moving
      // by its length.
      ASSERT_TRUE(worker.Post([&clock, d = c.commandLasts] {
        clock.Advance(d);
        return PeriodicResult{};
      }));
    } else {
      busy = c.busyAtDue;
      clock.Advance(1000ms);
    }
    ASSERT_EQ(clock.AwaitSleep(2), clock.start() + c.next);
    EXPECT_EQ(worker.skipped(), c.skipped);
    const int ticked = c.commandLasts < 0ms && !c.busyAtDue ? 1 : 0;
    EXPECT_EQ(worker.ticks(), ranBefore + ticked);
    // The next tick runs once the owner is free again.
    busy = false;
    AdvanceTo(clock, clock.start() + c.next);
    ASSERT_TRUE(clock.AwaitSleep(3));
    EXPECT_EQ(worker.ticks(), ranBefore + ticked + 1);
    worker.Stop();
  }
}

// Commands posted while a tick runs run after it, in the order posted,
// before the next tick, also when that tick is already due because the one
// in flight outlasted its period; what ticks and commands deliver reaches
// the owner in the same order.
TEST_F(PeriodicWorkerTest, QueuedCommandsRunInOrderBetweenTicks) {
  struct Case {
    const char* name;
    std::chrono::milliseconds tickLasts;  // tick 1, started at 1000 ms
    std::chrono::milliseconds nextTick;   // when tick 2 starts
    bool waitsForIt;                      // the worker sleeps until then
  };
  const Case cases[] = {
      {"the next tick waits for its time", 0ms, 2000ms, true},
      {"the next tick is due at once", 1500ms, 2500ms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ManualClock clock;
    PeriodicLog log;
    std::vector<std::string> delivered;
    TestGate gate;
    const auto logged = [&](const std::string& name) {
      log.Add(name);
      return PeriodicResult{false, [&delivered, name] { delivered.push_back(name); }, {}};
    };
    PeriodicWorker worker(clock);
    ASSERT_TRUE(worker.Start(1000ms, [&](const PeriodicTick& t) {
      if (t.number == 1) gate.Enter();
      return logged("t" + std::to_string(t.number));
    }));
    ASSERT_TRUE(clock.AwaitSleep(1));
    clock.Advance(1000ms);
    ASSERT_TRUE(gate.AwaitEntered());
    // A force click, a press, a keep-alive and a release while tick 1
    // reads; one of them from another thread.
    for (const char* name : {"force", "press"}) ASSERT_TRUE(worker.Post([&, name] { return logged(name); }));
    std::thread other([&] { EXPECT_TRUE(worker.Post([&] { return logged("keep-alive"); })); });
    other.join();
    ASSERT_TRUE(worker.Post([&] { return logged("release"); }));
    clock.Advance(c.tickLasts);
    gate.Open();
    // The commands take no time: tick 2 starts at its time (late, not
    // skipped), and the wait after it is a period from its start.
    std::size_t sleep = 2;
    if (c.waitsForIt) {
      ASSERT_EQ(clock.AwaitSleep(sleep++), clock.start() + c.nextTick);
      AdvanceTo(clock, clock.start() + c.nextTick);
    }
    EXPECT_EQ(clock.AwaitSleep(sleep), clock.start() + c.nextTick + 1000ms);
    const std::vector<std::string> expected{"t0", "t1", "force", "press", "keep-alive", "release", "t2"};
    EXPECT_EQ(log.lines(), expected);
    ASSERT_TRUE(ServeUntil([&] { return delivered.size() == expected.size(); }));
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(worker.skipped(), 0);
    worker.Stop();
  }
}

// Stop with commands still queued behind a tick in flight: by default they
// run before the thread ends (a release is not lost), asked so they are
// dropped. Either way no tick starts after Stop, what the stopped worker
// delivers is dropped and no command is taken afterwards.
TEST_F(PeriodicWorkerTest, StopWithCommandsPending) {
  struct Case {
    const char* name;
    PeriodicWorker::Pending pending;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {"queued commands run", PeriodicWorker::Pending::Run, {"t0", "t1", "press", "release"}},
      {"queued commands dropped", PeriodicWorker::Pending::Drop, {"t0", "t1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ManualClock clock;
    PeriodicLog log;
    std::vector<std::string> delivered;
    TestGate gate;
    const auto command = [&](const std::string& name) {
      return [&log, &delivered, name] {
        log.Add(name);
        return PeriodicResult{false, [&delivered, name] { delivered.push_back(name); }, {}};
      };
    };
    PeriodicWorker worker(clock);
    ASSERT_TRUE(worker.Start(1000ms, [&](const PeriodicTick& t) {
      log.Add("t" + std::to_string(t.number));
      if (t.number == 1) gate.Enter();
      return PeriodicResult{false, [&delivered] { delivered.push_back("tick"); }, {}};
    }));
    ASSERT_TRUE(clock.AwaitSleep(1));
    ASSERT_TRUE(ServeUntil([&] { return delivered.size() == 1; }));
    clock.Advance(1000ms);
    ASSERT_TRUE(gate.AwaitEntered());
    ASSERT_TRUE(worker.Post(command("press")));
    ASSERT_TRUE(worker.Post(command("release")));
    // Periods pass meanwhile; the tick ends only while Stop waits.
    clock.Advance(10s);
    QTimer::singleShot(0, [&gate] { gate.Open(); });
    worker.Stop(c.pending);
    EXPECT_EQ(log.lines(), c.ran);
    EXPECT_FALSE(worker.Post(command("late")));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, std::vector<std::string>{"tick"}) << "only tick 0's, from before the stop";
    EXPECT_EQ(worker.ticks(), 2);
    EXPECT_FALSE(worker.Running());
  }
}

// A tick that ends the worker takes no new commands, but those queued
// before it still run and deliver; then its own delivery runs on the owner
// (Running false there) and its announcement on the worker after it.
TEST_F(PeriodicWorkerTest, AResultThatEndsTheWorkerLetsQueuedCommandsRunFirst) {
  TestGate gate;
  PeriodicWorker worker(clock_);
  bool runningInEnd = true;
  std::atomic<bool> postAfterEnd{true};
  ASSERT_TRUE(worker.Start(1000ms, [&](const PeriodicTick&) {
    gate.Enter();
    PeriodicResult r;
    r.stop = true;
    r.deliver = [&] {
      delivered_.push_back("end");
      runningInEnd = worker.Running();
    };
    r.announce = [&] {
      postAfterEnd = worker.Post(Command("too late"));
      log_.Add("announce");
    };
    return r;
  }));
  ASSERT_TRUE(gate.AwaitEntered());
  ASSERT_TRUE(worker.Post(Command("release")));
  gate.Open();
  ASSERT_TRUE(ServeUntil([&] { return log_.lines().size() == 2; }));
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"release", "announce"}));
  EXPECT_EQ(delivered_, (std::vector<std::string>{"release", "end"}));
  EXPECT_FALSE(runningInEnd);
  EXPECT_FALSE(postAfterEnd.load());
  EXPECT_FALSE(worker.Running());
  worker.Stop();
  EXPECT_EQ(clock_.sleeps(), 0u);
}

// The delivery of the result that ended the worker may start it again,
// stop it, join it or let it go (a page closed at its run's end): each
// returns there instead of waiting for the worker thread, which itself
// waits for that delivery. A stop or a drop there drops the announcement
// as any stop does; a join lets it run.
TEST_F(PeriodicWorkerTest, TheEndsDeliveryMayRestartStopJoinOrDropTheWorker) {
  enum class Then { Restart, Stop, Join, Destroy };
  struct Case {
    const char* name;
    Then then;
    bool announced;
  };
  const Case cases[] = {
      {"start again", Then::Restart, false},
      {"stop", Then::Stop, false},
      {"join", Then::Join, true},
      {"let go", Then::Destroy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<PeriodicWorker> worker(std::in_place, clock_);
    PeriodicLog log;
    bool endDelivered = false;  // owner thread
    bool restartDelivered = false;
    bool runningAfter = true;
    const auto ending = [&](const PeriodicTick&) {
      log.Add("end");
      PeriodicResult r;
      r.stop = true;
      r.deliver = [&] {
        switch (c.then) {
          case Then::Restart:
            runningAfter = worker->Start(1000ms, [&](const PeriodicTick&) {
              log.Add("again");
              PeriodicResult again;
              again.stop = true;
              again.deliver = [&] { restartDelivered = true; };
              return again;
            });
            break;
          case Then::Stop:
            worker->Stop();
            runningAfter = worker->Running();
            break;
          case Then::Join:
            worker->Join();
            runningAfter = worker->Running();
            break;
          case Then::Destroy:
            worker.reset();
            runningAfter = false;
            break;
        }
        endDelivered = true;
      };
      r.announce = [&] { log.Add("announce"); };
      return r;
    };
    ASSERT_TRUE(worker->Start(1000ms, ending));
    ASSERT_TRUE(ServeUntil([&] { return endDelivered; }));
    if (c.then == Then::Restart) {
      EXPECT_TRUE(runningAfter);
      ASSERT_TRUE(ServeUntil([&] { return restartDelivered; }));
      worker->Join();
      EXPECT_EQ(log.lines(), (std::vector<std::string>{"end", "again"}));
    } else {
      EXPECT_FALSE(runningAfter);
      if (worker) worker->Stop();
      const std::vector<std::string> expected =
          c.announced ? std::vector<std::string>{"end", "announce"} : std::vector<std::string>{"end"};
      EXPECT_EQ(log.lines(), expected);
    }
    if (worker) {
      EXPECT_FALSE(worker->Running());
    }
  }
}

// Pause holds the ticks while commands still run; Resume counts the first
// tick from then, as Start did.
TEST_F(PeriodicWorkerTest, PauseHoldsTicksAndResumeCountsFromThen) {
  PeriodicWorker worker(clock_);
  PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  ASSERT_TRUE(worker.Start(500ms, Ticks(), options));
  ASSERT_EQ(clock_.AwaitSleep(1), clock_.start() + 500ms);
  worker.Pause();
  clock_.Advance(5s);
  ASSERT_TRUE(worker.Post(Command("command")));
  ASSERT_TRUE(worker.Flush());
  EXPECT_EQ(delivered_, std::vector<std::string>{"command"});
  EXPECT_EQ(worker.ticks(), 0);
  worker.Resume();
  EXPECT_EQ(clock_.AwaitSleep(2), clock_.start() + 5500ms);
  EXPECT_EQ(worker.ticks(), 0);
  clock_.Advance(500ms);
  ASSERT_TRUE(clock_.AwaitSleep(3));
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"command", "t0"}));
  EXPECT_EQ(worker.skipped(), 0);
  worker.Stop();
}

// A tick whose read a stop cut is skipped whole, whether it ended at the
// cut (WorkCut) or went on to a result: nothing of it is delivered or
// announced, a result that would end the worker does not, the next tick
// comes a period later with the cut tick's number, and a command after it
// starts uncut.
TEST_F(PeriodicWorkerTest, ATickAStopCutIsSkippedWholeAndTheNextComes) {
  enum class Cut { EndsAtTheCut, GoesOnToAResult };
  for (const Cut how : {Cut::EndsAtTheCut, Cut::GoesOnToAResult}) {
    SCOPED_TRACE(how == Cut::EndsAtTheCut ? "ends at the cut" : "goes on to a result");
    testsupport::ManualClock clock;
    PeriodicWorker worker(clock);
    std::vector<std::string> delivered;
    bool announced = false;
    std::atomic<int> calls{0};
    ASSERT_TRUE(worker.Start(1000ms, [&](const PeriodicTick& t) {
      const std::string name = "t" + std::to_string(t.number);
      if (calls.fetch_add(1) == 0) {
        // The link cut the tick's read: its work is marked cut.
        platform::NoteCurrentWorkCut();
        if (how == Cut::EndsAtTheCut) throw platform::WorkCut{};
        return PeriodicResult{true, [&delivered, name] { delivered.push_back("cut " + name); },
                              [&announced] { announced = true; }};
      }
      return PeriodicResult{false, [&delivered, name] { delivered.push_back(name); }, {}};
    }));
    ASSERT_EQ(clock.AwaitSleep(1), clock.start() + 1000ms);
    EXPECT_EQ(calls.load(), 1);
    clock.Advance(1000ms);
    ASSERT_EQ(clock.AwaitSleep(2), clock.start() + 2000ms);
    ASSERT_TRUE(ServeUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<std::string>{"t0"});
    std::atomic<bool> commandCut{true};
    ASSERT_TRUE(worker.Post([&] {
      commandCut = platform::CurrentWorkCut();
      return PeriodicResult{};
    }));
    ASSERT_TRUE(worker.Flush());
    EXPECT_FALSE(commandCut.load());
    EXPECT_TRUE(worker.Running());
    EXPECT_FALSE(announced);
    worker.Stop();
  }
}

// Without a tick the worker only runs commands: the clock is never waited
// on, Flush returns once the commands' deliveries ran.
TEST_F(PeriodicWorkerTest, AWorkerWithoutATickOnlyRunsCommands) {
  PeriodicWorker worker(clock_);
  EXPECT_FALSE(worker.Post(Command("before start")));
  EXPECT_FALSE(worker.Flush());
  ASSERT_TRUE(worker.Start(1000ms, {}));
  ASSERT_TRUE(worker.Post(Command("a")));
  ASSERT_TRUE(worker.Post(Command("b")));
  ASSERT_TRUE(worker.Flush());
  EXPECT_EQ(delivered_, (std::vector<std::string>{"a", "b"}));
  clock_.Advance(1h);
  ASSERT_TRUE(worker.Flush());
  EXPECT_EQ(worker.ticks(), 0);
  EXPECT_EQ(clock_.sleeps(), 0u);
  EXPECT_FALSE(worker.Start(0ms, {}));
  worker.Stop();
}

// A stream reader: the opening runs first and the ticks count from its
// end; the worker waits on the clock before every tick, even one already
// due; a tick woken late does not move the ones after it, a tick that
// outlasted its period is followed by the next at once (also when it
// started up to two periods late), and one that starts more than two
// periods behind starts the grid again.
TEST_F(PeriodicWorkerTest, AReaderKeepsToItsGridAndWaitsBeforeEveryTick) {
  // How long each tick takes on the clock.
  const std::vector<std::chrono::milliseconds> lasts = {30ms, 0ms, 150ms, 0ms, 0ms, 0ms, 0ms};
  std::vector<std::chrono::milliseconds> startedAt;  // read once the worker sleeps
  std::mutex m;
  PeriodicWorker worker(clock_);
  PeriodicWorker::Options options;
  options.reader = true;
  options.opening = [&] {
    log_.Add("open");
    clock_.Advance(700ms);  // the peer's configuration
    return PeriodicResult{};
  };
  ASSERT_TRUE(worker.Start(100ms, [&](const PeriodicTick& t) {
    {
      std::lock_guard lock(m);
      startedAt.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - clock_.start()));
    }
    log_.Add("t" + std::to_string(t.number));
    clock_.Advance(lasts[static_cast<std::size_t>(t.number)]);
    return PeriodicResult{};
  }, options));
  // The first tick is due at once after the opening, and waited for.
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 700ms);
  EXPECT_EQ(clock_.AwaitSleep(2), clock_.start() + 800ms);
  AdvanceTo(clock_, clock_.start() + 840ms);  // woken 40 ms late
  EXPECT_EQ(clock_.AwaitSleep(3), clock_.start() + 900ms) << "the grid, not 940";
  AdvanceTo(clock_, clock_.start() + 900ms);
  // Tick 2 outlasts its period: tick 3 is due at once, and the grid holds.
  EXPECT_EQ(clock_.AwaitSleep(4), clock_.start() + 1000ms);
  EXPECT_EQ(clock_.AwaitSleep(5), clock_.start() + 1100ms);
  AdvanceTo(clock_, clock_.start() + 1350ms);  // more than two periods behind
  EXPECT_EQ(clock_.AwaitSleep(6), clock_.start() + 1450ms) << "no burst to catch up";
  AdvanceTo(clock_, clock_.start() + 1600ms);  // tick 5 one and a half periods late
  EXPECT_EQ(clock_.AwaitSleep(7), clock_.start() + 1550ms) << "tick 6 at once";
  EXPECT_EQ(clock_.AwaitSleep(8), clock_.start() + 1650ms);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(startedAt,
              (std::vector<std::chrono::milliseconds>{700ms, 840ms, 900ms, 1050ms, 1350ms, 1600ms, 1600ms}));
  }
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"open", "t0", "t1", "t2", "t3", "t4", "t5", "t6"}));
  EXPECT_EQ(worker.skipped(), 0);
  worker.Stop();
}

// An opening whose result ends the worker ends it before any tick; what
// it delivers reaches the owner.
TEST_F(PeriodicWorkerTest, AnOpeningThatEndsTheWorkerRunsNoTick) {
  PeriodicWorker worker(clock_);
  PeriodicWorker::Options options;
  options.reader = true;
  bool ended = false;
  options.opening = [&ended] {
    PeriodicResult r;
    r.stop = true;
    r.deliver = [&ended] { ended = true; };
    return r;
  };
  ASSERT_TRUE(worker.Start(100ms, Ticks(), options));
  worker.Join();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(worker.ticks(), 0);
  EXPECT_EQ(clock_.sleeps(), 0u);
  EXPECT_FALSE(worker.Post(Command("after the end")));
}

}  // namespace
