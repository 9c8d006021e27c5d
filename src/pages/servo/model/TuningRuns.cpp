#include "pages/servo/model/TuningRuns.h"

#include "core/DriveSequence.h"
#include "pages/servo/model/MotionCore.h"

#include "comm/core/ModbusFrame.h"
#include "comm/CommMessages.h"
#include "comm/core/CommTexts.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "pages/engine/model/Locks.h"
#include "pages/engine/model/SettingPage.h"
#include "project/ProjectStore.h"

namespace pages::servo {

namespace {

using project::FieldId;

constexpr Lock kServoOnLocks[] = {Lock::Connected,        Lock::Fault,         Lock::JogServoOn,
                                  Lock::MultiStepServoOn, Lock::HomingServoOn, Lock::HomingRun,
                                  Lock::Scope,            Lock::Monitoring,    Lock::IoForce};
constexpr LockText kServoOnTexts[] = {{Lock::Connected, Of(commtext::kPleaseConnectServo)}};

constexpr uint16_t kCommandRegister = 0x0063;
constexpr uint16_t kTestModeRegister = 0x0229;
constexpr uint16_t kStatusRegister = 0x03B0;
constexpr uint16_t kAngleRegister = 0x0339;
constexpr uint16_t kInertiaRegister = 0x0008;
constexpr uint16_t kFaultBit = 0x40;

enum StatusText { kNotStarted, kRunning, kStopped };
constexpr Text2 kStatusTexts[] = {
    {"未开始辨识!", "Not start identification!"},
    {"正在辨识中...", "In identification ..."},
    {commtext::kStoppedTuning.zh, commtext::kStoppedTuning.en},
};


constexpr Text2 kLeftMode = Of(commtext::kLeftTuneMode);



}  // namespace

std::span<const Lock> TuneServoOnLocks() { return kServoOnLocks; }

// One Servo ON: the choice taken at the click, what the start reached.
struct TuningRuns::Start {
  int angle = 0;    // So-25 chosen (0: none)
  int inertia = 0;  // Po008 chosen (0: none)
  bool choiceTaken = false;  // the drive status was fine: the choice goes into the project
  bool granted = false;      // the servo is on and this page holds it
  bool taken = false;        // owner: the run began (the claim moved to the page)
  runtime::ServoOnClaim claim;
  drive::SequenceTag sequence;  // the press's, that its requests run under
};

TuningRuns::TuningRuns(SettingPage& page, platform::PeriodicClock& clock)
    : page_(page), alive_(std::make_shared<std::atomic<bool>>(true)), worker_(clock) {
  SetStatus(kNotStarted);
  platform::PeriodicWorker::Options options;
  options.firstTickAtOnce = false;
  worker_.Start(kMovePeriod, [this](const platform::PeriodicTick& t) { return Tick(t); }, options);
}

TuningRuns::~TuningRuns() { Close(); }

std::vector<PageExtension::Button> TuningRuns::Buttons() const {
  // Servo OFF ends a run: it is never held back.
  return {{kTuneServoOn, Text2{"伺服 ON", "Servo ON"}, {}, Drive::Starts},
          {kTuneServoOff, Text2{"伺服 OFF", "Servo OFF"}, {}, Drive::Stops}};
}

std::vector<int> TuningRuns::StatusIds() const { return {kTuneRatioText, kTuneStatus}; }

QString TuningRuns::StatusText(int id) const {
  if (id == kTuneRatioText) return QString::number(ratio_) + u'%';
  if (id == kTuneStatus) return status_;
  return {};
}

void TuningRuns::Pressed(int id) {
  if (id == kTuneServoOn) ServoOn(CurrentLockFacts());
  if (id == kTuneServoOff) ServoOff();
}

void TuningRuns::SetStatus(int which) {
  const int lang = g_LanguageType.load();
  if (lang == 0) status_ = QString::fromUtf8(kStatusTexts[which].zh);
  if (lang == 1) status_ = QString::fromUtf8(kStatusTexts[which].en);
}

namespace {
// The stops' operations: on the link they took by value.
comm::RegisterOps OpsOn(comm::IRegisterLink* link) {
  return comm::RegisterOps(link != nullptr ? *link : comm::ActiveRegisterLink());
}
}  // namespace

comm::RegisterOps TuningRuns::Ops() const { return OpsOn(page_.link()); }

void TuningRuns::ServoOn(const LockFacts& facts) {
  if (state_ != State::Idle || starting_ || !alive_->load()) return;
  if (CheckLocks(kServoOnLocks, facts, kServoOnTexts)) return;
  auto start = std::make_shared<Start>();
  const int angle = page_.Selection(kTuneAngleMode);
  const int inertia = page_.Selection(kTuneInertiaType);
  start->angle = angle >= 1 && angle <= 4 ? angle : 0;
  start->inertia = inertia >= 1 && inertia <= 2 ? inertia : 0;
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  // The start's requests are the press's sequence's (else work of their
  // own that the close's stop cuts).
  start->sequence = PressSequence();
  if (!start->sequence) start->sequence = drive::DriveSequence::Instance().WorkTag("tuning start");
  const bool posted = worker_.Post(start->sequence.Bind(std::function<platform::PeriodicResult()>([this, start, alive] {
    comm::RegisterOps ops = Ops();
    const comm::OpResult status = ops.ReadRegistersPlain(HighByte(kStatusRegister), LowByte(kStatusRegister), 1);
    if (!status.ok()) {
      Say(Of(commtext::kCommErrorCheck));
    } else if ((status.Value(0) & kFaultBit) != 0) {
      Say(Of(commtext::kDriveFault));
    } else {
      start->choiceTaken = true;
      const comm::OpResult mode =
          (start->angle != 0) == (start->inertia != 0)
              ? comm::OpResult{}
              : ops.ReadRegistersPlain(HighByte(kTestModeRegister), LowByte(kTestModeRegister), 1);
      if (start->angle != 0 && start->inertia != 0) {
        Say(Text2{"惯量识别和角度识别不可同时开启！",
                  "Inertia recognition and angle recognition cannot be opened at same time!"});
      } else if (start->angle == 0 && start->inertia == 0) {
        Say(Text2{"请设置惯量识别或角度识别！", "Set inertia recognition or angle recognition!"});
      } else if (!mode.ok()) {
        // The drive's state is unknown: the start ends here.
        Say(Of(commtext::kCommErrorCheck));
      } else if (mode.LowByte() == 1) {
        Say(Text2{"请退出点动状态！", "Please exit from the jog state!"});
      } else {
        const comm::OpResult chosen =
            start->angle != 0 ? ops.WriteServoRegisterQuiet(HighByte(kAngleRegister), LowByte(kAngleRegister), 0, start->angle)
                              : ops.WriteServoRegisterQuiet(HighByte(kInertiaRegister), LowByte(kInertiaRegister), 0,
                                                            start->inertia);
        if (!chosen.ok()) {
          Say(Of(commtext::kCommErrorCheck));
        } else {
          runtime::ServoOnRequest r = runtime::SwitchServoOn(runtime::ServoOnHolder::MotorTune,
                                                             [&ops] { return ops.WriteServoOnCommand().code; });
          if (r.refusedBy) {
            const runtime::LockText t = runtime::TextOfLock(*r.refusedBy);
            Say(Text2{t.zh, t.en});
          } else if (r.Granted()) {
            start->claim = std::move(r.claim);
            start->granted = true;
          }
        }
      }
    }
    return platform::Deliver([this, start, alive] {
                                      if (alive->load()) Begin(start);
                                    });
  })));
  if (!posted) return;
  starting_ = true;
  lastStart_ = start;
  Changed();
}

void TuningRuns::Begin(const std::shared_ptr<Start>& start) {
  starting_ = false;
  if (start->choiceTaken) {
    // The choice is kept as the start took it; the project is not marked modified.
    project::SetInteger(FieldId::S84, static_cast<uint32_t>(start->angle));
    project::SetInteger(FieldId::S85, static_cast<uint32_t>(start->inertia));
  }
  if (start->granted && start->claim.Held()) {
    start->taken = true;
    claim_ = std::move(start->claim);
    ++generation_;
    if (start->angle != 0) {
      state_ = State::AngleRun;
      SetStatus(kRunning);
      // The schedule first: a tick already due on the old one stays idle.
      modeSchedule_ = worker_.SetPeriod(kPollPeriod);
      mode_ = kPoll;
    } else {
      state_ = State::InertiaRun;
    }
  }
  Changed();
}

platform::PeriodicResult TuningRuns::Tick(const platform::PeriodicTick& due) {
  const int mode = mode_.load();
  // A tick that came due before the mode's period was set is not its first:
  // that comes a period after the press.
  if (due.schedule < modeSchedule_.load()) return {};
  // The run-state poll and the move commands: a stop (Servo OFF, a move's
  // release) cuts them short, so that none goes after it.
  if (mode == kPoll) return stops_.Poll([this] { return Poll(); });
  if (mode == kForward || mode == kReverse) return stops_.Poll([this, mode] { return Move(static_cast<Mode>(mode)); });
  return {};
}

platform::PeriodicResult TuningRuns::Poll() {
  if (g_DriveConnected.load() == 0) return {};
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  const uint64_t generation = generation_.load();
  comm::RegisterOps ops = Ops();
  const comm::OpResult mode = ops.ReadRegistersPlain(HighByte(kTestModeRegister), LowByte(kTestModeRegister), 1);
  auto stopped = [this, alive, generation](bool ended) {
    return [this, alive, generation, ended] {
      if (!alive->load() || generation != generation_) return;
      SetStatus(kStopped);
      if (ended) EndOfRun();
      Changed();
    };
  };
  if (!mode.ok()) {
    // The poll stops; the servo stays on until Servo OFF.
    int expected = kPoll;
    mode_.compare_exchange_strong(expected, kNone);
    Say(Of(commtext::kCommErrorCheck));
    return platform::Deliver(stopped(false));
  }
  if (mode.LowByte() != 0) return {};
  int expected = kPoll;
  if (!mode_.compare_exchange_strong(expected, kNone)) return {};
  const comm::OpResult angle = ops.ReadRegistersPlain(HighByte(kAngleRegister), LowByte(kAngleRegister), 1);
  if (!angle.ok()) {
    Say(Of(commtext::kCommErrorCheck));
    return platform::Deliver(stopped(false));
  }
  Say(angle.LowByte() != 0 ? kLeftMode : Text2{"学习完成！", "Complete the study!"});
  return platform::Deliver(stopped(true));
}

platform::PeriodicResult TuningRuns::Move(Mode mode) {
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  comm::RegisterOps ops = Ops();
  const comm::OpResult move =
      ops.WriteMotionRegister(HighByte(kCommandRegister), LowByte(kCommandRegister), 0, mode == kForward ? 6 : 7);
  if (!move.ok()) {
    // The move and the ratio stop until the next press; the run stays armed.
    int expected = mode;
    mode_.compare_exchange_strong(expected, kNone);
    Say(Of(commtext::kCommError));
    return platform::Deliver([this, alive] {
              if (!alive->load()) return;
              SetStatus(kStopped);
              Changed();
            });
  }
  if (!ratioOn_.load()) return {};
  if (g_DriveFault.load() != 0) {
    ratioOn_ = false;
    Say(Of(commtext::kDriveFault));
    return {};
  }
  const comm::OpResult ratio = ops.ReadLowRegister(0x0D);
  if (!ratio.ok()) {
    ratioOn_ = false;
    Say(Of(commtext::kCommError));
    return {};
  }
  const int value = ratio.Value(0);
  return platform::Deliver([this, alive, value] {
            if (alive->load()) ShowRatio(value);
          });
}

void TuningRuns::ShowRatio(int ratio) {
  ratio_ = ratio;
  page_.SetValue(kTuneRatio, ratio);
  Changed();
}

bool TuningRuns::MayRun(int button) {
  if (button != kTuneForward && button != kTuneReverse) return true;
  // A click the run does not allow is ignored.
  if (state_ != State::InertiaRun || stopping_ || !alive_->load()) return false;
  pressed_ = true;
  return true;
}

void TuningRuns::Ended(int, Ending ending) {
  // An upload (or the reads at opening) brought the drive's ratio along.
  if (ending == Ending::Written && static_cast<int>(page_.Value(kTuneRatio)) != ratio_) {
    ratio_ = static_cast<int>(page_.Value(kTuneRatio));
    Changed();
  }
}

void TuningRuns::HoldEnded(int button, bool release, Ending ending) {
  if (button != kTuneForward && button != kTuneReverse) return;
  if (release) {
    StopMove();
    return;
  }
  if (!pressed_) return;  // ignored by MayRun
  if (ending == Ending::Written) {
    // The drive is in its tuning mode: the first move command one period from now.
    SetStatus(kRunning);
    ratioOn_ = true;
    modeSchedule_ = worker_.SetPeriod(kMovePeriod);
    mode_ = button == kTuneForward ? kForward : kReverse;
  } else if (ending == Ending::Refused) {
    // The drive left its tuning mode: the run ends without a servo-off command.
    pressed_ = false;
    SetStatus(kStopped);
    EndOfRun();
  } else if (ending != Ending::ReadFailed) {
    pressed_ = false;  // no drive: nothing was sent and its release writes nothing
  }
  Changed();
}

void TuningRuns::StopMove() {
  if (!pressed_) return;
  pressed_ = false;
  const int mode = mode_.load();
  if (mode == kForward || mode == kReverse) mode_ = kNone;
  ratioOn_ = false;
  SetStatus(kStopped);
  // A stop, sent in fault too: right after a move command on the line, and
  // the move tick under way cut short. It keeps its drive sequence until
  // it was sent.
  stops_.Send({"tuning move stop",
               [link = page_.link()]() -> drive::StopDelivery {
                 if (g_DriveConnected.load() == 0) {
                   Say(Of(commtext::kPleaseConnectServo));
                 } else {
                   OpsOn(link).WriteMotionRegister(HighByte(kCommandRegister), LowByte(kCommandRegister), 0, 0);
                 }
                 return {};
               },
               false});
  Changed();
}

bool TuningRuns::ValueEnabled(int id) const {
  if (id != kTuneInertiaType && id != kTuneAngleMode) return true;
  return state_ == State::Idle && !starting_;
}

void TuningRuns::ServoOff() {
  // A stop: sent whenever a run holds the servo or a start is on its way,
  // also while another Servo OFF is.
  if ((state_ == State::Idle && !starting_) || !alive_->load()) return;
  stopping_ = true;
  ++stopsOut_;
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  const uint64_t generation = generation_;
  stops_.Send({"tuning servo off", [this, link = page_.link(), alive, generation]() -> drive::StopDelivery {
                 const bool off = OpsOn(link).WriteServoOffCommand().ok();
                 return [this, alive, generation, off] {
                   if (!alive->load()) return;
                   stopping_ = --stopsOut_ > 0;
                   if (off && generation == generation_) {
                     const bool angle = state_ == State::AngleRun;
                     if (angle) SetStatus(kStopped);
                     EndOfRun();
                   }
                   Changed();
                 };
               }});
}

void TuningRuns::EndOfRun() {
  ++generation_;
  state_ = State::Idle;
  mode_ = kNone;
  ratioOn_ = false;
  claim_.Release();
  ResetChoices();
}

void TuningRuns::ResetChoices() {
  project::SetInteger(FieldId::S85, 0);
  project::SetInteger(FieldId::S84, 0);
  page_.Select(kTuneInertiaType, 0);
  page_.Select(kTuneAngleMode, 0);
  // Both identifications off in the drive as well.
  worker_.Post([this] {
    if (g_DriveConnected.load() == 0) {
      Say(Of(commtext::kConnectDrive));
      return platform::PeriodicResult{};
    }
    comm::RegisterOps ops = Ops();
    if (ops.WriteRegister(HighByte(kInertiaRegister), LowByte(kInertiaRegister), 0, 0).ok()) {
      ops.WriteRegister(HighByte(kAngleRegister), LowByte(kAngleRegister), 0, 0);
    }
    return platform::PeriodicResult{};
  });
}

void TuningRuns::Close() {
  if (!alive_->load()) return;
  alive_->store(false);
  mode_ = kNone;
  ratioOn_ = false;
  if (pressed_) StopMove();
  // The run's servo goes off with the page, as a stop sent before anything
  // waits: when a run holds it, and when a start is on its way, which it
  // cuts (nothing of the start follows its request on the line, and
  // whatever that request reached is taken back). A failure is reported by
  // the write.
  const std::shared_ptr<Start> onItsWay = starting_ ? lastStart_ : nullptr;
  if (state_ != State::Idle || onItsWay) {
    stops_.Send({"tuning close", [link = page_.link()]() -> drive::StopDelivery {
                   OpsOn(link).WriteServoOffCommand();
                   return {};
                 },
                 false, onItsWay ? onItsWay->sequence : drive::SequenceTag()});
  }
  // Then what is still queued runs out (a start on its way, the choices'
  // reset), and this returns once the stops are out.
  worker_.Stop();
  stops_.Flush();
  if (const std::shared_ptr<Start> start = lastStart_) start->claim.Release();
  claim_.Release();
  state_ = State::Idle;
}

std::unique_ptr<PageExtension> MakeTuningRuns(SettingPage& page) { return std::make_unique<TuningRuns>(page); }

}  // namespace pages::servo
