/*
 * Checks register writes against the two load sequences and takes in their words only when each
 * register of the request is allowed. Take runs a request through Step twice: first on a copy of
 * the state with nothing stored, then on state_ with `keep` set. The state holds just phases and
 * word counts, so the copy is cheap and a refused request never touches the vectors. Addresses
 * outside both sequences pass with 0 and change nothing.
 */
#include "drivesim/ProgramMemory.h"

namespace drivesim::detail {

namespace {

constexpr uint16_t kProgramEnded = 0x0496;  // PL174 := 1
constexpr uint16_t kProgramWords = 0x0495;  // PL173 := word count
constexpr uint16_t kUnlock = 0x0350;        // So-48
constexpr uint16_t kMarker = 5500;
constexpr uint16_t kValuesFirst = 5501;
constexpr uint16_t kValuesLast = 9999;

bool InProgram(uint16_t a) { return a >= kProgramFirst && a <= kProgramLast; }
bool InValues(uint16_t a) { return a >= kValuesFirst && a <= kValuesLast; }

}  // namespace

uint8_t ProgramMemory::Take(uint16_t first, const uint8_t* data, std::size_t count) {
  auto address = [&](std::size_t i) { return static_cast<uint16_t>(first + i); };
  auto value = [&](std::size_t i) { return static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]); };
  // The whole request is tried first: a refused one leaves nothing of it.
  State trial = state_;
  for (std::size_t i = 0; i < count; ++i) {
    if (uint8_t code = Step(trial, address(i), value(i), false)) {
      // The trial copy is thrown away, so the load is ended in state_, where none of this
      // request's earlier registers has been applied.
      EndLoadOf(state_, address(i));
      return code;
    }
  }
  // Nothing can be refused here: state_ still equals what the trial started from, and Step decides
  // by state, guard words and input alone.
  for (std::size_t i = 0; i < count; ++i) Step(state_, address(i), value(i), true);
  return 0;
}

void ProgramMemory::EndLoadOf(State& s, uint16_t address) {
  if (address == kLoadStart || address == kProgramEnded || address == kProgramWords || InProgram(address)) {
    s.program = Load::None;
  } else if (address == kMarker || InValues(address)) {
    s.unlocked = false;
    s.valuesOpen = false;
  }
}

uint8_t ProgramMemory::Step(State& s, uint16_t address, uint16_t value, bool keep) {
  if (address == kLoadStart) {
    s.program = value == 1 ? Load::Receiving : Load::None;
    s.programWords = 0;
    if (keep) receiving_.clear();
  } else if (InProgram(address)) {
    // The count gives the one address accepted next: after two words that is 3002, so repeating
    // 3001 or skipping to 3003 is refused.
    if (s.program != Load::Receiving || address != kProgramFirst + s.programWords) return locked_;
    ++s.programWords;
    if (keep) receiving_.push_back(value);
  } else if (address == kProgramEnded) {
    if (value != 1) s.program = Load::None;
    else if (s.program == Load::Receiving) s.program = Load::Ended;
  } else if (address == kProgramWords) {
    if (s.program != Load::Ended) return locked_;
    if (value != s.programWords) return badValue_;
    s.program = Load::None;
    if (keep) program_ = receiving_;
  } else if (address == kUnlock) {
    s.unlocked = value == unlock_;
    s.valuesOpen = false;
  } else if (address == kMarker) {
    if (!s.unlocked) return locked_;
    if (value != marker_) return badValue_;
    s.unlocked = false;
    s.valuesOpen = true;
    s.valueWords = 0;
    if (keep) values_.clear();
  } else if (InValues(address)) {
    if (!s.valuesOpen || address != kValuesFirst + s.valueWords) return locked_;
    ++s.valueWords;
    if (keep) values_.push_back(value);
  }
  return 0;
}

}  // namespace drivesim::detail
