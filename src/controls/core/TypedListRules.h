#pragma once
// What the typed-cell list does with a double click and with the text of a
// finished in-place edit, free of widgets: the decision by the owner of the
// list (PLC project, DTU list, copy stick, cam page), the value rules of the
// PLC lists and the number rules the copy stick's share, and the cam table
// with its sorting and storing rules.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ListCtrlEx {

// ---- double click -------------------------------------------------------

enum class DblClickAction {
  EndQuietly,         // nothing more, no default handling
  ToggleCheckCol0,    // invert the check of cell (row, 0), then end quietly
  OpenEditor,         // select and focus the row, open the in-place edit, g_EditRowIndex := row
  SelectRowOnly,      // select and focus the row, g_EditRowIndex := row, no editor
  CopyStickServo,     // the owner's row rules first, then possibly the general rule
  CopyStickGeneral,   // open the editor on a type-4 cell, then hand back
  CamEditPoint,       // the cam-point dialog for the row
  HandBack,           // redraw the row, post 0x2342, default handling
  HandBackNoRedraw,   // post 0x2342 and default handling without the redraw
};

struct DblClickInput {
  int productLine = 0;          // g_ProductLine
  bool dtuListOpen = false;     // g_DtuListDlgOpen
  bool copyStickOpen = false;   // g_CopyStickViewOpen
  int row = -1, col = -1;       // hit cell, -1 when none
  bool inside = false;          // row and column in the list and the record enabled
  int cellType = 0;             // type of the hit column
  int plcItemCount = 0;         // number of PLC data points
  bool plcReadOnly = false;     // the row's data point is read-only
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

// ---- cam table ----------------------------------------------------------

inline constexpr int kMaxCamPoints = 450;

struct CamPoint {
  int32_t master = 0;
  int32_t slave = 0;
  int32_t third = 0;
  bool operator==(const CamPoint&) const = default;
};

// Another point than `row` has the same master.
bool CamDuplicateMaster(const std::vector<CamPoint>& pts, int row);
// Some master is greater than the next one.
bool CamOutOfOrder(const std::vector<CamPoint>& pts);
// Sorts the first n points by master, ascending and stable (equal masters
// keep their order); points after the first n stay where they are.
void SortCamPointsByMaster(std::vector<CamPoint>& pts, int n);

// Texts of the rows of a cam table: number (1-based), master, slave, third.
QString CamCellText(const std::vector<CamPoint>& pts, int row, int col);

// Messages of the cam rules.
enum class CamMessage { None, NegativeMaster, MasterUsed, NotANumber, DialogMasterUsed, NoSelection };
QString CamMessageText(CamMessage m);

struct CamEditOutcome {
  QString cellText;          // what the edited cell receives
  CamMessage message = CamMessage::None;
  bool modified = false;     // the project changed
  bool refill = false;       // the points were sorted; rebuild the rows
};

// End of an in-place edit of cell (row, col) of a cam list with the text t.
// Changes the points as the rules allow; the edited cell always ends up
// showing the value stored for it.
CamEditOutcome CamEndEdit(std::vector<CamPoint>& pts, int row, int col, const QString& t);

struct CamStoreOutcome {
  bool stored = false;
  CamMessage message = CamMessage::None;
  bool refill = false;
};
// Stores a point edited in the cam-point dialog at the row (masters and
// slaves truncated toward zero). A master used by another point is refused
// and the old master stays.
CamStoreOutcome StoreCamPoint(std::vector<CamPoint>& pts, int row, double master, double slave);

}  // namespace ListCtrlEx
