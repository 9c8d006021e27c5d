// Inverters: the control word (run, stop, jog, fault reset), the run state
// and the monitors of the status block, the writes refused while running or
// in fault, parameter identification, alarms, terminal patterns and live
// values.
#include "drivesim/Behaviour.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/Defaults.h"
#include "drivesim/Processes.h"
#include "drivesim/RegisterNames.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Terminals.h"
#include "drivesim/Waves.h"

#include <algorithm>
#include <cstdlib>

namespace drivesim::detail {

namespace {

// Model 200 changes its inertia and speed-loop gains (F809-F814) while it
// runs, whatever stop ranges or table rows say; its speed-loop page writes
// them to a running drive and then reports the enabled state.
bool TakesWhileRunning(int model, uint16_t address) { return model == 200 && address >= 0x0809 && address <= 0x080E; }

class InverterBehaviour final : public Behaviour {
 public:
  InverterBehaviour(RegisterSpace& regs, const WaveClock& clock) : Behaviour(regs), clock_(clock), ident_(regs) {
    UpdateMonitors();
  }

  bool Supports(uint8_t fn) const override {
    return fn == kFnReadHolding || fn == kFnWriteSingle || fn == kFnWriteMultiple ||
           (fn == kFnScope && regs_.HasInverterScope());
  }

  uint8_t CheckWrite(uint16_t address, uint16_t value) const override {
    const ExceptionCodes& codes = regs_.family().codes;
    if (regs_.Is200() && Fault() && !(address == kInvControl && value == 9)) return codes.fault;
    if (address == kInvControl && (value == 0 || value == 7 || value > 11)) return codes.outOfRange;
    if (address == kInvControl + 1 && value > 2) return codes.outOfRange;
    if (address >= kInvControl + 5 && address <= kInvControl + 7 && value > 1) return codes.outOfRange;
    if ((regs_.Flags(address) & kDefaultStop) && Running() && !TakesWhileRunning(regs_.model(), address))
      return codes.running;
    return 0;
  }

  void OnWrite(uint16_t address, uint16_t value) override {
    if (address == kInvControl) Control(value);
    if (address >= kInvDo1 && address <= kInvDo1 + 2) SetOutputTerminal(address - kInvDo1, value != 0);
  }

  // A read of the status block moves the live values; a read of F800 polls
  // the identification.
  void OnRead(uint8_t, uint16_t first, uint16_t count) override {
    auto covers = [&](uint16_t r) { return r >= first && r < first + static_cast<uint32_t>(count); };
    if (live_ && covers(kInvOutputFreq)) LiveStep();
    if (covers(ParameterIdentification::kReport)) PollIdent();
  }

  std::optional<uint16_t> Shown(uint16_t address) const override {
    if (!terminals_ || (address != kInputTerminals && address != kOutputTerminals)) return std::nullopt;
    const TerminalWords w = TerminalWordsAt(*terminals_, clock_.NowMs());
    return address == kInputTerminals ? w.inputs : w.outputs;
  }

  void SetAlarm(uint16_t code) override {
    if (code != 0) {
      SetRunState(kRunFault);
      ident_.Cancel();
      jog_ = 0;
    } else if (Fault()) {
      SetRunState(0);
    }
    UpdateMonitors();
  }

  void Step() override {
    PollIdent();
    if (live_) LiveStep();
  }

  void SetTerminalPattern(std::optional<TerminalSpec> spec) override { terminals_ = spec; }

 private:
  bool Running() const {
    const uint16_t st = regs_[kInvRunState] & 0xFF;
    return st == 1 || st == 2;
  }
  bool Fault() const { return (regs_[kInvRunState] & 0xFF) > 2; }

  void SetRunState(uint16_t state) {
    regs_[kInvRunState] = static_cast<uint16_t>((regs_[kInvRunState] & 0xFF00) | state);
  }

  void PollIdent() {
    if (!ident_.Poll()) return;
    SetRunState(0);
    UpdateMonitors();
  }

  void Control(uint16_t v) {
    const bool fault = Fault();
    const uint16_t state = regs_[kInvRunState] & 0xFF;
    switch (v) {
      case 1:
        if (fault) break;
        ident_.OnRun(state);
        SetRunState(1);
        break;
      case 2:
        if (!fault) SetRunState(2);
        break;
      case 8:
        if (!fault) SetRunState((regs_[kInvDirection] & 0xFF) == 1 ? 2 : 1);
        break;
      case 3:
      case 4:
        if (!fault) SetRunState(0);
        ident_.Cancel();
        jog_ = 0;
        break;
      case 5:
      case 10:
        if (!fault) {
          jog_ = v == 5 ? 1 : 2;
          SetRunState(jog_);
        }
        break;
      case 6:
      case 11:
        if (jog_ == (v == 6 ? 1 : 2)) {
          jog_ = 0;
          SetRunState(0);
        }
        break;
      case 9:
        if (fault) SetRunState(0);
        break;
      default:
        break;
    }
    UpdateMonitors();
  }

  // DO1, DO2 or RLY (0, 1, 2) into the output terminal word by the model's
  // bits: the relay is bit 0 on model 200, with DO1 and DO2 above it. A
  // terminal pattern, while one runs, shows over it.
  void SetOutputTerminal(int output, bool on) {
    static constexpr int kBits[] = {0, 1, 2};
    static constexpr int kBits200[] = {1, 2, 0};
    const int bit = regs_.Is200() ? kBits200[output] : kBits[output];
    const uint16_t mask = static_cast<uint16_t>(1u << bit);
    regs_[kOutputTerminals] = static_cast<uint16_t>(on ? regs_[kOutputTerminals] | mask : regs_[kOutputTerminals] & ~mask);
  }

  // The frequency the drive runs toward: the jog frequency while jogging.
  uint16_t Target() const { return jog_ != 0 ? regs_[kInvJogFreq] : regs_[kInvTargetFreq]; }

  // With live values the output frequency keeps its value here and ramps
  // toward the target on the next reads (LiveStep).
  void UpdateMonitors() {
    const bool running = Running();
    const uint16_t f = live_ ? regs_[kInvOutputFreq] : running ? Target() : 0;
    SetOutput(f, running);
  }

  void SetOutput(uint16_t f, bool running) {
    regs_[0x1000] = f;                                                       // output frequency, 0.01 Hz
    regs_[0x1001] = static_cast<uint16_t>(running ? 380u * f / 5000u : 0);  // output voltage
    regs_[0x1002] = running ? 5 : 0;                                         // output current, A
    regs_[0x1013] = running ? 500 : 0;                                       // AO1
    regs_[0x1014] = running ? 500 : 0;                                       // AO2
    regs_[0x1015] = static_cast<uint16_t>(running ? f * 3u / 10u : 0);      // motor speed, rpm
    regs_[0x1016] = regs_[0x1014];
    regs_[0x1017] = regs_[0x1015];                                           // output speed, rpm
    regs_[0x1018] = 0;                                                       // output current, 0.01 A, high word
    regs_[0x1019] = running ? 500 : 0;
    if (regs_.Is200()) {
      regs_[0x101A] = 0;
      regs_[0x101B] = running ? 500 : 0;
    }
  }

  // One step of the live values (model 200's stream moves its own frame).
  void LiveStep() {
    const uint32_t k = ++liveStep_;
    if (regs_.Is200()) return;
    const bool running = Running();
    const int target = running ? Target() : 0;
    int f = regs_[kInvOutputFreq];
    // A third of the way, at least 2.50 Hz a step.
    const int step = std::max(250, std::abs(target - f) / 3);
    f = f < target ? std::min(target, f + step) : std::max(target, f - step);
    SetOutput(static_cast<uint16_t>(f), running);
    if (running) {
      regs_[0x1002] = static_cast<uint16_t>(4 + k % 3);            // A
      regs_[0x1019] = static_cast<uint16_t>(450 + 10 * (k % 11));  // 0.01 A
    }
    regs_[0x1004] = static_cast<uint16_t>(535 + k % 11);          // bus voltage, V
    regs_[0x1007] = static_cast<uint16_t>(35 + (k / 2) % 6);      // module temperature
    regs_[0x100D] = static_cast<uint16_t>(200 + (37 * k) % 600);  // AI1
    regs_[0x100E] = static_cast<uint16_t>(100 + (53 * k) % 400);  // AI2
    regs_[0x100F] = static_cast<uint16_t>((29 * k) % 1000);       // AI3 / pulse input
    regs_[0x1310] = static_cast<uint16_t>(30 + (k / 3) % 5);      // motor temperature
  }

  const WaveClock& clock_;
  ParameterIdentification ident_;
  uint16_t jog_ = 0;  // 1 forward jog, 2 reverse jog
  std::optional<TerminalSpec> terminals_;
  uint32_t liveStep_ = 0;
};

}  // namespace

std::unique_ptr<Behaviour> MakeInverterBehaviour(RegisterSpace& regs, const WaveClock& clock) {
  return std::make_unique<InverterBehaviour>(regs, clock);
}

}  // namespace drivesim::detail
