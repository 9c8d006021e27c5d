// The servo setting pages: the overtravel download (eleven single writes)
// and the gain upload (five block reads) through the cloud tunnel to the
// cloud stand-in (in-process, loopback) on one kept-alive connection
// against a fresh connection per request; and every servo page opened in
// turn (its model and its form built from the descriptor) against the same
// controls made with plain Qt, with the slowest page's time as a counter
// (goal: each page under 20 ms).
//
// Language rows come from the built Data/Data.db.

#include "BenchRatio.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParameterDatabase.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "nobra/DbInterface.h"
#include "pages/catalogue/Catalogue.h"
#include "pages/engine/SettingPage.h"
#include "pages/engine/ui/SettingForm.h"
#include "pages/servo/ServoPages.h"
#include "project/ProjectValues.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr uint16_t kServoModel = 0;
constexpr int kServoPort = 2;

// A new servo project of model 0 whose drive is connected through the demo
// DTU's port 2.
void NewServoProject() {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  v.productLine = 0;
  v.modelCode = kServoModel;
  project::ApplyModelPreset(v, devmodel::PresetForModel(kServoModel, false));
  project::CommitProject(v);
  runtime::ResetRuntimeState();
  g_ProductLine = 0;
  g_DeviceModelCode = kServoModel;
  g_ConnectedModelCode = kServoModel;
  g_DriveConnected = 1;
  g_ProtocolMode = 1;
  g_DtuId.set(QStringLiteral("20240001"));
  g_DtuPortId.set(QString::number(kServoPort));
}

pages::LockFacts ServoConnected() {
  pages::LockFacts f;
  f.driveConnected = true;
  return f;
}

// --- transfers through the tunnel ---

struct ServoCloud {
  cloudsim::CloudServer server;
  std::unique_ptr<comm::CloudTunnel> tunnel;
  std::string error;

  explicit ServoCloud(bool keepAlive) : server(Demo()) {
    if (!server.Start(0, &error)) return;
    tunnel = std::make_unique<comm::CloudTunnel>(QString::fromStdString(server.url()));
    tunnel->SetKeepAlive(keepAlive);
    tunnel->SetTimeouts(30000, 60000);
  }
  ~ServoCloud() { server.Stop(); }
  static cloudsim::ServerOptions Demo() {
    cloudsim::ServerOptions o;
    o.demo = true;
    return o;
  }
};

void ServoTransfer(benchmark::State& state, const char* formClass, bool upload, bool keepAlive) {
  NewServoProject();
  ServoCloud cloud(keepAlive);
  if (!cloud.tunnel) {
    state.SkipWithError(cloud.error.c_str());
    return;
  }
  pages::SettingPage page(*pages::FindPage(formClass), kServoModel, cloud.tunnel.get());
  page.Open();
  for (auto _ : state) {
    const pages::Outcome o = upload ? page.Upload(ServoConnected()) : page.Download(ServoConnected());
    if (o != pages::Outcome::Done) {
      state.SkipWithError("the transfer failed");
      break;
    }
  }
}

void BM_OvertravelDownloadKeepAlive(benchmark::State& s) { ServoTransfer(s, "CSMSPTSPFormView", false, true); }
void BM_OvertravelDownloadNewConnection(benchmark::State& s) { ServoTransfer(s, "CSMSPTSPFormView", false, false); }
void BM_GainUploadKeepAlive(benchmark::State& s) { ServoTransfer(s, "CSGAFormView", true, true); }
void BM_GainUploadNewConnection(benchmark::State& s) { ServoTransfer(s, "CSGAFormView", true, false); }

// --- every servo page opened in turn ---

// The shown controls of a built form, as plain Qt makes them.
struct PlainControl {
  enum Kind { Label, Edit, List } kind;
  QString text;
  QStringList items;
};

std::vector<PlainControl> PlainControlsOf(const QWidget& form) {
  std::vector<PlainControl> out;
  for (QWidget* w : form.findChildren<QWidget*>()) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(w->parentWidget())) continue;
      out.push_back({PlainControl::Edit, e->text(), {}});
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStringList items;
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
      out.push_back({PlainControl::List, c->currentText(), items});
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      out.push_back({PlainControl::Label, l->text(), {}});
    }
  }
  return out;
}

std::unique_ptr<QWidget> PlainServoForm(const std::vector<PlainControl>& controls) {
  auto form = std::make_unique<QWidget>();
  auto* grid = new QGridLayout(form.get());
  int n = 0;
  for (const PlainControl& c : controls) {
    QWidget* w = nullptr;
    if (c.kind == PlainControl::Label) {
      w = new QLabel(c.text);
    } else if (c.kind == PlainControl::Edit) {
      w = new QLineEdit(c.text);
    } else {
      auto* box = new QComboBox;
      box->addItems(c.items);
      box->setCurrentText(c.text);
      w = box;
    }
    grid->addWidget(w, n / 2, n % 2);
    ++n;
  }
  return form;
}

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
  std::vector<std::vector<PlainControl>> pageControls;
  for (const pages::PageDescriptor* spec : pages::servo::Pages()) {
    if (!spec->models.Has(kServoModel)) continue;
    pagesui::SettingForm form(*spec, kServoModel);
    form.WaitForTransfer();
    pageControls.push_back(PlainControlsOf(form));
  }
  state.counters["pages"] = static_cast<double>(pageControls.size());
  for (auto _ : state) {
    for (const auto& controls : pageControls) {
      std::unique_ptr<QWidget> w = PlainServoForm(controls);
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
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  g_LanguageType = 0;
  drivesim::UseBuiltInDefaults();
  DbOpenResult db = OpenParameterDatabase(QStringLiteral(VELMORA_DATA_DB), 0);
  if (db.status != DbOpenStatus::Opened || !langtext::AppLanguageList().Load(*db.db, 0, 0)) {
    std::fprintf(stderr, "bench_servo_pages: cannot read the language rows of %s\n", VELMORA_DATA_DB);
    return 1;
  }
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_OvertravelDownloadKeepAlive", "BM_OvertravelDownloadNewConnection",
        "overtravel download (11 single writes), kept-alive vs fresh connections (goal >= 3x)"},
       {"BM_GainUploadKeepAlive", "BM_GainUploadNewConnection",
        "gain upload (5 block reads), kept-alive vs fresh connections (goal >= 3x)"},
       {"BM_OpenServoPagesInTurn", "BM_PlainServoPagesInTurn",
        "every servo page of model 0 opened in turn vs its controls in plain Qt (each page < 20 ms: worst_page_median_ms)"}});
}
