// The curve pages' drawings into the chart model: for each selection the
// series count and order, colours, axis ranges, the polylines with a
// caption on every point at its own index, the ellipses and markers around
// each point with the centre's caption on every point.
#include "pages/inverter/model/CurveDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chart::Axis;
using chart::ChartModel;
using chart::ChartSeries;
using pages::inverter::DrawFieldWeakeningCurves;
using pages::inverter::DrawTorqueInputCurves;
using pages::inverter::FieldWeakeningCurves;
using pages::inverter::TorqueInputCurves;

// Read with red in the low byte: 0xD27244 is red 0x44, green 0x72 and blue 0xD2. Magenta reads the
// same in either byte order, so it would not show a swap of red and blue, but the other two would.
constexpr uint32_t kDrawnRed = 0x0000FF, kDrawnBlue = 0xD27244, kDrawnMagenta = 0xFF00FF;

// The forward values fall from 5.0 to 2.2 and the reverse values rise from 0.3 to 0.58. No two
// neighbours in them are equal, so a value taken one index off shows up in a comparison.
FieldWeakeningCurves DefaultCoefficients() {
  FieldWeakeningCurves c;
  const double excitation[29] = {1.40, 1.30, 1.20, 1.10, 1.00, 1.00, 1.00, 1.00, 1.00, 0.95,
                                 0.93, 0.85, 0.78, 0.73, 0.69, 0.65, 0.62, 0.57, 0.59, 0.60,
                                 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73, 0.73};
  for (std::size_t i = 0; i < 29; ++i) {
    c.excitation[i] = excitation[i];
    c.forward[i] = 5.0 - 0.1 * static_cast<double>(i);
    c.reverse[i] = 0.3 + 0.01 * static_cast<double>(i);
  }
  return c;
}

// Every point of a series has this colour.
bool AllColoured(const ChartSeries& s, uint32_t colour) {
  for (const chart::ChartPoint& p : s.points()) {
    if (p.colour != colour) return false;
  }
  // A series without points gives false, so a curve that was not drawn fails the colour check
  // instead of passing it with nothing compared.
  return !s.points().empty();
}

// One selection and the chart it must give. The indices in lines are those of the polylines; the
// 30 ellipses of a curve follow its polyline directly, so a curve takes 31 series.
struct FieldCase {
  int selection;
  int series;
  double low, high;
  std::vector<std::pair<int, uint32_t>> lines;  // series index of each curve drawn, with its colour
};

class FieldWeakeningDrawing : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldWeakeningDrawing, SeriesRangesAndColoursBySelection) {
  const FieldCase& c = GetParam();
  ChartModel chart;
  pages::inverter::SetUpFieldWeakeningChart(chart);
  // The set-up has already left one baseline series in the chart. The exact series count below
  // therefore also proves that the drawing replaces it and does not append to it.
  DrawFieldWeakeningCurves(DefaultCoefficients(), c.selection, chart);
  EXPECT_EQ(chart.SeriesCount(), c.series);
  // Each curve has a polyline of 30 points and 30 ellipses of 58, which is 1770 points. Selection
  // 0 has 93 / 31 = 3 curves, so 5310 points.
  EXPECT_EQ(chart.PointCount(), static_cast<std::size_t>(c.series / 31) * (30 + 30 * 58));
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Vertical).min, c.low);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Vertical).max, c.high);
  // The margin is 0.5 % of 7250 on both sides, 36.25, which is also the horizontal half axis of
  // the ellipses. An ellipse around the first or last point thus stays inside the axis.
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Horizontal).min, -36.25);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Horizontal).max, 7286.25);
  EXPECT_EQ(chart.axis(Axis::Vertical).labelArea, 20);
  EXPECT_EQ(chart.drawings(), 2);  // the set-up, then the drawing
  for (const auto& [line, colour] : c.lines) {
    ASSERT_NE(chart.SeriesAt(line), nullptr);
    EXPECT_EQ(chart.SeriesAt(line)->points().size(), 30u) << line;
    for (int j = 0; j <= 30; ++j) EXPECT_TRUE(AllColoured(*chart.SeriesAt(line + j), colour)) << line + j;
    for (int j = 1; j <= 30; ++j) EXPECT_EQ(chart.SeriesAt(line + j)->points().size(), 58u) << line + j;
  }
}

// A curve drawn alone starts at series 0 whatever its selection, but keeps its colour. Only
// selection 1 has the small vertical range, 0 to 3 with a tenth of it added at each end; the
// others use 0 to 8 in the same way.
INSTANTIATE_TEST_SUITE_P(Selections, FieldWeakeningDrawing,
                         ::testing::Values(FieldCase{0, 93, -0.8, 8.8, {{0, kDrawnRed}, {31, kDrawnBlue}, {62, kDrawnMagenta}}},
                                           FieldCase{1, 31, -0.3, 3.3, {{0, kDrawnRed}}},
                                           FieldCase{2, 31, -0.8, 8.8, {{0, kDrawnBlue}}},
                                           FieldCase{3, 31, -0.8, 8.8, {{0, kDrawnMagenta}}}));

TEST(FieldWeakeningDrawingTest, SetUpDrawsTheBaselineOnSetUpAxes) {
  ChartModel chart;
  pages::inverter::SetUpFieldWeakeningChart(chart);
  EXPECT_TRUE(chart.axis(Axis::Vertical).setUp);
  EXPECT_TRUE(chart.axis(Axis::Horizontal).setUp);
  ASSERT_EQ(chart.SeriesCount(), 1);
  const auto& pts = chart.SeriesAt(0)->points();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].x, 0);
  EXPECT_EQ(pts[1].x, 7250);
  EXPECT_EQ(pts[1].y, 0);
  EXPECT_EQ(pts[1].colour, kDrawnRed);
  EXPECT_EQ(chart.drawings(), 1);
}

// The origin is put before the 29 coefficients, so point i + 1 carries coefficient i at x = 250 (i
// + 1). For example exc[18] is excitation[17], 0.57, at x = 4500.
TEST(FieldWeakeningDrawingTest, PolylineRunsThroughTheOriginWithEachPointsOwnCaption) {
  ChartModel chart;
  FieldWeakeningCurves c = DefaultCoefficients();
  DrawFieldWeakeningCurves(c, 0, chart);
  const auto& exc = chart.SeriesAt(0)->points();
  EXPECT_EQ(exc[0].x, 0);
  EXPECT_EQ(exc[0].y, 0);
  // The caption keeps a space before the line break and two decimals even for zero; the comparison
  // is of the whole text.
  EXPECT_EQ(chart.SeriesAt(0)->CaptionOf(0), QStringLiteral("X:0.00 \nY:0.00"));
  EXPECT_EQ(exc[1].x, 250);
  EXPECT_EQ(exc[1].y, 1.40);
  EXPECT_EQ(chart.SeriesAt(0)->CaptionOf(1), QStringLiteral("X:250.00 \nY:1.40"));
  EXPECT_EQ(exc[18].y, 0.57);
  EXPECT_EQ(exc[29].x, 7250);
  EXPECT_EQ(chart.SeriesAt(0)->CaptionOf(29), QStringLiteral("X:7250.00 \nY:0.73"));
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(exc[i].x, 250.0 * static_cast<double>(i));
    EXPECT_FALSE(chart.SeriesAt(0)->CaptionOf(i).isEmpty()) << i;
  }
  // With all three curves drawn, the third polyline is at 2 x 31 = 62.
  const auto& reverse = chart.SeriesAt(62)->points();
  EXPECT_EQ(reverse[29].y, c.reverse[28]);
}

// The ellipse of point j: 58 points, upper half then lower half, each left
// to right, on the ellipse of half axes 36.25 and 36.25 k around the point,
// every one captioned with the point's coordinates.
void ExpectEllipse(const ChartSeries& s, double cx, double cy, double k, const QString& caption) {
  const auto& pts = s.points();
  ASSERT_EQ(pts.size(), 58u);
  for (std::size_t n = 0; n < 58; ++n) {
    // Scaling both distances by their half axes turns the ellipse into the unit circle, so one
    // equation checks all 58 points whatever the vertical scale.
    const double u = (pts[n].x - cx) / 36.25, v = (pts[n].y - cy) / (36.25 * k);
    // k to the six digits given: 1e-5 of the radius.
    EXPECT_NEAR(u * u + v * v, 1.0, 1e-5) << n;
    EXPECT_EQ(s.CaptionOf(n), caption) << n;
    if (n < 29) {
      EXPECT_GT(pts[n].y, cy) << n;
    } else {
      EXPECT_LT(pts[n].y, cy) << n;
    }
    // Points 0 and 29 each start a half at the left, so they have no left neighbour within their
    // half. Leaving them out also keeps n - 1 from wrapping below zero at n = 0.
    if (n % 29 != 0) {
      EXPECT_GT(pts[n].x, pts[n - 1].x) << n;
    }
  }
  // The width 72.5 is cut into 30 steps and only the inner positions w = 1 to 29 are used, which
  // makes 29 points in a half. The two tips, where the height would be zero, are not among them.
  EXPECT_NEAR(pts[0].x, cx - 36.25 + 72.5 / 30, 1e-9);
  EXPECT_NEAR(pts[29].x, pts[0].x, 1e-12);
  EXPECT_NEAR(pts[14].x, cx, 1e-9);  // w = 15: the top of the ellipse
  EXPECT_NEAR(pts[14].y, cy + 36.25 * k, 1e-6);
}

TEST(FieldWeakeningDrawingTest, EllipsesScaleWithTheVerticalRange) {
  // The half height must shrink with the axis for the shape to look alike on screen. T is the
  // upper range without its margin: 8 gives 8 / 7322.5 x 4.463 = 0.00487593, and 3 gives
  // 0.00182847. 7322.5 is the whole horizontal span, margins included.
  const FieldWeakeningCurves c = DefaultCoefficients();
  ChartModel all, alone;
  DrawFieldWeakeningCurves(c, 0, all);
  DrawFieldWeakeningCurves(c, 1, alone);
  // k = T x 1000 / 7322.5 x 0.001 x 4.463.
  ExpectEllipse(*all.SeriesAt(2), 250, 1.40, 0.00487593, QStringLiteral("X:250.00 \nY:1.40"));
  ExpectEllipse(*alone.SeriesAt(2), 250, 1.40, 0.00182847, QStringLiteral("X:250.00 \nY:1.40"));
  // The first ellipse of a curve is around the origin, so ellipse 1 + i belongs to polyline point
  // i. That is why series 2 above is centred on (250, 1.40) and series 62 + 30 below on the last
  // point.
  ExpectEllipse(*all.SeriesAt(31 + 1), 0, 0, 0.00487593, QStringLiteral("X:0.00 \nY:0.00"));
  ExpectEllipse(*all.SeriesAt(62 + 30), 7250, c.reverse[28], 0.00487593,
                pages::inverter::PointText(7250, c.reverse[28]));
}

// --- torque inputs ---

TorqueInputCurves TorqueDefaults(int ai1Mode, int ai2Mode) {
  TorqueInputCurves c;
  // Six numbers for each input, of which the first four are the end points as x, y pairs. AI1
  // starts at 0.10 and AI2 at 0.00, so that a mix-up of the two inputs shows in the line test.
  c.ends = {0.10, 0.00, 10.00, 1.00, 1.0, 4.00, 0.00, 0.00, 10.00, 1.00, 1.0, 4.00};
  // Three x, y pairs for each input, equal for both. They lie between the end points and are drawn
  // only when the input's mode is not 0.
  c.inserted = {3.00, 0.50, 5.00, 0.70, 8.00, 0.90, 3.00, 0.50, 5.00, 0.70, 8.00, 0.90};
  c.ai1Mode = ai1Mode;
  c.ai2Mode = ai2Mode;
  return c;
}

struct TorqueCase {
  const char* name;
  int ai1Mode, ai2Mode, selection;
  int series;
  std::size_t points;
  std::vector<std::tuple<int, uint32_t, std::size_t>> lines;  // series, colour, point count
};
// The test framework finds this by the type's namespace and prints the name in place of the raw
// bytes of the case.
void PrintTo(const TorqueCase& c, std::ostream* os) { *os << c.name; }

class TorqueInputDrawing : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(TorqueInputDrawing, SeriesNumberingByModeAndSelection) {
  const TorqueCase& c = GetParam();
  ChartModel chart;
  pages::inverter::SetUpTorqueInputChart(chart);
  DrawTorqueInputCurves(TorqueDefaults(c.ai1Mode, c.ai2Mode), c.selection, chart);
  EXPECT_EQ(chart.SeriesCount(), c.series);
  EXPECT_EQ(chart.PointCount(), c.points);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Vertical).min, -0.1);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Vertical).max, 1.1);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Horizontal).min, -0.05);
  EXPECT_DOUBLE_EQ(chart.axis(Axis::Horizontal).max, 10.05);
  for (const auto& [line, colour, n] : c.lines) {
    ASSERT_NE(chart.SeriesAt(line), nullptr) << line;
    EXPECT_EQ(chart.SeriesAt(line)->points().size(), n) << line;
    // A polyline of n points is followed by n markers, so the next curve starts n + 1 series
    // later: at 6 after five points, at 3 after two.
    for (std::size_t j = 0; j <= n; ++j) {
      EXPECT_TRUE(AllColoured(*chart.SeriesAt(line + static_cast<int>(j)), colour)) << line + j;
    }
    for (std::size_t j = 1; j <= n; ++j) {
      // A marker's width is cut into n steps and only the n - 1 inner positions are drawn, above
      // and below: 8 points for n = 5 and 2 for n = 2.
      EXPECT_EQ(chart.SeriesAt(line + static_cast<int>(j))->points().size(), 2 * (n - 1)) << line + j;
    }
  }
}

// A two-point input adds 3 series and 2 + 2 x 2 = 6 points, a five-point input 6 series and 5 + 5
// x 8 = 45 points. One of each gives 9 series and 51 points.
INSTANTIATE_TEST_SUITE_P(
    Modes, TorqueInputDrawing,
    ::testing::Values(TorqueCase{"both two-point", 0, 0, 0, 6, 12, {{0, kDrawnRed, 2}, {3, kDrawnBlue, 2}}},
                      TorqueCase{"AI1 five-point", 1, 0, 0, 9, 2 + 5 + 5 * 8 + 2 * 2, {{0, kDrawnRed, 5}, {6, kDrawnBlue, 2}}},
                      TorqueCase{"both five-point", 1, 1, 0, 12, 90, {{0, kDrawnRed, 5}, {6, kDrawnBlue, 5}}},
                      TorqueCase{"a mode of 2 draws five points", 2, 0, 0, 9, 51, {{0, kDrawnRed, 5}, {6, kDrawnBlue, 2}}},
                      TorqueCase{"AI1 alone", 1, 1, 1, 6, 45, {{0, kDrawnRed, 5}}},
                      TorqueCase{"AI2 alone from series 0", 1, 0, 2, 3, 6, {{0, kDrawnBlue, 2}}},
                      TorqueCase{"AI2 five-point alone", 0, 1, 2, 6, 45, {{0, kDrawnBlue, 5}}}),
    [](const ::testing::TestParamInfo<TorqueCase>& info) { return std::to_string(info.index); });

TEST(TorqueInputDrawingTest, LinesPassTheirPointsEachCaptionedAtItsOwnIndex) {
  ChartModel chart;
  DrawTorqueInputCurves(TorqueDefaults(1, 0), 0, chart);
  const auto& ai1 = chart.SeriesAt(0)->points();
  const double xs[] = {0.10, 3.00, 5.00, 8.00, 10.00}, ys[] = {0.00, 0.50, 0.70, 0.90, 1.00};
  const char* captions[] = {"X:0.10 \nY:0.00", "X:3.00 \nY:0.50", "X:5.00 \nY:0.70", "X:8.00 \nY:0.90",
                            "X:10.00 \nY:1.00"};
  ASSERT_EQ(ai1.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ai1[i].x, xs[i]);
    EXPECT_EQ(ai1[i].y, ys[i]);
    EXPECT_EQ(chart.SeriesAt(0)->CaptionOf(i), QString::fromUtf8(captions[i])) << i;
  }
  const auto& ai2 = chart.SeriesAt(6)->points();
  ASSERT_EQ(ai2.size(), 2u);
  EXPECT_EQ(ai2[0].x, 0.0);
  EXPECT_EQ(ai2[1].x, 10.0);
  EXPECT_EQ(ai2[1].y, 1.0);
  EXPECT_EQ(chart.SeriesAt(6)->CaptionOf(0), QStringLiteral("X:0.00 \nY:0.00"));
  EXPECT_EQ(chart.SeriesAt(6)->CaptionOf(1), QStringLiteral("X:10.00 \nY:1.00"));
}

TEST(TorqueInputDrawingTest, MarkersSitAroundTheirPointWithTheFactorOfTheSettingAxis) {
  ChartModel chart;
  DrawTorqueInputCurves(TorqueDefaults(1, 0), 0, chart);
  // Five-point AI1, marker of point 1 (3.00, 0.50): offsets -0.03, -0.01,
  // +0.01, +0.03 V, heights 0.0176752 and 0.0216477; upper arc first.
  const auto& m = chart.SeriesAt(2)->points();
  ASSERT_EQ(m.size(), 8u);
  // The heights are 0.44188 times the half chord of a circle of radius 0.05. At offset 0.03 the
  // half chord is 0.04, giving 0.0176752; at 0.01 it is 0.04899, giving 0.0216477.
  const double dx[] = {-0.03, -0.01, 0.01, 0.03}, dy[] = {0.0176752, 0.0216477, 0.0216477, 0.0176752};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(m[i].x, 3.00 + dx[i], 1e-12) << i;
    EXPECT_NEAR(m[i].y, 0.50 + dy[i], 1e-7) << i;
    EXPECT_NEAR(m[4 + i].x, 3.00 + dx[i], 1e-12) << i;
    EXPECT_NEAR(m[4 + i].y, 0.50 - dy[i], 1e-7) << i;
  }
  for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(chart.SeriesAt(2)->CaptionOf(i), QStringLiteral("X:3.00 \nY:0.50")) << i;
  // Two-point AI2, marker of its pressed end (10.00, 1.00): straight above
  // and below.
  const auto& e = chart.SeriesAt(8)->points();
  // With two points the width has a single inner position, offset 0, where the height is the full
  // 0.05 x 0.44188 = 0.0220941.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_NEAR(e[0].x, 10.0, 1e-12);
  EXPECT_NEAR(e[0].y, 1.0 + 0.0220941, 1e-7);
  EXPECT_NEAR(e[1].y, 1.0 - 0.0220941, 1e-7);
  EXPECT_EQ(chart.SeriesAt(8)->CaptionOf(1), QStringLiteral("X:10.00 \nY:1.00"));
  EXPECT_EQ(e[0].colour, kDrawnBlue);
}

}  // namespace
