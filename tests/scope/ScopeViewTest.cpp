/*
 * Checks the free functions behind the scope's picture with fixed numbers: zoom, trace rows,
 * cursors, sweep shifts, hit tests and readout texts. No sample store, window or thread takes
 * part. State lives in small structs such as ZoomState, Cursors and ShiftState, which each test
 * builds for itself and passes in, so the tests can run in any order. Within a test the order
 * counts, since a zoom step works on what the step before it left behind. Plot coordinates are
 * pixels with y growing downwards, and a division is 25 pixels high.
 */
#include "scope/core/ScopeView.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scope;

namespace {

// Index 13 is the last entry of the scale table and 0 the first. A step past either end returns
// the same index, so the result can index the table without a further check.
TEST(ScopeView, ScaleIndexStepsStayInTheTable) {
  EXPECT_EQ(StepScaleIndex(13, +1), 13);
  EXPECT_EQ(StepScaleIndex(0, -1), 0);
  EXPECT_EQ(StepScaleIndex(5, +1), 6);
  EXPECT_EQ(StepScaleIndex(5, -1), 4);
  EXPECT_EQ(kScaleTable[13], 2000.0f);
}

// A refused step returns false, which is what ends the counting loop below.
TEST(ScopeView, ZoomInMultipliesByNineTenthsUntilBelowOneHundredth) {
  ZoomState z;
  ASSERT_TRUE(ZoomStep(z, 1, 0, ZoomDirection::In));
  EXPECT_TRUE(z.zoomed);
  EXPECT_EQ(z.channel, 1);
  // Exact equality holds because the expectation repeats the same single-precision products in the
  // same order. Computing the scale another way, say with a power function, could differ in the
  // last bit and fail here.
  EXPECT_EQ(z.scale[0], 0.1f * 0.9f);
  EXPECT_EQ(z.prevScale[0], 0.1f);
  ASSERT_TRUE(ZoomStep(z, 1, 0, ZoomDirection::In));
  EXPECT_EQ(z.scale[0], 0.1f * 0.9f * 0.9f);
  // Starts at 2 because two steps were already taken above; the loop adds only the further
  // accepted ones.
  int steps = 2;
  while (ZoomStep(z, 1, 0, ZoomDirection::In)) ++steps;
  EXPECT_EQ(steps, 21);  // 0.1 x 0.9^21 = 0.0109; the 22nd step would give 0.0098
  EXPECT_GE(z.scale[0], 0.01f);
  EXPECT_LT(z.scale[0] * 0.9f, 0.01f);
  EXPECT_EQ(z.prevScale[0], z.scale[0]);  // the refused step leaves previous = current
  // Other scale indexes are untouched.
  EXPECT_EQ(z.scale[1], kScaleTable[1]);
}

// Changing the zoomed channel discards the whole earlier zoom, both the offset and the changed
// scales.
TEST(ScopeView, ZoomOutStopsAt2000AndANewChannelStartsAfresh) {
  ZoomState z;
  EXPECT_FALSE(ZoomStep(z, 2, 13, ZoomDirection::Out));
  EXPECT_EQ(z.scale[13], 2000.0f);
  ASSERT_TRUE(ZoomStep(z, 2, 5, ZoomDirection::Out));
  EXPECT_EQ(z.scale[5], 5.0f * 1.1f);
  // Set by hand so that the return to 0 after the change of channel can be seen; ZoomStep alone
  // has not moved it.
  z.offset = 17.0;
  ASSERT_TRUE(ZoomStep(z, 3, 5, ZoomDirection::In));
  EXPECT_EQ(z.channel, 3);
  EXPECT_EQ(z.offset, 0.0);
  // 4.5, not 4.95: channel 3 starts from the table's 5.0 and not from the 5.5 that channel 2 had
  // reached.
  EXPECT_EQ(z.scale[5], 5.0f * 0.9f);
  // No highlighted channel: the zoom is taken over but no scale changes.
  EXPECT_FALSE(ZoomStep(z, 0, 5, ZoomDirection::In));
  // The false result does not mean that nothing happened: the state now belongs to channel 0 and
  // channel 3's 4.5 is back at the table value.
  EXPECT_EQ(z.channel, 0);
  EXPECT_EQ(z.scale, kScaleTable);
}

// The anchor here is the value 4, the first that is not zero. At scale 1 it lies 4 x 25 = 100
// pixels above the zero row 224, at row 124. At scale 0.9 it would lie 111.1 pixels above, so the
// offset has to make up 11.1 pixels.
TEST(ScopeView, ZoomKeepsTheFirstNonZeroSampleAtItsRow) {
  const std::vector<float> values = {0.0f, 0.0f, 4.0f, -30.0f, 8.0f};
  ZoomState z;
  const int ch = 2, index = 3;  // scale 1 unit per division
  float rowBefore = RowOf(4.0f, MappingFor(ch, 224.0f, index, z));
  for (int step = 0; step < 5; ++step) {
    // Even steps zoom in and odd ones out. The pairs do not cancel, as 0.9 x 1.1 = 0.99, so the
    // scale ends near 0.882 and the offset cannot return to 0 by itself.
    ASSERT_TRUE(ZoomStep(z, ch, index, step % 2 ? ZoomDirection::Out : ZoomDirection::In));
    // Follows each step, because the offset has to match the scale the step has just set.
    ZoomAnchor(z, index, values);
    const float rowAfter = RowOf(4.0f, MappingFor(ch, 224.0f, index, z));
    EXPECT_NEAR(rowAfter, rowBefore, 1e-3) << "step " << step;
    // Each step is measured against the row just before it, so the tolerance applies per step and
    // not to the whole series.
    rowBefore = rowAfter;
  }
  EXPECT_NE(z.offset, 0.0);
  // The other samples move with the new scale.
  EXPECT_NE(RowOf(8.0f, MappingFor(ch, 224.0f, index, z)), 224.0f - 8.0f * 25.0f);
  // Samples that are all zero keep the offset: the zoom centres on the zero row.
  ZoomState flat;
  ASSERT_TRUE(ZoomStep(flat, 1, 3, ZoomDirection::In));
  ZoomAnchor(flat, 3, std::vector<float>(10, 0.0f));
  EXPECT_EQ(flat.offset, 0.0);
  EXPECT_FLOAT_EQ(RowOf(0.0f, MappingFor(1, 214.0f, 3, flat)), 214.0f);
}

// Channels 1 and 2 share scale index 7 (20 per division), so only the channel number can tell them
// apart: 20 x 0.9 = 18 for channel 1, the table value for channel 2.
TEST(ScopeView, OnlyTheZoomedChannelUsesTheZoomScale) {
  ZoomState z;
  ASSERT_TRUE(ZoomStep(z, 1, 7, ZoomDirection::In));
  z.offset = 5.0;
  EXPECT_FLOAT_EQ(DisplayedScale(1, 7, z), 18.0f);
  EXPECT_EQ(DisplayedScale(2, 7, z), 20.0f);
  const TraceMapping m1 = MappingFor(1, 214.0f, 7, z);
  EXPECT_TRUE(m1.zoomed);
  EXPECT_EQ(m1.offset, 5.0);
  const TraceMapping m2 = MappingFor(2, 224.0f, 7, z);
  EXPECT_FALSE(m2.zoomed);
  EXPECT_EQ(m2.offset, 0.0);
  EXPECT_EQ(m2.zeroY, 224.0f);
  z.Reset();
  EXPECT_EQ(DisplayedScale(1, 7, z), 20.0f);
}

// A move shifts the zero row by 200 pixels, or 8 divisions, without a limit, while a drag and the
// marker are held within 40 to 430. A zero row can therefore leave the grid while its marker stays
// at the edge. Time cursors are held within 63 to 814 and value cursors within 32 to 432.
TEST(ScopeView, ZeroRowsAndCursorLimits) {
  struct Case {
    const char* what;
    // Both are filled in while the table is built, so the loop only compares. Exact equality is
    // fine, as these whole numbers have exact float values.
    float got, want;
  } cases[] = {
      {"move up", MoveZeroRow(214.0f, Direction::Up), 14.0f},
      {"move down", MoveZeroRow(254.0f, Direction::Down), 454.0f},
      {"move is unlimited", MoveZeroRow(14.0f, Direction::Up), -186.0f},
      {"marker above the grid", MarkerRow(-186.0f), 40.0f},
      {"marker below the grid", MarkerRow(1000.0f), 430.0f},
      {"marker inside", MarkerRow(214.0f), 214.0f},
      {"drag down", DragZeroRow(214.0f, 10.0f), 224.0f},
      {"drag to the top", DragZeroRow(50.0f, -30.0f), 40.0f},
      {"drag to the bottom", DragZeroRow(420.0f, 30.0f), 430.0f},
      {"time cursor right edge", DragTimeCursor(800.0f, 40.0f), 814.0f},
      {"time cursor left edge", DragTimeCursor(70.0f, -40.0f), 63.0f},
      {"time cursor inside", DragTimeCursor(400.0f, 5.0f), 405.0f},
      {"value cursor above", DragValueCursor(40.0f, -20.0f), 32.0f},
      {"value cursor below", DragValueCursor(420.0f, 20.0f), 432.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// Switching off parks the cursors at positions outside their drag limits, and switching on sets
// fixed start positions, 30 pixels apart in each pair.
TEST(ScopeView, CursorToggle) {
  const Cursors on = ToggleCursors(Cursors{});
  EXPECT_TRUE(on.on);
  EXPECT_EQ(on.time1X, 764.0f);
  EXPECT_EQ(on.time2X, 794.0f);
  EXPECT_EQ(on.value1Y, 352.0f);
  EXPECT_EQ(on.value2Y, 382.0f);
  const Cursors off = ToggleCursors(on);
  EXPECT_FALSE(off.on);
  EXPECT_EQ(off.time1X, -20.0f);
  EXPECT_EQ(off.time2X, -20.0f);
  EXPECT_EQ(off.value1Y, -100.0f);
  EXPECT_EQ(off.value2Y, -100.0f);
}

// Channels count from 1 and 0 means none is active. The search starts after the active channel,
// wraps from 4 to 1 and may come back to where it began. With no channel shown the active number
// is returned unchanged.
TEST(ScopeView, ChannelSwitchCyclesThroughShownChannels) {
  const std::array<bool, 4> all = {true, true, true, true};
  struct Case {
    int active;
    std::array<bool, 4> shown;
    int next;
  } cases[] = {
      {0, all, 1}, {1, all, 2}, {4, all, 1}, {2, {false, true, false, false}, 2}, {3, {true, false, false, false}, 1},
      {1, {false, false, false, true}, 4}, {0, {false, false, false, false}, 0}, {3, {false, false, false, false}, 3},
      {0, {false, false, true, true}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(NextShownChannel(c.active, c.shown), c.next) << "from " << c.active;
}

// Pages count from 0, so page 1 covers samples 1000 to 1999. A back shift of 1000 brings its start
// to 0, and one of -500 brings its end to 2499; a further step of 100 either way would leave the
// 2500 stored samples and is refused.
TEST(ScopeView, ShiftStepsStayWithinTheStoredSamples) {
  // Capture at gain 1000: sweeps of 1000 samples, a step of 100.
  const SweepLayout layout = LayoutFor(3, true);
  const int count = 2500;
  struct Case {
    const char* what;
    // Counted in samples: positive shows earlier ones, negative later ones.
    int startBack;
    int active;
    ShiftDirection d;
    int page;
    bool taken;
    int back;
  } cases[] = {
      {"back on the first sweep", 0, 1, ShiftDirection::Back, 0, false, 0},
      {"back on the second sweep", 0, 1, ShiftDirection::Back, 1, true, 100},
      {"back to the start of the store", 900, 1, ShiftDirection::Back, 1, true, 1000},
      {"back past the start of the store", 1000, 1, ShiftDirection::Back, 1, false, 1000},
      {"ahead on a complete sweep", 0, 1, ShiftDirection::Ahead, 1, true, -100},
      {"ahead on the last, partial sweep", 0, 1, ShiftDirection::Ahead, 2, false, 0},
      {"ahead back from a back shift", 300, 1, ShiftDirection::Ahead, 2, true, 200},
      {"ahead to the end of the store", -400, 1, ShiftDirection::Ahead, 1, true, -500},
      {"ahead past the end of the store", -500, 1, ShiftDirection::Ahead, 1, false, -500},
      {"a sweep beyond the store keeps the step", 0, 1, ShiftDirection::Ahead, 7, true, -100},
      {"another channel starts from no shift", 300, 2, ShiftDirection::Back, 1, true, 100},
  };
  for (const auto& c : cases) {
    // The shift given always belongs to channel 1. When channel 2 is active, its 300 is dropped
    // and the step counts from 0, which gives 100.
    ShiftState s{1, c.startBack};
    EXPECT_EQ(ShiftStep(s, c.active, 3, c.d, layout, c.page, count), c.taken) << c.what;
    EXPECT_EQ(s.back, c.back) << c.what;
    EXPECT_EQ(s.channel, c.active) << c.what;
  }
  // Real time at gain 100: sweeps of 20 samples, a step of 10.
  ShiftState s;
  EXPECT_TRUE(ShiftStep(s, 4, 0, ShiftDirection::Back, LayoutFor(0, false), 1, 100));
  EXPECT_EQ(s.back, 10);
}

TEST(ScopeView, GripsInPlotCoordinates) {
  EXPECT_EQ(MarkerGrip(214.0f), (PixelRect{44, 209, 62, 218}));
  EXPECT_EQ(MarkerGrip(40.7f), (PixelRect{44, 35, 62, 44}));
  EXPECT_EQ(TimeCursorGrip(764.0f), (PixelRect{758, 33, 768, 435}));
  EXPECT_EQ(TimeCursorGrip(100.9f), (PixelRect{94, 33, 104, 435}));
  EXPECT_EQ(ValueCursorGrip(352.0f), (PixelRect{65, 346, 817, 356}));
  const PixelRect r{10, 20, 30, 40};
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_FALSE(r.Contains(30, 25));
  EXPECT_FALSE(r.Contains(15, 40));
  EXPECT_TRUE(r.Contains(29, 39));
}

// The selected channel wins where markers overlap. With none selected the stack answers 3, and
// hiding channel 3 then gives no hit even though other markers lie there. Rows must already be
// limited by MarkerRow: the raw -300 puts the grip off the grid, whereas the limited 40 gives a
// grip from 35 to 44 that contains y 36.
TEST(ScopeView, MarkerHitsFavourTheSelectedChannel) {
  const std::array<float, 4> same = {214, 214, 214, 214};
  const std::array<bool, 4> all = {true, true, true, true};
  struct Case {
    const char* what;
    int x, y;
    std::array<float, 4> rows;
    std::array<bool, 4> shown;
    int selected;
    int hit;
  } cases[] = {
      {"stacked, none selected", 50, 212, same, all, 0, 3},
      {"stacked, 1 selected", 50, 212, same, all, 1, 1},
      {"stacked, 2 selected", 50, 212, same, all, 2, 2},
      {"stacked, 4 selected", 50, 212, same, all, 4, 4},
      {"stacked, 3 hidden, none selected", 50, 212, same, {true, true, false, true}, 0, 0},
      {"own row", 44, 250, {214, 224, 244, 254}, all, 1, 4},
      {"grip's right edge is outside", 62, 250, {214, 224, 244, 254}, all, 1, 0},
      {"grip's bottom edge is outside", 50, 258, {214, 224, 244, 254}, all, 1, 0},
      {"grip's top edge is inside", 50, 249, {214, 224, 244, 254}, all, 0, 4},
      {"marker held at the top of the grid", 50, 36, {-300, 224, 244, 254}, all, 1, 0},
      {"marker row from a limited zero row", 50, 36, {MarkerRow(-300), 224, 244, 254}, all, 2, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(HitMarker(c.x, c.y, c.rows, c.shown, c.selected), c.hit) << c.what;
}

// Time cursors answer before value cursors where their grips cross, as at (762, 350), which lies
// in the grips of both time cursor 1 and value cursor 1.
TEST(ScopeView, CursorHitsInOrder) {
  const Cursors c = ToggleCursors(Cursors{});
  EXPECT_EQ(HitCursor(762, 200, c), 1);
  EXPECT_EQ(HitCursor(790, 200, c), 2);
  EXPECT_EQ(HitCursor(300, 350, c), 3);
  EXPECT_EQ(HitCursor(300, 380, c), 4);
  EXPECT_EQ(HitCursor(762, 350, c), 1);  // time cursor 1 is tested first
  EXPECT_EQ(HitCursor(300, 200, c), 0);
  EXPECT_EQ(HitCursor(0, 0, ToggleCursors(c)), 0);  // hidden
}

// A sweep spans 15 divisions, so the time per division is samples x ms / 15: 200 samples of 20 ms
// make 4000 ms, or 0.267 s per division.
TEST(ScopeView, TimeBaseByFamilyUnitAndMeasuredTick) {
  // Servo capture: sample time 10 x 100 us = 1 ms; 1000 samples per sweep.
  EXPECT_DOUBLE_EQ(CaptureMsPerSample(Family::Servo, 10), 1.0);
  // Inverter capture: units of 10 us.
  EXPECT_DOUBLE_EQ(CaptureMsPerSample(Family::Inverter100, 10), 0.1);
  EXPECT_DOUBLE_EQ(CaptureMsPerSample(Family::Drive200, 10), 0.0);
  struct Case {
    int samplesPerSweep;
    double msPerSample;
    const char* text;
  } cases[] = {
      {1000, 1.0, "M: 0.067s/div"},
      {1000, 0.1, "M: 0.007s/div"},
      {200, 20.0, "M: 0.267s/div"},   // real time at gain 1000, 20 ms ticks
      {20, 35.0, "M: 0.047s/div"},
      {2000, 50.0, "M: 6.667s/div"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeBaseText(MsPerDivision(c.samplesPerSweep, c.msPerSample)), QString::fromLatin1(c.text));
  // Time readouts count from x 63; 751 pixels are 15 divisions.
  EXPECT_DOUBLE_EQ(TimeReadoutSeconds(63.0f, 100.0), 0.0);
  EXPECT_NEAR(TimeReadoutSeconds(814.0f, 100.0), 1.5, 1e-12);
  // At 751 / 15 ms per division one pixel is exactly 1 ms, so 764 - 63 = 701 pixels read 0.701 s.
  EXPECT_NEAR(TimeReadoutSeconds(764.0f, 751.0 / 15.0), 0.701, 1e-12);
}

// The value is (zero row - cursor row - 2 + offset) / 25 x scale. For row 162 that is 50 pixels, 2
// divisions, 40 at scale 20. An offset of 25 adds one division: 3 x 18 = 54. With the last
// argument false the readout is 0 wherever the cursor stands.
TEST(ScopeView, ValueReadouts) {
  EXPECT_FLOAT_EQ(ValueReadout(214.0f, 212.0f, 20.0f, 0.0, true), 0.0f);  // 2 pixels above the zero row
  EXPECT_FLOAT_EQ(ValueReadout(214.0f, 162.0f, 20.0f, 0.0, true), 40.0f);
  EXPECT_FLOAT_EQ(ValueReadout(214.0f, 262.0f, 0.5f, 0.0, true), -1.0f);
  EXPECT_FLOAT_EQ(ValueReadout(214.0f, 162.0f, 20.0f, 0.0, false), 0.0f);
  EXPECT_FLOAT_EQ(ValueReadout(214.0f, 162.0f, 18.0f, 25.0, true), 54.0f);
  EXPECT_EQ(ScaleText(2, 0.5f, QStringLiteral("A")), QStringLiteral("CH2: 0.50A/div"));
  EXPECT_EQ(ScaleText(4, 1800.0f, QStringLiteral("rpm")), QStringLiteral("CH4: 1800.00rpm/div"));
}

// Line, page and edge actions alike move by one sweep, and the result stays within 0 and the last
// sweep. Only Thumb uses the thumb position, cut from 9 to 5 here; End keeps the current sweep.
TEST(ScopeView, SweepBarMovesOneSweepAtATime) {
  struct Case {
    SweepBarAction a;
    int current, thumb, last, want;
  } cases[] = {
      {SweepBarAction::Left, 3, 0, 5, 2},      {SweepBarAction::Right, 3, 0, 5, 4},
      {SweepBarAction::PageLeft, 3, 0, 5, 2},  {SweepBarAction::PageRight, 5, 0, 5, 5},
      {SweepBarAction::LineLeft, 0, 0, 5, 0},  {SweepBarAction::Thumb, 1, 4, 5, 4},
      {SweepBarAction::Thumb, 1, 9, 5, 5},     {SweepBarAction::End, 2, 4, 5, 2},
      {SweepBarAction::LineRight, 0, 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SweepBarPosition(c.a, c.current, c.thumb, c.last), c.want) << static_cast<int>(c.a) << " " << c.current;
}

// Model numbers must match exactly: 101 is no family although 100 is one. Objects count from 0, so
// 6 is the last of Drive200's seven, and 7, just past the end, falls back to scale index 0.
TEST(ScopeView, FamiliesAndDefaults) {
  EXPECT_EQ(FamilyOfModel(0), Family::Servo);
  EXPECT_EQ(FamilyOfModel(2), Family::Servo);
  EXPECT_EQ(FamilyOfModel(100), Family::Inverter100);
  EXPECT_EQ(FamilyOfModel(106), Family::Inverter106);
  EXPECT_EQ(FamilyOfModel(200), Family::Drive200);
  EXPECT_EQ(FamilyOfModel(101), Family::None);
  EXPECT_EQ(ObjectCount(Family::Servo), 13);
  EXPECT_EQ(ObjectCount(Family::Drive200), 7);
  EXPECT_EQ(ObjectCount(Family::None), 0);
  EXPECT_TRUE(HasCapture(Family::Inverter100));
  EXPECT_FALSE(HasCapture(Family::Inverter106));
  EXPECT_EQ(DefaultScaleIndex(Family::Servo, 3), 12);
  EXPECT_EQ(DefaultScaleIndex(Family::Inverter100, 2), 10);
  EXPECT_EQ(DefaultScaleIndex(Family::Inverter106, 11), 12);
  EXPECT_EQ(DefaultScaleIndex(Family::Drive200, 6), 6);
  EXPECT_EQ(DefaultScaleIndex(Family::Drive200, 7), 0);
}

}  // namespace
