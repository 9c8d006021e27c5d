/*
 * Feeds the three cam charts and moves their views together. A generated curve passes its samples,
 * marker rings and axis ranges to the chart models, and the ranges are also kept in ranges_, which
 * links drawing with restoring. Zooming and shifting change the chart models but not ranges_, so
 * the view of the last curve can be brought back later.
 */
#include "cam/model/CamCharts.h"

#include <algorithm>

namespace cam {

namespace {

using chart::Axis;

// Values the drive's 32-bit positions cannot go beyond.
constexpr double kLimit = 2147483647.0;

}  // namespace

CamCharts::CamCharts() {
  static const char* const kCaptions[kCount] = {"POS", "SPD", "ACC"};
  for (int i = 0; i < kCount; ++i) {
    at(i).SetCaption(QString::fromLatin1(kCaptions[i]));
    at(i).SetValueFormat(Axis::Vertical, QStringLiteral("#,##0.#####"));
  }
}

uint32_t CamCharts::ColourOf(int i) {
  static constexpr uint32_t kColours[kCount] = {kPositionColour, kSpeedColour, kAccelerationColour};
  return kColours[i];
}

// The line goes into series 0, whatever index the append returns, so the charts should hold no
// series when this runs; Clear drops them first.
void CamCharts::Reset() {
  for (chart::ChartModel& c : charts_) {
    c.SetAxisSetUp(Axis::Vertical, true);
    c.SetAxisSetUp(Axis::Horizontal, true);
  }
  for (int i = 0; i < kCount; ++i) {
    chart::ChartModel& c = at(i);
    c.AppendSeries(0);
    chart::ChartSeries& s = *c.SeriesAt(0);
    s.ClearPoints();
    s.AppendPoint(0, 0, QString(), ColourOf(i));
    s.AppendPoint(1000, 0, QString(), ColourOf(i));
  }
  for (chart::ChartModel& c : charts_) {
    c.SetZoomState(chart::ZoomState::Plain);
    c.EndDraw();
  }
}

void CamCharts::Draw(const CamCurves& curves) {
  // Tested before any series is dropped, so a refused generation leaves the earlier curve on the
  // charts.
  if (curves.status != CamCurveStatus::Ok) return;
  for (chart::ChartModel& c : charts_) c.DropAllSeries();
  ranges_.xMin = curves.xMin;
  ranges_.xMax = curves.xMax;
  for (int i = 0; i < kCount; ++i) {
    const CamCurveTrace& t = curves.traces[static_cast<std::size_t>(i)];
    chart::ChartModel& c = at(i);
    const uint32_t colour = ColourOf(i);
    // Filled in place: a series keeps the room of the one drawn before.
    const std::size_t n = std::min(t.x.size(), t.v.size());
    // The curve is appended to the emptied chart before the rings, which therefore take the
    // indexes after it.
    chart::ChartSeries& curve = *c.SeriesAt(c.AppendSeries(0));
    curve.Reserve(n);
    for (std::size_t k = 0; k < n; ++k) curve.AppendPoint(t.x[k], t.v[k], QString(), colour);
    // Each sample's tip text is made when the mouse rests on it.
    curve.SetCaptionMaker(&CamPointText);
    ranges_.yMin[static_cast<std::size_t>(i)] = t.axisMin;
    ranges_.yMax[static_cast<std::size_t>(i)] = t.axisMax;
    c.SetAxisRange(Axis::Vertical, t.axisMin, t.axisMax);
    c.SetAxisRange(Axis::Horizontal, curves.xMin, curves.xMax);
    for (const CamMarker& m : t.markers) {
      const QString text = CamPointText(m.centreX, m.centreY);
      chart::ChartSeries& ring = *c.SeriesAt(c.AppendSeries(0));
      ring.Reserve(m.points.size());
      for (const CamMarkerPoint& p : m.points) ring.AppendPoint(p.x, p.y, QString(), colour);
      ring.SetCaption(text);
      ring.SetMark(true);
    }
  }
  for (chart::ChartModel& c : charts_) c.SetLabelAreaSize(Axis::Vertical, curves.labelRoom);
  for (chart::ChartModel& c : charts_) {
    c.SetZoomState(chart::ZoomState::Plain);
    c.EndDraw();
  }
}

// With f = -0.2 a shown range of 0 to 1000 becomes 200 to 800. With f = 0.333333 that range of 600
// grows by 199.9998 at each end, back to about 0 to 1000, so one step out undoes one step in.
void CamCharts::Zoom(double f, bool limited) {
  // Read once before the loop: the loop changes chart 0 itself, and the other charts must get a
  // range computed from the same start.
  const auto [h, H] = at(0).ShownRange(Axis::Horizontal);
  const double newH = h - f * (H - h), newHMax = H + f * (H - h);
  const bool horizontalOk = newH < newHMax && (!limited || newHMax < kLimit);
  for (chart::ChartModel& c : charts_) {
    const auto [v, V] = c.ShownRange(Axis::Vertical);
    const double newV = v - f * (V - v), newVMax = V + f * (V - v);
    bool ok = horizontalOk && newV < newVMax;
    if (limited) ok = ok && newVMax < kLimit && newV > -kLimit;
    // A chart whose new vertical range fails is left out whole, its horizontal range included; the
    // others still zoom.
    if (!ok) continue;
    c.SetAxisRange(Axis::Vertical, newV, newVMax);
    c.SetAxisRange(Axis::Horizontal, newH, newHMax);
    c.RangeChanged();
    c.SetZoomState(chart::ZoomState::Zoomed);
  }
}

void CamCharts::Shift(ChartShift shift) {
  const Axis axis = shift == ChartShift::Left || shift == ChartShift::Right ? Axis::Horizontal : Axis::Vertical;
  // The step is 5% of the range each chart shows: for 0 to 1000, Left passes 50 and Right -50.
  const double sign = shift == ChartShift::Left || shift == ChartShift::Down ? 1.0 : -1.0;
  for (chart::ChartModel& c : charts_) {
    const auto [m, M] = c.ShownRange(axis);
    c.ShiftAxis(axis, sign * kShift * (M - m));
  }
}

void CamCharts::Restore() {
  for (int i = 0; i < kCount; ++i) {
    const double lo = ranges_.yMin[static_cast<std::size_t>(i)], hi = ranges_.yMax[static_cast<std::size_t>(i)];
    // Before the first curve the kept ranges are all 0, so 0 < 0 fails and the chart is left
    // alone. Written as a negated test, it also skips NaN.
    if (!(lo < hi) || !(ranges_.xMin < ranges_.xMax)) continue;
    chart::ChartModel& c = at(i);
    c.SetAxisRange(Axis::Vertical, lo, hi);
    c.SetAxisRange(Axis::Horizontal, ranges_.xMin, ranges_.xMax);
    c.RangeChanged();
    c.SetZoomState(chart::ZoomState::Plain);
  }
}

void CamCharts::Clear() {
  // Clearing does not touch ranges_, so a later Restore still applies the last curve's ranges,
  // then over the flat line.
  Restore();
  for (chart::ChartModel& c : charts_) c.DropAllSeries();
  Reset();
}

}  // namespace cam
