#pragma once
// The periodic scan of a monitor: one thread of its own that runs the
// owner's tick (the reads of one refresh) at once and then once a period,
// and hands what each tick produced back to the owner's thread.
//
// Every monitor that scans the drive uses it: the system-status pages, the
// control panel's status monitor, the PLC data monitor. What a tick reads
// and how its results are shown belong to the owner; the worker gives the
// timing, the thread and the hand-over:
//
//  - Start runs the first tick at once, then one tick each period measured
//    from the start of the tick before; a tick never starts while another
//    one runs, and a tick that took longer than the period is followed by
//    the next one at once.
//  - The wait between ticks is on a condition variable: Stop and SetPeriod
//    act at once, not at the end of the period. A new period counts from
//    the moment it was set, as re-arming a timer does.
//  - A tick returns what the owner shows (`deliver`), which runs on the
//    owner's thread in tick order. A tick that ends the scan (`stop`)
//    clears the owner's monitor entry, waits until its delivery ran on the
//    owner's thread and then runs its `announce` on the worker thread: the
//    place for the message that says why the scan ended. A message box asked
//    for by a worker waits for the UI thread's answer, so the scan's thread
//    ends only once the box was answered, and no delivery opens a box (a
//    page may go away while a box's own event loop runs, but not while its
//    scan's thread runs).
//  - Stop (and the destructor) returns once the thread ended, serving the
//    owner's events meanwhile, so a tick waiting for a message box or the
//    link finishes; what a stopped scan still delivers is dropped. Closing
//    a page while a read is in flight is therefore safe: the page stops the
//    worker before anything its ticks use goes away.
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
#include "platform/WorkerRunner.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace monitor {

// The clock a scan waits on.
class ScanClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~ScanClock() = default;
  virtual TimePoint Now() = 0;
  // Blocks in `lock` until Now() reaches `deadline` or `wake()` holds; the
  // caller notifies `cv` (holding the lock's mutex) whenever what `wake`
  // tests changes. May return early; the caller tests again.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint deadline,
                         const std::function<bool()>& wake) = 0;
};

// The steady clock of the process.
ScanClock& SteadyScanClock();

struct ScanTick {
  int number = 0;  // 0 for the tick that Start runs at once
  bool first() const { return number == 0; }
};

struct TickResult {
  // The scan ends after this tick.
  bool stop = false;
  // Runs on the owner's thread (may be empty).
  std::function<void()> deliver;
  // A tick that ends the scan: runs on the worker thread once `deliver`
  // ran (not when the scan was stopped meanwhile). May be empty.
  std::function<void()> announce;
};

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
  // is waited for and what it delivers is dropped; clears the owner's entry.
  // The destructor stops too, so the worker goes on the owner's thread.
  void Stop();
  // Any thread. The period of a running scan; the next tick comes `period`
  // after now (a period below 1 ms is ignored). Also the period of the
  // next Start.
  void SetPeriod(std::chrono::milliseconds period);
  std::chrono::milliseconds Period() const;

  // Owner thread: true from Start until Stop, or until the delivery of the
  // tick that ended the scan runs (false inside that delivery).
  bool Running() const { return running_; }
  // Ticks started by the current or last scan.
  int ticks() const;
  runtime::MonitorOwner owner() const { return owner_; }

 private:
  void Loop(uint64_t generation, TickFn tick);
  void ReleaseEntry();
  // Worker thread: runs `deliver` of the scan-ending tick on the owner's
  // thread and waits for it; false when the scan was stopped meanwhile.
  bool DeliverEnd(uint64_t generation, std::function<void()> deliver);

  const runtime::MonitorOwner owner_;
  ScanClock& clock_;
  platform::WorkerRunner runner_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::chrono::milliseconds period_{1000};
  bool stopRequested_ = false;
  bool periodChanged_ = false;
  ScanClock::TimePoint periodSetAt_{};
  int ticks_ = 0;
  bool entryHeld_ = false;  // this worker set the owner's entry

  // Owner thread only.
  bool running_ = false;
  uint64_t generation_ = 0;  // a delivery of an older scan is dropped
};

}  // namespace monitor
