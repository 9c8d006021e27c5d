// The servo setting pages: the overtravel download (eleven single writes)
// and the gain upload (five block reads) through the cloud tunnel to the
// cloud stand-in (in-process, loopback) on one kept-alive connection
// against a fresh connection per request; and every servo page opened in
// turn (its model and its form built from the descriptor) against the same
// controls made with plain Qt, with the slowest page's time as a counter
// (goal: each page under 20 ms).
//
// Language rows come from the built Data/Data.db.

#include "CloudBench.h"
#include "PageBench.h"
#include "core/AppGlobals.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/model/ServoPages.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kServoModel = 0;
constexpr int kServoPort = 2;

// A new servo project of model 0 whose drive is connected through the demo
// DTU's port 2.
void NewServoProject() { cloudbench::NewProject(0, kServoModel, true, kServoPort); }

// --- transfers through the tunnel ---

void ServoTransfer(benchmark::State& state, const char* formClass, bool upload, bool keepAlive) {
  benchratio::Failures& failures = benchratio::FailuresOf(std::string(formClass) + (upload ? " upload" : " download") +
                                                          (keepAlive ? " keep-alive" : " new connection"));
  NewServoProject();
  cloudbench::Cloud cloud(keepAlive);
  if (!cloud.Ready(state, failures)) return;
  pages::SettingPage page(*pages::FindPage(formClass), kServoModel, cloud.tunnel.get());
  page.Open();
  pagebench::TransferEach(state, failures, page, upload);
}

void BM_OvertravelDownloadKeepAlive(benchmark::State& s) { ServoTransfer(s, "CSMSPTSPFormView", false, true); }
void BM_OvertravelDownloadNewConnection(benchmark::State& s) { ServoTransfer(s, "CSMSPTSPFormView", false, false); }
void BM_GainUploadKeepAlive(benchmark::State& s) { ServoTransfer(s, "CSGAFormView", true, true); }
void BM_GainUploadNewConnection(benchmark::State& s) { ServoTransfer(s, "CSGAFormView", true, false); }

// --- every servo page opened in turn ---

void BM_OpenServoPagesInTurn(benchmark::State& state) {
  NewServoProject();
  g_DriveConnected = 0;
  // Each page's open times; the counter is the slowest page's median.
  std::vector<std::vector<double>> times;
  QElapsedTimer clock;
  for (auto _ : state) {
    std::size_t k = 0;
    for (const pages::PageDescriptor* spec : pages::servo::Pages()) {
      if (!spec->models.Has(kServoModel)) continue;
      clock.start();
      auto form = std::make_unique<pagesui::SettingForm>(*spec, kServoModel);
      form->WaitForTransfer();
      if (times.size() <= k) times.resize(k + 1);
      times[k++].push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
      benchmark::DoNotOptimize(form.get());
    }
  }
  double worst = 0;
  for (std::vector<double>& t : times) {
    std::sort(t.begin(), t.end());
    worst = std::max(worst, t[t.size() / 2]);
  }
  state.counters["worst_page_median_ms"] = worst;
}

void BM_PlainServoPagesInTurn(benchmark::State& state) {
  NewServoProject();
  g_DriveConnected = 0;
  std::vector<std::vector<pagebench::Control>> pageControls;
  for (const pages::PageDescriptor* spec : pages::servo::Pages()) {
    if (!spec->models.Has(kServoModel)) continue;
    pagesui::SettingForm form(*spec, kServoModel);
    form.WaitForTransfer();
    pageControls.push_back(pagebench::ControlsOf(form, false));
  }
  state.counters["pages"] = static_cast<double>(pageControls.size());
  for (auto _ : state) {
    for (const auto& controls : pageControls) {
      std::unique_ptr<QWidget> w = pagebench::PlainForm(controls);
      benchmark::DoNotOptimize(w.get());
    }
  }
}

#define SERVO_PAGE_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)
SERVO_PAGE_BENCH(BM_OvertravelDownloadKeepAlive);
SERVO_PAGE_BENCH(BM_OvertravelDownloadNewConnection);
SERVO_PAGE_BENCH(BM_GainUploadKeepAlive);
SERVO_PAGE_BENCH(BM_GainUploadNewConnection);
SERVO_PAGE_BENCH(BM_OpenServoPagesInTurn);
SERVO_PAGE_BENCH(BM_PlainServoPagesInTurn);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QApplication>(
      argc, argv, "bench_servo_pages", VELMORA_DATA_DB, 0,
      {{"BM_OvertravelDownloadKeepAlive", "BM_OvertravelDownloadNewConnection",
        "overtravel download (11 single writes), kept-alive vs fresh connections on loopback (no goal: bench_cloud_latency measures the link)"},
       {"BM_GainUploadKeepAlive", "BM_GainUploadNewConnection",
        "gain upload (5 block reads), kept-alive vs fresh connections on loopback (no goal: bench_cloud_latency measures the link)"},
       {"BM_OpenServoPagesInTurn", "BM_PlainServoPagesInTurn",
        "every servo page of model 0 opened in turn vs its controls in plain Qt (each page < 20 ms: worst_page_median_ms)"}});
}
