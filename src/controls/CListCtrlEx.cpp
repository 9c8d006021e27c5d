/*
 * Draws and edits a list of typed cells and routes its clicks, keys and edits. Row texts and
 * selection live in rows_, cell records in cells_, and both go by the same row numbers, so they
 * must change together. A press is hit-tested, then toggles a check, opens an editor or goes to
 * the owner's rules. An editor is a child of the viewport and ends by losing the focus: its
 * focusOutEvent calls Finish, which hands the text to OnEndLabelEdit to store and report. Code
 * that must end an edit therefore moves the focus first, and code that removes all rows abandons
 * the editor instead.
 */
#include "controls/CListCtrlEx.h"

#include "controls/base/CDrawEdit.h"
#include "controls/base/SysColors.h"
#include "platform/MessageService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace ListCtrlEx {

// QPointer turns null only when the editor is really destroyed. After Finish the deletion is still
// pending, so a non-null pointer may name an editor that has already reported; finished_ makes
// ending it again harmless.
QPointer<CInPlaceEdit> g_InPlaceEdit;
QPointer<CInPlaceCombo> g_InPlaceCombo;

namespace {
const QColor kFrameBlue(51, 102, 153);
const QColor kTickGreen(51, 255, 153);
const QColor kDisabledGrey(192, 192, 192);
const QColor kComboButtonBlue(177, 203, 250);
const QColor kTriangleBlue(77, 97, 133);

// A table without a takesClicks callback accepts clicks on any cell.
bool TableTakesClick(const TableRules& rules, const ListHit& hit) {
  return !rules.takesClicks || rules.takesClicks(hit.row, hit.col);
}

}  // namespace

// ---- in-place edit ---------------------------------------------------------

CInPlaceEdit::CInPlaceEdit(CListCtrlEx* list) : QLineEdit(list->viewport()), list_(list) {
  setObjectName(QString::number(kInPlaceEditId));
  setFrame(false);
  setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; background: white; padding: 0px; }"));
}

// An editor object serves one edit: escape_ is reset here but finished_ is not. The initial text
// is set unfiltered, since allowed_ is checked only for typed keys and pastes.
void CInPlaceEdit::ShowOnCell(int row, int col, const QString& allowed, const QString& initial, const QRect& rect) {
  row_ = row;
  col_ = col;
  allowed_ = allowed;
  initial_ = initial;
  escape_ = false;
  setFont(list_->font());
  setGeometry(rect);
  show();
  setText(initial);
  selectAll();
  setFocus(Qt::OtherFocusReason);
}

// An empty allowed_ means no restriction. With "0123456789" allowed, pasting "12a" inserts nothing
// at all, not "12". insert() replaces the selection, so a paste right after opening replaces the
// whole text.
void CInPlaceEdit::PasteChecked() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  const QString text = data->text();
  if (!allowed_.isEmpty()) {
    for (QChar c : text)
      if (!allowed_.contains(c)) return;  // nothing pasted, nothing said
  }
  insert(text);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Escape only sets a flag and then shares the path of Enter: the focus change below runs
    // Finish, which reports the initial text. A cancelled edit thus still produces an end of edit.
    case Qt::Key_Escape:
      escape_ = true;
      [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (list_) list_->setFocus(Qt::OtherFocusReason);
      e->accept();
      return;
    default:
      break;
  }
  // Caught before the base class, whose own paste knows nothing of allowed_.
  if (e->matches(QKeySequence::Paste)) {
    PasteChecked();
    e->accept();
    return;
  }
  const int code = CDrawEdit::CharCodeOf(*e);
  // Negative codes and the four listed ones skip the filter. With digits allowed, "a" has code 97
  // and passes the test for 32 but is not in the set, so it beeps and is dropped; other codes
  // below 32 are refused as well.
  if (code >= 0 && !allowed_.isEmpty() && code != 3 && code != 8 && code != 22 && code != 24) {
    bool ok = code >= 32;
    if (ok)
      for (QChar c : e->text()) ok = ok && allowed_.contains(c);
    if (!ok) {
      QApplication::beep();
      e->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

// The wheel ends the edit instead of scrolling. Accepting the event keeps it from travelling on to
// the list.
void CInPlaceEdit::wheelEvent(QWheelEvent* e) {
  if (list_) list_->setFocus(Qt::OtherFocusReason);
  e->accept();
}

void CInPlaceEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  for (QAction* a : menu->actions()) {
    // The standard Paste action is rewired to PasteChecked, so the menu obeys the same character
    // rule as the keyboard.
    if (a->objectName() == QStringLiteral("edit-paste")) {
      a->disconnect();
      connect(a, &QAction::triggered, this, &CInPlaceEdit::PasteChecked);
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  if (e->reason() == Qt::PopupFocusReason) return;  // its own context menu
  Finish();
}

void CInPlaceEdit::Abandon() {
  // Must be set before hide(): hiding a focused widget takes its focus away, and focusOutEvent
  // would then call Finish and report the edit.
  finished_ = true;
  hide();
  deleteLater();
}

void CInPlaceEdit::Finish() {
  if (finished_) return;
  // Set before hide() and the report, since both can bring another focus loss and so a second
  // call.
  finished_ = true;
  const QString text = escape_ ? initial_ : this->text();
  hide();
  if (list_) list_->OnEndLabelEdit(row_, col_, text);
  // Deferred because this runs inside the editor's own focus event; deleting it here would destroy
  // the object while its handler is still on the stack.
  deleteLater();
}

// ---- in-place drop-down ----------------------------------------------------

CInPlaceCombo::CInPlaceCombo(CListCtrlEx* list) : QComboBox(list->viewport()), list_(list) {
  setObjectName(QString::number(kInPlaceComboId));
}

void CInPlaceCombo::ShowOnCell(int row, int col, const QStringList& items, const QString& text, const QRect& rect) {
  row_ = row;
  col_ = col;
  escape_ = false;
  start_ = text;
  setFont(list_->font());
  setGeometry(rect);
  clear();
  addItems(items);
  // The entry that starts with the cell text is selected.
  int found = -1;
  // The first match wins, ignoring case: with "Off" and "On", the text "o" selects "Off". An empty
  // cell text matches the first entry. No match gives index -1, which leaves nothing selected.
  for (int i = 0; i < items.size() && found < 0; ++i)
    if (items[i].startsWith(text, Qt::CaseInsensitive)) found = i;
  setCurrentIndex(found);
  show();
  setFocus(Qt::OtherFocusReason);
}

// Moving the focus to the list triggers focusOutEvent and so Finish. A combo that is already
// hidden leaves the focus alone.
void CInPlaceCombo::hidePopup() {
  QComboBox::hidePopup();
  if (list_ && isVisible()) list_->setFocus(Qt::OtherFocusReason);  // close-up ends the edit
}

void CInPlaceCombo::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      escape_ = true;
      [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (list_) list_->setFocus(Qt::OtherFocusReason);
      e->accept();
      return;
    default:
      QComboBox::keyPressEvent(e);
  }
}

void CInPlaceCombo::focusOutEvent(QFocusEvent* e) {
  QComboBox::focusOutEvent(e);
  if (e->reason() == Qt::PopupFocusReason) return;  // its own list opened
  Finish();
}

void CInPlaceCombo::Abandon() {
  // As in the line edit, the flag comes before hide() so that the focus loss does not report an
  // edit.
  finished_ = true;
  hide();
  deleteLater();
}

void CInPlaceCombo::Finish() {
  if (finished_) return;
  finished_ = true;
  // Taken before the report and the deletion; after Escape it is the cell text the drop-down was
  // opened with.
  const QString text = escape_ ? start_ : currentText();
  hide();
  if (list_) list_->OnEndLabelEdit(row_, col_, text);
  deleteLater();
}

// ---- the list --------------------------------------------------------------

CListCtrlEx::CListCtrlEx(QWidget* parent) : ListViewBase(parent, new CListCtrlExSortHead) {
  SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // Presses on the scroll bars go to the bars, not to this widget, so eventFilter needs these
  // filters to see them.
  horizontalScrollBar()->installEventFilter(this);
  verticalScrollBar()->installEventFilter(this);
}

CListCtrlEx::~CListCtrlEx() = default;

int CListCtrlEx::controlId() const {
  bool ok = false;
  const int id = objectName().toInt(&ok);
  // A name that is not a number yields 0, and editEnded then carries 0 as its control id.
  return ok ? id : 0;
}

int CListCtrlEx::InsertTypedColumn(int col, const QString& heading, int width, int cellType, int format, int extra,
                                   int) {
  if (col < 0) return -1;
  cells_.SetColumnType(col, cellType);
  cells_.SetColumnExtra(col, extra);
  const int c = rows_.InsertColumn(col, heading, format, width);
  Refresh();
  return c;
}

int CListCtrlEx::InsertItem(int index, const QString& text) {
  const int row = rows_.InsertItem(index, text);
  // Inserting at 1 into three rows makes four, and 1 < 3 shifts the records. Appending at 3 gives
  // 3 < 3, which is false, as no later row exists to shift.
  if (row >= 0 && row < rows_.RowCount() - 1) cells_.InsertRow(row);  // later rows keep their records
  Refresh();
  return row;
}

// Stores and redraws without emitting a signal; OnEndLabelEdit emits editEnded itself.
bool CListCtrlEx::SetItemText(int row, int col, const QString& text) {
  const bool ok = rows_.SetItemText(row, col, text);
  viewport()->update();
  return ok;
}

bool CListCtrlEx::DeleteAllRows() {
  // Comes first because open editors hold row numbers that mean nothing once the rows are gone.
  EndEditorsQuietly();
  rows_.DeleteAllItems();
  cells_.Clear();
  Refresh();
  return true;
}

bool CListCtrlEx::DeleteRowWithCells(int row) {
  // The records are touched only after the row itself is gone, so a refused delete leaves rows_
  // and cells_ in step.
  if (!rows_.DeleteItem(row)) return false;
  cells_.DeleteRow(row);
  Refresh();
  return true;
}

// The result can be null, so callers test it or, as LeftClick does, pass CellInside first.
CELLINFO* CListCtrlEx::CellInfoAt(int row, int col) {
  return cells_.CellInfoAt(row, col, rows_.RowCount(), rows_.ColumnCount());
}

QRect CListCtrlEx::CellRectOf(int row, int col) const { return CellRect(row, col); }

ListHit CListCtrlEx::CellHitTest(QPoint p) const {
  ListHit hit = HitTest(p);
  // Check boxes here are cells of their own type, and LeftClick works out their hit area itself.
  hit.onCheckBox = false;
  return hit;
}

// A disabled cell counts as outside, just like a position without a cell.
bool CListCtrlEx::CellInside(int row, int col) {
  if (!rows_.ValidRow(row) || !rows_.ValidColumn(col)) return false;
  const CELLINFO* info = CellInfoAt(row, col);
  return info && info->enabled();
}

// For a check box this sets or clears one bit. For a radio button the checked argument is not
// used: the target always ends up checked, and the others of its radioGroup are cleared across all
// rows and radio columns. Only the target gets a cellCheckSet signal, not the cells cleared on its
// behalf.
void CListCtrlEx::SetCellCheck(int row, int col, bool checked) {
  const int type = cells_.ColumnType(col);
  if (type == CT_CHECKBOX) {
    CELLINFO* info = CellInfoAt(row, col);
    if (!info) return;
    if (checked) info->flags |= CELL_CHECKED;
    else info->flags &= ~CELL_CHECKED;
    viewport()->update(CellRect(row, col));
    emit cellCheckSet(row, col, checked ? 1 : 0);
  } else if (type == CT_RADIO) {
    CELLINFO* target = CellInfoAt(row, col);
    if (!target) return;
    const int group = target->radioGroup;
    for (int c = 0; c < rows_.ColumnCount(); ++c) {
      if (cells_.ColumnType(c) != CT_RADIO) continue;
      for (int r = 0; r < rows_.RowCount(); ++r) {
        CELLINFO* other = CellInfoAt(r, c);
        if (other && other->radioGroup == group && other->checked()) {
          other->flags &= ~CELL_CHECKED;
          viewport()->update(CellRect(r, c));
        }
      }
    }
    // Looked up again, so the code does not depend on the first pointer outlasting the CellInfoAt
    // calls of the loop.
    target = CellInfoAt(row, col);
    target->flags |= CELL_CHECKED;
    viewport()->update(CellRect(row, col));
    emit cellCheckSet(row, col, 1);
  }
}

// Adds to the selection without clearing other rows; ApplyRowEdit calls DeselectAll first for that
// reason. An invalid row such as -1 changes nothing and emits nothing.
void CListCtrlEx::SelectAndFocus(int row) {
  if (!rows_.ValidRow(row)) return;
  rows_.SetSelected(row, true);
  rows_.SetFocused(row, true);
  viewport()->update();
  emit selectionChanged();
}

void CListCtrlEx::EndEditorsQuietly() {
  // Editors still open on this list are dropped without an end-of-edit:
  // their cells are about to go.
  if (g_InPlaceEdit && g_InPlaceEdit->parent() == viewport()) {
    g_InPlaceEdit->Abandon();
    // Cleared at once, because the deletion is deferred and scrollContentsBy or wheelEvent would
    // otherwise still find the editor.
    g_InPlaceEdit = nullptr;
  }
  if (g_InPlaceCombo && g_InPlaceCombo->parent() == viewport()) {
    g_InPlaceCombo->Abandon();
    g_InPlaceCombo = nullptr;
  }
}

bool CListCtrlEx::BeginCellEditor(int row, int col) {
  if (!rows_.ValidRow(row) || !rows_.ValidColumn(col)) return false;
  // Scrolls before CellRect is taken below, so the editor is placed where the cell ends up.
  EnsureVisible(row);
  const int type = cells_.ColumnType(col);
  const CELLINFO* info = CellInfoAt(row, col);
  if (!info) return false;
  const QString text = rows_.GetItemText(row, col);
  const QRect rect = CellRect(row, col);
  // An editor still open anywhere ends first (with its own end-of-edit), so
  // the new one always sits over its own cell.
  if (type == CT_COMBO) {
    if (g_InPlaceCombo) g_InPlaceCombo->clearFocus();  // ends with its report
    // Covers an editor that did not have the focus and so was not ended by clearFocus. One that
    // has already finished is not reported twice.
    if (g_InPlaceCombo) g_InPlaceCombo->Abandon();
    // The entries are read from the record after this signal, so a handler can set them just
    // before the drop-down opens.
    emit editorOpening(row, col);
    auto* combo = new CInPlaceCombo(this);
    g_InPlaceCombo = combo;
    combo->ShowOnCell(row, col, info->items, text, rect);
    return true;
  }
  if (type == CT_EDIT) {
    if (g_InPlaceEdit) g_InPlaceEdit->clearFocus();  // ends with its report
    if (g_InPlaceEdit) g_InPlaceEdit->Abandon();
    // Copied before the signal, so a handler that changes the allowed characters affects the next
    // opening, not this one.
    const QString allowed = info->allowedChars;
    emit editorOpening(row, col);
    auto* edit = new CInPlaceEdit(this);
    g_InPlaceEdit = edit;
    edit->ShowOnCell(row, col, allowed, text, rect);
    return true;
  }
  return false;
}

void CListCtrlEx::scrollContentsBy(int dx, int dy) {
  // The base class scrolls first, so the CellRect calls below give the new positions and the
  // editor follows its cell.
  ListViewBase::scrollContentsBy(dx, dy);
  if (g_InPlaceEdit && g_InPlaceEdit->parent() == viewport())
    g_InPlaceEdit->setGeometry(CellRect(g_InPlaceEdit->row(), g_InPlaceEdit->col()));
  if (g_InPlaceCombo && g_InPlaceCombo->parent() == viewport())
    g_InPlaceCombo->setGeometry(CellRect(g_InPlaceCombo->row(), g_InPlaceCombo->col()));
}

// ---- clicks ----------------------------------------------------------------

void CListCtrlEx::mousePressEvent(QMouseEvent* e) {
  const ListHit hit = CellHitTest(e->position().toPoint());
  if (e->button() == Qt::LeftButton) {
    // Taking the focus ends an open edit before the click is handled. That can rebuild the rows
    // through FillRows, so LeftClick does its own hit test afterwards.
    setFocus(Qt::MouseFocusReason);
    LeftClick(e);
  } else if (e->button() == Qt::RightButton) {
    rightClicked_ = true;
    // Queued, so listeners run from the event loop after the default press below has updated the
    // selection.
    QMetaObject::invokeMethod(this, [this, hit] { emit cellRightClicked(hit.row, hit.col); }, Qt::QueuedConnection);
    DefaultMousePress(Qt::RightButton, e->modifiers(), hit, false);
  }
  e->accept();
}

// A click the table refuses has no effect at all, not even cellClicked. Column 0 skips the default
// press but still gets the handling by cell type. With Shift or Ctrl held, the click stops after
// the default press: no toggle, no editor and no cellClicked.
void CListCtrlEx::LeftClick(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const ListHit hit = CellHitTest(pos);
  if (!rowRules_ && tableRules_ && !TableTakesClick(*tableRules_, hit)) return;
  if (hit.col != 0) DefaultMousePress(Qt::LeftButton, e->modifiers(), hit, false);
  if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  if (CellInside(hit.row, hit.col)) {
    const int type = cells_.ColumnType(hit.col);
    if (type == CT_COMBO) {
      BeginCellEditor(hit.row, hit.col);
    } else if (type == CT_EDIT) {
      // A single click on an editable cell only selects and remembers its row; the editor opens
      // from a double click. A drop-down opens on the first click.
      SelectAndFocus(hit.row);
      editRow_ = hit.row;
    } else if (type == CT_CHECKBOX || type == CT_RADIO) {
      const QRect cell = CellRect(hit.row, hit.col);
      // The clickable square starts 7 pixels in and is as wide as the row is high. For a cell at x
      // 100 with height 20 it spans 107 to 126, a little more than the drawn check box, which ends
      // at 122.
      const QRect box(cell.left() + 7, cell.top(), cell.height(), cell.height());
      if (box.contains(pos)) {
        const bool now = !CellInfoAt(hit.row, hit.col)->checked();
        SetCellCheck(hit.row, hit.col, now);
        // Read back instead of using now: clicking a checked radio button asks for false, but
        // SetCellCheck keeps it checked, so 2 is reported. The values are 2 and 0, unlike the 1
        // and 0 of cellCheckSet.
        emit cellCheckToggled(hit.row, hit.col, CellInfoAt(hit.row, hit.col)->checked() ? 2 : 0);
      }
    }
  }
  emit cellClicked(hit.row, hit.col);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    // Qt delivers the second press of a quick pair as a double click, so for other buttons it is
    // treated as one more press.
    mousePressEvent(e);
    return;
  }
  DoubleClick(CellHitTest(e->position().toPoint()), e->modifiers());
  e->accept();
}

void CListCtrlEx::HandBack(const ListHit& hit, bool redraw, bool defaultAlways, Qt::KeyboardModifiers mods) {
  // repaint() draws at once, before the queued signal reaches its listeners.
  if (redraw && rows_.ValidRow(hit.row)) viewport()->repaint(RowRect(hit.row));
  QMetaObject::invokeMethod(this, [this, hit] { emit cellDoubleClicked(hit.row, hit.col); }, Qt::QueuedConnection);
  if (defaultAlways || hit.col != 0) DefaultMousePress(Qt::LeftButton, mods, hit, true);
}

// Gathers the state into a plain input, lets DecideDoubleClick choose, and carries out the choice
// here.
void CListCtrlEx::DoubleClick(const ListHit& hit, Qt::KeyboardModifiers mods) {
  DblClickInput in;
  in.rowRules = rowRules_.has_value();
  in.row = hit.row;
  in.col = hit.col;
  in.inside = CellInside(hit.row, hit.col);
  in.cellType = cells_.ColumnType(hit.col);
  if (tableRules_) {
    in.table = true;
    in.takesClick = TableTakesClick(*tableRules_, hit);
  }
  switch (DecideDoubleClick(in)) {
    case DblClickAction::EndQuietly:
      return;
    case DblClickAction::OwnerRowRules:
      // The owner's callback runs first, and false from it stops everything: no editor opens and
      // no double-click signal is sent.
      if (!RowRulesDoubleClick(hit.row)) return;
      if (cells_.ColumnType(hit.col) == CT_EDIT) BeginCellEditor(hit.row, hit.col);
      HandBack(hit, true, true, mods);
      return;
    case DblClickAction::OwnerEditRow:
      EditRow(hit.row);
      return;
    case DblClickAction::HandBack:
      HandBack(hit, true, in.rowRules, mods);
      return;
    case DblClickAction::HandBackNoRedraw:
      HandBack(hit, false, in.rowRules, mods);
      return;
  }
}

bool CListCtrlEx::RowRulesDoubleClick(int row) {
  // Without a callback the double click simply goes on. Otherwise the callback gets the texts of
  // columns 1 and 2 and a setter that writes column 2 of this row.
  if (!rowRules_ || !rowRules_->doubleClick) return true;
  return rowRules_->doubleClick(rows_.GetItemText(row, 1), rows_.GetItemText(row, 2),
                               [this, row](const QString& text) { SetItemText(row, 2, text); });
}

// ---- end of an edit ----------------------------------------------------------

void CListCtrlEx::OnEndLabelEdit(int row, int col, const QString& text) {
  QString result;
  if (rowRules_) {
    result = rowRules_->endEdit ? rowRules_->endEdit(text) : text;
  } else if (tableRules_ && tableRules_->endEdit) {
    const TableEdit out = tableRules_->endEdit(row, col, text);
    SetItemText(row, col, out.cellText);
    emit editEnded(controlId(), row, col, out.cellText);
    const bool quiet = nonClientClick_;
    // Reset before the notice, so one scroll bar click silences one message.
    nonClientClick_ = false;
    if (!quiet) ShowNotice(out.message);
    // Comes last because it replaces the rows, after which row may name different data. It also
    // abandons the editor that made this call, which is harmless: finished_ is already set and the
    // deletion is deferred.
    if (out.reordered) FillRows();
    return;
  } else {
    result = text;
  }
  SetItemText(row, col, result);
  emit editEnded(controlId(), row, col, result);
}

void CListCtrlEx::ShowNotice(const QString& text) {
  // An empty message is how the rules say there is nothing to tell the user.
  if (text.isEmpty()) return;
  msg::Show(msg::Message{text, QStringLiteral("提示"), msg::kIconInformation | msg::kTaskModal, 0});
}

// ---- an owner's table --------------------------------------------------------

void CListCtrlEx::SetTableRules(TableRules rules) { tableRules_ = std::move(rules); }

void CListCtrlEx::FillRows() {
  // The old rows go even when no table is set, so missing callbacks leave the list empty.
  DeleteAllRows();
  if (!tableRules_ || !tableRules_->rowCount || !tableRules_->cellText) return;
  const int cols = rows_.ColumnCount();
  const int n = tableRules_->rowCount();
  for (int i = 0; i < n; ++i) {
    // Writes to rows_ directly: the cell records were just cleared, so none need shifting, and one
    // Refresh at the end replaces a redraw per cell.
    rows_.InsertItem(i, tableRules_->cellText(i, 0));
    for (int c = 1; c < cols; ++c) rows_.SetItemText(i, c, tableRules_->cellText(i, c));
  }
  Refresh();
}

void CListCtrlEx::EditSelectedRow() {
  if (!tableRules_ || !tableRules_->editSelectedRow) return;
  int row = -1;
  // Limits the search to rows that both sides have: with 5 table rows and 7 list rows, only 0 to 4
  // are tested. If none is selected, the callback receives -1.
  const int n = std::min(tableRules_->rowCount ? tableRules_->rowCount() : 0, rows_.RowCount());
  for (int r = 0; r < n && row < 0; ++r)
    if (rows_.IsSelected(r)) row = r;
  ApplyRowEdit(tableRules_->editSelectedRow(row));
}

void CListCtrlEx::EditRow(int row) {
  if (tableRules_ && tableRules_->editRow) ApplyRowEdit(tableRules_->editRow(row));
}

// Both callers check tableRules_ first, and this method relies on it. The message is shown even
// when the edit was not done.
void CListCtrlEx::ApplyRowEdit(const RowEdit& edit) {
  ShowNotice(edit.message);
  if (!edit.done) return;
  if (edit.changedRow >= 0 && tableRules_->cellText) {
    for (int c = 1; c < rows_.ColumnCount(); ++c)
      SetItemText(edit.changedRow, c, tableRules_->cellText(edit.changedRow, c));
  }
  // Must precede the selection below, since rebuilding discards the rows along with their
  // selection.
  if (edit.reordered) FillRows();
  const int row = edit.selectRow;
  rows_.DeselectAll();
  SelectAndFocus(row);
  EnsureVisible(row);
  editRow_ = row;
}

// ---- keys, wheel, scroll bars ----------------------------------------------

void CListCtrlEx::keyPressEvent(QKeyEvent* e) {
  if (DefaultKey(e->key(), e->modifiers())) {
    e->accept();
    return;
  }
  ListViewBase::keyPressEvent(e);
}

// A list without a parent widget has nowhere to send the focus; its editor stays open and
// scrollContentsBy moves it.
void CListCtrlEx::wheelEvent(QWheelEvent* e) {
  // Scrolling ends an open edit first.
  if ((g_InPlaceEdit && g_InPlaceEdit->parent() == viewport()) ||
      (g_InPlaceCombo && g_InPlaceCombo->parent() == viewport()))
    if (parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
  ListViewBase::wheelEvent(e);
}

bool CListCtrlEx::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == horizontalScrollBar() || watched == verticalScrollBar()) && e->type() == QEvent::MouseButtonPress) {
    const bool editing = (g_InPlaceEdit && g_InPlaceEdit->parent() == viewport()) ||
                         (g_InPlaceCombo && g_InPlaceCombo->parent() == viewport());
    if (editing) {
      // Set before setFocus, which ends the edit within the call; OnEndLabelEdit reads the flag
      // there to hold back the notice.
      nonClientClick_ = true;
      setFocus(Qt::OtherFocusReason);
    }
  }
  return ListViewBase::eventFilter(watched, e);
}

// ---- drawing -----------------------------------------------------------------

void FillRadialGradient(QPainter& p, const QRect& r, QColor from, QColor to) {
  // Also keeps n0 above zero for the divisions below.
  if (r.isEmpty()) return;
  // The circles reach only as far as the longer side, so the area near the opposite corner keeps
  // this colour.
  p.fillRect(r, to);
  const int n0 = std::max(r.width(), r.height());
  // Integer steps, rounded toward zero: red from 255 to 177 over 20 pixels gives -78 / 20 = -3.
  // Equal colours give steps of 0 and a flat fill, which the disabled drop-down button uses.
  const int sr = (to.red() - from.red()) / n0, sg = (to.green() - from.green()) / n0, sb = (to.blue() - from.blue()) / n0;
  QColor brush = to;
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  p.setPen(Qt::NoPen);
  // Goes from large to small, so each smaller circle covers all but a thin ring of the one before.
  // The colour worked out at n is used for the circle of radius n - 1.
  for (int n = n0; n >= 0; --n) {
    p.setBrush(brush);
    p.drawEllipse(QPointF(r.topLeft()), n, n);
    brush = QColor((from.red() + n * sr) & 0xFF, (from.green() + n * sg) & 0xFF, (from.blue() + n * sb) & 0xFF);
  }
  p.restore();
}

void CListCtrlEx::PaintCell(QPainter& p, int row, int col, const QRect& cell, bool selected) {
  const CELLINFO* info = CellInfoAt(row, col);
  if (!info) return;
  const QColor bg = selected ? syscolor::Highlight() : syscolor::Window();
  const QColor fg = selected ? syscolor::HighlightText() : syscolor::WindowText();
  const bool enabled = info->enabled();
  const QString text = rows_.GetItemText(row, col);
  const int type = cells_.ColumnType(col);
  const int h = cell.height();
  const int fmt = rows_.Column(col).format;
  // The image is a square of the row height. For a cell at x 100 with height 20 it covers 100 to
  // 119, and the rest starts at 120. An index outside the image list draws nothing and leaves the
  // full width.
  auto drawImage = [&](QRect& rest) {
    if (info->image >= 0 && info->image < imageList().size()) {
      p.drawPixmap(QRect(cell.left(), cell.top(), h, h), imageList()[info->image]);
      rest.setLeft(cell.left() + h);
    }
  };
  switch (type) {
    case CT_CHECKBOX:
    case CT_RADIO: {
      const QColor ink = enabled ? kFrameBlue : kDisabledGrey;
      QRect box;
      if (type == CT_CHECKBOX) {
        box = QRect(cell.left() + 7, cell.top() + 2, h - 4, h - 4);
      } else {
        box = QRect(cell.left() + 7, cell.top() + 1, h - 2, h - 2);
      }
      QRect textArea = cell;
      // QRect::right() is the last pixel inside, hence the + 1 before the gap of 3. With height 20
      // and the cell at 0, the check box spans 7 to 22 and the text starts at 26.
      textArea.setLeft(box.right() + 1 + 3);
      p.fillRect(cell, syscolor::Window());
      // Painted after the whole cell, so the selection colour covers the text area and leaves the
      // box on the window colour.
      p.fillRect(textArea, bg);
      p.fillRect(box, syscolor::Window());
      if (type == CT_CHECKBOX) {
        p.setPen(QPen(ink, 2));
        p.drawRect(box.adjusted(1, 1, -1, -1));
        if (info->checked()) {
          p.setPen(QPen(enabled ? kTickGreen : kDisabledGrey, 1));
          // Seven short vertical strokes, drawn from right to left. For a box 16 wide, q is 4: x
          // runs from 12 down to 6, while y goes 4, 5, 6, 7 and back to 4, relative to the box.
          const int q = box.width() / 4;
          int x = box.left() + 3 * q, y = box.top() + q;
          for (int i = 0; i < 7; ++i) {
            p.drawLine(x, y, x, y + 2);
            --x;
            y += i < 3 ? 1 : -1;
          }
        }
      } else {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        const QPointF c = QRectF(box).center();
        // These are diameters of nested discs. With row height 20 they are 18, 14 and 10, so the
        // second disc leaves a ring 2 pixels wide and the third is the checked dot. The lower
        // limit of 4 keeps small rows from giving zero or negative sizes.
        const double outer = box.height();
        const double mid = outer < 5 ? 4 : outer - 4;
        const double inner = mid < 5 ? 4 : mid - 4;
        p.setBrush(ink);
        p.drawEllipse(c, outer / 2, outer / 2);
        p.setBrush(syscolor::Window());
        p.drawEllipse(c, mid / 2, mid / 2);
        if (info->checked()) {
          p.setBrush(enabled ? QColor(Qt::black) : kDisabledGrey);
          p.drawEllipse(c, inner / 2, inner / 2);
        }
        p.restore();
      }
      p.setPen(fg);
      p.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      return;
    }
    case CT_COMBO: {
      p.fillRect(cell, syscolor::Window());
      // For a cell 100 wide and 20 high at x 0, the button spans 79 to 98 and the text area 2 to
      // 75.
      const QRect button(QPoint(cell.right() + 1 - h - 1, cell.top() + 1), QPoint(cell.right() + 1 - 2, cell.bottom()));
      const QRect textArea(QPoint(cell.left() + 2, cell.top()), QPoint(button.left() - 3 - 1, cell.bottom()));
      p.fillRect(textArea, bg);
      p.setPen(fg);
      p.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      if (enabled)
        FillRadialGradient(p, button, QColor(255, 255, 255), kComboButtonBlue);
      else
        FillRadialGradient(p, button, kDisabledGrey, kDisabledGrey);
      p.setPen(enabled ? kTriangleBlue : QColor(Qt::black));
      const int q = std::max(1, button.width() / 4);
      const int cx = button.left() + button.width() / 2;
      int y = button.top() + button.height() / 2 + 2 - std::max(1, button.height() / 4);
      // Draws a triangle pointing down, one row at a time. A button 20 wide gives q = 5, so six
      // lines shrink from 11 pixels to 1.
      for (int half = q; half >= 0; --half, ++y) p.drawLine(cx - half, y, cx + half, y);
      return;
    }
    case CT_PROGRESS: {
      p.fillRect(cell, bg);
      QRect rest = cell;
      drawImage(rest);
      const QRect bar = rest.adjusted(3, 0, 0, 0);
      p.fillRect(bar, selected ? syscolor::HotLight() : syscolor::BtnFace());
      p.setPen(syscolor::BtnShadow());
      p.drawLine(bar.topLeft(), bar.topRight());
      p.drawLine(bar.topLeft(), bar.bottomLeft());
      p.setPen(syscolor::BtnHighlight());
      p.drawLine(bar.bottomLeft(), bar.bottomRight());
      p.drawLine(bar.topRight(), bar.bottomRight());
      const double f = ProgressFraction(info->progressPos, info->progressMax);
      const QRect inside = bar.adjusted(1, 1, -1, -1);
      // The width is taken from the whole bar and then cut to the inside, so a full bar stops
      // short of the border lines: 97 becomes 95.
      p.fillRect(QRect(inside.left(), inside.top(), static_cast<int>(f * bar.width()), inside.height()) & inside,
                 kFrameBlue);
      p.setPen(fg);
      p.drawText(bar, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                 (displayFlags & 1) ? ProgressText(f) : text);
      return;
    }
    default: {
      p.fillRect(cell, bg);
      QRect rest = cell;
      drawImage(rest);
      rest.setLeft(rest.left() + 3);
      int align;
      QColor colour = fg;
      if (type == CT_EDIT) {
        const int j = fmt & LVCFMT_JUSTIFYMASK;
        align = j == LVCFMT_LEFT ? Qt::AlignLeft : j == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignHCenter;
        // A selected cell keeps the highlight text colour even when disabled.
        if (!enabled && !selected) colour = kDisabledGrey;
      } else {
        // Only the right-align bit counts here, so a column with the default left format is drawn
        // centred.
        align = (fmt & LVCFMT_RIGHT) ? Qt::AlignRight : Qt::AlignHCenter;
      }
      p.setPen(colour);
      p.drawText(rest, align | Qt::AlignTop | Qt::TextSingleLine, text);
      return;
    }
  }
}

}  // namespace ListCtrlEx
