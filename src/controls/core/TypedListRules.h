#pragma once
// What the typed-cell list does with a double click and with the text of a
// finished in-place edit, free of widgets: the decision by the owner of the
// list (PLC project, DTU list, parameter rows, an owner's table), the value
// rules of the PLC lists and the number rules the copy stick's share.

#include <QString>


namespace ListCtrlEx {

// ---- double click -------------------------------------------------------

enum class DblClickAction {
  EndQuietly,         // nothing more, no default handling
  ToggleCheckCol0,    // invert the check of cell (row, 0), then end quietly
  OpenEditor,         // select and focus the row, open the in-place edit, g_EditRowIndex := row
  SelectRowOnly,      // select and focus the row, g_EditRowIndex := row, no editor
  CopyStickServo,     // the owner's row rules first, then possibly the general rule
  CopyStickGeneral,   // open the editor on a type-4 cell, then hand back
  OwnerEditRow,       // the owner's editor of the row (a table list)
  HandBack,           // redraw the row, post 0x2342, default handling
  HandBackNoRedraw,   // post 0x2342 and default handling without the redraw
};

struct DblClickInput {
  int productLine = 0;          // g_ProductLine
  bool dtuListOpen = false;     // g_DtuListDlgOpen
  bool rowRules = false;        // the owner gave parameter-row rules (a copy-stick list)
  int row = -1, col = -1;       // hit cell, -1 when none
  bool inside = false;          // row and column in the list and the record enabled
  int cellType = 0;             // type of the hit column
  int plcItemCount = 0;         // number of PLC data points
  bool plcReadOnly = false;     // the row's data point is read-only
  bool table = false;           // the owner gave table rules
  bool takesClick = true;       // the table's rules let the hit cell take clicks
};

DblClickAction DecideDoubleClick(const DblClickInput& in);

// ---- edit rules ---------------------------------------------------------

// Keeps only 0-9, "." and "-", in their order.
QString KeepNumericChars(const QString& text);
// Not empty; digits with at most one "." and "-" only as the first
// character; at least one digit.
bool IsNumericText(const QString& text);

// The value rules of a finished edit in the PLC and copy-stick lists.
// Float rule: an empty text gives "0", above 65535 gives "65535", below
// -32000 gives "-32000"; a text that is not a number gives the value read
// from its start.
QString FloatRule(const QString& filtered);
// Integer rule: the integer value as "%d" with the same limits.
QString IntegerRule(const QString& filtered);

// Data type texts of floating-point PLC data points.
bool IsFloatDataType(const QString& dataType);
bool IsReadOnlyAccess(const QString& access);

// Result of an edit of a PLC data point value.
QString PlcEditResult(const QString& text, bool floatPoint);

}  // namespace ListCtrlEx
