#pragma once
// Terminal patterns of the simulated inverters: the input terminals
// (0x100B, OP1..OP8 in bits 0-7) and the output terminals (0x100C, bits
// 0-2: DO1, DO2 and the relay, or on model 200 the relay, DO1 and DO2)
// changing on the drive's clock, so that a trace of them shows edges.
//
// Step k = floor(t / period) of the clock:
//   walk   0x100B = 1 << (k mod 8), 0x100C = 1 << (k mod 3): one terminal
//          of each register on at a time, moving on every step;
//   count  0x100B = k mod 256, 0x100C = k mod 8: a binary counter, bit b
//          toggling every 2^b steps.

#include <cstdint>
#include <optional>
#include <string_view>

namespace drivesim {

enum class TerminalPattern { Walk, Count };

// The shortest step a pattern takes (the drive's clock counts milliseconds).
inline constexpr double kMinTerminalPeriodMs = 1.0;

struct TerminalSpec {
  TerminalPattern pattern = TerminalPattern::Walk;
  double periodMs = 200.0;  // one step
  bool operator==(const TerminalSpec&) const = default;
};

struct TerminalWords {
  uint16_t inputs = 0;   // 0x100B
  uint16_t outputs = 0;  // 0x100C
  bool operator==(const TerminalWords&) const = default;
};

inline constexpr uint16_t kInputTerminals = 0x100B;
inline constexpr uint16_t kOutputTerminals = 0x100C;

// The registers at `tMs` of the drive's clock (a time before 0 or not a
// number is step 0).
TerminalWords TerminalWordsAt(const TerminalSpec& spec, double tMs);

// "walk PERIOD_MS" or "count PERIOD_MS" (the stdin command's arguments);
// nullopt for a text that is not one.
std::optional<TerminalSpec> ParseTerminalSpec(std::string_view text);
const char* TerminalPatternName(TerminalPattern p);

}  // namespace drivesim
