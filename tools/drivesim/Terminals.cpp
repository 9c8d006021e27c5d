/*
 * Turns a time on the drive's clock into the two terminal words, and parses and names the patterns
 * that shape them. The words depend on the spec and the time alone: nothing is kept between calls,
 * so the same time gives the same words.
 */
#include "drivesim/Terminals.h"

#include <cmath>
#include <sstream>
#include <string>

namespace drivesim {

TerminalWords TerminalWordsAt(const TerminalSpec& spec, double tMs) {
  const double steps = tMs / spec.periodMs;
  // Only the step modulo 8 * 3 matters; a huge or undefined time is kept
  // out of the integer conversion.
  uint64_t k = 0;
  // The wrap at 6144 steps is a multiple of 3, 8 and 256, so both patterns continue across it
  // without a jump. With 200 ms steps, t = 1900 gives k = 9: walk inputs 0x0002, outputs 0x0001.
  if (std::isfinite(steps) && steps > 0) k = static_cast<uint64_t>(std::fmod(std::floor(steps), 24.0 * 256.0));
  TerminalWords w;
  switch (spec.pattern) {
    case TerminalPattern::Walk:
      w.inputs = static_cast<uint16_t>(1u << (k % 8));
      w.outputs = static_cast<uint16_t>(1u << (k % 3));
      break;
    case TerminalPattern::Count:
      w.inputs = static_cast<uint16_t>(k % 256);
      w.outputs = static_cast<uint16_t>(k % 8);
      break;
  }
  return w;
}

std::optional<TerminalSpec> ParseTerminalSpec(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string name;
  TerminalSpec s;
  if (!(in >> name >> s.periodMs)) return std::nullopt;
  std::string rest;
  if (in >> rest) return std::nullopt;
  if (name == "walk")
    s.pattern = TerminalPattern::Walk;
  else if (name == "count")
    s.pattern = TerminalPattern::Count;
  else
    return std::nullopt;
  if (!std::isfinite(s.periodMs) || !(s.periodMs >= kMinTerminalPeriodMs)) return std::nullopt;
  return s;
}

const char* TerminalPatternName(TerminalPattern p) { return p == TerminalPattern::Walk ? "walk" : "count"; }

}  // namespace drivesim
