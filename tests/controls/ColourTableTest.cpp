/*
 * Checks the calculations behind the colour popup without creating a widget: the colour table, the
 * layout of cells and text boxes, hit testing, arrow-key moves and placement on the screen. The
 * grid has 8 columns and 5 rows, with an optional default box above it and an optional custom box
 * below it. Box numbers link the parts: hit testing and key moves return one, and ColourOfBox
 * turns it into a colour. Expected values are written out as numbers, so a change to a margin or
 * cell size shows up here.
 */
#include "controls/core/ColourTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ColourTable, FortyNamedColoursInCellOrder) {
  const auto& t = ColourTable();
  // An ASSERT, because the probes below index up to 39 and must not run on a shorter table.
  ASSERT_EQ(t.size(), 40u);
  struct Probe {
    int index;
    const char* name;
    int r, g, b;
  } probes[] = {{0, "Black", 0, 0, 0},          {1, "Brown", 165, 42, 0},      {9, "Orange", 255, 104, 32},
                {20, "Aqua", 127, 255, 212},    {27, "Bright green", 0, 255, 0}, {35, "Pale green ", 152, 251, 152},
                {37, "Pale blue", 104, 131, 139}, {39, "White", 255, 255, 255}};
  for (const auto& p : probes) {
    // The comparison is exact, including the space at the end of "Pale green ".
    EXPECT_STREQ(t[p.index].name, p.name);
    EXPECT_EQ(t[p.index].colour, MakeColorRef(p.r, p.g, p.b)) << p.name;
  }
  // Red goes in the low byte and blue in the high one: 0x44, 0x72, 0xD2 becomes 0xD27244.
  EXPECT_EQ(MakeColorRef(0x44, 0x72, 0xD2), 0xD27244u);
  std::set<std::string> names;
  for (const auto& e : t) names.insert(e.name);
  // A set drops duplicates, so 40 entries left means that no name occurs twice.
  EXPECT_EQ(names.size(), 40u);
}

TEST(ColourTable, LayoutWithoutTextsIsTheBareGrid) {
  const auto l = LayoutColourPopup(18, 2, std::nullopt, std::nullopt);
  // Width is 8 * 18 + 2 * 2 = 148 and height 5 * 18 + 2 * 2 = 94.
  EXPECT_EQ(l.size, QSize(148, 94));
  EXPECT_EQ(l.rows, 5);
  EXPECT_EQ(l.CellRect(0), QRect(2, 2, 18, 18));
  EXPECT_EQ(l.CellRect(9), QRect(20, 20, 18, 18));
  // Cell 39 is row 4, column 7: x = 2 + 7 * 18 = 128, y = 2 + 4 * 18 = 74.
  EXPECT_EQ(l.CellRect(39), QRect(128, 74, 18, 18));
  EXPECT_TRUE(l.CellRect(40).isNull());
}

TEST(ColourTable, LayoutWithBothBoxes) {
  // Texts of 60 x 14 and 90 x 14 pixels: text box height 14 + 8 + 2 = 24.
  const auto l = LayoutColourPopup(18, 2, QSize(60, 14), QSize(90, 14));
  EXPECT_EQ(l.defaultBox, QRect(QPoint(2, 2), QPoint(145, 27)));  // (m, m) to (width - m, 2m + h)
  EXPECT_EQ(l.gridTop, 28);                                       // box height + margin
  EXPECT_EQ(l.CellRect(0), QRect(2, 30, 18, 18));
  // Popup height: 94, + 26 + 4 for the default box = 124; the custom box
  // starts there, 26 high, and the popup grows by 30.
  EXPECT_EQ(l.customBox, QRect(QPoint(2, 124), QPoint(145, 149)));
  EXPECT_EQ(l.size, QSize(148, 154));
  // A wide text widens the popup.
  const auto wide = LayoutColourPopup(18, 2, QSize(200, 14), std::nullopt);
  // The text's 200 pixels plus a margin of 2 on both sides exceed the grid's 148.
  EXPECT_EQ(wide.size.width(), 204);
  EXPECT_EQ(wide.defaultBox.right(), 201);
  EXPECT_FALSE(wide.hasCustom);
}

TEST(ColourTable, PointsFindTheirBox) {
  const auto l = LayoutColourPopup(18, 2, QSize(60, 14), QSize(90, 14));
  EXPECT_EQ(ColourBoxAt(l, QPoint(10, 10)), kBoxDefault);
  EXPECT_EQ(ColourBoxAt(l, QPoint(10, 130)), kBoxCustom);
  EXPECT_EQ(ColourBoxAt(l, QPoint(3, 31)), 0);
  // The last pixel of the last cell, which covers 128 to 145 across and 102 to 119 down.
  EXPECT_EQ(ColourBoxAt(l, QPoint(145, 119)), 39);
  // Column (21 - 2) / 18 = 1 and row (49 - 30) / 18 = 1 give cell 1 * 8 + 1 = 9.
  EXPECT_EQ(ColourBoxAt(l, QPoint(21, 49)), 9);
  EXPECT_EQ(ColourBoxAt(l, QPoint(147, 40)), std::nullopt);  // right of the grid
  EXPECT_EQ(ColourBoxAt(l, QPoint(0, 0)), std::nullopt);      // on the margin
}

TEST(ColourTable, ChosenBoxOfTheStartingColour) {
  EXPECT_EQ(ChosenColourBox(MakeColorRef(255, 0, 0), true, true), 16);
  EXPECT_EQ(ChosenColourBox(CLR_DEFAULT, true, true), kBoxDefault);
  // With no default box, CLR_DEFAULT is treated like a colour outside the table and marks the
  // custom box.
  EXPECT_EQ(ChosenColourBox(CLR_DEFAULT, false, true), kBoxCustom);
  EXPECT_EQ(ChosenColourBox(MakeColorRef(1, 2, 3), true, true), kBoxCustom);
  EXPECT_EQ(ChosenColourBox(MakeColorRef(1, 2, 3), true, false), kBoxNone);
  EXPECT_EQ(ColourOfBox(13, 5), MakeColorRef(0, 0, 255));
  EXPECT_EQ(ColourOfBox(kBoxDefault, 5), CLR_DEFAULT);
  // The custom box has no fixed colour, so the second argument comes back.
  EXPECT_EQ(ColourOfBox(kBoxCustom, 5), 5u);
}

TEST(ColourTable, ArrowKeysWalkTheGridAndBoxes) {
  // Left and Right walk a ring of default box, cells 0 to 39 and custom box, skipping a box that
  // is absent. Up and Down move by 8; a step off the grid goes to the nearest box in ring order
  // and does not keep the column: 33 + 8 is past 39, so Down gives M, else D, else cell 0.
  const int D = kBoxDefault, M = kBoxCustom;
  struct Case {
    int from;
    ArrowKey key;
    bool hasD, hasM;
    int to;
  } cases[] = {
      {9, ArrowKey::Left, true, true, 8},    {8, ArrowKey::Left, true, true, 7},  // column 0: last cell of the row above
      {0, ArrowKey::Left, true, true, D},    {0, ArrowKey::Left, false, true, M}, {0, ArrowKey::Left, false, false, 39},
      {7, ArrowKey::Right, true, true, 8},   {39, ArrowKey::Right, true, true, M}, {39, ArrowKey::Right, true, false, D},
      {39, ArrowKey::Right, false, false, 0}, {12, ArrowKey::Up, true, true, 4},  {4, ArrowKey::Up, true, true, D},
      {4, ArrowKey::Up, false, true, M},     {4, ArrowKey::Up, false, false, 39}, {30, ArrowKey::Down, true, true, 38},
      {33, ArrowKey::Down, true, true, M},   {33, ArrowKey::Down, true, false, D}, {33, ArrowKey::Down, false, false, 0},
      {D, ArrowKey::Left, true, true, M},    {D, ArrowKey::Up, true, false, 39},  {D, ArrowKey::Right, true, true, 0},
      {D, ArrowKey::Down, true, true, 0},    {M, ArrowKey::Left, true, true, 39}, {M, ArrowKey::Up, true, true, 39},
      {M, ArrowKey::Right, true, true, D},   {M, ArrowKey::Down, false, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NavigateColourBox(c.from, c.key, c.hasD, c.hasM, kBoxNone), c.to)
        << c.from << " key " << static_cast<int>(c.key);
  // Nothing hot yet: the arrows start from the box of the current colour.
  EXPECT_EQ(NavigateColourBox(kBoxNone, ArrowKey::Down, true, true, 16), 16);
  // With no current box either, the walk starts at cell 0.
  EXPECT_EQ(NavigateColourBox(kBoxNone, ArrowKey::Down, true, true, kBoxNone), 0);
}

TEST(ColourTable, PopupStaysOnTheScreen) {
  // The picker at y = 700 ends at 721, and 721 + 154 passes 768, so the popup goes to 700 - 154 =
  // 546.
  const QRect screen(0, 0, 1024, 768);
  const QSize popup(148, 154);
  EXPECT_EQ(PlaceColourPopup(QRect(100, 100, 60, 21), popup, screen), QRect(QPoint(100, 121), popup));
  // Near the bottom: directly above the picker.
  EXPECT_EQ(PlaceColourPopup(QRect(100, 700, 60, 21), popup, screen), QRect(QPoint(100, 546), popup));
  // Past the right edge: moved left; past the left edge: moved right.
  EXPECT_EQ(PlaceColourPopup(QRect(1000, 100, 60, 21), popup, screen).right(), 1023);
  EXPECT_EQ(PlaceColourPopup(QRect(-30, 100, 60, 21), popup, screen).left(), 0);
}

}  // namespace
