// The control panel's status monitor, each against a baseline in the same
// run or against a budget:
// - one status refresh (the 32-register read from 0x1000 and its decoding)
//   of the demo model-100 drive through the cloud stand-in on one
//   kept-alive connection, against the same refresh with a fresh connection
//   per read (the processor cost of a connection's set-up on loopback;
//   bench_cloud_latency measures the link under a real round trip);
// - Scan to the first refresh shown and Stop to the end of the scan on
//   loopback, against their budget: each under 100 ms at worst;
// - a posted event's round trip through the UI thread while the panel's
//   refresh waits on a cloud that takes 2 s per request, against its
//   budget: the worst round trip under 50 ms; the counter `release_ms` is
//   how long a jog release waits behind such a refresh on the shared link.

#include "CloudBench.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "monitor/model/RegisterReader.h"
#include "pages/engine/model/HoldPlans.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/inverter/model/ControlPanel.h"
#include "pages/inverter/model/InverterPages.h"
#include "project/ProjectNames.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int kQx71Port = 1;  // the demo DTU's model-100 drive

void UseDemoDrive() {
  cloudbench::UseDemoDrive(100, kQx71Port);
  g_SavedPageTexts[104] = QStringLiteral("5");
}

using cloudbench::Cloud;
using cloudbench::Serve;

// --- one refresh ---

bool OneRefresh(monitor::IRegisterReader& reader) {
  const comm::OpResult r = reader.Read(monitor::ReadKind::Quiet, 0x1000, 32);
  if (!r.ok()) return false;
  std::vector<uint16_t> words;
  for (std::size_t k = 0; k < 32; ++k) words.push_back(r.Value(k));
  benchmark::DoNotOptimize(pages::inverter::DecodePanelStatus(words, 100, 0));
  return true;
}

// `name`: the benchmark's, which keeps its failures.
void Refresh(benchmark::State& state, const char* name, bool keepAlive) {
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  Cloud cloud(keepAlive);
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive();
  comm::RegisterOps ops(*cloud.tunnel);
  monitor::OpsRegisterReader reader(ops);
  for (auto _ : state) {
    if (!OneRefresh(reader)) {
      failures.Fail(state, "a refresh failed");
      break;
    }
  }
}

void BM_PanelRefreshKeepAlive(benchmark::State& s) { Refresh(s, "BM_PanelRefreshKeepAlive", true); }
void BM_PanelRefreshNewConnection(benchmark::State& s) { Refresh(s, "BM_PanelRefreshNewConnection", false); }

// --- Scan to the first refresh shown, Stop to the end ---

// The opened control panel page of the demo drive and its panel over `link`.
struct OpenPanel {
  pages::SettingPage page;
  pages::inverter::ControlPanel panel;

  explicit OpenPanel(comm::IRegisterLink* link)
      : page(pages::inverter::kControlPanelPage, 100, link), panel(Opened(page)) {
    page.SetExtension(&panel);
  }
  static pages::SettingPage& Opened(pages::SettingPage& p) {
    p.Open();
    return p;
  }
};

void BM_PanelScanStartAndStop(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_PanelScanStartAndStop");
  Cloud cloud(true);
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive();
  OpenPanel open(cloud.tunnel.get());
  pages::inverter::ControlPanel& panel = open.panel;
  int shown = 0;
  panel.SetHost([&] { ++shown; }, {});
  double worstStart = 0, worstStop = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    clock.restart();
    const int before = shown;
    if (panel.Scan(runtime::TakeInterlocks()) != pages::inverter::ControlPanel::ScanOutcome::Started ||
        !Serve([&] { return shown >= before + 2 && !panel.StatusText(1876).isEmpty(); })) {
      failures.Fail(state, "no refresh shown");
      break;
    }
    worstStart = std::max(worstStart, clock.nsecsElapsed() / 1e6);
    clock.restart();
    panel.Scan(runtime::TakeInterlocks());
    worstStop = std::max(worstStop, clock.nsecsElapsed() / 1e6);
  }
  panel.Close();
  state.counters["worst_start_ms"] = worstStart;
  state.counters["worst_stop_ms"] = worstStop;
}

// --- the UI thread while a refresh waits on a slow cloud ---

using cloudbench::EventRoundTrip;

void BM_UiEventDuringSlowPanelRefresh(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_UiEventDuringSlowPanelRefresh");
  Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(2000)}));
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive();
  OpenPanel open(cloud.tunnel.get());
  pages::SettingPage& page = open.page;
  pages::inverter::ControlPanel& panel = open.panel;
  if (panel.Scan(runtime::TakeInterlocks()) != pages::inverter::ControlPanel::ScanOutcome::Started) {
    failures.Ready(state, "the scan did not start");
    return;
  }
  QElapsedTimer clock;
  double worst = 0;
  for (auto _ : state) EventRoundTrip(clock, worst);
  // A jog release behind the slow refresh on the shared link: the press
  // first (its reads and write wait their turn), then the release timed.
  if (auto drive = cloud.Drive(kQx71Port, 100)) drive->SetRegister(0x0200, 3);
  double releaseMs = 0;
  int pressed = 0, released = 0;
  pages::PageHolds holds(page, [&](const pages::PageHolds::Told& t) { ++(t.release ? released : pressed); });
  if (holds.Press(pages::inverter::kCpForwardJog, runtime::TakeInterlocks()) && Serve([&] { return pressed > 0; })) {
    QElapsedTimer r;
    r.start();
    holds.Release(hold::LetGo::ButtonUp);
    if (Serve([&] { return released > 0; })) releaseMs = r.nsecsElapsed() / 1e6;
  }
  panel.Close();
  state.counters["worst_ms"] = worst;
  state.counters["release_ms"] = releaseMs;
}

#define PANEL_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)
PANEL_BENCH(BM_PanelRefreshKeepAlive);
PANEL_BENCH(BM_PanelRefreshNewConnection);
PANEL_BENCH(BM_PanelScanStartAndStop);
BENCHMARK(BM_UiEventDuringSlowPanelRefresh)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_control_panel", nullptr, 0,
      {{"BM_PanelRefreshKeepAlive", "BM_PanelRefreshNewConnection",
        "control panel status refresh (32 registers), kept-alive vs fresh connections"}},
      {},
      {{"BM_PanelScanStartAndStop", 0.100, "Scan to the first refresh shown", "worst_start_ms"},
       {"BM_PanelScanStartAndStop", 0.100, "Stop to the end of the scan", "worst_stop_ms"},
       cloudbench::UiRoundTripBudget("BM_UiEventDuringSlowPanelRefresh",
                                     "UI event round trip while the panel's refresh waits on a 2 s cloud "
                                     "(counter: release_ms)")});
}
