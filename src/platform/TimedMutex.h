#pragma once
// Mutexes whose lock may wait a bounded time: std::timed_mutex's and
// std::recursive_timed_mutex's calls (lock, try_lock, try_lock_for,
// try_lock_until, unlock), so that std::unique_lock(m, 1000ms) works with
// them. Built on a mutex and a condition variable, whose waits the thread
// checker follows (a timed lock of the standard timed mutexes waits in a call
// it does not see, so the lock looks unlocked to it and the unlock is
// reported as one of an unlocked mutex).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

// Recursive: the holding thread takes it again at once, and lets go after
// as many unlocks as it took locks.
template <bool Recursive>
class BasicTimedMutex {
 public:
  BasicTimedMutex() = default;
  BasicTimedMutex(const BasicTimedMutex&) = delete;
  BasicTimedMutex& operator=(const BasicTimedMutex&) = delete;

  void lock() {
    std::unique_lock l(m_);
    free_.wait(l, [this] { return Available(); });
    Take();
  }
  bool try_lock() {
    std::lock_guard l(m_);
    if (!Available()) return false;
    Take();
    return true;
  }
  template <typename Rep, typename Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& d) {
    return try_lock_until(std::chrono::steady_clock::now() + d);
  }
  template <typename Clock, typename Duration>
  bool try_lock_until(const std::chrono::time_point<Clock, Duration>& t) {
    std::unique_lock l(m_);
    if (!free_.wait_until(l, t, [this] { return Available(); })) return false;
    Take();
    return true;
  }
  void unlock() {
    // Notified under the lock: a waiter that takes the mutex may end its
    // life as soon as the lock is let go.
    std::lock_guard l(m_);
    if (--depth_ > 0) return;
    owner_ = std::thread::id();
    free_.notify_one();
  }

 private:
  bool Available() const { return depth_ == 0 || (Recursive && owner_ == std::this_thread::get_id()); }
  void Take() {
    owner_ = std::this_thread::get_id();
    ++depth_;
  }

  std::mutex m_;
  std::condition_variable free_;
  std::thread::id owner_;
  unsigned depth_ = 0;
};

using TimedMutex = BasicTimedMutex<false>;
using RecursiveTimedMutex = BasicTimedMutex<true>;

}  // namespace platform
