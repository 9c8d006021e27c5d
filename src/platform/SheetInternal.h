#pragma once
// Shared between the readers of the sheet service: the cells of a workbook
// as the readers find them, before they become tables.

#include "platform/Sheet.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace platform::sheet {

// Little-endian words of a file's bytes.
inline std::uint16_t Get16(QByteArrayView b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
inline std::uint32_t Get32(QByteArrayView b, qsizetype at) {
  return static_cast<std::uint32_t>(Get16(b, at)) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}

// Sheet coordinates are 0-based. The readers keep only non-empty cells.
struct RawCell {
  int row = 0;
  int column = 0;
  QString text;
};

struct RawSheet {
  QString name;
  std::vector<RawCell> cells;
};

struct RawBook {
  std::vector<RawSheet> sheets;
  std::vector<SheetBook::Range> ranges;
};

// Counts stored cells and text against the limits while a reader runs.
class CellBudget {
 public:
  explicit CellBudget(const SheetLimits& limits) : limits_(limits) {}
  // False when one more cell with this text goes beyond the limits.
  bool Take(const QString& text) {
    ++cells_;
    bytes_ += 32 + 2 * static_cast<std::int64_t>(text.size());
    return cells_ <= limits_.maxCells && bytes_ <= limits_.maxUnpackedBytes;
  }

 private:
  const SheetLimits& limits_;
  std::int64_t cells_ = 0;
  std::int64_t bytes_ = 0;
};

struct BiffBook;

// Checks and decodes the compound file and BIFF8 records of an .xls file
// (SheetXlsParse.cpp).
SheetStatus ParseXls(QByteArrayView file, BiffBook& out, const SheetLimits& limits);
// Reads the cells of an .xls file that the service wrote itself (from
// ParseXls's result) with freexl.
SheetStatus ReadXlsFile(const QString& path, RawBook& out, const SheetLimits& limits);
// An .xlsx package (a zip file).
SheetStatus ReadXlsxPackage(QByteArrayView bytes, RawBook& out, const SheetLimits& limits);

// Parses an A1-style reference ("B7", "$B$7", "AA10"); 0-based result.
bool ParseCellRef(QStringView ref, int& row, int& column);

}  // namespace platform::sheet
