#include "scope/core/TraceDecimation.h"

#include "scope/core/VectorState.h"

#include <algorithm>
#include <cstddef>

namespace scope {

namespace {

// Keeps a zoomed row within what an int holds.
constexpr float kZoomedRowLimit = 1.0e9f;

int CutToPixel(float v, float lo, float hi) {
  if (!(v >= lo)) v = lo;  // NaN too
  if (v > hi) v = hi;
  return static_cast<int>(v);
}

}  // namespace

float RowOf(float value, const TraceMapping& m) {
  float row = m.zeroY - value * 25.0f / m.scale;
  if (m.offset != 0.0) row = static_cast<float>(row + m.offset);
  const float lo = m.zoomed ? -kZoomedRowLimit : kRowMin;
  const float hi = m.zoomed ? kZoomedRowLimit : kRowMax;
  if (!(row >= lo)) return lo;
  return row > hi ? hi : row;
}

PlotPoint MapPoint(float x, float value, const TraceMapping& m) {
  return PlotPoint{CutToPixel(x, m.left, m.right), CutToPixel(RowOf(value, m), -kZoomedRowLimit, kZoomedRowLimit)};
}

void DecimateTrace(std::span<const float> xs, std::span<const float> values, const TraceMapping& m,
                   std::vector<PlotSegment>& out) {
  const std::size_t n = std::min(xs.size(), values.size());
  if (n < 2) return;
  ClearUpperVectorHalves();
  const PlotPoint p0 = MapPoint(xs[0], values[0], m);
  int col = p0.x, lo = p0.y, hi = p0.y, last = p0.y;
  std::size_t inColumn = 1;
  for (std::size_t i = 1; i < n; ++i) {
    const PlotPoint p = MapPoint(xs[i], values[i], m);
    if (p.x == col) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
      last = p.y;
      ++inColumn;
      continue;
    }
    if (inColumn > 1) out.push_back({{col, lo}, {col, hi}});
    out.push_back({{col, last}, p});
    col = p.x;
    lo = hi = last = p.y;
    inColumn = 1;
  }
  if (inColumn > 1) out.push_back({{col, lo}, {col, hi}});
}

void SweepTrace(std::span<const float> xs, std::span<const float> values, int first, int last, int shiftBack,
                const TraceMapping& m, std::vector<PlotSegment>& out) {
  const auto count = static_cast<long long>(std::min(xs.size(), values.size())) - 1;
  long long from = std::max<long long>({first, 0, shiftBack});
  long long to = std::min<long long>({last, count, count + shiftBack});
  if (to - from < 1) return;
  const auto len = static_cast<std::size_t>(to - from + 1);
  DecimateTrace(xs.subspan(static_cast<std::size_t>(from), len),
                values.subspan(static_cast<std::size_t>(from - shiftBack), len), m, out);
}

}  // namespace scope
