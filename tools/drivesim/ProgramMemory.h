#pragma once
// A servo drive's memory for its built-in PLC program and its factory
// values, and the load sequences that fill it.
//
// Program: 0x04AF := 1 opens a load; the words follow one by one from 3000
// (0x0BB8) upward; 0x0496 := 1 ends them; 0x0495 := the number of words
// received stores the program, replacing the one before. 0x04AF := another
// value, 0x0496 := another value or a refused write ends an open load
// without storing anything. 0x0496 := 1 without an open load loads nothing;
// 0x0495 is read-only except as the last step of a load.
//
// Factory values: 0x0350 := the unlock word, then 0x157C (5500) := the
// marker word opens the value area; the words follow one by one from 5501
// (0x157D) upward and each is kept as it arrives, since nothing closes the
// sequence. A new marker starts a new set of values. 0x0350 := any other
// value locks the area again.
//
// A write the sequences do not allow (a word without an open load, a word
// out of order, a wrong word count or marker, a marker without the unlock)
// is refused and ends the load it belongs to.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivesim {

// The words a drive expects at 0x0350 and 0x157C before factory values
// unless told others (Drive::SetFactoryGuardWords).
inline constexpr uint16_t kFactoryUnlockWord = 0x0001;
inline constexpr uint16_t kFactoryMarkerWord = 0x0001;

namespace detail {

// The load start register (PL199 := 1) and the program area, shared by the
// program and cam loads.
inline constexpr uint16_t kLoadStart = 0x04AF;
inline constexpr uint16_t kProgramFirst = 3000;
inline constexpr uint16_t kProgramLast = 4999;

class ProgramMemory {
 public:
  // `lockedCode` refuses a write the sequences do not allow at that point,
  // `badValueCode` a wrong word count or marker word.
  ProgramMemory(uint8_t lockedCode, uint8_t badValueCode) : locked_(lockedCode), badValue_(badValueCode) {}

  // A write request of `count` consecutive registers from `first`, its
  // values high byte first. 0 when the sequences allow all of it (its words
  // are then taken in); otherwise the exception code that refuses the whole
  // request, which then ends the load the refused register belongs to.
  uint8_t Take(uint16_t first, const uint8_t* data, std::size_t count);

  void SetGuardWords(uint16_t unlock, uint16_t marker) {
    unlock_ = unlock;
    marker_ = marker;
  }

  // The last program stored, and the factory values of the last value load.
  const std::vector<uint16_t>& program() const { return program_; }
  const std::vector<uint16_t>& factoryValues() const { return values_; }

 private:
  enum class Load { None, Receiving, Ended };
  struct State {
    Load program = Load::None;
    std::size_t programWords = 0;
    bool unlocked = false;
    bool valuesOpen = false;
    std::size_t valueWords = 0;
  };

  // One register write: 0, or the code that refuses it. With `keep` the
  // words are stored as well.
  uint8_t Step(State& s, uint16_t address, uint16_t value, bool keep);
  static void EndLoadOf(State& s, uint16_t address);

  uint8_t locked_, badValue_;
  uint16_t unlock_ = kFactoryUnlockWord, marker_ = kFactoryMarkerWord;
  State state_;
  std::vector<uint16_t> receiving_, program_, values_;
};

}  // namespace detail
}  // namespace drivesim
