#pragma once
// A clock for the serial link (CDriveLink::SetClock) that a test may hold
// or move on: from Hold to Release it stands still (then runs on from where
// it stood), so that no wait of the link on its clock ends meanwhile,
// however long the machine holds a peer up; Advance moves it on at once, as
// if that much time had passed. It never stands longer than the peer's long
// wait of the machine's time.

#include "support/ScriptedPeer.h"

#include <chrono>
#include <mutex>

namespace testsupport {

class LinkClock {
 public:
  using Clock = std::chrono::steady_clock;
  Clock::time_point operator()() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    if (held_ && now - heldAt_ > std::chrono::milliseconds(kPeerLongMs)) ReleaseLocked(now);
    return (held_ ? heldAt_ : now) - behind_;
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_) {
      held_ = true;
      heldAt_ = Clock::now();
    }
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ReleaseLocked(Clock::now());
  }
  void Advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> lock(mutex_);
    behind_ -= by;
  }

 private:
  void ReleaseLocked(Clock::time_point now) {
    if (!held_) return;
    behind_ += now - heldAt_;
    held_ = false;
  }
  std::mutex mutex_;
  bool held_ = false;
  Clock::time_point heldAt_{};
  Clock::duration behind_{};
};

}  // namespace testsupport
