/*
 * Draws and drives a report-style list whose rows, columns, selection and checks live behind
 * Rows(); this widget keeps only the view state, such as scrolling, images, style bits and the
 * selection anchor. Row and cell rectangles are computed from the column widths and scroll bar
 * values whenever they are needed, and painting and hit testing use the same arithmetic. After a
 * change to columns or font, Refresh brings the header, then the scroll ranges, then the viewport
 * in line with Rows(). Mouse and key defaults change the row state first, then repaint and emit
 * selectionChanged.
 */
#include "controls/ListViewBase.h"

#include "controls/base/SysColors.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kCheckBoxSize = 13;
constexpr int kStateIconWidth = 18;
constexpr int kSmallImage = 16;

Qt::Alignment HeaderAlignment(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}
}  // namespace

ListViewBase::ListViewBase(QWidget* parent, QHeaderView* header) : QAbstractScrollArea(parent) {
  headerModel_ = new QStandardItemModel(this);
  header_ = header ? header : new QHeaderView(Qt::Horizontal);
  header_->setParent(this);
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setStretchLastSection(false);
  header_->setHighlightSections(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Lets a column be dragged down to nothing.
  header_->setMinimumSectionSize(0);
  connect(header_, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    // SyncHeader resizes sections too; without this check its own resizes would be written back to
    // Rows() as if the user had dragged them.
    if (syncing_) return;
    Rows().SetColumnWidth(col, size);
    UpdateGeometries();
    viewport()->update();
  });
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  QPalette pal = viewport()->palette();
  pal.setColor(QPalette::Base, syscolor::Window());
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(true);
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Plain);
  setStyleSheet(QString());
  horizontalScrollBar()->setSingleStep(8);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ListViewBase::SetExtendedStyle(uint32_t style) {
  exStyle_ = style;
  viewport()->update();
}

void ListViewBase::SetImageList(const QVector<QPixmap>& images) {
  images_ = images;
  viewport()->update();
}

// Only the bits in mask are touched: a mask of LVIS_SELECTED with state 0 deselects the row and
// leaves its focus alone. No selectionChanged is emitted from here.
bool ListViewBase::SetItemState(int row, uint32_t state, uint32_t mask) {
  auto& rows = Rows();
  if (!rows.ValidRow(row)) return false;
  if (mask & LVIS_SELECTED) rows.SetSelected(row, state & LVIS_SELECTED);
  if (mask & LVIS_FOCUSED) rows.SetFocused(row, state & LVIS_FOCUSED);
  viewport()->update();
  return true;
}

// The search starts behind the given row, so -1 begins at row 0 and passing each result back in
// walks the whole selection until -1 comes back.
int ListViewBase::GetNextSelectedItem(int after) const {
  for (int r = std::max(0, after + 1); r < Rows().RowCount(); ++r)
    if (Rows().IsSelected(r)) return r;
  return -1;
}

int ListViewBase::GetColumnWidth(int col) const {
  return Rows().ValidColumn(col) ? Rows().Column(col).width : 0;
}

void ListViewBase::SetColumnWidth(int col, int width) {
  Rows().SetColumnWidth(col, width);
  Refresh();
}

// A font 20 pixels high gives rows of 23; one of 14 would give 17 and is raised to 18.
int ListViewBase::rowHeight() const { return std::max(18, fontMetrics().height() + 3); }

// In viewport coordinates: with rows 18 high and the list scrolled by 20, row 3 has its top at 54
// - 20 = 34. The row number is not checked here.
QRect ListViewBase::RowRect(int row) const {
  int width = 0;
  for (int c = 0; c < Rows().ColumnCount(); ++c) width += Rows().Column(c).width;
  return QRect(-horizontalScrollBar()->value(), row * rowHeight() - verticalScrollBar()->value(), width, rowHeight());
}

QRect ListViewBase::CellRect(int row, int col) const {
  if (!Rows().ValidColumn(col)) return {};
  int x = 0;
  for (int c = 0; c < col; ++c) x += Rows().Column(c).width;
  return QRect(x - horizontalScrollBar()->value(), row * rowHeight() - verticalScrollBar()->value(),
               Rows().Column(col).width, rowHeight());
}

QRect ListViewBase::CheckBoxRect(int row) const {
  const QRect cell = CellRect(row, 0);
  // Only a list without columns gives a null cell; a first column of width zero still has the
  // row's height.
  if (cell.isNull()) return {};
  return QRect(cell.left() + 3, cell.top() + (cell.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
}

ListHit ListViewBase::HitTest(QPoint p) const {
  ListHit hit;
  // Integer division rounds towards zero, so without this a point just above the viewport would
  // count as row 0.
  if (p.y() < 0 || p.x() < 0) return hit;
  const int row = (p.y() + verticalScrollBar()->value()) / rowHeight();
  if (row >= Rows().RowCount()) return hit;
  // Columns are walked from the scrolled left edge. With widths 50 and 80 and a scroll of 30,
  // column 0 covers -30 to 19 and column 1 covers 20 to 99, so x = 40 hits column 1.
  int x = -horizontalScrollBar()->value();
  for (int c = 0; c < Rows().ColumnCount(); ++c) {
    const int w = Rows().Column(c).width;
    if (p.x() >= x && p.x() < x + w) {
      hit.row = row;
      hit.col = c;
      hit.onCheckBox = c == 0 && (exStyle_ & LVS_EX_CHECKBOXES) && p.x() < x + kStateIconWidth;
      return hit;
    }
    x += w;
  }
  return hit;  // right of the last column: no cell
}

void ListViewBase::EnsureVisible(int row) {
  if (!Rows().ValidRow(row)) return;
  const int top = row * rowHeight();
  const int view = viewport()->height();
  QScrollBar* v = verticalScrollBar();
  // Scrolls no further than needed. With rows of 18 and a view of 100, row 9 ends at 180, so the
  // list scrolls to 80 if it stood above that.
  if (top < v->value())
    v->setValue(top);
  else if (top + rowHeight() > v->value() + view)
    v->setValue(top + rowHeight() - view);
}

void ListViewBase::FitColumnsToHeadings() {
  const QFontMetrics fm(header_->font());
  const int margin = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header_);
  for (int c = 0; c < Rows().ColumnCount(); ++c) {
    const int need = fm.horizontalAdvance(Rows().Column(c).heading) + 2 * margin;
    // Columns are only widened, so a width already large enough for its heading is kept.
    if (GetColumnWidth(c) < need) SetColumnWidth(c, need);
  }
}

void ListViewBase::Refresh() {
  SyncHeader();
  UpdateGeometries();
  viewport()->update();
}

void ListViewBase::SyncHeader() {
  // Held for the whole update, so that the sectionResized handler ignores the resizes made below.
  syncing_ = true;
  const auto& rows = Rows();
  // The sections must exist before they can be given headings and widths.
  headerModel_->setColumnCount(rows.ColumnCount());
  for (int c = 0; c < rows.ColumnCount(); ++c) {
    const auto& col = rows.Column(c);
    headerModel_->setHeaderData(c, Qt::Horizontal, col.heading, Qt::DisplayRole);
    headerModel_->setHeaderData(c, Qt::Horizontal, static_cast<int>(HeaderAlignment(col.format)), Qt::TextAlignmentRole);
    if (header_->sectionSize(c) != col.width) header_->resizeSection(c, col.width);
  }
  syncing_ = false;
}

void ListViewBase::UpdateGeometries() {
  const int headerHeight = std::max(header_->sizeHint().height(), rowHeight() + 4);
  // The margin frees the strip above the viewport that the header is placed in. It is set before
  // the viewport's geometry is read, since it moves and shrinks the viewport.
  setViewportMargins(0, headerHeight, 0, 0);
  const QRect vg = viewport()->geometry();
  header_->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
  int total = 0;
  for (int c = 0; c < Rows().ColumnCount(); ++c) total += Rows().Column(c).width;
  // Columns totalling 500 in a viewport of 300 give a range of 0 to 200; when everything fits, the
  // range is empty.
  horizontalScrollBar()->setRange(0, std::max(0, total - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setRange(0, std::max(0, Rows().RowCount() * rowHeight() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(rowHeight());
  // A smaller range may have pulled the scroll value back, so the header is aligned again last.
  header_->setOffset(horizontalScrollBar()->value());
}

void ListViewBase::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateGeometries();
}

// The distances are not needed: painting reads the scroll bars afresh, so the viewport is redrawn
// whole. The header is a separate widget and has to be moved along.
void ListViewBase::scrollContentsBy(int, int) {
  header_->setOffset(horizontalScrollBar()->value());
  viewport()->update();
}

void ListViewBase::changeEvent(QEvent* e) {
  QAbstractScrollArea::changeEvent(e);
  // Row height, and with it the scroll range, follows the font.
  if (e->type() == QEvent::FontChange) Refresh();
}


void ListViewBase::DefaultMousePress(Qt::MouseButton button, Qt::KeyboardModifiers mods, const ListHit& hit,
                                     bool doubleClick) {
  auto& rows = Rows();
  if (button == Qt::MiddleButton) return;
  // A press outside the cells clears the selection only for a plain left click; Ctrl or Shift
  // keeps it. The signal is emitted even if nothing changed.
  if (hit.row < 0) {
    if (button == Qt::LeftButton && !(mods & (Qt::ControlModifier | Qt::ShiftModifier))) rows.DeselectAll();
    viewport()->update();
    emit selectionChanged();
    return;
  }
  // A click on the check box toggles it and leaves selection, focus and anchor as they were.
  if (button == Qt::LeftButton && hit.onCheckBox) {
    rows.SetCheck(hit.row, !rows.GetCheck(hit.row));
  } else if (button == Qt::LeftButton) {
    if (mods & Qt::ControlModifier) {
      rows.SetSelected(hit.row, !rows.IsSelected(hit.row));
      // The anchor is the fixed end of later Shift ranges. With the anchor at 5, Shift-clicking 2
      // selects 2 to 5, and Shift-clicking 7 next selects 5 to 7, because the Shift branch does
      // not move it.
      anchor_ = hit.row;
    } else if ((mods & Qt::ShiftModifier) && rows.ValidRow(anchor_)) {
      rows.DeselectAll();
      for (int r = std::min(anchor_, hit.row); r <= std::max(anchor_, hit.row); ++r) rows.SetSelected(r, true);
    } else {
      rows.DeselectAll();
      rows.SetSelected(hit.row, true);
      anchor_ = hit.row;
    }
    rows.SetFocused(hit.row, true);
  } else if (button == Qt::RightButton) {
    // A right click inside a multiple selection keeps it whole; elsewhere it selects just the row
    // under the mouse.
    if (!rows.IsSelected(hit.row)) {
      rows.DeselectAll();
      rows.SetSelected(hit.row, true);
      anchor_ = hit.row;
    }
    rows.SetFocused(hit.row, true);
  }
  (void)doubleClick;
  viewport()->update();
  emit selectionChanged();
}

// Returns true only when the key was used, so the caller can pass others on. An empty list uses
// none, which keeps the row limits below valid.
bool ListViewBase::DefaultKey(int key, Qt::KeyboardModifiers mods) {
  auto& rows = Rows();
  if (rows.RowCount() == 0) return false;
  const int focus = rows.FocusedRow();
  // One row less than fits, so that a row of the old page stays in sight: a view of 100 with rows
  // of 18 moves by 4.
  const int page = std::max(1, viewport()->height() / rowHeight() - 1);
  int target = -1;
  switch (key) {
    // With no focused row, Up and Down both go to the first row.
    case Qt::Key_Up: target = focus < 0 ? 0 : std::max(0, focus - 1); break;
    case Qt::Key_Down: target = focus < 0 ? 0 : std::min(rows.RowCount() - 1, focus + 1); break;
    case Qt::Key_PageUp: target = std::max(0, (focus < 0 ? 0 : focus) - page); break;
    case Qt::Key_PageDown: target = std::min(rows.RowCount() - 1, (focus < 0 ? 0 : focus) + page); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rows.RowCount() - 1; break;
    case Qt::Key_Space:
      if ((exStyle_ & LVS_EX_CHECKBOXES) && focus >= 0) {
        rows.SetCheck(focus, !rows.GetCheck(focus));
        viewport()->update();
        return true;
      }
      return false;
    default: return false;
  }
  // Shift selects from the anchor to the target. Without a valid anchor it acts like a plain key,
  // unless Ctrl is also down. Ctrl alone moves the focus and leaves the selection unchanged.
  if (mods & Qt::ShiftModifier && rows.ValidRow(anchor_)) {
    rows.DeselectAll();
    for (int r = std::min(anchor_, target); r <= std::max(anchor_, target); ++r) rows.SetSelected(r, true);
  } else if (!(mods & Qt::ControlModifier)) {
    rows.DeselectAll();
    rows.SetSelected(target, true);
    anchor_ = target;
  }
  rows.SetFocused(target, true);
  EnsureVisible(target);
  viewport()->update();
  emit selectionChanged();
  return true;
}

void ListViewBase::PaintCheckBox(QPainter& p, int row, const QRect& box) {
  p.fillRect(box, syscolor::Window());
  p.setPen(QColor(0x33, 0x33, 0x33));
  // An outline drawn with a one-pixel pen reaches one pixel past its rectangle, so it is shrunk to
  // stay inside the box.
  p.drawRect(box.adjusted(0, 0, -1, -1));
  if (Rows().GetCheck(row)) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.6));
    const QRectF b = QRectF(box).adjusted(2.5, 2.5, -2.5, -2.5);
    const QPointF pts[3] = {QPointF(b.left(), b.center().y()), QPointF(b.left() + b.width() * 0.4, b.bottom()),
                            QPointF(b.right(), b.top())};
    p.drawPolyline(pts, 3);
    p.restore();
  }
}

void ListViewBase::DrawCellText(QPainter& p, const QRect& cell, int col, const QString& text, int align,
                                const QColor& colour) {
  const QRect r = cell.adjusted(col == 0 ? 6 : 6, 0, -6, 0);
  p.setPen(colour);
  const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
  p.drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ListViewBase::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  p.fillRect(e->rect(), syscolor::Window());
  const auto& rows = Rows();
  const int h = rowHeight();
  // Only rows in view are visited: scrolled by 40 with rows of 18 and a view of 100, these are
  // rows 2 to 7. In an empty list last is -1 and the loop does not run.
  const int first = std::max(0, verticalScrollBar()->value() / h);
  const int last = std::min(rows.RowCount() - 1, (verticalScrollBar()->value() + viewport()->height()) / h);
  for (int r = first; r <= last; ++r) {
    const bool selected = rows.IsSelected(r);
    for (int c = 0; c < rows.ColumnCount(); ++c) {
      QRect cell = CellRect(r, c);
      if (!cell.intersects(e->rect())) continue;
      p.save();
      p.setClipRect(cell);
      if (c == 0 && (exStyle_ & LVS_EX_CHECKBOXES)) {
        p.fillRect(cell, syscolor::Window());
        PaintCheckBox(p, r, CheckBoxRect(r));
        // The cell's left edge moves past whatever was drawn, so PaintCell gets only the space
        // left: with a check box and an image it starts 36 pixels in.
        cell.setLeft(cell.left() + kStateIconWidth);
      }
      // An image number outside the list draws nothing and takes no space.
      if (c == 0 && rows.GetItemImage(r) >= 0 && rows.GetItemImage(r) < images_.size()) {
        const QPixmap& img = images_[rows.GetItemImage(r)];
        p.drawPixmap(QRect(cell.left() + 2, cell.top() + (cell.height() - kSmallImage) / 2, kSmallImage, kSmallImage), img);
        cell.setLeft(cell.left() + kSmallImage + 2);
      }
      PaintCell(p, r, c, cell, selected);
      p.restore();
    }
  }
  // The grid goes on after the cells, whose fills would otherwise cover it.
  if (exStyle_ & LVS_EX_GRIDLINES) {
    p.setPen(QColor(0xF0, 0xF0, 0xF0).darker(108));
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < rows.ColumnCount(); ++c) {
      x += rows.Column(c).width;
      p.drawLine(x - 1, 0, x - 1, viewport()->height());
    }
    const int offset = verticalScrollBar()->value() % h;
    // Lines fall on the last pixel of each row. Scrolled by 40 with rows of 18, the offset is 4
    // and the first line is at 13, the bottom of row 2. They continue below the last row to the
    // viewport's end.
    for (int y = h - offset - 1; y < viewport()->height(); y += h) p.drawLine(0, y, viewport()->width(), y);
  }
}
