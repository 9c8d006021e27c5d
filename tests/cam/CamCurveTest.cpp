/*
 * Pins down how a table of cam points becomes position, speed and acceleration traces. The tests
 * build a point list, pass it to GenerateCamCurves with a flag that asks for markers, and check
 * the status before they read samples. They then compare samples, axis ranges and marker rings
 * with values worked out by hand. Sampling is the thread through most cases: up to a last master
 * of 10000 there is one sample per master unit, and beyond that each segment is thinned by its
 * length.
 */
#include "cam/core/CamCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace cam;

// The value of the trace at master x (the sample whose position is x).
double CurveAt(const CamCurveTrace& t, double x) {
  // Exact comparison of doubles works because the positions asked for are whole numbers that the
  // generator stores without rounding. In a thinned trace a joint between segments occurs twice,
  // and this returns the earlier sample.
  for (std::size_t i = 0; i < t.x.size(); ++i)
    if (t.x[i] == x) return t.v[i];
  // ADD_FAILURE does not leave the function, so a value must still be returned. NAN makes a
  // following EXPECT_NEAR fail too, where a 0 could pass by chance.
  ADD_FAILURE() << "no sample at " << x;
  return NAN;
}

// Slave is master squared over 100, so the segment slopes are 1, 3, 5 and 7. They differ from
// segment to segment, which makes the speeds at the joints easy to check by hand.
std::vector<CamPoint> Squares() {
  return {{0, 0, 0}, {100, 100, 0}, {200, 400, 0}, {300, 900, 0}, {400, 1600, 0}};
}

// With one slave value for every point the curve is flat, so tests that care about sample
// positions or refusals need not think about its shape.
std::vector<CamPoint> Spaced(const std::vector<int32_t>& masters, int32_t slave = 0) {
  std::vector<CamPoint> pts;
  for (int32_t m : masters) pts.push_back({m, slave, 0});
  return pts;
}

TEST(CamCurve, FivePointParabolaAtTheNamedMasters) {
  const CamCurves c = GenerateCamCurves(Squares(), false);
  ASSERT_EQ(c.status, CamCurveStatus::Ok);
  EXPECT_TRUE(c.perUnit);
  const auto& pos = c.traces[kCamPosition];
  const auto& spd = c.traces[kCamSpeed];
  const auto& acc = c.traces[kCamAcceleration];
  // 401 and not 400: both ends, master 0 and master 400, have a sample.
  ASSERT_EQ(pos.x.size(), 401u);
  struct Row {
    const CamCurveTrace* trace;
    double x, expected;
  };
  // The rows fit a cubic on each 100-unit segment. The first has slave 0 to 100 and end speeds 4
  // and 2, so the middle is (0 + 100) / 2 + 100 * (4 - 2) / 8 = 75. The end speeds wrap round: at
  // 0 and at 400 the value is the mean of the last slope 7 and the first slope 1, which is 4. The
  // acceleration at 0 is (6 * 1 - 4 * 4 - 2 * 2) / 100 = -0.14.
  const Row rows[] = {
      {&pos, 50, 75},   {&pos, 150, 225}, {&pos, 350, 1275}, {&pos, 0, 0},     {&pos, 400, 1600},
      {&spd, 0, 4},     {&spd, 50, 0},    {&spd, 100, 2},    {&spd, 150, 3},   {&spd, 400, 4},
      {&acc, 0, -0.14}, {&acc, 400, -0.14}, {&acc, 100, 0.02},
  };
  for (const Row& r : rows) EXPECT_NEAR(CurveAt(*r.trace, r.x), r.expected, 1e-9) << r.x;
  // The samples are the master units themselves.
  for (std::size_t i = 0; i < pos.x.size(); ++i) ASSERT_EQ(pos.x[i], static_cast<double>(i));
  EXPECT_EQ(pos.colour, 0x0000FFu);
  EXPECT_EQ(spd.colour, 0xFF00FFu);
  EXPECT_EQ(acc.colour, 0x0061FFu);
  // Ranges: 10 % of the spread on each side, the horizontal one 0 … L.
  EXPECT_DOUBLE_EQ(pos.min, 0);
  EXPECT_DOUBLE_EQ(pos.max, 1600);
  EXPECT_DOUBLE_EQ(pos.axisMin, -160);
  EXPECT_DOUBLE_EQ(pos.axisMax, 1760);
  EXPECT_DOUBLE_EQ(c.xMin, 0);
  EXPECT_DOUBLE_EQ(c.xMax, 400);
  EXPECT_EQ(c.labelRoom, 35);
  // The second argument was false, so the traces carry no rings and the horizontal range above is
  // not widened for them.
  for (const auto& t : c.traces) EXPECT_TRUE(t.markers.empty());
}

TEST(CamCurve, RefusalsComeDuplicateFirstThenCount) {
  struct Case {
    std::vector<int32_t> masters;
    CamCurveStatus status;
  };
  // {0, 10, 10} breaks both rules at once, being too short and holding a master twice, and must
  // report the duplicate. In the six-point row the two 20s are not neighbours, so comparing
  // adjacent entries of the unsorted list would miss them.
  const Case cases[] = {
      {{}, CamCurveStatus::TooFewPoints},
      {{0, 10, 20, 30}, CamCurveStatus::TooFewPoints},
      {{0, 10, 10}, CamCurveStatus::DuplicateMaster},
      {{0, 10, 20, 30, 40, 20}, CamCurveStatus::DuplicateMaster},
      {{0, 10, 20, 30, 40}, CamCurveStatus::Ok},
  };
  for (const Case& k : cases) {
    const CamCurves c = GenerateCamCurves(Spaced(k.masters), true);
    EXPECT_EQ(c.status, k.status) << k.masters.size();
    if (k.status != CamCurveStatus::Ok) {
      // A refusal leaves the traces empty, so no half-built curve can reach a chart.
      for (const auto& t : c.traces) EXPECT_TRUE(t.x.empty());
    }
  }
  EXPECT_EQ(CamCurveRefusal(CamCurveStatus::DuplicateMaster).zh,
            QStringLiteral("曲线生成失败！主轴存在坐标重合现象，请修改后重试！"));
  EXPECT_EQ(CamCurveRefusal(CamCurveStatus::TooFewPoints).en,
            QStringLiteral("At least 5 cam points are need fro curve plotting!"));
}

TEST(CamCurve, SampleCountsBySegmentLength) {
  struct Case {
    int64_t length;
    int64_t first, other;
  };
  // Lengths come in pairs on both sides of a band edge. In the first segment the step changes with
  // the band, so the count can jump up as the length shrinks: 500001 / 1000 = 500, but 500000 /
  // 500 = 1000. From 10000 down it has one interval per unit. Later segments use a fixed count per
  // band, such as 80 for 20000 and 4 for 31, until 30 units and fewer get one interval per unit.
  // Zero and negative lengths give 0.
  const Case cases[] = {
      {2000000, 1000, 100}, {1000001, 1000, 100}, {1000000, 1000, 100}, {600000, 600, 100},
      {500001, 500, 100},   {500000, 1000, 100},  {100001, 200, 100},   {100000, 200, 80},
      {20001, 40, 80},      {20000, 80, 80},      {10001, 40, 80},      {10000, 10000, 50},
      {1001, 1001, 50},     {1000, 1000, 40},     {801, 801, 40},       {800, 800, 30},
      {601, 601, 30},       {600, 600, 20},       {401, 401, 20},       {400, 400, 10},
      {201, 201, 10},       {200, 200, 5},        {51, 51, 5},          {50, 50, 4},
      {31, 31, 4},          {30, 30, 30},         {1, 1, 1},            {0, 0, 0},
      {-5, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CamSegmentSamples(k.length, true), k.first) << k.length;
    EXPECT_EQ(CamSegmentSamples(k.length, false), k.other) << k.length;
  }
}

TEST(CamCurve, PerUnitUpToTenThousandThenDecimated) {
  // The last master decides the mode: 10000 is the largest that still gets one sample per unit,
  // 10001 with the end at 0. One unit more, below, switches to thinning.
  const CamCurves perUnit = GenerateCamCurves(Spaced({0, 2500, 5000, 7500, 10000}), false);
  EXPECT_TRUE(perUnit.perUnit);
  EXPECT_EQ(perUnit.traces[kCamPosition].x.size(), 10001u);

  // First segment 2500 long: every unit; the others 50 intervals each.
  const CamCurves dec = GenerateCamCurves(Spaced({0, 2500, 5000, 7500, 10001}), true);
  EXPECT_FALSE(dec.perUnit);
  const auto& x = dec.traces[kCamPosition].x;
  // A segment with n intervals stores n + 1 samples, its own start and end included. That gives
  // 2501 for the first and 51 for each of the other three.
  ASSERT_EQ(x.size(), 2501u + 3 * 51);
  EXPECT_EQ(x[2500], 2500);  // the first segment's end …
  EXPECT_EQ(x[2501], 2500);  // … and the next one's start
  EXPECT_EQ(x[2502], 2550);
  EXPECT_EQ(x.back(), 7500 + 50 * 50);  // 2501 / 50 = 50: the last sample stops short of 10001
  // Markers sit on the first sample of each point's segment, the last on the very last sample.
  const auto& marks = dec.traces[kCamPosition].markers;
  ASSERT_EQ(marks.size(), 5u);
  const double centres[] = {0, 2500, 5000, 7500, 10000};
  for (std::size_t p = 0; p < 5; ++p) EXPECT_EQ(marks[p].centreX, centres[p]) << p;
}

TEST(CamCurve, DecimatedSegmentPositions) {
  // A 35-unit segment after the first: k = 4, step 8.
  const CamCurves c = GenerateCamCurves(Spaced({0, 20000, 20035, 30000, 40000}, 5), false);
  ASSERT_EQ(c.status, CamCurveStatus::Ok);
  const auto& x = c.traces[kCamPosition].x;
  // First segment: 20000 / 250 = 80 intervals of 250.
  ASSERT_GT(x.size(), 86u);
  EXPECT_EQ(x[80], 20000);
  // The segment from 20000 to 20035 has 4 intervals of 35 / 4 = 8 units, so its five samples end
  // at 20032. The sixth value, 20035, is already the first sample of the next segment; the 3 units
  // left over get no sample of their own.
  const double expected[] = {20000, 20008, 20016, 20024, 20032, 20035};
  for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(x[81 + j], expected[j]) << j;

  // A first segment of 2000000 units is cut into 1000 steps of 2000, and index 1001 is the start
  // of the second segment, at the same master as index 1000.
  const CamCurves big = GenerateCamCurves(Spaced({0, 2000000, 2000100, 2000200, 2000300}, 5), false);
  const auto& bx = big.traces[kCamPosition].x;
  ASSERT_GT(bx.size(), 1001u);
  for (std::size_t j = 0; j <= 1000; ++j) ASSERT_EQ(bx[j], 2000.0 * static_cast<double>(j)) << j;
  EXPECT_EQ(bx[1001], 2000000);
}

TEST(CamCurve, RoundingBandsOfPositionAndDerivatives) {
  // A straight cam (every slave a third of a master above its base) is its
  // own curve, so the samples show the rounding of each band.
  struct Case {
    int32_t base;
    double atOne, atTwo;  // position at masters 1 and 2
  };
  // The number of decimals depends on the size of the position: three around 0, two at 3000000,
  // none at 30000000, where 30000000.667 becomes 30000001. The row at -30000000 keeps three
  // decimals, so the band follows the signed value and not the magnitude. The speed, one third,
  // has five decimals in every row.
  const Case cases[] = {
      {0, 0.333, 0.667},
      {-30000000, -29999999.667, -29999999.333},
      {3000000, 3000000.33, 3000000.67},
      {30000000, 30000000, 30000001},
  };
  for (const Case& k : cases) {
    std::vector<CamPoint> pts;
    for (int i = 0; i < 5; ++i) pts.push_back({3 * i, k.base + i, 0});
    const CamCurves c = GenerateCamCurves(pts, false);
    ASSERT_EQ(c.status, CamCurveStatus::Ok);
    EXPECT_NEAR(CurveAt(c.traces[kCamPosition], 1), k.atOne, 1e-6) << k.base;
    EXPECT_NEAR(CurveAt(c.traces[kCamPosition], 2), k.atTwo, 1e-6) << k.base;
    EXPECT_NEAR(CurveAt(c.traces[kCamSpeed], 1), 0.33333, 1e-12) << k.base;
    EXPECT_NEAR(CurveAt(c.traces[kCamAcceleration], 1), 0, 1e-12) << k.base;
  }
}

TEST(CamCurve, EqualSlavesGiveAFlatCurveAndTheFixedMarkerScale) {
  const CamCurves c = GenerateCamCurves(Spaced({0, 100, 200, 300, 400}, 7), true);
  ASSERT_EQ(c.status, CamCurveStatus::Ok);
  const auto& pos = c.traces[kCamPosition];
  EXPECT_DOUBLE_EQ(pos.min, 7);
  EXPECT_DOUBLE_EQ(pos.max, 7);
  // Ten percent of a zero spread would give an axis without height, so a flat curve gets a fixed
  // 0.2 on each side.
  EXPECT_DOUBLE_EQ(pos.axisMin, 7 - 0.2);
  EXPECT_DOUBLE_EQ(pos.axisMax, 7 + 0.2);
  EXPECT_EQ(c.labelRoom, 30);
  for (int kind : {kCamSpeed, kCamAcceleration}) {
    for (double v : c.traces[static_cast<std::size_t>(kind)].v) ASSERT_EQ(v, 0.0) << kind;
  }
  // Ring of point 2: r = 4, h = 2, N = 40, dx = 0.1; the flat scale.
  const CamMarker& mk = pos.markers[2];
  // A ring holds its upper half first and then its lower half, N - 1 = 39 points each. The two end
  // points, where the halves meet, are left out.
  ASSERT_EQ(mk.points.size(), 78u);
  EXPECT_DOUBLE_EQ(mk.centreX, 200);
  EXPECT_DOUBLE_EQ(mk.centreY, 7);
  // Index 9 is step 10, because the steps start at 1. Its x is 200 - 2 + 10 * 0.1 = 199, and the
  // same step of the lower half lies 39 entries further on.
  const double arc = std::sqrt(4.0 - (0.1 * 10 - 2) * (0.1 * 10 - 2));
  EXPECT_NEAR(mk.points[9].x, 198 + 1.0, 1e-9);
  EXPECT_NEAR(mk.points[9].y, 7 + 0.00441837 * arc, 1e-12);
  EXPECT_NEAR(mk.points[39 + 9].x, 198 + 1.0, 1e-9);
  EXPECT_NEAR(mk.points[39 + 9].y, 7 - 0.00441837 * arc, 1e-12);
}

TEST(CamCurve, LabelsWidenTheRangeAndAddOneRingPerPoint) {
  struct Case {
    int points;
    int resolution;
  };
  // The rings get coarser as the table grows, with changes after 50, 100 and 150 points.
  const Case cases[] = {{5, 40}, {50, 40}, {51, 30}, {100, 30}, {101, 20}, {150, 20}, {151, 10}, {450, 10}};
  for (const Case& k : cases) {
    std::vector<CamPoint> pts;
    for (int i = 0; i < k.points; ++i) pts.push_back({i * 10, (i % 7) * 3, 0});
    const CamCurves c = GenerateCamCurves(pts, true);
    ASSERT_EQ(c.status, CamCurveStatus::Ok) << k.points;
    EXPECT_EQ(c.markerResolution, k.resolution);
    const double L = (k.points - 1) * 10.0;
    // The extra 0.005 * L is half a ring's width, so the rings of the first and last point fit in
    // the chart. For L = 400 the range is -2 to 402.
    EXPECT_DOUBLE_EQ(c.xMin, -0.005 * L);
    EXPECT_DOUBLE_EQ(c.xMax, 1.005 * L);
    for (const auto& t : c.traces) {
      ASSERT_EQ(t.markers.size(), static_cast<std::size_t>(k.points));
      for (const auto& mk : t.markers) ASSERT_EQ(mk.points.size(), static_cast<std::size_t>(2 * (k.resolution - 1)));
    }
  }
  // Scales from each chart's own spread: the position one over L + r.
  const CamCurves c = GenerateCamCurves(Squares(), true);
  const auto& pos = c.traces[kCamPosition];
  const auto& spd = c.traces[kCamSpeed];
  const double L = 400, r = 4, h = 2, dx = 0.1;
  const double arc = std::sqrt(h * h - (dx - h) * (dx - h));
  // With the numbers filled in, arc is sqrt(4 - 1.9 * 1.9) = 0.6245, so the first ring point lies
  // about 4.463 * 1600 / 404 * 0.6245 = 11.04 above slave 100. The speed chart divides by L
  // without r.
  EXPECT_NEAR(pos.markers[1].points[0].y, 100 + 4.463 * 1600 / (L + r) * arc, 1e-9);
  const double spdRange = spd.max - spd.min;
  EXPECT_NEAR(spd.markers[1].points[0].y, spd.markers[1].centreY + 4.463 * spdRange / L * arc, 1e-9);
  // The speed at a point where two segments meet is the later segment's.
  EXPECT_NEAR(c.traces[kCamAcceleration].markers[1].centreY, 0.02, 1e-9);
}

TEST(CamCurve, LongestTableAtTheTopOfTheMasterRange) {
  // 450 points spread evenly up to 2^31 - 1 on a straight slave line: the
  // cyclic continuation points lie beyond the 32-bit range, and the curve
  // must still follow the line to its end.
  constexpr int64_t kLast = 2147483647;
  std::vector<CamPoint> pts;
  // The index is 64 bits wide because i * kLast exceeds 32 bits before the division brings it back
  // into range.
  for (int64_t i = 0; i < 450; ++i)
    pts.push_back({static_cast<int32_t>(i * kLast / 449), static_cast<int32_t>(i * 1000), 0});
  const CamCurves c = GenerateCamCurves(pts, true);
  ASSERT_EQ(c.status, CamCurveStatus::Ok);
  EXPECT_FALSE(c.perUnit);
  const auto& pos = c.traces[kCamPosition];
  EXPECT_LT(pos.x.size(), 55250u);
  // The spacing is about 4.78 million units, so the first segment has 1000 intervals and the other
  // 448 have 100 each, with one more sample than intervals in every segment.
  EXPECT_EQ(pos.x.size(), 1001u + 448u * 101u);
  const double slope = 449000.0 / static_cast<double>(kLast);
  for (std::size_t i = 0; i < pos.x.size(); ++i) ASSERT_NEAR(pos.v[i], pos.x[i] * slope, 0.01) << pos.x[i];
  const auto& spd = c.traces[kCamSpeed].v;
  // The slope is about 0.000209, which five decimals turn into 0.00021. Both ends must show it,
  // although their speeds depend on the continuation points.
  EXPECT_NEAR(spd.front(), 0.00021, 1e-9);
  EXPECT_NEAR(spd.back(), 0.00021, 1e-9);
  EXPECT_EQ(c.labelRoom, 45);
  EXPECT_EQ(pos.markers.back().centreX, pos.x.back());
}

TEST(CamCurve, PointTexts) {
  EXPECT_EQ(CamPointText(1.5, -2), QStringLiteral("X:1.50000 \nY:-2.00000"));
  // Five decimals are always written, so 0.000004 shows as 0.00000. The blank before the line
  // break is part of the text.
  EXPECT_EQ(CamPointText(2147483647, 0.000004), QStringLiteral("X:2147483647.00000 \nY:0.00000"));
}

}  // namespace

namespace {

TEST(CamCurve, TablesThePageNeverHoldsStillGiveSoundCurves) {
  // Out of order: the same curves as the sorted table.
  std::vector<CamPoint> shuffled = Squares();
  // Swaps the points at masters 100 and 300. The traces below are compared for exact equality,
  // which holds if the points are sorted before anything is computed from them.
  std::swap(shuffled[1], shuffled[3]);
  const CamCurves a = GenerateCamCurves(shuffled, true);
  const CamCurves b = GenerateCamCurves(Squares(), true);
  ASSERT_EQ(a.status, CamCurveStatus::Ok);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(a.traces[k].x, b.traces[k].x);
    EXPECT_EQ(a.traces[k].v, b.traces[k].v);
  }
  // Negative masters: per-unit samples only from 0 on, nothing written before.
  const CamCurves neg = GenerateCamCurves(Spaced({-300, -100, 0, 100, 200}, 3), true);
  ASSERT_EQ(neg.status, CamCurveStatus::Ok);
  const auto& x = neg.traces[kCamPosition].x;
  // Masters 0 to 200 give 201 samples. The points at -300 and -100 have no sample of their own,
  // yet their markers must still land inside the sampled range.
  ASSERT_EQ(x.size(), 201u);
  EXPECT_EQ(x.back(), 200);
  for (const auto& mk : neg.traces[kCamPosition].markers) {
    EXPECT_GE(mk.centreX, 0);
    EXPECT_LE(mk.centreX, 200);
  }
  const CamCurves allNeg = GenerateCamCurves(Spaced({-50, -40, -30, -20, -10}, 3), true);
  // Ok does not promise samples: with no master at 0 or above the traces are empty, so front() or
  // back() needs a check for emptiness first.
  EXPECT_EQ(allNeg.status, CamCurveStatus::Ok);
  EXPECT_TRUE(allNeg.traces[kCamPosition].x.empty());
}

}  // namespace
