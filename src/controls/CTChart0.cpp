#include "controls/CTChart0.h"

#include "controls/base/SysColors.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QToolTip>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// How near the mouse must be to a point for its tip, in pixels.
constexpr int kNear = 6;

// The caption stacked one character a line ("系数" -> "系\n数").
QString Stacked(const QString& caption) {
  QStringList chars;
  for (const QChar ch : caption) chars << QString(ch);
  return chars.join(QLatin1Char('\n'));
}

// Shows min .. max on `axis` with the ticks of chart::TicksOf. Qt lays an
// axis's ticks out at once when its range changes, by the tick step the axis
// holds at that moment: a step kept from the range before would lay out
// (new span / old step) ticks, millions for a wide range after a narrow one,
// and a new step set over the old range the mirror of that. So the axis
// holds a fixed count of ticks while its range and step change and takes
// the new step last, once the range is its own. A range Qt cannot show (not
// finite, reversed) leaves the axis as it is.
void ShowAxisRange(QValueAxis* axis, double min, double max) {
  if (!(std::isfinite(min) && std::isfinite(max) && min <= max)) return;
  const chart::AxisTicks ticks = chart::TicksOf(min, max);
  const bool round = ticks.step > 0;
  const QValueAxis::TickType type = round ? QValueAxis::TicksDynamic : QValueAxis::TicksFixed;
  if (axis->min() == min && axis->max() == max && axis->tickType() == type &&
      (!round || axis->tickInterval() == ticks.step)) {
    return;
  }
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(min, max);
  if (!round) return;
  axis->setTickAnchor(0);
  axis->setTickInterval(ticks.step);
  axis->setTickType(QValueAxis::TicksDynamic);
}

}  // namespace

CTChart0::CTChart0(chart::ChartModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  chart_ = new QChart;
  chart_->legend()->hide();
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setBackgroundRoundness(0);
  chart_->setBackgroundBrush(Qt::white);
  // The back wall: white, with a gradient to pale cyan.
  QLinearGradient wall(0, 0, 0, 1);
  wall.setCoordinateMode(QGradient::ObjectMode);
  wall.setColorAt(0, Qt::white);
  wall.setColorAt(1, QColor(0xCE, 0xFF, 0xFF));
  chart_->setPlotAreaBackgroundBrush(wall);
  chart_->setPlotAreaBackgroundVisible(true);
  x_ = new QValueAxis;
  y_ = new QValueAxis;
  x_->setLabelFormat(QStringLiteral("%g"));
  y_->setLabelFormat(QStringLiteral("%g"));
  x_->setTickCount(chart::kEvenTicks);
  y_->setTickCount(chart::kEvenTicks);
  // The chart writes the horizontal axis's numbers itself, all in one form
  // (PlaceValueLabels), where Qt's own would stand: Qt lays its numbers out
  // unseen, keeping the room below the plot area as it makes it.
  x_->setLabelsBrush(QBrush(Qt::transparent));
  chart_->addAxis(x_, Qt::AlignBottom);
  chart_->addAxis(y_, Qt::AlignLeft);

  view_ = new QChartView(chart_, this);
  view_->setObjectName(QStringLiteral("chartView"));
  view_->setRubberBand(QChartView::NoRubberBand);
  view_->setRenderHint(QPainter::Antialiasing, false);
  view_->setMouseTracking(true);
  view_->viewport()->setMouseTracking(true);
  view_->viewport()->installEventFilter(this);
  // The vertical caption stands at the left edge, 70 pixels down, beside
  // the chart.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* captionColumn = new QVBoxLayout;
  captionColumn->setContentsMargins(0, 70, 0, 0);
  layout->addLayout(captionColumn);
  layout->addWidget(view_, 1);

  // The floor under the back wall: orange to white.
  floor_ = new QGraphicsRectItem;
  QLinearGradient floor(0, 0, 0, 1);
  floor.setCoordinateMode(QGradient::ObjectMode);
  floor.setColorAt(0, QColor(0xFF, 0x80, 0x40));
  floor.setColorAt(1, Qt::white);
  floor_->setBrush(floor);
  floor_->setPen(Qt::NoPen);
  floor_->setZValue(1);  // over the chart's background, under nothing it covers
  chart_->scene()->addItem(floor_);
  connect(chart_, &QChart::plotAreaChanged, this, [this] { PlaceFloor(); });

  marks_ = new ChartMarks(chart_);

  // The vertical caption: bold, left-aligned, near the left edge.
  // A part of the control: it has no name of its own.
  caption_ = new QLabel(Stacked(model_.caption()), this);
  QFont bold = caption_->font();
  bold.setBold(true);
  bold.setPixelSize(15);
  caption_->setFont(bold);
  caption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  captionColumn->addWidget(caption_, 0, Qt::AlignLeft | Qt::AlignTop);
  captionColumn->addStretch(1);

  rest_.setSingleShot(true);
  rest_.setInterval(300);
  connect(&rest_, &QTimer::timeout, this, [this] { ShowTip(); });

  connect(chart_, &QChart::plotAreaChanged, this, [this] {
    PlaceValueLabels();
    OutlineAgain();
    PlaceMarks();
  });
  listener_ = model_.Listen([this] { ShowModel(); });
  axisListener_ = model_.ListenAxes([this] { ShowRanges(); });
  ShowModel();
}

CTChart0::~CTChart0() {
  // The chart goes with the view after this object's members: it no longer
  // reaches them.
  disconnect(chart_, nullptr, this, nullptr);
  model_.Unlisten(listener_);
  model_.UnlistenAxes(axisListener_);
  // The view goes with the widget's children, after this object's members.
  rest_.stop();
  view_->viewport()->removeEventFilter(this);
}

void CTChart0::ShowModel() {
  const int count = model_.SeriesCount();
  lineOf_.clear();
  for (int i = 0; i < count; ++i) {
    if (!model_.SeriesAt(i)->isMark()) lineOf_.push_back(i);
  }
  const std::size_t lines = lineOf_.size();
  // Qt series no longer needed go; the others are reused.
  while (series_.size() > lines) {
    QLineSeries* s = series_.back();
    series_.pop_back();
    chart_->removeSeries(s);
    delete s;
  }
  while (series_.size() < lines) {
    auto* s = new QLineSeries;
    chart_->addSeries(s);
    s->attachAxis(x_);
    s->attachAxis(y_);
    series_.push_back(s);
  }
  outlined_.assign(series_.size(), false);
  // The axes first: the long series are outlined over the range shown and
  // the plot area they lay out (every series is shown below, none while
  // the chart is laid out).
  showing_ = true;
  ShowAxes();
  showing_ = false;
  outlinedOver_ = ShownOutline();
  for (std::size_t k = 0; k < lines; ++k) ShowPoints(static_cast<int>(k));
  marks_->Show(model_);
  PlaceMarks();
  shownCount_ = count;
  caption_->setText(Stacked(model_.caption()));
}

void CTChart0::ShowRanges() {
  ShowAxes();
  OutlineAgain();
  PlaceMarks();
}

ChartMarks::Frame CTChart0::Frame() const { return {chart_->plotArea(), x_->min(), x_->max(), y_->min(), y_->max()}; }

void CTChart0::PlaceMarks() { marks_->SetFrame(Frame()); }

int CTChart0::Columns(double width) {
  if (!(width >= 1)) return kUnlaidColumns;
  return static_cast<int>(std::min(std::ceil(width) * kColumnsPerPixel, double{kUnlaidColumns}));
}

CTChart0::Outline CTChart0::ShownOutline() const {
  const QRectF area = chart_->plotArea();
  const double ratio = devicePixelRatioF();
  return {x_->min(), x_->max(), area.left() * ratio, area.width() * ratio};
}

void CTChart0::ShowPoints(int line) {
  const auto i = static_cast<std::size_t>(line);
  const chart::ChartSeries& m = *model_.SeriesAt(lineOf_[i]);
  const std::vector<chart::ChartPoint>& all = m.points();
  const Outline& over = outlinedOver_;
  const bool outline = all.size() > OutlineAbove(Columns(over.width));
  QLineSeries* s = series_[i];
  QList<QPointF> points;
  if (outline) {
    double from = over.min, to = over.max;
    int columns = Columns(over.width);
    // The columns meet the pixels' edges: the line the outline draws in a
    // pixel is moved sideways within it, never into the next one. Qt draws
    // up to a pixel past the plot area's sides (it widens its clip to whole
    // pixels), and the pen strokes into that from points as far again as it
    // is wide: the columns go on over those pixels rather than gathering the
    // points beyond a side into one.
    const double span = over.max - over.min;
    if (over.width >= 1 && std::isfinite(span) && span > 0) {
      const double past = std::ceil((1 + s->pen().widthF()) * devicePixelRatioF());
      const double start = std::floor(over.left) - past, end = std::ceil(over.left + over.width) + past;
      const double perPixel = span / over.width;
      const double wideFrom = over.min + (start - over.left) * perPixel;
      const double wideTo = over.min + (end - over.left) * perPixel;
      if (std::isfinite(wideTo - wideFrom)) {
        from = wideFrom;
        to = wideTo;
        columns = static_cast<int>(std::min((end - start) * kColumnsPerPixel, double{kUnlaidColumns}));
      }
    }
    const std::vector<std::size_t> kept = chart::LineOutline(all, from, to, columns);
    points.reserve(static_cast<qsizetype>(kept.size()));
    for (std::size_t k : kept) points.append(QPointF(all[k].x, all[k].y));
  } else {
    points.reserve(static_cast<qsizetype>(all.size()));
    for (const chart::ChartPoint& p : all) points.append(QPointF(p.x, p.y));
  }
  // A series is drawn in its points' colour (the curves use one a series).
  const QColor colour = all.empty() ? QColor(Qt::black) : syscolor::FromColorRef(all.front().colour);
  if (s->color() != colour) s->setColor(colour);
  s->replace(points);
  outlined_[i] = outline;
}

bool CTChart0::HasLongSeries() const {
  const std::size_t above = OutlineAbove(Columns(ShownOutline().width));
  for (int i = 0; i < model_.SeriesCount(); ++i) {
    const chart::ChartSeries& s = *model_.SeriesAt(i);
    if (!s.isMark() && s.points().size() > above) return true;
  }
  return false;
}

void CTChart0::OutlineAgain() {
  if (showing_) return;
  const Outline now = ShownOutline();
  if (now == outlinedOver_) return;
  outlinedOver_ = now;
  const std::size_t above = OutlineAbove(Columns(now.width));
  for (std::size_t k = 0; k < series_.size(); ++k) {
    const chart::ChartSeries* m = model_.SeriesAt(lineOf_[k]);
    if (m == nullptr || m->isMark()) continue;
    if (outlined_[k] || m->points().size() > above) ShowPoints(static_cast<int>(k));
  }
}

void CTChart0::ShowAxes() {
  const chart::AxisState& h = model_.axis(chart::Axis::Horizontal);
  const chart::AxisState& v = model_.axis(chart::Axis::Vertical);
  // An axis without a range of its own spans the points; a single value
  // is shown with one unit on either side.
  for (const auto& [axis, state, shown] : {std::tuple{chart::Axis::Horizontal, &h, x_}, std::tuple{chart::Axis::Vertical, &v, y_}}) {
    if (state->ranged) {
      ShowAxisRange(shown, state->min, state->max);
    } else if (model_.PointCount() > 0) {
      const auto [lo, hi] = model_.ShownRange(axis);
      ShowAxisRange(shown, lo < hi ? lo : lo - 1, lo < hi ? hi : hi + 1);
    }
  }
  QMargins margins = chart_->margins();
  if (v.labelArea > 0) {
    margins.setLeft(v.labelArea);
  } else if (!v.valueFormat.isEmpty()) {
    // Room for the widest number the axis writes itself.
    const QFontMetrics fm(y_->labelsFont());
    int widest = 0;
    for (double end : {y_->min(), y_->max()}) {
      widest = std::max(widest, fm.horizontalAdvance(chart::FormatValue(end, v.valueFormat)));
    }
    margins.setLeft(widest + 10);
  }
  chart_->setMargins(margins);
  y_->setLabelsVisible(v.valueFormat.isEmpty());
  // With a long series the chart is laid out now, not when the events are
  // next handled: new ranges and margins move the plot area, and a series
  // outlined over the old width would be outlined (and stroked by Qt) again
  // over the new one. Charts of short series leave it to the events.
  if (chart_->layout() != nullptr && HasLongSeries()) chart_->layout()->activate();
  PlaceValueLabels();
}

void CTChart0::SetLabels(std::vector<QGraphicsSimpleTextItem*>& items, const std::vector<QString>& texts,
                         const QValueAxis& axis) {
  while (items.size() > texts.size()) {
    delete items.back();
    items.pop_back();
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i >= items.size()) {
      auto* item = new QGraphicsSimpleTextItem;
      item->setFont(axis.labelsFont());
      item->setBrush(y_->labelsBrush());
      item->setZValue(2);
      chart_->scene()->addItem(item);
      items.push_back(item);
    }
    items[i]->setText(texts[i]);
  }
}

// The left axis's numbers in the model's value format, one at each tick,
// right-aligned beside the plot area; the bottom axis's numbers in its value
// format, else all in the one form chart::TickLabels gives, each centred
// under its tick.
void CTChart0::PlaceValueLabels() {
  const QRectF area = chart_->plotArea();
  {
    const QString& format = model_.axis(chart::Axis::Vertical).valueFormat;
    const double lo = y_->min(), hi = y_->max();
    std::vector<double> ticks;
    if (!format.isEmpty() && hi > lo) ticks = chart::TicksOf(lo, hi).values;
    std::vector<QString> texts;
    for (double t : ticks) texts.push_back(chart::FormatValue(t, format));
    SetLabels(valueLabels_, texts, *y_);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      QGraphicsSimpleTextItem* item = valueLabels_[i];
      const double y = area.bottom() - (ticks[i] - lo) / (hi - lo) * area.height();
      const QRectF box = item->boundingRect();
      item->setPos(chart_->mapToScene(QPointF(area.left() - 4 - box.width(), y - box.height() / 2)));
    }
  }
  {
    const QString& format = model_.axis(chart::Axis::Horizontal).valueFormat;
    const double lo = x_->min(), hi = x_->max();
    chart::AxisTicks ticks;
    if (hi > lo) ticks = chart::TicksOf(lo, hi);
    std::vector<QString> texts;
    if (format.isEmpty()) {
      texts = chart::TickLabels(ticks);
    } else {
      for (double t : ticks.values) texts.push_back(chart::FormatValue(t, format));
    }
    SetLabels(axisLabels_, texts, *x_);
    for (std::size_t i = 0; i < ticks.values.size(); ++i) {
      QGraphicsSimpleTextItem* item = axisLabels_[i];
      const double x = area.left() + (ticks.values[i] - lo) / (hi - lo) * area.width();
      const QRectF box = item->boundingRect();
      item->setPos(chart_->mapToScene(QPointF(x - box.width() / 2, area.bottom() + kLabelGap)));
    }
  }
}

QString CTChart0::shownRanges() const {
  return QStringLiteral("%1 %2 %3 %4").arg(x_->min()).arg(x_->max()).arg(y_->min()).arg(y_->max());
}

QString CTChart0::valueLabels() const {
  QStringList out;
  for (const QGraphicsSimpleTextItem* item : valueLabels_) out << item->text();
  return out.join(QLatin1Char('|'));
}

QString CTChart0::axisLabels() const {
  QStringList out;
  for (const QGraphicsSimpleTextItem* item : axisLabels_) out << item->text();
  return out.join(QLatin1Char('|'));
}

QPoint CTChart0::PointPosition(int series, int index) const {
  const chart::ChartSeries* m = model_.SeriesAt(series);
  if (m == nullptr || series >= shownCount_ || index < 0 || static_cast<std::size_t>(index) >= m->points().size()) {
    return {};
  }
  const chart::ChartPoint& p = m->points()[static_cast<std::size_t>(index)];
  const ChartMarks::Frame frame = Frame();
  const QPointF inChart = frame.area.topLeft() + ChartMarks::PlotPosition(frame, p.x, p.y);
  return view_->mapFromScene(chart_->mapToScene(inChart));
}

QString CTChart0::CaptionAt(const QPoint& pos) const {
  if (shownCount_ == 0) return {};
  const QPointF inChart = chart_->mapFromScene(view_->mapToScene(pos));
  const QRectF area = chart_->plotArea();
  if (area.width() <= 0 || area.height() <= 0) return {};
  // Pixels per unit of each axis.
  const double sx = area.width() / (x_->max() - x_->min());
  const double sy = area.height() / (y_->max() - y_->min());
  const QPointF value(x_->min() + (inChart.x() - area.left()) / sx,
                      y_->min() + (area.height() - (inChart.y() - area.top())) / sy);
  double best = std::numeric_limits<double>::max();
  const chart::ChartSeries* bestSeries = nullptr;
  std::size_t bestIndex = 0;
  for (int i = 0; i < model_.SeriesCount() && i < shownCount_; ++i) {
    const chart::ChartSeries* s = model_.SeriesAt(i);
    const std::vector<chart::ChartPoint>& points = s->points();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const double dx = (points[k].x - value.x()) * sx, dy = (points[k].y - value.y()) * sy;
      const double d = dx * dx + dy * dy;
      if (d < best) {
        best = d;
        bestSeries = s;
        bestIndex = k;
      }
    }
  }
  return bestSeries != nullptr && best <= kNear * kNear ? bestSeries->CaptionOf(bestIndex) : QString();
}

bool CTChart0::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      restAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      QToolTip::hideText();
      rest_.start();
    } else if (event->type() == QEvent::Leave) {
      rest_.stop();
      QToolTip::hideText();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CTChart0::ShowTip() {
  const QString caption = CaptionAt(restAt_);
  if (caption.isEmpty()) return;
  QToolTip::showText(view_->viewport()->mapToGlobal(restAt_), caption, view_->viewport());
}

void CTChart0::PlaceFloor() {
  const QRectF area = chart_->plotArea();
  floor_->setRect(area.left(), area.bottom() + 1, area.width(), 5);
}

int CTChart0::pointCount() const {
  std::size_t n = 0;
  for (int i = 0; i < shownCount_ && i < model_.SeriesCount(); ++i) {
    n += model_.SeriesAt(i)->points().size();
  }
  return static_cast<int>(n);
}

QString CTChart0::firstLine() const {
  if (shownCount_ == 0 || model_.SeriesCount() == 0) return {};
  QStringList out;
  for (const chart::ChartPoint& p : model_.SeriesAt(0)->points()) {
    out << QStringLiteral("%1,%2").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2);
  }
  return out.join(QLatin1Char(' '));
}

QString CTChart0::tipProbe() const {
  const chart::ChartSeries* s = model_.SeriesAt(2);
  if (s == nullptr || s->points().empty()) return {};
  const QPoint at = view_->viewport()->mapTo(this, PointPosition(2, static_cast<int>(s->points().size()) - 1));
  return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

QString CTChart0::tipText() const { return QToolTip::isVisible() ? QToolTip::text() : QString(); }
