#pragma once
// The points of an electronic-cam table and the rules of editing them: in
// place in a typed list (masters unique and positive, the table kept sorted
// by master) and in the owner's point dialog. A typed list shows a table
// through the rules BindTableRules makes.

#include "comm/transfer/DataFiles.h"
#include "controls/core/TypedListHooks.h"
#include "platform/MessageService.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cam {

// The drive's cam memory holds this many points: a table never holds more.
inline constexpr int kMaxCamPoints = static_cast<int>(comm::kMaxCamPoints);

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
enum class CamMessage { None, NegativeMaster, MasterUsed, NotANumber, DialogMasterUsed, NoSelection, RowLimit, NothingChecked };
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

// What a table command did.
struct CamCommand {
  bool done = false;      // the table changed
  CamMessage message = CamMessage::None;
  int selectRow = -1;     // the row selected, focused and shown afterwards (-1: as it was)
};

// A cam table as its page keeps it: the points with a check flag each, the
// owner's point dialog, and what a typed list showing the points does with
// clicks and edits. Changes of points mark the table changed (its own flag:
// the table is no part of the project).
class CamTable {
 public:
  std::vector<CamPoint>& Points() { return points_; }
  const std::vector<CamPoint>& Points() const { return points_; }

  // Starts over with the single origin point (0, 0, 0), unchanged.
  void Reset();
  // Takes the points of an import or a file, all unchecked, unchanged.
  void Load(std::vector<CamPoint> points);

  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  // Appends one point, or `count` points, each copying the master of the row
  // that was last before the command (0 for an empty table) with slave and
  // third value 0. More than 450 rows in all: RowLimit, nothing added. A
  // count below 1 does nothing.
  CamCommand AddRow();
  CamCommand AddRows(int count);

  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);
  // Every row, the first included; the points and the changed flag stay.
  void CheckAll(bool checked);
  int CheckedCount() const;
  // Removes the checked rows except the first point; every check is
  // cleared. With none checked: NothingChecked. The page asks first.
  CamCommand DeleteCheckedRows();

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
  std::vector<bool> checked_;  // by row; rows beyond it are unchecked
  bool changed_ = false;
  CamCommand Append(int count);
};

// "行数需介于1～450之间！": an error box in Chinese, and in English too when
// several rows were asked for.
msg::Bilingual CamRowLimitMessage(bool severalRows);
// "请选中待删除行！"
msg::Bilingual CamNothingCheckedMessage();
// "是否删除选中行", Yes and No (style 0x2034).
msg::Bilingual CamDeleteQuestion();

// The point dialog's OK, its checks in order: the first that fails gives its
// message, and a value it resets goes back to the one the dialog opened with.
enum class CamEntryCheck {
  Ok,
  MasterEmpty,
  MasterDash,
  MasterAbnormal,   // resets the master
  SlaveEmpty,
  SlaveDash,
  SlaveAbnormal,    // resets the slave
  MasterTooLarge,   // resets the master
  MasterNegative,   // resets the master
  SlaveOutOfRange,  // resets the slave
};
struct CamEntry {
  CamEntryCheck check = CamEntryCheck::Ok;
  bool resetMaster = false;
  bool resetSlave = false;
  double master = 0, slave = 0;  // read when the texts are numbers
};
CamEntry CheckCamPointEntry(const QString& masterText, const QString& slaveText);
msg::Bilingual CamEntryMessage(CamEntryCheck check);

// Table rules for a typed list that show and edit `table` (kept alive by them).
ListCtrlEx::TableRules BindTableRules(std::shared_ptr<CamTable> table);

}  // namespace cam
