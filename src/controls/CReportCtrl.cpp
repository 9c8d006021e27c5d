/*
 * Turns Qt input and paint events into calls on model_ and shows the result. Calls from outside
 * change the model or its rows first and then ask for a redraw: Refresh() where rows or columns
 * come or go, a plain viewport update for most other changes. Editing also runs the other way: the
 * model reaches the line edit through the port functions Open, Text and Hide, while keys typed
 * there come back to it through eventFilter. The one line edit is a child of the viewport and is
 * reused from cell to cell.
 */
#include "controls/CReportCtrl.h"

#include "controls/base/SysColors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

CReportCtrl::CReportCtrl(QWidget* parent) : ListViewBase(parent) {
  model_.SetEditorPort(this);
  model_.onCheckChanged = [this](int row, int msg) { emit checkChanged(row, msg); };
  model_.onCellEdited = [this](int row, int col) { emit cellEdited(row, col); };
  SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES);
}

CReportCtrl::~CReportCtrl() {
  // model_ is a member, so it outlives this body, and editor_ is destroyed before it. Cutting the
  // port and both callbacks here keeps the model from reaching a control that is half gone.
  model_.SetEditorPort(nullptr);
  model_.onCheckChanged = nullptr;
  model_.onCellEdited = nullptr;
}

int CReportCtrl::InsertRow(int index, const QString& text) {
  const int row = model_.InsertRow(index, text);
  Refresh();
  return row;
}

int CReportCtrl::InsertColumn(int col, const QString& heading, int format, int width, int) {
  const int c = model_.InsertColumn(col, heading, format, width);
  Refresh();
  return c;
}

int CReportCtrl::DeleteRowsByState(uint32_t mask) {
  setUpdatesEnabled(false);  // one repaint for the whole deletion
  const int n = model_.DeleteRowsByState(mask);
  setUpdatesEnabled(true);
  Refresh();
  return n;
}

void CReportCtrl::SetCellText(int row, int col, const QString& text) {
  model_.SetCellText(row, col, text);
  viewport()->update();
}

// The column comes first here, while SetCellText, Open and the cellEdited signal take the row
// first. Both are plain ints, so the compiler won't notice a swap.
bool CReportCtrl::BeginCellEdit(int col, int row) {
  const bool ok = model_.BeginCellEdit(col, row);
  viewport()->update();
  return ok;
}

bool CReportCtrl::EndCellEdit(bool commit) {
  const bool changed = model_.EndCellEdit(commit);
  viewport()->update();
  return changed;
}

bool CReportCtrl::SetRowStates(int row, uint32_t flags) {
  const bool ok = model_.SetRowStates(row, flags);
  viewport()->update();
  return ok;
}

int CReportCtrl::SetRowStatesByMask(uint32_t mask, uint32_t flags) {
  const int n = model_.SetRowStatesByMask(mask, flags);
  viewport()->update();
  return n;
}

void CReportCtrl::KeepSingleCheck(int row) {
  model_.KeepSingleCheck(row);
  viewport()->update();
}

void CReportCtrl::PaintColumn4TextRed(int row) {
  model_.PaintColumn4TextRed(row);
  // repaint() draws before it returns, whereas the update() used by the other setters waits for
  // the event loop.
  viewport()->repaint();
}

bool CReportCtrl::SetItemText(int row, int col, const QString& text) {
  const bool ok = Rows().SetItemText(row, col, text);
  viewport()->update();
  return ok;
}

bool CReportCtrl::SetCheck(int row, bool checked) {
  const bool ok = Rows().SetCheck(row, checked);
  viewport()->update();
  return ok;
}

bool CReportCtrl::DeleteItem(int row) {
  const bool ok = model_.DeleteRow(row);
  Refresh();
  return ok;
}

bool CReportCtrl::SetItemData(int row, uint32_t data) {
  // The value is kept twice, in the row and in its colour record. A refused row returns here,
  // before Row(row) is asked for it.
  if (!Rows().SetItemData(row, data)) return false;
  Rows().Row(row).colors.dwItemData = data;
  return true;
}

void CReportCtrl::PaintCell(QPainter& p, int row, int col, const QRect& cell, bool selected) {
  QColor back = syscolor::FromColorRef(model_.CellBackColor(row, col));
  QColor text = syscolor::FromColorRef(model_.CellTextColor(row, col));
  if (selected) {
    // While a cell is edited the focus is in the line edit, not in the list, so both are asked.
    // Otherwise the selected row would turn grey as soon as its editor opened.
    const bool active = hasFocus() || (editor_ && editor_->hasFocus());
    back = active ? syscolor::Highlight() : syscolor::BtnFace();
    text = active ? syscolor::HighlightText() : syscolor::WindowText();
  }
  p.fillRect(cell, back);
  const int fmt = Rows().Column(col).format & LVCFMT_JUSTIFYMASK;
  const int align = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  DrawCellText(p, cell, col, Rows().GetItemText(row, col), align, text);
}

// The part of the cell the editor covers. In column 0 the check box and the image take 18 pixels
// each, so with both a cell starting at x = 0 gives a rectangle starting at x = 36, its right edge
// unchanged.
QRect CReportCtrl::LabelRect(int row, int col) const {
  QRect r = CellRect(row, col);
  if (col == 0) {
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES) r.setLeft(r.left() + 18);
    if (Rows().GetItemImage(row) >= 0 && !imageList().isEmpty()) r.setLeft(r.left() + 18);
  }
  return r;
}

bool CReportCtrl::Open(int row, int col, const QString& text, uint32_t alignment) {
  if (editor_ && editorAlign_ != alignment) {
    // The window is made again with the new alignment.
    editor_->removeEventFilter(this);
    // Cleared before the delete, so that eventFilter can't match an object being destroyed. The
    // delete also makes the QPointer editor_ null, which leads into the creation branch below.
    editorObject_ = nullptr;
    delete editor_;
  }
  if (!editor_) {
    auto* e = new QLineEdit(viewport());
    e->setObjectName(QStringLiteral("0"));
    e->setFrame(false);
    e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid black; background: white; padding: 0px; }"));
    e->installEventFilter(this);
    editor_ = e;
    editorObject_ = e;
    editorAlign_ = alignment;
  }
  editor_->setAlignment((alignment == ES_CENTER ? Qt::AlignHCenter : alignment == ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignVCenter);
  editor_->setFont(font());
  editor_->setGeometry(LabelRect(row, col));
  editor_->setText(text);
  editor_->show();
  editor_->selectAll();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

QString CReportCtrl::Text() const { return editor_ ? editor_->text() : QString(); }

void CReportCtrl::Hide() {
  if (!editor_) return;
  const bool hadFocus = editor_->hasFocus();
  // Focus moves to the list before the editor is hidden, because Qt would otherwise pass it to the
  // next widget in the tab order. If the focus is already elsewhere, it stays there.
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  editor_->hide();
}

void CReportCtrl::PlaceEditor() {
  if (editor_ && editor_->isVisible() && model_.IsCellEditing())
    editor_->setGeometry(LabelRect(model_.editedRow(), model_.editedColumn()));
}

void CReportCtrl::scrollContentsBy(int dx, int dy) {
  ListViewBase::scrollContentsBy(dx, dy);
  // The editor has its own geometry, so after each scroll it is set over its cell again.
  PlaceEditor();
}

void CReportCtrl::MouseButton(QMouseEvent* e, bool doubleClick) {
  int msg = 0;
  switch (e->button()) {
    case Qt::LeftButton: msg = doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN; break;
    case Qt::RightButton: msg = doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: msg = doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN; break;
    default: return;
  }
  const ListHit hit = HitTest(e->position().toPoint());
  const Qt::MouseButton button = e->button();
  const Qt::KeyboardModifiers mods = e->modifiers();
  // The list's own press handling goes in as a callback, leaving the model to run it around its
  // check box and editing work. It captures locals by reference, so it must not be kept after this
  // call.
  model_.MouseButton(msg, hit.row, hit.col, [&] { DefaultMousePress(button, mods, hit, doubleClick); });
  // A click that opened the editor has already given it the focus in Open; taking it back would
  // send the typing to the list.
  if (!model_.IsCellEditing()) setFocus(Qt::MouseFocusReason);
  viewport()->update();
  e->accept();
}

void CReportCtrl::mousePressEvent(QMouseEvent* e) { MouseButton(e, false); }

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* e) { MouseButton(e, true); }

void CReportCtrl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space && model_.ConsumesSpace()) {
    e->accept();  // check boxes change by mouse only
    return;
  }
  if (DefaultKey(e->key(), e->modifiers())) {
    e->accept();
    return;
  }
  ListViewBase::keyPressEvent(e);
}

bool CReportCtrl::eventFilter(QObject* watched, QEvent* e) {
  // The filter sees keys before the line edit does. That matters for Tab, which Qt would otherwise
  // use to move the focus to another widget. Returning true ends the key here; the keys not listed
  // go on to the line edit as normal typing.
  if (watched == editorObject_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Tab:
        model_.HandleKey(EditKey::Tab);
        viewport()->update();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        model_.HandleKey(EditKey::Enter);
        viewport()->update();
        return true;
      case Qt::Key_Escape:
        model_.HandleKey(EditKey::Esc);
        viewport()->update();
        return true;
      case Qt::Key_Up:
        model_.HandleKey(EditKey::Up);  // on row 0 the editor just keeps it
        viewport()->update();
        return true;
      case Qt::Key_Down:
        model_.HandleKey(EditKey::Down);
        viewport()->update();
        return true;
      default:
        break;
    }
  }
  return ListViewBase::eventFilter(watched, e);
}
