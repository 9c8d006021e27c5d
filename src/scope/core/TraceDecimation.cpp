/*
 * Drawing a channel's sweep takes two stages: SweepTrace works out which store indexes have both
 * an x and a value, and DecimateTrace maps them to pixels block by block and folds them into
 * segments. MapBlock repeats the arithmetic of RowOf and MapPoint, so a change to the limits, the
 * rounding or the NaN rule has to be made in both places. Segments are appended, and what the
 * output vector already holds stays.
 */
#include "scope/core/TraceDecimation.h"

#include "scope/core/VectorState.h"

#include <algorithm>
#include <cstddef>

namespace scope {

namespace {

// Keeps a zoomed row within what an int holds.
constexpr float kZoomedRowLimit = 1.0e9f;

// The limits come before the cast because converting NaN or a float beyond the int range is
// undefined; 100.9 becomes 100.
int CutToPixel(float v, float lo, float hi) {
  if (!(v >= lo)) v = lo;  // NaN too
  if (v > hi) v = hi;
  return static_cast<int>(v);
}

}  // namespace

// Rows grow downwards, so positive values go up: zeroY 214, scale 1 and value 2 give 214 - 50 =
// 164.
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

namespace {

// Maps a block of samples to whole pixels exactly as MapPoint does, in
// loops without calls or branches that the compiler turns into vector code.
// A row within the row limits is already within the pixel cut, so the cut
// is not repeated.
constexpr std::size_t kBlock = 256;

// The offset test is settled at compile time to keep it out of the loop; px and py need room for n
// entries.
template <bool kWithOffset>
void MapBlock(const float* xs, const float* values, std::size_t n, const TraceMapping& m, int* px, int* py) {
  const float left = m.left, right = m.right, zeroY = m.zeroY, scale = m.scale;
  const float lo = m.zoomed ? -kZoomedRowLimit : kRowMin;
  const float hi = m.zoomed ? kZoomedRowLimit : kRowMax;
  const double offset = m.offset;
  for (std::size_t i = 0; i < n; ++i) {
    float x = xs[i];
    x = x >= left ? x : left;  // NaN too
    x = x > right ? right : x;
    px[i] = static_cast<int>(x);
    float row = zeroY - values[i] * 25.0f / scale;
    if constexpr (kWithOffset) row = static_cast<float>(row + offset);
    row = row >= lo ? row : lo;
    row = row > hi ? hi : row;
    py[i] = static_cast<int>(row);
  }
}

}  // namespace

void DecimateTrace(std::span<const float> xs, std::span<const float> values, const TraceMapping& m,
                   std::vector<PlotSegment>& out) {
  const std::size_t n = std::min(xs.size(), values.size());
  if (n < 2) return;
  ClearUpperVectorHalves();
  int px[kBlock], py[kBlock];
  const bool withOffset = m.offset != 0.0;
  // These outlive the blocks, so a column that runs across a block boundary still becomes one
  // segment.
  int col = 0, lo = 0, hi = 0, last = 0;
  std::size_t inColumn = 0;
  for (std::size_t start = 0; start < n; start += kBlock) {
    const std::size_t len = std::min(kBlock, n - start);
    if (withOffset)
      MapBlock<true>(xs.data() + start, values.data() + start, len, m, px, py);
    else
      MapBlock<false>(xs.data() + start, values.data() + start, len, m, px, py);
    std::size_t i = 0;
    if (start == 0) {
      col = px[0];
      lo = hi = last = py[0];
      inColumn = 1;
      i = 1;
    }
    for (; i < len; ++i) {
      const int x = px[i], y = py[i];
      if (x == col) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        last = y;
        ++inColumn;
        continue;
      }
      // Rows 10, 14, 12 in column 5 followed by row 20 in column 6 give (5,10)-(5,14) and
      // (5,12)-(6,20). A column with one sample needs no vertical, since the joining segments
      // cover its point.
      if (inColumn > 1) out.push_back({{col, lo}, {col, hi}});
      out.push_back({{col, last}, {x, y}});
      col = x;
      lo = hi = last = y;
      inColumn = 1;
    }
  }
  if (inColumn > 1) out.push_back({{col, lo}, {col, hi}});
}

void SweepTrace(std::span<const float> xs, std::span<const float> values, int first, int last, int shiftBack,
                const TraceMapping& m, std::vector<PlotSegment>& out) {
  // Index of the last entry, -1 for empty input; signed, so that negative shifts do not wrap.
  const auto count = static_cast<long long>(std::min(xs.size(), values.size())) - 1;
  // These bounds keep i - shiftBack within 0..count: with 100 entries and all of them asked for, a
  // shift of 10 draws x 10..99 from values 0..89, and -10 draws x 0..89 from values 10..99.
  long long from = std::max<long long>({first, 0, shiftBack});
  long long to = std::min<long long>({last, count, count + shiftBack});
  if (to - from < 1) return;
  const auto len = static_cast<std::size_t>(to - from + 1);
  DecimateTrace(xs.subspan(static_cast<std::size_t>(from), len),
                values.subspan(static_cast<std::size_t>(from - shiftBack), len), m, out);
}

}  // namespace scope
