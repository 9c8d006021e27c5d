#pragma once
// The clock that periodic work and paced waits follow. The program waits on
// the steady clock of the process; tests give a clock they move by hand, or
// one whose waits return at once, so that timing is checked exactly and
// without real time passing.
//
// A clock overrides Now and at least one of WaitUntil and SleepUntil: the
// one not overridden is built on the other.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

class PeriodicClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PeriodicClock() = default;

  virtual TimePoint Now() = 0;
  // Blocks in `lock` until Now() reaches `deadline` or `wake()` holds; the
  // caller notifies `cv` (holding the lock's mutex) whenever what `wake`
  // tests changes. May return early; the caller tests again.
  // Unless overridden: the lock is let go, SleepUntil(deadline) runs (deaf
  // to `wake` meanwhile) and the lock is taken again.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                         const std::function<bool()>& wake);
  // Returns at `t` (at once when it is past).
  // Unless overridden: WaitUntil with nothing that wakes it, until Now()
  // reached `t`.
  virtual void SleepUntil(TimePoint t);
};

// The steady clock of the process: its waits are the condition variable's
// own, so a notify ends them at once.
PeriodicClock& SteadyPeriodicClock();

}  // namespace platform
