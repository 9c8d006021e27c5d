#include "controls/core/ChartModel.h"

namespace chart {

void ChartSeries::AppendPoint(double x, double y, const QString& label, uint32_t colour) {
  points_.push_back(ChartPoint{x, y, label, colour, QString()});
}

void ChartSeries::PointCaption(int index, const QString& text) {
  if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return;
  points_[static_cast<std::size_t>(index)].caption = text;
}

int ChartModel::AppendSeries(int kind) {
  series_.emplace_back(kind);
  return static_cast<int>(series_.size()) - 1;
}

ChartSeries* ChartModel::SeriesAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= series_.size()) return nullptr;
  return &series_[static_cast<std::size_t>(index)];
}

const ChartSeries* ChartModel::SeriesAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= series_.size()) return nullptr;
  return &series_[static_cast<std::size_t>(index)];
}

std::size_t ChartModel::PointCount() const {
  std::size_t n = 0;
  for (const ChartSeries& s : series_) n += s.points().size();
  return n;
}

void ChartModel::SetAxisRange(Axis axis, double min, double max) {
  AxisState& a = AxisOf(axis);
  a.ranged = true;
  a.min = min;
  a.max = max;
}

void ChartModel::EndDraw() {
  ++drawings_;
  // A listener may remove itself while it is told.
  const auto listeners = listeners_;
  for (const auto& [handle, listener] : listeners) {
    if (listener) listener();
  }
}

int ChartModel::Listen(std::function<void()> listener) {
  const int handle = ++nextListener_;
  listeners_[handle] = std::move(listener);
  return handle;
}

}  // namespace chart
