#include "scope/core/TraceDecimation.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <vector>

using namespace scope;

namespace {

constexpr int kW = 879;
constexpr int kH = 468;

// A plain bitmap and the textbook integer line algorithm, both end points
// included; pixels outside the bitmap are dropped.
struct Bitmap {
  std::vector<bool> px = std::vector<bool>(kW * kH, false);
  void Set(int x, int y) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) px[static_cast<std::size_t>(y * kW + x)] = true;
  }
  void Line(PlotPoint a, PlotPoint b) {
    long long x0 = a.x, y0 = a.y;
    const long long x1 = b.x, y1 = b.y;
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
      Set(static_cast<int>(x0), static_cast<int>(y0));
      if (x0 == x1 && y0 == y1) break;
      const long long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }
  std::size_t Count() const {
    std::size_t n = 0;
    for (bool b : px) n += b;
    return n;
  }
};

struct Trace {
  std::vector<float> xs, values;
};

// A sweep of n samples spread over the plot width (fewer, as many or more
// samples than columns), with a random walk, spikes and flat stretches.
Trace RandomSweep(std::mt19937& rng, int n, float scale) {
  Trace t;
  const float left = 62.0f, right = 814.0f;
  const float step = (right - left) / static_cast<float>(n);
  std::normal_distribution<float> walk(0.0f, scale * 0.3f);
  std::uniform_int_distribution<int> pick(0, 99);
  float v = 0.0f;
  for (int i = 0; i < n; ++i) {
    const int p = pick(rng);
    if (p < 3) v = walk(rng) * 40.0f;   // spike
    else if (p < 20) ;                   // flat
    else v += walk(rng);
    t.xs.push_back(left + static_cast<float>(i) * step);
    t.values.push_back(v);
  }
  return t;
}

std::vector<PlotSegment> EverySegment(const Trace& t, const TraceMapping& m) {
  std::vector<PlotSegment> out;
  for (std::size_t i = 1; i < t.xs.size(); ++i)
    out.push_back({MapPoint(t.xs[i - 1], t.values[i - 1], m), MapPoint(t.xs[i], t.values[i], m)});
  return out;
}

Bitmap Raster(const std::vector<PlotSegment>& segs) {
  Bitmap b;
  for (const auto& s : segs) b.Line(s.a, s.b);
  return b;
}

QImage Paint(const std::vector<PlotSegment>& segs) {
  QImage img(kW, kH, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::white, 1));
  std::vector<QLine> lines;
  for (const auto& s : segs) lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
  p.drawLines(lines.data(), static_cast<int>(lines.size()));
  return img;
}

QImage PaintOneByOne(const std::vector<PlotSegment>& segs) {
  QImage img(kW, kH, QImage::Format_RGB32);
  img.fill(Qt::black);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::white, 1));
  for (const auto& s : segs) p.drawLine(s.a.x, s.a.y, s.b.x, s.b.y);
  return img;
}

TEST(TraceDecimation, RowsFromValuesScaleAndZoom) {
  TraceMapping m;
  m.zeroY = 214;
  m.scale = 20;
  EXPECT_FLOAT_EQ(RowOf(0, m), 214.0f);
  EXPECT_FLOAT_EQ(RowOf(20, m), 189.0f);   // one division up
  EXPECT_FLOAT_EQ(RowOf(-40, m), 264.0f);
  EXPECT_FLOAT_EQ(RowOf(1e9f, m), kRowMin);
  EXPECT_FLOAT_EQ(RowOf(-1e9f, m), kRowMax);
  EXPECT_FLOAT_EQ(RowOf(std::numeric_limits<float>::quiet_NaN(), m), kRowMin);
  EXPECT_FLOAT_EQ(RowOf(std::numeric_limits<float>::infinity(), m), kRowMin);
  m.zoomed = true;
  m.offset = 12.5;
  EXPECT_FLOAT_EQ(RowOf(20, m), 201.5f);
  EXPECT_FLOAT_EQ(RowOf(1e6f, m), 214.0f - 1.25e6f + 12.5f);  // not limited when zoomed
  EXPECT_EQ(MapPoint(1e30f, 1e30f, m).y, -1000000000);
  // x is limited to the plot and cut to whole pixels.
  m.zoomed = false;
  m.offset = 0.0;
  EXPECT_EQ(MapPoint(10.0f, 0, m), (PlotPoint{62, 214}));
  EXPECT_EQ(MapPoint(900.0f, 0, m), (PlotPoint{814, 214}));
  EXPECT_EQ(MapPoint(100.99f, 1.0f, m), (PlotPoint{100, 212}));  // 212.75 cut to 212
}

// One sample a column: the segments join exactly the points MapPoint gives
// each sample, whatever the value (none, endless, beyond the row limits)
// and x (none, beyond the plot), with and without zoom and offset, across
// sweeps longer than the mapper's blocks.
TEST(TraceDecimation, SegmentsJoinTheMappedPoints) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, 1.5f, -1.5f, 1e9f, -1e9f, nan, inf, -inf, 3.4e38f, 12.345f, -0.001f, 25000.0f, -7.77f};
  std::vector<float> xs, vs;
  for (int i = 0; i < 752; ++i) {
    xs.push_back(62.3f + static_cast<float>(i));
    vs.push_back(values[static_cast<std::size_t>(i * 7) % std::size(values)]);
  }
  xs.front() = nan;   // cut to the left edge
  xs.back() = 1e30f;  // cut to the right edge
  struct Case {
    bool zoomed;
    double offset;
    float scale;
  } cases[] = {{false, 0.0, 20.0f}, {false, 12.5, 0.1f}, {true, 0.0, 2000.0f}, {true, -33.7, 0.5f}};
  for (const Case& c : cases) {
    TraceMapping m;
    m.zoomed = c.zoomed;
    m.offset = c.offset;
    m.scale = c.scale;
    for (std::size_t n : {std::size_t{2}, std::size_t{256}, std::size_t{257}, std::size_t{600}, xs.size()}) {
      SCOPED_TRACE("zoomed " + std::to_string(c.zoomed) + " offset " + std::to_string(c.offset) + " n " +
                   std::to_string(n));
      std::vector<PlotSegment> got;
      DecimateTrace(std::span(xs).first(n), std::span(vs).first(n), m, got);
      std::vector<PlotSegment> want;
      for (std::size_t i = 1; i < n; ++i) want.push_back({MapPoint(xs[i - 1], vs[i - 1], m), MapPoint(xs[i], vs[i], m)});
      EXPECT_EQ(got, want);
    }
  }
}

TEST(TraceDecimation, FewPointsDrawLittle) {
  TraceMapping m;
  std::vector<PlotSegment> out;
  DecimateTrace(std::vector<float>{100}, std::vector<float>{1}, m, out);
  EXPECT_TRUE(out.empty());
  DecimateTrace(std::vector<float>{100, 101}, std::vector<float>{0, 1}, m, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (PlotSegment{{100, 214}, {101, 189}}));
  // Two samples in one column still draw their vertical stretch.
  out.clear();
  DecimateTrace(std::vector<float>{100.1f, 100.6f}, std::vector<float>{0, 1}, m, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (PlotSegment{{100, 189}, {100, 214}}));
}

// The decimated segments cover exactly the pixels of every segment, drawn
// with an independent line rasteriser, over random sweeps of 2 .. 20,000
// samples; and they are few when the samples outnumber the columns.
TEST(TraceDecimation, PixelIdenticalToEverySegmentOnRandomSweeps) {
  std::mt19937 rng(20240521);
  const int sizes[] = {2, 3, 17, 200, 751, 752, 753, 1000, 2000, 5000, 10000, 20000};
  int compared = 0;
  for (int round = 0; round < 6; ++round) {
    for (int n : sizes) {
      const float scale = std::array<float, 4>{0.5f, 20.0f, 200.0f, 2000.0f}[static_cast<std::size_t>(round % 4)];
      const Trace t = RandomSweep(rng, n, scale);
      TraceMapping m;
      m.zeroY = 214.0f + static_cast<float>(round * 10);
      m.scale = scale;
      std::vector<PlotSegment> dec;
      DecimateTrace(t.xs, t.values, m, dec);
      const auto all = EverySegment(t, m);
      ASSERT_TRUE(Raster(dec).px == Raster(all).px) << "n " << n << " round " << round;
      ++compared;
      std::set<int> columns;
      for (const auto& s : all) columns.insert(s.a.x), columns.insert(s.b.x);
      EXPECT_LE(dec.size(), 2 * columns.size()) << "n " << n;
    }
  }
  EXPECT_EQ(compared, 72);
}

TEST(TraceDecimation, PixelIdenticalWithLimitedRowsAndZoom) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    Trace t = RandomSweep(rng, 3000, 1.0f);
    // Values far outside the grid in both directions, which the row limits cut.
    for (std::size_t i = 0; i < t.values.size(); i += 797) t.values[i] = (i % 2 ? 1.0f : -1.0f) * 50000.0f;
    TraceMapping m;
    m.scale = 1.0f;
    m.zoomed = round % 2 == 1;
    m.offset = m.zoomed ? -33.7 : 0.0;
    std::vector<PlotSegment> dec;
    DecimateTrace(t.xs, t.values, m, dec);
    EXPECT_TRUE(Raster(dec).px == Raster(EverySegment(t, m)).px) << "round " << round;
  }
}

// The same comparison through QPainter on a QImage, antialiasing off, as the
// plot draws: drawing the decimated segments in one call gives the picture
// of drawing every segment one by one.
TEST(TraceDecimation, PixelIdenticalThroughQPainter) {
  std::mt19937 rng(99);
  for (int n : {300, 752, 4000, 20000}) {
    const Trace t = RandomSweep(rng, n, 50.0f);
    TraceMapping m;
    m.scale = 50.0f;
    std::vector<PlotSegment> dec;
    DecimateTrace(t.xs, t.values, m, dec);
    const QImage a = Paint(dec);
    const QImage b = PaintOneByOne(EverySegment(t, m));
    EXPECT_TRUE(a == b) << "n " << n;
    EXPECT_GT(Raster(dec).Count(), 0u);
  }
}

// Live drawing extends a sweep piece by piece; pieces that share their end
// points draw the picture of the whole.
TEST(TraceDecimation, PiecewiseDrawingEqualsTheWhole) {
  std::mt19937 rng(3);
  const Trace t = RandomSweep(rng, 5000, 20.0f);
  TraceMapping m;
  m.scale = 20.0f;
  std::vector<PlotSegment> whole, pieces;
  DecimateTrace(t.xs, t.values, m, whole);
  std::size_t from = 0;
  std::uniform_int_distribution<std::size_t> len(1, 40);
  while (from + 1 < t.xs.size()) {
    const std::size_t to = std::min(t.xs.size() - 1, from + len(rng));
    DecimateTrace(std::span(t.xs).subspan(from, to - from + 1), std::span(t.values).subspan(from, to - from + 1), m,
                  pieces);
    from = to;
  }
  EXPECT_TRUE(Raster(pieces).px == Raster(whole).px);
}

TEST(TraceDecimation, ShiftedSweepReadsOnlyStoredSamples) {
  // Store entries 0..99: x = 62 + 7 i, value = i.
  std::vector<float> xs, values;
  for (int i = 0; i < 100; ++i) {
    xs.push_back(62.0f + 7.0f * static_cast<float>(i));
    values.push_back(static_cast<float>(i));
  }
  TraceMapping m;
  m.scale = 25.0f;  // one pixel per unit
  m.right = 2000.0f;
  struct Case {
    int first, last, shiftBack;
    int from, to;  // indexes drawn; the values come from index - shiftBack
  } cases[] = {
      {0, 99, 0, 0, 99},
      {0, 99, 10, 10, 99},    // the first ten have no earlier sample
      {0, 99, -10, 0, 89},    // the last ten have no later one
      {50, 99, 60, 60, 99},
      {0, 99, 200, 0, -1},    // nothing left
      {0, 99, -200, 0, -1},
      {90, 200, 0, 90, 99},   // the sweep runs past the store
  };
  for (const auto& c : cases) {
    std::vector<PlotSegment> got, want;
    SweepTrace(xs, values, c.first, c.last, c.shiftBack, m, got);
    if (c.to > c.from) {
      std::vector<float> wx(xs.begin() + c.from, xs.begin() + c.to + 1);
      std::vector<float> wv(values.begin() + (c.from - c.shiftBack), values.begin() + (c.to - c.shiftBack) + 1);
      DecimateTrace(wx, wv, m, want);
    }
    EXPECT_EQ(got, want) << c.first << ".." << c.last << " shift " << c.shiftBack;
  }
}

}  // namespace
