/*
 * Turns one line of text into one action on the drive and one answer line. RunCommand splits the
 * line at white space, picks a branch by the first word and passes number arguments through
 * ParseNumber. The branches here check their arguments before they change the drive, so a usage
 * error leaves it as it was. A first word that no branch knows goes to AlarmRecordCommand and then
 * CamTableCommand before it is reported as unknown.
 */
#include "drivesim/Commands.h"

#include "drivesim/AlarmRecords.h"
#include "drivesim/CamMemory.h"
#include "drivesim/Terminals.h"
#include "drivesim/Waves.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace drivesim {

std::optional<long> ParseNumber(const std::string& s, long min, long max) {
  // strtol would read an empty text as 0 with end at the terminator, which the check below would
  // accept.
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would refuse a
  // good number.
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < min || v > max) return std::nullopt;
  return v;
}

bool ParseFaultArg(const std::string& text, Fault& fault) {
  const std::size_t colon = text.find(':');
  // Without a colon, substr(0, npos) takes the whole text as the mode.
  auto mode = ParseFaultMode(text.substr(0, colon));
  if (!mode) return false;
  fault.mode = *mode;
  if (colon == std::string::npos) return true;
  auto arg = ParseNumber(text.substr(colon + 1), 0, 600000);
  if (!arg) return false;
  // The limit above suits delays in ms; an exception code must fit in a byte. So "delay:200" sets
  // delayMs to 200, and "exception:300" is refused.
  if (*mode == FaultMode::Exception) {
    if (*arg > 255) return false;
    fault.exceptionCode = static_cast<uint8_t>(*arg);
  } else {
    fault.delayMs = static_cast<int>(*arg);
  }
  return true;
}

std::string RunCommand(Drive& drive, const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  if (w.empty()) return "error empty command";
  // A missing word gives the same empty result as a malformed one, so one check in each branch
  // covers both.
  auto num = [&](std::size_t i, long min, long max) -> std::optional<long> {
    return i < w.size() ? ParseNumber(w[i], min, max) : std::nullopt;
  };
  const std::string& cmd = w[0];
  if (cmd == "get") {
    auto a = num(1, 0, 0xFFFF);
    if (!a) return "error get ADDR";
    return "ok " + std::to_string(drive.Register(static_cast<uint16_t>(*a)));
  }
  if (cmd == "set") {
    auto a = num(1, 0, 0xFFFF);
    // The range takes signed and unsigned spellings of a word; the mask below turns -1 into 65535.
    auto v = num(2, -32768, 0xFFFF);
    if (!a || !v) return "error set ADDR VALUE";
    drive.SetRegister(static_cast<uint16_t>(*a), static_cast<uint16_t>(*v & 0xFFFF));
    return "ok";
  }
  if (cmd == "bit") {
    auto a = num(1, 0, 0xFFFF);
    if (!a) return "error bit ADDR [0|1]";
    if (w.size() > 2) {
      auto v = num(2, 0, 1);
      if (!v) return "error bit ADDR [0|1]";
      drive.SetBit(static_cast<uint16_t>(*a), *v != 0);
      return "ok";
    }
    return std::string("ok ") + (drive.Bit(static_cast<uint16_t>(*a)) ? "1" : "0");
  }
  if (cmd == "input") {
    auto a = num(1, 0, 0xFFFF);
    if (!a) return "error input ADDR [VALUE]";
    if (w.size() > 2) {
      auto v = num(2, -32768, 0xFFFF);
      if (!v) return "error input ADDR [VALUE]";
      drive.SetInputRegister(static_cast<uint16_t>(*a), static_cast<uint16_t>(*v & 0xFFFF));
      return "ok";
    }
    return "ok " + std::to_string(drive.InputRegister(static_cast<uint16_t>(*a)));
  }
  if (cmd == "fault") {
    Fault f;
    if (w.size() < 2 || !ParseFaultArg(w[1], f)) return "error fault MODE [ARG [COUNT]]";
    // A separate ARG overrides one given with the mode: "fault delay:100 250" first sets delayMs
    // to 100, then to 250. COUNT can only follow an ARG.
    if (w.size() > 2) {
      auto arg = num(2, 0, 600000);
      if (!arg) return "error fault MODE [ARG [COUNT]]";
      if (f.mode == FaultMode::Exception) f.exceptionCode = static_cast<uint8_t>(*arg & 0xFF);
      else f.delayMs = static_cast<int>(*arg);
    }
    if (w.size() > 3) {
      auto count = num(3, -1, 1000000);
      if (!count) return "error fault MODE [ARG [COUNT]]";
      f.count = static_cast<int>(*count);
    }
    drive.SetFault(f);
    return "ok";
  }
  if (cmd == "exception") {
    auto a = num(1, 0, 0xFFFF), b = num(2, 0, 0xFFFF), c = num(3, 0, 255);
    using Kind = Drive::RequestKind;
    Kind on = Kind::Any;
    bool kindOk = true;
    if (w.size() > 4) {
      // Any word other than read or write clears kindOk, so the fallback to Write on the next line
      // never reaches the drive.
      kindOk = w[4] == "read" || w[4] == "write";
      on = w[4] == "read" ? Kind::Read : Kind::Write;
    }
    if (!a || !b || !c || !kindOk) return "error exception FIRST LAST CODE [read|write]";
    drive.SetRegisterException(static_cast<uint16_t>(*a), static_cast<uint16_t>(*b), static_cast<uint8_t>(*c), on);
    return "ok";
  }
  if (cmd == "alarm") {
    auto c = num(1, 0, 0xFFFF);
    if (!c) return "error alarm CODE";
    drive.SetAlarm(static_cast<uint16_t>(*c));
    return "ok";
  }
  if (cmd == "wave") {
    // wave CH SHAPE AMPLITUDE OFFSET PERIOD_MS | wave CH off
    auto ch = num(1, 1, 4);
    if (!ch || w.size() < 3) return "error wave CH SHAPE AMPLITUDE OFFSET PERIOD_MS | wave CH off";
    if (w.size() == 3 && w[2] == "off") {
      drive.SetStreamWave(static_cast<unsigned>(*ch), std::nullopt);
      return "ok";
    }
    // ParseWaveSpec takes a single text, so the words are joined again with spaces.
    std::string spec;
    for (std::size_t i = 2; i < w.size(); ++i) spec += w[i] + " ";
    const auto wave = ParseWaveSpec(spec);
    if (!wave) return "error wave CH SHAPE AMPLITUDE OFFSET PERIOD_MS | wave CH off";
    drive.SetStreamWave(static_cast<unsigned>(*ch), wave);
    return "ok";
  }
  if (cmd == "capture") {
    // capture | capture speed N | capture fault block|poll|arm COUNT [MODE[:ARG]]
    static const std::string usage = "error capture | capture speed N | capture fault block|poll|arm COUNT [MODE[:ARG]]";
    if (w.size() == 1) {
      const CaptureStatus st = drive.Capture();
      return std::string("ok ") + CaptureStateName(st.state) + " " + std::to_string(st.completed);
    }
    if (w[1] == "speed" && w.size() == 3) {
      auto n = num(2, 1, 1000000);
      if (!n) return usage;
      drive.SetCaptureSpeed(static_cast<unsigned>(*n));
      return "ok";
    }
    if (w[1] == "fault" && (w.size() == 4 || w.size() == 5)) {
      const auto on = ParseCaptureRequest(w[2]);
      auto count = num(3, 0, 1000000);
      Fault f;
      // Stands when no fifth word is given. "capture fault poll 3 delay:500" replaces it with a
      // delay of 500 ms, and the count of 3 is set afterwards.
      f.mode = FaultMode::NoAnswer;
      if (!on || !count || (w.size() == 5 && !ParseFaultArg(w[4], f))) return usage;
      f.count = static_cast<int>(*count);
      drive.SetCaptureFault(*on, f);
      return "ok";
    }
    return usage;
  }
  if (cmd == "terminals") {
    // terminals walk|count PERIOD_MS | terminals off
    constexpr const char* kUsage = "error terminals walk|count PERIOD_MS | terminals off";
    if (w.size() == 2 && w[1] == "off") {
      drive.SetTerminalPattern(std::nullopt);  // no pattern on another family either
      return "ok";
    }
    std::string spec;
    for (std::size_t i = 1; i < w.size(); ++i) spec += w[i] + " ";
    const auto terminals = ParseTerminalSpec(spec);
    if (!terminals) return kUsage;
    if (ProductLineOf(drive.modelCode()) != 1) return "error terminals: only inverters have terminal registers";
    drive.SetTerminalPattern(terminals);
    return "ok";
  }
  if (cmd == "tick") {
    // A bare "tick" means one; num alone could not tell a missing count from a bad one, which has
    // to be an error.
    auto n = w.size() > 1 ? num(1, 1, 100000) : std::optional<long>(1);
    if (!n) return "error tick [N]";
    drive.Tick(static_cast<unsigned>(*n));
    return "ok";
  }
  // An empty result means the command is not this handler's, and the next one is tried.
  if (auto answer = AlarmRecordCommand(drive, w)) return *answer;
  if (auto answer = CamTableCommand(drive, w)) return *answer;
  return "error unknown command " + cmd;
}

}  // namespace drivesim
