#pragma once
// The typed-cell list: every cell carries a CELLINFO record, every column a
// cell type (text, check box, radio button, drop-down, editable text,
// progress bar). It draws each cell itself, opens one shared in-place edit or
// drop-down over a cell, and reports clicks and edits through signals. What
// a double click and the end of an edit do follows the rules the list's
// owner gives it: a copy-stick list's parameter-row rules, or the table rules
// of an owner that keeps the rows' data (the cam page's points); without
// rules the list hands both back as they are.

#include "controls/ListViewBase.h"
#include "controls/core/TypedCells.h"
#include "controls/core/TypedListHooks.h"
#include "controls/core/TypedListRules.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>

#include <optional>
#include <utility>

namespace ListCtrlEx {

// Notification codes, as the list reports them to its parent.
inline constexpr int LCN_CLICKED = 0x2341;
inline constexpr int LCN_DBLCLICKED = 0x2342;
inline constexpr int LCN_RCLICKED = 0x2343;
inline constexpr int LCN_CHECKSET = 0x2344;
inline constexpr int LCN_CHECKTOGGLED = 0x2346;
inline constexpr int LCN_ENDEDIT = 0x2348;
inline constexpr int LCN_BEGINEDIT = 0x2349;

inline constexpr int kInPlaceEditId = 1000001;
inline constexpr int kInPlaceComboId = 1000002;

class CListCtrlEx;

class CListCtrlExSortHead : public QHeaderView {
  Q_OBJECT
 public:
  explicit CListCtrlExSortHead(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}
  int sortColumn() const { return sortColumn_; }
  bool ascending() const { return ascending_; }

 private:
  int sortColumn_ = -1;  // column clicks change neither this nor the rows
  bool ascending_ = false;
};

// The shared cell editor.
class CInPlaceEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit CInPlaceEdit(CListCtrlEx* list);
  void ShowOnCell(int row, int col, const QString& allowed, const QString& initial, const QRect& rect);
  int row() const { return row_; }
  int col() const { return col_; }
  bool escaped() const { return escape_; }
  // Pastes the clipboard text when every character of it is allowed.
  void PasteChecked();
  // Closes without reporting an end of edit (its cell is gone).
  void Abandon();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void Finish();
  QPointer<CListCtrlEx> list_;
  int row_ = -1, col_ = -1;
  bool escape_ = false;
  bool finished_ = false;
  QString allowed_, initial_;
};

// The shared drop-down cell editor.
class CInPlaceCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit CInPlaceCombo(CListCtrlEx* list);
  void ShowOnCell(int row, int col, const QStringList& items, const QString& text, const QRect& rect);
  int row() const { return row_; }
  int col() const { return col_; }
  void hidePopup() override;
  void Abandon();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void Finish();
  QPointer<CListCtrlEx> list_;
  int row_ = -1, col_ = -1;
  bool escape_ = false;
  bool finished_ = false;
  QString start_;
};

// The editors that are open now (at most one of each kind in the program).
extern QPointer<CInPlaceEdit> g_InPlaceEdit;
extern QPointer<CInPlaceCombo> g_InPlaceCombo;

class CListCtrlEx : public ListViewBase {
  Q_OBJECT
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);
  ~CListCtrlEx() override;

  ListRows& Rows() override { return rows_; }
  const ListRows& Rows() const override { return rows_; }
  TypedCellMap& cells() { return cells_; }

  // The control id sent with the end-of-edit notification (the object name
  // when it is a number).
  int controlId() const;

  int InsertTypedColumn(int col, const QString& heading, int width, int cellType, int format = LVCFMT_LEFT,
                        int extra = 0, int subItem = -1);
  int InsertItem(int index, const QString& text);
  bool SetItemText(int row, int col, const QString& text);
  bool DeleteAllRows();
  bool DeleteRowWithCells(int row);
  void SetCellCheck(int row, int col, bool checked);
  CELLINFO* CellInfoAt(int row, int col);
  QRect CellRectOf(int row, int col) const;
  ListHit CellHitTest(QPoint viewportPos) const;

  // Makes the list a parameter-row list (a copy stick's) with the rules of
  // its rows (empty rules: the list's own editor, and an edit keeps its text).
  void SetRowRules(RowRules rules) { rowRules_ = std::move(rules); }

  // Display flag bit 0: progress cells show their percentage.
  uint32_t displayFlags = 0;

  // The rules of a list whose rows show its owner's table (none: no table).
  void SetTableRules(TableRules rules);
  // Rebuilds every row from the table's texts.
  void FillRows();
  // The owner's row editor on the first selected row.
  void EditSelectedRow();

  // The non-client-click flag: an edit ended by a click on the scroll bars
  // or border shows no warning (once).
  bool nonClientClick() const { return nonClientClick_; }

  // The row last chosen for editing: a click on an edit cell, the owner's
  // row editor, or the owner's choice; -1 for none.
  int editRow() const { return editRow_; }
  void SetEditRow(int row) { editRow_ = row; }
  // True once after a right click on the list, until the next one.
  bool TakeRightClick() { return std::exchange(rightClicked_, false); }

  // Opens the in-place editor of a type-3 or type-4 cell.
  bool BeginCellEditor(int row, int col);

  // End of an in-place edit with the text the cell is to receive (called by
  // the editors when they lose the focus).
  void OnEndLabelEdit(int row, int col, const QString& text);

 signals:
  void cellClicked(int row, int col);                    // 0x2341
  void cellDoubleClicked(int row, int col);              // 0x2342, queued
  void cellRightClicked(int row, int col);               // 0x2343, queued
  void cellCheckSet(int row, int col, int checked);      // 0x2344
  void cellCheckToggled(int row, int col, int checkedBit);  // 0x2346
  void editEnded(int controlId, int row, int col, const QString& text);  // 0x2348
  void editorOpening(int row, int col);                  // 0x2349

 protected:
  void PaintCell(QPainter& p, int row, int col, const QRect& cell, bool selected) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void LeftClick(QMouseEvent* e);
  void DoubleClick(const ListHit& hit, Qt::KeyboardModifiers mods);
  bool RowRulesDoubleClick(int row);
  void EditRow(int row);
  void ApplyRowEdit(const RowEdit& edit);
  void HandBack(const ListHit& hit, bool redraw, bool defaultAlways, Qt::KeyboardModifiers mods);
  void SelectAndFocus(int row);
  void EndEditorsQuietly();
  void ShowNotice(const QString& text);
  bool CellInside(int row, int col);

  ListRows rows_;
  TypedCellMap cells_;
  std::optional<RowRules> rowRules_;
  std::optional<TableRules> tableRules_;
  bool nonClientClick_ = false;
  int editRow_ = -1;
  bool rightClicked_ = false;
};

// Fills the rectangle with circles about its top-left corner, from `from`
// near the corner to `to` at the far edge.
void FillRadialGradient(QPainter& p, const QRect& r, QColor from, QColor to);

}  // namespace ListCtrlEx
