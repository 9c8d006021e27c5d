#pragma once
// The skeleton the oscilloscope's runs share, on the one periodic worker:
// an opening on the worker (the drive's configuration), then a tick once a
// period (one poll), a stop request that any thread may make and that
// reaches the worker as a queued command before its next tick, the run's
// clock (the steady clock, or one given), and the run's end: the worker
// shows the end's message (and waits for it), then the owner is told on
// its own thread. g_ScopeRunning is 1 from the start until the run's last
// drive write. A program asked to end (platform/EndAsked.h) counts as a
// stop asked for: the run ends before its next transaction, without
// waiting for its page's close, which is then the reason of its end.

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/EndAsked.h"
#include "platform/MessageService.h"
#include "platform/PeriodicClock.h"
#include "platform/PeriodicWorker.h"
#include "project/ProjectNames.h"

#include <chrono>
#include <functional>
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

  // Owner thread: from the start until the run's end was told.
  bool Running() const { return worker_.Running(); }
  // Owner thread: returns once the run ended and its end was told, serving
  // the owner's events meanwhile.
  void Join() { worker_.Join(); }

 protected:
  using Result = platform::PeriodicResult;

  // What a run does on the worker.
  struct Steps {
    // Once period (at least 1 ms).
    std::chrono::milliseconds period{1};
    // A stream reader (see PeriodicWorker): its tick blocks on the line.
    bool reader = false;
    // First, before any tick; Finish from it ends the run there.
    std::function<Result()> opening;
    // Once a period; Finish from it ends the run.
    std::function<Result()> tick;
    // The stop asked for, before the next tick (not once the run
    // finished); it ends the run with Finish.
    std::function<Result()> stopping;
  };

  // `clock` nullptr: the steady clock.
  explicit RunWorker(PollClock* clock)
      : clock_(clock ? *clock : platform::SteadyPeriodicClock()), worker_(clock_) {}
  // The derived run asks its run to stop and joins in its own destructor.
  ~RunWorker() = default;

  // Owner thread: clears the stop request, g_ScopeRunning := 1 and starts
  // `steps` on the worker; `ended` runs on the owner with the run's end
  // (and may launch the next run). False while a run goes.
  bool Launch(Steps steps, std::function<void(End)> ended) {
    if (worker_.Running()) return false;
    // The thread of the last run may still be leaving after its end was told.
    worker_.Stop();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = false;
    }
    finished_ = false;
    ended_ = std::move(ended);
    stopping_ = std::move(steps.stopping);
    g_ScopeRunning.store(1);
    platform::PeriodicWorker::Options options;
    options.reader = steps.reader;
    options.opening = std::move(steps.opening);
    const bool started = worker_.Start(
        std::max(steps.period, std::chrono::milliseconds(1)),
        [this, tick = std::move(steps.tick)](const platform::PeriodicTick&) -> Result {
          // The program asked to end: no poll more.
          if (platform::EndAsked() && !finished_) return stopping_();
          return tick();
        },
        std::move(options));
    if (!started) g_ScopeRunning.store(0);
    return started;
  }

  // Any thread: asks the run to stop; the worker carries the stop out
  // before its next tick. `underLock` (may be empty) runs first under the
  // run's lock, told whether a stop had been asked for already.
  void Stop(const std::function<void(bool asked)>& underLock = {}) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (underLock) underLock(stop_);
      stop_ = true;
    }
    // Refused once the run ended or is ending: nothing is left to stop.
    worker_.Post([this]() -> Result {
      if (finished_) return {};
      return stopping_();
    });
  }
  bool StopAsked() const {
    if (platform::EndAsked()) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // Worker: the result that ends the run with `end`, made once the run's
  // last drive write went out: g_ScopeRunning := 0, `message` is shown
  // (the worker waits for it), then `ended` runs on the owner.
  Result Finish(End end, const std::optional<msg::Bilingual>& message = std::nullopt) {
    finished_ = true;
    g_ScopeRunning.store(0);
    if (message) msg::Say(g_LanguageType.load(), *message);
    Result r;
    r.stop = true;
    r.deliver = [this, end] {
      // A copy: the owner may launch the next run from it, which replaces
      // ended_.
      const std::function<void(End)> ended = ended_;
      if (ended) ended(end);
    };
    return r;
  }

  PollClock::TimePoint Now() { return clock_.Now(); }
  // Worker: shows a message (and waits for it).
  void Say(const msg::Bilingual& b) { msg::Say(g_LanguageType.load(), b); }
  // Worker: runs `f` on the owner's thread, in order with the run's end.
  void Post(std::function<void()> f) { worker_.PostToOwner(std::move(f)); }

  // The run's lock: the stop request and what a run keeps with it.
  mutable std::mutex mutex_;

 private:
  PollClock& clock_;
  std::function<void(End)> ended_;       // owner thread
  std::function<Result()> stopping_;     // set by Launch while no run goes
  bool finished_ = false;                // the worker's while a run goes
  bool stop_ = false;                    // under mutex_
  // The last member of the skeleton; the derived run joins it first.
  platform::PeriodicWorker worker_;
};

}  // namespace scope
