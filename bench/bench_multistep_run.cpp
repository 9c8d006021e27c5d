// The multi-step position run over a slow cloud: the UI thread's round trip
// (an event posted and served) while the run control's 2000 ms poll of
// Po100 waits on requests that take 300 ms at the cloud stand-in, against
// its budget. The poll runs on the run control's queue, so the UI never
// waits for it (goal: worst < 50 ms).

#include "CloudBench.h"
#include "comm/RegisterLink.h"
#include "core/AppGlobals.h"
#include "core/ServoOn.h"
#include "pages/engine/model/Locks.h"
#include "pages/servo/model/MultiStepRun.h"
#include "platform/PeriodicClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr uint16_t kModel = 0;
constexpr int kPort = 2;
constexpr int kSlowMs = 300;

void BM_RoundTripWhileTheRunPolls(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_RoundTripWhileTheRunPolls");
  cloudbench::Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(kSlowMs)}));
  if (!cloud.Ready(state, failures)) return;
  cloudbench::NewProject(0, kModel, true, kPort);
  // A run without end: cycle count 0 on the drive.
  cloud.Drive(kPort, kModel)->SetRegister(349, 0);
  auto run = std::make_unique<pages::servo::MultiStepRun>(cloud.tunnel.get(), platform::SteadyPeriodicClock(),
                                                          [] { return pages::CurrentLockFacts(); });
  run->Ended(pages::servo::kMultiStepDownload, pages::Ending::Written);  // as after the page's Download
  run->Pressed(pages::servo::kMultiStepServoOn);
  run->Flush();
  run->Pressed(pages::servo::kMultiStepStart);
  run->Flush();
  if (!failures.Ready(state, run->state() == pages::servo::MultiStepRun::State::Running ? "" : "the run did not start"))
    return;
  QElapsedTimer clock;
  double worst = 0;
  for (auto _ : state) cloudbench::EventRoundTrip(clock, worst);
  state.counters["worst_ms"] = worst;
  state.counters["polls"] = run->queue().ticks();
  run.reset();
  runtime::ClearServoOwnership();
}

// Long enough for at least two polls of the run.
BENCHMARK(BM_RoundTripWhileTheRunPolls)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(4.5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_multistep_run", nullptr, 0,
      {}, {},
      {cloudbench::UiRoundTripBudget("BM_RoundTripWhileTheRunPolls",
                                     "UI round trip while the multi-step run polls a 300 ms cloud")});
}
