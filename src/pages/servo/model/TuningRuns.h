#pragma once
// The motor identification runs of the tuning page, free of widgets: the
// page's extension (PageExtension.h). Servo ON takes the drive's servo for
// this page (core/ServoOn.h) and starts the run the two lists choose: the
// angle identification runs by itself while the page polls the drive's
// test-mode word; the inertia identification moves the motor only while
// FWD or REV Tuning is held (the page's hold buttons) by a move command
// sent again every 1300 ms, with the inertia ratio read beside it.
//
// The start, the poll and the move commands (as its ticks) and the reset
// of both choices go to one periodic worker, in order; Servo OFF and the
// stop of a move go through the program's one stop path, which cuts the
// poll or move tick under way short: a stop is sent right after a move
// command on the line, and no move command goes after it. The window never
// waits for the drive.
//
// Choices made so that the drive is never left moving or switched on:
//  - a failed test-mode read ends the start with the communication message;
//  - a failed servo-on command gives the servo claim back and leaves the
//    lists enabled;
//  - the move stops however the button is let go (button up, lost mouse,
//    lost focus, the page closed), also while the drive reports a fault,
//    and a failed stop is reported by its write;
//  - closing the page during a run switches the servo off (a failed
//    servo-off is reported) and gives the claim back.

#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/servo/model/MotionCore.h"
#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageExtension.h"
#include "platform/PeriodicClock.h"
#include "platform/PeriodicWorker.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace comm {
class RegisterOps;
}

namespace pages::servo {

// Controls of the tuning page the runs use.
inline constexpr int kTuneInertiaType = 1358;  // Po008 list
inline constexpr int kTuneAngleMode = 1355;    // So-25 list
inline constexpr int kTuneRatioText = 1118;    // the inertia ratio as shown ("N%")
inline constexpr int kTuneRatio = 1119;        // the inertia ratio as read (a hidden value of the page)
inline constexpr int kTuneServoOn = 1749;
inline constexpr int kTuneServoOff = 1750;
inline constexpr int kTuneForward = 1751;
inline constexpr int kTuneReverse = 1752;
inline constexpr int kTuneStatus = 2291;

// The interlocks Servo ON tests, in the order their messages win.
std::span<const Lock> TuneServoOnLocks();

class TuningRuns : public PageExtension {
 public:
  enum class State { Idle, AngleRun, InertiaRun };

  static constexpr std::chrono::milliseconds kPollPeriod{1500};
  static constexpr std::chrono::milliseconds kMovePeriod{1300};

  // `clock` must outlive the runs.
  explicit TuningRuns(SettingPage& page, platform::PeriodicClock& clock = platform::SteadyPeriodicClock());
  ~TuningRuns() override;

  std::vector<Button> Buttons() const override;
  std::vector<int> StatusIds() const override;
  QString StatusText(int id) const override;
  void Pressed(int id) override;
  bool MayRun(int button) override;
  void Ended(int button, Ending ending) override;
  void HoldEnded(int button, bool release, Ending ending) override;
  bool ValueEnabled(int id) const override;
  void Close() override;
  // A start or a Servo OFF on its way, or a tuning press not yet released.
  bool Exchanging() const override { return starting_ || stopping_ || pressed_; }

  // Servo ON against the facts given (the view passes the program's).
  void ServoOn(const LockFacts& facts);
  void ServoOff();

  State state() const { return state_; }
  bool starting() const { return starting_; }
  // A tuning button's move commands are being sent.
  bool moving() const { return mode_.load() == kForward || mode_.load() == kReverse; }
  bool polling() const { return mode_.load() == kPoll; }
  int ratio() const { return ratio_; }
  // Waits until every request queued or sent so far was made and its
  // result shown.
  bool Flush() {
    const bool flushed = worker_.Flush();
    stops_.Flush();
    return flushed;
  }

 private:
  enum Mode : int { kNone, kPoll, kForward, kReverse };
  struct Start;

  comm::RegisterOps Ops() const;
  void SetStatus(int which);
  platform::PeriodicResult Tick(const platform::PeriodicTick& tick);  // worker
  platform::PeriodicResult Poll();                                     // worker
  platform::PeriodicResult Move(Mode mode);                            // worker
  void Begin(const std::shared_ptr<Start>& start);                     // owner
  void EndOfRun();
  void ResetChoices();
  void StopMove();
  void ShowRatio(int ratio);

  SettingPage& page_;
  State state_ = State::Idle;
  bool starting_ = false;
  bool stopping_ = false;      // a Servo OFF is on its way
  int stopsOut_ = 0;           // Servo OFFs on their way
  bool pressed_ = false;       // a tuning press was let through and not yet released
  int ratio_ = 0;
  QString status_;
  std::atomic<int> mode_{kNone};
  // The worker's schedule that the current mode's period started.
  std::atomic<uint64_t> modeSchedule_{0};
  std::atomic<bool> ratioOn_{false};
  std::atomic<uint64_t> generation_{0};  // changes with every start and end of a run
  std::shared_ptr<Start> lastStart_;
  runtime::ServoOnClaim claim_;
  std::shared_ptr<std::atomic<bool>> alive_;
  platform::PeriodicWorker worker_;
  drive::StopPath stops_;
};

std::unique_ptr<PageExtension> MakeTuningRuns(SettingPage& page);

}  // namespace pages::servo
