/*
 * Puts the stick's port on the serial link and keeps a mutex locked on a worker thread. Take
 * starts the worker and serves the owner's events until the worker has stored an outcome. Release
 * sets the flag the worker sleeps on and joins it. The outcome and that flag cross threads, so
 * both are touched only under m_.
 */
#include "params/stick/model/StickLink.h"

#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "comm/transfer/LongTransfer.h"
#include "platform/UiWait.h"

#include <span>

namespace stick {

platform::RecursiveTimedMutex& SerialStickPort::Mutex() { return link_.Mutex(); }

int SerialStickPort::OpenAndReport() { return link_.OpenAndReport(); }

int SerialStickPort::Probe() {
  comm::RegisterOps ops(ops_ ? *ops_ : comm::ActiveRegisterLink());
  return comm::ProbeLink(ops);
}

int SerialStickPort::Disable() {
  static constexpr uint8_t kZeros[5] = {0, 0, 0, 0, 0};
  comm::RegisterOps ops(ops_ ? *ops_ : comm::ActiveRegisterLink());
  return ops.WriteRegisterBlock(std::span<const uint8_t>(kZeros, 5), 0x000B, 5);
}

LinkHold::LinkHold() = default;

LinkHold::~LinkHold() { Release(); }

LinkHold::Outcome LinkHold::Take(platform::RecursiveTimedMutex& mutex, std::chrono::milliseconds wait,
                                 std::function<int()> setup) {
  if (worker_.Running()) return Outcome::Busy;
  {
    std::lock_guard lock(m_);
    release_ = false;
    outcome_.reset();
  }
  auto decide = [this](Outcome o) {
    {
      std::lock_guard lock(m_);
      outcome_ = o;
    }
    worker_.Post([] {});  // wakes the owner's wait
  };
  const bool started = worker_.Start([this, &mutex, wait, setup = std::move(setup), decide] {
    if (!mutex.try_lock_for(wait)) {
      decide(Outcome::Busy);
      return;
    }
    if (setup && setup() != 0) {
      // Each unlock stays on the worker, because a mutex must be released by the thread that
      // locked it.
      mutex.unlock();
      decide(Outcome::SetupFailed);
      return;
    }
    decide(Outcome::Held);
    std::unique_lock lock(m_);
    // The predicate also covers a Release that came before this wait: with release_ already true
    // the worker goes straight on to unlock.
    cv_.wait(lock, [this] { return release_; });
    mutex.unlock();
  });
  if (!started) return Outcome::Busy;
  platform::ServeUntil([this] {
    std::lock_guard lock(m_);
    return outcome_.has_value();
  });
  Outcome o;
  {
    std::lock_guard lock(m_);
    o = *outcome_;
  }
  held_ = o == Outcome::Held;
  // A hold that did not come about ends its worker at once.
  if (!held_) worker_.Join();
  return o;
}

void LinkHold::Release() {
  {
    std::lock_guard lock(m_);
    release_ = true;
  }
  cv_.notify_all();
  worker_.Join();
  held_ = false;
}

}  // namespace stick
