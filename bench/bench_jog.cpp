// The servo jog page over a slow cloud (300 ms a request at the cloud
// stand-in):
// - FWD JOG held until its keep-alive (0x0063 := 6, every 1300 ms) is on its
//   way, then let go: the time from the letting go to the start of the stop's
//   request (0x0063 := 0), against one request on the same server. The stop
//   goes behind the keep-alive in flight and never behind another one
//   (goal: ratio below 2, the stop leaves within two requests).
// - The UI thread's round trip (an event posted and served) while the jog
//   keeps alive, against its budget (goal: worst below 50 ms): the
//   keep-alives run on the page's queue.

#include "CloudBench.h"
#include "comm/RegisterOps.h"
#include "core/ServoOn.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/engine/model/Locks.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/MotionPages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = cloudbench::CommandWatchLink::Clock;
using cloudbench::Serve;
namespace servo = pages::servo;

constexpr uint16_t kModel = 0;
constexpr int kPort = 2;
constexpr int kSlowMs = 300;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The jog page with its panel over the watched tunnel, the servo switched on.
struct JogBench {
  cloudbench::SlowDemoCloud cloud{kModel, kPort, kSlowMs};
  std::unique_ptr<cloudbench::CommandWatchLink> link;
  std::unique_ptr<pages::SettingPage> page;
  std::unique_ptr<servo::JogPanel> panel;
  std::unique_ptr<pages::PageHolds> holds;
  int releases = 0;

  // False, the repetition failed with the reason, when the page cannot jog.
  bool Open(benchmark::State& state, benchratio::Failures& failures) {
    runtime::ClearServoOwnership();
    if (!cloud.Ready(state, failures)) return false;
    const pages::PageDescriptor* spec = pages::FindPage("CSJogFormView");
    if (!failures.Ready(state, spec ? "" : "no jog page")) return false;
    link = std::make_unique<cloudbench::CommandWatchLink>(*cloud.tunnel);
    page = std::make_unique<pages::SettingPage>(*spec, kModel, link.get());
    page->Open();
    panel = std::make_unique<servo::JogPanel>(*page);
    page->SetExtension(panel.get());
    holds = std::make_unique<pages::PageHolds>(
        *page, [this](const pages::PageHolds::Told& t) { releases += t.release ? 1 : 0; });
    panel->Pressed(servo::kJogServoOn);
    const bool on = Serve([&] { return !panel->pending(); }) && panel->state() == servo::JogPanel::State::On;
    return failures.Ready(state, on ? "" : "the servo did not switch on");
  }
  // Holds FWD JOG until `keepAlives` keep-alives started after the press's
  // own jog command.
  bool PressUntil(int keepAlives) {
    link->Reset();
    return holds->Press(servo::kJogForward, pages::CurrentLockFacts()) &&
           Serve([&] { return link->started(servo::motion::kJogForwardWord) >= 1 + keepAlives; });
  }
  // Lets go and waits for the stop; false when none comes.
  bool LetGo() {
    const int before = releases;
    holds->Release(hold::LetGo::ButtonUp);
    return Serve([&] { return link->stopAt().has_value() && releases > before && !holds->busy(); });
  }
  ~JogBench() {
    if (holds) holds->Close();
    if (panel) panel->Close();
    if (page) page->SetExtension(nullptr);
    runtime::ClearServoOwnership();
  }
};

void BM_JogStopBehindKeepAlive(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_JogStopBehindKeepAlive");
  JogBench jog;
  if (!jog.Open(state, failures)) return;
  double worstMs = 0;
  for (auto _ : state) {
    if (!jog.PressUntil(1)) {
      failures.Fail(state, "no keep-alive while held");
      break;
    }
    const Clock::time_point letGo = Clock::now();
    if (!jog.LetGo()) {
      failures.Fail(state, "no stop after the release");
      break;
    }
    const double gap = Seconds(*jog.link->stopAt() - letGo);
    worstMs = std::max(worstMs, gap * 1e3);
    state.SetIterationTime(gap);
    jog.panel->queue().Flush();
  }
  state.counters["worst_ms"] = worstMs;
}

// Baseline: one request on the same slowed server.
void BM_OneSlowJogRequest(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_OneSlowJogRequest");
  cloudbench::SlowDemoCloud cloud(kModel, kPort, kSlowMs);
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

void BM_RoundTripWhileJogKeepsAlive(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_RoundTripWhileJogKeepsAlive");
  JogBench jog;
  if (!jog.Open(state, failures)) return;
  if (!failures.Ready(state, jog.PressUntil(0) ? "" : "no jog command while held")) return;
  QElapsedTimer clock;
  double worst = 0;
  for (auto _ : state) cloudbench::EventRoundTrip(clock, worst);
  state.counters["worst_ms"] = worst;
  state.counters["keep_alives"] = jog.link->started(servo::motion::kJogForwardWord) - 1;
  if (!jog.LetGo()) failures.Fail(state, "no stop after the release");
}

BENCHMARK(BM_JogStopBehindKeepAlive)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(BM_OneSlowJogRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
// Long enough for at least two keep-alives.
BENCHMARK(BM_RoundTripWhileJogKeepsAlive)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3.5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_jog", nullptr, 0,
      {{"BM_JogStopBehindKeepAlive", "BM_OneSlowJogRequest",
        "jog stop behind a keep-alive on a 300 ms cloud: release to stop request vs one request (goal: ratio < 2)"}},
      {},
      {cloudbench::UiRoundTripBudget("BM_RoundTripWhileJogKeepsAlive",
                                     "UI round trip while the jog keeps alive over a 300 ms cloud")});
}
