#pragma once
// BIFF8 workbook streams: the model of what a stream holds and its writer.
// Used by the .xls writer and by the reader, which rebuilds every workbook
// it reads in this plain form before freexl decodes the cells.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace platform::sheet {

inline constexpr int kBiffMaxRecordData = 8224;
// The longest text a cell of our workbooks holds: a shared string must not
// span more than two records for freexl to read it, and a text of this
// length always fits when it starts a record.
inline constexpr int kBiffMaxText = 8192;
// Dates end with 9999-12-31 (serial number 2958465).
inline constexpr double kBiffLastDate = 2958465.0;

struct BiffCell {
  enum class Kind : std::uint8_t { Text, Number, Bool };
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  std::uint16_t xf = 0;
  Kind kind = Kind::Text;
  std::uint32_t text = 0;  // index into BiffBook::strings
  double number = 0;       // Number; Bool: 0 or 1
};

struct BiffSheet {
  QString name;
  std::vector<BiffCell> cells;  // in row order, each row in column order, no position twice
};

struct BiffFormat {
  std::uint16_t index = 0;
  QString code;
};

struct BiffBook {
  std::vector<QString> strings;     // the shared strings (at most kBiffMaxText long in a stream built)
  std::vector<BiffSheet> sheets;
  std::vector<BiffFormat> formats;  // number formats beyond the built-in ones
  std::vector<QByteArray> xfs;      // 20-byte cell format records; empty: the default set
  bool date1904 = false;
};

// The default cell formats: 15 style formats and one cell format, index 15,
// with the "General" number format.
inline constexpr std::uint16_t kBiffDefaultCellXf = 15;

// Builds the workbook stream. The caller keeps to the limits of the format
// (names of at most 31 characters, texts of at most kBiffMaxText, rows and
// columns below 65536 and 256, finite numbers).
QByteArray BuildBiffStream(const BiffBook& book);

// The .xls file of a workbook stream: the stream "Workbook" in a compound
// file. Empty when the stream is too large.
QByteArray BuildXlsFile(const QByteArray& stream);

}  // namespace platform::sheet
