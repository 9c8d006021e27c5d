#pragma once
// The Modbus server of a simulated drive over its register space: request
// frames in (RTU or ASCII, or unframed payloads), the functions carried out
// on the registers (ModbusFunctions.cpp) with the family's behaviour and
// the oscilloscope told of every read and write, and replies out with the
// faults a test asked for (drive-wide, per register range, aimed at a
// capture's requests). Not locked: the drive that owns it serialises calls.

#include "drivesim/Drive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace drivesim::detail {

class Behaviour;
class DriveScope;
class RegisterSpace;

class ModbusServer {
 public:
  ModbusServer(RegisterSpace& regs, Behaviour& behaviour, DriveScope& scope, uint8_t station)
      : regs_(regs), behaviour_(behaviour), scope_(scope), station_(station) {}

  uint8_t station() const { return station_; }

  // What a request comes to: the reply payload and how it goes on the line.
  struct Processed {
    std::vector<uint8_t> payload;
    FaultMode lineFault = FaultMode::None;  // a fault of the framed reply
    int delayMs = 0;
    int splitGapMs = 0;
  };

  // The payload of a request frame with a valid check; false otherwise.
  static bool Unframe(const uint8_t* frame, std::size_t len, Framing framing, std::vector<uint8_t>& payload);
  // The reply frame of a processed request, its line fault applied.
  static Reply Frame(Processed processed, Framing framing);

  // Counts the request and carries it out; nullopt when the drive stays
  // silent (broadcast, another station, a no-answer fault).
  std::optional<Processed> Handle(const uint8_t* p, std::size_t n);

  // A holding register as a read answers it (live words included).
  uint16_t Word(uint16_t address) const;

  void SetFault(const Fault& f);
  const Fault& fault() const { return fault_; }
  void SetRegisterException(uint16_t first, uint16_t last, uint8_t code, Drive::RequestKind on);
  void ClearRegisterExceptions() { rules_.clear(); }
  void SetCaptureFault(CaptureRequest on, const Fault& fault);
  uint64_t requests() const { return requests_; }

 private:
  struct Rule {
    uint16_t first, last;
    uint8_t code;
    Drive::RequestKind on;
  };
  // Reply payload, or the exception code that refuses the request.
  struct Outcome {
    std::vector<uint8_t> payload;
    uint8_t exception = 0;
  };

  std::optional<Processed> Process(const uint8_t* p, std::size_t n);
  Fault& FaultFor(const uint8_t* p, std::size_t n);
  std::vector<uint8_t> ExceptionPayload(uint8_t function, uint8_t code) const;
  uint8_t RuleFor(uint32_t first, uint32_t count, Drive::RequestKind kind) const;

  // ModbusFunctions.cpp
  Outcome Execute(const uint8_t* p, std::size_t n, bool broadcast);
  Outcome ReadWords(const uint8_t* p, std::size_t n, uint8_t fn);
  Outcome ReadBits(const uint8_t* p, std::size_t n, uint8_t fn);
  Outcome WriteSingle(const uint8_t* p, std::size_t n);
  Outcome WriteMultiple(const uint8_t* p, std::size_t n);
  Outcome WriteCoil(const uint8_t* p, std::size_t n);
  Outcome WriteCoils(const uint8_t* p, std::size_t n);
  Outcome ScopeBlock(const uint8_t* p, std::size_t n);
  uint8_t CheckWrite(uint16_t address, uint16_t value) const;
  uint8_t CheckBitWrite(uint32_t first, uint32_t count) const;
  void ApplyWrite(uint16_t address, uint16_t value);
  void ApplyBit(uint16_t address, bool value);

  RegisterSpace& regs_;
  Behaviour& behaviour_;
  DriveScope& scope_;
  const uint8_t station_;
  std::vector<Rule> rules_;
  Fault fault_;
  std::array<Fault, 3> captureFaults_;  // by CaptureRequest
  uint64_t requests_ = 0;
};

}  // namespace drivesim::detail
