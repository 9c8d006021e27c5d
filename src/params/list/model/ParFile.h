#pragma once
// List files (.par) of the parameter-list pages: the codes and value texts
// of a set of rows, without model, version or names, so a file written for
// one model loads into the list of another and reaches the rows whose codes
// are equal. Each product line writes its own tag and refuses the others'.
//
// Layout (platform archive, little-endian, no padding):
//   tag       text ("InverterList" for the inverter list)
//   mode      byte: 1 modified rows, 2 all rows, 3 checked rows
//   count     int32
//   count x (code text, value text as the row shows it)
// Texts are written in the archive's wide form; the narrow form is read too.
//
//   auto bytes = params::list::ParBytes(u"InverterList", ParMode::All, ParEntries(list, ParMode::All));
//   auto file = params::list::ReadPar(bytes, u"InverterList");   // whole, or nothing
//   if (file.ok()) ApplyParEntries(list, file.entries);

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace params::list {

class ParamList;

inline constexpr char16_t kInverterListTag[] = u"InverterList";

enum class ParMode : uint8_t { Modified = 1, All = 2, Checked = 3 };

struct ParEntry {
  QString code;
  QString value;
  bool operator==(const ParEntry&) const = default;
};

enum class ParStatus {
  Ok,
  WrongFormat,  // another tag, a mode other than 1..3, a negative count
  Truncated,    // ends inside its entries
  TooLarge,     // larger than kMaxParBytes
};

// Files larger than this are refused unread (a full list is some 60 KB).
inline constexpr std::size_t kMaxParBytes = std::size_t{16} << 20;

struct ParContent {
  ParStatus status = ParStatus::Ok;
  uint8_t mode = 0;
  std::vector<ParEntry> entries;  // empty unless ok()
  bool ok() const { return status == ParStatus::Ok; }
};

// The rows a mode writes, in row order: Modified the shown rows whose code
// is among the modified codes, All every shown row, Checked the checked
// rows. Code column and value text as the list shows them.
std::vector<ParEntry> ParEntries(const ParamList& list, ParMode mode);

std::vector<uint8_t> ParBytes(const QString& tag, ParMode mode, const std::vector<ParEntry>& entries);

// Reads the whole file; a refused file gives no entries. Bytes after the
// last entry are ignored.
ParContent ReadPar(std::span<const uint8_t> bytes, const QString& tag);
// The same from a file; a file that cannot be read is Truncated unless it
// is too large. `readError` gets the reason of a failed read.
ParContent LoadParFile(const QString& path, const QString& tag, QString* readError = nullptr);

// "文件格式错误，打开失败！" / "Failed to open file format error!": the
// message of every refused list file.
void SayParFormatError();

// Puts the entries into the rows, in file order: each into the first row
// of its code (codes without a row are skipped); a text other than the one
// the row showed before the file turns the value cell green and adds the
// code to the modified codes, the same text turns it white and removes the
// code. A code given twice ends with its last entry's text, judged against
// the text before the file. Returns the entries placed.
int ApplyParEntries(ParamList& list, const std::vector<ParEntry>& entries);

// ---- value lists ------------------------------------------------------------
// The servo list's file: only the value texts of the rows as the list shows
// them, in row order, after the tag ("ServoList"), with no count and no
// codes. The texts fit the rows that were shown when it was written, so a
// reader takes exactly one text per row shown: a file of fewer or more
// texts was written for other rows and is refused whole.
//
// Layout (platform archive): tag text, then one text per row.

inline constexpr char16_t kServoListTag[] = u"ServoList";

enum class ValueListStatus {
  Ok,
  WrongTag,  // no text first, or a text other than the tag (letter case included)
  TooFew,    // ends before every row got its text
  TooMany,   // bytes left after the last row's text
  TooLarge,  // larger than kMaxParBytes
};

struct ValueListContent {
  ValueListStatus status = ValueListStatus::Ok;
  QStringList texts;  // one per row; empty unless ok()
  bool ok() const { return status == ValueListStatus::Ok; }
};

std::vector<uint8_t> ValueListBytes(const QString& tag, const QStringList& texts);
// Reads the whole file for a list of `rows` rows.
ValueListContent ReadValueList(std::span<const uint8_t> bytes, const QString& tag, int rows);

}  // namespace params::list
