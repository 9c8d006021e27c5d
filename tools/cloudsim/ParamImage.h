#pragma once
// The parameter image text that "orvan/backupConf" answers and "orvan/restore1"
// receives: a header line of ten words, then block lines of (address, value)
// pairs. Every byte is two hex digits and a blank, a word high byte first.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloudsim {

struct ParamPair {
  uint16_t address = 0;
  uint16_t value = 0;
  bool operator==(const ParamPair&) const = default;
};

struct ParamImage {
  // Word 0: size word, the number of pairs in units of 50 rounded up, so that
  // word 0 / 3 rounded up is the number of block lines. Word 1: the value of
  // the drive's model register. Words 2-9: 0 in images made here.
  std::array<uint16_t, 10> header{};
  std::vector<ParamPair> pairs;
};

inline constexpr std::size_t kPairsPerBlock = 150;  // 600 data bytes

// Size word for `pairs` pairs.
uint16_t ImageSizeWord(std::size_t pairs);

// The text: header line, full blocks of 150 pairs ("02 58 "), a last block
// with the rest; every line ends with "\n".
std::string FormatParamImage(const ParamImage& image);

// Reads a text of that form (digits of either case, any separator character,
// lines ended by "\n" or "\r\n"). Each block line is its count word N (a
// multiple of 4) and N / 4 pairs. The whole text must be consumed; on any
// fault nullopt and `error` says where.
std::optional<ParamImage> ParseParamImage(std::string_view text, std::string* error);

}  // namespace cloudsim
