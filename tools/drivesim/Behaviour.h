#pragma once
// What a product family (servo, inverter, PLC) adds to the Modbus server of
// a simulated drive: the functions it answers, the writes it refuses, what
// its reads and writes set going, its alarms, its live values and the
// processes it runs. The server calls it with the drive's lock held.

#include "drivesim/Drive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace drivesim {
class WaveClock;
}

namespace drivesim::detail {

class CamMemory;
class DriveScope;
class ProgramMemory;
class RegisterSpace;

class Behaviour {
 public:
  explicit Behaviour(RegisterSpace& regs) : regs_(regs) {}
  virtual ~Behaviour() = default;
  Behaviour(const Behaviour&) = delete;
  Behaviour& operator=(const Behaviour&) = delete;

  virtual bool Supports(uint8_t function) const = 0;

  // The family's refusal of a register write the register space allows
  // (after its kind, the exception rules and read-only flags, before the
  // range): an exception code, or 0.
  virtual uint8_t CheckWrite(uint16_t address, uint16_t value) const { return 0; }
  // A checked write of `count` registers from `first` (values high byte
  // first) before it is stored: an exception code that refuses all of it,
  // or 0.
  virtual uint8_t TakeWrite(uint16_t first, const uint8_t* data, std::size_t count) { return 0; }
  // A register (already stored) or a bit was written.
  virtual void OnWrite(uint16_t address, uint16_t value) {}
  virtual void OnBitWrite(uint16_t address, bool value) {}
  // Words (functions 3 and 4) or bits (1 and 2) are about to be answered.
  virtual void OnRead(uint8_t function, uint16_t first, uint16_t count) {}
  // The word a holding register shows instead of the stored one, if any.
  virtual std::optional<uint16_t> Shown(uint16_t address) const { return std::nullopt; }

  // Raises (code != 0) or clears the alarm state; the record is written by
  // the drive before.
  virtual void SetAlarm(uint16_t code) {}
  // One Tick step: the running processes polled, the live values moved.
  virtual void Step() {}

  virtual void SetTerminalPattern(std::optional<TerminalSpec> spec) {}
  // Servo drives: the program and factory-value memory; null for others.
  virtual ProgramMemory* Memory() { return nullptr; }

  // Servo drives: the cam table memory; null for others.
  virtual CamMemory* Cams() { return nullptr; }

  void SetLive(bool on) { live_ = on; }
  bool live() const { return live_; }

 protected:
  RegisterSpace& regs_;
  bool live_ = false;  // live values (Drive::SetLiveValues)
};

// The behaviours of the three families (ServoBehaviour.cpp,
// InverterBehaviour.cpp, PlcBehaviour.cpp). A servo stops its scope's
// capture on an alarm; an inverter's terminal patterns follow `clock`.
std::unique_ptr<Behaviour> MakeServoBehaviour(RegisterSpace& regs, DriveScope& scope);
std::unique_ptr<Behaviour> MakeInverterBehaviour(RegisterSpace& regs, const WaveClock& clock);
std::unique_ptr<Behaviour> MakePlcBehaviour(RegisterSpace& regs);

}  // namespace drivesim::detail
