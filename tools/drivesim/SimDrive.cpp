// The Drive every model gets: a Modbus server over the model's register
// space, the family's behaviour (servo, inverter, PLC), the oscilloscope
// and the drive's clock, all behind one lock.
#include "drivesim/SimDrive.h"

#include "drivesim/AlarmRecords.h"
#include "drivesim/Behaviour.h"
#include "drivesim/ModbusServer.h"
#include "drivesim/CamMemory.h"
#include "drivesim/ProgramMemory.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Scope.h"
#include "drivesim/Waves.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace drivesim::detail {

namespace {

// Servos get the scope, whose clock they share and whose capture an alarm stops; inverters, the
// 200 family included, get the clock alone. A model that is neither is taken as a PLC.
std::unique_ptr<Behaviour> BehaviourOf(RegisterSpace& regs, DriveScope& scope, const WaveClock& clock) {
  if (regs.IsServo()) return MakeServoBehaviour(regs, scope);
  if (regs.IsInverter()) return MakeInverterBehaviour(regs, clock);
  return MakePlcBehaviour(regs);
}

// Methods that read or change the drive's state hold mu_ while they do so, because RegisterSpace
// does not lock itself; modelCode and station are read without it. Reply delays are waited out
// with the lock released.
class SimDrive final : public Drive {
 public:
  SimDrive(const ModelSpec& spec, uint8_t station, const DefaultsTable* defaults)
      : regs_(spec, defaults),
        scope_(regs_, clock_),
        behaviour_(BehaviourOf(regs_, scope_, clock_)),
        server_(regs_, *behaviour_, scope_, station) {}

  int modelCode() const override { return regs_.model(); }
  uint8_t station() const override { return server_.station(); }

  std::vector<uint8_t> Answer(const uint8_t* frame, std::size_t len, Framing framing) override {
    Reply r = Respond(frame, len, framing);
    // Respond has released the lock by now, so other threads can use the drive during the delay.
    if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
    return std::move(r.bytes);
  }

  // Only Handle needs the drive's state, so just that step runs under the lock; unframing and
  // framing work on this call's own data. A frame that does not unframe, or a request that gets no
  // answer, gives an empty Reply. The delay is left to the caller.
  Reply Respond(const uint8_t* frame, std::size_t len, Framing framing) override {
    std::vector<uint8_t> payload;
    if (!ModbusServer::Unframe(frame, len, framing, payload)) return {};
    std::optional<ModbusServer::Processed> processed;
    {
      std::lock_guard lock(mu_);
      processed = server_.Handle(payload.data(), payload.size());
    }
    if (!processed) return {};
    return ModbusServer::Frame(std::move(*processed), framing);
  }

  // Works like Answer for a payload without framing: the delay comes after the lock is released,
  // and an empty vector means no answer.
  std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>& request) override {
    std::optional<ModbusServer::Processed> processed;
    {
      std::lock_guard lock(mu_);
      processed = server_.Handle(request.data(), request.size());
    }
    if (!processed) return {};
    if (processed->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(processed->delayMs));
    return std::move(processed->payload);
  }

  uint16_t Register(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return server_.Word(address);
  }
  // Stores the word directly, past the behaviour and the scope: putting 0 in a servo's capture
  // state this way arms nothing, whereas DriveScope::OnWrite with the same value does.
  void SetRegister(uint16_t address, uint16_t value) override {
    std::lock_guard lock(mu_);
    regs_[address] = value;
  }

  void SetFault(const Fault& f) override {
    std::lock_guard lock(mu_);
    server_.SetFault(f);
  }
  Fault CurrentFault() const override {
    std::lock_guard lock(mu_);
    return server_.fault();
  }
  void SetRegisterException(uint16_t first, uint16_t last, uint8_t code, RequestKind on) override {
    std::lock_guard lock(mu_);
    server_.SetRegisterException(first, last, code, on);
  }
  void ClearRegisterExceptions() override {
    std::lock_guard lock(mu_);
    server_.ClearRegisterExceptions();
  }
  void SetCaptureFault(CaptureRequest on, const Fault& fault) override {
    std::lock_guard lock(mu_);
    server_.SetCaptureFault(on, fault);
  }
  uint64_t RequestCount() const override {
    std::lock_guard lock(mu_);
    return server_.requests();
  }

  // The fault is recorded whole (drivesim/AlarmRecords.h) with the values
  // the drive had before the fault stopped it.
  void SetAlarm(uint16_t code) override {
    std::lock_guard lock(mu_);
    if (code != 0) {
      const auto word = [this](uint16_t a) { return regs_[a]; };
      for (const auto& [address, value] : AlarmRecordWrites(regs_.model(), LiveAlarmRecord(regs_.model(), code, word), word))
        regs_[address] = value;
    }
    // Has to follow the record: on a servo this clears the enable and sets the speed to 0, so a
    // record taken later would show a stopped drive. Code 0 writes no record and just clears the
    // alarm.
    behaviour_->SetAlarm(code);
  }

  void Tick(unsigned steps) override {
    std::lock_guard lock(mu_);
    // The capture follows the clock and not the steps, so one Update after the last step is
    // enough; Tick(0) still stores a capture that is due.
    for (unsigned i = 0; i < steps; ++i) behaviour_->Step();
    scope_.Update();
  }

  void SetCaptureSpeed(unsigned factor) override {
    std::lock_guard lock(mu_);
    scope_.SetSpeed(factor);
  }
  // Not const, because Status first takes the samples due and may write a finished capture into
  // the registers.
  CaptureStatus Capture() override {
    std::lock_guard lock(mu_);
    return scope_.Status();
  }

  void SetLiveValues(bool on) override {
    std::lock_guard lock(mu_);
    behaviour_->SetLive(on);
  }
  bool LiveValues() const override {
    std::lock_guard lock(mu_);
    return behaviour_->live();
  }

  bool Bit(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return regs_.Bit(address);
  }
  void SetBit(uint16_t address, bool value) override {
    std::lock_guard lock(mu_);
    regs_.SetBit(address, value);
  }
  uint16_t InputRegister(uint16_t address) const override {
    std::lock_guard lock(mu_);
    return regs_.Input(address);
  }
  void SetInputRegister(uint16_t address, uint16_t value) override {
    std::lock_guard lock(mu_);
    regs_.SetInput(address, value);
  }

  void SetStreamWave(unsigned channel, std::optional<WaveSpec> wave) override {
    std::lock_guard lock(mu_);
    scope_.SetStreamWave(channel, wave);
  }
  // The source is called while mu_ is held, for instance by a running capture in Tick, so it must
  // not call back into this drive or it would deadlock.
  void SetWaveClock(std::function<double()> nowMs) override {
    std::lock_guard lock(mu_);
    clock_.SetSource(std::move(nowMs));
  }
  void SetTerminalPattern(std::optional<TerminalSpec> spec) override {
    std::lock_guard lock(mu_);
    behaviour_->SetTerminalPattern(spec);
  }

  std::vector<uint16_t> ParameterList() const override {
    std::lock_guard lock(mu_);
    return regs_.ParameterList();
  }

  std::vector<uint16_t> StoredPlcProgram() const override {
    std::lock_guard lock(mu_);
    // Null stands for a behaviour without program memory and gives an empty vector; otherwise the
    // caller gets a copy made under the lock.
    const ProgramMemory* memory = behaviour_->Memory();
    return memory ? memory->program() : std::vector<uint16_t>();
  }
  std::vector<uint16_t> StoredFactoryValues() const override {
    std::lock_guard lock(mu_);
    const ProgramMemory* memory = behaviour_->Memory();
    return memory ? memory->factoryValues() : std::vector<uint16_t>();
  }
  std::vector<int32_t> StoredCamTable() const override {
    std::lock_guard lock(mu_);
    const CamMemory* cams = behaviour_->Cams();
    return cams ? cams->table() : std::vector<int32_t>();
  }
  void SetFactoryGuardWords(uint16_t unlock, uint16_t marker) override {
    std::lock_guard lock(mu_);
    // Has no effect on a drive whose behaviour has no program memory.
    if (ProgramMemory* memory = behaviour_->Memory()) memory->SetGuardWords(unlock, marker);
  }

 private:
  // Mutable so that const readers can lock too. It is not recursive, so a method holding it must
  // not call another that locks.
  mutable std::mutex mu_;
  // Members are built in this order, which the references need: the scope binds the registers and
  // the clock, the behaviour uses the scope, and the server uses them all.
  RegisterSpace regs_;
  WaveClock clock_;
  DriveScope scope_;
  std::unique_ptr<Behaviour> behaviour_;
  ModbusServer server_;
};

}  // namespace

// RegisterSpace keeps the specification by reference, so `spec` has to outlive the drive.
std::unique_ptr<Drive> MakeSimDrive(const ModelSpec& spec, uint8_t station, const DefaultsTable* defaults) {
  return std::make_unique<SimDrive>(spec, station, defaults);
}

}  // namespace drivesim::detail
