#include "monitor/scan/ScanWorker.h"

#include <memory>

namespace monitor {

namespace {

class SteadyClock final : public ScanClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                 const std::function<bool()>& wake) override {
    cv.wait_until(lock, deadline, wake);
  }
};

constexpr runtime::MonitorOwner kOwners[] = {runtime::MonitorOwner::SystemStatus, runtime::MonitorOwner::ControlPanel,
                                             runtime::MonitorOwner::PlcMonitor};
static_assert(std::size(kOwners) == runtime::kMonitorOwnerCount);

}  // namespace

ScanClock& SteadyScanClock() {
  static SteadyClock clock;
  return clock;
}

bool AnotherOwnerScans(runtime::MonitorOwner owner) {
  for (runtime::MonitorOwner o : kOwners) {
    if (o != owner && runtime::MonitorRunning(o)) return true;
  }
  return false;
}

ScanWorker::ScanWorker(runtime::MonitorOwner owner, ScanClock& clock) : owner_(owner), clock_(clock) {}

ScanWorker::~ScanWorker() { Stop(); }

bool ScanWorker::Start(std::chrono::milliseconds period, TickFn tick) {
  if (period < std::chrono::milliseconds(1) || !tick) return false;
  Stop();
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
    periodChanged_ = false;
    period_ = period;
    ticks_ = 0;
    entryHeld_ = true;
  }
  runtime::SetMonitorRunning(owner_, true);
  const uint64_t generation = ++generation_;
  if (!runner_.Start([this, generation, tick = std::move(tick)] { Loop(generation, tick); })) {
    ReleaseEntry();
    return false;
  }
  running_ = true;
  return true;
}

void ScanWorker::Stop() {
  // Deliveries still queued belong to the scan being stopped.
  ++generation_;
  running_ = false;
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  cv_.notify_all();
  runner_.Join();
  ReleaseEntry();
}

void ScanWorker::SetPeriod(std::chrono::milliseconds period) {
  if (period < std::chrono::milliseconds(1)) return;
  {
    std::lock_guard lock(mutex_);
    period_ = period;
    periodChanged_ = true;
    periodSetAt_ = clock_.Now();
  }
  cv_.notify_all();
}

std::chrono::milliseconds ScanWorker::Period() const {
  std::lock_guard lock(mutex_);
  return period_;
}

int ScanWorker::ticks() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

void ScanWorker::ReleaseEntry() {
  std::lock_guard lock(mutex_);
  if (!entryHeld_) return;
  entryHeld_ = false;
  runtime::SetMonitorRunning(owner_, false);
}

bool ScanWorker::DeliverEnd(uint64_t generation, std::function<void()> deliver) {
  struct Handoff {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool delivered = false;
  };
  auto handoff = std::make_shared<Handoff>();
  // Stop joins serving the owner's events, so the call runs before the
  // runner can go: the wait below always ends.
  runner_.Post([this, generation, handoff, deliver = std::move(deliver)] {
    const bool current = generation == generation_;
    if (current) {
      running_ = false;
      if (deliver) deliver();
    }
    std::lock_guard lock(handoff->mutex);
    handoff->done = true;
    handoff->delivered = current;
    handoff->cv.notify_all();
  });
  std::unique_lock lock(handoff->mutex);
  handoff->cv.wait(lock, [&] { return handoff->done; });
  return handoff->delivered;
}

void ScanWorker::Loop(uint64_t generation, TickFn tick) {
  ScanClock::TimePoint next = clock_.Now();
  for (int n = 0;; ++n) {
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (stopRequested_) return;
        if (periodChanged_) {
          periodChanged_ = false;
          if (n > 0) next = periodSetAt_ + period_;
        }
        if (clock_.Now() >= next) break;
        clock_.WaitUntil(lock, cv_, next, [this] { return stopRequested_ || periodChanged_; });
      }
      ++ticks_;
    }
    const ScanClock::TimePoint started = clock_.Now();
    TickResult result = tick(ScanTick{n});
    if (result.stop) {
      // Cleared before the delivery can show anything.
      ReleaseEntry();
      if (DeliverEnd(generation, std::move(result.deliver)) && result.announce) result.announce();
      return;
    }
    if (result.deliver) {
      runner_.Post([this, generation, deliver = std::move(result.deliver)] {
        if (generation == generation_) deliver();
      });
    }
    std::lock_guard lock(mutex_);
    next = started + period_;
  }
}

}  // namespace monitor
