// The cam curves of the longest table (450 points, the last master at
// 2^31 - 1, with point rings): their generation against filling the same
// sample arrays by straight-line interpolation between the points, the
// least any generation of these samples can cost.

#include "BenchRatio.h"
#include "cam/core/CamCurve.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

std::vector<cam::CamPoint> LongestTable() {
  std::vector<cam::CamPoint> pts;
  constexpr int64_t kLast = 2147483647;
  for (int64_t i = 0; i < 450; ++i) {
    const int64_t m = i * kLast / 449;
    pts.push_back({static_cast<int32_t>(m), static_cast<int32_t>((i * i * 7919) % 2000000 - 1000000), 0});
  }
  return pts;
}

void BM_GenerateCamCurves(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_GenerateCamCurves");
  if (!failures.Ready(state)) return;
  const auto pts = LongestTable();
  std::size_t samples = 0;
  for (auto _ : state) {
    const cam::CamCurves c = cam::GenerateCamCurves(pts, true);
    if (c.status != cam::CamCurveStatus::Ok) {
      failures.Fail(state, "refused");
      break;
    }
    samples = c.traces[cam::kCamPosition].x.size();
    benchmark::DoNotOptimize(c.traces[cam::kCamAcceleration].v.data());
  }
  state.counters["samples"] = static_cast<double>(samples);
}

// The same sample positions (the decimated counts), three arrays of values
// by straight lines between the points.
void BM_LinearSamples(benchmark::State& state) {
  const auto pts = LongestTable();
  for (auto _ : state) {
    std::vector<double> x;
    std::array<std::vector<double>, 3> v;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      const int64_t d = int64_t{pts[i + 1].master} - pts[i].master;
      const int64_t k = cam::CamSegmentSamples(d, i == 0);
      const int64_t step = d / k;
      const double slope = (double(pts[i + 1].slave) - pts[i].slave) / static_cast<double>(d);
      for (int64_t j = 0; j <= k; ++j) {
        const double at = static_cast<double>(pts[i].master + j * step);
        x.push_back(at);
        v[0].push_back(pts[i].slave + slope * (at - pts[i].master));
        v[1].push_back(slope);
        v[2].push_back(0.0);
      }
    }
    benchmark::DoNotOptimize(x.data());
    benchmark::DoNotOptimize(v[0].data());
  }
}

BENCHMARK(BM_GenerateCamCurves)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(BM_LinearSamples)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(
      argc, argv, "BM_GenerateCamCurves", "BM_LinearSamples",
      "cam curves of 450 points up to 2^31 - 1 with rings vs straight-line samples (goal: generation < 20 ms)");
}
