// The oscilloscope's trace drawing: samples decimated to min/max per pixel
// column and drawn with QPainter, against drawing every segment between
// consecutive samples, both into a QImage with antialiasing off (the same
// picture, see the trace tests). Two sizes: a full store of 1,000,000
// samples into 1920 columns, and a 10,000-sample sweep of all four channels
// into the 752 columns of the plot.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BenchRatio.h"
#include "scope/core/TraceDecimation.h"

namespace {

using scope::PlotSegment;
using scope::TraceMapping;

// Parallel arrays: xs[i] and values[i] are one sample, so both must keep the same length.
// EverySegment bounds its loop by xs alone and reads values at the same index.
struct Trace {
  std::vector<float> xs, values;
};

// n samples from left to right: a sine with noise and a few steps.
Trace MakeTrace(int n, float left, float right, uint32_t seed) {
  Trace t;
  t.xs.resize(static_cast<std::size_t>(n));
  t.values.resize(static_cast<std::size_t>(n));
  // Dividing by n rather than n - 1 leaves the last sample one step short of right. For 10,000
  // samples from 62 to 814 the step is 0.0752, so about 13 samples share a pixel column; the
  // million-sample trace puts about 520 in each.
  const float step = (right - left) / static_cast<float>(n);
  uint32_t x = seed;
  for (int i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same noise on every run, and both
    // benchmarks of a pair draw identical data.
    x = x * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly; dividing by 2^24 and taking off 0.5 gives noise from
    // -0.5 up to, but not including, 0.5.
    const float noise = static_cast<float>(x >> 8) / static_cast<float>(1u << 24) - 0.5f;
    t.xs[static_cast<std::size_t>(i)] = left + static_cast<float>(i) * step;
    // The offset of 30 applies to odd blocks of 50,000 samples, such as i = 50000 to 99999. A
    // 10,000-sample sweep ends before the first step.
    t.values[static_cast<std::size_t>(i)] =
        80.0f * std::sin(static_cast<float>(i) * 0.0005f) + 10.0f * noise + ((i / 50000) % 2 ? 30.0f : 0.0f);
  }
  return t;
}

TraceMapping Mapping(float zeroY, float left, float right) {
  TraceMapping m;
  m.zeroY = zeroY;
  m.scale = 20.0f;
  m.left = left;
  m.right = right;
  return m;
}

QImage Surface(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, hence the fill.
  img.fill(Qt::black);
  return img;
}

// The caller owns lines so that its capacity survives clear() and later iterations need not
// allocate again. QColor ignores the alpha byte of a QRgb, so 0xFF0000 draws as opaque red.
void Draw(QImage& img, const std::vector<PlotSegment>& segs, std::vector<QLine>& lines, QRgb colour) {
  lines.clear();
  for (const auto& s : segs) lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(colour), 1));
  p.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Appends one segment fewer than there are samples and does not clear out, which is the caller's
// task. The trace must not be empty, since sample 0 is read before the loop.
void EverySegment(const Trace& t, const TraceMapping& m, std::vector<PlotSegment>& out) {
  scope::PlotPoint prev = scope::MapPoint(t.xs[0], t.values[0], m);
  for (std::size_t i = 1; i < t.xs.size(); ++i) {
    const scope::PlotPoint p = scope::MapPoint(t.xs[i], t.values[i], m);
    out.push_back({prev, p});
    prev = p;
  }
}

const Trace& Million() {
  static const Trace t = MakeTrace(1'000'000, 0.0f, 1920.0f, 1);
  return t;
}

const std::vector<Trace>& Sweeps() {
  // The seeds differ so that each channel gets its own noise over the same sine.
  static const std::vector<Trace> t = {MakeTrace(10'000, 62, 814, 1), MakeTrace(10'000, 62, 814, 2),
                                       MakeTrace(10'000, 62, 814, 3), MakeTrace(10'000, 62, 814, 4)};
  return t;
}

void BM_Million_Decimated(benchmark::State& state) {
  const Trace& t = Million();
  const TraceMapping m = Mapping(540.0f, 0.0f, 1920.0f);
  QImage img = Surface(1920, 1080);
  std::vector<PlotSegment> segs;
  std::vector<QLine> lines;
  for (auto _ : state) {
    segs.clear();
    scope::DecimateTrace(t.xs, t.values, m, segs);
    Draw(img, segs, lines, 0xFF0000);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["segments"] = static_cast<double>(segs.size());
}

void BM_Million_EverySegment(benchmark::State& state) {
  const Trace& t = Million();
  const TraceMapping m = Mapping(540.0f, 0.0f, 1920.0f);
  QImage img = Surface(1920, 1080);
  std::vector<PlotSegment> segs;
  std::vector<QLine> lines;
  for (auto _ : state) {
    // Without this, each iteration would also redraw the 999,999 segments of those before it.
    segs.clear();
    EverySegment(t, m, segs);
    Draw(img, segs, lines, 0xFF0000);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["segments"] = static_cast<double>(segs.size());
}

const std::array<QRgb, 4> kColours = {0xFF0000, 0xFFFF00, 0x0000FF, 0xFF00FF};
const std::array<float, 4> kZero = {214, 224, 244, 254};

void BM_Sweep10kx4_Decimated(benchmark::State& state) {
  QImage img = Surface(879, 468);
  std::vector<PlotSegment> segs;
  std::vector<QLine> lines;
  for (auto _ : state) {
    // k pairs a trace with its zero line and colour; one iteration, and so the reported time,
    // covers all four channels.
    for (std::size_t k = 0; k < 4; ++k) {
      segs.clear();
      scope::DecimateTrace(Sweeps()[k].xs, Sweeps()[k].values, Mapping(kZero[k], 62, 814), segs);
      Draw(img, segs, lines, kColours[k]);
    }
    benchmark::DoNotOptimize(img.constBits());
  }
}

void BM_Sweep10kx4_EverySegment(benchmark::State& state) {
  QImage img = Surface(879, 468);
  std::vector<PlotSegment> segs;
  std::vector<QLine> lines;
  for (auto _ : state) {
    for (std::size_t k = 0; k < 4; ++k) {
      segs.clear();
      EverySegment(Sweeps()[k], Mapping(kZero[k], 62, 814), segs);
      Draw(img, segs, lines, kColours[k]);
    }
    benchmark::DoNotOptimize(img.constBits());
  }
}

BENCHMARK(BM_Million_Decimated)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Million_EverySegment)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Sweep10kx4_Decimated)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Sweep10kx4_EverySegment)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // Each row names our benchmark, its baseline and a label. The names are strings, so renaming a
  // registered function means changing them here too.
  return benchratio::RunPairs(argc, argv,
                              {{"BM_Million_Decimated", "BM_Million_EverySegment", "1,000,000 samples into 1920 px"},
                               {"BM_Sweep10kx4_Decimated", "BM_Sweep10kx4_EverySegment", "10,000-sample sweep x 4"}});
}
