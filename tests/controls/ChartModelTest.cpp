// The chart model the curve pages draw in: series in append order since the
// last drop, points with colours and captions, a caption at an index
// without a point, axis ranges, the listeners told at each drawing's end,
// and the ticks of any range an axis may be given.
#include "controls/core/ChartModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using chart::Axis;
using chart::ChartModel;

TEST(ChartModelTest, SeriesCountFromZeroAgainAfterADrop) {
  ChartModel c;
  EXPECT_EQ(c.AppendSeries(0), 0);
  EXPECT_EQ(c.AppendSeries(0), 1);
  c.SeriesAt(1)->AppendPoint(1, 2, QString(), 0x0000FF);
  EXPECT_EQ(c.SeriesAt(2), nullptr);
  EXPECT_EQ(c.SeriesAt(-1), nullptr);
  c.DropAllSeries();
  EXPECT_EQ(c.SeriesCount(), 0);
  EXPECT_EQ(c.SeriesAt(0), nullptr);
  EXPECT_EQ(c.AppendSeries(0), 0);
  ASSERT_NE(c.SeriesAt(0), nullptr);
  EXPECT_TRUE(c.SeriesAt(0)->points().empty());
}

// Series appended after a drop are new in all but the room their points
// take: the first gets the room of the first dropped, and nothing of the
// dropped ones (points, caption maker, mark, kind) comes back with them.
TEST(ChartModelTest, SeriesAfterADropAreNewAndKeepTheRoomOfTheDropped) {
  ChartModel c;
  chart::ChartSeries& curve = *c.SeriesAt(c.AppendSeries(3));
  for (int i = 0; i < 5000; ++i) curve.AppendPoint(i, i, QString(), 0x0000FF);
  curve.SetCaptionMaker([](double x, double) { return QString::number(x); });
  const chart::ChartPoint* room = curve.points().data();
  chart::ChartSeries& ring = *c.SeriesAt(c.AppendSeries(0));
  ring.AppendPoint(1, 1, QString(), 0);
  ring.PointCaption(0, QStringLiteral("ring"));
  ring.SetCaption(QStringLiteral("rings"));
  ring.SetMark(true);

  c.DropAllSeries();
  EXPECT_EQ(c.SeriesCount(), 0);
  for (int i = 0; i < 3; ++i) {
    chart::ChartSeries& s = *c.SeriesAt(c.AppendSeries(1));
    EXPECT_EQ(s.kind(), 1) << i;
    EXPECT_TRUE(s.points().empty()) << i;
    EXPECT_FALSE(s.isMark()) << i;
    s.AppendPoint(7, 8, QString(), 0);
    EXPECT_EQ(s.CaptionOf(0), QString()) << i;
  }
  EXPECT_EQ(c.SeriesAt(0)->points().data(), room);
  EXPECT_GE(c.SeriesAt(0)->points().capacity(), 5000u);
  EXPECT_EQ(c.PointCount(), 3u);
}

TEST(ChartModelTest, PointsKeepTheirColoursAndCaptionsByIndex) {
  ChartModel c;
  chart::ChartSeries& s = *c.SeriesAt(c.AppendSeries(0));
  s.AppendPoint(0, 0, QString(), 0x0000FF);
  s.AppendPoint(250, 1.4, QStringLiteral("a"), 0xD27244);
  s.PointCaption(1, QStringLiteral("X:250.00 \nY:1.40"));
  // An index without a point is accepted and changes nothing.
  s.PointCaption(2, QStringLiteral("lost"));
  s.PointCaption(250, QStringLiteral("lost"));
  s.PointCaption(-1, QStringLiteral("lost"));
  ASSERT_EQ(s.points().size(), 2u);
  EXPECT_EQ(s.points()[0].colour, 0x0000FFu);
  EXPECT_EQ(s.CaptionOf(0), QString());
  EXPECT_EQ(s.points()[1].x, 250);
  EXPECT_EQ(s.points()[1].y, 1.4);
  EXPECT_EQ(s.LabelOf(1), QStringLiteral("a"));
  EXPECT_EQ(s.points()[1].colour, 0xD27244u);
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("X:250.00 \nY:1.40"));
  s.ClearPoints();
  EXPECT_TRUE(s.points().empty());
  EXPECT_EQ(c.PointCount(), 0u);
}

// A series' caption maker speaks for the points without a caption of
// their own; a point's own caption comes first.
TEST(ChartModelTest, PointsWithoutCaptionsHaveTheMakersWhenAsked) {
  chart::ChartSeries s;
  s.AppendPoint(1.5, -2, QString(), 0);
  s.AppendPoint(3, 4, QString(), 0);
  s.PointCaption(1, QStringLiteral("own"));
  EXPECT_EQ(s.CaptionOf(0), QString());
  s.SetCaptionMaker([](double x, double y) { return QStringLiteral("%1;%2").arg(x).arg(y); });
  EXPECT_EQ(s.CaptionOf(0), QStringLiteral("1.5;-2"));
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("own"));
  EXPECT_EQ(s.CaptionOf(2), QString());
  s.ReplacePoints({{7, 8, 0}});
  EXPECT_EQ(s.CaptionOf(0), QStringLiteral("7;8"));
}

// A series' own caption speaks before its maker; a point's own caption,
// its label and the series' caption go with the points, the maker stays.
TEST(ChartModelTest, ASeriesCaptionSpeaksForThePointsWithoutOne) {
  chart::ChartSeries s;
  s.SetCaptionMaker([](double x, double) { return QString::number(x); });
  s.AppendPoint(1, 2, QString(), 0);
  s.AppendPoint(3, 4, QStringLiteral("b"), 0);
  s.PointCaption(1, QStringLiteral("own"));
  s.SetCaption(QStringLiteral("ring"));
  EXPECT_EQ(s.CaptionOf(0), QStringLiteral("ring"));
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("own"));
  EXPECT_EQ(s.LabelOf(1), QStringLiteral("b"));
  EXPECT_EQ(s.LabelOf(0), QString());
  EXPECT_EQ(s.LabelOf(2), QString());
  s.PointCaption(1, QString());  // an empty caption is none of its own
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("ring"));
  s.PointCaption(1, QStringLiteral("own"));
  s.ClearPoints();
  s.AppendPoint(5, 6, QString(), 0);
  s.AppendPoint(7, 8, QString(), 0);
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("7"));
  EXPECT_EQ(s.LabelOf(1), QString());
  s.SetCaption(QStringLiteral("ring"));
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("ring"));
  s.SetCaption(QString());
  EXPECT_EQ(s.CaptionOf(1), QStringLiteral("7"));
}

TEST(ChartModelTest, AxesKeepTheirOwnRangesAndSetUp) {
  ChartModel c;
  EXPECT_FALSE(c.axis(Axis::Vertical).ranged);
  c.SetAxisSetUp(Axis::Horizontal, true);
  c.SetAxisRange(Axis::Vertical, -0.8, 8.8);
  c.SetAxisRange(Axis::Horizontal, -36.25, 7286.25);
  c.SetLabelAreaSize(Axis::Vertical, 20);
  EXPECT_FALSE(c.axis(Axis::Vertical).setUp);
  EXPECT_TRUE(c.axis(Axis::Horizontal).setUp);
  EXPECT_EQ(c.axis(Axis::Vertical).min, -0.8);
  EXPECT_EQ(c.axis(Axis::Vertical).max, 8.8);
  EXPECT_EQ(c.axis(Axis::Horizontal).min, -36.25);
  EXPECT_EQ(c.axis(Axis::Horizontal).max, 7286.25);
  EXPECT_EQ(c.axis(Axis::Vertical).labelArea, 20);
  EXPECT_EQ(c.axis(Axis::Horizontal).labelArea, 0);
}

TEST(ChartModelTest, ListenersHearEachEndOfDrawingOnly) {
  ChartModel c;
  int heard = 0;
  const int handle = c.Listen([&] { ++heard; });
  c.AppendSeries(0);
  c.SeriesAt(0)->AppendPoint(1, 1, QString(), 0);
  EXPECT_EQ(heard, 0);
  c.EndDraw();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(c.drawings(), 1);
  c.Unlisten(handle);
  c.EndDraw();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(c.drawings(), 2);
}


TEST(ChartModelTest, ShownRangeIsTheSetRangeElseThePointsExtent) {
  ChartModel c;
  EXPECT_EQ(c.ShownRange(Axis::Horizontal), std::make_pair(0.0, 0.0));
  chart::ChartSeries& s = *c.SeriesAt(c.AppendSeries(0));
  s.AppendPoint(-5, 3, QString(), 0);
  s.AppendPoint(1000, -7, QString(), 0);
  EXPECT_EQ(c.ShownRange(Axis::Horizontal), std::make_pair(-5.0, 1000.0));
  EXPECT_EQ(c.ShownRange(Axis::Vertical), std::make_pair(-7.0, 3.0));
  c.SetAxisRange(Axis::Vertical, 10, 20);
  EXPECT_EQ(c.ShownRange(Axis::Vertical), std::make_pair(10.0, 20.0));
}

TEST(ChartModelTest, ShiftsAndRangeChangesReachOnlyTheAxisListeners) {
  ChartModel c;
  int drawings = 0, axes = 0;
  c.Listen([&] { ++drawings; });
  const int handle = c.ListenAxes([&] { ++axes; });
  chart::ChartSeries& s = *c.SeriesAt(c.AppendSeries(0));
  s.AppendPoint(0, 0, QString(), 0);
  s.AppendPoint(1000, 0, QString(), 0);
  // An axis never ranged shifts from the points' extent.
  c.ShiftAxis(Axis::Horizontal, 50);
  EXPECT_EQ(c.ShownRange(Axis::Horizontal), std::make_pair(50.0, 1050.0));
  EXPECT_EQ(axes, 1);
  c.ShiftAxis(Axis::Horizontal, -100);
  EXPECT_EQ(c.ShownRange(Axis::Horizontal), std::make_pair(-50.0, 950.0));
  c.SetAxisRange(Axis::Vertical, 1, 2);
  EXPECT_EQ(axes, 2);
  c.RangeChanged();
  EXPECT_EQ(axes, 3);
  EXPECT_EQ(drawings, 0);
  EXPECT_EQ(c.drawings(), 0);
  c.UnlistenAxes(handle);
  c.RangeChanged();
  EXPECT_EQ(axes, 3);
}

TEST(ChartModelTest, ZoomStateAndValueFormatAreKeptPerChart) {
  ChartModel a, b;
  EXPECT_EQ(a.zoomState(), chart::ZoomState::Plain);
  a.SetZoomState(chart::ZoomState::Zoomed);
  a.SetValueFormat(Axis::Vertical, QStringLiteral("#,##0.#####"));
  EXPECT_EQ(static_cast<int>(a.zoomState()), 3);
  EXPECT_EQ(b.zoomState(), chart::ZoomState::Plain);
  EXPECT_EQ(a.axis(Axis::Vertical).valueFormat, QStringLiteral("#,##0.#####"));
  EXPECT_TRUE(a.axis(Axis::Horizontal).valueFormat.isEmpty());
}

TEST(ChartModelTest, ValuesAreWrittenAfterTheirPattern) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {0, "#,##0.#####", "0"},
      {1234567.5, "#,##0.#####", "1,234,567.5"},
      {-2147483647, "#,##0.#####", "-2,147,483,647"},
      {0.123456789, "#,##0.#####", "0.12346"},
      {-0.000001, "#,##0.#####", "0"},
      {999.999999, "#,##0.#####", "1,000"},
      {-33.33333, "#,##0.#####", "-33.33333"},
      {100, "#,##0.#####", "100"},
      {1234.5, "0.00", "1234.50"},
      {7, "000", "007"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart::FormatValue(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.text))
        << c.value << " " << c.pattern;
  }
}

// Every range gets at most a dozen ticks, ascending and within it:
// round multiples with 0 among them where the step survives beside the
// ends' size, else five spread from end to end (none for a range that shows
// nothing).
TEST(ChartModelTest, AnyRangeGetsAFewTicksWithinIt) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kTop = 2147483647.0, kBottom = -2147483648.0;
  struct Case {
    double min, max;
    double step;                  // 0: spread evenly
    std::vector<double> values;   // when given: exactly these
  };
  const Case cases[] = {
      // Ordinary ranges of the cam page and the curve pages.
      {-160, 1760, 500, {0, 500, 1000, 1500}},
      {0, 400, 100, {0, 100, 200, 300, 400}},
      {-0.8, 8.8, 2, {0, 2, 4, 6, 8}},
      {-0.1, 1.1, 0.5, {0, 0.5, 1}},
      {-36.25, 7286.25, 2000, {0, 2000, 4000, 6000}},
      {-33.3333, 133.3333, 50, {0, 50, 100}},
      // A division falling short of the end still counts the end.
      {0, 0.3, 0.1, {0, 0.1, 0.2, 0.30000000000000004}},
      // The widest ranges the cam page can show, and beyond.
      {-0.005 * kTop, 1.005 * kTop, 5e8, {0, 5e8, 1e9, 1.5e9, 2e9}},
      {kBottom * 1.2, kTop * 1.2, 2e9, {-2e9, 0, 2e9}},
      {-6.4e9, 2147483646, 2e9, {}},
      // Narrow ranges beside large ends: a step survives, then none does.
      {kTop - 0.002, kTop + 0.002, 0.001, {}},
      {kTop - 1e-6, kTop + 1e-6, 0, {}},
      {kTop, std::nextafter(kTop, kInf), 0, {}},
      {-1e-300, 1e-300, 5e-301, {-1e-300, -5e-301, 0, 5e-301, 1e-300}},
      // Spans doubles cannot hold or count.
      {-kMax, kMax, 0, {}},
      {0, 1e-310, 0, {}},
  };
  for (const Case& c : cases) {
    const chart::AxisTicks t = chart::TicksOf(c.min, c.max);
    SCOPED_TRACE(testing::Message() << c.min << " .. " << c.max);
    EXPECT_DOUBLE_EQ(t.step, c.step);
    if (!c.values.empty()) {
      EXPECT_EQ(t.values, c.values);
    }
    ASSERT_GE(t.values.size(), 2u);
    EXPECT_LE(t.values.size(), static_cast<std::size_t>(chart::kMostTicks));
    if (c.step == 0) {
      EXPECT_EQ(t.values.size(), static_cast<std::size_t>(chart::kEvenTicks));
      EXPECT_EQ(t.values.front(), c.min);
      EXPECT_EQ(t.values.back(), c.max);
    }
    for (std::size_t i = 0; i < t.values.size(); ++i) {
      EXPECT_TRUE(std::isfinite(t.values[i]));
      EXPECT_GE(t.values[i], c.min);
      EXPECT_LE(t.values[i], c.max + t.step * 1e-9);
      // Round ticks are distinct; spread ones over a span of a few last
      // places may meet.
      if (i > 0 && c.step > 0) {
        EXPECT_GT(t.values[i], t.values[i - 1]);
      }
      if (i > 0) {
        EXPECT_GE(t.values[i], t.values[i - 1]);
      }
    }
    if (c.step > 0 && c.min <= 0 && c.max >= 0) {
      EXPECT_NE(std::find(t.values.begin(), t.values.end(), 0.0), t.values.end());
    }
  }
  // Nothing to show: no ticks.
  for (auto [min, max] : {std::pair{5.0, 5.0}, {1.0, -1.0}, {0.0, kInf}, {-kInf, 0.0},
                          {std::nan(""), 1.0}, {0.0, std::nan("")}}) {
    const chart::AxisTicks t = chart::TicksOf(min, max);
    EXPECT_EQ(t.step, 0) << min << " .. " << max;
    EXPECT_TRUE(t.values.empty()) << min << " .. " << max;
  }
}

// Of each run of consecutive points in one column the outline keeps the
// first, the lowest, the highest and the last, in order; the points left
// and right of the range gather in a column on either side, a point that is
// not finite stands alone, and a range that shows nothing keeps every point.
TEST(ChartModelTest, LineOutlineKeepsEachColumnsEndsAndExtremes) {
  const double nan = std::nan("");
  const std::vector<std::pair<double, double>> xy = {
      {-5, 3},   {-1, -2},                                        // 0-1 left of the range
      {0, 5},    {0.1, -7}, {0.2, 2}, {0.3, 9}, {0.4, 1}, {0.9, 0},  // 2-7 column 0
      {1.2, 4},  {1.3, 4},  {1.9, 4},                             // 8-10 column 1, flat
      {0.5, 6},                                                   // 11 back in column 0
      {2, 1},                                                     // 12 the range's end: column 1
      {3, 0},    {nan, 1},  {2.5, 0}, {10, -1}, {4, 7},             // 13-17 right of it, broken by a NaN
  };
  std::vector<chart::ChartPoint> points;
  for (auto [x, y] : xy) points.push_back({x, y, 0});
  const std::vector<std::size_t> expected = {0, 1, 2, 3, 5, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17};
  EXPECT_EQ(chart::LineOutline(points, 0, 2, 2), expected);
  std::vector<std::size_t> every(points.size());
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
  EXPECT_EQ(chart::LineOutline(points, 1, 1, 2), every);
  EXPECT_EQ(chart::LineOutline(points, 0, nan, 2), every);
  EXPECT_EQ(chart::LineOutline(points, 0, 2, 0), every);
  EXPECT_TRUE(chart::LineOutline({}, 0, 2, 2).empty());
}

// Every tick of an axis written in one form: plain numbers with the same
// places, or all with a mantissa of the same digits and a power of ten
// where plain numbers would be longer; no "-0".
TEST(ChartModelTest, TickLabelsOfAnAxisShareOneForm) {
  const struct {
    const char* what;
    double min, max;
    std::vector<const char*> labels;
  } cases[] = {
      {"small", 0, 400, {"0", "100", "200", "300", "400"}},
      {"small fraction", 0, 0.0001, {"0.00000", "0.00002", "0.00004", "0.00006", "0.00008", "0.00010"}},
      {"tiny", 0, 1e-8, {"0.0e+00", "2.0e-09", "4.0e-09", "6.0e-09", "8.0e-09", "1.0e-08"}},
      {"millions", 0, 1.5e6, {"0", "500000", "1000000", "1500000"}},
      {"huge", 0, 1e12, {"0.0e+00", "2.0e+11", "4.0e+11", "6.0e+11", "8.0e+11", "1.0e+12"}},
      {"beyond any table", -1e300, 1e300, {"-1.0e+300", "-5.0e+299", "0.0e+00", "5.0e+299", "1.0e+300"}},
      {"negative millions", -1.5e6, 0, {"-1500000", "-1000000", "-500000", "0"}},
      {"negative to positive fraction", -0.7, 0.3, {"-0.6", "-0.4", "-0.2", "0.0", "0.2"}},
      {"fraction", 0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
      {"fine steps beside one", 1, 1.0000001, {"1.00000000", "1.00000005", "1.00000010"}},
      {"spread evenly beside a large end",
       2147483647.0 - 0.002,
       2147483647.0 + 0.002,
       {"2147483646.998", "2147483646.999", "2147483647.000", "2147483647.001", "2147483647.002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const chart::AxisTicks ticks = chart::TicksOf(c.min, c.max);
    const std::vector<QString> labels = chart::TickLabels(ticks);
    std::vector<std::string> shown;
    for (const QString& l : labels) shown.push_back(l.toStdString());
    EXPECT_EQ(shown, std::vector<std::string>(c.labels.begin(), c.labels.end()));
    // Each reads back as its tick, to within the last digit it shows.
    ASSERT_EQ(labels.size(), ticks.values.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      bool ok = false;
      const double read = labels[i].toDouble(&ok);
      EXPECT_TRUE(ok) << shown[i];
      const double spacing = (c.max - c.min) / 4;
      EXPECT_LE(std::fabs(read - ticks.values[i]), spacing / 2) << shown[i];
    }
  }
  EXPECT_TRUE(chart::TickLabels(chart::TicksOf(1, 1)).empty());
}

}  // namespace
