#pragma once
// Where the typed-cell list reaches outside itself: the servo parameter
// table, the composite-value dialogs and the main frame's database-status
// line. The owning subsystems install
// these; an empty hook counts as "nothing there" (no data points, no table,
// a dialog that was cancelled). The rules of a list's rows are given to
// each list by its owner.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ListCtrlEx {

enum class ServoLookupStatus { Found, NotFound, TableUnreadable };

struct ServoLookupResult {
  ServoLookupStatus status = ServoLookupStatus::TableUnreadable;
  QString name;
  QString minimum;  // "两参数"/"Two-parameter", "四参数"/"Four-parameter" for composites
  QString mode;     // effective mode, "只读"/"read only" for read-only parameters
};

// The parameter a composite-value editor opens on.
struct ParamTexts {
  QString code, name, value;
};

// Rules a list whose rows are parameters (code in column 1, value in
// column 2) is given by its owner, as the copy stick gives its lists.
struct RowRules {
  // A double click on a row: true to go on with the list's own in-place
  // editor; `setValue` replaces the row's value text.
  std::function<bool(const QString& code, const QString& value, const std::function<void(const QString&)>& setValue)>
      doubleClick;
  // The text a finished in-place edit leaves in its cell.
  std::function<QString(const QString& text)> endEdit;
};

// What a finished in-place edit of a table's cell did.
struct TableEdit {
  QString cellText;   // what the cell shows now
  QString message;    // a notice for the user, empty for none
  bool reordered = false;  // the rows changed order: every row is rebuilt
};

// What the owner's editor of a whole row did.
struct RowEdit {
  bool done = false;     // false: nothing happened to the list (a notice may still be shown)
  QString message;       // a notice for the user, empty for none
  int changedRow = -1;   // the row whose texts changed
  bool reordered = false;  // the rows changed order: every row is rebuilt
  int selectRow = -1;    // the row selected, focused and shown afterwards
};

// Rules of a list whose rows show a table its owner keeps (as a cam page
// its points): the owner gives the texts, says which cells take clicks,
// judges a finished edit and edits a row in its own dialog.
struct TableRules {
  std::function<int()> rowCount;
  std::function<QString(int row, int col)> cellText;
  // false: a click or double click on the cell does nothing.
  std::function<bool(int row, int col)> takesClicks;
  std::function<TableEdit(int row, int col, const QString& text)> endEdit;
  // A double click on an editable cell of the row.
  std::function<RowEdit(int row)> editRow;
  // The owner's edit command on the selected row (-1: none selected).
  std::function<RowEdit(int row)> editSelectedRow;
};

struct TypedListHooks {
  // Reads the servo table of the open project (model, firmware, language)
  // and looks the code up.
  std::function<ServoLookupResult(const QString& code)> servoLookup;
  // The two-parameter editor: true when accepted, with its two digits.
  std::function<bool(const ParamTexts& param, int& x, int& y)> twoParamDialog;
  // The four-parameter editor: true when accepted, with its two bytes.
  std::function<bool(const ParamTexts& param, int& high, int& low)> fourParamDialog;
  // The database-status notification of the main frame.
  std::function<void(const QString& text)> databaseStatus;
};

// The hooks every typed list of the process uses.
TypedListHooks& SharedHooks();

}  // namespace ListCtrlEx
