// The oscilloscope's measuring cursors: a press takes the grip under it
// only while the cursors are on, a drag moves only the cursor held (time
// cursors by the horizontal move, value cursors by the vertical one) within
// the plot, and a release lets go.
#include "scope/model/OscCursors.h"

#include <gtest/gtest.h>

namespace {

using namespace scope;

// The grip's top left corner, the point a press takes it at.
std::pair<int, int> CursorGripCorner(const PixelRect& r) { return {r.left, r.top}; }

TEST(OscCursorsTest, DragMovesTheHeldCursorWithinThePlot) {
  // Switched on, the cursors stand at 764, 794 (time) and 352, 382 (value).
  struct Case {
    const char* what;
    PixelRect grip;
    float dx, dy;
    Cursors after;
  } cases[] = {
      {"time 1 stops at the right edge", TimeCursorGrip(764), 100, 7, {814, 794, 352, 382, true}},
      {"time 2 stops at the left edge", TimeCursorGrip(794), -1000, 0, {764, 63, 352, 382, true}},
      {"value 1 stops at the bottom", ValueCursorGrip(352), 0, 200, {764, 794, 432, 382, true}},
      {"value 2 moves up", ValueCursorGrip(382), 30, -5, {764, 794, 352, 377, true}},
      {"value 1 ignores a horizontal move", ValueCursorGrip(352), 50, 0, {764, 794, 352, 382, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OscCursors cursors;
    cursors.Toggle();
    const auto [x, y] = CursorGripCorner(c.grip);
    cursors.Grab(x, y);
    EXPECT_NE(cursors.held(), 0);
    EXPECT_TRUE(cursors.Drag(c.dx, c.dy));
    const Cursors& p = cursors.positions();
    EXPECT_FLOAT_EQ(p.time1X, c.after.time1X);
    EXPECT_FLOAT_EQ(p.time2X, c.after.time2X);
    EXPECT_FLOAT_EQ(p.value1Y, c.after.value1Y);
    EXPECT_FLOAT_EQ(p.value2Y, c.after.value2Y);

    // Let go: the next move leaves the cursors where they are.
    cursors.Release();
    EXPECT_FALSE(cursors.Drag(c.dx + 10, c.dy + 10));
    EXPECT_FLOAT_EQ(cursors.positions().time1X, c.after.time1X);
    EXPECT_FLOAT_EQ(cursors.positions().value1Y, c.after.value1Y);
  }
}

// Off, a press on where a grip stands takes nothing; off again after being
// on, the cursors are hidden and their readouts off.
TEST(OscCursorsTest, OffTakesNoGrip) {
  OscCursors cursors;
  const auto [x, y] = CursorGripCorner(TimeCursorGrip(764));
  cursors.Grab(x, y);
  EXPECT_EQ(cursors.held(), 0);
  EXPECT_FALSE(cursors.Drag(10, 10));

  cursors.Toggle();
  EXPECT_TRUE(cursors.on());
  EXPECT_FALSE(cursors.timeReadoutOff());
  EXPECT_FALSE(cursors.valueReadoutOff());
  cursors.Toggle();
  EXPECT_FALSE(cursors.on());
  EXPECT_TRUE(cursors.timeReadoutOff());
  EXPECT_TRUE(cursors.valueReadoutOff());
  cursors.Grab(x, y);
  EXPECT_EQ(cursors.held(), 0);
  EXPECT_FLOAT_EQ(cursors.positions().time1X, kHiddenTimeCursorX);
}

}  // namespace
