#pragma once
// A gate a worker's job waits at until the test opens it: the test learns
// that the job got there (AwaitEntered) and decides when it goes on (Open).
// The waits are bounded by a minute so a fault fails the test instead of
// hanging it.
#include <chrono>
#include <condition_variable>
#include <mutex>

class TestGate {
 public:
  // Worker side: marks the gate entered, then waits until it is open.
  void Enter() {
    std::unique_lock lock(m_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  // Test side: true once a job entered (false after a minute).
  bool AwaitEntered() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [this] { return entered_; });
  }
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool open_ = false;
};
