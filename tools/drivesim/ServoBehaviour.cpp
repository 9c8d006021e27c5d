// Servo drives: the command register (servo on and off in the test mode,
// jog, reset, restart), the enable parameter, homing, forced inputs and
// outputs, the status word, alarms, live values, and the program and
// factory-value memory.
#include "drivesim/Behaviour.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/CamMemory.h"
#include "drivesim/Defaults.h"
#include "drivesim/MultiStepRun.h"
#include "drivesim/Processes.h"
#include "drivesim/ProgramMemory.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Scope.h"
#include "drivesim/ServoInputs.h"
#include "drivesim/TuningMove.h"

#include <algorithm>
#include <iterator>

namespace drivesim::detail {

namespace {

constexpr uint16_t kForceEsp = 0x1000;   // DI function 12
constexpr uint16_t kForceStop = 0x0200;  // DI function 9

class ServoBehaviour final : public Behaviour {
 public:
  ServoBehaviour(RegisterSpace& regs, DriveScope& scope)
      : Behaviour(regs),
        scope_(scope),
        memory_(regs.family().codes.readOnly, regs.family().codes.outOfRange),
        homing_(regs),
        angle_(regs),
        inertia_(regs),
        tuningMove_(scope.clock()),
        jogMove_(scope.clock(), TuningMove::kJogHoldMs),
        multiStep_(regs) {
    regs_.Put32(kSrvBusVoltage, 310);
    UpdateState();
  }

  bool Supports(uint8_t fn) const override {
    return fn == kFnReadHolding || fn == kFnWriteSingle || fn == kFnWriteMultiple;
  }

  uint8_t CheckWrite(uint16_t address, uint16_t value) const override {
    const ExceptionCodes& codes = regs_.family().codes;
    if (address == kSrvCommand) {
      static constexpr uint16_t kCommands[] = {0, 1, 2, 6, 7, 9, 10, 11};
      if (std::find(std::begin(kCommands), std::end(kCommands), value) == std::end(kCommands)) return codes.outOfRange;
      if (value == 9 && Fault()) return codes.fault;
    }
    if ((regs_.Flags(address) & kDefaultStop) && Enabled()) return codes.running;
    if (address == kLoadStartRegister && value == 1 && Enabled()) return codes.running;  // no load while enabled
    return 0;
  }

  std::optional<uint16_t> Shown(uint16_t address) const override {
    if (address == kSrvDiLevels) return ServoDiLevels(regs_, regs_[kSrvDiLevels]);
    return std::nullopt;
  }

  uint8_t TakeWrite(uint16_t first, const uint8_t* data, std::size_t count) override {
    if (uint8_t code = cams_.Take(first, data, count)) return code;
    return memory_.Take(first, data, count);
  }

  void OnWrite(uint16_t address, uint16_t value) override {
    switch (address) {
      case kSrvCommand:
        Command(value);
        break;
      case kSrvEnable:
        if ((value & 0xFF) == 1) {
          if (Fault()) regs_[kSrvEnable] = 0;  // a drive in fault does not enable
        } else {
          Disable();
        }
        break;
      case kSrvHomingStart:
        if (value == 3 && (regs_[kSrvEnable] & 0xFF) == 1 && !Fault()) homing_.Start();
        break;
      case kSrvDiForce:
        if (value & kForceEsp) Disable();
        if (value & kForceStop) StopMotion();
        break;
      case MultiStepPositionRun::kStart:
        if (value == 1 && (regs_[kSrvEnable] & 0xFF) == 1 && !Fault()) multiStep_.Start();
        break;
      case kSrvOrigin:
        if (value == 1)
          for (uint16_t a = kSrvRelPosition; a < kSrvRelPosition + 4; ++a) regs_[a] = 0;
        break;
      default:
        break;
    }
    UpdateState();
  }

  // A status read polls the processes it reports; a read of the live
  // status block moves the live values.
  void OnRead(uint8_t, uint16_t first, uint16_t count) override {
    LapseTuningMove();
    auto covers = [&](uint16_t r) { return r >= first && r < first + static_cast<uint32_t>(count); };
    if (live_ && covers(kSrvCurrent)) LiveStep();
    if (live_ && (covers(kCounter1) || covers(kCounter1 + 3) || covers(kCounter2) || covers(kCounter2 + 3))) {
      CounterStep();
    }
    if (covers(Homing::kReport)) homing_.Poll();
    if (covers(kSrvEnable)) PollMultiStep();
    if (covers(AngleIdentification::kReport)) PollAngle();
  }

  void SetAlarm(uint16_t code) override {
    if (code != 0) {
      regs_[kSrvStatus] |= kStatusFault;
      Disable();
      scope_.Stop();
    } else {
      regs_[kSrvStatus] = static_cast<uint16_t>(regs_[kSrvStatus] & ~kStatusFault);
    }
    UpdateState();
  }

  void Step() override {
    LapseTuningMove();
    homing_.Poll();
    PollMultiStep();
    PollAngle();
    if (live_) LiveStep();
  }

  ProgramMemory* Memory() override { return &memory_; }
  CamMemory* Cams() override { return &cams_; }

 private:
  bool Fault() const { return (regs_[kSrvStatus] & kStatusFault) != 0; }
  bool Enabled() const { return (regs_[kSrvEnable] & 0xFF) == 1 || servoOn_; }

  void StopMotion() {
    motion_ = 0;
    tuningMove_.Stop();
    jogMove_.Stop();
    multiStep_.Cancel();
  }
  // An inertia run's move, or a jog, stands once its command stopped coming.
  void LapseTuningMove() {
    const bool tuningLapsed = tuningMove_.Lapsed();
    const bool jogLapsed = jogMove_.Lapsed();
    if (tuningLapsed || jogLapsed) {
      motion_ = 0;
      UpdateState();
    }
  }

  void PollMultiStep() {
    if (multiStep_.Poll()) Disable();
  }

  void Disable() {
    regs_[kSrvEnable] = static_cast<uint16_t>(regs_[kSrvEnable] & 0xFF00);
    servoOn_ = false;
    regs_[kSrvTestMode] = 0;
    angle_.Cancel();
    homing_.Cancel();
    StopMotion();
  }

  void PollAngle() {
    if (!angle_.Poll()) return;
    servoOn_ = false;
    StopMotion();
    UpdateState();
  }

  void Command(uint16_t v) {
    switch (v) {
      case 0:
        StopMotion();
        break;
      case 1:  // reset
        SetAlarm(0);
        break;
      case 2:  // servo off
        servoOn_ = false;
        regs_[kSrvTestMode] = 0;
        angle_.Cancel();
        StopMotion();
        break;
      case 6:
      case 7:
        if ((regs_[kSrvTestMode] & 0xFF) == 1 && !Fault()) {
          motion_ = v == 6 ? 1 : -1;
          (inertia_.running() ? tuningMove_ : jogMove_).Commanded();
          inertia_.OnJog();
        }
        break;
      case 9:  // servo on, in the jog / tuning mode
        servoOn_ = true;
        regs_[kSrvTestMode] = 1;
        inertia_.OnServoOn();
        angle_.OnServoOn(inertia_.running());
        break;
      case 10:  // restart
        SetAlarm(0);
        Disable();
        break;
      default:  // 11: apply rigidity
        break;
    }
  }

  void UpdateState() {
    UpdateStatusBits();
    regs_.Put32(kSrvMotorSpeed, motion_ * static_cast<int32_t>(regs_[kSrvJogSpeed]));
    regs_[kSrvDoLevels] = static_cast<uint16_t>((regs_[kSrvDoLevels] & 0xFF00) | (regs_[kSrvDoForce] & 0x1F));
  }

  void UpdateStatusBits() {
    uint16_t w = static_cast<uint16_t>(regs_[kSrvStatus] & (kStatusFault | kStatusHomed));
    const bool fault = (w & kStatusFault) != 0;
    if (!fault) w |= kStatusReady;
    if (Enabled()) w |= kStatusEnabled;
    if (motion_ != 0) w |= kStatusRotating | kStatusSpeedReached;
    else if (Enabled()) w |= kStatusInPosition;
    regs_[kSrvStatus] = w;
  }

  // One step of the high-speed counters' live values (their count and
  // capture registers, read-only): counter 1 counts up, counter 2 down
  // through zero into the negative; each captures its count every third
  // step.
  void CounterStep() {
    const uint32_t k = ++counterStep_;
    regs_.Put32(kCounter1, regs_.Get32(kCounter1) + 457);
    regs_.Put32(kCounter2, regs_.Get32(kCounter2) - 1231);
    if (k % 3 == 0) {
      regs_.Put32(kCounter1 + 2, regs_.Get32(kCounter1));
      regs_.Put32(kCounter2 + 2, regs_.Get32(kCounter2));
    }
  }

  // One step of the live values: an enabled servo not in fault turns.
  void LiveStep() {
    const uint32_t k = ++liveStep_;
    const bool turning = Enabled() && !Fault();
    int32_t speed = motion_ * static_cast<int32_t>(regs_[kSrvJogSpeed]);  // 0.1 r/min
    if (turning && motion_ == 0) speed = 10000 + 25 * static_cast<int32_t>(k % 9);
    regs_.Put32(kSrvMotorSpeed, speed);
    regs_.Put32(kSrvCurrent, turning ? 20 + static_cast<int32_t>(k % 7) : 0);  // 0.1 A
    regs_.Put32(kSrvBusVoltage, 308 + static_cast<int32_t>(k % 5));
    // Position counters: pulses at 10000 a turn, the step taken as 0.1 s.
    const int32_t pulses = speed * 10000 / 600 / 10;
    for (uint16_t a : {kSrvRelPosition, uint16_t(0x038C), uint16_t(0x038E), uint16_t(0x0390)})
      regs_.Put32(a, regs_.Get32(a) + pulses);
    // DI1 (servo on) stays, one of DI2-DI5 lit in turn, until an input
    // pattern was set (then it holds); DO1 (ready) while turning, beside
    // the forced outputs.
    if (regs_[kSrvDiLevels] == rotatedInputs_) {
      rotatedInputs_ = static_cast<uint16_t>((regs_[kSrvDiLevels] & 0xFF00) | 0x01 | (1u << (1 + k % 4)));
      regs_[kSrvDiLevels] = rotatedInputs_;
    }
    regs_[kSrvDoLevels] = static_cast<uint16_t>((regs_[kSrvDoLevels] & 0xFF00) | (regs_[kSrvDoForce] & 0x1F) |
                                                (turning ? 0x01 : 0x00));
    UpdateStatusBits();
  }

  DriveScope& scope_;
  ProgramMemory memory_;
  CamMemory cams_{regs_.family().codes.readOnly, regs_.family().codes.outOfRange};
  Homing homing_;
  AngleIdentification angle_;
  InertiaIdentification inertia_;
  TuningMove tuningMove_;
  TuningMove jogMove_;
  MultiStepPositionRun multiStep_;
  bool servoOn_ = false;  // on through the command register (jog / tuning mode)
  int motion_ = 0;        // -1 reverse, 0 still, 1 forward
  uint32_t liveStep_ = 0;
  uint16_t rotatedInputs_ = 0;  // the input pattern the live values last set
  uint32_t counterStep_ = 0;
  // The count registers of the two high-speed counters (PL106, PL116),
  // each followed by its capture value (PL108, PL118).
  static constexpr uint16_t kCounter1 = 0x0452;
  static constexpr uint16_t kCounter2 = 0x045C;
  static constexpr uint16_t kLoadStartRegister = 0x04AF;  // PL199: opens a cam or program load
};

}  // namespace

std::unique_ptr<Behaviour> MakeServoBehaviour(RegisterSpace& regs, DriveScope& scope) {
  return std::make_unique<ServoBehaviour>(regs, scope);
}

}  // namespace drivesim::detail
