/*
 * Copies a chart model's marks into flat arrays and strokes them as ready-made line segments. Show
 * refills the points, ranges and pens, and SetFrame stores the plot area and value ranges; both
 * only mark the segments as out of date. The next paint rebuilds them through MakeSegments, so
 * several changes between two paints cost one rebuild.
 */
#include "controls/ChartMarks.h"

#include "controls/base/SysColors.h"

#include <QPainter>

#include <algorithm>

namespace {

// Qt Charts stacks its series at 4 and its legend at 5: the marks go over
// every series and under the legend.
constexpr double kOverTheSeries = 4.5;

}  // namespace


ChartMarks::ChartMarks(QGraphicsItem* parent) : QGraphicsItem(parent) {
  setZValue(kOverTheSeries);
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

QPen ChartMarks::LinePen(const QColor& colour) {
  QPen pen;
  pen.setColor(colour);
  pen.setWidthF(2);
  return pen;
}

// With an area of 200 by 100, x from 0 to 10 and y from 0 to 50, the value (5, 10) lands at (100,
// 80): y is flipped because item coordinates grow downwards.
QPointF ChartMarks::PlotPosition(const Frame& frame, double x, double y) {
  const double xd = frame.xMax - frame.xMin, yd = frame.yMax - frame.yMin;
  if (xd == 0.0 || yd == 0.0) return {};
  const double w = frame.area.width(), h = frame.area.height();
  return {(x - frame.xMin) * (w / xd), h - (y - frame.yMin) * (h / yd)};
}

void ChartMarks::Show(const chart::ChartModel& model) {
  points_.clear();
  marks_.clear();
  for (int i = 0; i < model.SeriesCount(); ++i) {
    const chart::ChartSeries& s = *model.SeriesAt(i);
    if (!s.isMark() || s.points().empty()) continue;
    Mark m;
    // Ranges are half-open: marks of 3 and 2 points get [0, 3) and [3, 5).
    m.begin = points_.size();
    for (const chart::ChartPoint& p : s.points()) points_.emplace_back(p.x, p.y);
    m.end = points_.size();
    m.pen = LinePen(syscolor::FromColorRef(s.points().front().colour));
    marks_.push_back(m);
  }
  segmentsMade_ = false;
  update();
}

void ChartMarks::SetFrame(const Frame& frame) {
  if (frame == frame_) return;
  // Must come before frame_ changes, because boundingRect is computed from it and the scene still
  // needs the old bounds.
  if (frame.area != frame_.area) prepareGeometryChange();
  frame_ = frame;
  setPos(frame.area.topLeft());
  segmentsMade_ = false;
  update();
}

QRectF ChartMarks::Clip() const {
  QRectF clip(QPointF(0, 0), frame_.area.size());
  const double x1 = pos().x() - int(pos().x());
  const double y1 = pos().y() - int(pos().y());
  const double x2 = (clip.width() + 0.5) - int(clip.width() + 0.5);
  const double y2 = (clip.height() + 0.5) - int(clip.height() + 0.5);
  clip.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
  return clip;
}

QRectF ChartMarks::boundingRect() const { return Clip(); }

void ChartMarks::MakeSegments() {
  segments_.clear();
  segmentsMade_ = true;
  // Qt Charts draws nothing over an empty range.
  if (frame_.xMax - frame_.xMin == 0.0 || frame_.yMax - frame_.yMin == 0.0) return;
  segments_.reserve(points_.size());
  for (const Mark& m : marks_) {
    for (std::size_t k = m.begin + 1; k < m.end; ++k) {
      segments_.emplace_back(PlotPosition(frame_, points_[k - 1].x(), points_[k - 1].y()),
                             PlotPosition(frame_, points_[k].x(), points_[k].y()));
    }
  }
}

void ChartMarks::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (marks_.empty() || frame_.area.isEmpty()) return;
  if (!segmentsMade_) MakeSegments();
  if (segments_.empty()) return;
  painter->save();
  painter->setClipRect(Clip());
  // Each segment is stroked on its own, as the series draw theirs; the
  // marks of one colour in one call.
  std::size_t first = 0;
  for (std::size_t i = 0; i < marks_.size();) {
    std::size_t j = i, count = 0;
    while (j < marks_.size() && marks_[j].pen == marks_[i].pen) {
      // A mark of n points made n - 1 segments. Show skips empty marks, so this cannot wrap below
      // zero; a single point adds none.
      count += marks_[j].end - marks_[j].begin - 1;
      ++j;
    }
    painter->setPen(marks_[i].pen);
    painter->drawLines(segments_.data() + first, static_cast<int>(count));
    // Relies on MakeSegments having laid the segments down in the order of marks_.
    first += count;
    i = j;
  }
  painter->restore();
}
