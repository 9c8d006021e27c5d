// The periodic scan worker on a hand-moved clock: the first tick at once and
// then one a period from each tick's start, Stop and a new period acting at
// once, a tick that ends the scan, a stop while a tick is in flight, and the
// per-owner monitor entries.
#include "monitor/scan/ScanWorker.h"
#include "support/ManualScanClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/ServeUntil.h"
#include "support/TestGate.h"

namespace {

using monitor::ScanTick;
using monitor::ScanWorker;
using monitor::TickResult;
using runtime::MonitorOwner;
using namespace std::chrono_literals;

// Monitor entries are global to the process, so they are cleared before and after each test;
// otherwise an entry left set would show up in the next one.
class ScanWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime::ClearMonitors(); }
  void TearDown() override { runtime::ClearMonitors(); }

  // A tick that delivers its number.
  ScanWorker::TickFn Delivering() {
    // The number is copied into the delivery because that runs later, on the owner's thread, when
    // the tick's argument may be gone. Running there also lets it fill delivered_ without a lock.
    return [this](const ScanTick& t) {
      return TickResult{false, [this, n = t.number] { delivered_.push_back(n); }, {}};
    };
  }

  // A fixture member, so it outlives the workers, which are locals of the tests and hold on to it.
  testsupport::ManualScanClock clock_;
  std::vector<int> delivered_;  // owner thread
};

TEST_F(ScanWorkerTest, FirstTickAtOnceThenOneEachPeriodFromTheTickStart) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  // The third tick takes 1.5 periods: the fourth follows it at once.
  std::function<TickResult(const ScanTick&)> deliver = Delivering();
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick& t) {
    // The tick moves the clock itself, from 2000 to 3500, which makes it overrun the tick due at
    // 3000.
    if (t.number == 2) clock_.Advance(1500ms);
    return deliver(t);
  }));
  EXPECT_TRUE(scan.Running());
  // AwaitSleep waits for the sleep with that number, counted from 1, and gives the time at which
  // it is due to end.
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 1000ms);
  EXPECT_EQ(scan.ticks(), 1);
  // One millisecond short of the period must not release the worker: a tick begun at 999 would put
  // the next deadline at 1999, not 2000.
  clock_.Advance(999ms);
  clock_.Advance(1ms);
  EXPECT_EQ(clock_.AwaitSleep(2), clock_.start() + 2000ms);
  EXPECT_EQ(scan.ticks(), 2);
  clock_.Advance(1000ms);
  // Tick 2 started at 2000 and ended at 3500: tick 3 ran without a wait.
  EXPECT_EQ(clock_.AwaitSleep(3), clock_.start() + 4500ms);
  EXPECT_EQ(scan.ticks(), 4);
  // Deliveries are queued to the owner's thread and run only while its events are served, so the
  // tick count can be ahead of them.
  ASSERT_TRUE(ServeUntil([&] { return delivered_.size() == 4; }));
  EXPECT_EQ(delivered_, (std::vector<int>{0, 1, 2, 3}));
  // The tick uses the local deliver by reference, so the scan is stopped while that still exists.
  scan.Stop();
  EXPECT_FALSE(scan.Running());
}

TEST_F(ScanWorkerTest, StopActsAtOnceWithoutWaitingForThePeriod) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  // With an hour's period and a clock that stands still, a Stop that waited for the deadline would
  // hang here.
  ASSERT_TRUE(scan.Start(std::chrono::hours(1), Delivering()));
  ASSERT_TRUE(clock_.AwaitSleep(1));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  scan.Stop();  // returns although the clock never moved
  EXPECT_FALSE(scan.Running());
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_EQ(scan.ticks(), 1);
  // Five periods pass at once; a worker still alive would tick or sleep again, and both counts
  // below would rise.
  clock_.Advance(std::chrono::hours(5));
  QCoreApplication::processEvents();
  EXPECT_EQ(scan.ticks(), 1);
  EXPECT_EQ(clock_.sleeps(), 1u);
}

TEST_F(ScanWorkerTest, ANewPeriodCountsFromTheMomentItWasSet) {
  ScanWorker scan(MonitorOwner::PlcMonitor, clock_);
  ASSERT_TRUE(scan.Start(10s, Delivering()));
  EXPECT_EQ(clock_.AwaitSleep(1), clock_.start() + 10s);
  clock_.Advance(2s);
  // Set at 2 s, the new period makes the next tick due at 5 s. Counting from the last tick's start
  // would give 3 s, and keeping the old deadline 10 s.
  scan.SetPeriod(3s);
  EXPECT_EQ(scan.Period(), 3000ms);
  // The sleeping worker woke and sleeps for the new period from the change.
  EXPECT_EQ(clock_.AwaitSleep(2), clock_.start() + 5s);
  // The change woke the worker only to sleep again; it did not cause a tick.
  EXPECT_EQ(scan.ticks(), 1);
  clock_.Advance(3s);
  EXPECT_EQ(clock_.AwaitSleep(3), clock_.start() + 8s);
  EXPECT_EQ(scan.ticks(), 2);
  // A period below 1 ms is ignored.
  scan.SetPeriod(0ms);
  EXPECT_EQ(scan.Period(), 3000ms);
  scan.Stop();
}

TEST_F(ScanWorkerTest, ATickThatEndsTheScanClearsTheEntryBeforeItsDelivery) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  // Both flags start as true, so the checks below pass only if the delivery ran and saw the scan
  // already ended.
  bool runningInDelivery = true;
  bool entryInDelivery = true;
  int stopDeliveries = 0;
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick& t) {
    // Tick 0 lets the scan go on, so the end comes from a tick reached through a normal sleep.
    if (t.number < 1) return TickResult{false, {}, {}};
    return TickResult{true, [&] {
                        ++stopDeliveries;
                        runningInDelivery = scan.Running();
                        entryInDelivery = runtime::MonitorRunning(MonitorOwner::SystemStatus);
                      },
                      {}};
  }));
  ASSERT_TRUE(clock_.AwaitSleep(1));
  clock_.Advance(1000ms);
  ASSERT_TRUE(ServeUntil([&] { return stopDeliveries == 1; }));
  EXPECT_FALSE(runningInDelivery);
  EXPECT_FALSE(entryInDelivery);
  EXPECT_FALSE(scan.Running());
  // The thread ended: time passing brings no tick.
  clock_.Advance(10s);
  QCoreApplication::processEvents();
  EXPECT_EQ(scan.ticks(), 2);
  EXPECT_EQ(clock_.sleeps(), 1u);
  // A new start runs again from tick 0.
  std::vector<int> numbers;
  // No Stop is needed between the scans: one that ended by itself can be started again directly.
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick& t) {
    return TickResult{false, [&numbers, n = t.number] { numbers.push_back(n); }, {}};
  }));
  ASSERT_TRUE(ServeUntil([&] { return numbers.size() == 1; }));
  EXPECT_EQ(numbers, std::vector<int>{0});
  scan.Stop();
}

TEST_F(ScanWorkerTest, StopWaitsForATickInFlightAndDropsWhatItDelivers) {
  TestGate gate;
  bool delivered = false;
  auto scan = std::make_unique<ScanWorker>(MonitorOwner::SystemStatus, clock_);
  ASSERT_TRUE(scan->Start(1000ms, [&](const ScanTick& t) {
    if (t.number == 1) gate.Enter();
    // Only tick 1 counts, since tick 0 finished before the stop and its delivery may properly run.
    return TickResult{false, [&delivered, n = t.number] { delivered = delivered || n == 1; }, {}};
  }));
  ASSERT_TRUE(clock_.AwaitSleep(1));
  clock_.Advance(1000ms);
  ASSERT_TRUE(gate.AwaitEntered());
  // Periods pass while the read hangs: no second tick starts meanwhile.
  clock_.Advance(10s);
  // A tick is counted when it starts, so the one held at the gate is already included.
  EXPECT_EQ(scan->ticks(), 2);
  // The read ends only while Stop waits (the owner's events are served).
  QTimer::singleShot(0, [&gate] { gate.Open(); });
  scan->Stop();
  EXPECT_EQ(scan->ticks(), 2);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  // Gives a delivery that was wrongly left in the queue the chance to run before the check.
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
  scan.reset();
}

TEST_F(ScanWorkerTest, DestroyingTheWorkerDuringATickIsSafe) {
  TestGate gate;
  // The gate and the counter are declared outside the block because the tick still uses them while
  // the destructor waits for it.
  int delivered = 0;
  {
    ScanWorker scan(MonitorOwner::ControlPanel, clock_);
    ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick&) {
      gate.Enter();
      return TickResult{false, [&delivered] { ++delivered; }, {}};
    }));
    ASSERT_TRUE(gate.AwaitEntered());
    // No Stop is called: the destructor has to serve the owner's events for this timer to open the
    // gate, and then end the scan as Stop does.
    QTimer::singleShot(0, [&gate] { gate.Open(); });
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(delivered, 0);
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
}

TEST_F(ScanWorkerTest, EachOwnerSetsAndClearsOnlyItsOwnEntry) {
  // This entry is set by hand with no worker behind it, so neither worker may clear it.
  runtime::SetMonitorRunning(MonitorOwner::ControlPanel, true);
  EXPECT_TRUE(monitor::AnotherOwnerScans(MonitorOwner::SystemStatus));
  // The asking owner's own entry does not count as another scan, and at this point it is the only
  // one set.
  EXPECT_FALSE(monitor::AnotherOwnerScans(MonitorOwner::ControlPanel));
  ScanWorker status(MonitorOwner::SystemStatus, clock_);
  ScanWorker plc(MonitorOwner::PlcMonitor, clock_);
  ASSERT_TRUE(status.Start(1000ms, Delivering()));
  ASSERT_TRUE(plc.Start(1000ms, Delivering()));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::PlcMonitor));
  status.Stop();
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::PlcMonitor));
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  EXPECT_EQ(g_StatusMonitorRunning.load(), 1);
  plc.Stop();
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::ControlPanel));
  // A worker that never ran leaves the entry of its owner to whoever set it.
  runtime::SetMonitorRunning(MonitorOwner::PlcMonitor, true);
  {
    ScanWorker idle(MonitorOwner::PlcMonitor, clock_);
    // Neither this Stop nor the destructor after it may clear the entry, because this worker did
    // not set it.
    idle.Stop();
  }
  EXPECT_TRUE(runtime::MonitorRunning(MonitorOwner::PlcMonitor));
}

TEST_F(ScanWorkerTest, AStartWithoutAPeriodOrATickIsRefused) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  // A refused start has no side effects: no entry is set and no worker gets as far as sleeping.
  EXPECT_FALSE(scan.Start(0ms, Delivering()));
  EXPECT_FALSE(scan.Start(1000ms, {}));
  EXPECT_FALSE(scan.Running());
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
  EXPECT_EQ(clock_.sleeps(), 0u);
}

TEST_F(ScanWorkerTest, ARestartDropsTheOldScansDeliveries) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  std::vector<int> old;
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick& t) {
    return TickResult{false, [&old, n = t.number] { old.push_back(n); }, {}};
  }));
  ASSERT_TRUE(clock_.AwaitSleep(1));  // tick 0 posted, not yet served
  // Start on a running scan replaces it. Both scans number their first tick 0, so separate vectors
  // are needed to tell whose delivery arrived.
  ASSERT_TRUE(scan.Start(1000ms, Delivering()));
  ASSERT_TRUE(ServeUntil([&] { return delivered_.size() == 1; }));
  EXPECT_TRUE(old.empty());
  EXPECT_EQ(delivered_, std::vector<int>{0});
  scan.Stop();
}

}  // namespace

namespace {

TEST_F(ScanWorkerTest, TheEndingTicksAnnouncementComesFromTheWorkerAfterItsDelivery) {
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  // The delivery runs on the owner's thread and the announcement on the worker's, so the shared
  // order and flags need the lock.
  std::mutex m;
  std::vector<std::string> order;
  bool announcedOnOwner = true;
  bool runningAtAnnounce = true;
  const std::thread::id owner = std::this_thread::get_id();
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick&) {
    TickResult r;
    r.stop = true;
    r.deliver = [&] {
      std::lock_guard lock(m);
      order.push_back("deliver");
    };
    r.announce = [&] {
      std::lock_guard lock(m);
      order.push_back("announce");
      announcedOnOwner = std::this_thread::get_id() == owner;
      // The delivery ran (and the scan reads as ended) before this.
      runningAtAnnounce = scan.Running() || runtime::MonitorRunning(MonitorOwner::SystemStatus);
    };
    return r;
  }));
  ASSERT_TRUE(ServeUntil([&] {
    std::lock_guard lock(m);
    // The announcement sets its flags under the same lock as its push, so seeing two entries here
    // means the flags are written too.
    return order.size() == 2;
  }));
  EXPECT_EQ(order, (std::vector<std::string>{"deliver", "announce"}));
  EXPECT_FALSE(announcedOnOwner);
  EXPECT_FALSE(runningAtAnnounce);
  scan.Stop();
}

TEST_F(ScanWorkerTest, AStopDuringTheEndingTickDropsItsDeliveryAndAnnouncement) {
  TestGate gate;
  bool delivered = false;
  // Atomic because an announcement would come from the worker's thread; delivered can be a plain
  // bool, as deliveries run on this one.
  std::atomic<bool> announced{false};
  ScanWorker scan(MonitorOwner::SystemStatus, clock_);
  ASSERT_TRUE(scan.Start(1000ms, [&](const ScanTick&) {
    gate.Enter();
    return TickResult{true, [&delivered] { delivered = true; }, [&announced] { announced = true; }};
  }));
  ASSERT_TRUE(gate.AwaitEntered());
  QTimer::singleShot(0, [&gate] { gate.Open(); });
  // The tick asks to end the scan itself, but Stop is already waiting when it returns, so the stop
  // wins and both callbacks are dropped.
  scan.Stop();
  QCoreApplication::processEvents();
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(announced.load());
  EXPECT_FALSE(runtime::MonitorRunning(MonitorOwner::SystemStatus));
}

}  // namespace
