#pragma once
// The watch over a motor parameter identification the page started: a
// state machine on a periodic worker, widget-free, on an injected clock.
//
//   0-5 s     waiting for the first check
//   5 s       the check: connection, fault, the run state (above 2 stops)
//   5-32 s    waiting (a drive that finishes sooner is noticed at 32 s)
//   32 s on   a poll every 2 s: F800 back at 0 is the end; else the run
//             state (above 2 stops)
//
// Every end that tells the drive to stop (an abort, a Cancel) writes the
// control word 3 and, once the drive took it, F800 := 0, so the drive's
// next run command does not identify again. A stop press of the program
// that reached the drive meanwhile (the toolbar's Stop, a page's DEC STOP
// or FREE STOP: any that the drive took, whether or not it cut one of the
// watch's reads) ends the identification as an abort does, but without the
// control word over the stop's own: F800 := 0 right after that stop, and
// the watch ends Stopped. Those writes are stops: they go through the one
// stop path (core/StopPath.h), right after the request on the line, and
// are never dropped, not when the watch goes right after; the watch ends
// once they are out, before what they said shows (its dialog does not
// stay up for a box).
//
// A control word that did not reach the drive (refused, or no reply)
// stopped nothing: the watch ends all the same, its dialog closes, and the
// identification is still owed its stop. F800 := 0 then follows the next
// stop press that reaches the drive; the page's close (Close) sends the
// identification's own ending, the control word 3 and then F800 := 0. What
// is owed is decided on the stop line, in the order the stops went.
//
// A lost connection ends without the stop command. While
// the fault flag stays set its box shows once and polling goes on (a
// faulted drive reports a run state above 2, which stops it). Polls run
// one at a time on the worker, as the stop path's polls (a Cancel cuts
// the one under way short): a tick that comes due while one runs is
// skipped.

#include "core/StopPath.h"
#include "pages/engine/model/PageDescriptor.h"
#include "pages/engine/model/PageWatch.h"
#include "platform/PeriodicClock.h"
#include "platform/PeriodicWorker.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace comm {
class IRegisterLink;
}

namespace pages {
class SettingPage;
}

namespace pages::inverter {

class IdentificationWatch : public PageWatch {
 public:
  // `link` nullptr: the active register link. `clock` must outlive the watch.
  explicit IdentificationWatch(comm::IRegisterLink* link,
                               platform::PeriodicClock& clock = platform::SteadyPeriodicClock());
  ~IdentificationWatch() override;

  void Start(std::function<void(End)> ended) override;
  void Cancel() override;
  void Close() override;

  // For tests: polls made (F800 reads), whether the watch ended, and
  // whether the identification is owed its stop.
  int polls() const { return polls_.load(); }
  bool ended() const { return ended_; }
  bool owed() const { return owed_.load(); }

  static constexpr std::chrono::milliseconds kCheckAt{5000};
  static constexpr std::chrono::milliseconds kPollFrom{32000};
  static constexpr std::chrono::milliseconds kPollEvery{2000};

 private:
  platform::PeriodicResult Tick();
  // One look at the drive (the stop path's poll): how the watch ends, or
  // nullopt while the identification goes on.
  std::optional<End> Look();
  platform::PeriodicResult Ending(End end);
  void Finish(End end);
  // Connection and fault as the watch sees them; false: it ended (`end`).
  bool Live(std::optional<End>& end);
  // The run state read; false: it aborts (`end`).
  bool RunStateFine(std::optional<End>& end);
  // The identification stopped `how` through the stop path, if it is still
  // owed its stop when that stop's turn comes; the watching ends now, and
  // the watch ends `end` after the stop. Any thread.
  void StopThrough(End end, pages::OperationStop how);

  comm::IRegisterLink* link_;
  platform::PeriodicClock& clock_;
  platform::PeriodicWorker worker_;
  std::function<void(End)> ended_cb_;
  platform::PeriodicClock::TimePoint start_{};
  platform::PeriodicClock::TimePoint nextPoll_{};
  bool checked_ = false;      // worker thread
  bool faultShown_ = false;   // worker thread
  std::atomic<int> polls_{0};
  bool ended_ = false;        // owner thread
  std::atomic<bool> watching_{false};  // the worker looks at the drive; no stop was sent
  // The identification may run on the drive: no stop is known to have
  // reached it. Changed on the stop line, in the stops' order.
  std::atomic<bool> owed_{false};
  int stoppedHook_ = 0;  // hears the stop presses that reached the drive (owner thread)
  drive::StopPath stops_;
};

// The writes that stop an identification under way, `how`, on the calling
// thread: the control word 3 (not after a stop press that reached the
// drive, whose stop it would write over), then F800 := 0 once the drive is
// known to be stopped, or at an ending whatever came of the control word.
// True when the drive is known to be stopped. `link` nullptr: the active
// register link.
bool StopIdentification(comm::IRegisterLink* link, pages::OperationStop how);

// The watch of the identification page's start plan.
std::unique_ptr<PageWatch> MakeIdentificationWatch(SettingPage& page);

}  // namespace pages::inverter
