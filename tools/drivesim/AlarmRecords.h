#pragma once
// The fault histories the simulated drives keep, as the alarm-record page
// reads them: each fault is recorded whole (its code and the three values
// the drive had at that moment), the older records move down, and the
// protection counters of the code go up.
//
//   servo 0-2        0x02EE-0x030B: words 0-8 the three latest records
//                    (code, current in 0.1 A, speed in 0.1 r/min signed),
//                    words 10-19 the ten latest codes, words 20-29 the same
//                    codes as numbers
//   inverters        F708-F723 (0x0708): words 0-2 the three latest codes,
//                    words 3-11 their values (frequency in 0.01 Hz, current
//                    in 0.1 A, bus voltage in V), words 12-15 the
//                    over-current, over-voltage, under-voltage and overheat
//                    counters
//   model 100        also 0x1300-0x130F: codes in words 4-6, values in 7-15
//                    (words 0-3 are the scope stream's while one runs)
//   model 106        also F771-F793 (0x0747): word 2 counts every fault
//   model 200        also F748 (0x0730): counts every fault

#include "drivesim/Drive.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace drivesim {

struct AlarmRecord {
  uint16_t code = 0;
  // Servo: current (0.1 A), speed (0.1 r/min, two's complement), unused.
  // Inverter: output frequency (0.01 Hz), current (0.1 A), bus voltage (V).
  std::array<uint16_t, 3> values{};
};

// The register writes that record `record` as the latest fault of a drive
// of `modelCode`, given its current words (read through `word`); none for
// a model without a fault history or code 0.
std::vector<std::pair<uint16_t, uint16_t>> AlarmRecordWrites(int modelCode, const AlarmRecord& record,
                                                             const std::function<uint16_t(uint16_t)>& word);

// The record a drive writes when an alarm is raised now: the code with the
// live values of its status registers.
AlarmRecord LiveAlarmRecord(int modelCode, uint16_t code, const std::function<uint16_t(uint16_t)>& word);

// Records `record` as the drive's latest fault without changing its fault
// state (a history loaded for a demo or a test).
void LoadAlarmRecord(Drive& drive, const AlarmRecord& record);

// The stdin command "record CODE [V1 [V2 [V3]]]": the answer line, or
// nullopt when `words` is another command.
std::optional<std::string> AlarmRecordCommand(Drive& drive, const std::vector<std::string>& words);

}  // namespace drivesim
