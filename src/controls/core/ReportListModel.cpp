/*
 * Keeps the rows of a report list, their colours and a single in-place edit consistent while
 * clicks, keys and calls change them. The open edit is known by row and column index, so the
 * methods that insert or delete end it before those indices can shift: inserts commit the typed
 * text, deletes drop it. A mouse button passes through MouseButton, the list's own processing and
 * ApplyCheckClick, and may then open an editor; keys go through HandleKey, which closes one cell
 * before opening the next. Colour arrays run parallel to the columns and are extended as columns
 * are inserted.
 */
#include "controls/core/ReportListModel.h"

namespace {
constexpr uint32_t kDefaultColour = 0xFFFFFFFF;  // stands for the window colour
constexpr uint32_t kRed = 0x0000FF;              // COLORREF red
constexpr int kDefaultColumnWidth = 80;
}  // namespace

int ReportListModel::InsertRow(int index, const QString& text) {
  EndCellEdit(true);
  const int row = rows_.InsertItem(index, text);
  if (row >= 0) AttachRowColors(row);
  return row;
}

int ReportListModel::InsertColumn(int col, const QString& heading, int format, int width) {
  EndCellEdit(true);
  const int c = rows_.InsertColumn(col, heading, format, width < 0 ? kDefaultColumnWidth : width);
  if (c >= 0) InsertColumnColors(c);
  return c;
}

int ReportListModel::DeleteRowsByState(uint32_t mask) {
  EndCellEdit(false);
  if (mask & RS_ALL) {
    const int n = rows_.RowCount();
    rows_.DeleteAllItems();
    return n;
  }
  // An empty mask would match every row in the test below, as (states & 0) == 0, so it is turned
  // away here.
  if (mask == 0) return 0;
  std::vector<bool> marked(static_cast<size_t>(rows_.RowCount()));
  // Every bit of the mask must be present: 0x0A deletes only rows both selected and checked, and
  // 0x06 deletes none, since no row is selected and unselected at once.
  for (int row = 0; row < rows_.RowCount(); ++row) marked[static_cast<size_t>(row)] = (GetRowStates(row) & mask) == mask;
  return rows_.DeleteMarked(marked);
}

bool ReportListModel::DeleteRow(int row) {
  EndCellEdit(false);
  return rows_.DeleteItem(row);
}

void ReportListModel::SetCellText(int row, int col, const QString& text) {
  EndCellEdit(true);
  rows_.SetItemText(row, col, text);
}

bool ReportListModel::IsCellEditing() const {
  return m_bEditable && editRow_ >= 0 && editRow_ < rows_.RowCount() && editCol_ >= 0 &&
         editCol_ < rows_.ColumnCount();
}

bool ReportListModel::BeginCellEdit(int col, int row) {
  if (!m_bEditable || !rows_.ValidRow(row) || !rows_.ValidColumn(col)) return false;
  if (IsCellEditing() && editRow_ == row && editCol_ == col) return true;
  EndCellEdit(true);
  editRow_ = row;
  editCol_ = col;
  rows_.DeselectAll();
  rows_.SetSelected(row, true);
  rows_.SetFocused(row, true);

  const int fmt = rows_.Column(col).format & LVCFMT_JUSTIFYMASK;
  // The two code sets number right and centre the other way round (LVCFMT_RIGHT is 1, ES_RIGHT is
  // 2), so the format is mapped, not passed on; a masked value of 3 falls to left.
  const uint32_t align = fmt == LVCFMT_CENTER ? ES_CENTER : fmt == LVCFMT_RIGHT ? ES_RIGHT : ES_LEFT;
  if (align != editorAlignment_) {
    editorAlignment_ = align;
  }
  if (!port_ || !port_->Open(row, col, rows_.GetItemText(row, col), editorAlignment_)) {
    // No editor window: nothing is being edited.
    editRow_ = editCol_ = -1;
    return false;
  }
  return true;
}

// Returns true only when the cell's text was changed, so false also covers a commit of identical
// text or a call with no edit open. Without a port nothing is written, because the new text comes
// from the editor alone.
bool ReportListModel::EndCellEdit(bool commit) {
  if (!IsCellEditing()) return false;
  const int row = editRow_, col = editCol_;
  bool changed = false;
  QString text;
  if (port_) text = port_->Text();
  if (commit && port_ && text != rows_.GetItemText(row, col)) {
    rows_.SetItemText(row, col, text);
    changed = true;
  }
  // The editor is closed before the parent hears of the change, so a parent
  // that works the list from its handler finds no editor open.
  if (port_) port_->Hide();
  editRow_ = editCol_ = -1;
  if (changed && onCellEdited) onCellEdited(row, col);
  return changed;
}

// Each pair contributes exactly one bit, so absent states can be matched too. A selected, checked,
// unfocused row gives 0x02 | 0x08 | 0x40 = 0x4A; an invalid row reads as 0x54, all three states
// off.
uint32_t ReportListModel::GetRowStates(int row) const {
  return (rows_.IsSelected(row) ? RS_SELECTED : RS_UNSELECTED) | (rows_.GetCheck(row) ? RS_CHECKED : RS_UNCHECKED) |
         (rows_.IsFocused(row) ? RS_FOCUSED : RS_UNFOCUSED);
}

// When flags holds both bits of a pair, the clearing one wins because it is applied second.
bool ReportListModel::SetRowStates(int row, uint32_t flags) {
  if (flags == 0 || !rows_.ValidRow(row)) return false;
  if (flags & RS_SELECTED) rows_.SetSelected(row, true);
  if (flags & RS_UNSELECTED) rows_.SetSelected(row, false);
  if (flags & RS_CHECKED) rows_.SetCheck(row, true);
  if (flags & RS_UNCHECKED) rows_.SetCheck(row, false);
  if (flags & RS_FOCUSED) rows_.SetFocused(row, true);
  if (flags & RS_UNFOCUSED) rows_.SetFocused(row, false);
  if (flags & RS_CHECKED) KeepSingleCheck(row);
  return true;
}

int ReportListModel::SetRowStatesByMask(uint32_t mask, uint32_t flags) {
  if (mask == 0) return 0;
  int treated = 0;
  for (int row = 0; row < rows_.RowCount(); ++row) {
    if (!(mask & RS_ALL) && (GetRowStates(row) & mask) != mask) continue;
    SetRowStates(row, flags);  // includes KeepSingleCheck for 0x08
    ++treated;
  }
  // Each pass above clears only checks further down, so with every row treated they would all end
  // up checked; this last call keeps the topmost one.
  if (checkStyle_ == RC_CHKBOX_SINGLE && (flags & RS_CHECKED)) KeepSingleCheck(-1);
  return treated;
}

int ReportListModel::FirstCheckedRow() const {
  for (int row = 0; row < rows_.RowCount(); ++row)
    if (rows_.GetCheck(row)) return row;
  return -1;
}

void ReportListModel::KeepSingleCheck(int row) {
  if (checkStyle_ != RC_CHKBOX_SINGLE) return;
  if (row < 0) row = FirstCheckedRow();
  if (row < 0) return;
  for (int r = row + 1; r < rows_.RowCount(); ++r)
    if (rows_.GetCheck(r)) rows_.SetCheck(r, false);
}

void ReportListModel::AttachRowColors(int row) {
  if (!rows_.ValidRow(row)) return;
  ROWCOLORS c;
  c.dwItemData = rows_.GetItemData(row);
  c.textColors.assign(static_cast<size_t>(rows_.ColumnCount()), kSysWindowText);
  c.backColors.assign(static_cast<size_t>(rows_.ColumnCount()), kSysWindow);
  rows_.Row(row).colors = std::move(c);
}

void ReportListModel::InsertColumnColors(int col) {
  if (col < 0) return;
  const auto at = static_cast<size_t>(col);
  for (int row = 0; row < rows_.RowCount(); ++row) {
    auto& c = rows_.Row(row).colors;
    for (auto* v : {&c.textColors, &c.backColors}) {
      const uint32_t def = v == &c.textColors ? kSysWindowText : kSysWindow;
      // An index past the end grows the array with default colours.
      if (at > v->size()) v->resize(at, def);
      // The insert needs a position no further than the end, hence the resize first: with 1 entry
      // and at = 3 the array grows to 3, then to 4.
      v->insert(v->begin() + static_cast<std::ptrdiff_t>(at), def);
    }
  }
}

// An invalid row or column acts as a wildcard: col 2 with row -1 paints the third column of every
// row, and both at -1 paint the whole list.
void ReportListModel::ForEachSetCellColor(int col, int row, uint32_t color, bool text) {
  const int ncol = rows_.ColumnCount();
  auto paint = [&](int r, int c) {
    auto& colors = rows_.Row(r).colors;
    auto& v = text ? colors.textColors : colors.backColors;
    if (v.size() < static_cast<size_t>(ncol)) v.resize(static_cast<size_t>(ncol), text ? kSysWindowText : kSysWindow);
    v[static_cast<size_t>(c)] = color;
  };
  const bool rowIn = rows_.ValidRow(row), colIn = rows_.ValidColumn(col);
  for (int r = 0; r < rows_.RowCount(); ++r) {
    if (rowIn && r != row) continue;
    for (int c = 0; c < ncol; ++c) {
      if (colIn && c != col) continue;
      paint(r, c);
    }
  }
}

void ReportListModel::SetCellBackColor(int col, int row, uint32_t color) {
  ForEachSetCellColor(col, row, color == kDefaultColour ? kSysWindow : color, false);
}

void ReportListModel::SetCellTextColor(int col, int row, uint32_t color) {
  ForEachSetCellColor(col, row, color == kDefaultColour ? kSysWindowText : color, true);
}

void ReportListModel::PaintColumn4TextRed(int row) {
  // Fewer than five columns: every column of the row (or rows) turns red.
  const int col = rows_.ColumnCount() >= 5 ? 4 : -1;
  ForEachSetCellColor(col, row, kRed, true);
}

uint32_t ReportListModel::CellTextColor(int row, int col) const {
  if (!rows_.ValidRow(row) || col < 0) return kSysWindowText;
  const auto& v = rows_.Row(row).colors.textColors;
  return static_cast<size_t>(col) < v.size() ? v[static_cast<size_t>(col)] : kSysWindowText;
}

uint32_t ReportListModel::CellBackColor(int row, int col) const {
  if (!rows_.ValidRow(row) || col < 0) return kSysWindow;
  const auto& v = rows_.Row(row).colors.backColors;
  return static_cast<size_t>(col) < v.size() ? v[static_cast<size_t>(col)] : kSysWindow;
}

bool ReportListModel::ApplyCheckClick(int row, bool before, bool after, int mouseMessage) {
  if (!rows_.ValidRow(row) || checkStyle_ == RC_CHKBOX_NONE || before == after) return false;
  // The fixed style undoes the toggle without selecting or notifying, yet returns true, so
  // MouseButton opens no editor for that click.
  if (checkStyle_ == RC_CHKBOX_FIXED) {
    rows_.SetCheck(row, before);
    return true;
  }
  if (checkStyle_ == RC_CHKBOX_SINGLE && after) {
    for (int r = 0; r < rows_.RowCount(); ++r) rows_.SetCheck(r, false);
    rows_.SetCheck(row, true);
    KeepSingleCheck(row);
  }
  rows_.DeselectAll();
  rows_.SetSelected(row, true);
  rows_.SetFocused(row, true);
  if (onCheckChanged) onCheckChanged(row, mouseMessage);
  return true;
}

void ReportListModel::MouseButton(int mouseMessage, int row, int subItem,
                                  const std::function<void()>& defaultProcessing) {
  const bool before = rows_.GetCheck(row);
  const bool wasEditing = IsCellEditing();
  EndCellEdit(true);
  const bool left = mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK;
  // Sampled before the default processing, which may itself select the row, so an editor opens
  // only on a row that was already selected and focused (0x22 = RS_SELECTED | RS_FOCUSED) when the
  // button arrived.
  const bool selectedAndFocused = left && (GetRowStates(row) & 0x22) == 0x22;
  if (defaultProcessing) defaultProcessing();
  const bool after = rows_.GetCheck(row);
  const bool checkClick = ApplyCheckClick(row, before, after, mouseMessage);
  // A click that found an editor open has only closed it and does not open another.
  if (left && m_bEditable && !checkClick && !wasEditing && selectedAndFocused) BeginCellEdit(subItem, row);
}

bool ReportListModel::HandleKey(EditKey key) {
  if (!IsCellEditing()) return false;
  // Copied because EndCellEdit resets both members to -1 before the next cell is worked out.
  const int row = editRow_, col = editCol_;
  switch (key) {
    case EditKey::Tab: {
      EndCellEdit(true);
      const int next = col + 1 < rows_.ColumnCount() ? col + 1 : 0;
      BeginCellEdit(next, row);
      return true;
    }
    case EditKey::Enter:
      EndCellEdit(true);
      return true;
    case EditKey::Esc:
      EndCellEdit(false);
      return true;
    case EditKey::Up:
      // On the top row the key is not consumed and the editor stays open with its text.
      if (row <= 0) return false;
      EndCellEdit(true);
      BeginCellEdit(col, row - 1);
      if (port_) port_->EnsureVisible(row - 1);
      return true;
    case EditKey::Down:
      if (row >= rows_.RowCount() - 1) return false;
      EndCellEdit(true);
      BeginCellEdit(col, row + 1);
      if (port_) port_->EnsureVisible(row + 1);
      return true;
  }
  return false;
}
