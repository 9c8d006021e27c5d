/*
 * Checks and stores edits of cam points and connects a point table to a typed list. Text from a
 * cell, or numbers from the point dialog, are reduced to 32-bit integers, tested against the
 * masters of the other points and then stored. If the new master breaks the ascending order, the
 * points are sorted and the result tells the list to rebuild its rows. Both ways of editing share
 * the same duplicate test and sort, and the list reaches them through callbacks that hold the
 * table.
 */
#include "cam/model/CamTable.h"

#include "controls/core/TypedListRules.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace cam {

using ListCtrlEx::IsNumericText;

// Compares with every other row, so it also works while the table is out of order, as it is just
// after a new master was written. A row outside the table has no duplicate.
bool CamDuplicateMaster(const std::vector<CamPoint>& pts, int row) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return false;
  const int32_t m = pts[static_cast<size_t>(row)].master;
  for (size_t i = 0; i < pts.size(); ++i)
    if (static_cast<int>(i) != row && pts[i].master == m) return true;
  return false;
}

bool CamOutOfOrder(const std::vector<CamPoint>& pts) {
  // Written as i + 1 < size because size() - 1 would wrap around for an empty table. Equal
  // neighbours count as in order.
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (pts[i].master > pts[i + 1].master) return true;
  return false;
}

void SortCamPointsByMaster(std::vector<CamPoint>& pts, int n) {
  // Clamped so that a negative n sorts nothing and a too large one sorts the whole table.
  const auto count = static_cast<std::ptrdiff_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(pts.size())));
  std::stable_sort(pts.begin(), pts.begin() + count,
                   [](const CamPoint& a, const CamPoint& b) { return a.master < b.master; });
}

QString CamCellText(const std::vector<CamPoint>& pts, int row, int col) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return {};
  const auto& p = pts[static_cast<size_t>(row)];
  switch (col) {
    // The number comes from the position, not from the point, so rows are renumbered by sorting.
    case 0: return QString::number(row + 1);
    case 1: return QString::number(p.master);
    case 2: return QString::number(p.slave);
    case 3: return QString::number(p.third);
    default: return {};
  }
}

QString CamMessageText(CamMessage m) {
  switch (m) {
    case CamMessage::NegativeMaster: return QStringLiteral("主轴坐标需为正整数，请重新输入！");
    case CamMessage::MasterUsed: return QStringLiteral("主轴已存在该坐标，请重新输入！");
    case CamMessage::NotANumber: return QStringLiteral("请输入有效数字！");
    case CamMessage::DialogMasterUsed: return QStringLiteral("主轴已存在该坐标！");
    case CamMessage::NoSelection: return QStringLiteral("请选中待编辑数据！");
    case CamMessage::None: break;
  }
  return {};
}

namespace {
int32_t Truncate(double v) {
  // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
  // caught first.
  if (std::isnan(v)) return 0;
  // Clamped before the cast, since converting a double outside the int32 range is undefined.
  // 3000000000 becomes 2147483647, and -2.7 becomes -2.
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(std::trunc(v));
}
// Differs from CamCellText for a column outside 0 to 3, which gives "0" instead of an empty text.
QString StoredText(const std::vector<CamPoint>& pts, int row, int col) {
  if (col >= 0 && col <= 3) return CamCellText(pts, row, col);
  return QStringLiteral("0");
}
}  // namespace

CamEditOutcome CamEndEdit(std::vector<CamPoint>& pts, int row, int col, const QString& edited) {
  CamEditOutcome out;
  QString t = edited;
  // Judged on the text as typed, before an empty or too large entry is replaced below.
  const bool valid = IsNumericText(t);
  double v = TextToDouble(t);
  if (t.isEmpty()) {
    t = QStringLiteral("0");
    v = 0;
  } else if (v > 2147483647.0) {
    t = QStringLiteral("2147483647");
    v = 2147483647.0;
  } else if (v < -2147483648.0) {
    t = QStringLiteral("-2147483648");
    v = -2147483648.0;
  }
  // The first point is fixed, so whatever was typed there is dropped without a message.
  if (row == 0) {
    out.cellText = QStringLiteral("0");
    return out;
  }
  const bool rowIn = row > 0 && static_cast<size_t>(row) < pts.size();
  if (!rowIn) {
    // No point behind the row: nothing to store, the cell keeps a plain zero.
    out.cellText = QStringLiteral("0");
    return out;
  }
  auto& p = pts[static_cast<size_t>(row)];
  // Tested on the untruncated value, so -0.5 is refused although it would truncate to 0. It comes
  // before the number test, so its message wins when both would fail.
  if (col == 1 && v < 0) {
    out.cellText = QString::number(p.master);
    out.message = CamMessage::NegativeMaster;
    return out;
  }
  if (!valid) {
    out.cellText = StoredText(pts, row, col);
    out.message = CamMessage::NotANumber;
    return out;
  }
  if (col == 1) {
    const int32_t old = p.master;
    // Written before the test so that duplicates are compared as stored integers: 10.7 becomes 10
    // and is refused if another point has master 10. The old master is put back on refusal.
    p.master = Truncate(v);
    if (CamDuplicateMaster(pts, row)) {
      p.master = old;
      out.cellText = QString::number(old);
      out.message = CamMessage::MasterUsed;
      return out;
    }
    out.modified = true;
    // Taken before the sort, because p refers to a slot and not to the point. With masters 0, 10,
    // 20, 30, changing row 1 to 25 gives 0, 20, 25, 30, and p then reads 20.
    out.cellText = QString::number(p.master);
    if (CamOutOfOrder(pts)) {
      SortCamPointsByMaster(pts, static_cast<int>(pts.size()));
      out.refill = true;
    }
    return out;
  }
  if (col == 2) p.slave = Truncate(v);
  if (col == 3) p.third = Truncate(v);
  // The other columns store nothing, so an edit there leaves the table unmodified and the cell
  // gets its own text back.
  out.modified = col == 2 || col == 3;
  out.cellText = StoredText(pts, row, col);
  return out;
}

// The sign of the master is not tested here; the caller must have checked the entry. A row outside
// the table gives stored = false without a message.
CamStoreOutcome StoreCamPoint(std::vector<CamPoint>& pts, int row, double master, double slave) {
  CamStoreOutcome out;
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return out;
  auto& p = pts[static_cast<size_t>(row)];
  const int32_t old = p.master;
  p.master = Truncate(master);
  if (CamDuplicateMaster(pts, row)) {
    p.master = old;
    out.message = CamMessage::DialogMasterUsed;
    return out;
  }
  // Stored only after the master was accepted, so a refusal leaves the whole point as it was.
  p.slave = Truncate(slave);
  out.stored = true;
  if (CamOutOfOrder(pts)) {
    SortCamPointsByMaster(pts, static_cast<int>(pts.size()));
    out.refill = true;
  }
  return out;
}

namespace {
ListCtrlEx::RowEdit Refused(CamMessage m) {
  ListCtrlEx::RowEdit e;
  e.message = CamMessageText(m);
  return e;
}
}  // namespace

ListCtrlEx::TableEdit CamTable::EndEdit(int row, int col, const QString& text) {
  const CamEditOutcome out = CamEndEdit(points_, row, col, text);
  if (out.modified) g_ProjectModified = 1;
  return {out.cellText, CamMessageText(out.message), out.refill};
}

// The dialog gets copies of the values by reference, so a cancel leaves the point alone; the row
// still counts as handled and stays selected.
ListCtrlEx::RowEdit CamTable::EditRow(int row) {
  ListCtrlEx::RowEdit e;
  if (row < 0 || static_cast<size_t>(row) >= points_.size()) return e;
  e.done = true;
  e.selectRow = row;
  double master = static_cast<double>(points_[static_cast<size_t>(row)].master);
  double slave = static_cast<double>(points_[static_cast<size_t>(row)].slave);
  if (!pointDialog || !pointDialog(master, slave)) return e;
  const CamStoreOutcome out = StoreCamPoint(points_, row, master, slave);
  e.message = CamMessageText(out.message);
  if (!out.stored) return e;
  g_ProjectModified = 1;
  // The row before any sort, whereas selectRow ends up as the row after it: in a table of masters
  // 0, 10, 20, 30, changing row 1 to 25 gives changedRow 1 and selectRow 2.
  e.changedRow = row;
  e.reordered = out.refill;
  // The row follows the point when the sort moved it.
  const double m = std::trunc(std::clamp(master, -2147483648.0, 2147483647.0));
  // Searching by master finds the right point because the store has just refused duplicates of it.
  for (int r = 0; r < static_cast<int>(points_.size()); ++r) {
    if (points_[static_cast<size_t>(r)].master == static_cast<int32_t>(m)) {
      e.selectRow = r;
      break;
    }
  }
  return e;
}

ListCtrlEx::RowEdit CamTable::EditSelectedRow(int row) {
  // Covers both no selection (-1) and the first point (0); EditRow itself does not exclude row 0.
  if (row <= 0) return Refused(CamMessage::NoSelection);
  return EditRow(row);
}

// Each callback that needs the table holds its own shared pointer, so the table lives as long as
// the rules do. The points are read at each call, so the list gets new contents after a load or a
// sort when it asks again.
ListCtrlEx::TableRules BindTableRules(std::shared_ptr<CamTable> table) {
  ListCtrlEx::TableRules r;
  r.rowCount = [table] { return static_cast<int>(table->Points().size()); };
  r.cellText = [table](int row, int col) { return CamCellText(table->Points(), row, col); };
  r.takesClicks = [](int row, int col) { return CamTable::TakesClicks(row, col); };
  r.endEdit = [table](int row, int col, const QString& text) { return table->EndEdit(row, col, text); };
  r.editRow = [table](int row) { return table->EditRow(row); };
  r.editSelectedRow = [table](int row) { return table->EditSelectedRow(row); };
  return r;
}

}  // namespace cam
