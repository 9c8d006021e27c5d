/*
 * Follows the register writes that load a cam table into a simulated servo drive and keeps the
 * table once the sequence is complete. A load runs through fixed stages: start, point words in
 * address order, point count, zero, store. Take checks a request on a copy of the state before
 * applying it, and Step is the state machine used for both passes. CamTableCommand reports the
 * stored table as text.
 */
#include "drivesim/CamMemory.h"

#include "drivesim/Drive.h"
#include "drivesim/ProgramMemory.h"

namespace drivesim {

namespace detail {

namespace {

constexpr uint16_t kCamFirst = 0x04B0;   // 1200
constexpr uint16_t kCamLast = 0x0BB7;    // 2999: 450 points
constexpr uint16_t kCamCount = 0x03F7;   // PL015 := points
constexpr uint16_t kCamZero = 0x03F8;    // PL016 := 0
constexpr uint16_t kCamStore = 0x03F9;   // PL017 := 1

}  // namespace

uint8_t CamMemory::Take(uint16_t first, const uint8_t* data, std::size_t count) {
  auto address = [&](std::size_t i) { return static_cast<uint16_t>(first + i); };
  auto value = [&](std::size_t i) { return static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]); };
  // The whole request is tried first: a refused one leaves nothing of it.
  State trial = state_;
  for (std::size_t i = 0; i < count; ++i) {
    if (uint8_t code = Step(trial, address(i), value(i), false)) {
      // A refusal also abandons the load in progress, so the sender has to begin again with the
      // start register.
      state_ = State{};
      return code;
    }
  }
  // Starts from the same state with the same words as the trial, so no step can be refused here
  // and the results need no check.
  for (std::size_t i = 0; i < count; ++i) Step(state_, address(i), value(i), true);
  return 0;
}

uint8_t CamMemory::Step(State& s, uint16_t address, uint16_t value, bool keep) {
  // A start is accepted at any stage and discards the words received so far; a value other than 1
  // just ends the load.
  if (address == kLoadStart) {
    s.load = value == 1 ? Load::Receiving : Load::None;
    s.words = 0;
    if (keep) receiving_.clear();
    return 0;
  }
  if (s.load == Load::None) return 0;  // plain registers
  if (address >= kProgramFirst && address <= kProgramLast) {
    s.load = Load::None;  // the start opened a program load
    return 0;
  }
  if (address >= kCamFirst && address <= kCamLast) {
    // Points must arrive without gaps or repeats: after four words only address 1204 is accepted.
    if (s.load != Load::Receiving || address != kCamFirst + s.words) return locked_;
    ++s.words;
    if (keep) receiving_.push_back(value);
    return 0;
  }
  switch (address) {
    case kCamCount:
      if (s.load != Load::Receiving) return locked_;
      // A point is four words, so after 8 words only a count of 2 is accepted.
      if (s.words == 0 || s.words % 4 != 0 || value != s.words / 4) return badValue_;
      s.load = Load::Counted;
      return 0;
    case kCamZero:
      if (s.load != Load::Counted) return locked_;
      if (value != 0) return badValue_;
      s.load = Load::Zeroed;
      return 0;
    case kCamStore:
      if (s.load != Load::Zeroed) return locked_;
      if (value != 1) return badValue_;
      s.load = Load::None;
      if (keep) {
        // The old table is replaced only at this last step, so an abandoned load leaves it intact.
        // Words pair up low half first: 0x0000, 0x0001 becomes 65536.
        table_.clear();
        for (std::size_t i = 0; i + 1 < receiving_.size(); i += 2)
          table_.push_back(static_cast<int32_t>(static_cast<uint32_t>(receiving_[i + 1]) << 16 | receiving_[i]));
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace detail

std::optional<std::string> CamTableCommand(Drive& drive, const std::vector<std::string>& w) {
  if (w.empty() || w[0] != "cam") return std::nullopt;
  if (w.size() != 1) return "error cam";
  if (ProductLineOf(drive.modelCode()) != 0) return "error cam: only servo drives hold a cam table";
  const std::vector<int32_t> table = drive.StoredCamTable();
  // Each point is two 32-bit values, so four values are answered as "ok 2" followed by all four.
  std::string answer = "ok " + std::to_string(table.size() / 2);
  for (int32_t v : table) {
    answer += ' ';
    answer += std::to_string(v);
  }
  return answer;
}

}  // namespace drivesim
