#pragma once
// The periodic scan of a monitor: a platform::PeriodicWorker that runs the
// owner's tick (the reads of one refresh) at once and then once a period
// and hands what each tick produced back to the owner's thread, plus the
// owner's entry of the per-owner status-monitor state.
//
// Every monitor that scans the drive uses it: the system-status pages, the
// control panel's status monitor, the PLC data monitor. What a tick reads
// and how its results are shown belong to the owner:
//
//  - The timing, the hand-over (`deliver`, and `announce` of a tick that
//    ends the scan) and Stop are those of platform::PeriodicWorker, which
//    the scan runs on; see there. A tick that ends the scan clears the
//    owner's monitor entry before its delivery can show anything.
//  - The owner's entry of the per-owner status-monitor state is set while
//    the scan runs and cleared when it ends; other owners' entries are never
//    touched.
//
// The clock is injected: the program waits on the steady clock, tests on a
// clock they advance by hand.
//
//   monitor::ScanWorker scan_{runtime::MonitorOwner::SystemStatus};
//   scan_.Start(std::chrono::milliseconds(1200), [this](const monitor::ScanTick& t) {
//     Snapshot s = ReadOnce();                       // worker thread
//     return monitor::TickResult{!s.ok, [this, s] { Show(s); },     // owner thread
//                                [s] { SayWhyItStopped(s); }};       // worker, at the end
//   });
//   ~Page() { scan_.Stop(); }

#include "core/Interlocks.h"
#include "platform/PeriodicWorker.h"

#include <chrono>
#include <functional>
#include <mutex>

namespace monitor {

// The clock a scan waits on.
using ScanClock = platform::PeriodicClock;
// The steady clock of the process.
inline ScanClock& SteadyScanClock() { return platform::SteadyPeriodicClock(); }

using ScanTick = platform::PeriodicTick;
using TickResult = platform::PeriodicResult;

// Whether an owner other than `owner` runs a status scan now.
bool AnotherOwnerScans(runtime::MonitorOwner owner);

class ScanWorker {
 public:
  using TickFn = std::function<TickResult(const ScanTick&)>;

  // The owner is the calling thread (it needs a Qt event loop). `clock`
  // must outlive the worker.
  explicit ScanWorker(runtime::MonitorOwner owner, ScanClock& clock = SteadyScanClock());
  ~ScanWorker();
  ScanWorker(const ScanWorker&) = delete;
  ScanWorker& operator=(const ScanWorker&) = delete;

  // Owner thread. Starts a scan with `tick` (a running one is stopped
  // first) and sets the owner's entry. False, with nothing started, for a
  // period below 1 ms, an empty tick, off the owner thread or without a
  // QCoreApplication.
  bool Start(std::chrono::milliseconds period, TickFn tick);
  // Owner thread. Ends the scan: no tick starts after it, a tick in flight
  // is waited for and what it delivers is dropped; commands already posted
  // still run. Clears the owner's entry. The destructor stops too, so the
  // worker goes on the owner's thread.
  void Stop();
  // Any thread. The period of a running scan; the next tick comes `period`
  // after now (a period below 1 ms is ignored). Also the period of the
  // next Start.
  void SetPeriod(std::chrono::milliseconds period) { worker_.SetPeriod(period); }
  std::chrono::milliseconds Period() const { return worker_.Period(); }
  // Any thread. A one-off command between two ticks (see PeriodicWorker).
  bool Post(platform::PeriodicWorker::CommandFn command) { return worker_.Post(std::move(command)); }

  // Owner thread: true from Start until Stop, or until the delivery of the
  // tick that ended the scan runs (false inside that delivery).
  bool Running() const { return worker_.Running(); }
  // Ticks started by the current or last scan.
  int ticks() const { return worker_.ticks(); }
  runtime::MonitorOwner owner() const { return owner_; }

 private:
  void ReleaseEntry();

  const runtime::MonitorOwner owner_;
  std::mutex mutex_;
  bool entryHeld_ = false;  // this worker set the owner's entry
  platform::PeriodicWorker worker_;
};

}  // namespace monitor
