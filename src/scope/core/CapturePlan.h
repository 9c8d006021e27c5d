#pragma once
// The triggered capture's drive operations as data: the configuration and
// arming written at a start, the ready poll, the readout of the capture
// memory, the re-arm, and the writes that stop or abandon a capture. A
// worker carries the steps out with the register operations and the serial
// scope transactions; these functions only say which, in which order, with
// how many tries.

#include "platform/MessageService.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace scope {

enum class CaptureFamily { Inverter, Servo };  // product line 1, any other
CaptureFamily CaptureFamilyOfProductLine(uint8_t productLine);

struct TriggerSettings {
  uint16_t sampleTime = 10;     // units of 10 us (inverter) or 100 us (servo)
  uint8_t triggerObject = 0;
  int32_t triggerValue = 0;     // in the drive's unit
  uint8_t triggerMode = 0;
  std::array<uint32_t, 4> objects = {0, 1, 2, 3};
  uint8_t speedUnit = 0;        // servo: 0 = 0.1 rpm, 1 = 1 rpm (register 0x005A)
};

struct DriveStep {
  enum class Kind {
    Read,          // ReadRegisters (address, 1): F803
    Write,         // a single-register write that reports its own failure
    WriteQuiet,    // a single-register write without messages
    Block,         // WriteRegisterBlock (bytes, address, 10)
    SerialRearm,   // SerialWriteScopeCommand (0x005D := 0 on the serial link)
  };
  Kind kind = Kind::Write;
  uint16_t address = 0;
  uint16_t value = 0;           // Write, WriteQuiet
  std::vector<uint8_t> bytes;   // Block: words high byte first
  int tries = 1;                // repeated until one succeeds
  bool operator==(const DriveStep&) const = default;
};

enum class CapturePlanError {
  None,
  SampleTime,     // the sample time is 0 or its inverter form (x 10) exceeds 16 bits
  TriggerValue,   // the trigger value does not fit a signed 16-bit word
  Object,         // a channel or trigger object outside 0..65534 / 0..254
};

struct CapturePlan {
  CapturePlanError error = CapturePlanError::None;
  std::vector<DriveStep> steps;
  bool ok() const { return error == CapturePlanError::None; }
};

// The configuration and arming of a start:
//   inverter: [read F803 (0x0803) when channel 1, 2 or 3 uses an object above
//     15], 0x2100 := 2, 16 bytes at 0x2102 (T x 10, four objects, trigger
//     object, trigger value, mode), arm 0x210A := 1 (quiet, 5 tries);
//   servo: 0x005E := 1, 18 bytes at 0x0051 (objects + 1, 0, T, trigger
//     object + 1, trigger value, mode), [0x005A := speed unit when channel 1,
//     2 or 3 uses object 3 or 4], arm 0x005D := 0.
// Values that do not fit their words are refused, nothing written.
CapturePlan CaptureStartPlan(CaptureFamily family, const TriggerSettings& s);

// The ready poll (ReadRegisterNoTypeCheck): the register and the low byte
// that means "capture complete".
struct ReadyPoll {
  uint16_t address;
  uint8_t readyValue;
};
ReadyPoll CaptureReadyPoll(CaptureFamily family);  // 0x210A / 0, 0x005D / 1

// The re-arm after a continuous capture (and after the dropped first capture
// of an inverter): 0x210A := 1 quietly, or the serial re-arm; 5 tries.
DriveStep CaptureRearm(CaptureFamily family);

// The writes that end a capture:
//   user stop, continuous: inverter 0x2100 := 0 (5 tries); servo 0x005D := 1
//     (2 tries), 0x005E := 0 (3 tries);
//   user stop, single: servo models 0-2 0x005D := 1, 0x005E := 0 (2 tries
//     each); nothing for an inverter;
//   abandon: as the continuous stop, a servo first reading 0x005D once after
//     a failed readout;
//   the page's close: the page's own close write (PageCloseWriteOf: a servo
//     0x005E := 0 once, models 100 and 106 0x2101 := 0, 6 tries), only with
//     the drive connected; the capture's stop writes are not made then.
enum class CaptureEnd { StopContinuous, StopSingle, Abandon, AbandonAfterReadout, PageClose };
std::vector<DriveStep> CaptureEndSteps(CaptureFamily family, CaptureEnd end, uint16_t model,
                                       bool driveConnected = true);

// One transaction of the readout of the capture memory. Channel k (1..4)
// holds points 0..999 at registers 11000 + 1000 (k - 1) ...
struct ReadoutStep {
  enum class Kind { Registers, VendorBlock };
  Kind kind = Kind::Registers;
  int channel = 1;          // 1..4
  uint16_t address = 0;     // Registers: first register
  uint16_t count = 0;       // Registers: registers read
  int block = 0;            // VendorBlock: 1..40
  int firstPoint = 0;       // point of the first word taken
  int words = 0;            // words taken from the reply
  bool operator==(const ReadoutStep&) const = default;
};
// Only the shown channels, in order: ASCII any family 25 x 40 registers; RTU
// inverter vendor blocks 10 (k - 1) + j + 1; RTU servo 11 x 95 registers, 50
// words of the last. `protocol` is 0 ASCII, 1 RTU (2, TCP, has no readout:
// empty).
std::vector<ReadoutStep> CaptureReadoutPlan(CaptureFamily family, uint8_t protocol,
                                            const std::array<bool, 4>& shown);

// The start's refusals before anything is written, in their order; nullopt
// when the start may go on.
struct CaptureStartState {
  bool driveFault = false;
  bool jogOrHoming = false;
  bool statusMonitor = false;
  bool ioMonitor = false;
  bool ioForce = false;
  uint16_t model = 0;
  uint32_t baud = 9600;
  uint8_t protocol = 1;       // 0 ASCII, 1 RTU, 2 TCP
  bool anyChannelShown = true;
  bool driveConnected = true;
};
std::optional<msg::Bilingual> CaptureStartRefusal(const CaptureStartState& s);

}  // namespace scope
