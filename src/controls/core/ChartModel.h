#pragma once
// The chart the curve pages draw in, free of widgets: series of coloured
// points with a caption per point, the value (vertical) and speed
// (horizontal) axes with their ranges, and the end of a drawing. A page
// draws by the operations below (drop every series, append a series, take
// the series at an index, clear its points, append points and captions,
// set the axes up and their ranges) and closes each drawing with
// EndDraw(); the chart's view (CTChart0) shows the model at the end of
// each drawing, all series at once.
//
// Colours are COLORREF values (0x00BBGGRR). A series' index counts the
// series appended since the chart was made or last emptied, from 0.
//
// The ranges a drawing sets are the chart's own; a view that zooms or
// shifts keeps its shown window apart and goes back to these ranges to
// restore.

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace chart {

// A point of a series. Its label and caption are kept by the series apart
// from the points (most points have neither): a curve of many thousand
// points takes a third of the room it would with two texts a point.
struct ChartPoint {
  double x = 0;
  double y = 0;
  uint32_t colour = 0;
};

class ChartSeries {
 public:
  explicit ChartSeries(int kind = 0) : kind_(kind) {}
  // An empty new series of `kind` that keeps the room its points took.
  void Renew(int kind);
  int kind() const { return kind_; }
  // The points go with their labels and captions (the series' caption
  // too: it speaks for the points it was given with); the caption maker
  // stays.
  void ClearPoints();
  // `label` is the point's label text (the curve pages leave it empty).
  void AppendPoint(double x, double y, const QString& label, uint32_t colour);
  // The label point `index` was appended with (empty for an index without
  // a point).
  QString LabelOf(std::size_t index) const;
  // The caption of point `index`, shown as a tip while the mouse rests on
  // it; an index without a point is accepted and changes nothing.
  void PointCaption(int index, const QString& text);
  // The caption of every point without one of its own (a ring round a
  // point shows the point's text all round).
  void SetCaption(const QString& text) { caption_ = text; }
  const std::vector<ChartPoint>& points() const { return points_; }
  void Reserve(std::size_t n) { points_.reserve(n); }
  // Every point replaced at once, without labels or captions of their own.
  void ReplacePoints(std::vector<ChartPoint> points);

  // A mark is a small figure beside the curves (the ring round a point):
  // the view draws its points joined in order as it draws any series, but
  // all of a chart's marks at once, over the series that are not marks,
  // without a series object of their own: a ring costs the view little
  // more than the segments it draws.
  void SetMark(bool mark) { mark_ = mark; }
  bool isMark() const { return mark_; }

  // Makes the caption of each point that has none of its own from the
  // point's coordinates, when it is asked for: a curve of many thousand
  // points need not hold a text for each.
  using CaptionMaker = QString (*)(double x, double y);
  void SetCaptionMaker(CaptionMaker maker) { maker_ = maker; }
  // The caption of point `index`: its own, else the series', else the
  // maker's (empty without any, or for an index without a point).
  QString CaptionOf(std::size_t index) const;

 private:
  int kind_ = 0;
  std::vector<ChartPoint> points_;
  std::vector<std::pair<std::size_t, QString>> labels_;  // the points' labels that are not empty, by index
  std::map<std::size_t, QString> captions_;              // the points' own captions
  QString caption_;
  CaptionMaker maker_ = nullptr;
  bool mark_ = false;
};

enum class Axis : uint8_t { Vertical, Horizontal };

struct AxisState {
  bool setUp = false;   // the axis was set up (AxisSetupFlag)
  bool ranged = false;  // a range was set
  double min = 0, max = 0;
  int labelArea = 0;  // room for the axis's labels, in pixels; 0: the view's own
  QString valueFormat;  // how the axis writes its values ("#,##0.#####"); empty: the view's own
};

// What a chart shows after its owner zoomed it (ChartModel::SetZoomState).
enum class ZoomState : int { Plain = 0, Zoomed = 3 };

// The ticks of an axis over min .. max: the multiples of a round step (1, 2
// or 5 times a power of ten) that give about five steps, 0 among them where
// the range holds it. A range that no such step divides into at most
// kMostTicks values that doubles tell apart (an empty, reversed or
// non-finite range, a span beyond doubles or below their normal numbers, a
// span so narrow beside its ends that a step would be lost in their last
// digits) has no round step: its axis shows kEvenTicks ticks spread evenly
// from end to end instead (none for an empty or unusable range).
inline constexpr int kMostTicks = 12;
inline constexpr int kEvenTicks = 5;

struct AxisTicks {
  double step = 0;             // the round step; 0: ticks spread evenly
  std::vector<double> values;  // the ticks, ascending, at most kMostTicks
};

AxisTicks TicksOf(double min, double max);

// The points of a polyline that draw it alike on `columns` equal columns
// side by side over xMin .. xMax: of each run of consecutive points that fall
// in one column (those left of xMin in one column before the first, those
// right of xMax in one after the last, each point with a coordinate that is
// not finite in a run of its own) the first, the lowest, the highest and the
// last, in their order, by index. A line through them covers each column
// from its lowest to its highest point and crosses between columns where the
// whole line does; at most four points a column however many it holds.
std::vector<std::size_t> LineOutline(const std::vector<ChartPoint>& points, double xMin, double xMax, int columns);

// A value written after a pattern of the form "#,##0.###": the integer part
// grouped by thousands with "," when the pattern has a ",", at least as many
// integer digits as there are "0" before the ".", and as many decimals as
// needed up to the count of "#" and "0" after it ("0" ones always shown).
QString FormatValue(double value, const QString& pattern);

// The texts of an axis's ticks, every one in the same form: plain decimals,
// each with the places the ticks' spacing needs ("0.0", "0.5" .. "1.5";
// "0", "500000" .. "1500000"), or, where plain numbers would be longer
// (very large or very small values), each as a mantissa of the same digits
// and a power of ten ("0.0e+00", "2.0e+11" .. "1.0e+12"). Neighbouring
// ticks read differently; a tick that reads as zero has no sign. One text
// a tick, in their order.
std::vector<QString> TickLabels(const AxisTicks& ticks);

class ChartModel {
 public:
  // Every series goes; the next one appended is series 0 again. The room
  // their points took is kept for the series appended next: a curve of
  // tens of thousands of points drawn again takes no new memory.
  void DropAllSeries();
  // A new empty series of `kind`; its index.
  int AppendSeries(int kind = 0);
  // The series at `index` (append order since the last drop); nullptr for
  // an index without a series.
  ChartSeries* SeriesAt(int index);
  const ChartSeries* SeriesAt(int index) const;
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // Every point of every series.
  std::size_t PointCount() const;

  void SetAxisSetUp(Axis axis, bool on) { AxisOf(axis).setUp = on; }
  // The axis shows exactly min to max.
  void SetAxisRange(Axis axis, double min, double max);
  void SetLabelAreaSize(Axis axis, int size) { AxisOf(axis).labelArea = size; }
  const AxisState& axis(Axis axis) const { return axis == Axis::Vertical ? vertical_ : horizontal_; }
  void SetValueFormat(Axis axis, const QString& pattern) { AxisOf(axis).valueFormat = pattern; }

  // The range the axis shows now: the one last set or shifted, else the
  // extent of every point (0 to 0 without points).
  std::pair<double, double> ShownRange(Axis axis) const;
  // Moves the axis's range by `offset` at both ends (shown at once).
  void ShiftAxis(Axis axis, double offset);
  // The owner changed ranges with SetAxisRange outside a drawing: the axis
  // listeners show them now.
  void RangeChanged();
  void SetZoomState(ZoomState state) { zoomState_ = state; }
  ZoomState zoomState() const { return zoomState_; }

  // The vertical caption of the chart (a fixed text of the chart, the same
  // in every language).
  void SetCaption(const QString& caption) { caption_ = caption; }
  const QString& caption() const { return caption_; }

  // Ends a drawing (or the set-up): the listeners show the model now.
  void EndDraw();
  // Drawings ended so far.
  int drawings() const { return drawings_; }

  // Heard at each EndDraw(); the handle removes it.
  int Listen(std::function<void()> listener);
  void Unlisten(int handle) { listeners_.erase(handle); }
  // Heard when only the axes' ranges changed (RangeChanged, ShiftAxis); the
  // handle removes it through UnlistenAxes.
  int ListenAxes(std::function<void()> listener);
  void UnlistenAxes(int handle) { axisListeners_.erase(handle); }

 private:
  AxisState& AxisOf(Axis axis) { return axis == Axis::Vertical ? vertical_ : horizontal_; }

  std::vector<ChartSeries> series_;
  std::vector<ChartSeries> dropped_;  // the last taken first
  AxisState vertical_, horizontal_;
  QString caption_;
  int drawings_ = 0;
  int nextListener_ = 0;
  std::map<int, std::function<void()>> listeners_;
  std::map<int, std::function<void()>> axisListeners_;
  ZoomState zoomState_ = ZoomState::Plain;
};

}  // namespace chart
