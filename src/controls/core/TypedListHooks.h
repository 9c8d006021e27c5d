#pragma once
// Where the typed-cell list reaches outside itself: the PLC data points of
// the open project, the servo parameter table, the composite-value and
// cam-point dialogs and the main frame's database-status line. The owning
// subsystems install these; an empty hook counts as "nothing there" (no data
// points, no table, a dialog that was cancelled).

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ListCtrlEx {

struct PlcPointInfo {
  QString dataType;  // "浮点数" / "Floating point number" for floats
  QString access;    // "只读" / "Read-only" for read-only points
};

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

struct TypedListHooks {
  std::function<int()> plcItemCount;
  std::function<std::optional<PlcPointInfo>(int row)> plcPoint;
  // Reads the servo table of the open project (model, firmware, language)
  // and looks the code up.
  std::function<ServoLookupResult(const QString& code)> servoLookup;
  // The two-parameter editor: true when accepted, with its two digits.
  std::function<bool(const ParamTexts& param, int& x, int& y)> twoParamDialog;
  // The four-parameter editor: true when accepted, with its two bytes.
  std::function<bool(const ParamTexts& param, int& high, int& low)> fourParamDialog;
  // The cam-point dialog, started with the row's point (its fields are
  // signed): true when accepted, with the point entered.
  std::function<bool(double& master, double& slave)> camPointDialog;
  // The database-status notification of the main frame.
  std::function<void(const QString& text)> databaseStatus;
};

// The hooks every typed list of the process uses.
TypedListHooks& SharedHooks();

}  // namespace ListCtrlEx
