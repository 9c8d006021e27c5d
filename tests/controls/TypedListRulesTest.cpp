/*
 * Checks the rules behind typed list cells without a widget: what a double click leads to, how
 * edited text becomes a number in range, and how per-cell records follow their rows. The rule
 * tests run tables of inputs and expected results. The record tests use a TypedCellMap, where
 * CellInfoAt creates records and Find just looks them up.
 */
#include "controls/core/TypedCells.h"
#include "controls/core/TypedListRules.h"

#include <gtest/gtest.h>

namespace {

using namespace ListCtrlEx;

// Row rules are judged before a table, and a table before a plain list. Under row rules column 2
// is the one that acts, so column 1 or -1 ends quietly, even when the click is not inside a cell.
TEST(TypedListRules, DoubleClickDecisionByOwner) {
  using A = DblClickAction;
  auto in = [](bool stick, int row, int col, bool inside, int type, bool table = false, bool takesClick = true) {
    DblClickInput i;
    i.rowRules = stick;
    i.row = row;
    i.col = col;
    i.inside = inside;
    i.cellType = type;
    i.table = table;
    i.takesClick = takesClick;
    return i;
  };
  struct Case {
    const char* name;
    DblClickInput input;
    A want;
  } cases[] = {
      {"stick other column", in(true, 2, 1, true, 4), A::EndQuietly},
      {"stick no column", in(true, 2, -1, false, 0), A::EndQuietly},
      {"stick value", in(true, 2, 2, true, 4), A::OwnerRowRules},
      {"stick text value", in(true, 2, 2, true, 0), A::OwnerRowRules},
      {"stick disabled", in(true, 2, 2, false, 4), A::HandBackNoRedraw},
      {"table cell without clicks", in(false, 0, 1, true, 4, true, false), A::EndQuietly},
      {"table row", in(false, 4, 1, true, 4, true), A::OwnerEditRow},
      {"table text cell", in(false, 4, 1, true, 0, true), A::HandBack},
      {"table outside", in(false, -1, -1, false, 0, true), A::HandBackNoRedraw},
      {"stick wins over a table", in(true, 2, 2, true, 4, true), A::OwnerRowRules},
      {"plain list edit cell", in(false, 0, 1, true, 4), A::HandBack},
      {"plain list row 0 column 3", in(false, 0, 3, true, 4), A::HandBack},
      {"plain list outside", in(false, -1, -1, false, 0), A::HandBackNoRedraw},
  };
  for (const auto& c : cases) EXPECT_EQ(DecideDoubleClick(c.input), c.want) << c.name;
}

// Both rules clamp to -32000..65535 and turn text without a number into 0. IntegerRule drops the
// fraction (12.9 gives 12), while FloatRule leaves text in range as typed, so 007.50 keeps its
// zeros.
TEST(TypedListRules, FloatAndIntegerRulesOfFilteredTexts) {
  struct Case {
    const char16_t* text;
    bool isFloat;
    const char16_t* want;
  } cases[] = {
      {u"70000", false, u"65535"},  {u"-40000", false, u"-32000"}, {u"12", false, u"12"},
      {u"", false, u"0"},           {u"-0", false, u"0"},          {u"12.9", false, u"12"},
      {u"-32000", false, u"-32000"}, {u"99999999999", false, u"65535"},
      {u"12.5", true, u"12.5"},     {u"70000.5", true, u"65535"},  {u"-40000", true, u"-32000"},
      {u"", true, u"0"},            {u"1.2.3", true, u"1.2"},      {u"-", true, u"0"},
      {u"007.50", true, u"007.50"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(c.isFloat ? FloatRule(text) : IntegerRule(text), QString::fromUtf16(c.want))
        << text.toStdString() << (c.isFloat ? " float" : " int");
  }
}

TEST(TypedListRules, NumericTexts) {
  for (const char* t : {"0", "12", "-5", "12.7", ".5", "-0.25", "5."}) EXPECT_TRUE(IsNumericText(t)) << t;
  for (const char* t : {"", "-", ".", "1.2.3", "1-2", "--5", "1e5", " 5", "abc"}) EXPECT_FALSE(IsNumericText(t)) << t;
  // The filter keeps the order of the characters and does not check their form, so its result need
  // not be a number.
  EXPECT_EQ(KeepNumericChars(QStringLiteral("a1-b.2中")), QStringLiteral("1-.2"));
}

TEST(TypedCells, RecordsAppearOnFirstUse) {
  TypedCellMap m;
  CELLINFO* c = m.CellInfoAt(1, 2, 3, 4);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(m.size(), 12u);  // the first access makes every cell of the list
  EXPECT_EQ(c->flags, CELL_ENABLED);
  EXPECT_EQ(c->image, -1);
  // The default group is the cell's column here, so radio cells below each other start out in one
  // group.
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
  // The row number replaces the default flags, so a record can be recognised after it has moved.
  for (int r = 0; r < 5; ++r) m.CellInfoAt(r, 0, 5, 2)->flags = r;  // row r carries r
  m.CellInfoAt(3, 1, 5, 2)->flags |= CELL_CHECKED;
  m.DeleteRow(2);
  EXPECT_EQ(m.size(), 8u);
  EXPECT_EQ(m.Find(2, 0)->flags, 3u);  // former row 3
  EXPECT_TRUE(m.Find(2, 1)->checked());
  EXPECT_EQ(m.Find(3, 0)->flags, 4u);
  EXPECT_EQ(m.Find(4, 0), nullptr);
  // Rows from 1 on move down without a record for the new row: flags 3 goes from row 2 to row 3.
  m.InsertRow(1);
  EXPECT_EQ(m.Find(1, 0), nullptr);
  EXPECT_EQ(m.Find(3, 0)->flags, 3u);
}

TEST(TypedCells, ProgressFraction) {
  // A maximum of 0 or a negative position counts as full: 5/0 and -1/100 both give 1.0.
  struct Case {
    int pos, max;
    double want;
  } cases[] = {{50, 100, 0.5}, {100, 100, 1.0}, {150, 100, 1.0}, {0, 100, 0.0}, {5, 0, 1.0}, {-1, 100, 1.0}, {0, 0, 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ProgressFraction(c.pos, c.max), c.want) << c.pos << "/" << c.max;
  EXPECT_EQ(ProgressText(0.256), QStringLiteral("25.60%"));
}

}  // namespace
