/*
 * Checks the commands on a table of cam points and the validation of typed coordinates. Tests load
 * a known set of rows, run a command, then compare both the result it returns (done, message, row
 * to select) and the state it leaves: points, checks and changed flag. Most cases stand in tables,
 * with a text that identifies the failing one. The check of typed coordinates works on the two
 * texts alone and needs no table.
 */
#include "cam/core/CamTable.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"

#include <gtest/gtest.h>

namespace {

using namespace cam;

// Row i is {i * 10, i, i % 3}, so Rows(3) is {0, 0, 0}, {10, 1, 1}, {20, 2, 2}. The first row is
// the origin and the masters rise, so the rows left after a command can be recognised by value.
// Rows(0) is empty.
std::vector<CamPoint> Rows(int n) {
  std::vector<CamPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * 10, i, i % 3});
  return pts;
}

TEST(CamCommands, ANewTableHoldsTheOrigin) {
  CamTable t;
  // Rows, a check and the changed flag are all set first, so that Reset has each of them to clear.
  t.Points() = Rows(4);
  t.SetChecked(2, true);
  t.SetChanged(true);
  t.Reset();
  EXPECT_EQ(t.Points(), (std::vector<CamPoint>{{0, 0, 0}}));
  EXPECT_FALSE(t.Changed());
  EXPECT_EQ(t.CheckedCount(), 0);
}

TEST(CamCommands, AddingRowsUpToTheLimit) {
  struct Case {
    const char* what;
    int rows;
    int count;  // 0 and below for AddRows, -100 for AddRow
    bool done;
    CamMessage message;
    int rowsAfter;
    // Counted from 0: the last row after a successful command, or -1 when nothing is to be
    // selected.
    int selectRow;
  };
  // Marks the cases that call AddRow; any other count, the negative -3 included, goes to AddRows.
  constexpr int kOne = -100;
  // 450 rows are still allowed. A request that would go past that adds nothing at all: 449 and two
  // more stays at 449. A count of 0 or below is refused without a message.
  const Case cases[] = {
      {"one on the origin", 1, kOne, true, CamMessage::None, 2, 1},
      {"one on an empty table", 0, kOne, true, CamMessage::None, 1, 0},
      {"one to 450", 449, kOne, true, CamMessage::None, 450, 449},
      {"one past 450", 450, kOne, false, CamMessage::RowLimit, 450, -1},
      {"three", 4, 3, true, CamMessage::None, 7, 6},
      {"two past 450", 449, 2, false, CamMessage::RowLimit, 449, -1},
      {"450 at once", 0, 450, true, CamMessage::None, 450, 449},
      {"none", 5, 0, false, CamMessage::None, 5, -1},
      {"negative", 5, -3, false, CamMessage::None, 5, -1},
  };
  for (const Case& c : cases) {
    // A global, so it is cleared for each case; adding rows must mark only the table as changed,
    // not the project.
    g_ProjectModified = 0;
    CamTable t;
    t.Load(Rows(c.rows));
    const CamCommand r = c.count == kOne ? t.AddRow() : t.AddRows(c.count);
    EXPECT_EQ(r.done, c.done) << c.what;
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(r.selectRow, c.selectRow) << c.what;
    EXPECT_EQ(t.Changed(), c.done) << c.what;
    EXPECT_EQ(g_ProjectModified.load(), 0) << c.what;
    ASSERT_EQ(static_cast<int>(t.Points().size()), c.rowsAfter) << c.what;
    // New rows copy the last master before the command, slave and third 0.
    const int32_t lastMaster = c.rows > 0 ? (c.rows - 1) * 10 : 0;
    // Three rows added to four, whose last master is 30, must each be {30, 0, 0}. After a refused
    // command the range is empty and nothing is compared.
    for (int i = c.rows; i < c.rowsAfter; ++i)
      EXPECT_EQ(t.Points()[static_cast<std::size_t>(i)], (CamPoint{lastMaster, 0, 0})) << c.what << " row " << i;
  }
  EXPECT_EQ(CamMessageText(CamMessage::RowLimit), QStringLiteral("行数需介于1～450之间！"));
  EXPECT_EQ(CamRowLimitMessage(false).en, QStringLiteral("Line number should between 1～450!"));
  EXPECT_EQ(CamRowLimitMessage(false).zhFlags, 0x2010u);
  EXPECT_EQ(CamRowLimitMessage(false).enFlags, 0x2040u);
  EXPECT_EQ(CamRowLimitMessage(true).enFlags, 0x2010u);
}

TEST(CamCommands, DeletingCheckedRows) {
  using P = std::vector<CamPoint>;
  struct Case {
    const char* what;
    std::vector<int> checked;
    bool done;
    P after;
  };
  // The origin can be checked but isn't deleted. Checking it alone still counts as done and marks
  // the table changed, though the rows stay the same; together with the last row, only the last
  // one goes.
  const Case cases[] = {
      {"rows 2 and 4 of five", {1, 3}, true, P{{0, 0, 0}, {20, 2, 2}, {40, 4, 1}}},
      {"only the origin", {0}, true, Rows(5)},
      {"the origin and the last", {0, 4}, true, Rows(4)},
      {"none", {}, false, Rows(5)},
  };
  for (const Case& c : cases) {
    CamTable t;
    t.Load(Rows(5));
    for (int r : c.checked) t.SetChecked(r, true);
    const CamCommand r = t.DeleteCheckedRows();
    EXPECT_EQ(r.done, c.done) << c.what;
    EXPECT_EQ(r.message, c.done ? CamMessage::None : CamMessage::NothingChecked) << c.what;
    EXPECT_EQ(r.selectRow, -1) << c.what;  // the current row stays as it was
    EXPECT_EQ(t.Points(), c.after) << c.what;
    EXPECT_EQ(t.Changed(), c.done) << c.what;
    EXPECT_EQ(t.CheckedCount(), 0) << c.what;
    // Column 0 shows the position counted from 1, so the numbers close up after a deletion.
    for (int row = 0; row < static_cast<int>(t.Points().size()); ++row)
      EXPECT_EQ(CamCellText(t.Points(), row, 0), QString::number(row + 1)) << c.what;
  }
  CamTable all;
  all.Load(Rows(6));
  // Even with all six rows checked the origin is kept, so the table never ends up empty this way.
  all.CheckAll(true);
  EXPECT_EQ(all.CheckedCount(), 6);
  EXPECT_FALSE(all.Changed());  // checking is no change
  all.DeleteCheckedRows();
  EXPECT_EQ(all.Points(), (P{{0, 0, 0}}));
  EXPECT_EQ(CamNothingCheckedMessage().en, QStringLiteral("Select the line need to delete!"));
  EXPECT_EQ(CamDeleteQuestion().zh, QStringLiteral("是否删除选中行"));
  EXPECT_EQ(CamDeleteQuestion().zhFlags, 0x2034u);
}

TEST(CamCommands, ChecksFollowTheRows) {
  CamTable t;
  t.Load(Rows(5));
  t.SetChecked(4, true);
  // Rows outside 0 to 4 are ignored, so the count below stays at 1.
  t.SetChecked(9, true);   // no such row
  t.SetChecked(-1, true);
  EXPECT_TRUE(t.IsChecked(4));
  EXPECT_FALSE(t.IsChecked(9));
  EXPECT_EQ(t.CheckedCount(), 1);
  t.AddRow();
  // An added row starts unchecked, and the check on row 4 is kept.
  EXPECT_FALSE(t.IsChecked(5));
  t.SetChecked(5, true);
  EXPECT_EQ(t.CheckedCount(), 2);
  t.CheckAll(false);
  EXPECT_EQ(t.CheckedCount(), 0);
  // A store that resorts the table rebuilds the rows and clears every check.
  t.CheckAll(true);
  // Stands in for the dialog: it gets master and slave by reference and returns true to accept
  // them. Row 3 goes from master 30 to 5, which belongs between 0 and 10, so the store has to
  // sort.
  t.pointDialog = [](double& m, double&) {
    m = 5;
    return true;
  };
  const auto e = t.EditRow(3);
  EXPECT_TRUE(e.reordered);
  EXPECT_EQ(t.CheckedCount(), 0);
}

TEST(CamCommands, PointDialogChecksInOrder) {
  struct Case {
    const char* master;
    const char* slave;
    CamEntryCheck check;
    bool resetMaster, resetSlave;
  };
  using C = CamEntryCheck;
  // The first failing check wins: the master's text, the slave's text, then the master's range and
  // the slave's range. So "-1" with "9999999999" reports the master. An empty field or a lone dash
  // resets nothing; an abnormal or out of range value resets its own field only.
  const Case cases[] = {
      {"2147483647", "0", C::Ok, false, false},
      {"0", "-2147483648", C::Ok, false, false},
      {"12.5", "2147483647", C::Ok, false, false},
      {"", "x", C::MasterEmpty, false, false},
      {"-", "", C::MasterDash, false, false},
      {"1-2", "", C::MasterAbnormal, true, false},
      {".", "0", C::MasterAbnormal, true, false},
      {"-.", "0", C::MasterAbnormal, true, false},
      {"1..2", "0", C::MasterAbnormal, true, false},
      {"5", "", C::SlaveEmpty, false, false},
      {"5", "-", C::SlaveDash, false, false},
      {"5", "-.", C::SlaveAbnormal, false, true},
      {"5", "3a", C::SlaveAbnormal, false, true},
      {"2147483648", "x", C::SlaveAbnormal, false, true},  // both texts are checked before the ranges
      {"2147483648", "0", C::MasterTooLarge, true, false},
      {"-1", "0", C::MasterNegative, true, false},
      {"-1", "9999999999", C::MasterNegative, true, false},
      {"5", "2147483648", C::SlaveOutOfRange, false, true},
      {"5", "-2147483649", C::SlaveOutOfRange, false, true},
  };
  for (const Case& c : cases) {
    const CamEntry e = CheckCamPointEntry(QString::fromUtf8(c.master), QString::fromUtf8(c.slave));
    EXPECT_EQ(e.check, c.check) << c.master << " / " << c.slave;
    EXPECT_EQ(e.resetMaster, c.resetMaster) << c.master << " / " << c.slave;
    EXPECT_EQ(e.resetSlave, c.resetSlave) << c.master << " / " << c.slave;
  }
  // An accepted entry also carries the parsed numbers, fractions included.
  const CamEntry ok = CheckCamPointEntry(QStringLiteral("12.5"), QStringLiteral("-7"));
  EXPECT_DOUBLE_EQ(ok.master, 12.5);
  EXPECT_DOUBLE_EQ(ok.slave, -7);
  struct Text {
    C check;
    const char16_t* zh;
  };
  const Text texts[] = {
      {C::MasterEmpty, u"主轴坐标不能为空，请输入数值！"},
      {C::MasterDash, u"主轴坐标不能为‘-’，请输入数值！"},
      {C::MasterAbnormal, u"主轴坐标数值输入异常，请重新输入！"},
      {C::SlaveEmpty, u"从轴坐标不能为空，请输入数值！"},
      {C::SlaveDash, u"从轴坐标不能为‘-’，请输入数值！"},
      {C::SlaveAbnormal, u"从轴坐标数值输入异常，请重新输入！"},
      {C::MasterTooLarge, u"主轴坐标需为小于2147483648的正整数，请重新输入！"},
      {C::MasterNegative, u"主轴坐标需为正整数，请重新输入！"},
      {C::SlaveOutOfRange, u"从轴坐标范围为-2147483648～2147483647，请重新输入！"},
      {C::Ok, u""},
  };
  // Ok has an empty message, so the texts can be looked up for any result.
  for (const Text& t : texts) EXPECT_EQ(CamEntryMessage(t.check).zh, QString::fromUtf16(t.zh));
  EXPECT_EQ(CamEntryMessage(C::MasterNegative).en,
            QStringLiteral("The range of principle axis value is 0～2147483648, Please enter again!"));
}

}  // namespace
