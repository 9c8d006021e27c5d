/*
 * Turns the stored curve values into chart series: for each selected curve one captioned polyline,
 * then one marker series per polyline point. Both curve-drawing entry points empty the chart, set
 * its axis ranges, append the series and finish with EndDraw. Series are addressed by index, so
 * each step starts at a running base and relies on the steps before it having appended exactly the
 * number they account for. Marker outlines are computed in axis units, which is why their heights
 * depend on the axis spans.
 */
#include "pages/inverter/model/CurveDrawing.h"

#include <cmath>
#include <vector>

namespace pages::inverter {

namespace {

using chart::Axis;
using chart::ChartModel;
using chart::ChartSeries;

struct Point {
  double x = 0, y = 0;
};

// A new series at the index the drawing expects (series are appended in
// order after the chart was emptied), its points cleared.
ChartSeries& NewSeries(ChartModel& chart, int expected) {
  const int appended = chart.AppendSeries(0);
  // `expected` has to be the index just appended. Too small an index would find an earlier series
  // and clear it; an index that finds no series falls back to the appended one.
  ChartSeries* s = chart.SeriesAt(expected);
  if (s == nullptr) s = chart.SeriesAt(appended);
  s->ClearPoints();
  return *s;
}

void SetUpAxes(ChartModel& chart, double xEnd) {
  chart.SetAxisSetUp(Axis::Vertical, true);
  chart.SetAxisSetUp(Axis::Horizontal, true);
  ChartSeries& s = NewSeries(chart, 0);
  s.AppendPoint(0, 0, QString(), kCurveRed);
  s.AppendPoint(xEnd, 0, QString(), kCurveRed);
  chart.EndDraw();
}

// The polyline of a curve: point i gets its own caption.
void DrawLine(ChartModel& chart, int base, const std::vector<Point>& points, uint32_t colour) {
  ChartSeries& s = NewSeries(chart, base);
  s.Reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    s.AppendPoint(points[i].x, points[i].y, QString(), colour);
    s.PointCaption(static_cast<int>(i), PointText(points[i].x, points[i].y));
  }
}

// A marker series around `centre`: its points, each captioned with the
// centre's coordinates.
void DrawMarker(ChartModel& chart, int index, Point centre, const std::vector<Point>& points, uint32_t colour) {
  ChartSeries& s = NewSeries(chart, index);
  s.Reserve(points.size());
  for (const Point& p : points) s.AppendPoint(p.x, p.y, QString(), colour);
  s.SetCaption(PointText(centre.x, centre.y));
}

// --- field weakening ---

constexpr double kHalfWidth = 36.25;  // the ellipses' half width, in speed units
constexpr double kHalfWidthSquared = 1314.0625;
constexpr double kEllipseStep = 72.5 / 30;  // 2.4166666666666665
// The width of the horizontal range, 7250 plus a half width at either end: 7250 + 2 * 36.25 =
// 7322.5.
constexpr double kSpeedSpan = 7322.5;

// Uses 31 series, the polyline at `base` and the ellipses at base + 1 to base + 30, so the caller
// moves its base on by 31 per curve.
void DrawFieldCurve(ChartModel& chart, int base, const std::array<double, 29>& coefs, uint32_t colour, double top) {
  std::vector<Point> points(30);
  for (int i = 0; i < 30; ++i) {
    points[static_cast<std::size_t>(i)] = Point{i * 250.0, i == 0 ? 0.0 : coefs[static_cast<std::size_t>(i - 1)]};
  }
  DrawLine(chart, base, points, colour);
  // The height factor grows with `top`, so an ellipse takes the same share of either vertical
  // range: half heights are about 0.177 for top 8 and 0.066 for top 3.
  const double k = top * 1000 / kSpeedSpan * 0.001 * 4.463;
  std::vector<Point> ellipse(58);
  for (int j = 0; j < 30; ++j) {
    const Point centre = points[static_cast<std::size_t>(j)];
    for (int w = 1; w <= 29; ++w) {
      // Steps 1 to 29 leave out both tips, so the root's argument stays positive. At w = 15 the
      // offset is 0 and d is the full 36.25.
      const double offset = w * kEllipseStep - kHalfWidth;
      const double x = centre.x - kHalfWidth + w * kEllipseStep;
      const double d = std::sqrt(kHalfWidthSquared - offset * offset);
      ellipse[static_cast<std::size_t>(w - 1)] = Point{x, centre.y + k * d};
      // The upper arc fills slots 0 to 28 and the lower arc 29 to 57, both from left to right.
      ellipse[static_cast<std::size_t>(28 + w)] = Point{x, centre.y - k * d};
    }
    DrawMarker(chart, base + 1 + j, centre, ellipse, colour);
  }
}

// --- torque input ---

constexpr double kVoltageSpan = 10.1;
// The literals 0.1 (the full width) and 0.0025 (the square) in DrawInput derive from this value
// and must change with it.
constexpr double kMarkerHalfWidth = 0.05;

std::vector<Point> InputPoints(const TorqueInputCurves& c, bool ai1) {
  const std::size_t e = ai1 ? 0 : 6;  // F400 or F406
  const std::size_t p = ai1 ? 0 : 6;  // F462 or F468
  const int mode = ai1 ? c.ai1Mode : c.ai2Mode;
  std::vector<Point> out;
  // Offsets 0 to 3 from `e` are the two end points as x, y pairs; the gain and filter at offsets 4
  // and 5 are not drawn.
  out.push_back(Point{c.ends[e], c.ends[e + 1]});
  if (mode != 0) {
    for (std::size_t k = 0; k < 3; ++k) out.push_back(Point{c.inserted[p + 2 * k], c.inserted[p + 2 * k + 1]});
  }
  out.push_back(Point{c.ends[e + 2], c.ends[e + 3]});
  return out;
}

// Draws one input from series `base`; the number of series it used.
int DrawInput(ChartModel& chart, int base, const std::vector<Point>& points, uint32_t colour) {
  DrawLine(chart, base, points, colour);
  const int n = static_cast<int>(points.size());
  const double k = 1.0 * 1000 / kVoltageSpan * 0.001 * 4.463;
  // The marker's resolution follows the number of line points. With n = 5 the step is 0.02 and d
  // runs -0.03, -0.01, 0.01, 0.03; with n = 2 the single d is 0, giving one point above and one
  // below the centre.
  const double step = 0.1 / n;
  std::vector<Point> marker(static_cast<std::size_t>(2 * (n - 1)));
  for (int j = 0; j < n; ++j) {
    const Point centre = points[static_cast<std::size_t>(j)];
    for (int m = 1; m <= n - 1; ++m) {
      const double d = m * step - kMarkerHalfWidth;
      const double x = (centre.x - kMarkerHalfWidth) + m * step;
      const double h = k * std::sqrt(0.0025 - d * d);
      marker[static_cast<std::size_t>(m - 1)] = Point{x, centre.y + h};
      marker[static_cast<std::size_t>(n - 2 + m)] = Point{x, centre.y - h};
    }
    DrawMarker(chart, base + 1 + j, centre, marker, colour);
  }
  // The polyline plus n markers: 3 series for two points, 6 for five.
  return n + 1;
}

}  // namespace

QString PointText(double x, double y) { return QStringLiteral("X:%1 \nY:%2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2); }

void SetUpFieldWeakeningChart(ChartModel& chart) { SetUpAxes(chart, 7250); }

void DrawFieldWeakeningCurves(const FieldWeakeningCurves& curves, int selection, ChartModel& chart) {
  chart.DropAllSeries();
  // Only the excitation curve alone gets the finer scale, -0.3 to 3.3; the other selections use
  // -0.8 to 8.8.
  const double top = selection == 1 ? 3 : 8;
  const double margin = 0.1 * top;
  chart.SetAxisRange(Axis::Vertical, -margin, top + margin);
  chart.SetAxisRange(Axis::Horizontal, -kHalfWidth, 7250 + kHalfWidth);
  chart.SetLabelAreaSize(Axis::Vertical, 20);
  int base = 0;
  if (selection == 0 || selection == 1) {
    DrawFieldCurve(chart, base, curves.excitation, kCurveRed, top);
    base += 31;
  }
  if (selection == 0 || selection == 2) {
    DrawFieldCurve(chart, base, curves.forward, kCurveBlue, top);
    base += 31;
  }
  if (selection == 0 || selection == 3) DrawFieldCurve(chart, base, curves.reverse, kCurveMagenta, top);
  chart.EndDraw();
}

void SetUpTorqueInputChart(ChartModel& chart) { SetUpAxes(chart, 10); }

void DrawTorqueInputCurves(const TorqueInputCurves& curves, int selection, ChartModel& chart) {
  chart.DropAllSeries();
  chart.SetAxisRange(Axis::Vertical, -0.1, 1.1);
  chart.SetAxisRange(Axis::Horizontal, -kMarkerHalfWidth, 10 + kMarkerHalfWidth);
  chart.SetLabelAreaSize(Axis::Vertical, 20);
  int base = 0;
  // AI2's base depends on AI1's mode: it starts at series 3 or 6 when both are drawn, and at 0
  // when drawn alone.
  if (selection == 0 || selection == 1) base += DrawInput(chart, base, InputPoints(curves, true), kCurveRed);
  if (selection == 0 || selection == 2) DrawInput(chart, base, InputPoints(curves, false), kCurveBlue);
  chart.EndDraw();
}

}  // namespace pages::inverter
