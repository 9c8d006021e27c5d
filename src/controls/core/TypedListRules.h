#pragma once
// What the typed-cell list does with a double click, free of widgets: the
// decision by the rules its owner gave it (parameter rows, an owner's
// table, none); and the number rules of finished edits that owners share.

#include <QString>


namespace ListCtrlEx {

// ---- double click -------------------------------------------------------

enum class DblClickAction {
  EndQuietly,         // nothing more, no default handling
  OwnerRowRules,      // the owner's row rules first, then the editor on a type-4 cell, then hand back
  OwnerEditRow,       // the owner's editor of the row (a table list)
  HandBack,           // redraw the row, post 0x2342, default handling
  HandBackNoRedraw,   // post 0x2342 and default handling without the redraw
};

struct DblClickInput {
  bool rowRules = false;        // the owner gave parameter-row rules (a copy-stick list)
  int row = -1, col = -1;       // hit cell, -1 when none
  bool inside = false;          // row and column in the list and the record enabled
  int cellType = 0;             // type of the hit column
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

// The value rules of a finished edit in the copy-stick lists.
// Float rule: an empty text gives "0", above 65535 gives "65535", below
// -32000 gives "-32000"; a text that is not a number gives the value read
// from its start.
QString FloatRule(const QString& filtered);
// Integer rule: the integer value as "%d" with the same limits.
QString IntegerRule(const QString& filtered);

}  // namespace ListCtrlEx
