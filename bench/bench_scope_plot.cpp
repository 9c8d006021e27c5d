// The oscilloscope's plot widget: a redraw of a sweep of 1,000,000 samples
// of four channels (decimated per pixel column, then composed and
// presented) against drawing every segment of the same samples and
// presenting; a relayout of a full store with the redraw of one sweep; one
// present alone; a live frame of one new sample; a 10,000-sample sweep of
// four channels. Each against a baseline: every segment drawn with the
// painter, a bare loop over plain arrays, one frame copy. Offscreen,
// antialiasing off, the same picture either way (see the plot tests).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "WidgetBenchMain.h"
#include "scope/core/ScopeView.h"
#include "scope/core/VectorState.h"
#include "scope/ui/ScopePlot.h"

namespace {

using namespace scope;

constexpr int kSamples = 1'000'000;

// A full store: a sine with noise and steps on each channel.
SampleStore& FullStore() {
  static SampleStore* store = [] {
    auto* s = new SampleStore;
    uint32_t r = 1;
    const SweepLayout layout{kSamples, kPlotLeft, kPlotRight};
    s->Assign(kMaxSampleCount, [&](int i, std::array<float, 4>& v, std::array<float, 4>& x) {
      for (std::size_t k = 0; k < 4; ++k) {
        r = r * 1664525u + 1013904223u;
        const float noise = static_cast<float>(r >> 8) / static_cast<float>(1u << 24) - 0.5f;
        v[k] = 60.0f * std::sin(static_cast<float>(i) * 0.0004f * static_cast<float>(k + 1)) + 8.0f * noise +
               ((i / 40000) % 2 ? 20.0f : 0.0f);
      }
      x.fill(layout.XOf(i));
    });
    return s;
  }();
  return *store;
}

// The baselines' drawing: every segment through the painter, one-pixel
// cosmetic pen, antialiasing off (the upper vector halves cleared after it,
// as the plot clears them, so that the number crunching that follows runs
// at full speed).
void PaintSegments(QImage& target, const std::vector<PlotSegment>& segments, const QColor& colour) {
  std::vector<QLine> lines;
  lines.reserve(segments.size());
  for (const PlotSegment& s : segments) lines.emplace_back(s.a.x, s.a.y, s.b.x, s.b.y);
  QPainter p(&target);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPen pen(colour, 1);
  pen.setCosmetic(true);
  p.setPen(pen);
  p.drawLines(lines.data(), static_cast<int>(lines.size()));
  p.end();
  ClearUpperVectorHalves();  // as the plot does after painting
}

ScopeDisplay OneSweep(int perSweep) {
  ScopeDisplay d;
  for (int k = 0; k < 4; ++k) {
    ChannelDisplay& c = d.channels[static_cast<std::size_t>(k)];
    c.drawn = c.everDrawn = true;
    c.zeroY = kDefaultZeroRows[static_cast<std::size_t>(k)];
    c.scaleIndex = 7;
    c.unit = QStringLiteral("A");
  }
  d.layout = SweepLayout{perSweep, kPlotLeft, kPlotRight};
  d.msPerSample = 20;
  return d;
}

// A redraw of the first sweep of `perSweep` samples (1,000,000: the whole
// store as one sweep; 10,000: a capture-sized sweep) of four channels.
void PlotRedrawDecimated(benchmark::State& state, int perSweep) {
  ScopePlot plot;
  SampleStore& store = FullStore();
  store.Relayout(perSweep, kPlotLeft, kPlotRight);
  plot.SetStore(&store);
  plot.SetDisplay(OneSweep(perSweep));
  for (auto _ : state) {
    plot.Redraw();
    benchmark::DoNotOptimize(plot.LastFrame().constBits());
  }
  store.Relayout(kSamples, kPlotLeft, kPlotRight);
}

// The same sweep with a segment between every two samples, drawn onto a
// copy of the grid, then the same present.
void PlotRedrawEverySegment(benchmark::State& state, int perSweep) {
  ScopePlot plot;
  SampleStore& store = FullStore();
  store.Relayout(perSweep, kPlotLeft, kPlotRight);
  plot.SetStore(&store);
  const ScopeDisplay d = OneSweep(perSweep);
  plot.SetDisplay(d);
  std::vector<PlotSegment> segs;
  for (auto _ : state) {
    QImage wave = plot.Grid().copy();
    for (int k : DrawingOrder(d.selected)) {
      const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
      const TraceMapping m = MappingFor(k, c.zeroY, c.scaleIndex, d.zoom);
      const auto xs = store.Xs(k - 1).first(static_cast<std::size_t>(perSweep));
      const auto vs = store.Values(k - 1).first(static_cast<std::size_t>(perSweep));
      segs.clear();
      PlotPoint prev = MapPoint(xs[0], vs[0], m);
      for (std::size_t i = 1; i < xs.size(); ++i) {
        const PlotPoint p = MapPoint(xs[i], vs[i], m);
        segs.push_back({prev, p});
        prev = p;
      }
      PaintSegments(wave, segs, ScopePlot::ChannelColour(k));
    }
    plot.Present();
    benchmark::DoNotOptimize(wave.constBits());
  }
  store.Relayout(kSamples, kPlotLeft, kPlotRight);
}

void BM_PlotRedraw1M_Decimated(benchmark::State& state) { PlotRedrawDecimated(state, kSamples); }
void BM_PlotRedraw1M_EverySegment(benchmark::State& state) { PlotRedrawEverySegment(state, kSamples); }
void BM_PlotRedraw10kx4_Decimated(benchmark::State& state) { PlotRedrawDecimated(state, 10'000); }
void BM_PlotRedraw10kx4_EverySegment(benchmark::State& state) { PlotRedrawEverySegment(state, 10'000); }

// A time gain change on a full store: every x laid out again, then the
// first sweep (2,000 samples, real time at the highest gain) redrawn.
void BM_RelayoutAndRedrawFullStore(benchmark::State& state) {
  ScopePlot plot;
  SampleStore& store = FullStore();
  plot.SetStore(&store);
  plot.SetDisplay(OneSweep(2000));
  for (auto _ : state) {
    store.Relayout(2000, kPlotLeft, kPlotRight);
    plot.Redraw();
    benchmark::DoNotOptimize(plot.LastFrame().constBits());
  }
  store.Relayout(kSamples, kPlotLeft, kPlotRight);
}

// The baseline of the relayout: the same x values written into four plain
// arrays of the store's size in a bare loop, and the first sweep's segments
// drawn onto a copy of the grid without the plot.
void BM_RelayoutBareLoop(benchmark::State& state) {
  ScopePlot plot;
  SampleStore& store = FullStore();
  plot.SetStore(&store);
  const ScopeDisplay d = OneSweep(2000);
  plot.SetDisplay(d);
  const SweepLayout layout{2000, kPlotLeft, kPlotRight};
  const int n = store.Count();
  std::vector<std::vector<float>> xs(4, std::vector<float>(static_cast<std::size_t>(n) + 1));
  std::vector<PlotSegment> segs;
  for (auto _ : state) {
    for (auto& column : xs)
      for (int i = 0; i <= n; ++i) column[static_cast<std::size_t>(i)] = layout.XOf(i);
    QImage wave = plot.Grid().copy();
    for (int k : DrawingOrder(d.selected)) {
      const ChannelDisplay& c = d.channels[static_cast<std::size_t>(k - 1)];
      const TraceMapping m = MappingFor(k, c.zeroY, c.scaleIndex, d.zoom);
      const auto vs = store.Values(k - 1);
      const auto& x = xs[static_cast<std::size_t>(k - 1)];
      segs.clear();
      PlotPoint prev = MapPoint(x[0], vs[0], m);
      for (std::size_t i = 1; i < 2000; ++i) {
        const PlotPoint p = MapPoint(x[i], vs[i], m);
        segs.push_back({prev, p});
        prev = p;
      }
      PaintSegments(wave, segs, ScopePlot::ChannelColour(k));
    }
    benchmark::DoNotOptimize(wave.constBits());
    benchmark::DoNotOptimize(xs[3].data());
  }
}

// The baseline of a present: one plain copy of a frame of the plot's size.
void BM_FrameCopy(benchmark::State& state) {
  ScopePlot plot;
  plot.SetStore(&FullStore());
  plot.SetDisplay(OneSweep(2000));
  plot.Redraw();
  QImage target(plot.LastFrame().size(), plot.LastFrame().format());
  for (auto _ : state) {
    QPainter p(&target);
    p.drawImage(0, 0, plot.LastFrame());
    p.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

// Composing and presenting one frame with cursors on.
void BM_Present(benchmark::State& state) {
  ScopePlot plot;
  plot.SetStore(&FullStore());
  ScopeDisplay d = OneSweep(2000);
  d.cursors = ToggleCursors(d.cursors);
  plot.SetDisplay(d);
  plot.Redraw();
  for (auto _ : state) {
    plot.Present();
    benchmark::DoNotOptimize(plot.LastFrame().constBits());
  }
}

// A live frame: one new sample on each channel, drawn and presented.
void BM_LiveFrame(benchmark::State& state) {
  ScopePlot plot;
  SampleStore store(kSamples);
  plot.SetStore(&store);
  plot.SetDisplay(OneSweep(200));
  store.Reset({}, kPlotLeft);
  plot.BeginLive();
  const SweepLayout layout{200, kPlotLeft, kPlotRight};
  int n = 0;
  for (auto _ : state) {
    if (store.IsFull()) {
      store.Reset({}, kPlotLeft);
      n = 0;
    }
    ++n;
    const float v = 50.0f * std::sin(static_cast<float>(n) * 0.05f);
    store.Append({v, -v, v / 2, 0}, layout.XOf(n));
    plot.DrawNew();
    benchmark::DoNotOptimize(plot.LastFrame().constBits());
  }
}

BENCHMARK(BM_PlotRedraw1M_Decimated)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PlotRedraw1M_EverySegment)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PlotRedraw10kx4_Decimated)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PlotRedraw10kx4_EverySegment)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_RelayoutAndRedrawFullStore)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_RelayoutBareLoop)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_Present)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_LiveFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunWidgetPairs(
      argc, argv,
      {{"BM_PlotRedraw1M_Decimated", "BM_PlotRedraw1M_EverySegment", "plot redraw of 1,000,000 samples x 4"},
       {"BM_PlotRedraw10kx4_Decimated", "BM_PlotRedraw10kx4_EverySegment", "plot redraw of a 10,000-sample sweep x 4"},
       {"BM_RelayoutAndRedrawFullStore", "BM_RelayoutBareLoop", "relayout of a full store + redraw"},
       {"BM_Present", "BM_FrameCopy", "present (compose + blit) vs one frame copy"},
       {"BM_LiveFrame", "BM_Present", "live frame (new segments + present) vs present"}});
}
