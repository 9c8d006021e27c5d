// Press-and-hold over a slow cloud: a jog press (control word 0x2000 := 5)
// whose request takes 300 ms at the cloud stand-in, let go while that
// request is still in flight; the stop (0x2000 := 6) waits behind the press
// and must leave as soon as the press's request came back. Measured: the
// time from the end of the press's request to the start of the release's
// request (the release job's first and only call is its write), against
// the time of one request on the same slowed server. The goal is a ratio
// well below 1: the release leaves within one request of the press's end.

#include "CloudBench.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "pages/engine/model/HoldSequence.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kModel = 100;
constexpr int kPort = 1;
constexpr int kSlowMs = 300;

// The cloud stand-in with the demo DTU and an inverter behind port 1, every
// drive request slowed to 300 ms, installed as the register link.
struct SlowCloud : cloudbench::SlowDemoCloud {
  SlowCloud() : SlowDemoCloud(kModel, kPort, kSlowMs) {}
};

int WriteControlWord(int value) { return WriteRegister(0x20, 0x00, 0, value).code; }

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Ours: press, let go at once (the press's request in flight), serve the UI
// thread until the release's outcome is told.
void BM_ReleaseBehindSlowPress(benchmark::State& state) {
  benchratio::Failures& repetitions = benchratio::FailuresOf("BM_ReleaseBehindSlowPress");
  SlowCloud cloud;
  if (!cloud.Ready(state, repetitions)) return;
  int failures = 0;
  int notQueued = 0;  // presses whose release was not asked for while they ran
  bool released = false;
  pages::HoldSequence hold([&](const pages::HoldSequence::Outcome& o) {
    failures += o.result != 0 ? 1 : 0;
    if (o.step == pages::HoldSequence::Outcome::Step::Press) notQueued += o.releasing ? 0 : 1;
    if (o.step == pages::HoldSequence::Outcome::Step::Release) released = true;
  });
  double worstMs = 0;
  for (auto _ : state) {
    Clock::time_point pressEnd, releaseStart;
    released = false;
    const bool pressed = hold.Press(
        [&] {
          const int r = WriteControlWord(5);
          pressEnd = Clock::now();
          return r;
        },
        [&] {
          releaseStart = Clock::now();
          return WriteControlWord(6);
        });
    if (!pressed || !hold.Release(hold::LetGo::ButtonUp)) {
      repetitions.Fail(state, "the press or its release was refused");
      break;
    }
    while (!released) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double gap = Seconds(releaseStart - pressEnd);
    worstMs = std::max(worstMs, gap * 1e3);
    state.SetIterationTime(gap);
  }
  hold.Close();
  if (failures) repetitions.Fail(state, "a write through the slowed cloud failed");
  if (notQueued) repetitions.Fail(state, "a release was not queued behind its press");
  state.counters["worst_ms"] = worstMs;
}

// Baseline: one request on the same slowed server.
void BM_OneSlowRequest(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_OneSlowRequest");
  SlowCloud cloud;
  if (!cloud.Ready(state, failures)) return;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (WriteControlWord(6) != 0) {
      failures.Fail(state, "a write through the slowed cloud failed");
      break;
    }
    state.SetIterationTime(Seconds(Clock::now() - start));
  }
}

BENCHMARK(BM_ReleaseBehindSlowPress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
BENCHMARK(BM_OneSlowRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_hold", nullptr, 0,
      {{"BM_ReleaseBehindSlowPress", "BM_OneSlowRequest",
        "jog stop queued behind a 300 ms press: press end to stop request start vs one request (goal: ratio < 1)"}});
}
