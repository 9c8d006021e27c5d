#pragma once
// The marks of a chart model (chart::ChartSeries::isMark) drawn by one
// graphics item over the plot area, as the chart control's line series
// draw: each mark's points joined in order, segment by segment, by a solid
// pen two pixels wide in the colour of its first point, clipped to the plot
// area. The item is a child of the chart, placed where the chart draws its
// series and stacked just over them; a chart of hundreds of rings costs one
// item and one painting pass instead of a series object each.

#include "controls/core/ChartModel.h"

#include <QGraphicsItem>
#include <QLineF>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <vector>

class ChartMarks : public QGraphicsItem {
 public:
  // The plot area (in the parent's coordinates) and the values at its edges.
  struct Frame {
    QRectF area;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool operator==(const Frame& o) const {
      return area == o.area && xMin == o.xMin && xMax == o.xMax && yMin == o.yMin && yMax == o.yMax;
    }
  };

  explicit ChartMarks(QGraphicsItem* parent = nullptr);

  // The pen the chart's lines are drawn with in `colour`.
  static QPen LinePen(const QColor& colour);
  // Where the value (x, y) stands in the plot area of `frame`, from its
  // top left corner (as Qt Charts maps a series' points).
  static QPointF PlotPosition(const Frame& frame, double x, double y);

  // Takes every mark of `model` (their points copied).
  void Show(const chart::ChartModel& model);
  // The plot area and the ranges it shows now.
  void SetFrame(const Frame& frame);

  std::size_t markCount() const { return marks_.size(); }

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  struct Mark {
    std::size_t begin = 0, end = 0;  // into points_
    QPen pen;
  };
  // The clip of the plot area in item coordinates, as Qt Charts clips a
  // line series: half a pixel more where the area's edges fall between
  // pixels, never reaching a pixel beyond it.
  QRectF Clip() const;
  void MakeSegments();

  Frame frame_;
  std::vector<QPointF> points_;  // every mark's values, mark after mark
  std::vector<Mark> marks_;
  std::vector<QLineF> segments_;  // item coordinates; made for frame_ when needed
  bool segmentsMade_ = false;
};
