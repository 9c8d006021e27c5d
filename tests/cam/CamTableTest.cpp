/*
 * Exercises the editing rules of the cam point table, first as free functions on a plain vector
 * and then through CamTable. CamEndEdit and StoreCamPoint check a new master or slave, change the
 * point and re-sort when the order breaks. CamTable wraps them, turns message codes into text and
 * keeps its own changed flag. Edits by row go through the pointDialog callback, which the owner
 * has to set. Row 0 is the fixed start of the cam and does not take edits.
 */
#include "cam/core/CamTable.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"

#include <gtest/gtest.h>

namespace {

using namespace cam;

// Row i holds master 10 * i and slave 2 * i with the default step, so row 3 is 30 and 6 in the
// cases below.
std::vector<CamPoint> Ramp(int n, int step = 10) {
  std::vector<CamPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({i * step, i * 2, 0});
  return pts;
}

TEST(CamTable, EditsOfMastersAndSlaves) {
  struct Case {
    const char* name;
    int row, col;
    const char16_t* text;
    QString cell;
    CamMessage message;
    bool modified;
    int32_t master, slave;  // of the row afterwards
  } cases[] = {
      {"master used by row 1", 3, 1, u"10", "30", CamMessage::MasterUsed, false, 30, 6},
      {"negative master", 3, 1, u"-5", "30", CamMessage::NegativeMaster, false, 30, 6},
      {"not a number", 3, 1, u"1.2.3", "30", CamMessage::NotANumber, false, 30, 6},
      {"empty master", 3, 1, u"", "30", CamMessage::NotANumber, false, 30, 6},
      {"new master in place", 3, 1, u"35", "35", CamMessage::None, true, 35, 6},
      {"fractional master", 3, 1, u"35.9", "35", CamMessage::None, true, 35, 6},
      {"fractional slave", 3, 2, u"12.7", "12", CamMessage::None, true, 30, 12},
      {"huge slave", 3, 2, u"99999999999", "2147483647", CamMessage::None, true, 30, 2147483647},
      {"huge negative slave", 3, 2, u"-99999999999", "-2147483648", CamMessage::None, true, 30, INT32_MIN},
      {"slave not a number", 3, 2, u"x", "6", CamMessage::NotANumber, false, 30, 6},
      {"row 0 is fixed", 0, 2, u"55", "0", CamMessage::None, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto pts = Ramp(6);
    const auto out = CamEndEdit(pts, c.row, c.col, QString::fromUtf16(c.text));
    EXPECT_EQ(out.cellText, c.cell) << c.name;
    EXPECT_EQ(out.message, c.message) << c.name;
    EXPECT_EQ(out.modified, c.modified) << c.name;
    EXPECT_FALSE(out.refill) << c.name;
    EXPECT_EQ(pts[static_cast<size_t>(c.row)].master, c.master) << c.name;
    EXPECT_EQ(pts[static_cast<size_t>(c.row)].slave, c.slave) << c.name;
  }
  EXPECT_EQ(CamMessageText(CamMessage::MasterUsed), QStringLiteral("主轴已存在该坐标，请重新输入！"));
  EXPECT_EQ(CamMessageText(CamMessage::NegativeMaster), QStringLiteral("主轴坐标需为正整数，请重新输入！"));
  EXPECT_EQ(CamMessageText(CamMessage::NotANumber), QStringLiteral("请输入有效数字！"));
}

TEST(CamTable, DuplicateFarDownALongTableIsFound) {
  auto pts = Ramp(kMaxCamPoints);
  // Row 3 and row 440 are far apart, so a search among the neighbours or the first rows would not
  // find the clash.
  const auto out = CamEndEdit(pts, 3, 1, QStringLiteral("4400"));  // the master of row 440
  EXPECT_EQ(out.message, CamMessage::MasterUsed);
  EXPECT_EQ(pts[3].master, 30);
}

TEST(CamTable, MovingAMasterPastItsNeighboursResorts) {
  auto pts = Ramp(kMaxCamPoints);
  const auto out = CamEndEdit(pts, 5, 1, QStringLiteral("4405"));  // between rows 440 and 441
  EXPECT_TRUE(out.refill);
  EXPECT_TRUE(out.modified);
  EXPECT_FALSE(CamOutOfOrder(pts));
  // Rows 6 to 440 each move up by one when the point leaves row 5. The point therefore lands at
  // index 440, and row 5 now holds master 60.
  EXPECT_EQ(pts[440].master, 4405);
  EXPECT_EQ(pts[440].slave, 10);  // the slave moved with its master
  EXPECT_EQ(pts[5].master, 60);
  // Column 0 shows the row number counted from 1.
  EXPECT_EQ(CamCellText(pts, 440, 0), QStringLiteral("441"));
}

TEST(CamTable, SortIsStableAndKeepsPointsAfterN) {
  // The sort covers the first five points, so the last one keeps its place although its master 1
  // is smaller. The two points at master 10 must stay in the order of their slaves, 2 before 3.
  std::vector<CamPoint> pts = {{0, 0, 0}, {30, 1, 0}, {10, 2, 0}, {10, 3, 0}, {5, 4, 0}, {1, 5, 0}};
  SortCamPointsByMaster(pts, 5);
  const std::vector<CamPoint> want = {{0, 0, 0}, {5, 4, 0}, {10, 2, 0}, {10, 3, 0}, {30, 1, 0}, {1, 5, 0}};
  EXPECT_EQ(pts, want);
  SortCamPointsByMaster(pts, 1000);  // more than there are: all of them
  EXPECT_FALSE(CamOutOfOrder(pts));
  EXPECT_EQ(pts.size(), 6u);
  // A negative count must leave the size alone instead of being turned into a huge unsigned
  // number.
  SortCamPointsByMaster(pts, -3);
  EXPECT_EQ(pts.size(), 6u);
}

TEST(CamTable, StoreFromTheDialog) {
  auto pts = Ramp(6);
  // Master 40 belongs to row 4. The refusal must also keep the slave, although 99.9 would have
  // been a valid one.
  auto out = StoreCamPoint(pts, 2, 40.0, 99.9);
  EXPECT_FALSE(out.stored);
  EXPECT_EQ(out.message, CamMessage::DialogMasterUsed);
  EXPECT_EQ(pts[2].master, 20);
  EXPECT_EQ(pts[2].slave, 4);
  out = StoreCamPoint(pts, 2, 45.6, 99.9);
  EXPECT_TRUE(out.stored);
  EXPECT_TRUE(out.refill);
  // 45.6 is cut to 45 and 99.9 to 99. The masters are then 0, 10, 30, 40, 45, 50, which puts the
  // point at index 4.
  EXPECT_EQ(pts[4].master, 45);
  EXPECT_EQ(pts[4].slave, 99);
  EXPECT_FALSE(StoreCamPoint(pts, 6, 1, 1).stored);
  EXPECT_FALSE(StoreCamPoint(pts, -1, 1, 1).stored);
  EXPECT_EQ(CamMessageText(CamMessage::DialogMasterUsed), QStringLiteral("主轴已存在该坐标！"));
}

TEST(CamTable, TableEditsMarkTheTableNotTheProjectAndTellTheList) {
  // The flag is global and shared between tests, so it is cleared before the table is touched.
  g_ProjectModified = 0;
  CamTable table;
  table.Points() = Ramp(6);
  auto edit = table.EndEdit(3, 1, QStringLiteral("10"));
  EXPECT_EQ(edit.cellText, QStringLiteral("30"));
  EXPECT_EQ(edit.message, QStringLiteral("主轴已存在该坐标，请重新输入！"));
  EXPECT_FALSE(table.Changed());
  edit = table.EndEdit(3, 1, QStringLiteral("75"));
  EXPECT_TRUE(edit.message.isEmpty());
  EXPECT_TRUE(edit.reordered);
  EXPECT_TRUE(table.Changed());
  // The table is no part of the project: the project's flag stays as it was.
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST(CamTable, RowEditsThroughTheOwnersDialog) {
  g_ProjectModified = 0;
  CamTable table;
  table.Points() = Ramp(6);
  // No dialog, or a cancelled one: the row is only selected.
  auto e = table.EditRow(2);
  // done means that the row has a point behind it, not that something was stored; changedRow tells
  // that, with -1 for no change.
  EXPECT_TRUE(e.done);
  EXPECT_EQ(e.selectRow, 2);
  EXPECT_EQ(e.changedRow, -1);
  EXPECT_FALSE(table.EditRow(6).done);  // no point behind the row
  double seen = -1;
  // The callback's parameters go both ways: they arrive holding the current point and leave
  // holding the entered one. Returning true accepts the values.
  table.pointDialog = [&](double& m, double& s) {
    seen = m;
    m = 45.9;
    s = -7.5;
    return true;
  };
  e = table.EditRow(2);
  EXPECT_DOUBLE_EQ(seen, 20.0);
  EXPECT_EQ(e.changedRow, 2);
  EXPECT_TRUE(e.reordered);
  EXPECT_EQ(e.selectRow, 4);  // where the point went
  EXPECT_EQ(table.Points()[4], (CamPoint{45, -7, 0}));
  EXPECT_TRUE(table.Changed());
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // Clears the mark left by the edit above, so that the check after the refused edit means
  // something.
  table.SetChanged(false);
  table.pointDialog = [](double& m, double&) {
    m = 10;
    return true;
  };
  e = table.EditRow(4);
  EXPECT_EQ(e.message, QStringLiteral("主轴已存在该坐标！"));
  EXPECT_EQ(e.changedRow, -1);
  EXPECT_EQ(e.selectRow, 4);
  EXPECT_FALSE(table.Changed());
  // The edit command needs a selected row past the first point.
  for (int row : {-1, 0}) {
    e = table.EditSelectedRow(row);
    EXPECT_FALSE(e.done) << row;
    EXPECT_EQ(e.message, QStringLiteral("请选中待编辑数据！")) << row;
  }
  EXPECT_TRUE(table.EditSelectedRow(3).done);
  // Clicks are refused on the fixed first row and in column 3, but taken on a slave cell further
  // down.
  EXPECT_FALSE(CamTable::TakesClicks(0, 1));
  EXPECT_FALSE(CamTable::TakesClicks(2, 3));
  EXPECT_TRUE(CamTable::TakesClicks(2, 2));
}

}  // namespace
