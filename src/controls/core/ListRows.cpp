/*
 * Stores a report list's columns and rows in two vectors. Rows keep their sub-item texts sparsely:
 * a row may hold fewer texts than there are columns, reads past its end give an empty string, and
 * writes fill the gap. Rows are known only by position, so an insert or delete shifts the index of
 * each later row, and indices kept by a caller go stale.
 */
#include "controls/core/ListRows.h"

#include <algorithm>

int ListRows::InsertColumn(int col, const QString& heading, int format, int width) {
  if (col < 0) return -1;
  col = std::min(col, ColumnCount());
  columns_.insert(columns_.begin() + col, ListColumn{heading, format, width});
  for (auto& r : rows_) {
    // A row whose texts end before col needs no shift, since its missing entries read as empty
    // already. With texts {A, B}, an insert at 1 gives {A, empty, B}; an insert at 2 leaves them
    // as they are.
    if (col < r.texts.size()) r.texts.insert(col, QString());
  }
  return col;
}

void ListRows::SetColumnWidth(int col, int width) {
  if (ValidColumn(col)) columns_[static_cast<size_t>(col)].width = std::max(0, width);
}

int ListRows::InsertItem(int index, const QString& text) {
  if (index < 0) return -1;
  index = std::min(index, RowCount());
  ListRow r;
  r.texts.append(text);
  rows_.insert(rows_.begin() + index, std::move(r));
  return index;
}

bool ListRows::DeleteItem(int row) {
  if (!ValidRow(row)) return false;
  rows_.erase(rows_.begin() + row);
  return true;
}

int ListRows::DeleteMarked(const std::vector<bool>& marked) {
  std::vector<ListRow> kept;
  kept.reserve(rows_.size());
  int deleted = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // Rows past the end of a shorter mark vector are kept.
    if (i < marked.size() && marked[i]) {
      ++deleted;
      continue;
    }
    kept.push_back(std::move(rows_[i]));
  }
  rows_.swap(kept);
  return deleted;
}

QString ListRows::GetItemText(int row, int col) const {
  if (!ValidRow(row) || col < 0) return {};
  const auto& t = rows_[static_cast<size_t>(row)].texts;
  return col < t.size() ? t[col] : QString();
}

bool ListRows::SetItemText(int row, int col, const QString& text) {
  // Column 0 is accepted even when the list has no columns, because InsertItem gives a row its
  // sub-item 0 regardless of them.
  if (!ValidRow(row) || col < 0 || (col > 0 && col >= ColumnCount())) return false;
  auto& t = rows_[static_cast<size_t>(row)].texts;
  while (t.size() <= col) t.append(QString());
  t[col] = text;
  return true;
}

bool ListRows::SetCheck(int row, bool checked) {
  if (!ValidRow(row)) return false;
  rows_[static_cast<size_t>(row)].checked = checked;
  return true;
}

bool ListRows::SetSelected(int row, bool selected) {
  if (!ValidRow(row)) return false;
  rows_[static_cast<size_t>(row)].selected = selected;
  return true;
}

bool ListRows::SetFocused(int row, bool focused) {
  if (!ValidRow(row)) return false;
  // Giving the focus clears it everywhere first; taking it away touches this row alone and can
  // leave no row focused.
  if (focused) {
    for (auto& r : rows_) r.focused = false;
  }
  rows_[static_cast<size_t>(row)].focused = focused;
  return true;
}

uint32_t ListRows::GetItemState(int row) const {
  if (!ValidRow(row)) return 0;
  const auto& r = rows_[static_cast<size_t>(row)];
  return (r.selected ? LVIS_SELECTED : 0u) | (r.focused ? LVIS_FOCUSED : 0u);
}

int ListRows::FocusedRow() const {
  for (int i = 0; i < RowCount(); ++i)
    if (rows_[static_cast<size_t>(i)].focused) return i;
  return -1;
}

std::vector<int> ListRows::SelectedRows() const {
  std::vector<int> out;
  for (int i = 0; i < RowCount(); ++i)
    if (rows_[static_cast<size_t>(i)].selected) out.push_back(i);
  return out;
}

void ListRows::DeselectAll() {
  for (auto& r : rows_) r.selected = false;
}

bool ListRows::SetItemData(int row, uint32_t data) {
  if (!ValidRow(row)) return false;
  rows_[static_cast<size_t>(row)].itemData = data;
  return true;
}

bool ListRows::SetItemImage(int row, int image) {
  if (!ValidRow(row)) return false;
  rows_[static_cast<size_t>(row)].image = image;
  return true;
}
