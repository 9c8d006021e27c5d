#pragma once
// Per-cell records and column types of the typed-cell list, free of widgets.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <utility>

namespace ListCtrlEx {

// Cell types of a column.
inline constexpr int CT_TEXT = 0;
inline constexpr int CT_CHECKBOX = 1;
inline constexpr int CT_RADIO = 2;
inline constexpr int CT_COMBO = 3;
inline constexpr int CT_EDIT = 4;
inline constexpr int CT_PROGRESS = 5;

inline constexpr uint32_t CELL_ENABLED = 0x1;
inline constexpr uint32_t CELL_CHECKED = 0x2;

struct CELLINFO {
  uint32_t flags = CELL_ENABLED;
  int image = -1;
  int radioGroup = 0;  // the cell's column unless set
  QStringList items;
  QString allowedChars;  // empty accepts every character
  int progressPos = 0;
  int progressMax = 100;

  bool enabled() const { return flags & CELL_ENABLED; }
  bool checked() const { return flags & CELL_CHECKED; }
};

// The records of one list by (row, column), created on first use, and the
// type of each column.
class TypedCellMap {
 public:
  // The record of the cell. The first access while the map is empty creates
  // a default record for every cell of the list; a later access of a missing
  // cell creates its default record. Null for negative coordinates.
  CELLINFO* CellInfoAt(int row, int col, int rowCount, int colCount);
  const CELLINFO* Find(int row, int col) const;
  bool Has(int row, int col) const { return Find(row, col) != nullptr; }
  std::size_t size() const { return cells_.size(); }

  void Clear() { cells_.clear(); }
  // Removes the row's records and moves every later row's records up by one.
  void DeleteRow(int row);
  // Moves every record at or below the row down by one (a row was inserted).
  void InsertRow(int row);

  void SetColumnType(int col, int type) { types_[col] = type; }
  int ColumnType(int col) const;
  void SetColumnExtra(int col, int extra) { extras_[col] = extra; }

 private:
  std::map<std::pair<int, int>, CELLINFO> cells_;
  std::map<int, int> types_;
  std::map<int, int> extras_;
};

// Progress bar fill fraction (0..1): 1 when the position reaches the maximum
// (compared unsigned), position / maximum when both are non-zero, else 0.
double ProgressFraction(int pos, int max);
// Percent text shown in a progress cell: "%.2f%%".
QString ProgressText(double fraction);

}  // namespace ListCtrlEx
