#pragma once
// A simulated drive: the register map and live behaviour of one device model,
// answering Modbus RTU or ASCII request frames. Used in-process by the cloud
// stand-in and on a pseudo-terminal by the drivesim program. Thread-safe.

#include "drivesim/Terminals.h"
#include "drivesim/Waves.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drivesim {

enum class Framing { Rtu, Ascii };

// Running processes (homing, parameter and angle identification runs)
// complete on this read of the register that reports them (or on this Tick
// step). A triggered capture follows the drive's clock instead (below).
inline constexpr unsigned kPollsToComplete = 3;

// Triggered capture: 1000 points per channel, the trigger sample at point
// 100 (the points before it were sampled before the trigger).
inline constexpr unsigned kCapturePoints = 1000;
inline constexpr unsigned kCapturePreTrigger = 100;

// Idle: not armed (never, stopped, or cancelled); Waiting: armed, no
// trigger yet; Triggered: the trigger came, points still to sample; Ready:
// complete (until armed again or stopped).
enum class CaptureState { Idle, Waiting, Triggered, Ready };
const char* CaptureStateName(CaptureState state);  // "idle", "waiting", "triggered", "ready"

struct CaptureStatus {
  CaptureState state = CaptureState::Idle;
  uint32_t completed = 0;  // captures completed since the drive was made
};

// The requests of a capture that faults can be aimed at: reads of the
// capture memory (function 3 within 11000-15099, the maker's block request
// 0x47), reads of the ready register (0x005D, 0x210A), and writes that arm
// a capture (0x005D := 0, 0x210A := 1; the first arming and every re-arm).
enum class CaptureRequest { Block, Poll, Arm };
std::optional<CaptureRequest> ParseCaptureRequest(std::string_view name);  // "block", "poll", "arm"

// Faults a drive can be told to show on its replies, for tests.
enum class FaultMode {
  None,
  NoAnswer,       // stays silent
  Delay,          // answers after `delayMs`
  BadCheck,       // the RTU CRC or the ASCII LRC is wrong
  ShortFrame,     // the last data byte is missing; the check is right for what is sent
  Truncated,      // the framed reply is cut in the middle (check bytes lost)
  WrongFunction,  // the function byte is another one (never an exception flag)
  SplitDelivery,  // on a line: the reply comes in two parts, `delayMs` apart
  Garbage,        // a few stray bytes come before the reply
  Exception,      // every request gets exception `exceptionCode`
};

struct Fault {
  FaultMode mode = FaultMode::None;
  int delayMs = 0;             // Delay: wait before answering; SplitDelivery: gap (0: 30 ms)
  uint8_t exceptionCode = 3;   // Exception
  int count = -1;              // replies it applies to before it clears itself; -1: until changed
};

// "none", "noanswer", "delay", "badcheck", "short", "truncated",
// "wrongfunction", "split", "garbage", "exception"; nullopt for another text.
std::optional<FaultMode> ParseFaultMode(std::string_view name);
const char* FaultModeName(FaultMode mode);

// What a drive puts on the line for one request.
struct Reply {
  std::vector<uint8_t> bytes;  // empty: silent
  int delayMs = 0;             // wait before the first byte
  std::size_t splitAt = 0;     // > 0: bytes [0, splitAt) first, the rest `splitGapMs` later
  int splitGapMs = 0;
};

class Drive {
 public:
  virtual ~Drive() = default;

  virtual int modelCode() const = 0;
  virtual uint8_t station() const = 0;

  // Answers one request frame (RTU bytes, or the characters of an ASCII
  // frame). Returns the reply frame in the same framing; empty when the drive
  // stays silent (broadcast, another station, bad check, a no-answer fault).
  // A delay fault makes the call wait; a split delivery is returned whole.
  virtual std::vector<uint8_t> Answer(const uint8_t* frame, std::size_t len, Framing framing) = 0;

  // Answers an unframed request (station, function, data...) with an
  // unframed reply; empty when silent. Of the faults only those of the
  // payload apply (no answer, delay, short frame, wrong function, exception).
  virtual std::vector<uint8_t> AnswerPayload(const std::vector<uint8_t>& request) = 0;

  // Direct access to the register map, for tests and scenarios.
  virtual uint16_t Register(uint16_t address) const = 0;
  virtual void SetRegister(uint16_t address, uint16_t value) = 0;

  // --- Additions: line delivery, faults and scenario hooks. ---

  // As Answer, but does not wait: says how the reply goes on the line.
  virtual Reply Respond(const uint8_t* frame, std::size_t len, Framing framing) {
    Reply r;
    r.bytes = Answer(frame, len, framing);
    return r;
  }

  virtual void SetFault(const Fault&) {}
  virtual Fault CurrentFault() const { return {}; }

  // Requests of the given kind touching [first, last] get exception `code`
  // (0 removes the rule).
  enum class RequestKind { Any, Read, Write };
  virtual void SetRegisterException(uint16_t first, uint16_t last, uint8_t code, RequestKind on = RequestKind::Any) {}
  virtual void ClearRegisterExceptions() {}

  // Raises a drive alarm with the given code (0 clears it): servo status bit
  // 6 and the alarm record, inverter run state "fault" and the alarm record.
  virtual void SetAlarm(uint16_t code) {}

  // Advances the drive's running processes (homing, identification runs)
  // by `steps` polls, as if their state had been read; a triggered capture
  // takes the samples due on the clock (as on every request).
  virtual void Tick(unsigned steps = 1) {}

  // PLC memory besides the holding registers: the bit space (coils and
  // discrete inputs share it) and the input registers.
  virtual bool Bit(uint16_t address) const { return false; }
  virtual void SetBit(uint16_t address, bool value) {}
  virtual uint16_t InputRegister(uint16_t address) const { return 0; }
  virtual void SetInputRegister(uint16_t address, uint16_t value) {}

  // The oscilloscope stream: channel 1..4 streams `wave` (nullopt: the wave
  // of its channel object again). Family 200 has no channel objects on the
  // drive: its generators replace the words of its short frame in order.
  virtual void SetStreamWave(unsigned channel, std::optional<WaveSpec> wave) {}
  // The drive's clock in milliseconds, which the stream's waves and the
  // triggered capture follow (nullptr: the steady clock since the drive
  // was made).
  virtual void SetWaveClock(std::function<double()> nowMs) {}
  // Inverters: the input and output terminal registers (0x100B, 0x100C)
  // follow `spec` on the same clock (drivesim/Terminals.h); nullopt: they
  // hold what was written again.
  virtual void SetTerminalPattern(std::optional<TerminalSpec> spec) {}

  // Live values (off when made): each read of a drive's status words, and
  // each Tick step, moves them as a working machine would (the inverter's
  // output frequency ramps toward F113 while running and back to 0 when
  // stopped, temperatures, bus voltage and analog inputs wander; an enabled
  // servo turns, so current, speed and position counters move, DI bits
  // rotate); a PLC's demo memory counts, swings and toggles per read
  // (tools/drivesim/README.md, "Live values").
  virtual void SetLiveValues(bool on) {}
  virtual bool LiveValues() const { return false; }

  // Triggered capture (servo drives; inverters 100 and 106). Its time is
  // the wave clock's (SetWaveClock) run `factor` times as fast (1 when
  // made), so that a test need not wait 1000 sample times. Capture() first
  // takes the samples due, as every request does.
  virtual void SetCaptureSpeed(unsigned factor) {}
  virtual CaptureStatus Capture() { return {}; }
  // The next `fault.count` requests of that kind get the fault (its mode
  // and argument as for SetFault) instead of the drive-wide one; a count of
  // 0 or less, or mode None, removes it.
  virtual void SetCaptureFault(CaptureRequest on, const Fault& fault) {}

  // Request frames that reached the drive intact (any station).
  virtual uint64_t RequestCount() const { return 0; }

  // Registers of the drive's parameter list (those with a built-in value or a
  // row in the defaults table), ascending: what a parameter backup reads.
  virtual std::vector<uint16_t> ParameterList() const { return {}; }

  // Servo drives: the built-in PLC program and the factory values taken in
  // through their load sequences (drivesim/ProgramMemory.h), and the words
  // expected at 0x0350 and 0x157C before factory values.
  virtual std::vector<uint16_t> StoredPlcProgram() const { return {}; }
  virtual std::vector<uint16_t> StoredFactoryValues() const { return {}; }
  virtual void SetFactoryGuardWords(uint16_t unlock, uint16_t marker) {}

  // Servo drives: the cam table taken in through its load sequence
  // (drivesim/CamMemory.h), master and slave of each point.
  virtual std::vector<int32_t> StoredCamTable() const { return {}; }
};

// A drive of the given model code (servo 0-2, inverter 100-107 and 200,
// PLC 300-303, 500); nullptr for an unknown code.
std::unique_ptr<Drive> MakeDrive(int modelCode, uint8_t station = 1);

// Every model code a drive can be made for.
const std::vector<int>& AllModelCodes();

// The model's name ("QX71", "VT31-G", "PK21", "DVP"...); "" for an unknown code.
const char* ModelName(int modelCode);

// 0 servo, 1 inverter, 2 PLC; -1 for an unknown code.
int ProductLineOf(int modelCode);

// Parameter defaults. MakeDrive starts from the built-in values and then
// applies the rows of the defaults table (data/drive-defaults.tsv). When no
// table was loaded, the first MakeDrive loads
// $VELMORA_SOURCE_DIR/data/drive-defaults.tsv if that file exists.
// Loading parses the whole file first; on failure nothing changes.
bool LoadDefaults(const std::string& path, std::string* error = nullptr);
bool LoadDefaultsText(const std::string& text, std::string* error = nullptr);
// $VELMORA_SOURCE_DIR/data/drive-defaults.tsv, or "" when the variable is unset.
std::string DefaultsPathFromEnvironment();
// Forgets a loaded table and stops the automatic load: built-in values only.
void UseBuiltInDefaults();

}  // namespace drivesim
