#include "controls/core/TypedCells.h"
#include "controls/core/TypedListRules.h"

#include <gtest/gtest.h>

namespace {

using namespace ListCtrlEx;

TEST(TypedListRules, DoubleClickDecisionByOwner) {
  using A = DblClickAction;
  auto in = [](int productLine, bool dtu, bool stick, int row, int col, bool inside, int type, int plcCount = 0,
               bool ro = false) {
    DblClickInput i;
    i.productLine = productLine;
    i.dtuListOpen = dtu;
    i.copyStickOpen = stick;
    i.row = row;
    i.col = col;
    i.inside = inside;
    i.cellType = type;
    i.plcItemCount = plcCount;
    i.plcReadOnly = ro;
    return i;
  };
  struct Case {
    const char* name;
    DblClickInput input;
    A want;
  } cases[] = {
      {"plc no column", in(2, false, false, 1, -1, false, 0, 5), A::EndQuietly},
      {"plc other column toggles", in(2, false, false, 1, 1, true, 4, 5), A::ToggleCheckCol0},
      {"plc row past the points", in(2, false, false, 5, 2, true, 4, 5), A::EndQuietly},
      {"plc disabled cell", in(2, false, false, 1, 2, false, 4, 5), A::HandBackNoRedraw},
      {"plc read-only point", in(2, false, false, 1, 2, true, 4, 5, true), A::EndQuietly},
      {"plc edits", in(2, false, false, 1, 2, true, 4, 5), A::OpenEditor},
      {"plc text column", in(2, false, false, 1, 2, true, 0, 5), A::HandBack},
      {"plc wins over dtu", in(2, true, true, 1, 2, true, 4, 5), A::OpenEditor},
      {"dtu row 0", in(0, true, false, 0, 1, true, 4), A::EndQuietly},
      {"dtu column 3", in(0, true, false, 2, 3, true, 4), A::EndQuietly},
      {"dtu selects", in(0, true, true, 2, 1, true, 4), A::SelectRowOnly},
      {"dtu outside", in(0, true, false, 2, 1, false, 4), A::HandBackNoRedraw},
      {"stick other column", in(0, false, true, 2, 1, true, 4), A::EndQuietly},
      {"stick servo value", in(0, false, true, 2, 2, true, 4), A::CopyStickServo},
      {"stick inverter value", in(1, false, true, 2, 2, true, 4), A::CopyStickGeneral},
      {"stick disabled", in(1, false, true, 2, 2, false, 4), A::HandBackNoRedraw},
      {"cam row 0", in(0, false, false, 0, 1, true, 4), A::EndQuietly},
      {"cam column 3", in(0, false, false, 4, 3, true, 4), A::EndQuietly},
      {"cam point", in(0, false, false, 4, 1, true, 4), A::CamEditPoint},
      {"cam text cell", in(0, false, false, 4, 1, true, 0), A::HandBack},
      {"cam outside", in(0, false, false, -1, -1, false, 0), A::HandBackNoRedraw},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideDoubleClick(c.input), c.want) << c.name;
}

TEST(TypedListRules, PlcValues) {
  struct Case {
    const char16_t* text;
    bool isFloat;
    const char16_t* want;
  } cases[] = {
      {u"70000", false, u"65535"},  {u"-40000", false, u"-32000"}, {u"00a12", false, u"12"},
      {u"", false, u"0"},           {u"-0", false, u"0"},          {u"12.9", false, u"12"},
      {u"-32000", false, u"-32000"}, {u"99999999999", false, u"65535"}, {u"--5", false, u"-5"},
      {u"12.5", true, u"12.5"},     {u"70000.5", true, u"65535"},  {u"-40000", true, u"-32000"},
      {u"", true, u"0"},            {u"1.2.3", true, u"1.2"},      {u"abc", true, u"0"},
      {u"-", true, u"0"},           {u"007.50", true, u"007.50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlcEditResult(QString::fromUtf16(c.text), c.isFloat), QString::fromUtf16(c.want))
        << QString::fromUtf16(c.text).toStdString() << (c.isFloat ? " float" : " int");
  EXPECT_TRUE(IsFloatDataType(QStringLiteral("浮点数")));
  EXPECT_TRUE(IsFloatDataType(QStringLiteral("Floating point number")));
  EXPECT_FALSE(IsFloatDataType(QStringLiteral("整数")));
  EXPECT_TRUE(IsReadOnlyAccess(QStringLiteral("只读")));
  EXPECT_TRUE(IsReadOnlyAccess(QStringLiteral("Read-only")));
  EXPECT_FALSE(IsReadOnlyAccess(QStringLiteral("读写")));
}

TEST(TypedListRules, NumericTexts) {
  for (const char* t : {"0", "12", "-5", "12.7", ".5", "-0.25", "5."}) EXPECT_TRUE(IsNumericText(t)) << t;
  for (const char* t : {"", "-", ".", "1.2.3", "1-2", "--5", "1e5", " 5", "abc"}) EXPECT_FALSE(IsNumericText(t)) << t;
  EXPECT_EQ(KeepNumericChars(QStringLiteral("a1-b.2中")), QStringLiteral("1-.2"));
}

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
  EXPECT_EQ(pts[440].master, 4405);
  EXPECT_EQ(pts[440].slave, 10);  // the slave moved with its master
  EXPECT_EQ(pts[5].master, 60);
  EXPECT_EQ(CamCellText(pts, 440, 0), QStringLiteral("441"));
}

TEST(CamTable, SortIsStableAndKeepsPointsAfterN) {
  std::vector<CamPoint> pts = {{0, 0, 0}, {30, 1, 0}, {10, 2, 0}, {10, 3, 0}, {5, 4, 0}, {1, 5, 0}};
  SortCamPointsByMaster(pts, 5);
  const std::vector<CamPoint> want = {{0, 0, 0}, {5, 4, 0}, {10, 2, 0}, {10, 3, 0}, {30, 1, 0}, {1, 5, 0}};
  EXPECT_EQ(pts, want);
  SortCamPointsByMaster(pts, 1000);  // more than there are: all of them
  EXPECT_FALSE(CamOutOfOrder(pts));
  EXPECT_EQ(pts.size(), 6u);
  SortCamPointsByMaster(pts, -3);
  EXPECT_EQ(pts.size(), 6u);
}

TEST(CamTable, StoreFromTheDialog) {
  auto pts = Ramp(6);
  auto out = StoreCamPoint(pts, 2, 40.0, 99.9);
  EXPECT_FALSE(out.stored);
  EXPECT_EQ(out.message, CamMessage::DialogMasterUsed);
  EXPECT_EQ(pts[2].master, 20);
  EXPECT_EQ(pts[2].slave, 4);
  out = StoreCamPoint(pts, 2, 45.6, 99.9);
  EXPECT_TRUE(out.stored);
  EXPECT_TRUE(out.refill);
  EXPECT_EQ(pts[4].master, 45);
  EXPECT_EQ(pts[4].slave, 99);
  EXPECT_FALSE(StoreCamPoint(pts, 6, 1, 1).stored);
  EXPECT_FALSE(StoreCamPoint(pts, -1, 1, 1).stored);
  EXPECT_EQ(CamMessageText(CamMessage::DialogMasterUsed), QStringLiteral("主轴已存在该坐标！"));
}

TEST(TypedCells, RecordsAppearOnFirstUse) {
  TypedCellMap m;
  CELLINFO* c = m.CellInfoAt(1, 2, 3, 4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(m.size(), 12u);  // the first access makes every cell of the list
  EXPECT_EQ(c->flags, CELL_ENABLED);
  EXPECT_EQ(c->image, -1);
  EXPECT_EQ(c->radioGroup, 2);
  EXPECT_EQ(c->progressMax, 100);
  EXPECT_NE(m.CellInfoAt(7, 1, 3, 4), nullptr);  // a later row: one more record
  EXPECT_EQ(m.size(), 13u);
  EXPECT_EQ(m.CellInfoAt(-1, 0, 3, 4), nullptr);
  EXPECT_EQ(m.ColumnType(9), CT_TEXT);
  m.SetColumnType(9, CT_EDIT);
  EXPECT_EQ(m.ColumnType(9), CT_EDIT);
}

TEST(TypedCells, DeletingARowKeepsTheOthersRecords) {
  TypedCellMap m;
  for (int r = 0; r < 5; ++r) m.CellInfoAt(r, 0, 5, 2)->flags = r;  // row r carries r
  m.CellInfoAt(3, 1, 5, 2)->flags |= CELL_CHECKED;
  m.DeleteRow(2);
  EXPECT_EQ(m.size(), 8u);
  EXPECT_EQ(m.Find(2, 0)->flags, 3u);  // former row 3
  EXPECT_TRUE(m.Find(2, 1)->checked());
  EXPECT_EQ(m.Find(3, 0)->flags, 4u);
  EXPECT_EQ(m.Find(4, 0), nullptr);
  m.InsertRow(1);
  EXPECT_EQ(m.Find(1, 0), nullptr);
  EXPECT_EQ(m.Find(3, 0)->flags, 3u);
}

TEST(TypedCells, ProgressFraction) {
  struct Case {
    int pos, max;
    double want;
  } cases[] = {{50, 100, 0.5}, {100, 100, 1.0}, {150, 100, 1.0}, {0, 100, 0.0}, {5, 0, 1.0}, {-1, 100, 1.0}, {0, 0, 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ProgressFraction(c.pos, c.max), c.want) << c.pos << "/" << c.max;
  EXPECT_EQ(ProgressText(0.256), QStringLiteral("25.60%"));
}

}  // namespace
