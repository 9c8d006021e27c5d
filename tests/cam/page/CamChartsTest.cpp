// The cam page's three charts: their start, the flat lines of a reset, the
// zoom (one horizontal range from the position chart, each chart's own
// vertical scale, the limits of zooming out), the shifts, restore and clear.
#include "cam/model/CamCharts.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using cam::CamCharts;
using chart::Axis;
using Range = std::pair<double, double>;

// Every chart at vertical 0 ... 100 and horizontal 0 ... 1000.
void SetAll(CamCharts& c, Range vertical, Range horizontal) {
  // Gives the three charts the same ranges, so a test has to spell out just the chart that
  // differs.
  for (int i = 0; i < CamCharts::kCount; ++i) {
    c.at(i).SetAxisRange(Axis::Vertical, vertical.first, vertical.second);
    c.at(i).SetAxisRange(Axis::Horizontal, horizontal.first, horizontal.second);
  }
}

// Zoom and shift results are computed in floating point, so the limits are compared with a small
// tolerance.
void ExpectRange(Range got, Range want) {
  EXPECT_NEAR(got.first, want.first, 1e-6);
  EXPECT_NEAR(got.second, want.second, 1e-6);
}

TEST(CamChartsTest, ChartsStartWithTheirCaptionsAndFormat) {
  CamCharts c;
  // The index order matters in the tests below: 0 is position, 1 is speed and 2 is acceleration.
  const char* captions[] = {"POS", "SPD", "ACC"};
  for (int i = 0; i < CamCharts::kCount; ++i) {
    EXPECT_EQ(c.at(i).caption(), QString::fromLatin1(captions[i]));
    EXPECT_EQ(c.at(i).axis(Axis::Vertical).valueFormat, QStringLiteral("#,##0.#####"));
    EXPECT_EQ(c.at(i).SeriesCount(), 0);
  }
}

TEST(CamChartsTest, ResetDrawsAFlatLineInEachChartsColour) {
  CamCharts c;
  c.Reset();
  // These are the colours that the curve traces carry, in the same order.
  const uint32_t colours[] = {0x0000FF, 0xFF00FF, 0x0061FF};
  for (int i = 0; i < CamCharts::kCount; ++i) {
    const chart::ChartModel& m = c.at(i);
    EXPECT_TRUE(m.axis(Axis::Vertical).setUp);
    EXPECT_TRUE(m.axis(Axis::Horizontal).setUp);
    ASSERT_EQ(m.SeriesCount(), 1);
    const auto& pts = m.SeriesAt(0)->points();
    // Two points are enough for the flat line: it runs from 0 to 1000 at height 0.
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[1].x, 1000);
    EXPECT_EQ(pts[0].y, 0);
    EXPECT_EQ(pts[1].y, 0);
    EXPECT_EQ(pts[0].colour, colours[i]);
    EXPECT_EQ(m.drawings(), 1);
    EXPECT_EQ(m.zoomState(), chart::ZoomState::Plain);
  }
}

TEST(CamChartsTest, ZoomInTakesTheHorizontalRangeOfThePositionChart) {
  CamCharts c;
  SetAll(c, {0, 100}, {0, 1000});
  // The speed chart has its own vertical scale and another horizontal one.
  c.at(1).SetAxisRange(Axis::Vertical, -10, 10);
  // This range is meant to be lost: after the zoom the acceleration chart must show 200 to 800
  // like the position chart, and not a part of 500 to 600.
  c.at(2).SetAxisRange(Axis::Horizontal, 500, 600);
  c.ZoomIn();
  // A fifth of the span goes at each end. For 0 to 100 that leaves 20 to 80; for -10 to 10 it is 4
  // on each side, which leaves -6 to 6.
  ExpectRange(c.at(0).ShownRange(Axis::Vertical), {20, 80});
  ExpectRange(c.at(1).ShownRange(Axis::Vertical), {-6, 6});
  ExpectRange(c.at(2).ShownRange(Axis::Vertical), {20, 80});
  for (int i = 0; i < CamCharts::kCount; ++i) {
    ExpectRange(c.at(i).ShownRange(Axis::Horizontal), {200, 800});
    EXPECT_EQ(c.at(i).zoomState(), chart::ZoomState::Zoomed);
  }
}

TEST(CamChartsTest, ZoomOutStopsAtThe32BitLimitsChartByChart) {
  struct Case {
    Range vertical;
    bool zooms;
  };
  // From vertical v ... V the new range is v - f(V - v) ... V + f(V - v), f = 0.333333.
  const Case cases[] = {
      {{0, 100}, true},
      {{0, 1610613138}, false},            // new maximum 2147483647.1 is not below the limit
      {{0, 1610613137}, true},             // 2147483645.8
      {{-1610613138, 0}, false},           // new minimum not above -2147483647
      {{50, 50}, false},                   // an empty range stays empty
  };
  for (const Case& k : cases) {
    CamCharts c;
    SetAll(c, {0, 100}, {0, 1000});
    // Changes the acceleration chart alone. The position chart must zoom in every case, which
    // shows that one chart at its limit does not hold back the others.
    c.at(2).SetAxisRange(Axis::Vertical, k.vertical.first, k.vertical.second);
    c.ZoomOut();
    ExpectRange(c.at(0).ShownRange(Axis::Vertical), {-33.3333, 133.3333});
    ExpectRange(c.at(0).ShownRange(Axis::Horizontal), {-333.333, 1333.333});
    const double span = k.vertical.second - k.vertical.first;
    // The factor 0.333333 almost undoes a zoom in: 20 to 80 has a span of 60, grows by 19.99998 on
    // each side and ends at 0.00002 to 99.99998.
    const Range want = k.zooms ? Range{k.vertical.first - 0.333333 * span, k.vertical.second + 0.333333 * span}
                               : k.vertical;
    ExpectRange(c.at(2).ShownRange(Axis::Vertical), want);
    // A chart that cannot zoom keeps its horizontal range as well, so after such a step the charts
    // may show different stretches of the master axis.
    ExpectRange(c.at(2).ShownRange(Axis::Horizontal), k.zooms ? Range{-333.333, 1333.333} : Range{0, 1000});
    EXPECT_EQ(c.at(2).zoomState(), k.zooms ? chart::ZoomState::Zoomed : chart::ZoomState::Plain);
  }
}

TEST(CamChartsTest, ZoomOutLeavesEveryChartWhenTheHorizontalMaximumReachesTheLimit) {
  CamCharts c;
  // The vertical ranges have plenty of room here. The horizontal maximum would grow to
  // 2147483647.1, and because the charts share the horizontal range, that stops the zoom for all
  // three.
  SetAll(c, {0, 100}, {0, 1610613138});
  c.ZoomOut();
  for (int i = 0; i < CamCharts::kCount; ++i) {
    ExpectRange(c.at(i).ShownRange(Axis::Vertical), {0, 100});
    ExpectRange(c.at(i).ShownRange(Axis::Horizontal), {0, 1610613138});
  }
}

TEST(CamChartsTest, ShiftsMoveEachChartByItsOwnSpan) {
  struct Case {
    cam::ChartShift shift;
    Axis axis;
    double offsetOfPosition;  // position chart: 0 ... 1000 across, 0 ... 100 up
  };
  // A shift is 5 % of the span: 50 of 1000 across, 5 of 100 up. The sign is that of the range, not
  // of the picture: Left adds to the range, which moves the curve to the left, and Up subtracts
  // from it, which moves the curve up.
  const Case cases[] = {
      {cam::ChartShift::Left, Axis::Horizontal, 50},
      {cam::ChartShift::Right, Axis::Horizontal, -50},
      {cam::ChartShift::Up, Axis::Vertical, -5},
      {cam::ChartShift::Down, Axis::Vertical, 5},
  };
  for (const Case& k : cases) {
    CamCharts c;
    SetAll(c, {0, 100}, {0, 1000});
    c.at(1).SetAxisRange(Axis::Vertical, 0, 20);
    c.at(1).SetAxisRange(Axis::Horizontal, 0, 200);
    c.Shift(k.shift);
    const Range base = k.axis == Axis::Horizontal ? Range{0, 1000} : Range{0, 100};
    const Range speed = k.axis == Axis::Horizontal ? Range{0, 200} : Range{0, 20};
    // The speed chart has a fifth of the position chart's span on both axes, so it moves by 10
    // across or 1 up. Unlike the zoom, a shift does not take the horizontal range from the
    // position chart.
    const double speedOffset = k.offsetOfPosition / 5;
    ExpectRange(c.at(0).ShownRange(k.axis), {base.first + k.offsetOfPosition, base.second + k.offsetOfPosition});
    ExpectRange(c.at(1).ShownRange(k.axis), {speed.first + speedOffset, speed.second + speedOffset});
    // The other axis stays.
    const Axis other = k.axis == Axis::Horizontal ? Axis::Vertical : Axis::Horizontal;
    ExpectRange(c.at(0).ShownRange(other), other == Axis::Horizontal ? Range{0, 1000} : Range{0, 100});
  }
}

TEST(CamChartsTest, RestoreGoesBackToTheCurveRangesOnlyAfterACurve) {
  CamCharts c;
  SetAll(c, {0, 100}, {0, 1000});
  c.ZoomIn();
  // The ranges still have their starting values, so Restore has nothing to go back to, and the
  // zoom must survive it.
  c.Restore();  // no curve yet: nothing changes
  ExpectRange(c.at(0).ShownRange(Axis::Horizontal), {200, 800});
  EXPECT_EQ(c.at(0).zoomState(), chart::ZoomState::Zoomed);

  c.ranges().xMin = -5;
  c.ranges().xMax = 1005;
  // The entries are in chart order: position, speed, acceleration.
  c.ranges().yMin = {-1, -2, 0};
  c.ranges().yMax = {101, 2, 0};  // the acceleration chart's range is empty
  c.Restore();
  ExpectRange(c.at(0).ShownRange(Axis::Horizontal), {-5, 1005});
  ExpectRange(c.at(0).ShownRange(Axis::Vertical), {-1, 101});
  ExpectRange(c.at(1).ShownRange(Axis::Vertical), {-2, 2});
  EXPECT_EQ(c.at(1).zoomState(), chart::ZoomState::Plain);
  // An empty vertical range makes Restore pass over the whole chart. Its horizontal range stays
  // zoomed too, although xMin and xMax are valid and the other two charts have taken them.
  ExpectRange(c.at(2).ShownRange(Axis::Horizontal), {200, 800});
  EXPECT_EQ(c.at(2).zoomState(), chart::ZoomState::Zoomed);
}

TEST(CamChartsTest, ClearLeavesOneFlatSeriesInEachChart) {
  CamCharts c;
  c.Reset();
  for (int i = 0; i < CamCharts::kCount; ++i) {
    chart::ChartModel& m = c.at(i);
    m.DropAllSeries();
    // AppendSeries returns the index that SeriesAt expects. The three series of three points stand
    // in for a drawn curve and must be gone after Clear.
    for (int s = 0; s < 3; ++s) m.SeriesAt(m.AppendSeries(0))->AppendPoint(s, s * 10.0, QString(), 0);
  }
  c.ranges().xMin = 0;
  c.ranges().xMax = 300;
  c.ranges().yMin = {0, 0, 0};
  c.ranges().yMax = {50, 50, 50};
  c.Clear();
  for (int i = 0; i < CamCharts::kCount; ++i) {
    const chart::ChartModel& m = c.at(i);
    ASSERT_EQ(m.SeriesCount(), 1);
    ASSERT_EQ(m.SeriesAt(0)->points().size(), 2u);
    // The new line is the same as after a reset and reaches 1000, but the range shown is the
    // stored 0 to 300. Clear therefore takes the view from ranges() and not from the line it
    // draws.
    EXPECT_EQ(m.SeriesAt(0)->points()[1].x, 1000);
    ExpectRange(m.ShownRange(Axis::Horizontal), {0, 300});
  }
}

}  // namespace
