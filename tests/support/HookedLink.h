#pragma once
// Register links over another link for tests of threads: one that runs a hook
// before each call, and one that holds the calls at a gate the test opens.
#include "comm/RegisterLink.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace testsupport {

// Passes every call on to `inner` after running `before` on the calling thread.
class HookedLink : public comm::IRegisterLink {
 public:
  HookedLink(comm::IRegisterLink& inner, std::function<void()> before) : inner_(inner), before_(std::move(before)) {}
  comm::LinkReply Exchange(const comm::LinkRequest& request) override {
    before_();
    return inner_.Exchange(request);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    before_();
    return inner_.WriteBlock(start, values);
  }

 private:
  comm::IRegisterLink& inner_;
  std::function<void()> before_;
};

// Holds each call while the gate is armed: WaitUntilHeld returns once a call
// waits there, Open lets it (and every later call) through.
class GatedLink : public HookedLink {
 public:
  explicit GatedLink(comm::IRegisterLink& inner, bool armed = false)
      : HookedLink(inner, [this] { Hold(); }), armed_(armed) {}
  void Arm() {
    std::lock_guard lock(mutex_);
    armed_ = true;
  }
  void WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }

 private:
  void Hold() {
    std::unique_lock lock(mutex_);
    if (!armed_) return;
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !armed_; });
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_;
  bool held_ = false;
};

}  // namespace testsupport
