// The servo IO monitor's tick: the one 16-register read of the command
// values and terminal levels (0x038E-0x039D) and its decoding, over a
// pseudo-terminal at 9600 and 57600 baud (RTU, replies at the line's
// speed) and through the cloud stand-in. Each against the same read sent
// as one bare exchange on the same link (no operation guards, no
// decoding), and against its budget: a quarter of the monitor period of
// that link (the goal: a tick takes less than 25 % of the period). And the
// UI thread's round trip while the monitor polls a cloud slowed to 300 ms a
// request, against its budget (goal: the worst below 50 ms).

#include "CloudBench.h"
#include "PacedLine.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "pages/engine/model/SettingPage.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "pages/servo/model/ServoPages.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr uint16_t kModel = 0;
constexpr int kDemoPort = 2;  // the demo DTU's model-0 servo

// One monitor tick over the operations: the read and its decoding.
bool Tick(comm::RegisterOps& ops) {
  const comm::OpResult r = ops.ReadRegistersQuiet(0x03, 0x8E, 16);
  if (!r.ok()) return false;
  std::array<uint16_t, 16> words{};
  for (std::size_t k = 0; k < words.size(); ++k) words[k] = r.Value(k);
  benchmark::DoNotOptimize(pages::servo::DecodeIoReading(kModel, words));
  return true;
}

// The tick's read as one bare exchange on the link.
bool BareRead(comm::IRegisterLink& link) {
  comm::LinkRequest r;
  r.function = 3;
  r.address = 0x038E;
  r.countOrValue = 16;
  const comm::LinkReply reply = link.Exchange(r);
  benchmark::DoNotOptimize(reply.frame);
  return reply.status == comm::LinkStatus::Ok;
}

// The budget of a tick: a quarter of the monitor period of the link.
double QuarterPeriodSeconds(int protocol, int baud) {
  return std::chrono::duration<double>(pages::servo::IoMonitorPeriod(protocol, baud)).count() / 4;
}

// The loop of a benchmark on a link; it fails the repetition with `failures`.
using Loop = void (*)(benchmark::State&, benchratio::Failures&, comm::IRegisterLink&);

// A servo on a pseudo-terminal whose replies come at the line's speed, the
// program's serial link open on it; `loop` runs the benchmark `name` on the
// link.
void OnSerialLine(benchmark::State& state, const char* name, uint32_t baud, Loop loop) {
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(kModel, 1);
  std::unique_ptr<drivesim::PtyServer> server = pacedline::PacedRtuServer(*drive, static_cast<int>(baud));
  if (!server->Open()) {
    failures.Ready(state, "cannot open the pseudo-terminal");
    return;
  }
  server->Start();
  runtime::ResetRuntimeState();
  pacedline::PointSettingsAt(server->slavePath(), kModel, 0, baud);
  comm::CDriveLink link;
  if (!failures.Ready(state, link.Open() ? "" : "cannot open the line")) return;
  loop(state, failures, link);
}

// The demo DTU's model-0 servo through the cloud stand-in on one kept
// connection; `loop` runs the benchmark `name` on the tunnel.
void OnCloud(benchmark::State& state, const char* name, Loop loop) {
  benchratio::Failures& failures = benchratio::FailuresOf(name);
  cloudbench::Cloud cloud(true);
  if (!cloud.Ready(state, failures)) return;
  cloudbench::UseDemoDrive(kModel, kDemoPort);
  loop(state, failures, *cloud.tunnel);
}

void TickLoop(benchmark::State& state, benchratio::Failures& failures, comm::IRegisterLink& link) {
  comm::RegisterOps ops(link);
  for (auto _ : state) {
    if (!Tick(ops)) {
      failures.Fail(state, "a monitor read failed");
      break;
    }
  }
}

void BareLoop(benchmark::State& state, benchratio::Failures& failures, comm::IRegisterLink& link) {
  for (auto _ : state) {
    if (!BareRead(link)) {
      failures.Fail(state, "a bare read failed");
      break;
    }
  }
}

void BM_Tick9600(benchmark::State& s) { OnSerialLine(s, "BM_Tick9600", 9600, TickLoop); }
void BM_BareRead9600(benchmark::State& s) { OnSerialLine(s, "BM_BareRead9600", 9600, BareLoop); }
void BM_Tick57600(benchmark::State& s) { OnSerialLine(s, "BM_Tick57600", 57600, TickLoop); }
void BM_BareRead57600(benchmark::State& s) { OnSerialLine(s, "BM_BareRead57600", 57600, BareLoop); }
void BM_TickCloud(benchmark::State& s) { OnCloud(s, "BM_TickCloud", TickLoop); }
void BM_BareReadCloud(benchmark::State& s) { OnCloud(s, "BM_BareReadCloud", BareLoop); }

// The UI thread's round trips while the monitor polls a slowed cloud.
void BM_RoundTripDuringSlowPoll(benchmark::State& state) {
  cloudbench::Cloud cloud(true, cloudbench::DemoOptions({cloudbench::SlowScanPort(300)}));
  if (!cloud.Ready(state, benchratio::FailuresOf("BM_RoundTripDuringSlowPoll"))) return;
  cloudbench::NewProject(0, kModel, true, kDemoPort);
  cloudbench::UseDemoDrive(kModel, kDemoPort);
  pages::SettingPage page(pages::servo::kServoIoPage, kModel, cloud.tunnel.get());
  page.Open();
  {
    pages::servo::IoPanel panel(page);
    panel.Pressed(pages::servo::io::kMonitorButton);
    QElapsedTimer clock;
    double worst = 0;
    for (auto _ : state) cloudbench::EventRoundTrip(clock, worst);
    state.counters["worst_ms"] = worst;
    state.counters["polls"] = panel.ticks();
    panel.Close();
  }
}

BENCHMARK(BM_Tick9600)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_BareRead9600)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_Tick57600)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_BareRead57600)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_TickCloud)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_BareReadCloud)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3);
BENCHMARK(BM_RoundTripDuringSlowPoll)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // The demo port's link is RTU at 9600.
  return cloudbench::RunBench<QCoreApplication>(
      argc, argv, "bench_io_monitor", nullptr, 0,
      {{"BM_Tick9600", "BM_BareRead9600", "IO monitor tick at 9600 baud vs the bare read"},
       {"BM_Tick57600", "BM_BareRead57600", "IO monitor tick at 57600 baud vs the bare read"},
       {"BM_TickCloud", "BM_BareReadCloud", "IO monitor tick through the cloud vs the bare read"}},
      {},
      {{"BM_Tick9600", QuarterPeriodSeconds(1, 9600), "IO monitor tick at 9600 baud vs a quarter of its period"},
       {"BM_Tick57600", QuarterPeriodSeconds(1, 57600), "IO monitor tick at 57600 baud vs a quarter of its period"},
       {"BM_TickCloud", QuarterPeriodSeconds(1, 9600), "IO monitor tick through the cloud vs a quarter of its period"},
       cloudbench::UiRoundTripBudget("BM_RoundTripDuringSlowPoll",
                                     "UI round trip while the monitor polls a slowed cloud")});
}
