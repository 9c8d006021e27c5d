// The monitor pages, each against a baseline in the same run or a budget:
// - one refresh of the inverter (model 106) and the servo status page
//   through the cloud stand-in on one kept-alive connection, against the
//   same refresh with a fresh connection per read; the counters give the
//   refresh as a share of its period (the inverter's 1200 ms at 9600 RTU,
//   the servo's shortest, 5 s);
// - a posted event's round trip through the UI thread while the inverter
//   page scans against a cloud that takes 500 ms per request, against its
//   budget: the worst round trip under 50 ms;
// - a 500-point PLC scan pass (the reads and decoding of the scan) through
//   the stand-in, kept-alive against a fresh connection per request, in
//   points per second;
// - one scan pass applied to the PLC monitor's 10001-row list (the page's
//   delivery and the view's rows) against writing the same value texts and
//   colours into the list by hand;
// - .par and .xls round trips of 10001 points (export, then import) against
//   their budget of half a second, an export and import the user does not
//   wait on (peak memory in the counters).

#include "CloudBench.h"
#include "comm/PlcTransfer.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "controls/CReportCtrl.h"
#include "core/AppGlobals.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "monitor/model/RegisterReader.h"
#include "monitor/model/StatusEngine.h"
#include "monitor/model/SystemStatusPage.h"
#include "monitor/plcdm/core/PlcItemFile.h"
#include "monitor/plcdm/core/PlcValue.h"
#include "monitor/plcdm/model/PlcMonitorPage.h"
#include "monitor/plcdm/ui/PlcDMForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

using F = _Struct_PLCARRAY;

constexpr int kServoPort = 2;   // the demo DTU's VT31 (model 0)
constexpr int kPlcPort = 3;     // its PK23 (model 301)
constexpr int kRv90Port = 7;    // added here: an RV90 (model 106)

using cloudbench::UseDemoDrive;

// The cloud stand-in with the demo DTU (an RV90 added at port 7); one per
// benchmark run.
struct Cloud : cloudbench::Cloud {
  explicit Cloud(bool keepAlive, const cloudsim::ServerOptions& options = cloudbench::DemoOptions())
      : cloudbench::Cloud(keepAlive, options, [](cloudsim::CloudServer& server) {
          server.store().PutPort(cloudsim::kDemoDtu, {kRv90Port, "RV90", "QX71", "true"});
        }) {}
};

// --- status refreshes ---

void Refresh(benchmark::State& state, monitor::StatusPageKind kind, bool keepAlive) {
  const bool inverter = kind == monitor::StatusPageKind::Inverter;
  const uint16_t model = inverter ? 106 : 0;
  const int port = inverter ? kRv90Port : kServoPort;
  benchratio::Failures& failures = benchratio::FailuresOf(std::string(inverter ? "inverter" : "servo") + " refresh" +
                                                          (keepAlive ? " keep-alive" : " new connection"));
  Cloud cloud(keepAlive);
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive(model, port);
  auto drive = cloud.Drive(port, model);
  drive->SetLiveValues(true);
  comm::RegisterOps ops(*cloud.tunnel);
  monitor::OpsRegisterReader reader(ops);
  monitor::StatusRefresher refresher(monitor::StatusSpecOf(kind), model);
  for (auto _ : state) {
    if (refresher.Refresh(reader) != monitor::RefreshResult::Shown) {
      failures.Fail(state, "a refresh failed");
      break;
    }
  }
  const double periodMs = inverter ? monitor::InverterRefreshPeriodMs(1, 9600) : 5000.0;
  state.counters["period_ms"] = periodMs;
  // The refresh's share of the period: seconds per refresh / period seconds.
  state.counters["share_of_period"] =
      benchmark::Counter(periodMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_InverterRefreshKeepAlive(benchmark::State& s) { Refresh(s, monitor::StatusPageKind::Inverter, true); }
void BM_InverterRefreshNewConnection(benchmark::State& s) { Refresh(s, monitor::StatusPageKind::Inverter, false); }
void BM_ServoRefreshKeepAlive(benchmark::State& s) { Refresh(s, monitor::StatusPageKind::Servo, true); }
void BM_ServoRefreshNewConnection(benchmark::State& s) { Refresh(s, monitor::StatusPageKind::Servo, false); }

// --- the UI thread while a refresh waits on the cloud ---

using cloudbench::EventRoundTrip;

void BM_UiEventDuringSlowRefresh(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_UiEventDuringSlowRefresh");
  Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(500)}));
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive(106, kRv90Port);
  comm::ScopedRegisterLink use(*cloud.tunnel);
  monitor::ActiveRegisterReader reader;
  monitor::SystemStatusPage page(monitor::StatusPageKind::Inverter, 106, reader);
  int refreshes = 0;
  page.SetOnChanged([&] { ++refreshes; });
  if (page.Scan(runtime::TakeInterlocks()) != monitor::SystemStatusPage::ScanOutcome::Started) {
    failures.Ready(state, "the scan did not start");
    return;
  }
  QElapsedTimer clock;
  double worst = 0;
  for (auto _ : state) EventRoundTrip(clock, worst);
  page.StopScan();
  state.counters["worst_ms"] = worst;
  state.counters["refreshes"] = refreshes;
}

// --- PLC points ---

F Point(int i, uint16_t model) {
  F p;
  p[F::kName] = QStringLiteral("point %1").arg(i);
  const bool maker = model != 500;
  p[F::kArea] = maker ? QStringLiteral("V") : QStringLiteral("D");
  p[F::kAddress] = QString::number(maker ? (i % 1000) * 2 : i % 4000);
  p[F::kDataType] = i % 3 == 0 ? QStringLiteral("浮点数") : QStringLiteral("16位有符号整数");
  p[F::kAccess] = QStringLiteral("读写");
  p[F::kMinimum] = QStringLiteral("-1000.00");
  p[F::kMaximum] = QStringLiteral("1000.00");
  p[F::kCurrentValue] = QStringLiteral("0");
  p[F::kDecimals] = i % 3 == 0 ? QStringLiteral("2") : QString();
  p[F::kRemark] = QStringLiteral("remark, \"quoted\" %1").arg(i);
  return p;
}

std::vector<F> Points(int n, uint16_t model) {
  std::vector<F> v;
  v.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v.push_back(Point(i, model));
  return v;
}

void SetPlcItems(std::vector<F> points) {
  std::lock_guard lock(PlcItemsMutex());
  g_PlcItems = std::move(points);
}

// 500 reads and their decoding, as one scan pass does them.
void ScanPass(benchmark::State& state, bool keepAlive) {
  constexpr int kPoints = 500;
  benchratio::Failures& failures =
      benchratio::FailuresOf(std::string("scan pass") + (keepAlive ? " keep-alive" : " new connection"));
  Cloud cloud(keepAlive);
  if (!cloud.Ready(state, failures)) return;
  UseDemoDrive(301, kPlcPort);
  std::vector<F> points = Points(kPoints, 301);
  SetPlcItems(points);
  comm::PlcTransfer plc(*cloud.tunnel);
  for (auto _ : state) {
    for (int i = 0; i < kPoints; ++i) {
      const comm::OpResult r = plc.Read(i);
      if (!r.ok()) {
        failures.Fail(state, "a point read failed");
        return;
      }
      benchmark::DoNotOptimize(monitor::PlcReadValueText(r.payload(), points[static_cast<std::size_t>(i)], 301));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_PlcScanPassKeepAlive(benchmark::State& s) { ScanPass(s, true); }
void BM_PlcScanPassNewConnection(benchmark::State& s) { ScanPass(s, false); }

// --- a pass applied to the 10001-row list ---

constexpr int kListRows = 10001;

class ManualClock : public monitor::ScanClock {
 public:
  TimePoint Now() override { return TimePoint{}; }
  // Waits for a stop: the first tick runs at once, no second one comes.
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TimePoint,
                 const std::function<bool()>& wake) override {
    cv.wait(lock, wake);
  }
};

void BM_ApplyPassTo10001Rows(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_ApplyPassTo10001Rows");
  if (!failures.Ready(state)) return;
  UseDemoDrive(301, kPlcPort);
  SetPlcItems(Points(kListRows, 301));
  g_SavedPageTexts[monitor::kPlcScanPeriodText] = QStringLiteral("3600");
  std::atomic<int> pass{0};
  // Every point reads a new value each pass, so every row changes.
  auto reader = [&pass](int index) {
    comm::OpResult r;
    r.code = 0;
    const int v = (index + pass.load()) & 0x7FFF;
    r.reply = {1, 3, 4, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF), 0, 0};
    r.payloadLen = r.reply.size();
    return r;
  };
  ManualClock clock;
  monitorui::CPlcDMFormView form(301, nullptr, reader, clock);
  form.resize(1200, 700);
  form.show();
  form.page().CheckAll();
  CReportCtrl* list = form.list();
  for (auto _ : state) {
    state.PauseTiming();
    ++pass;
    const QString last = form.page().RowTexts(kListRows - 1).value(2);
    state.ResumeTiming();
    if (form.page().StartStop(runtime::TakeInterlocks(), true) != monitor::PlcMonitorPage::ScanOutcome::Started) {
      failures.Fail(state, "the scan did not start");
      break;
    }
    cloudbench::Serve([&] { return list->GetItemText(kListRows - 1, 2) != last; }, 120000);
    form.page().StopScan();
    QCoreApplication::processEvents();
  }
  SetPlcItems({});
}

void BM_PlainListTexts10001(benchmark::State& state) {
  CReportCtrl list;
  for (int c = 0; c < 10; ++c) list.InsertColumn(c, QStringLiteral("c%1").arg(c), LVCFMT_LEFT, 80);
  for (int r = 0; r < kListRows; ++r) {
    list.InsertRow(r, QString::number(r + 1));
    list.AttachRowColors(r);
  }
  list.resize(1200, 700);
  list.show();
  int pass = 0;
  for (auto _ : state) {
    ++pass;
    for (int r = 0; r < kListRows; ++r) {
      list.SetItemText(r, 2, QString::number((r + pass) & 0x7FFF));
      list.SetCellBackColor(2, r, 0xA5F92D);
    }
    list.viewport()->update();
    QCoreApplication::processEvents();
  }
}

// --- files ---

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void RoundTrip(benchmark::State& state, const char* extension) {
  benchratio::Failures& failures = benchratio::FailuresOf(std::string("round trip ") + extension);
  if (!failures.Ready(state)) return;
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/points.") + QString::fromLatin1(extension);
  const std::vector<F> points = Points(kListRows, 301);
  const QStringList columns = monitor::PlcSheetColumns(0);
  for (auto _ : state) {
    if (!monitor::ExportPlcItems(path, points, columns).ok()) {
      failures.Fail(state, "export failed");
      break;
    }
    const monitor::PlcFileResult r = monitor::ImportPlcItems(path);
    if (!r.ok() || r.points.size() != points.size()) {
      failures.Fail(state, "import failed");
      break;
    }
  }
  state.counters["file_kb"] = static_cast<double>(QFile(path).size()) / 1024.0;
  state.counters["peak_rss_kb"] = static_cast<double>(PeakKb());
}

void BM_ParRoundTrip10001(benchmark::State& s) { RoundTrip(s, "par"); }
void BM_XlsRoundTrip10001(benchmark::State& s) { RoundTrip(s, "xls"); }

#define MONITOR_BENCH(f) BENCHMARK(f)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)
MONITOR_BENCH(BM_InverterRefreshKeepAlive);
MONITOR_BENCH(BM_InverterRefreshNewConnection);
MONITOR_BENCH(BM_ServoRefreshKeepAlive);
MONITOR_BENCH(BM_ServoRefreshNewConnection);
MONITOR_BENCH(BM_UiEventDuringSlowRefresh)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
MONITOR_BENCH(BM_PlcScanPassKeepAlive);
MONITOR_BENCH(BM_PlcScanPassNewConnection);
MONITOR_BENCH(BM_ApplyPassTo10001Rows);
MONITOR_BENCH(BM_PlainListTexts10001);
MONITOR_BENCH(BM_ParRoundTrip10001);
MONITOR_BENCH(BM_XlsRoundTrip10001);

}  // namespace

int main(int argc, char** argv) {
  return cloudbench::RunBench<QApplication>(
      argc, argv, "bench_monitor", VELMORA_DATA_DB, 2,
      {{"BM_InverterRefreshKeepAlive", "BM_InverterRefreshNewConnection",
        "inverter status refresh (2 block reads), kept-alive vs fresh connections"},
       {"BM_ServoRefreshKeepAlive", "BM_ServoRefreshNewConnection",
        "servo status refresh (2 block reads), kept-alive vs fresh connections"},
       {"BM_PlcScanPassKeepAlive", "BM_PlcScanPassNewConnection",
        "500-point PLC scan pass, kept-alive vs a fresh connection per request"},
       {"BM_ApplyPassTo10001Rows", "BM_PlainListTexts10001",
        "a scan pass applied to 10001 rows vs the value texts written by hand"}},
      [] { comm::SetPlcPauseFunction([](int) {}); },
      {cloudbench::UiRoundTripBudget("BM_UiEventDuringSlowRefresh",
                                     "UI event round trip while a refresh waits on a 500 ms cloud"),
       {"BM_ParRoundTrip10001", 0.5, ".par export and import of 10001 points"},
       {"BM_XlsRoundTrip10001", 0.5, ".xls export and import of 10001 points"}});
}
