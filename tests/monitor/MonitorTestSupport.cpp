/*
 * Test doubles sit between the code under test and the fake drive. One answers chosen exchanges
 * with a failure status, one parks an exchange until the test releases it, and the recorder
 * samples a probe before passing a message on. Mutexes guard their state and are dropped before
 * the inner link is called.
 */
#include "MonitorTestSupport.h"

namespace monitortest {

void FailingLink::FailNextAt(int n, comm::LinkStatus status) {
  std::lock_guard lock(mutex_);
  // Counted from now: after 2 exchanges, n = 1 marks exchange 3.
  failures_[count_ + n] = status;
}

void FailingLink::ClearFailures() {
  std::lock_guard lock(mutex_);
  failures_.clear();
}

comm::LinkReply FailingLink::Exchange(const comm::LinkRequest& request) {
  {
    std::lock_guard lock(mutex_);
    const auto it = failures_.find(++count_);
    if (it != failures_.end()) {
      comm::LinkReply r;
      r.status = it->second;
      return r;
    }
  }
  return drive_.Exchange(request);
}

void HoldingLink::HoldNext() {
  std::lock_guard lock(mutex_);
  holdNext_ = true;
  held_ = false;
  released_ = false;
}

bool HoldingLink::AwaitHeld(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, bound, [this] { return held_; });
}

void HoldingLink::Release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  cv_.notify_all();
}

comm::LinkReply HoldingLink::Exchange(const comm::LinkRequest& request) {
  {
    std::unique_lock lock(mutex_);
    if (holdNext_) {
      holdNext_ = false;
      held_ = true;
      cv_.notify_all();
      // Testing released_ means a Release() that came before this wait still counts.
      cv_.wait(lock, [this] { return released_; });
    }
  }
  return inner_.Exchange(request);
}

int ProbingRecorder::Present(const msg::Message& m) {
  const QString state = probe_ ? probe_() : QString();
  {
    std::lock_guard lock(mutex_);
    probes_ << state;
  }
  return MessageRecorder::Present(m);
}

QStringList ProbingRecorder::probes() const {
  std::lock_guard lock(mutex_);
  return probes_;
}

}  // namespace monitortest
