/*
 * Keeps cell records in a map keyed by (row, column) and turns progress positions into a fraction
 * and its text. Records appear on demand through CellInfoAt, while DeleteRow and InsertRow rebuild
 * the map under shifted keys, so a pointer from CellInfoAt must not be held across either call.
 */
#include "controls/core/TypedCells.h"

#include <vector>

namespace ListCtrlEx {

CELLINFO* TypedCellMap::CellInfoAt(int row, int col, int rowCount, int colCount) {
  if (row < 0 || col < 0) return nullptr;
  auto make = [](int c) {
    CELLINFO ci;
    ci.radioGroup = c;
    return ci;
  };
  if (cells_.empty()) {
    for (int r = 0; r < rowCount; ++r)
      for (int c = 0; c < colCount; ++c) cells_.emplace(std::make_pair(r, c), make(c));
  }
  auto it = cells_.find({row, col});
  if (it == cells_.end()) it = cells_.emplace(std::make_pair(row, col), make(col)).first;
  return &it->second;
}

const CELLINFO* TypedCellMap::Find(int row, int col) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

void TypedCellMap::DeleteRow(int row) {
  std::map<std::pair<int, int>, CELLINFO> next;
  for (auto& [key, info] : cells_) {
    // Skipping the deleted row frees its keys, so the records of row + 1 can take them without a
    // collision.
    if (key.first == row) continue;
    const int r = key.first > row ? key.first - 1 : key.first;
    next.emplace(std::make_pair(r, key.second), std::move(info));
  }
  cells_.swap(next);
}

void TypedCellMap::InsertRow(int row) {
  std::map<std::pair<int, int>, CELLINFO> next;
  for (auto& [key, info] : cells_) {
    const int r = key.first >= row ? key.first + 1 : key.first;
    next.emplace(std::make_pair(r, key.second), std::move(info));
  }
  cells_.swap(next);
}

int TypedCellMap::ColumnType(int col) const {
  auto it = types_.find(col);
  return it == types_.end() ? CT_TEXT : it->second;
}

double ProgressFraction(int pos, int max) {
  // The unsigned compare makes a negative position huge, so -1 of 100 counts as full; a maximum of
  // 0 is also full.
  if (static_cast<unsigned>(pos) >= static_cast<unsigned>(max)) return 1.0;
  if (pos != 0 && max != 0) return static_cast<double>(pos) / static_cast<double>(max);
  return 0.0;
}

QString ProgressText(double fraction) { return QString::asprintf("%.2f%%", fraction * 100.0); }

}  // namespace ListCtrlEx
