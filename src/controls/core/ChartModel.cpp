#include "controls/core/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace chart {

void ChartSeries::ClearPoints() {
  points_.clear();
  labels_.clear();
  captions_.clear();
  caption_.clear();
}

void ChartSeries::AppendPoint(double x, double y, const QString& label, uint32_t colour) {
  if (!label.isEmpty()) labels_.emplace_back(points_.size(), label);
  points_.push_back(ChartPoint{x, y, colour});
}

QString ChartSeries::LabelOf(std::size_t index) const {
  const auto it = std::lower_bound(labels_.begin(), labels_.end(), index,
                                   [](const std::pair<std::size_t, QString>& l, std::size_t i) { return l.first < i; });
  return it != labels_.end() && it->first == index ? it->second : QString();
}

void ChartSeries::PointCaption(int index, const QString& text) {
  if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return;
  if (text.isEmpty()) {
    captions_.erase(static_cast<std::size_t>(index));
  } else {
    captions_[static_cast<std::size_t>(index)] = text;
  }
}

void ChartSeries::ReplacePoints(std::vector<ChartPoint> points) {
  ClearPoints();
  points_ = std::move(points);
}

QString ChartSeries::CaptionOf(std::size_t index) const {
  if (index >= points_.size()) return {};
  if (const auto own = captions_.find(index); own != captions_.end()) return own->second;
  if (!caption_.isEmpty() || maker_ == nullptr) return caption_;
  return maker_(points_[index].x, points_[index].y);
}

void ChartSeries::Renew(int kind) {
  kind_ = kind;
  ClearPoints();
  maker_ = nullptr;
  mark_ = false;
}

void ChartModel::DropAllSeries() {
  // Series 0 is taken back first.
  for (auto it = series_.rbegin(); it != series_.rend(); ++it) dropped_.push_back(std::move(*it));
  series_.clear();
}

int ChartModel::AppendSeries(int kind) {
  if (dropped_.empty()) {
    series_.emplace_back(kind);
  } else {
    series_.push_back(std::move(dropped_.back()));
    dropped_.pop_back();
    series_.back().Renew(kind);
  }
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

std::pair<double, double> ChartModel::ShownRange(Axis axis) const {
  const AxisState& a = this->axis(axis);
  if (a.ranged) return {a.min, a.max};
  bool any = false;
  double lo = 0, hi = 0;
  for (const ChartSeries& s : series_) {
    for (const ChartPoint& p : s.points()) {
      const double v = axis == Axis::Vertical ? p.y : p.x;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  }
  return {lo, hi};
}

void ChartModel::ShiftAxis(Axis axis, double offset) {
  const auto [lo, hi] = ShownRange(axis);
  SetAxisRange(axis, lo + offset, hi + offset);
  RangeChanged();
}

void ChartModel::RangeChanged() {
  const auto listeners = axisListeners_;
  for (const auto& [handle, listener] : listeners) {
    if (listener) listener();
  }
}

int ChartModel::ListenAxes(std::function<void()> listener) {
  const int handle = ++nextListener_;
  axisListeners_[handle] = std::move(listener);
  return handle;
}

namespace {

// A step of 1, 2 or 5 times a power of ten giving about five steps over
// `span` (a finite normal number): between a fifth and a half of it.
double NiceStep(double span) {
  const double raw = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

// Adding the step to a value of this size moves it by at least this many
// units of its last place, so each tick is a distinct value and a sum of
// steps strays from the exact multiple by far less than a step.
constexpr double kStepInLastPlaces = 64;

}  // namespace

AxisTicks TicksOf(double min, double max) {
  AxisTicks out;
  if (!(std::isfinite(min) && std::isfinite(max) && min < max)) return out;
  const double span = max - min;
  const double magnitude = std::max(std::fabs(min), std::fabs(max));
  const double lastPlace = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
  if (std::isfinite(span) && span >= std::numeric_limits<double>::min()) {
    const double step = NiceStep(span);
    // The multiples from the first at or above min to the last at or below
    // max (or a billionth of a step above: a division may fall short of a
    // whole number), each as its index times the step, never a running sum.
    const double first = std::ceil(min / step), last = std::floor(max / step + 1e-9);
    if (std::isfinite(step) && step >= kStepInLastPlaces * lastPlace && last - first + 1 >= 1 &&
        last - first + 1 <= kMostTicks) {
      out.step = step;
      for (double k = first; k <= last; ++k) out.values.push_back(k == 0 ? 0.0 : k * step);
      return out;
    }
  }
  // Spread evenly, each tick weighed between the ends (no span that could
  // overflow), the ends exact.
  for (int i = 0; i < kEvenTicks; ++i) {
    const double t = static_cast<double>(i) / (kEvenTicks - 1);
    out.values.push_back(i == kEvenTicks - 1 ? max : min * (1 - t) + max * t);
  }
  return out;
}

std::vector<std::size_t> LineOutline(const std::vector<ChartPoint>& points, double xMin, double xMax, int columns) {
  std::vector<std::size_t> out;
  const double span = xMax - xMin;
  const bool usable = std::isfinite(span) && span > 0 && columns > 0;
  // The column of a point: -1 left of the range, `columns` right of it;
  // a point that is not finite, or any point when the range is not usable,
  // gets a column of its own (-2 - index).
  auto columnOf = [&](std::size_t i) -> int64_t {
    const ChartPoint& p = points[i];
    if (!usable || !std::isfinite(p.x) || !std::isfinite(p.y)) return -2 - static_cast<int64_t>(i);
    if (p.x < xMin) return -1;
    if (p.x > xMax) return columns;
    return std::min<int64_t>(static_cast<int64_t>((p.x - xMin) / span * columns), columns - 1);
  };
  std::size_t start = 0;
  while (start < points.size()) {
    const int64_t column = columnOf(start);
    std::size_t end = start + 1, low = start, high = start;
    for (; end < points.size() && columnOf(end) == column; ++end) {
      if (points[end].y < points[low].y) low = end;
      if (points[end].y > points[high].y) high = end;
    }
    const std::size_t last = end - 1;
    out.push_back(start);
    for (std::size_t i : {std::min(low, high), std::max(low, high), last}) {
      if (i != out.back()) out.push_back(i);
    }
    start = end;
  }
  return out;
}

QString FormatValue(double value, const QString& pattern) {
  const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
  const QString whole = dot < 0 ? pattern : pattern.left(dot);
  const QString fraction = dot < 0 ? QString() : pattern.mid(dot + 1);
  const bool grouped = whole.contains(QLatin1Char(','));
  const int minWhole = static_cast<int>(whole.count(QLatin1Char('0')));
  const int minDecimals = static_cast<int>(fraction.count(QLatin1Char('0')));
  const int maxDecimals = minDecimals + static_cast<int>(fraction.count(QLatin1Char('#')));
  if (!std::isfinite(value)) return QString::number(value);
  QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
  QString intPart = digits, decPart;
  if (const qsizetype d = digits.indexOf(QLatin1Char('.')); d >= 0) {
    intPart = digits.left(d);
    decPart = digits.mid(d + 1);
  }
  while (decPart.size() > minDecimals && decPart.endsWith(QLatin1Char('0'))) decPart.chop(1);
  if (intPart == QLatin1String("0") && minWhole == 0) intPart.clear();
  while (intPart.size() < minWhole) intPart.prepend(QLatin1Char('0'));
  if (grouped) {
    for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
  }
  QString out = intPart;
  if (!decPart.isEmpty()) out += QLatin1Char('.') + decPart;
  if (out.isEmpty()) out = QStringLiteral("0");
  // A value that rounds to zero has no sign.
  const bool zero = std::none_of(out.cbegin(), out.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
  if (value < 0 && !zero) out.prepend(QLatin1Char('-'));
  return out;
}

namespace {

// A text of `digits` digits in either form, without the sign of a zero.
QString TickText(double value, char form, int digits) {
  QString out = QString::number(value, form, digits);
  if (out.startsWith(QLatin1Char('-'))) {
    const qsizetype end = form == 'e' ? out.indexOf(QLatin1Char('e')) : out.size();
    const QStringView number = QStringView(out).left(end);
    if (std::none_of(number.begin(), number.end(), [](QChar c) { return c >= u'1' && c <= u'9'; })) out.remove(0, 1);
  }
  return out;
}

// The ticks in one form with the fewest digits (from `digits` up) that
// keep neighbours apart.
std::vector<QString> TicksIn(const std::vector<double>& values, char form, int digits) {
  constexpr int kMostDigits = 17;
  std::vector<QString> out;
  for (digits = std::clamp(digits, 0, kMostDigits);; ++digits) {
    out.clear();
    for (double v : values) out.push_back(TickText(v, form, digits));
    bool apart = true;
    for (std::size_t i = 1; i < out.size(); ++i) apart = apart && out[i] != out[i - 1];
    if (apart || digits == kMostDigits) return out;
  }
}

qsizetype Widest(const std::vector<QString>& texts) {
  qsizetype w = 0;
  for (const QString& t : texts) w = std::max(w, t.size());
  return w;
}

}  // namespace

std::vector<QString> TickLabels(const AxisTicks& ticks) {
  const std::vector<double>& values = ticks.values;
  if (values.empty()) return {};
  double magnitude = 0;
  for (double v : values) magnitude = std::max(magnitude, std::fabs(v));
  if (!std::isfinite(magnitude)) {
    std::vector<QString> out;
    for (double v : values) out.push_back(QString::number(v));
    return out;
  }
  // The decimal place of the spacing: a round step's own; evenly spread
  // ticks one place further.
  const double spacing =
      ticks.step > 0
          ? ticks.step
          : (values.size() > 1 ? (values.back() - values.front()) / static_cast<double>(values.size() - 1) : 0);
  const bool spaced = std::isfinite(spacing) && spacing > 0;
  int place = spaced ? static_cast<int>(std::floor(std::log10(spacing) + 1e-9)) : 0;
  if (spaced && ticks.step <= 0) --place;
  const int top = magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude) + 1e-9)) : place;
  const std::vector<QString> plain = TicksIn(values, 'f', -place);
  const std::vector<QString> powers = TicksIn(values, 'e', top - place);
  // Plain numbers unless they need two characters more than the other form.
  return Widest(plain) <= Widest(powers) + 1 ? plain : powers;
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
