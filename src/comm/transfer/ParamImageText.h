#pragma once
// The text form of a drive's parameter image, as the cloud server hands out
// a backup and takes a restore. Every byte is two upper-case hex digits and
// one blank; a word is its high byte, then its low byte (six characters):
//
//   header line   ten words, then "\n" (61 characters); word 0 sets the
//                 number of block lines (word 0 / 3, rounded up), word 1 is
//                 the drive's model register value
//   block lines   the block's length E in bytes as one word, then E / 4
//                 entries of (register address, value), then "\n" (E * 3 + 7
//                 characters); full blocks hold 600 bytes (150 entries)

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace comm {

inline constexpr std::size_t kImageHeaderWords = 10;
inline constexpr std::size_t kImageBlockBytes = 600;
// A backup text shorter than this holds no image.
inline constexpr qsizetype kMinBackupTextLength = 200;

struct ParamImageEntries {
  std::array<uint16_t, kImageHeaderWords> header{};
  std::vector<uint16_t> addresses;
  std::vector<uint16_t> values;  // values[k] belongs to addresses[k]
};

// The restore text of `byteCount` bytes of entries (4 a pair) from the
// header and the arrays. nullopt when they do not hold that much: fewer than
// ten header words, a byte count that is negative or no multiple of 4, or
// fewer entries than it names.
std::optional<QString> FormatParamImageText(const std::vector<uint16_t>& header, const std::vector<uint16_t>& addresses,
                                            const std::vector<uint16_t>& values, int byteCount);

enum class ImageTextStatus {
  Ok,
  TooShort,      // fewer than 200 characters
  BadHeader,     // the header line is not ten words and a line end
  BadBlock,      // a block line whose length word, entries or line end do not match
  TrailingText,  // more than the blocks that header word 0 announces
};

struct ParsedImageText {
  ImageTextStatus status = ImageTextStatus::TooShort;
  ParamImageEntries image;
  std::size_t badBlock = 0;  // BadBlock: 0-based block number
  bool ok() const { return status == ImageTextStatus::Ok; }
};

// Reads a backup text whole; on any fault nothing of it is returned.
ParsedImageText ParseParamImageText(QStringView text);

// Model code of the data of a backup, by header word 1: the identification
// ranges of the model table, and model 100 for a value none of them holds.
uint16_t BackupModelCode(uint16_t word1);

}  // namespace comm
