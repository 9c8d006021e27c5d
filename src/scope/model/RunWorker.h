#pragma once
// The worker skeleton of the oscilloscope's runs: one worker thread per run,
// a stop request that wakes the run's paced waits at once, the run's clock
// (the steady clock, or one given), messages posted to the owner, and the
// run's end told on the owner's thread after the end's message was shown.
// g_ScopeRunning is 1 from the start until the run's body returned.

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/PeriodicClock.h"
#include "platform/WorkerRunner.h"
#include "project/ProjectNames.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace scope {

// The clock a run's paced waits follow: the one clock of periodic work. The
// run's own is the steady clock; tests give one whose waits return at once
// (overriding SleepUntil is enough).
using PollClock = platform::PeriodicClock;

template <class End>
class RunWorker {
 public:
  RunWorker(const RunWorker&) = delete;
  RunWorker& operator=(const RunWorker&) = delete;

  bool Running() const { return runner_.Running(); }
  // Owner thread: returns once the run ended and its end was told, serving
  // the owner's events meanwhile.
  void Join() { runner_.Join(); }

 protected:
  struct Outcome {
    End end{};
    std::optional<msg::Bilingual> message;  // shown on the owner before `ended`
  };

  // `clock` nullptr: the steady clock.
  explicit RunWorker(PollClock* clock) : clock_(clock ? *clock : platform::SteadyPeriodicClock()) {}
  ~RunWorker() = default;

  // Owner thread: clears the stop request, g_ScopeRunning := 1 and runs
  // `body` on a worker of its own; `ended` runs on the owner with the
  // body's end. False while a run goes.
  bool Launch(std::function<Outcome()> body, std::function<void(End)> ended) {
    if (runner_.Running()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = false;
    }
    g_ScopeRunning.store(1);
    auto outcome = std::make_shared<Outcome>();
    const bool started = runner_.Start(
        [outcome, body = std::move(body)] {
          *outcome = body();
          g_ScopeRunning.store(0);
        },
        [outcome, ended = std::move(ended)] {
          if (outcome->message) msg::Say(g_LanguageType.load(), *outcome->message);
          if (ended) ended(outcome->end);
        });
    if (!started) g_ScopeRunning.store(0);
    return started;
  }

  // Any thread: asks the run to stop and wakes its wait. `underLock` (may
  // be empty) runs first under the run's lock, told whether a stop had
  // been asked for already.
  void Stop(const std::function<void(bool asked)>& underLock = {}) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (underLock) underLock(stop_);
      stop_ = true;
    }
    wake_.notify_all();
  }
  bool StopAsked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }
  // Worker: waits until `t` on the run's clock; false when a stop was
  // asked for.
  bool WaitUntil(PollClock::TimePoint t) {
    std::unique_lock<std::mutex> lock(mutex_);
    clock_.WaitUntil(lock, wake_, t, [this] { return stop_; });
    return !stop_;
  }
  PollClock::TimePoint Now() { return clock_.Now(); }
  // Worker: shows a message on the owner's thread.
  void Say(const msg::Bilingual& b) {
    runner_.Post([b] { msg::Say(g_LanguageType.load(), b); });
  }
  // Worker: runs `f` on the owner's thread.
  void Post(std::function<void()> f) { runner_.Post(std::move(f)); }

  // The run's lock: the stop request and what a run keeps with it.
  mutable std::mutex mutex_;

 private:
  PollClock& clock_;
  platform::WorkerRunner runner_;
  std::condition_variable wake_;
  bool stop_ = false;  // under mutex_
};

}  // namespace scope
