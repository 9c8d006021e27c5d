#pragma once
// The data files of the long transfers, read and checked whole before
// anything goes to the drive:
//
// - image files (the compiled PLC program, the factory values): hexadecimal
//   digits without separators, four to a register word, most significant
//   digit first; white space at the end of the file is allowed. A file with
//   any other character, a partial word, or more words than the drive's area
//   holds is refused.
// - cam data files (the cam page's text files): one point per line, master,
//   slave and an optional third value as signed decimal 32-bit numbers
//   separated by blanks (0 when the line holds only two; anything after the
//   third is ignored); empty lines are skipped. A line with fewer than two
//   numbers, one of its first three that is no number or does not fit, or
//   more than 450 points is refused.

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace comm {

enum class HexFileStatus {
  Ok,
  PathEmpty,    // no file named
  Unreadable,   // the file cannot be opened or read
  NotHex,       // a character that is no hexadecimal digit
  PartialWord,  // the digits do not make whole words (a multiple of four)
  TooLarge,     // more words than the area holds
};

struct HexImage {
  HexFileStatus status = HexFileStatus::Unreadable;
  std::vector<uint8_t> bytes;  // two digits a byte, in file order
  std::size_t digits = 0;      // number of digits (the file's length without trailing white space)
  std::size_t badOffset = 0;   // NotHex: offset of the first bad character
  bool ok() const { return status == HexFileStatus::Ok; }
};

// Checks and converts the text of an image file for an area of `maxWords`.
HexImage ParseHexImage(QByteArrayView text, std::size_t maxWords);
// Reads the file at `path` and checks it.
HexImage ReadHexImageFile(const QString& path, std::size_t maxWords);

inline constexpr std::size_t kMaxCamPoints = 450;
inline constexpr std::size_t kMaxCamValues = 2 * kMaxCamPoints;
// Cam data files larger than this are refused unread.
inline constexpr std::size_t kMaxCamFileBytes = std::size_t{1} << 20;

enum class CamFileStatus {
  Ok,
  Unreadable,  // cannot be opened or read
  BadLine,     // a line with fewer than two numbers, or with a bad number
  Overflow,    // more than 450 points, or a file too large to hold only them
};

struct CamData {
  CamFileStatus status = CamFileStatus::Unreadable;
  std::vector<int32_t> values;  // master, slave of each point in order
  int badLine = 0;              // BadLine: 1-based line number
  std::vector<int32_t> thirds;  // the third value of each point in order
  bool ok() const { return status == CamFileStatus::Ok; }
};

CamData ParseCamData(QByteArrayView text);
CamData ReadCamDataFile(const QString& path);

}  // namespace comm
