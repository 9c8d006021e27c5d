#include "support/ManualClock.h"

namespace testsupport {

// Any fixed point serves; a round one keeps failure output readable.
ManualClock::ManualClock() : start_(TimePoint(std::chrono::hours(1))), now_(start_) {}

ManualClock::TimePoint ManualClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void ManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                                const std::function<bool()>& wake) {
  const Waiter me{lock.mutex(), &cv};
  {
    std::lock_guard mine(mutex_);
    waiters_.push_back(me);
    deadlines_.push_back(deadline);
  }
  sleptCv_.notify_all();
  // Advance notifies under the worker's mutex, which the worker holds from
  // this test to the wait: no wake-up is lost.
  cv.wait(lock, [&] { return wake() || Now() >= deadline; });
  std::lock_guard mine(mutex_);
  for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
    if (it->mutex == me.mutex && it->cv == me.cv) {
      waiters_.erase(it);
      break;
    }
  }
}

void ManualClock::Advance(std::chrono::milliseconds by) {
  std::vector<Waiter> waiters;
  {
    std::lock_guard lock(mutex_);
    now_ += by;
    waiters = waiters_;
  }
  for (const Waiter& w : waiters) {
    std::lock_guard lock(*w.mutex);
    w.cv->notify_all();
  }
}

std::optional<ManualClock::TimePoint> ManualClock::AwaitSleep(std::size_t n, std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  if (!sleptCv_.wait_for(lock, bound, [&] { return deadlines_.size() >= n; })) return std::nullopt;
  return deadlines_[n - 1];
}

std::size_t ManualClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return deadlines_.size();
}

}  // namespace testsupport
