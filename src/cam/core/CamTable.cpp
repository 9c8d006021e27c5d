/*
 * Holds the editing rules of the cam table: which changes to a point are accepted, what is stored,
 * and what the list must redraw. Cell edits go through CamEndEdit and dialog edits through
 * StoreCamPoint; both truncate to 32 bits, refuse a master that another row holds and sort again
 * when the order breaks. CamTable wraps them with the points, the row ticks and the changed flag.
 * Ticks belong to row numbers, not points, so they are dropped whenever rows move. BindTableRules
 * exposes the table to the list control as callbacks.
 */
#include "cam/core/CamTable.h"

#include "comm/core/CommTexts.h"
#include "controls/core/TypedListRules.h"
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace cam {

using ListCtrlEx::IsNumericText;

// Compares the row with the others but not with itself, so a new master must already be stored in
// the row when this is called. A row outside the table has no duplicate.
bool CamDuplicateMaster(const std::vector<CamPoint>& pts, int row) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return false;
  const int32_t m = pts[static_cast<size_t>(row)].master;
  for (size_t i = 0; i < pts.size(); ++i)
    if (static_cast<int>(i) != row && pts[i].master == m) return true;
  return false;
}

// Equal neighbours count as in order, so duplicate masters alone do not cause a sort.
bool CamOutOfOrder(const std::vector<CamPoint>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (pts[i].master > pts[i + 1].master) return true;
  return false;
}

// Sorts just the first n points, with n clamped to the size of the table. The sort is stable, so
// points with equal masters keep their relative order.
void SortCamPointsByMaster(std::vector<CamPoint>& pts, int n) {
  const auto count = static_cast<std::ptrdiff_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(pts.size())));
  std::stable_sort(pts.begin(), pts.begin() + count,
                   [](const CamPoint& a, const CamPoint& b) { return a.master < b.master; });
}

// Column 0 is the row number counted from 1; it is computed here and not stored in the point.
QString CamCellText(const std::vector<CamPoint>& pts, int row, int col) {
  if (row < 0 || static_cast<size_t>(row) >= pts.size()) return {};
  const auto& p = pts[static_cast<size_t>(row)];
  switch (col) {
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
    case CamMessage::NoSelection: return commtext::kSelectRowToEdit.Zh();
    case CamMessage::RowLimit: return QStringLiteral("行数需介于1～450之间！");
    case CamMessage::NothingChecked: return commtext::kSelectRowsToDelete.Zh();
    case CamMessage::None: break;
  }
  return {};
}

namespace {
// NaN is handled first because clamping would let it through, and casting it or an out-of-range
// double to int32_t is undefined. The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  v = std::clamp(v, -2147483648.0, 2147483647.0);
  return static_cast<int32_t>(std::trunc(v));
}
QString StoredText(const std::vector<CamPoint>& pts, int row, int col) {
  if (col >= 0 && col <= 3) return CamCellText(pts, row, col);
  return QStringLiteral("0");
}
}  // namespace

// Applies one cell edit and reports the text the cell must show afterwards. The order of the tests
// decides which message appears: row limits first, then a negative master, then text that is no
// number, then a master already in use. A refused edit leaves the points as they were.
CamEditOutcome CamEndEdit(std::vector<CamPoint>& pts, int row, int col, const QString& edited) {
  CamEditOutcome out;
  QString t = edited;
  // Judged on the text as typed, before the value is limited to the 32-bit range below.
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
  // The first row takes no edits here: whatever was typed, the cell returns to "0" without a
  // message.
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
    // The new master is stored first because the duplicate test reads it from the row, and is put
    // back on a clash. With masters 0, 100, 200, typing 200.7 in row 1 truncates to 200, matches
    // row 2 and restores 100.
    const int32_t old = p.master;
    p.master = Truncate(v);
    if (CamDuplicateMaster(pts, row)) {
      p.master = old;
      out.cellText = QString::number(old);
      out.message = CamMessage::MasterUsed;
      return out;
    }
    out.modified = true;
    // Taken before the sort, because p refers to a place in the vector and may name another point
    // afterwards.
    out.cellText = QString::number(p.master);
    if (CamOutOfOrder(pts)) {
      SortCamPointsByMaster(pts, static_cast<int>(pts.size()));
      out.refill = true;
    }
    return out;
  }
  if (col == 2) p.slave = Truncate(v);
  if (col == 3) p.third = Truncate(v);
  // Only the slave and third columns store anything from here on; other columns just get their
  // text back.
  out.modified = col == 2 || col == 3;
  out.cellText = StoredText(pts, row, col);
  return out;
}

// Stores the values of the point dialog. The slave is written only after the master has been
// accepted, so a refusal changes neither. When refill is set, the point may no longer be at the
// row passed in.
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
  if (out.modified) changed_ = true;
  // Ticks are kept by row number; after a sort they would mark different points.
  if (out.refill) checked_.clear();
  return {out.cellText, CamMessageText(out.message), out.refill};
}

// Lets the dialog edit copies of the two values, so cancelling leaves the table untouched. The
// result has done set for any existing row, even after a cancel or a refusal; changedRow is filled
// only when the point was stored, and it is the row before any sort.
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
  changed_ = true;
  if (out.refill) checked_.clear();
  e.changedRow = row;
  e.reordered = out.refill;
  // The row follows the point when the sort moved it.
  const double m = std::trunc(std::clamp(master, -2147483648.0, 2147483647.0));
  // The master is truncated as in StoreCamPoint, which has just refused duplicates, so one row
  // matches. With masters 0, 100, 200, 300, changing 100 to 250 gives 0, 200, 250, 300 and selects
  // row 2.
  for (int r = 0; r < static_cast<int>(points_.size()); ++r) {
    if (points_[static_cast<size_t>(r)].master == static_cast<int32_t>(m)) {
      e.selectRow = r;
      break;
    }
  }
  return e;
}

ListCtrlEx::RowEdit CamTable::EditSelectedRow(int row) {
  // Covers both a negative row, meaning no selection, and the first row, which cannot be edited by
  // this route.
  if (row <= 0) return Refused(CamMessage::NoSelection);
  return EditRow(row);
}

void CamTable::Reset() { Load({CamPoint{}}); }

// Takes the points as they come, without sorting or checking them, so the caller must supply them
// in order. The loaded state counts as unchanged.
void CamTable::Load(std::vector<CamPoint> points) {
  points_ = std::move(points);
  checked_.clear();
  changed_ = false;
}

CamCommand CamTable::Append(int count) {
  CamCommand c;
  // Added in 64 bits so that a huge count cannot wrap past the limit. Nothing is added when the
  // total would exceed it.
  if (static_cast<int64_t>(points_.size()) + count > kMaxCamPoints) {
    c.message = CamMessage::RowLimit;
    return c;
  }
  if (count < 1) return c;
  // New points repeat the last master, which keeps the table in order without a sort. After a last
  // master of 300, two new rows both hold 300, 0, 0; curve generation refuses such duplicates
  // until they are edited.
  const int32_t master = points_.empty() ? 0 : points_.back().master;
  points_.insert(points_.end(), static_cast<std::size_t>(count), CamPoint{master, 0, 0});
  changed_ = true;
  c.done = true;
  c.selectRow = static_cast<int>(points_.size()) - 1;
  return c;
}

CamCommand CamTable::AddRow() { return Append(1); }
CamCommand CamTable::AddRows(int count) { return Append(count); }

// The tick list may be shorter than the table, for instance after rows were appended; rows beyond
// its end count as unticked.
bool CamTable::IsChecked(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < checked_.size() && checked_[static_cast<std::size_t>(row)];
}

void CamTable::SetChecked(int row, bool checked) {
  if (row < 0 || static_cast<std::size_t>(row) >= points_.size()) return;
  // The list grows only when a tick is set, with the rows in between left unticked.
  if (checked_.size() < points_.size()) checked_.resize(points_.size(), false);
  checked_[static_cast<std::size_t>(row)] = checked;
}

void CamTable::CheckAll(bool checked) { checked_.assign(points_.size(), checked); }

int CamTable::CheckedCount() const {
  int n = 0;
  for (std::size_t r = 0; r < points_.size(); ++r) n += IsChecked(static_cast<int>(r)) ? 1 : 0;
  return n;
}

CamCommand CamTable::DeleteCheckedRows() {
  CamCommand c;
  if (CheckedCount() == 0) {
    c.message = CamMessage::NothingChecked;
    return c;
  }
  std::vector<CamPoint> kept;
  kept.reserve(points_.size());
  // The first row is kept even when ticked. Ticks on rows 0 and 2 of four rows leave the old rows
  // 0, 1 and 3.
  for (std::size_t r = 0; r < points_.size(); ++r)
    if (r == 0 || !IsChecked(static_cast<int>(r))) kept.push_back(points_[r]);
  points_ = std::move(kept);
  checked_.clear();
  changed_ = true;
  c.done = true;
  return c;
}

msg::Bilingual CamRowLimitMessage(bool severalRows) {
  msg::Bilingual b = msg::MakeBilingual(QStringLiteral("行数需介于1～450之间！"),
                                        QStringLiteral("Line number should between 1～450!"));
  b.zhFlags = msg::kTaskModal | msg::kIconError;
  // For a single row, the English box keeps the flags MakeBilingual gave it.
  if (severalRows) b.enFlags = b.zhFlags;
  return b;
}

msg::Bilingual CamNothingCheckedMessage() {
  return msg::MakeBilingual(commtext::kSelectRowsToDelete.Zh(), commtext::kSelectRowsToDelete.En());
}

msg::Bilingual CamDeleteQuestion() {
  return msg::MakeBilingual(QStringLiteral("是否删除选中行"), QStringLiteral("Delete selected line or not?"), "提示",
                            msg::kTaskModal | msg::kIconWarning | msg::kYesNo);  // 0x2034
}

namespace {
// A text the point dialog takes as a number: digits with at most one "."
// and a "-" only in front, and at least one digit ("." and "-." are none).
bool EntryIsNumber(const QString& t) { return IsNumericText(t); }
}  // namespace

// Checks both texts of the point dialog and reports the first failure. The texts are judged before
// the ranges, so master "-5" with slave "abc" reports the slave as abnormal, not the master as
// negative. The reset flags name the field to be reset; empty texts and a lone "-" set neither.
CamEntry CheckCamPointEntry(const QString& masterText, const QString& slaveText) {
  CamEntry e;
  auto fail = [&e](CamEntryCheck c, bool master, bool slave) {
    e.check = c;
    e.resetMaster = master;
    e.resetSlave = slave;
    return e;
  };
  if (masterText.isEmpty()) return fail(CamEntryCheck::MasterEmpty, false, false);
  if (masterText == QLatin1String("-")) return fail(CamEntryCheck::MasterDash, false, false);
  if (!EntryIsNumber(masterText)) return fail(CamEntryCheck::MasterAbnormal, true, false);
  if (slaveText.isEmpty()) return fail(CamEntryCheck::SlaveEmpty, false, false);
  if (slaveText == QLatin1String("-")) return fail(CamEntryCheck::SlaveDash, false, false);
  if (!EntryIsNumber(slaveText)) return fail(CamEntryCheck::SlaveAbnormal, false, true);
  // Converted only once both texts are known to be numbers. The fraction stays in the result; it
  // is cut when the point is stored.
  e.master = TextToDouble(masterText);
  e.slave = TextToDouble(slaveText);
  if (e.master > 2147483647.0) return fail(CamEntryCheck::MasterTooLarge, true, false);
  if (e.master < 0) return fail(CamEntryCheck::MasterNegative, true, false);
  if (e.slave > 2147483647.0 || e.slave < -2147483648.0) return fail(CamEntryCheck::SlaveOutOfRange, false, true);
  return e;
}

msg::Bilingual CamEntryMessage(CamEntryCheck check) {
  // The English texts are decoded as UTF-8 because some contain the non-ASCII "～".
  auto b = [](const char16_t* zh, const char* en) {
    return msg::MakeBilingual(QString::fromUtf16(zh), QString::fromUtf8(en));
  };
  switch (check) {
    case CamEntryCheck::MasterEmpty:
      return b(u"主轴坐标不能为空，请输入数值！", "The principle axis value is empty, Please enter a number!");
    case CamEntryCheck::MasterDash:
      return b(u"主轴坐标不能为‘-’，请输入数值！", "The principle axis value can not be '-', Please enter a number!");
    case CamEntryCheck::MasterAbnormal:
      return b(u"主轴坐标数值输入异常，请重新输入！", "The principle axis value is abnormal, Please enter again!");
    case CamEntryCheck::SlaveEmpty:
      return b(u"从轴坐标不能为空，请输入数值！", "The auxiliary axis is empty. Please enter a number!");
    case CamEntryCheck::SlaveDash:
      return b(u"从轴坐标不能为‘-’，请输入数值！", "The auxiliary axis value can not be '-', Please enter a number!");
    case CamEntryCheck::SlaveAbnormal:
      return b(u"从轴坐标数值输入异常，请重新输入！", "The auxiliary axis value is abnormal, Please enter again!");
    case CamEntryCheck::MasterTooLarge:
      return b(u"主轴坐标需为小于2147483648的正整数，请重新输入！",
               "The range of principle axis value is 0～2147483648, Please enter again!");
    case CamEntryCheck::MasterNegative:
      return b(u"主轴坐标需为正整数，请重新输入！",
               "The range of principle axis value is 0～2147483648, Please enter again!");
    case CamEntryCheck::SlaveOutOfRange:
      return b(u"从轴坐标范围为-2147483648～2147483647，请重新输入！",
               "The range of auxiliary axis value is -2147483648～2147483647, Please enter again!");
    case CamEntryCheck::Ok: break;
  }
  return msg::MakeBilingual(QString(), QString());
}

// The callbacks share ownership of the table, so it lives as long as the rules do. Each call reads
// the current points, so a sort or a load needs no new binding.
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
