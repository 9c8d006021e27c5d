#pragma once
// Rows and columns of a report-view list, free of widgets: item and
// sub-item texts, check, selection and focus states, item data and the
// per-cell colours of the report list. Both list controls keep their rows in
// one of these; the views only draw it and feed it mouse and key events.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Column formats, as the list view knows them.
inline constexpr int LVCFMT_LEFT = 0x0000;
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

// Item states.
inline constexpr uint32_t LVIS_FOCUSED = 0x0001;
inline constexpr uint32_t LVIS_SELECTED = 0x0002;

// Classic system colours (COLORREF, 0x00BBGGRR) the lists start with.
inline constexpr uint32_t kSysWindowText = 0x000000;  // COLOR_WINDOWTEXT
inline constexpr uint32_t kSysWindow = 0xFFFFFF;      // COLOR_WINDOW

// The per-row colour record of the report list: one text and one background
// colour per column.
struct ROWCOLORS {
  uint32_t dwItemData = 0;
  std::vector<uint32_t> textColors;
  std::vector<uint32_t> backColors;
};

struct ListColumn {
  QString heading;
  int format = LVCFMT_LEFT;
  int width = 80;
};

struct ListRow {
  QStringList texts;  // index = sub-item; missing entries read as empty
  bool checked = false;
  bool selected = false;
  bool focused = false;
  uint32_t itemData = 0;
  int image = -1;
  ROWCOLORS colors;
};

class ListRows {
 public:
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  bool ValidRow(int row) const { return row >= 0 && row < RowCount(); }
  bool ValidColumn(int col) const { return col >= 0 && col < ColumnCount(); }

  // Inserts a column at `col` (past the end appends); the texts of the rows
  // move with their columns. Returns the new column's index, -1 for a
  // negative index.
  int InsertColumn(int col, const QString& heading, int format, int width);
  const ListColumn& Column(int col) const { return columns_.at(static_cast<size_t>(col)); }
  void SetColumnWidth(int col, int width);

  // Inserts a row with the text of sub-item 0 at `index` (past the end
  // appends). Returns the new row, -1 for a negative index.
  int InsertItem(int index, const QString& text);
  bool DeleteItem(int row);
  // Deletes every row whose entry in `marked` is true, in one pass; returns
  // the number deleted.
  int DeleteMarked(const std::vector<bool>& marked);
  void DeleteAllItems() { rows_.clear(); }

  QString GetItemText(int row, int col) const;
  bool SetItemText(int row, int col, const QString& text);

  bool GetCheck(int row) const { return ValidRow(row) && rows_[static_cast<size_t>(row)].checked; }
  bool SetCheck(int row, bool checked);
  bool IsSelected(int row) const { return ValidRow(row) && rows_[static_cast<size_t>(row)].selected; }
  bool IsFocused(int row) const { return ValidRow(row) && rows_[static_cast<size_t>(row)].focused; }
  bool SetSelected(int row, bool selected);
  // Only one row holds the focus state: giving it to one takes it from the rest.
  bool SetFocused(int row, bool focused);
  // LVIS_SELECTED | LVIS_FOCUSED bits of the row.
  uint32_t GetItemState(int row) const;
  int FocusedRow() const;
  std::vector<int> SelectedRows() const;
  void DeselectAll();

  uint32_t GetItemData(int row) const { return ValidRow(row) ? rows_[static_cast<size_t>(row)].itemData : 0; }
  bool SetItemData(int row, uint32_t data);
  int GetItemImage(int row) const { return ValidRow(row) ? rows_[static_cast<size_t>(row)].image : -1; }
  bool SetItemImage(int row, int image);

  ListRow& Row(int row) { return rows_.at(static_cast<size_t>(row)); }
  const ListRow& Row(int row) const { return rows_.at(static_cast<size_t>(row)); }

 private:
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
};
