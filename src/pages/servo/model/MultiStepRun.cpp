#include "pages/servo/model/MultiStepRun.h"

#include "core/Interlocks.h"
#include "pages/engine/model/SettingPage.h"

#include <chrono>

namespace pages::servo {

namespace {

using namespace std::chrono_literals;
using platform::PeriodicResult;

constexpr Text2 kDownloadFirst{"请先点击‘参数下载’按钮配置参数！",
                               "Please click on the ‘Parameter Download’ button configuration parameters!"};
constexpr Text2 kPollFailed = Of(commtext::kCommError);
constexpr Text2 kLeftTheMode{"驱动器已退出多段位置模式！", "Driver has exited the multistage position mode!"};

constexpr std::chrono::milliseconds kPollPeriod = 2000ms;
constexpr std::chrono::milliseconds kPulse = 1000ms;

int QuietWrite(comm::RegisterOps& ops, uint16_t reg, uint16_t value) {
  return ops.WriteServoRegisterQuiet(reg >> 8, reg & 0xFF, value >> 8, value & 0xFF).code;
}

}  // namespace

MultiStepRun::MultiStepRun(comm::IRegisterLink* link, platform::PeriodicClock& clock,
                           std::function<LockFacts()> facts)
    : facts_(std::move(facts)), queue_(link, clock) {}

MultiStepRun::~MultiStepRun() { Close(); }

LockFacts MultiStepRun::Facts() const { return facts_ ? facts_() : CurrentLockFacts(); }

std::vector<PageExtension::Button> MultiStepRun::Buttons() const {
  // Servo OFF and Stop end what moves the drive: never held back.
  return {{kMultiStepServoOn, {"伺服ON", "Servo ON"}, {}, Drive::Starts},
          {kMultiStepServoOff, {"伺服OFF", "Servo OFF"}, {}, Drive::Stops},
          {kMultiStepStart, {"启 动", "Start"}, {}, Drive::Starts},
          {kMultiStepStop, {"停 止", "Stop"}, {}, Drive::Stops}};
}

bool MultiStepRun::StateEnabled(int id) const {
  if (closed_) return false;
  switch (id) {
    case kMultiStepServoOn: return !busy_ && state_ == State::Idle;
    case kMultiStepStart: return !busy_ && state_ == State::Ready;
    default: return false;
  }
}

bool MultiStepRun::ButtonShown(int id) const {
  if (id == kMultiStepStart) return state_ != State::Running;
  if (id == kMultiStepStop) return state_ == State::Running;
  return true;
}

void MultiStepRun::Pressed(int id) {
  // A refused click does nothing and says nothing.
  if (!ButtonEnabled(id)) return;
  switch (id) {
    case kMultiStepServoOn: ServoOn(); break;
    case kMultiStepServoOff: ServoOff(); break;
    case kMultiStepStart: Start(); break;
    case kMultiStepStop: Stop(); break;
    default: break;
  }
  Changed();
}

bool MultiStepRun::MayRun(int button) {
  // Download only while the page does not hold the servo; Upload always.
  if (button == kMultiStepDownload) return state_ == State::Idle && !busy_ && !closed_;
  return true;
}

void MultiStepRun::Ended(int button, Ending ending) {
  if (button == kMultiStepDownload && ending == Ending::Written) {
    downloaded_ = true;
    Changed();
  }
}

void MultiStepRun::Set(State s) {
  state_ = s;
  Changed();
}

void MultiStepRun::ServoOn() {
  if (!downloaded_) {
    Say(kDownloadFirst);
    return;
  }
  if (motion::Refuse(kMultiStepServoOnLocks, Facts())) return;
  busy_ = true;
  queue_.Post([this](comm::RegisterOps& ops) {
    // Po004 := 1 inside the command form of the Po505 bracket; its failure
    // is the page's communication message.
    if (motion::Po505Bracket(ops, motion::BracketForm::Command,
                             [&ops] { return QuietWrite(ops, motion::kPo004, 1); }) != 0) {
      Say(motion::kCommErrorCheck);
      return platform::Deliver([this] {
                              busy_ = false;
                              Changed();
                            });
    }
    // Po100 := 1 under the claim; the write reports its own failure.
    auto on = std::make_shared<runtime::ServoOnRequest>(
        motion::SwitchOnByEnable(ops, runtime::ServoOnHolder::MultiStep, motion::Po004Write::None));
    return platform::Deliver([this, on] {
                            busy_ = false;
                            if (on->refusedBy) Say(LockMessage(*on->refusedBy));
                            // In doubt (no reply), the page keeps the servo, shown
                            // off: its end switches it off.
                            if (on->MayBeOn()) claim_ = std::move(on->claim);
                            if (on->Granted()) state_ = State::Ready;
                            Changed();
                          });
  }, PressSequence());
}

void MultiStepRun::ServoOff() {
  if (!Facts().driveConnected) {
    Say(Of(commtext::kConnectDrive));
    return;
  }
  busy_ = true;
  queue_.PostStop([this](comm::RegisterOps& ops) {
    const int code = motion::SwitchOffByEnable(ops, true);
    return platform::Deliver([this, code] {
                            busy_ = false;
                            if (code != 0) {
                              // The drive may still be enabled: keep the claim.
                              Say(motion::kCommErrorCheck);
                            } else {
                              claim_.Release();
                              state_ = State::Idle;
                            }
                            Changed();
                          });
  });
}

void MultiStepRun::Start() {
  if (motion::Refuse(kMultiStepStartLocks, Facts())) return;
  busy_ = true;
  queue_.Post([this, pulse = pulse_](comm::RegisterOps& ops) {
    int code = QuietWrite(ops, kMultiStepStartRegister, 1);
    if (code == 0) code = QuietWrite(ops, kForcedInputRegister, 0);
    if (code == 0) pulse->store(false);  // STOP released by the start itself
    else Say(motion::kCommErrorCheck);
    return platform::Deliver([this, code] {
                            busy_ = false;
                            if (code == 0) {
                              state_ = State::Running;
                              StartPoll();
                            }
                            Changed();
                          });
  }, PressSequence());
}

void MultiStepRun::Stop() {
  // The poll ends first, whatever follows; a refused or failed Stop keeps
  // the Running look without it, and Stop can be pressed again.
  queue_.StopRepeating();
  if (!Facts().driveConnected) {
    Say(Of(commtext::kConnectDrive));
    return;
  }
  busy_ = true;
  queue_.PostStop([this, pulse = pulse_](comm::RegisterOps& ops) {
    const int code = QuietWrite(ops, kForcedInputRegister, kForcedStopWord);
    if (code == 0) pulse->store(true);
    else Say(motion::kCommErrorCheck);
    return platform::Deliver([this, code] {
                            busy_ = false;
                            if (code == 0) {
                              state_ = State::Ready;
                              StartPulseEnd();
                            }
                            Changed();
                          });
  });
}

void MultiStepRun::StartPoll() {
  queue_.StartRepeating(kPollPeriod, [this](comm::RegisterOps& ops) {
    // Without a drive the tick does nothing; the poll goes on.
    if (g_DriveConnected.load() == 0) return PeriodicResult{};
    const comm::OpResult r = ops.ReadLowRegister(motion::kPo100 & 0xFF);
    if (r.ok() && r.LowByte() != 0) return PeriodicResult{};
    const bool failed = !r.ok();
    return platform::Deliver([this, failed] {
                            if (state_ != State::Running) return;
                            ToIdle();
                            Say(failed ? kPollFailed : kLeftTheMode);
                          });
  });
}

void MultiStepRun::StartPulseEnd() {
  // The forced STOP lasts its second: its take-back is a stop of its own,
  // due a pulse after the STOP, which nothing the page does meanwhile (a
  // Servo OFF, a poll's end) cancels and no held read holds back. It stays
  // pending until it went out: one that failed is still the page close's
  // to take back.
  queue_.QueueStopAfter(kPulse, [pulse = pulse_](comm::RegisterOps& ops) {
    if (!pulse->load()) return PeriodicResult{};
    if (QuietWrite(ops, kForcedInputRegister, 0) == 0) pulse->store(false);
    else Say(motion::kCommErrorCheck);
    return PeriodicResult{};
  });
}

void MultiStepRun::ToIdle() {
  queue_.StopRepeating();
  claim_.Release();
  state_ = State::Idle;
  Changed();
}

void MultiStepRun::Close() {
  if (closed_) return;
  closed_ = true;
  // As stops, after what is still queued (a Servo ON on its way: the stops
  // come after the page's presses), sent before any wait so that nothing
  // that ends the program during the wait keeps them back: a forced STOP
  // still pending is taken back (behind a Stop still on its way, so that
  // its STOP is taken back too), then a servo this page switched on is
  // switched off; either failure is reported.
  queue_.PostStop(
      [pulse = pulse_](comm::RegisterOps& ops) {
        if (pulse->exchange(false) && QuietWrite(ops, kForcedInputRegister, 0) != 0) Say(motion::kCommErrorCheck);
        return PeriodicResult{};
      },
      false);
  if (state_ != State::Idle || claim_.Held() || busy_) {
    queue_.PostStop(
        [](comm::RegisterOps& ops) {
          if (motion::SwitchOffByEnable(ops, true) != 0) Say(motion::kCommErrorCheck);
          return PeriodicResult{};
        },
        false);
  }
  queue_.Close();
  // Returns once they are out (a failure said so).
  queue_.Flush();
  claim_.Release();
  state_ = State::Idle;
}

std::unique_ptr<PageExtension> MakeMultiStepRun(SettingPage& page) {
  return std::make_unique<MultiStepRun>(page.link(), platform::SteadyPeriodicClock());
}

}  // namespace pages::servo
