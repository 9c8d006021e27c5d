#pragma once
// The report-view list of the main program: full-row selection, check boxes
// that only the mouse changes, a text and a background colour per cell, and
// one reusable in-place editor that Tab, Up and Down move from cell to cell.
// The behaviour lives in ReportListModel; this class draws it and feeds it
// mouse buttons and keys.

#include "controls/ListViewBase.h"
#include "controls/core/ReportListModel.h"

#include <QLineEdit>
#include <QPointer>

class CReportCtrl : public ListViewBase, private CellEditorPort {
  Q_OBJECT
 public:
  explicit CReportCtrl(QWidget* parent = nullptr);
  ~CReportCtrl() override;

  ListRows& Rows() override { return model_.rows(); }
  const ListRows& Rows() const override { return model_.rows(); }
  ReportListModel& model() { return model_; }

  // In-place editing (off after construction).
  void SetEditable(bool editable) { model_.m_bEditable = editable; }
  bool IsEditable() const { return model_.m_bEditable; }
  void SetCheckStyle(int style) { model_.SetCheckStyle(style); }
  int GetCheckStyle() const { return model_.checkStyle(); }

  int InsertRow(int index, const QString& text);
  int InsertColumn(int col, const QString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int DeleteRowsByState(uint32_t mask);
  void SetCellText(int row, int col, const QString& text);
  bool BeginCellEdit(int col, int row);
  bool EndCellEdit(bool commit);
  bool IsCellEditing() const { return model_.IsCellEditing(); }
  int GetColumnCount() const { return model_.GetColumnCount(); }
  uint32_t GetRowStates(int row) const { return model_.GetRowStates(row); }
  bool SetRowStates(int row, uint32_t flags);
  int SetRowStatesByMask(uint32_t mask, uint32_t flags);
  int FirstCheckedRow() const { return model_.FirstCheckedRow(); }
  void KeepSingleCheck(int row);
  void AttachRowColors(int row) { model_.AttachRowColors(row); }
  void InsertColumnColors(int col) { model_.InsertColumnColors(col); }
  void SetCellBackColor(int col, int row, uint32_t color) { model_.SetCellBackColor(col, row, color); }
  void SetCellTextColor(int col, int row, uint32_t color) { model_.SetCellTextColor(col, row, color); }
  void PaintColumn4TextRed(int row);

  // The plain list operations the pages use. Rows inserted here carry their
  // colour record at once.
  int InsertItem(int index, const QString& text) { return InsertRow(index, text); }
  bool SetItemText(int row, int col, const QString& text);
  bool SetCheck(int row, bool checked);
  bool DeleteItem(int row);
  bool DeleteAllItems() { DeleteRowsByState(RS_ALL); return true; }
  bool SetItemData(int row, uint32_t data);
  uint32_t GetItemData(int row) const { return Rows().GetItemData(row); }

  // Scrolls the row into view.
  void EnsureVisible(int row) override { ListViewBase::EnsureVisible(row); }

  // The editor window (null before the first edit).
  QLineEdit* cellEditor() const { return editor_; }

 signals:
  // WM_APP + 10000: a click changed the row's check box (row, mouse message).
  void checkChanged(int row, int mouseMessage);
  // WM_APP + 10002: the editor wrote a changed text into the cell.
  void cellEdited(int row, int col);

 protected:
  void PaintCell(QPainter& p, int row, int col, const QRect& cell, bool selected) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // CellEditorPort
  bool Open(int row, int col, const QString& text, uint32_t alignment) override;
  QString Text() const override;
  void Hide() override;

  void MouseButton(QMouseEvent* e, bool doubleClick);
  QRect LabelRect(int row, int col) const;
  void PlaceEditor();

  ReportListModel model_;
  QPointer<QLineEdit> editor_;
  QObject* editorObject_ = nullptr;  // the same, for comparisons while it is being destroyed
  uint32_t editorAlign_ = 0;
};
