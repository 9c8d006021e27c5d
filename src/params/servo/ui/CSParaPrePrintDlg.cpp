/*
 * Draws the list view's header and rows as a ruled table in a scrollable modal window. Operations
 * measures the view and collects its texts, LayOutPreview turns them into rectangles, lines and
 * texts, and paintEvent draws these shifted up by the scroll bar's value. The same operations give
 * the scroll range, so the range and the drawing agree. The caller must set m_pList before running
 * the dialog and keep that view alive, since it is read again at every paint.
 */
#include "params/servo/ui/CSParaPrePrintDlg.h"

#include "controls/base/FontMap.h"
#include "core/LanguageTexts.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

#include <algorithm>

namespace paramsui {

CSParaPrePrintDlg::CSParaPrePrintDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CSParaPrePrintDlg"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  // 247 x 111 dialog units.
  resize(370, 180);
  // OK and Cancel are there for Enter and Escape, not to be seen.
  for (int id : {1, 2}) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    b->hide();
    connect(b, &QPushButton::clicked, this, id == 1 ? &QDialog::accept : &QDialog::reject);
  }
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setObjectName(QStringLiteral("VScroll"));
  connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
}

int CSParaPrePrintDlg::DoModal() {
  // The caption is read at each run, so it follows the language in use at that time.
  setWindowTitle(langtext::PageTexts(QStringLiteral("SPARAPP"), 1).value(0));
  UpdateScrollRange();
  return dlg::Exec(*this);
}

// The size is in tenths of a point: 90 is 9 points.
QFont CSParaPrePrintDlg::DrawFont() const { return m_bUseLogFont ? m_LogFont : PointFont(90, QStringLiteral("宋体")); }

std::vector<params::servo::PreviewOp> CSParaPrePrintDlg::Operations() const {
  if (!m_pList || !m_pList->model()) return {};
  const QAbstractItemModel* model = m_pList->model();
  const QHeaderView* header = m_pList->horizontalHeader();
  const QHeaderView* rows = m_pList->verticalHeader();
  // A header that is hidden or has no height yet gives its size hint, so the rows still start
  // below a heading band.
  const int headerHeight = header->height() > 0 && header->isVisible() ? header->height() : header->sizeHint().height();
  params::servo::PreviewInput in;
  const int n = model->columnCount();
  for (int i = 0; i < n; ++i) {
    in.headerRects.emplace_back(header->sectionPosition(i), 0, header->sectionSize(i), headerHeight);
    in.headings << model->headerData(i, Qt::Horizontal).toString();
  }
  const int width = header->length();
  for (int j = 0; j < model->rowCount(); ++j) {
    // Section positions do not include the view's scrolling. With a header of 24 and rows of 30,
    // row 2 starts at 24 + 60 = 84 wherever the list stands.
    in.rowRects.emplace_back(0, headerHeight + rows->sectionPosition(j), width, rows->sectionSize(j));
    QStringList cells;
    for (int i = 0; i < n; ++i) cells << model->index(j, i).data().toString();
    in.cells.push_back(cells);
  }
  return params::servo::LayOutPreview(in);
}

void CSParaPrePrintDlg::UpdateScrollRange() {
  const int w = scroll_->sizeHint().width();
  scroll_->setGeometry(width() - w, 0, w, height());
  // One text line is added as a margin below the table. An extent of 500 and a line of 15 in a
  // window 180 high give a range of 0 to 335; a table that fits gives 0 to 0.
  const int extent = params::servo::PreviewExtent(Operations()) + QFontMetrics(DrawFont()).height();
  scroll_->setRange(0, std::max(0, extent - height()));
  scroll_->setPageStep(std::max(1, height()));
  scroll_->setSingleStep(std::max(1, QFontMetrics(DrawFont()).height()));
}

void CSParaPrePrintDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  UpdateScrollRange();
}

void CSParaPrePrintDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  UpdateScrollRange();
}

void CSParaPrePrintDlg::wheelEvent(QWheelEvent* e) {
  // A wheel notch is 120 units and moves three lines. Turning towards the user gives -120, so the
  // minus sign raises the value and shows lower rows.
  scroll_->setValue(scroll_->value() - e->angleDelta().y() / 120 * scroll_->singleStep() * 3);
  e->accept();
}

void CSParaPrePrintDlg::paintEvent(QPaintEvent*) {
  if (!m_pList) return;
  QPainter p(this);
  // The clip is set before the translation so that it stays fixed to the window and keeps the
  // drawing off the scroll bar.
  p.setClipRect(0, 0, width() - scroll_->width(), height());
  p.translate(0, -scroll_->value());
  p.setFont(DrawFont());
  if (m_nPenWidth > 0) p.setPen(QPen(Qt::black, m_nPenWidth, Qt::SolidLine));
  p.setBackgroundMode(Qt::TransparentMode);
  const int ascent = p.fontMetrics().ascent();
  using Kind = params::servo::PreviewOp::Kind;
  for (const params::servo::PreviewOp& op : Operations()) {
    switch (op.kind) {
      // Right and bottom are exclusive, while an outline covers one pixel more than its width: 0
      // to 50 is drawn with width 49 and ends at pixel 49.
      case Kind::Rect: p.drawRect(op.left, op.top, op.right - op.left - 1, op.bottom - op.top - 1); break;
      case Kind::Line: p.drawLine(op.left, op.top, op.left, op.bottom); break;
      // drawText expects the baseline, so the ascent is added to the top: top 4 and ascent 12 give
      // 16.
      case Kind::Text: p.drawText(op.left, op.top + ascent, op.text); break;
    }
  }
}

}  // namespace paramsui
