#pragma once
// Behaviour of the report list free of widgets: rows with their colour
// records, row-state words, check-box styles and the check-click rule, and
// the one in-place cell editor moved from cell to cell by the keyboard. The
// view (CReportCtrl) draws the rows, feeds mouse buttons and keys in, and
// lends the model its editor window through CellEditorPort.

#include "controls/core/ListRows.h"

#include <functional>

// Row-state flags: the mask of DeleteRowsByState and SetRowStatesByMask,
// the result of GetRowStates and the actions of SetRowStates.
inline constexpr uint32_t RS_ALL = 0x01;
inline constexpr uint32_t RS_SELECTED = 0x02;
inline constexpr uint32_t RS_UNSELECTED = 0x04;
inline constexpr uint32_t RS_CHECKED = 0x08;
inline constexpr uint32_t RS_UNCHECKED = 0x10;
inline constexpr uint32_t RS_FOCUSED = 0x20;
inline constexpr uint32_t RS_UNFOCUSED = 0x40;

// Check-box styles.
inline constexpr int RC_CHKBOX_NONE = 0;    // clicks on check boxes are no check change
inline constexpr int RC_CHKBOX_NORMAL = 1;  // the change stays, row selected, parent told
inline constexpr int RC_CHKBOX_SINGLE = 2;  // as normal, at most one row checked
inline constexpr int RC_CHKBOX_FIXED = 3;   // the previous state is put back

// Mouse messages that reach the check-click rule (reported with the
// check-changed notification).
inline constexpr int WM_LBUTTONDOWN = 0x0201;
inline constexpr int WM_LBUTTONDBLCLK = 0x0203;
inline constexpr int WM_RBUTTONDOWN = 0x0204;
inline constexpr int WM_RBUTTONDBLCLK = 0x0206;
inline constexpr int WM_MBUTTONDOWN = 0x0207;
inline constexpr int WM_MBUTTONDBLCLK = 0x0209;

// Notification codes, as the list reports them to its parent.
inline constexpr int WM_ON_CHKBOX = 0x8000 + 10000;   // WM_APP + 10000: check changed
inline constexpr int WM_ITEM_EDITED = 0x8000 + 10002;  // WM_APP + 10002: cell edited

// Editor alignment styles.
inline constexpr uint32_t ES_LEFT = 0x0000;
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;

// The editor window as the model sees it.
class CellEditorPort {
 public:
  virtual ~CellEditorPort() = default;
  // Shows the editor over the cell with the text, all of it selected, and
  // gives it the focus. False when the window cannot be made.
  virtual bool Open(int row, int col, const QString& text, uint32_t alignment) = 0;
  virtual QString Text() const = 0;
  virtual void Hide() = 0;
  virtual void EnsureVisible(int row) = 0;
};

// Keys the open editor handles.
enum class EditKey { Tab, Enter, Esc, Up, Down };

class ReportListModel {
 public:
  ReportListModel() = default;

  ListRows& rows() { return rows_; }
  const ListRows& rows() const { return rows_; }

  void SetEditorPort(CellEditorPort* port) { port_ = port; }

  // Notifications to the parent: check changed (row, mouse message) and
  // cell edited (row, column).
  std::function<void(int row, int mouseMessage)> onCheckChanged;
  std::function<void(int row, int col)> onCellEdited;


  bool m_bEditable = false;
  int checkStyle() const { return checkStyle_; }
  void SetCheckStyle(int style) { checkStyle_ = style; }

  int InsertRow(int index, const QString& text);
  int InsertColumn(int col, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
  int DeleteRowsByState(uint32_t mask);
  bool DeleteRow(int row);
  void SetCellText(int row, int col, const QString& text);
  bool BeginCellEdit(int col, int row);
  bool EndCellEdit(bool commit);
  bool IsCellEditing() const;
  int GetColumnCount() const { return rows_.ColumnCount(); }
  int editedRow() const { return editRow_; }
  int editedColumn() const { return editCol_; }
  uint32_t editorAlignment() const { return editorAlignment_; }

  uint32_t GetRowStates(int row) const;
  bool SetRowStates(int row, uint32_t flags);
  int SetRowStatesByMask(uint32_t mask, uint32_t flags);
  int FirstCheckedRow() const;
  void KeepSingleCheck(int row);

  void AttachRowColors(int row);
  void InsertColumnColors(int col);
  void SetCellBackColor(int col, int row, uint32_t color);
  void SetCellTextColor(int col, int row, uint32_t color);
  void PaintColumn4TextRed(int row);
  uint32_t CellTextColor(int row, int col) const;
  uint32_t CellBackColor(int row, int col) const;

  // The check-click rule: what a click that may have changed a row's check
  // box leads to. True when the click counted as a check click.
  bool ApplyCheckClick(int row, bool before, bool after, int mouseMessage);

  // One mouse button over (row, sub-item). `defaultProcessing` is the list's
  // own handling of the button (selection, check-box toggle); it runs in the
  // middle of the rule.
  void MouseButton(int mouseMessage, int row, int subItem, const std::function<void()>& defaultProcessing);

  // A key while the editor is open; true when consumed. While no editor is
  // open, Space is consumed (check boxes change by mouse only).
  bool HandleKey(EditKey key);
  bool ConsumesSpace() const { return !IsCellEditing(); }

 private:
  void ForEachSetCellColor(int col, int row, uint32_t color, bool text);

  ListRows rows_;
  CellEditorPort* port_ = nullptr;
  int editRow_ = -1;
  int editCol_ = -1;
  int checkStyle_ = RC_CHKBOX_NORMAL;
  uint32_t editorAlignment_ = 0;
};
