#pragma once
// The chart control of the curve pages over Qt Charts: shows a chart model
// (controls/core/ChartModel.h) at the end of each drawing, every series
// replaced in bulk. Its looks are fixed: a white back wall with a gradient
// to pale cyan, an orange-to-white floor under it, no legend, no zoom, only
// the left (value) and bottom (speed or voltage) axes, and the model's
// vertical caption as a bold text at the left edge. Resting the mouse on
// a point shows that point's caption as a tip.
//
// The axes show the ranges the last drawing set. A later zoom or shift
// moves the axes only; restoring goes back to the model's ranges
// (ShowModel()). An owner that sets ranges outside a drawing (RangeChanged,
// ShiftAxis) has them shown without the series being replaced. A left axis
// with a value format of its own writes its numbers after it.
//
// A series with more points than the plot area has columns to draw them in
// is handed to Qt Charts as its outline over the horizontal range shown
// (chart::LineOutline: at most four points a column, drawn as the whole
// series is to within the pen's width), made again when that range or the
// plot area's place or width changes: Qt's cost grows with the points it is
// given. The columns meet the pixels' edges and go on a few pixels past the
// plot area's sides, where Qt still draws the line.
// The model keeps every point; the tips and the probes read them there.
//
// The model's marks (rings round points) are drawn by one item over the
// series (ChartMarks): Qt Charts makes a graphics item, a legend entry and
// a hover shape for every series it holds, a cost a chart of hundreds of
// rings would pay for each.

#include "controls/ChartMarks.h"
#include "controls/core/ChartModel.h"

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineSeries;
class QValueAxis;

class CTChart0 : public QWidget {
  Q_OBJECT
  // What the chart shows, published for whole-program tests (read through
  // the test probe): the number of series and of points, the points of the
  // first series ("x,y x,y ..."), where the last point of series 2 stands
  // ("x y", control pixels; empty without one) and the tip shown now.
  Q_PROPERTY(int seriesCount READ seriesCount)
  Q_PROPERTY(int pointCount READ pointCount)
  Q_PROPERTY(QString firstLine READ firstLine)
  Q_PROPERTY(QString tipProbe READ tipProbe)
  Q_PROPERTY(QString tipText READ tipText)
  // The axes' ranges shown ("xmin xmax ymin ymax"), the left axis's
  // numbers when the chart writes them itself ("a|b|c") and the bottom
  // axis's numbers (written by the chart always).
  Q_PROPERTY(QString shownRanges READ shownRanges)
  Q_PROPERTY(QString valueLabels READ valueLabels)
  Q_PROPERTY(QString axisLabels READ axisLabels)
 public:
  // `model` outlives the control.
  explicit CTChart0(chart::ChartModel& model, QWidget* parent = nullptr);
  ~CTChart0() override;

  // Shows the model as it stands (done by itself at each end of drawing).
  void ShowModel();
  // Shows the model's axis ranges only (its owner zoomed or shifted).
  void ShowRanges();

  QChart* chart() const { return chart_; }
  QChartView* view() const { return view_; }
  QLabel* captionLabel() const { return caption_; }
  // The Qt Charts series shown: one for each of the model's series that
  // is not a mark, in the model's order.
  const std::vector<QLineSeries*>& shownSeries() const { return series_; }
  // The item that draws the marks.
  const ChartMarks* marks() const { return marks_; }
  // Where point `index` of series `series` stands in the view's coordinates.
  QPoint PointPosition(int series, int index) const;
  // The caption of the point nearest to `pos` (view coordinates) within a
  // few pixels; empty when none is that close or it has no caption.
  QString CaptionAt(const QPoint& pos) const;
  int seriesCount() const { return shownCount_; }
  int pointCount() const;
  QString firstLine() const;
  QString tipProbe() const;
  QString tipText() const;
  QString shownRanges() const;
  QString valueLabels() const;
  QString axisLabels() const;
  // The time the mouse rests before the tip shows.
  void SetRestTime(int ms) { rest_.setInterval(ms); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Where the long series were outlined: the horizontal range, and the
  // plot area's left side and width in device pixels.
  struct Outline {
    double min = 0, max = 0;
    double left = 0, width = 0;
    bool operator==(const Outline&) const = default;
  };
  // Two columns a device pixel; the most, and the count before the chart
  // is laid out.
  static constexpr int kColumnsPerPixel = 2;
  static constexpr int kUnlaidColumns = 8192;
  static std::size_t OutlineAbove(int columns) { return 4 * (static_cast<std::size_t>(columns) + 2); }
  // The columns over a plot area `width` device pixels wide.
  static int Columns(double width);

  void ShowAxes();
  // Qt series `line` shows its model series anew.
  void ShowPoints(int line);
  // The long series outlined again after the range or the width changed.
  void OutlineAgain();
  // The model has a series that is outlined at the width shown now.
  bool HasLongSeries() const;
  // The range shown and the plot area now.
  Outline ShownOutline() const;
  void PlaceFloor();
  void PlaceMarks();
  // The axes' ranges over the plot area now.
  ChartMarks::Frame Frame() const;
  void PlaceValueLabels();
  // `items` hold the texts, one item a text (made in the axis's font and
  // the colour of the left axis's numbers, or dropped).
  void SetLabels(std::vector<QGraphicsSimpleTextItem*>& items, const std::vector<QString>& texts,
                 const QValueAxis& axis);
  void ShowTip();

  chart::ChartModel& model_;
  int listener_ = 0;
  int axisListener_ = 0;
  QChartView* view_ = nullptr;
  QChart* chart_ = nullptr;
  QValueAxis* x_ = nullptr;
  QValueAxis* y_ = nullptr;
  QGraphicsRectItem* floor_ = nullptr;
  QLabel* caption_ = nullptr;
  std::vector<QLineSeries*> series_;
  std::vector<int> lineOf_;     // by Qt series: the model series it shows
  std::vector<bool> outlined_;  // by Qt series: shown as its outline
  ChartMarks* marks_ = nullptr;
  int shownCount_ = 0;          // the model's series shown (marks among them)
  bool showing_ = false;        // ShowModel is laying the chart out
  Outline outlinedOver_;
  std::vector<QGraphicsSimpleTextItem*> valueLabels_;
  std::vector<QGraphicsSimpleTextItem*> axisLabels_;
  // The bottom axis's numbers stand this far below the plot area.
  static constexpr int kLabelGap = 4;
  QTimer rest_;
  QPoint restAt_;
};
