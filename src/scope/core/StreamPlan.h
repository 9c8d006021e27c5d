#pragma once
// The real-time run's rules as data: the refusals of the run button in
// their order, the drive writes that configure the stream at a start and
// the ones that end it, and the poll each tick sends with its period. A
// worker carries the steps out with the register operations; these
// functions only say which, in which order, with how many tries and with
// which message a failure ends the start.

#include "platform/MessageService.h"
#include "scope/core/SampleDecoder.h"
#include "scope/core/ScopeFamily.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace scope {

inline constexpr int kMinPollPeriodMs = 20;
inline constexpr int kMaxPollPeriodMs = 500;
// A run ends after more failed polls in a row than this: 200 on Modbus
// RTU (and the cloud's links), 100 on Modbus ASCII (protocol 0).
inline constexpr int kMaxFailedPolls = 200;
inline constexpr int kMaxFailedAsciiPolls = 100;
constexpr int MaxFailedPolls(uint8_t protocol) { return protocol == 0 ? kMaxFailedAsciiPolls : kMaxFailedPolls; }

// ---- refusals ----

// What the run button tests, taken on the UI thread.
struct RunButtonState {
  bool statusMonitor = false;
  bool ioMonitor = false;
  bool ioForce = false;
  // The rest matters for a start only.
  bool driveConnected = true;
  bool driveFault = false;
  bool jogOrHoming = false;
  uint32_t baud = 57600;
  uint8_t protocol = 1;  // 0 ASCII, 1 RTU, 2 TCP
  bool anyChannelShown = true;
  QString periodText = QStringLiteral("30");  // the sample period edit
  Family family = Family::Servo;
};

// The refusal of a press that would stop a run (the first three checks,
// which a start makes too); nullopt when it may go on.
std::optional<msg::Bilingual> RunStopRefusal(const RunButtonState& s);
// The refusal of a start, all checks in their order; nullopt when it may
// go on. A model without oscilloscope never starts (its run button is off).
std::optional<msg::Bilingual> RunStartRefusal(const RunButtonState& s);

// The sample period of an edit text: 20..500 (leading zeros allowed);
// nullopt for any other text.
std::optional<int> PeriodOfText(const QString& text);

// ---- drive writes ----

struct StreamSettings {
  Family family = Family::Servo;
  uint8_t productLine = 0;  // 1 inverter
  std::array<uint32_t, kChannels> objects = {0, 1, 2, 3};
  std::array<bool, kChannels> shown = {true, true, true, true};
  uint8_t speedUnit = 0;      // servo objects 3, 4: 0 = 0.1 rpm, 1 = 1 rpm
  uint16_t periodMs = 30;     // the sample period written to inverters
  uint8_t triggerObject = 0;  // written to inverters beside the objects
};

struct StreamStep {
  enum class Op {
    ServoWriteQuiet,  // servo single-register write without messages
    WriteQuiet,       // inverter single-register write without messages
    Write,            // inverter write that reports its failure; `quietTries` quiet ones first
    Block,            // block write of `values` from `address` (it reports its failure)
    ReadRatedCurrent, // reporting read of F803 (0x0803): the motor's rated current
  };
  Op op = Op::Write;
  uint16_t address = 0;
  uint16_t value = 0;            // single writes
  std::vector<uint16_t> values;  // Block
  int quietTries = 0;            // Write: quiet tries before the reporting one
  int tries = 1;                 // quiet writes: repeated until one succeeds
  // The page's message when the step fails (after the operation's own);
  // empty texts: none.
  msg::Bilingual failure;
  bool operator==(const StreamStep& o) const {
    return op == o.op && address == o.address && value == o.value && values == o.values &&
           quietTries == o.quietTries && tries == o.tries && failure.zh == o.failure.zh;
  }
};

// The configuration of a start, in order:
//   servo: for each shown channel k 0x0050 + k := object + 1, then
//     0x005E := 3 (a failure: "通讯失败,请重新连接!"), then 0x005A := speed
//     unit when any channel's object is 3 or 4 (a failure: "通讯失败!");
//   model 100: F803 read when any object is above 15 (a failure: "通讯错误，
//     请检查！"), 0x2100 := 2, block 0x2102..0x2109 := period, objects 1..4,
//     trigger object, 0, 0 (a failure: "通讯错误！"), 0x2101 := 1 (three
//     quiet tries, then one reporting write);
//   model 106: block 0x2100..0x2109 := 2, 1, period, objects, trigger
//     object, 0, 0, then 0x2101 := 1 as for 100;
//   family 200: nothing.
std::vector<StreamStep> StreamStartSteps(const StreamSettings& s);

// How a run ends on the drive.
enum class StreamStop {
  Button,     // the run button, or a run that ended by itself
  PageClose,  // the page closes while sampling
};
// The stop writes: at the button, an inverter project (product line 1)
// other than family 200 writes 0x2100 := 0 (5 tries), any other product
// line 0x005E := 0 (servo write, 3 tries); at page close, with the drive
// connected, a servo 0x005E := 0 once and models 100 and 106 0x2101 := 0
// (6 tries). Family 200 gets no write.
std::vector<StreamStep> StreamStopSteps(Family f, uint8_t productLine, StreamStop stop, bool driveConnected);

// ---- polls ----

// Timer of models 100 and 106: 35 ms for P 20..30, P + 15 for P 31..99,
// P + 25 for P 100..200, P + 30 otherwise.
int InverterTickMs(int periodMs);

struct PollTiming {
  StreamPoll poll;          // registers each tick reads
  bool shortFrame = true;   // family 200: the four-register frame
  int tickMs = 0;           // period of the ticks; 0: the model does not stream
  int periodMs = 30;        // the sample period setting after the start (200 at RTU 57600: 20 or 35)
};
// The polls of a run: servo every P ms; models 100 and 106 at
// InverterTickMs(P); family 200 every P ms, P becoming 20 (short frame) or
// 35 (long frame) on an RTU link at exactly 57600 baud.
PollTiming PollTimingOf(Family f, int periodMs, const std::array<int, kChannels>& objects,
                        const std::array<bool, kChannels>& shown, bool rtuAt57600);

}  // namespace scope
