// The setting pages: opening a page (its model and its form built from the
// descriptor, opening reads done) against the same controls made with plain
// Qt; the multi-step page's quantity switch against setting the same
// fifteen texts by hand; uploads and downloads through the cloud tunnel to
// the cloud stand-in (in-process, loopback) on one kept-alive connection
// against a fresh connection per request; the plan runner's cost per step
// against the same register operations called in a loop, on the in-memory
// fake drive; and the UI thread's answer time while a transfer waits on a
// slow server, against its budget (the worst under 50 ms).
//
// Language rows come from the built Data/Data.db.

#include "CloudBench.h"
#include "PageBench.h"
#include "comm/RegisterOps.h"
#include "core/AppGlobals.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/inverter/model/IdentificationWatch.h"
#include "pages/inverter/model/InverterPages.h"
#include "pages/servo/model/ServoPages.h"
#include "support/FakeDriveLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kModel = 100;
constexpr int kPort = 1;

// A new inverter project of model 100 whose drive is connected through the
// demo DTU's port 1.
void NewProject(bool connected) { cloudbench::NewProject(1, kModel, connected, kPort); }

using pagebench::Connected;
using pagebench::Control;
using pagebench::ControlsOf;
using pagebench::PlainForm;

// --- opening pages ---

// A page of one form, or the tabs of a view, as the shell makes it.
std::unique_ptr<QWidget> OpenView(const std::vector<const char*>& formClasses) {
  if (formClasses.size() == 1) {
    auto form = std::make_unique<pagesui::SettingForm>(*pages::FindPage(formClasses[0]), kModel);
    form->WaitForTransfer();  // the opening reads
    return form;
  }
  auto tabs = std::make_unique<QTabWidget>();
  for (const char* f : formClasses)
    tabs->addTab(new pagesui::SettingForm(*pages::FindPage(f), kModel), QString::fromLatin1(f));
  for (int i = 0; i < tabs->count(); ++i) static_cast<pagesui::SettingForm*>(tabs->widget(i))->WaitForTransfer();
  return tabs;
}

const std::vector<const char*> kSpeedLoop = {"CIMSSRFormView"};
const std::vector<const char*> kProtection = {"CIMSPTOLFormView", "CIMSPTPLFormView",  "CIMSPTOHFormView",
                                              "CIMSPTSWFormView", "CIMSPTZCDFormView", "CIMSPTOPFormView"};
const std::vector<const char*> kIoView = {"CIIOSetAIFormView", "CIIOSetAOFormView", "CIIOSetDIFormView",
                                          "CIIOSetDOFormView"};

void Open(benchmark::State& state, const std::vector<const char*>& view) {
  NewProject(false);
  for (auto _ : state) {
    std::unique_ptr<QWidget> w = OpenView(view);
    benchmark::DoNotOptimize(w.get());
  }
}

void Plain(benchmark::State& state, const std::vector<const char*>& view) {
  NewProject(false);
  std::vector<Control> controls;
  for (const char* f : view) {
    pagesui::SettingForm form(*pages::FindPage(f), kModel);
    form.WaitForTransfer();
    const std::vector<Control> c = ControlsOf(form);
    controls.insert(controls.end(), c.begin(), c.end());
  }
  state.counters["controls"] = static_cast<double>(controls.size());
  for (auto _ : state) {
    std::unique_ptr<QWidget> w = PlainForm(controls);
    benchmark::DoNotOptimize(w.get());
  }
}

void BM_OpenSpeedLoopPage(benchmark::State& s) { Open(s, kSpeedLoop); }
void BM_PlainSpeedLoopControls(benchmark::State& s) { Plain(s, kSpeedLoop); }
void BM_OpenProtectionTabs(benchmark::State& s) { Open(s, kProtection); }
void BM_PlainProtectionControls(benchmark::State& s) { Plain(s, kProtection); }
void BM_OpenIoTerminalView(benchmark::State& s) { Open(s, kIoView); }
void BM_PlainIoTerminalControls(benchmark::State& s) { Plain(s, kIoView); }
// Motor 1 with its encoder tab (the goal: under 40 ms).
const std::vector<const char*> kMotorView = {"CISMMPFormView1", "CISMEPFormView1"};
void BM_OpenMotorTabs(benchmark::State& s) { Open(s, kMotorView); }
void BM_PlainMotorControls(benchmark::State& s) { Plain(s, kMotorView); }

// The multi-step page's quantity selectors: frequency and acceleration time
// in turn, against the fifteen stage texts and hints set by hand.
void BM_MultiStepQuantitySwitch(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_MultiStepQuantitySwitch");
  if (!failures.Ready(state)) return;
  NewProject(false);
  pagesui::SettingForm form(*pages::FindPage("CIMSFormView"), kModel);
  form.WaitForTransfer();
  int view = 1;
  for (auto _ : state) {
    view = view == 1 ? 2 : 1;
    if (!form.ShowView(view)) {
      failures.Fail(state, "the switch was refused");
      break;
    }
  }
}

void BM_PlainStageTexts(benchmark::State& state) {
  QWidget form;
  std::vector<QLineEdit*> edits;
  for (int k = 0; k < 15; ++k) edits.push_back(new QLineEdit(&form));
  int view = 1;
  for (auto _ : state) {
    view = view == 1 ? 2 : 1;
    for (int k = 0; k < 15; ++k) {
      edits[static_cast<std::size_t>(k)]->setText(
          QString::number(view == 1 ? 5.0 * (k + 1) : 20.0, 'f', view == 1 ? 2 : 1));
      edits[static_cast<std::size_t>(k)]->setToolTip(view == 1 ? QStringLiteral("Hz（0.50～50.00）")
                                                               : QStringLiteral("S（0.1～3000）"));
    }
  }
}

// --- transfers through the tunnel ---

// The cloud stand-in with the seeded drive; one per benchmark run.
struct Cloud : cloudbench::Cloud {
  explicit Cloud(bool keepAlive, const cloudsim::ServerOptions& options = cloudbench::DemoOptions())
      : cloudbench::Cloud(keepAlive, options, pagebench::SeedQx71) {}
};

void Transfer(benchmark::State& state, const char* formClass, bool upload, bool keepAlive) {
  benchratio::Failures& failures = benchratio::FailuresOf(std::string(formClass) + (upload ? " upload" : " download") +
                                                          (keepAlive ? " keep-alive" : " new connection"));
  NewProject(true);
  Cloud cloud(keepAlive);
  if (!cloud.Ready(state, failures)) return;
  pages::SettingPage page(*pages::FindPage(formClass), kModel, cloud.tunnel.get());
  page.Open();
  // A download sends what an upload showed (the time texts are "-" before).
  if (!upload && page.Upload(Connected()) != pages::Outcome::Done) {
    failures.Ready(state, "the upload before the downloads failed");
    return;
  }
  pagebench::TransferEach(state, failures, page, upload);
}

void BM_SpeedLoopUploadKeepAlive(benchmark::State& s) { Transfer(s, "CIMSSRFormView", true, true); }
void BM_SpeedLoopUploadNewConnection(benchmark::State& s) { Transfer(s, "CIMSSRFormView", true, false); }
void BM_MultiStepUploadKeepAlive(benchmark::State& s) { Transfer(s, "CIMSFormView", true, true); }
void BM_MultiStepUploadNewConnection(benchmark::State& s) { Transfer(s, "CIMSFormView", true, false); }
void BM_MultiStepDownloadKeepAlive(benchmark::State& s) { Transfer(s, "CIMSFormView", false, true); }
void BM_MultiStepDownloadNewConnection(benchmark::State& s) { Transfer(s, "CIMSFormView", false, false); }
void BM_Motor1UploadKeepAlive(benchmark::State& s) { Transfer(s, "CISMMPFormView1", true, true); }
void BM_Motor1UploadNewConnection(benchmark::State& s) { Transfer(s, "CISMMPFormView1", true, false); }
void BM_Motor1DownloadKeepAlive(benchmark::State& s) { Transfer(s, "CISMMPFormView1", false, true); }
void BM_Motor1DownloadNewConnection(benchmark::State& s) { Transfer(s, "CISMMPFormView1", false, false); }

// --- the plan runner's cost per step ---

// 16 reads and 16 writes of one word each, alternating.
constexpr int kRunnerPairs = 16;
constexpr std::array<pages::Step, 2 * kRunnerPairs> RunnerSteps() {
  std::array<pages::Step, 2 * kRunnerPairs> steps{};
  for (int k = 0; k < kRunnerPairs; ++k) {
    const auto a = static_cast<uint16_t>(0x0100 + k);
    steps[static_cast<std::size_t>(2 * k)] = pages::Read(a);
    steps[static_cast<std::size_t>(2 * k + 1)] = pages::WriteWord(pages::Io::Reported, a, static_cast<uint16_t>(k));
  }
  return steps;
}
constexpr auto kRunnerSteps = RunnerSteps();
constexpr pages::Plan kRunnerPlans[] = {{1, kRunnerSteps}};

// The whole plan through the page model: the page part, the register part
// and the commit, as a command button runs it (on one thread here).
void BM_PlanRunnerSteps(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_PlanRunnerSteps");
  if (!failures.Ready(state)) return;
  NewProject(true);
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  pages::PageDescriptor spec;
  spec.formClass = "CBenchFormView";
  spec.commands = kRunnerPlans;
  pages::SettingPage page(spec, kModel, &drive);
  page.Open();
  const pages::LockFacts facts = Connected();
  for (auto _ : state) {
    if (page.Command(facts, 1) != pages::Outcome::Done) {
      failures.Fail(state, "the plan failed");
      break;
    }
    drive.ClearRequests();
  }
  state.counters["steps"] = 2 * kRunnerPairs;
}

// The same reads and writes as register operations in a loop.
void BM_DirectRegisterOps(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_DirectRegisterOps");
  if (!failures.Ready(state)) return;
  NewProject(true);
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  comm::RegisterOps ops(drive);
  for (auto _ : state) {
    bool ok = true;
    for (int k = 0; k < kRunnerPairs; ++k) {
      const int a = 0x0100 + k;
      ok = ok && ops.ReadRegisters(a >> 8, a & 0xFF, 1).ok();
      ok = ok && ops.WriteRegister(a >> 8, a & 0xFF, 0, k).ok();
    }
    if (!ok) {
      failures.Fail(state, "an operation failed");
      break;
    }
    drive.ClearRequests();
  }
  state.counters["steps"] = 2 * kRunnerPairs;
}

// --- the UI thread during a transfer ---

using cloudbench::EventRoundTrip;

// While the speed loop uploads against a server that takes 20 ms for each
// request (the upload restarted whenever it ends).
void BM_UiEventDuringSlowUpload(benchmark::State& state) {
  NewProject(true);
  Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(20)}));
  if (!cloud.Ready(state, benchratio::FailuresOf("BM_UiEventDuringSlowUpload"))) return;
  pagesui::SettingForm form(*pages::FindPage("CIMSSRFormView"), kModel, nullptr, cloud.tunnel.get());
  QElapsedTimer clock;
  double worst = 0;
  int uploads = 0;
  for (auto _ : state) {
    if (!form.transferring()) {
      form.StartTransfer(1512);
      ++uploads;
    }
    EventRoundTrip(clock, worst);
  }
  form.WaitForTransfer();
  state.counters["worst_ms"] = worst;
  state.counters["uploads"] = uploads;
}

// A clock running `speed` times faster than the steady clock: the
// identification watch reaches its polls (from 32 s on) within a second.
class FastClock : public platform::PeriodicClock {
 public:
  explicit FastClock(int speed) : speed_(speed), base_(std::chrono::steady_clock::now()) {}
  TimePoint Now() override { return base_ + (std::chrono::steady_clock::now() - base_) * speed_; }
  void SleepUntil(TimePoint t) override {
    const auto left = t - Now();
    if (left > std::chrono::steady_clock::duration::zero()) std::this_thread::sleep_for(left / speed_);
  }

 private:
  int speed_;
  TimePoint base_;
};

// While an identification is watched against a server that takes 2 s for
// each request: the polls wait on the watch's worker, not on the UI thread.
void BM_UiEventDuringIdentificationPoll(benchmark::State& state) {
  NewProject(true);
  Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(2000)}));
  if (!cloud.Ready(state, benchratio::FailuresOf("BM_UiEventDuringIdentificationPoll"))) return;
  auto drive = cloud.Drive(kPort, kModel);
  drive->SetRegister(0x0800, 1);  // identifying, never done
  drive->SetRegister(0x1005, 1);
  FastClock clock(40);
  QElapsedTimer timer;
  double worst = 0;
  {
    pages::inverter::IdentificationWatch watch(cloud.tunnel.get(), clock);
    bool ended = false;
    watch.Start([&](pages::PageWatch::End) { ended = true; });
    for (auto _ : state) EventRoundTrip(timer, worst);
    state.counters["polls"] = watch.polls();
    state.counters["ended"] = ended ? 1 : 0;
  }
  state.counters["worst_ms"] = worst;
}

// --- the servo pages ---

// A new project of servo model 0, the drive connected.
void NewServoProject() { cloudbench::NewProject(0, 0, true); }

std::vector<const pages::PageDescriptor*> ServoPagesOfModel0() {
  std::vector<const pages::PageDescriptor*> out;
  for (const pages::PageDescriptor* p : pages::servo::Pages()) {
    if (p->models.Has(0)) out.push_back(p);
  }
  return out;
}

// Every servo page of model 0 opened in turn (model and form from the
// descriptor); worst_ms is the slowest single opening (goal < 20 ms).
void BM_OpenServoPagesInTurn(benchmark::State& state) {
  NewServoProject();
  const std::vector<const pages::PageDescriptor*> all = ServoPagesOfModel0();
  double worst = 0;
  QElapsedTimer t;
  for (auto _ : state) {
    for (const pages::PageDescriptor* p : all) {
      t.start();
      pagesui::SettingForm form(*p, 0);
      form.WaitForTransfer();
      worst = std::max(worst, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
  }
  state.counters["pages"] = static_cast<double>(all.size());
  state.counters["worst_ms"] = worst;
}

// The same pages' controls made with plain Qt, one form after the other.
void BM_PlainServoControls(benchmark::State& state) {
  NewServoProject();
  std::vector<std::vector<Control>> forms;
  for (const pages::PageDescriptor* p : ServoPagesOfModel0()) {
    pagesui::SettingForm form(*p, 0);
    form.WaitForTransfer();
    forms.push_back(ControlsOf(form));
  }
  for (auto _ : state) {
    for (const std::vector<Control>& c : forms) {
      std::unique_ptr<QWidget> w = PlainForm(c);
      benchmark::DoNotOptimize(w.get());
    }
  }
}

#define PAGE_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)
PAGE_BENCH(BM_OpenSpeedLoopPage);
PAGE_BENCH(BM_PlainSpeedLoopControls);
PAGE_BENCH(BM_OpenProtectionTabs);
PAGE_BENCH(BM_PlainProtectionControls);
PAGE_BENCH(BM_OpenIoTerminalView);
PAGE_BENCH(BM_PlainIoTerminalControls);
PAGE_BENCH(BM_OpenMotorTabs);
PAGE_BENCH(BM_PlainMotorControls);
PAGE_BENCH(BM_MultiStepQuantitySwitch);
PAGE_BENCH(BM_PlainStageTexts);
PAGE_BENCH(BM_SpeedLoopUploadKeepAlive);
PAGE_BENCH(BM_SpeedLoopUploadNewConnection);
PAGE_BENCH(BM_MultiStepUploadKeepAlive);
PAGE_BENCH(BM_MultiStepUploadNewConnection);
PAGE_BENCH(BM_MultiStepDownloadKeepAlive);
PAGE_BENCH(BM_MultiStepDownloadNewConnection);
PAGE_BENCH(BM_Motor1UploadKeepAlive);
PAGE_BENCH(BM_Motor1UploadNewConnection);
PAGE_BENCH(BM_Motor1DownloadKeepAlive);
PAGE_BENCH(BM_Motor1DownloadNewConnection);
PAGE_BENCH(BM_PlanRunnerSteps);
PAGE_BENCH(BM_DirectRegisterOps);
PAGE_BENCH(BM_UiEventDuringSlowUpload);
PAGE_BENCH(BM_OpenServoPagesInTurn);
PAGE_BENCH(BM_PlainServoControls);
BENCHMARK(BM_UiEventDuringIdentificationPoll)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(3.0)->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QApplication>(
      argc, argv, "bench_pages", VELMORA_DATA_DB, 1,
      {{"BM_OpenSpeedLoopPage", "BM_PlainSpeedLoopControls", "speed-loop page open vs its controls in plain Qt"},
       {"BM_OpenProtectionTabs", "BM_PlainProtectionControls", "six protection tabs open vs plain Qt"},
       {"BM_OpenIoTerminalView", "BM_PlainIoTerminalControls", "IO-terminal view (4 tabs) open vs plain Qt"},
       {"BM_OpenMotorTabs", "BM_PlainMotorControls", "motor 1 with its encoder tab open vs plain Qt (goal < 40 ms)"},
       {"BM_MultiStepQuantitySwitch", "BM_PlainStageTexts", "multi-step quantity switch vs 15 texts by hand"},
       {"BM_SpeedLoopUploadKeepAlive", "BM_SpeedLoopUploadNewConnection",
        "speed-loop upload (6 reads), kept-alive vs fresh connections"},
       {"BM_MultiStepUploadKeepAlive", "BM_MultiStepUploadNewConnection",
        "multi-step upload (6 reads), kept-alive vs fresh connections"},
       {"BM_MultiStepDownloadKeepAlive", "BM_MultiStepDownloadNewConnection",
        "multi-step download (7 requests, 80 registers), kept-alive vs fresh connections"},
       {"BM_Motor1UploadKeepAlive", "BM_Motor1UploadNewConnection",
        "motor-1 upload (4 reads), kept-alive vs fresh connections on loopback (no goal: bench_cloud_latency measures the link)"},
       {"BM_Motor1DownloadKeepAlive", "BM_Motor1DownloadNewConnection",
        "motor-1 download (a block and 8 single writes), kept-alive vs fresh connections on loopback (no goal: bench_cloud_latency measures the link)"},
       {"BM_PlanRunnerSteps", "BM_DirectRegisterOps",
        "a 32-step command plan through the page model vs the same register operations in a loop (goal <= 1.1x)"},
       {"BM_OpenServoPagesInTurn", "BM_PlainServoControls",
        "the servo pages of model 0 opened in turn vs their controls in plain Qt (each opening < 20 ms: worst_ms)"}},
      {},
      {cloudbench::UiRoundTripBudget("BM_UiEventDuringSlowUpload", "UI event round trip during a slow-server upload"),
       cloudbench::UiRoundTripBudget("BM_UiEventDuringIdentificationPoll",
                                     "UI event round trip while identification polls wait 2 s on the server")});
}
