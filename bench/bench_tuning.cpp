// The motor tuning page's inertia run over a slow cloud: FWD Tuning held
// until its move command (0x0063 := 6, sent every 1300 ms) is on its way
// through a cloud stand-in that takes 300 ms a request, then let go. The
// stop (0x0063 := 0) goes behind that move command and the ratio read
// beside it is dropped. Measured: the time from the letting go to the
// start of the stop's request, against the time of one request on the same
// slowed server. The goal is a ratio below 2: the stop leaves within two
// requests of the release.

#include "CloudBench.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/TuningRuns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace {

using Clock = cloudbench::CommandWatchLink::Clock;
using cloudbench::Serve;

constexpr uint16_t kModel = 0;
constexpr int kPort = 2;
constexpr int kSlowMs = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The cloud stand-in with the demo DTU and a servo behind port 2, every
// drive request slowed to 300 ms.
struct SlowServoCloud : cloudbench::SlowDemoCloud {
  SlowServoCloud() : SlowDemoCloud(kModel, kPort, kSlowMs) { runtime::ClearServoOwnership(); }
};

pages::LockFacts Connected() {
  pages::LockFacts f;
  f.driveConnected = true;
  return f;
}

// Ours: an inertia run; each iteration holds FWD Tuning until its move
// command is on its way, lets go, and waits for the stop.
void BM_StopBehindSlowMove(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_StopBehindSlowMove");
  SlowServoCloud cloud;
  if (!cloud.Ready(state, failures)) return;
  cloudbench::CommandWatchLink link(*cloud.tunnel);
  const pages::PageDescriptor* spec = pages::FindPage("CSPSFormView");
  if (!failures.Ready(state, spec ? "" : "no tuning page")) return;
  pages::SettingPage page(*spec, kModel, &link);
  page.Open();
  pages::servo::TuningRuns runs(page);
  page.SetExtension(&runs);
  int releases = 0;
  pages::PageHolds holds(page, [&](const pages::PageHolds::Told& t) { releases += t.release ? 1 : 0; });
  page.Select(pages::servo::kTuneInertiaType, 1);
  runs.ServoOn(Connected());
  if (!Serve([&] { return !runs.starting(); }) || runs.state() != pages::servo::TuningRuns::State::InertiaRun) {
    failures.Ready(state, "the inertia run did not start");
    return;
  }
  double worstMs = 0;
  for (auto _ : state) {
    link.Reset();
    const int before = releases;
    if (!holds.Press(pages::servo::kTuneForward, Connected()) || !Serve([&] { return link.started(6) >= 1; })) {
      failures.Fail(state, "no move command while held");
      break;
    }
    const Clock::time_point letGo = Clock::now();
    holds.Release(hold::LetGo::ButtonUp);
    if (!Serve([&] { return link.stopAt().has_value() && releases > before && !holds.busy(); })) {
      failures.Fail(state, "no stop after the release");
      break;
    }
    const double gap = Seconds(*link.stopAt() - letGo);
    worstMs = std::max(worstMs, gap * 1e3);
    state.SetIterationTime(gap);
    runs.Flush();
  }
  holds.Close();
  runs.Close();
  page.SetExtension(nullptr);
  state.counters["worst_ms"] = worstMs;
}

// Baseline: one request on the same slowed server.
void BM_OneSlowServoRequest(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_OneSlowServoRequest");
  SlowServoCloud cloud;
  if (!cloud.Ready(state, failures)) return;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (WriteMotionRegister(0x00, 0x63, 0, 0).code != 0) {
      failures.Fail(state, "a write through the slowed cloud failed");
      break;
    }
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
}

BENCHMARK(BM_StopBehindSlowMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_OneSlowServoRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_tuning", nullptr, 0,
      {{"BM_StopBehindSlowMove", "BM_OneSlowServoRequest",
        "tuning stop behind a 300 ms move command: release to stop request vs one request (goal: ratio < 2)"}});
}
