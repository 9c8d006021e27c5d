#pragma once
// A mutex whose lock may wait a bounded time: std::timed_mutex's calls
// (lock, try_lock, try_lock_for, try_lock_until, unlock), so that
// std::unique_lock(m, 1000ms) works with it. Built on a mutex and a condition
// variable, whose waits the thread checker follows (a timed lock of
// std::timed_mutex waits in a call it does not see, so the lock looks
// unlocked to it).

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class TimedMutex {
 public:
  TimedMutex() = default;
  TimedMutex(const TimedMutex&) = delete;
  TimedMutex& operator=(const TimedMutex&) = delete;

  void lock() {
    std::unique_lock l(m_);
    free_.wait(l, [this] { return !held_; });
    held_ = true;
  }
  bool try_lock() {
    std::lock_guard l(m_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <typename Rep, typename Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& d) {
    return try_lock_until(std::chrono::steady_clock::now() + d);
  }
  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& t) {
    std::unique_lock l(m_);
    if (!free_.wait_until(l, t, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void unlock() {
    // Notified under the lock: a waiter that takes the mutex may end its
    // life as soon as the lock is let go.
    std::lock_guard l(m_);
    held_ = false;
    free_.notify_one();
  }

 private:
  std::mutex m_;
  std::condition_variable free_;
  bool held_ = false;
};

}  // namespace platform
