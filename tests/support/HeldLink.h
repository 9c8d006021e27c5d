#pragma once
// A register link over another for tests of the UI thread's freedom: an
// exchange made off the UI thread waits at a gate while it is armed, as a
// request to a drive that does not answer waits; one made on the UI thread
// is noted and passes straight on (holding it would hang the test).
#include "core/DriveSequence.h"
#include "support/HookedLink.h"
#include "support/ServeUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class HeldLink : public HookedLink {
 public:
  explicit HeldLink(comm::IRegisterLink& inner) : HookedLink(inner, [this] { Hold(); }) {}

  // Whether an exchange was made on the UI thread.
  bool madeOnUiThread() const {
    std::lock_guard lock(mutex_);
    return onUi_;
  }
  // How many exchanges came to the gate so far.
  int arrived() const {
    std::lock_guard lock(mutex_);
    return arrived_;
  }
  // Waits until `count` exchanges came to the gate; false after a minute.
  bool WaitArrived(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= count; });
  }
  // Lets the waiting exchange and every later one through; Arm holds again.
  void Open() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }
  void Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }
  // Lets exchanges through until the `count`-th came to the gate (counting
  // from the first made over the link): that one and every later one wait,
  // as after Arm, until Open.
  void ArmAt(int count) {
    std::lock_guard lock(mutex_);
    armAt_ = count;
  }
  // Serves the UI thread until `count` requests wait for the line behind
  // the one held on it (a stop sent meanwhile waits there, next); false
  // after a minute.
  static bool WaitersForTheLine(int count = 1) {
    return ServeUntil([count] { return drive::DriveSequence::Instance().WaitingForLine() >= count; });
  }

 private:
  void Hold() {
    const QCoreApplication* app = QCoreApplication::instance();
    std::unique_lock lock(mutex_);
    if (app && QThread::currentThread() == app->thread()) {
      onUi_ = true;
      return;
    }
    ++arrived_;
    if (armAt_ > 0 && arrived_ >= armAt_) {
      armed_ = true;
      armAt_ = 0;
    }
    changed_.notify_all();
    changed_.wait(lock, [this] { return !armed_; });
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = true;
  bool onUi_ = false;
  int arrived_ = 0;
  int armAt_ = 0;  // the arrival that arms the gate (0: none)
};

}  // namespace testsupport
