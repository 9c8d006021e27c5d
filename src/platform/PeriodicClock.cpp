/*
 * Supplies the two waits of a clock, each default built on the other, and the process's steady
 * clock, which overrides both. A clock overriding neither would recurse without end.
 */
#include "platform/PeriodicClock.h"

#include <thread>

namespace platform {

void PeriodicClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable&, TimePoint deadline,
                              const std::function<bool()>&) {
  // Released while sleeping, so other threads can change what the caller tests.
  lock.unlock();
  SleepUntil(deadline);
  lock.lock();
}

void PeriodicClock::SleepUntil(TimePoint t) {
  std::mutex m;
  std::condition_variable cv;
  std::unique_lock lock(m);
  while (Now() < t) WaitUntil(lock, cv, t, [] { return false; });
}

namespace {

class SteadyClock final : public PeriodicClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& wake) override {
    cv.wait_until(lock, deadline, wake);
  }
  void SleepUntil(TimePoint t) override { std::this_thread::sleep_until(t); }
};

}  // namespace

PeriodicClock& SteadyPeriodicClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace platform
