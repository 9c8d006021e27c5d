#pragma once
// A simulated drive: the register map and live behaviour of one device model,
// answering Modbus RTU or ASCII request frames. Used in-process by the cloud
// stand-in and on a pseudo-terminal by the drivesim program. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace drivesim {

enum class Framing { Rtu, Ascii };

class Drive {
 public:
  virtual ~Drive() = default;

  virtual int modelCode() const = 0;
  virtual uint8_t station() const = 0;

  // Answers one request frame (RTU bytes, or the characters of an ASCII
  // frame). Returns the reply frame in the same framing; empty when the drive
  // stays silent (broadcast, another station, bad check, a no-answer fault).
  virtual std::vector<uint8_t> Answer(const uint8_t* frame, std::size_t len, Framing framing) = 0;

  // Answers an unframed request (station, function, data...) with an
  // unframed reply; empty when silent.
  virtual std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>& request) = 0;

  // Direct access to the register map, for tests and scenarios.
  virtual uint16_t Register(uint16_t address) const = 0;
  virtual void SetRegister(uint16_t address, uint16_t value) = 0;
};

// A drive of the given model code (servo 0-2, inverter 100-107 and 200,
// PLC 300-303, 500); nullptr for an unknown code.
std::unique_ptr<Drive> MakeDrive(int modelCode, uint8_t station = 1);

// Every model code a drive can be made for.
const std::vector<int>& AllModelCodes();

}  // namespace drivesim
