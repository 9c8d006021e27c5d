#pragma once
// A servo drive's cam table and the load sequence that fills it:
// 0x04AF := 1 opens a load; the values follow in order from 0x04B0 (1200),
// each 32-bit value as two registers, low word first, master and slave of
// each point; then 0x03F7 := the number of points, 0x03F8 := 0 and
// 0x03F9 := 1 store the table, replacing the one before.
//
// Within an open load a value out of order, a count that is not the number
// of points received (or of an empty load), a closing word other than 0 and
// then 1, or a step out of turn is refused and ends the load; nothing is
// stored. 0x04AF := another value, or a word of the built-in PLC program
// (which opens its load with the same register), ends a cam load silently.
// Without an open load these registers are plain ones: a parameter restore
// writes the cam area like any other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drivesim {

class Drive;

namespace detail {

class CamMemory {
 public:
  CamMemory(uint8_t lockedCode, uint8_t badValueCode) : locked_(lockedCode), badValue_(badValueCode) {}

  // A write request as ProgramMemory::Take takes it: 0 when the sequence
  // allows all of it, otherwise the code that refuses the whole request.
  uint8_t Take(uint16_t first, const uint8_t* data, std::size_t count);

  // The last table stored: master, slave of each point.
  const std::vector<int32_t>& table() const { return table_; }

 private:
  enum class Load { None, Receiving, Counted, Zeroed };
  struct State {
    Load load = Load::None;
    std::size_t words = 0;
  };
  uint8_t Step(State& s, uint16_t address, uint16_t value, bool keep);

  uint8_t locked_, badValue_;
  State state_;
  std::vector<uint16_t> receiving_;
  std::vector<int32_t> table_;
};

}  // namespace detail

// "cam": "ok N M1 S1 M2 S2 ..." with the drive's stored cam table.
std::optional<std::string> CamTableCommand(Drive& drive, const std::vector<std::string>& words);

}  // namespace drivesim
