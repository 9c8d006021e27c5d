#pragma once
// The points of an electronic-cam table and the rules of editing them: in
// place in a typed list (masters unique and positive, the table kept sorted
// by master) and in the owner's point dialog. A typed list shows a table
// through the rules BindTableRules makes.

#include "controls/core/TypedListHooks.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cam {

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

// A cam table as its page keeps it: the points, the owner's point dialog,
// and what a typed list showing the points does with clicks and edits.
// Changes it makes mark the project modified.
class CamTable {
 public:
  std::vector<CamPoint>& Points() { return points_; }
  const std::vector<CamPoint>& Points() const { return points_; }

  // The cam-point dialog, started with the row's point (its fields are
  // signed): true when accepted, with the point entered. None: cancelled.
  std::function<bool(double& master, double& slave)> pointDialog;

  // Row 0 (the fixed first point) and column 3 take no clicks.
  static bool TakesClicks(int row, int col) { return row != 0 && col != 3; }
  // End of an in-place edit of cell (row, col).
  ListCtrlEx::TableEdit EndEdit(int row, int col, const QString& text);
  // The point dialog for the row (a double click on its point).
  ListCtrlEx::RowEdit EditRow(int row);
  // The point dialog for the row selected in the list (-1: none); the
  // first point cannot be edited.
  ListCtrlEx::RowEdit EditSelectedRow(int row);

 private:
  std::vector<CamPoint> points_;
};

// Table rules for a typed list that show and edit `table` (kept alive by them).
ListCtrlEx::TableRules BindTableRules(std::shared_ptr<CamTable> table);

}  // namespace cam
