/*
 * Runs one monitor's scan on a worker and keeps its running flag in step: set before the worker
 * starts, cleared by a stopping tick, a failed start or Stop.
 */
#include "monitor/scan/ScanWorker.h"

#include <iterator>
#include <utility>

namespace monitor {

namespace {

constexpr runtime::MonitorOwner kOwners[] = {runtime::MonitorOwner::SystemStatus, runtime::MonitorOwner::ControlPanel,
                                             runtime::MonitorOwner::PlcMonitor};
// Breaks the build when an owner is added but not listed above, where AnotherOwnerScans would miss
// it.
static_assert(std::size(kOwners) == runtime::kMonitorOwnerCount);

}  // namespace

bool AnotherOwnerScans(runtime::MonitorOwner owner) {
  for (runtime::MonitorOwner o : kOwners) {
    if (o != owner && runtime::MonitorRunning(o)) return true;
  }
  return false;
}

ScanWorker::ScanWorker(runtime::MonitorOwner owner, ScanClock& clock) : owner_(owner), worker_(clock) {}

ScanWorker::~ScanWorker() { Stop(); }

bool ScanWorker::Start(std::chrono::milliseconds period, TickFn tick) {
  if (period < std::chrono::milliseconds(1) || !tick) return false;
  // Ends an earlier scan first, so that its release comes before the new entry is set.
  Stop();
  {
    std::lock_guard lock(mutex_);
    entryHeld_ = true;
  }
  runtime::SetMonitorRunning(owner_, true);
  // A tick that ends the scan clears the entry before its delivery can
  // show anything.
  const bool started = worker_.Start(period, [this, tick = std::move(tick)](const ScanTick& t) {
    TickResult r = tick(t);
    if (r.stop) ReleaseEntry();
    return r;
  });
  if (!started) ReleaseEntry();
  return started;
}

void ScanWorker::Stop() {
  worker_.Stop();
  ReleaseEntry();
}

void ScanWorker::ReleaseEntry() {
  std::lock_guard lock(mutex_);
  // Ticks and Stop can both get here; only the first clears the flag.
  if (!entryHeld_) return;
  entryHeld_ = false;
  runtime::SetMonitorRunning(owner_, false);
}

}  // namespace monitor
