/*
 * Turns a fault into the register writes that put it at the top of a simulated drive's history.
 * AlarmRecordWrites works out the list from the drive's current words, read through a callback,
 * and changes nothing itself; LoadAlarmRecord applies that list to a drive. A record comes either
 * from the live status registers, through LiveAlarmRecord, or from the text command, which parses
 * it and loads it directly. The model code picks the layout: servo, inverter, or an inverter with
 * additional registers.
 */
#include "drivesim/AlarmRecords.h"

#include <cerrno>
#include <cstdlib>

namespace drivesim {

namespace {

constexpr uint16_t kServoRecords = 0x02EE;
constexpr uint16_t kInverterRecords = 0x0708;
constexpr uint16_t kModel100Copy = 0x1300;
constexpr uint16_t kModel106Protection = 0x0747;
constexpr uint16_t kModel200Protection = 0x0730;

bool IsServo(int model) { return model >= 0 && model <= 2; }
bool IsInverter(int model) { return (model >= 100 && model <= 107) || model == 200; }

// Stops at 65535, so a full counter does not wrap round to 0.
uint16_t Plus1(uint16_t v) { return v == 0xFFFF ? v : static_cast<uint16_t>(v + 1); }

// The inverter counter (word 12-15 of F708-F723) a fault code counts in.
std::optional<int> InverterCounter(uint8_t code) {
  switch (code) {
    case 2:    // over current
    case 16:   // over current 1
    case 67:   // sensor over current
      return 12;
    case 3: return 13;   // over voltage
    case 6: return 14;   // under voltage
    case 7:              // radiator overheat
    case 35: return 15;  // PTC overheat
    default: return std::nullopt;
  }
}

// A 32-bit live pair of a servo (model 2 keeps the high word first), cut to
// the record's 16-bit two's complement word.
uint16_t ServoPairLow(int model, uint16_t address, const std::function<uint16_t(uint16_t)>& word) {
  const uint16_t first = word(address);
  const uint16_t second = word(static_cast<uint16_t>(address + 1));
  // The record has one word per value, so the high half is lost: -5 (0xFFFFFFFB) is kept as 0xFFFB
  // and still reads as -5, but 70000 is kept as 4464.
  return model == 2 ? second : first;
}

// Accepts decimal and 0x numbers from 0 to max and refuses trailing text, so "0x10" is 16 and
// "12a" is nothing.
std::optional<long> Number(const std::string& s, long max) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < 0 || v > max) return std::nullopt;
  return v;
}

}  // namespace

// All words are read before the caller stores any, and no address occurs twice in the list, so
// each shifted word takes its neighbour's old value.
std::vector<std::pair<uint16_t, uint16_t>> AlarmRecordWrites(int model, const AlarmRecord& r,
                                                             const std::function<uint16_t(uint16_t)>& word) {
  std::vector<std::pair<uint16_t, uint16_t>> w;
  if (r.code == 0) return w;
  auto at = [](uint16_t base, int k) { return static_cast<uint16_t>(base + k); };
  if (IsServo(model)) {
    // Records: newest first, three words each.
    for (int k = 8; k >= 3; --k) w.emplace_back(at(kServoRecords, k), word(at(kServoRecords, k - 3)));
    // The loop above moved words 0-5 to 3-8, which drops the oldest record and frees words 0-2.
    // values[2] has no place in a servo record.
    w.emplace_back(kServoRecords, r.code);
    w.emplace_back(at(kServoRecords, 1), r.values[0]);
    w.emplace_back(at(kServoRecords, 2), r.values[1]);
    // The ten latest codes, twice.
    for (int k = 9; k >= 1; --k) {
      // Each list moves down by one word: word 19 takes word 18 and so on to word 11, and the
      // former word 19 is dropped.
      w.emplace_back(at(kServoRecords, 10 + k), word(at(kServoRecords, 10 + k - 1)));
      w.emplace_back(at(kServoRecords, 20 + k), word(at(kServoRecords, 20 + k - 1)));
    }
    w.emplace_back(at(kServoRecords, 10), r.code);
    w.emplace_back(at(kServoRecords, 20), r.code);
    return w;
  }
  if (!IsInverter(model)) return w;
  // Inverter histories keep only the low byte of the code, and the counter is chosen by that byte
  // too.
  const auto code = static_cast<uint16_t>(r.code & 0xFF);
  w.emplace_back(at(kInverterRecords, 2), word(at(kInverterRecords, 1)));
  w.emplace_back(at(kInverterRecords, 1), word(kInverterRecords));
  w.emplace_back(kInverterRecords, code);
  // Values move by a whole record of three words: word 11 takes word 8, and word 6 takes word 3.
  for (int k = 11; k >= 6; --k) w.emplace_back(at(kInverterRecords, k), word(at(kInverterRecords, k - 3)));
  for (int k = 0; k < 3; ++k) w.emplace_back(at(kInverterRecords, 3 + k), r.values[static_cast<std::size_t>(k)]);
  // A code without a counter of its own still enters the history; only the increment is left out.
  if (const std::optional<int> counter = InverterCounter(static_cast<uint8_t>(code))) {
    w.emplace_back(at(kInverterRecords, *counter), Plus1(word(at(kInverterRecords, *counter))));
  }
  if (model == 100) {
    // The second copy: codes in words 4-6, values in words 7-15.
    w.emplace_back(at(kModel100Copy, 6), word(at(kModel100Copy, 5)));
    w.emplace_back(at(kModel100Copy, 5), word(at(kModel100Copy, 4)));
    w.emplace_back(at(kModel100Copy, 4), code);
    for (int k = 15; k >= 10; --k) w.emplace_back(at(kModel100Copy, k), word(at(kModel100Copy, k - 3)));
    for (int k = 0; k < 3; ++k) w.emplace_back(at(kModel100Copy, 7 + k), r.values[static_cast<std::size_t>(k)]);
  } else if (model == 106) {
    w.emplace_back(at(kModel106Protection, 2), Plus1(word(at(kModel106Protection, 2))));
  } else if (model == 200) {
    w.emplace_back(kModel200Protection, Plus1(word(kModel200Protection)));
  }
  return w;
}

// Values that a family does not fill stay 0: the third one of a servo, and all three for a model
// that is neither servo nor inverter.
AlarmRecord LiveAlarmRecord(int model, uint16_t code, const std::function<uint16_t(uint16_t)>& word) {
  AlarmRecord r;
  r.code = code;
  if (IsServo(model)) {
    r.values[0] = ServoPairLow(model, 0x0384, word);  // current, 0.1 A
    r.values[1] = ServoPairLow(model, 0x0388, word);  // speed, 0.1 r/min
  } else if (IsInverter(model)) {
    r.values[0] = word(0x1000);                                          // output frequency, 0.01 Hz
    r.values[1] = static_cast<uint16_t>(word(0x1002) * 10u);             // output current, A -> 0.1 A
    r.values[2] = word(0x1004);                                          // bus voltage, V
  }
  return r;
}

void LoadAlarmRecord(Drive& drive, const AlarmRecord& record) {
  // The list is complete before the first SetRegister; storing while still reading would copy new
  // words down the history.
  const auto writes =
      AlarmRecordWrites(drive.modelCode(), record, [&drive](uint16_t a) { return drive.Register(a); });
  for (const auto& [address, value] : writes) drive.SetRegister(address, value);
}

std::optional<std::string> AlarmRecordCommand(Drive& drive, const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "record") return std::nullopt;
  const char* usage = "error record CODE [V1 [V2 [V3]]]";
  if (words.size() < 2 || words.size() > 5) return usage;
  AlarmRecord r;
  const std::optional<long> code = Number(words[1], 0xFFFF);
  // Code 0 would produce no writes, so it is refused here instead of being answered with "ok".
  if (!code || *code == 0) return usage;
  r.code = static_cast<uint16_t>(*code);
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::optional<long> v = Number(words[i], 0xFFFF);
    if (!v) return usage;
    // words[2] goes to values[0]. The limit of five words above keeps the index at 2 or less, and
    // omitted values stay 0. Negative numbers are refused, so a speed of -5 is entered as 65531.
    r.values[i - 2] = static_cast<uint16_t>(*v);
  }
  LoadAlarmRecord(drive, r);
  return std::string("ok");
}

}  // namespace drivesim
