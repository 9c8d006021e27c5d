#pragma once
// The report view both list controls are drawn on: a header, rows of a
// fixed height, scrolling, hit tests, cell rectangles and the list's own
// handling of clicks and arrow keys (selection, focus, check boxes). The
// rows live in a ListRows that the subclass owns.

#include "controls/core/ListRows.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QVector>

class QHeaderView;
class QStandardItemModel;

// Extended list styles.
inline constexpr uint32_t LVS_EX_GRIDLINES = 0x01;
inline constexpr uint32_t LVS_EX_SUBITEMIMAGES = 0x02;
inline constexpr uint32_t LVS_EX_CHECKBOXES = 0x04;
inline constexpr uint32_t LVS_EX_FULLROWSELECT = 0x20;

struct ListHit {
  int row = -1;
  int col = -1;
  bool onCheckBox = false;  // on the row's check box (column 0, check-box style)
};

class ListViewBase : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // `header` (made for this list, or null for a plain one) becomes the
  // list's header.
  explicit ListViewBase(QWidget* parent = nullptr, QHeaderView* header = nullptr);

  virtual ListRows& Rows() = 0;
  virtual const ListRows& Rows() const = 0;

  uint32_t GetExtendedStyle() const { return exStyle_; }
  void SetExtendedStyle(uint32_t style);

  // Small images drawn before the text of column 0.
  void SetImageList(const QVector<QPixmap>& images);
  const QVector<QPixmap>& imageList() const { return images_; }

  int GetItemCount() const { return Rows().RowCount(); }
  int GetHeaderCount() const { return Rows().ColumnCount(); }
  QString GetItemText(int row, int col) const { return Rows().GetItemText(row, col); }
  bool GetCheck(int row) const { return Rows().GetCheck(row); }
  uint32_t GetItemState(int row, uint32_t mask) const { return Rows().GetItemState(row) & mask; }
  bool SetItemState(int row, uint32_t state, uint32_t mask);
  int GetNextSelectedItem(int after = -1) const;
  int GetSelectedCount() const { return static_cast<int>(Rows().SelectedRows().size()); }
  int GetColumnWidth(int col) const;
  void SetColumnWidth(int col, int width);
  // Widens each column whose heading its width would cut (the heading in the
  // header's font, with the header's margins); the others keep their width.
  void FitColumnsToHeadings();

  int rowHeight() const;
  QHeaderView* header() const { return header_; }
  // Rectangles in viewport coordinates.
  QRect RowRect(int row) const;
  QRect CellRect(int row, int col) const;
  QRect CheckBoxRect(int row) const;
  ListHit HitTest(QPoint viewportPos) const;
  void EnsureVisible(int row);
  // Rebuilds header and scroll ranges after columns or rows changed, and
  // repaints.
  void Refresh();

 signals:
  void selectionChanged();

 protected:
  // The list's own handling of a mouse button (selection and focus, the
  // check box), as the system list view does it.
  void DefaultMousePress(Qt::MouseButton button, Qt::KeyboardModifiers mods, const ListHit& hit, bool doubleClick);
  // Arrow, page, Home and End keys move focus and selection; Space toggles
  // the check box of the focused row. True when handled.
  bool DefaultKey(int key, Qt::KeyboardModifiers mods);

  // Paints one cell; `selected` is the row's selection as drawn.
  virtual void PaintCell(QPainter& p, int row, int col, const QRect& cell, bool selected) = 0;
  virtual void PaintCheckBox(QPainter& p, int row, const QRect& box);

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* e) override;

  // Draws text the way the list draws cell labels: inset 2 pixels (6 in
  // column 0), elided on the right, vertically centred.
  void DrawCellText(QPainter& p, const QRect& cell, int col, const QString& text, int align, const QColor& colour);

 private:
  void UpdateGeometries();
  void SyncHeader();

  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
  uint32_t exStyle_ = LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES;
  QVector<QPixmap> images_;
  int anchor_ = -1;
  bool syncing_ = false;
};
