#pragma once
// What the benchmarks that reach a drive through the cloud stand-in share:
// the stand-in (in-process, loopback) with the demo DTU and a tunnel to it,
// kept alive or with a fresh connection per request; the project and the
// globals of a drive behind the demo DTU; serving the UI thread (asleep
// between its events) until a condition holds; a posted event's round trip
// through the UI thread; and the main that makes the application before the
// benchmarks and their comparisons (BenchRatio.h) run.

#include "BenchRatio.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/Service.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/LanguageTexts.h"
#include "core/ParameterDatabase.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "nobra/DbInterface.h"
#include "project/ProjectValues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cloudbench {

// The stand-in's options with the demo DTU and the given faults.
inline cloudsim::ServerOptions DemoOptions(std::vector<cloudsim::Fault> faults = {}) {
  cloudsim::ServerOptions o;
  o.demo = true;
  o.faults = std::move(faults);
  return o;
}

// A server that takes `ms` for each request through the tunnel.
inline cloudsim::Fault SlowScanPort(int ms) {
  cloudsim::Fault slow;
  slow.kind = cloudsim::FaultKind::Slow;
  slow.ms = ms;
  slow.path = "orvan/scanPort";
  return slow;
}

// Wakes the UI thread from any thread with an empty posted call, so that a
// Serve waiting there looks at its condition again.
inline void WakeUiThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}

// The cloud stand-in and a tunnel to it; one per benchmark run. `prepare`
// sees the started server before the tunnel is made.
struct Cloud {
  std::unique_ptr<cloudsim::CloudServer> server;
  std::unique_ptr<comm::CloudTunnel> tunnel;
  std::string error;

  explicit Cloud(bool keepAlive, const cloudsim::ServerOptions& options = DemoOptions(),
                 const std::function<void(cloudsim::CloudServer&)>& prepare = {})
      : server(std::make_unique<cloudsim::CloudServer>(options)) {
    if (!server->Start(0, &error)) return;
    if (prepare) prepare(*server);
    tunnel = std::make_unique<comm::CloudTunnel>(QString::fromStdString(server->url()));
    tunnel->SetKeepAlive(keepAlive);
    tunnel->SetTimeouts(30000, 60000);
  }
  ~Cloud() { server->Stop(); }
  Cloud(const Cloud&) = delete;
  Cloud& operator=(const Cloud&) = delete;

  // Whether the server started and no earlier repetition failed; when
  // not, the repetition fails (see benchratio::Failures).
  bool Ready(benchmark::State& state, benchratio::Failures& failures) const {
    return failures.Ready(state, tunnel ? std::string() : error.empty() ? "the cloud stand-in did not start" : error);
  }
  // The demo DTU's drive of `model` behind `port`.
  std::shared_ptr<drivesim::Drive> Drive(int port, int model) const {
    return server->relay().DriveOf({cloudsim::kDemoDtu, port, model});
  }
};

// The run-time globals of a connected, logged-in drive of `model` reached
// through the demo DTU's `port` at 9600 baud.
inline void UseDemoDrive(uint16_t model, int port) {
  runtime::ResetRuntimeState();
  g_ProductLine = model < 100 ? 0 : model < 300 ? 1 : 2;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  g_DriveConnected = 1;
  g_LoggedIn = 1;
  g_ProtocolMode = 1;
  g_BaudRate = 9600;
  g_DtuId.set(QString::fromLatin1(cloudsim::kDemoDtu));
  g_DtuPortId.set(QString::number(port));
}

// The cloud stand-in with the demo DTU, every request to its drives slowed
// to `slowMs`, installed as the register link, with the run-time globals of
// the drive of `model` behind `port`.
struct SlowDemoCloud : Cloud {
  std::unique_ptr<comm::ScopedRegisterLink> use;

  SlowDemoCloud(uint16_t model, int port, int slowMs) : Cloud(true, DemoOptions({SlowScanPort(slowMs)})) {
    if (!tunnel) return;
    use = std::make_unique<comm::ScopedRegisterLink>(*tunnel);
    UseDemoDrive(model, port);
  }
  ~SlowDemoCloud() { use.reset(); }
};

// The tunnel, counting the writes of each value to the servo command
// register (0x0063) as they start on their way, and noting when the first
// stop (0) started.
class CommandWatchLink : public comm::IRegisterLink {
 public:
  using Clock = std::chrono::steady_clock;
  explicit CommandWatchLink(comm::IRegisterLink& inner) : inner_(inner) {}
  comm::LinkReply Exchange(const comm::LinkRequest& r) override {
    if (r.function == 6 && r.address == 0x0063) {
      {
        std::lock_guard lock(mutex_);
        ++started_[r.countOrValue];
        if (r.countOrValue == 0 && !stopAt_) stopAt_ = Clock::now();
      }
      WakeUiThread();  // a Serve may wait for this command
    }
    return inner_.Exchange(r);
  }
  comm::BlockReply WriteBlock(uint16_t start, const std::vector<uint16_t>& values) override {
    return inner_.WriteBlock(start, values);
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    started_.clear();
    stopAt_.reset();
  }
  int started(uint16_t value) const {
    std::lock_guard lock(mutex_);
    const auto it = started_.find(value);
    return it == started_.end() ? 0 : it->second;
  }
  std::optional<Clock::time_point> stopAt() const {
    std::lock_guard lock(mutex_);
    return stopAt_;
  }

 private:
  comm::IRegisterLink& inner_;
  mutable std::mutex mutex_;
  std::map<uint16_t, int> started_;
  std::optional<Clock::time_point> stopAt_;
};

// Serves the UI thread until `done` holds; false after `boundMs`. Between
// looks at `done` the thread sleeps until an event comes (a result posted
// back, a timer, a WakeUiThread): `done` may only change with one.
inline bool Serve(const std::function<bool()>& done, int boundMs = 60000) {
  QDeadlineTimer bound(boundMs);
  QTimer limit;  // ends the last wait at the bound
  limit.setSingleShot(true);
  limit.start(boundMs);
  while (!done()) {
    if (bound.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// A new project of `model` in `productLine` with the model's preset; the
// drive connected or not and, when `port` is given, reached through that
// port of the demo DTU.
inline void NewProject(uint8_t productLine, uint16_t model, bool connected, int port = -1) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  v.productLine = productLine;
  v.modelCode = model;
  project::ApplyModelPreset(v, devmodel::PresetForModel(model, false));
  project::CommitProject(v);
  runtime::ResetRuntimeState();
  g_ProductLine = productLine;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  g_DriveConnected = connected ? 1 : 0;
  if (port < 0) return;
  g_ProtocolMode = 1;
  g_DtuId.set(QStringLiteral("20240001"));
  g_DtuPortId.set(QString::number(port));
}

// One round trip of a posted event through the UI thread's queue; `worst`
// keeps the longest in milliseconds.
inline void EventRoundTrip(QElapsedTimer& clock, double& worst) {
  bool served = false;
  clock.restart();
  QTimer::singleShot(0, [&] { served = true; });
  while (!served) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worst = std::max(worst, static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

// The goal of the round trips above while a worker waits on a slow link:
// the worst (the counter `worst_ms`) under 50 ms, so the UI never seems to
// hang. A budget, not a baseline: a round trip with the UI thread idle does
// none of the work, and its ratio would say nothing.
inline benchratio::Budget UiRoundTripBudget(const char* ours, const char* what) {
  return {ours, 0.050, what, "worst_ms"};
}

// The main of such a benchmark program: the application `App`
// (QCoreApplication or QApplication) on the offscreen platform unless one is
// given, Chinese texts, the drive stand-ins' built-in defaults and, when
// `dataDb` is given, the language rows of `languageLine` from it; then
// `setUp` and the benchmarks with their comparisons and budgets.
template <class App>
int RunBench(int argc, char** argv, const char* name, const char* dataDb, int languageLine,
             const std::vector<benchratio::Pair>& pairs, const std::function<void()>& setUp = {},
             const std::vector<benchratio::Budget>& budgets = {}) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  App app(argc, argv);
  g_LanguageType = 0;
  drivesim::UseBuiltInDefaults();
  DbOpenResult db{DbOpenStatus::Opened, nullptr};  // open while the benchmarks run
  if (dataDb) {
    db = OpenParameterDatabase(QString::fromUtf8(dataDb), 0);
    if (db.status != DbOpenStatus::Opened || !langtext::AppLanguageList().Load(*db.db, languageLine, 0)) {
      std::fprintf(stderr, "%s: cannot read the language rows of %s\n", name, dataDb);
      return 1;
    }
  }
  if (setUp) setUp();
  return benchratio::RunPairs(argc, argv, pairs, budgets);
}

}  // namespace cloudbench
