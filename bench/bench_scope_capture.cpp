// The oscilloscope's triggered capture against an in-memory servo (ready at
// every poll, its capture memory a wave), so that only our own work is
// timed:
//
// - On screen after the last block: from the return of a capture's last
//   readout transaction until the plot has drawn the capture and presented
//   it on the UI thread (decode, store, hand-over to the UI thread, drawing;
//   target <= 50 ms). Baseline: the plain redraw of the same sweep from the
//   store.
// - The 4-channel readout on a line paced at 57600 baud (below).
// - 1000 continuous captures into the program's store (1,000,000 samples):
//   the time per capture against a bare loop of the same readout
//   transactions; the resident memory growth from the 10th capture to the
//   1000th and the allocations per capture (transient replies only: the
//   memory stays flat).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "WidgetBenchMain.h"
#include "comm/CommSettings.h"
#include "comm/FrameCodec.h"
#include "comm/SerialTransactions.h"
#include "comm/RegisterLink.h"
#include "comm/core/ModbusFrame.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "scope/core/ScopeView.h"
#include "scope/model/CaptureRun.h"
#include "scope/ui/ScopePlot.h"
#include "support/scoperun/JumpClock.h"
#include "support/scoperun/PacedDriveLine.h"


namespace {

using namespace scope;
using Clock = std::chrono::steady_clock;

double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

using scopetest::JumpClock;

// A servo in memory: every poll of 0x005D reads "complete", every write is
// taken; the capture memory holds a sine per channel.
class MemoryServo : public comm::IRegisterLink, public ScopeSerial {
 public:
  std::atomic<long long> lastBlockNs{0};  // steady clock at the return of the last readout read
  uint16_t lastAddress = 0;               // the address of a channel's last read

  comm::LinkReply Exchange(const comm::LinkRequest& q) override {
    std::vector<uint8_t> p;
    if (q.function == kFnReadHolding) {
      p = {1, 3, 2, 0, 1};
    } else {
      const auto r = MakeRequestPayload(1, q.function, q.address, q.countOrValue);
      p.assign(r.begin(), r.end());
    }
    const std::vector<uint8_t> raw = AppendRtuCrc(p.data(), p.size());
    comm::LinkReply out;
    out.frame = comm::CheckFrame(raw, 1);
    out.decoded = out.frame.ok();
    out.status = out.decoded ? comm::LinkStatus::Ok : comm::LinkStatus::CheckFailed;
    return out;
  }
  comm::BlockReply WriteBlock(uint16_t, const std::vector<uint16_t>&) override {
    comm::BlockReply r;
    r.status = comm::LinkStatus::Ok;
    return r;
  }
  comm::OpResult WriteScopeCommand() override {
    comm::OpResult r;
    r.code = 0;
    return r;
  }
  comm::OpResult RequestScopeBlock(int) override { return {}; }
  comm::OpResult ReadScopeBlock(uint16_t address) override {
    comm::OpResult r;
    r.code = 0;
    r.reply.reserve(3 + 2 * 95);
    r.reply = {1, 3, 2 * 95};
    for (int i = 0; i < 95; ++i) {
      const int point = (address - 11000) % 1000 + i;
      const auto w = static_cast<uint16_t>(static_cast<int16_t>(std::lround(3000 * std::sin(point / 40.0))));
      r.reply.push_back(static_cast<uint8_t>(w >> 8));
      r.reply.push_back(static_cast<uint8_t>(w & 0xFF));
    }
    r.payloadLen = r.reply.size();
    if (address == lastAddress)
      lastBlockNs.store(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
    return r;
  }
};

void Servo0() {
  g_LanguageType = 1;
  testsupport::SetSerialConnection(0, drivesim::Framing::Rtu);
}

CaptureRunPlan Plan(CaptureKind kind) {
  CaptureRunPlan p;
  p.family = Family::Servo;
  p.model = 0;
  p.kind = kind;
  p.shown = {true, true, true, false};
  p.protocol = 1;
  p.trigger.objects = {0, 1, 2, 3};
  p.layout = SweepLayout{kCapturePoints, kPlotLeft, kPlotRight};
  return p;
}

ScopeDisplay CaptureDisplay() {
  ScopeDisplay d;
  for (int k = 0; k < 3; ++k) {
    d.channels[static_cast<std::size_t>(k)].drawn = d.channels[static_cast<std::size_t>(k)].everDrawn = true;
    d.channels[static_cast<std::size_t>(k)].scaleIndex = 10;
  }
  d.layout = SweepLayout{kCapturePoints, kPlotLeft, kPlotRight};
  d.msPerSample = 1.0;
  return d;
}

SampleStore& ProgramStore() {
  static SampleStore store;  // the program's: allocated once
  return store;
}

void BM_CaptureOnScreenAfterLastBlock(benchmark::State& state) {
  Servo0();
  MemoryServo servo;
  servo.lastAddress = static_cast<uint16_t>(13000 + 95 * 10);  // channel 3's last read
  JumpClock clock;
  SampleStore& store = ProgramStore();
  ScopePlot plot;
  plot.SetStore(&store);
  plot.SetDisplay(CaptureDisplay());
  for (auto _ : state) {
    CaptureRun run(store, &clock);
    store.Reset({}, kPlotLeft);
    plot.BeginLive();
    long long onScreenNs = 0;
    run.Start(
        Plan(CaptureKind::Single), servo, servo,
        [&](CaptureStatus s) {
          if (s != CaptureStatus::Drawn) return;
          plot.DrawNew();
          onScreenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        },
        {});
    run.Join();
    state.SetIterationTime(static_cast<double>(onScreenNs - servo.lastBlockNs.load()) * 1e-9);
  }
}

void BM_RedrawCaptureSweep(benchmark::State& state) {
  Servo0();
  MemoryServo servo;
  JumpClock clock;
  SampleStore& store = ProgramStore();
  {
    CaptureRun run(store, &clock);
    store.Reset({}, kPlotLeft);
    run.Start(Plan(CaptureKind::Single), servo, servo, {}, {});
    run.Join();
  }
  ScopePlot plot;
  plot.SetStore(&store);
  plot.SetDisplay(CaptureDisplay());
  for (auto _ : state) {
    const auto t0 = Clock::now();
    plot.Redraw();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
}

constexpr int kCaptures = 1000;

void BM_Continuous1000Captures(benchmark::State& state) {
  Servo0();
  MemoryServo servo;
  JumpClock clock;
  SampleStore& store = ProgramStore();
  double growthMb = 0, allocationsPerCapture = 0;
  int captures = 0;
  for (auto _ : state) {
    CaptureRun run(store, &clock);
    store.Reset({}, kPlotLeft);
    double residentAt10 = 0;
    long long allocationsAt10 = 0;
    std::atomic<bool> sampled{false};
    const auto t0 = Clock::now();
    run.Start(
        Plan(CaptureKind::Continuous), servo, servo,
        [&](CaptureStatus s) {
          if (s == CaptureStatus::Drawn && run.Captures() >= 10 && !sampled.exchange(true)) {
            residentAt10 = ResidentMb();
            allocationsAt10 = benchalloc::g_allocations.load();
          }
        },
        {});
    run.Join();  // the store fills after the 1000th capture
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    captures = run.Captures();
    growthMb = ResidentMb() - residentAt10;
    allocationsPerCapture = static_cast<double>(benchalloc::g_allocations.load() - allocationsAt10) / (captures - 10);
    state.SetIterationTime(seconds / captures);
  }
  state.counters["captures"] = captures;
  state.counters["rss_growth_MB"] = growthMb;
  state.counters["allocs_per_capture"] = allocationsPerCapture;
}

// The readout transactions of 1000 captures, their replies dropped.
void BM_BareReadout1000(benchmark::State& state) {
  MemoryServo servo;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    long long bytes = 0;
    for (int c = 0; c < kCaptures; ++c)
      for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 11; ++j)
          bytes += static_cast<long long>(servo.ReadScopeBlock(static_cast<uint16_t>(11000 + 1000 * k + 95 * j)).reply.size());
    benchmark::DoNotOptimize(bytes);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count() / kCaptures);
  }
}


// ---- the readout on a paced line ----

// The 4-channel readout of one capture over a pseudo-terminal paced at
// 57600 baud RTU (servo 0: 44 reads of 95 registers; model 100: 40 vendor
// blocks), timed from the first readout request to the last reply, against
// the same transactions one after another on the same line. The counter
// wire_s is the time the bytes of those transactions take on the wire.
class TimedScopeSerial : public ScopeSerial {
 public:
  TimedScopeSerial(ScopeSerial& inner, int perReadout) : inner_(inner), per_(perReadout) {}
  comm::OpResult WriteScopeCommand() override { return inner_.WriteScopeCommand(); }
  comm::OpResult RequestScopeBlock(int block) override {
    return Timed([&] { return inner_.RequestScopeBlock(block); });
  }
  comm::OpResult ReadScopeBlock(uint16_t address) override {
    return Timed([&] { return inner_.ReadScopeBlock(address); });
  }
  // The last whole readout's seconds (0 before one).
  double LastReadoutSeconds() const { return last_; }

 private:
  template <class F>
  comm::OpResult Timed(F f) {
    if (n_ % per_ == 0) first_ = Clock::now();
    comm::OpResult r = f();
    if (++n_ % per_ == 0) last_ = std::chrono::duration<double>(Clock::now() - first_).count();
    return r;
  }
  ScopeSerial& inner_;
  int per_;
  int n_ = 0;
  Clock::time_point first_{};
  double last_ = 0;
};

constexpr std::array<bool, kChannels> kAllShown = {true, true, true, true};

std::vector<ReadoutStep> PacedReadout(int model) {
  return CaptureReadoutPlan(model >= 100 ? CaptureFamily::Inverter : CaptureFamily::Servo, 1, kAllShown);
}

// Seconds on the wire of one readout at 57600 baud, 10 bits a byte: an RTU
// request of 8 bytes, and a reply of 3 + 2 x 95 + 2 (read) or 207 (block).
double WireSeconds(int model) {
  const double bytesPerStep = model >= 100 ? 8 + 207 : 8 + 3 + 2 * 95 + 2;
  return static_cast<double>(PacedReadout(model).size()) * bytesPerStep * 10.0 / testsupport::kPacedBaud;
}

// A reply is read up to its frame's end, so long waits cost nothing while
// the replies come; on a busy machine they keep a late or interrupted
// reply from failing the transaction.
constexpr int kLongReplyMs = 30000;

// The failures of each paced benchmark by model (see benchratio::Failures).
benchratio::Failures& PacedFailures(const char* benchmark, int model) {
  return benchratio::FailuresOf(std::string(benchmark) + " model " + std::to_string(model));
}

// Opens the line unless an earlier repetition failed; empty, or why not.
std::string OpenPacedLine(testsupport::PacedDriveLine& line, const benchratio::Failures& failures, int model) {
  if (std::string before = failures.Before(); !before.empty()) return before;
  const std::string error = line.Open(model, drivesim::Framing::Rtu, [](drivesim::Drive& d) {
    d.SetCaptureSpeed(1000);  // the capture itself completes at once
  });
  if (error.empty()) line.LongReplyWaits(kLongReplyMs);
  return error;
}

void BM_PacedReadout4(benchmark::State& state, int model) {
  benchratio::Failures& failures = PacedFailures("BM_PacedReadout4", model);
  testsupport::PacedDriveLine line;
  const std::string error = OpenPacedLine(line, failures, model);
  DriveLinkScopeSerial serial(line.link);
  TimedScopeSerial timed(serial, static_cast<int>(PacedReadout(model).size()));
  SampleStore store(kCapturePoints);
  CaptureRunPlan plan;
  plan.family = FamilyOfModel(model);
  plan.model = static_cast<uint16_t>(model);
  plan.productLine = g_ProductLine.load();
  plan.kind = CaptureKind::Single;
  plan.shown = kAllShown;
  plan.protocol = 1;
  plan.trigger.sampleTime = 1;
  plan.layout = SweepLayout{kCapturePoints, kPlotLeft, kPlotRight};
  for (auto _ : state) {
    if (!error.empty()) {
      failures.Fail(state, error);
      break;
    }
    CaptureRun run(store);
    store.Reset({}, kPlotLeft);
    CaptureRunEnd end = CaptureRunEnd::NotStarted;
    run.Start(plan, line.link, timed, {}, [&](CaptureRunEnd e) { end = e; });
    run.Join();
    if (end != CaptureRunEnd::Finished) {
      failures.Fail(state, "the capture did not finish");
      break;
    }
    state.SetIterationTime(timed.LastReadoutSeconds());
  }
  if (!state.error_occurred()) state.counters["wire_s"] = WireSeconds(model);
}

void BM_PacedBareReadout4(benchmark::State& state, int model) {
  benchratio::Failures& failures = PacedFailures("BM_PacedBareReadout4", model);
  testsupport::PacedDriveLine line;
  const std::string error = OpenPacedLine(line, failures, model);
  comm::SerialTransactions serial(line.link);
  const std::vector<ReadoutStep> steps = PacedReadout(model);
  for (auto _ : state) {
    if (!error.empty()) {
      failures.Fail(state, error);
      break;
    }
    const auto t0 = Clock::now();
    bool failed = false;
    for (const ReadoutStep& step : steps) {
      const comm::OpResult r = step.kind == ReadoutStep::Kind::VendorBlock
                                   ? serial.SerialRequestScopeBlock(step.block)
                                   : serial.SerialReadScopeBlock(step.address >> 8, step.address & 0xFF);
      if (!r.ok()) {
        failures.Fail(state, "a readout transaction failed");
        failed = true;
        break;
      }
    }
    if (failed) break;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (!state.error_occurred()) state.counters["wire_s"] = WireSeconds(model);
}

BENCHMARK(BM_CaptureOnScreenAfterLastBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_RedrawCaptureSweep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_Continuous1000Captures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BareReadout1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PacedReadout4, servo, 0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PacedBareReadout4, servo, 0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PacedReadout4, inverter, 100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);
BENCHMARK_CAPTURE(BM_PacedBareReadout4, inverter, 100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunWidgetPairs(
      argc, argv,
      {{"BM_CaptureOnScreenAfterLastBlock", "BM_RedrawCaptureSweep",
        "capture on screen after its last block vs redraw of its sweep"},
       {"BM_Continuous1000Captures", "BM_BareReadout1000",
        "1000 continuous captures into the store: time per capture vs its bare readout"},
       {"BM_PacedReadout4/servo", "BM_PacedBareReadout4/servo",
        "servo 4-channel readout (44 reads) at 57600 paced vs the bare reads on the same line"},
       {"BM_PacedReadout4/inverter", "BM_PacedBareReadout4/inverter",
        "inverter 4-channel readout (40 blocks) at 57600 paced vs the bare blocks on the same line"}});
}
