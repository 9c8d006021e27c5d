#pragma once
// A clock the test moves by hand: a worker's waits end only when the test
// advances the time past their deadline (or the worker is woken for a
// stop, a new period or a command). The test can wait until the worker
// sleeps and read the deadline it sleeps for, so timing is checked exactly
// and without real time passing.
//
//   testsupport::ManualClock clock;
//   platform::PeriodicWorker worker(clock);
//   worker.Start(1000ms, tick);             // first tick at once
//   EXPECT_EQ(clock.AwaitSleep(1), clock.start() + 1000ms);
//   clock.Advance(1000ms);                  // the second tick starts

#include "platform/PeriodicClock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

class ManualClock : public platform::PeriodicClock {
 public:
  ManualClock();

  TimePoint Now() override;
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& wake) override;

  // The time the clock started at.
  TimePoint start() const { return start_; }
  // Moves the time on and wakes the waiting workers.
  void Advance(std::chrono::milliseconds by);
  // The deadline of the `n`-th wait (counted from 1) once a worker entered
  // it; nullopt when none did within `bound`.
  std::optional<TimePoint> AwaitSleep(std::size_t n, std::chrono::milliseconds bound = std::chrono::seconds(60));
  // Waits begun so far.
  std::size_t sleeps() const;

 private:
  const TimePoint start_;
  mutable std::mutex mutex_;
  std::condition_variable sleptCv_;
  TimePoint now_;
  std::vector<TimePoint> deadlines_;
  // The waits in progress (one per worker on the clock): each worker's
  // mutex and condition.
  struct Waiter {
    std::mutex* mutex;
    std::condition_variable* cv;
  };
  std::vector<Waiter> waiters_;
};

}  // namespace testsupport
