/*
 * Works out from an axis's settings how many ticks it lays out, without asking the chart to draw
 * them. TickWatch feeds every change signal of both axes through that count and keeps the highest,
 * so a short-lived excess stays visible until Reset. Only axes present when the watch is made are
 * followed.
 */
#include "support/ChartTicks.h"

#include "controls/CTChart0.h"

#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace charttest {

namespace {

// More ticks than any axis a few hundred pixels long could show.
constexpr double kBeyond = 1e12;

// Null when the chart has no axis in this direction or its first one is not a value axis.
QValueAxis* AxisOf(const CTChart0& chart, Qt::Orientation orientation) {
  const auto axes = chart.chart()->axes(orientation);
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

}  // namespace

double TicksNow(const QValueAxis& axis) {
  if (axis.tickType() == QValueAxis::TicksFixed) return axis.tickCount();
  const double step = axis.tickInterval(), anchor = axis.tickAnchor();
  const double lo = axis.min(), hi = axis.max();
  // Written as a negated comparison so that a NaN step is caught as well as zero and negative
  // ones.
  if (!(step > 0) || !std::isfinite(step)) return kBeyond;
  if (!(hi > lo)) return 0;
  // Finds the lowest multiple of the step from the anchor that is not below lo. With anchor 10,
  // step 4 and range 3 to 12, floor(7 / 4) = 1 gives first = 6, then floor(6 / 4) + 1 = 2 ticks: 6
  // and 10.
  const double first = anchor - std::floor((anchor - lo) / step) * step;
  const double count = std::floor((hi - first) / step) + 1;
  // A step too small to move a value of the range's size on: Qt's count of
  // it would never end.
  const double magnitude = std::max(std::fabs(lo), std::fabs(hi));
  if (magnitude + step == magnitude) return kBeyond;
  return std::isfinite(count) ? std::min(std::max(count, 0.0), kBeyond) : kBeyond;
}

int ShownTexts(const CTChart0& chart) {
  int n = 0;
  for (QGraphicsItem* item : chart.chart()->scene()->items()) {
    if (item->isVisible() && dynamic_cast<QGraphicsTextItem*>(item) != nullptr) ++n;
  }
  return n;
}

QValueAxis* HorizontalAxis(const CTChart0& chart) { return AxisOf(chart, Qt::Horizontal); }
QValueAxis* VerticalAxis(const CTChart0& chart) { return AxisOf(chart, Qt::Vertical); }

TickWatch::TickWatch(const CTChart0& chart) {
  for (QValueAxis* axis : {HorizontalAxis(chart), VerticalAxis(chart)}) {
    if (axis == nullptr) continue;
    auto take = [this, axis] { Take(*axis); };
    connect(axis, &QValueAxis::rangeChanged, this, take);
    connect(axis, &QValueAxis::tickIntervalChanged, this, take);
    connect(axis, &QValueAxis::tickAnchorChanged, this, take);
    connect(axis, &QValueAxis::tickTypeChanged, this, take);
    connect(axis, &QValueAxis::tickCountChanged, this, take);
  }
}

// The signals arrive after the axis has changed, so the count is of the new state; one call that
// alters several properties can add several changes.
void TickWatch::Take(const QValueAxis& axis) {
  ++changes_;
  most_ = std::max(most_, TicksNow(axis));
}

}  // namespace charttest
