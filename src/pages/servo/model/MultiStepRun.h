#pragma once
// The run control of the multi-step position page, free of widgets: Servo
// ON/OFF by Po004/Po100 under the page's Servo ON claim, Start and Stop of
// the sequence the page's Download wrote, and the run-state poll. It is the
// page's extension (PageExtension.h): its four buttons, the states that
// enable them, the Download it refuses outside Idle, and its close work.
// Servo OFF and Stop are stops: never greyed (Stop shows while Running).
//
// States (Idle / Ready / Running):
//   Idle     Servo ON (only after a Download of this page instance); Download
//   Ready    Start                       (the module holds Servo ON)
//   Running  Stop                        (the 2000 ms poll of Po100 runs)
// Every drive request goes through the page's motion queue in the order
// asked; the UI thread never waits. A Stop forces STOP (0x2779 := 0x0200)
// and takes it back 1000 ms later.
//
// Sound where the page's first form was not: Servo OFF gives the claim back
// only when Po100 := 0 was written (a failed write stays Ready with the
// communication message, so no other module takes a drive still enabled);
// closing the page in Ready or Running writes Po100 := 0 and reports a
// failure; a close within the stop pulse ends the pulse first.

#include "pages/engine/model/PageExtension.h"
#include "pages/servo/model/MotionCore.h"

#include <atomic>
#include <functional>
#include <memory>

namespace pages {
class SettingPage;
}

namespace pages::servo {

inline constexpr int kMultiStepServoOn = 1294, kMultiStepServoOff = 1295, kMultiStepStart = 1296,
                     kMultiStepStop = 1949, kMultiStepDownload = 1948, kMultiStepUpload = 2130;

inline constexpr uint16_t kMultiStepStartRegister = 0x0156;  // Po342 := 1 starts the sequence
inline constexpr uint16_t kForcedInputRegister = 0x2779;     // 0x0200 forces STOP
inline constexpr uint16_t kForcedStopWord = 0x0200;

namespace motion::locks {
// Multi-step Servo ON: connection, fault, the oscilloscopes, monitoring, IO
// forcing, then the other holders (jog, tuning, home return).
inline constexpr Lock kMultiStepServoOn[] = {Lock::Connected,  Lock::Fault,      Lock::Scope,
                                             Lock::Monitoring, Lock::IoForce,    Lock::JogServoOn,
                                             Lock::MotorTuneServoOn, Lock::HomingServoOn};
// Start: the same without the holders.
inline constexpr Lock kMultiStepStart[] = {Lock::Connected, Lock::Fault, Lock::Scope, Lock::Monitoring,
                                           Lock::IoForce};
}  // namespace motion::locks
inline constexpr motion::CommandLocks kMultiStepServoOnLocks{motion::locks::kMultiStepServoOn, {}};
inline constexpr motion::CommandLocks kMultiStepStartLocks{motion::locks::kMultiStepStart, {}};

class MultiStepRun : public PageExtension {
 public:
  enum class State { Idle, Ready, Running };

  // `link` nullptr: the active register link. `facts` gives the interlock
  // facts at each press (nullptr: the process's). `clock` must outlive this.
  MultiStepRun(comm::IRegisterLink* link, platform::PeriodicClock& clock,
               std::function<LockFacts()> facts = nullptr);
  ~MultiStepRun() override;

  State state() const { return state_; }
  bool paramsDownloaded() const { return downloaded_; }
  // A drive request of a button is on its way (the buttons wait for it).
  bool busy() const { return busy_; }
  // The stop pulse is forced and its end not yet written.
  bool pulsePending() const { return pulse_->load(); }
  motion::MotionQueue& queue() { return queue_; }
  // Waits until every request asked for ran and was handed over (tests).
  bool Flush() { return queue_.Flush(); }

  std::vector<Button> Buttons() const override;
  bool StateEnabled(int id) const override;
  bool ButtonShown(int id) const override;
  void Pressed(int id) override;
  bool MayRun(int button) override;
  void Ended(int button, Ending ending) override;
  void Close() override;
  bool Exchanging() const override { return busy_; }

 private:
  LockFacts Facts() const;
  void ServoOn();
  void ServoOff();
  void Start();
  void Stop();
  void StartPoll();
  void StartPulseEnd();
  void ToIdle();
  void Set(State s);

  std::function<LockFacts()> facts_;
  State state_ = State::Idle;
  bool downloaded_ = false;
  bool busy_ = false;
  bool closed_ = false;
  runtime::ServoOnClaim claim_;
  // Shared with the queued jobs: true from a written STOP until its end
  // was written.
  std::shared_ptr<std::atomic<bool>> pulse_ = std::make_shared<std::atomic<bool>>(false);
  motion::MotionQueue queue_;
};

// The page's extension over its register link and the steady clock.
std::unique_ptr<PageExtension> MakeMultiStepRun(SettingPage& page);

}  // namespace pages::servo
