// The IO trace.
//
// Polling: the page's run with its 50 ms timer against a simulated model
// 100 on a pseudo-terminal paced at 9600 baud RTU, whose terminals walk
// every 50 ms, for VELMORA_BENCH_IOTRACE_SECONDS (default 10 s): samples
// per second (target 20: every tick a sample), ticks without a sample and
// the time of one poll (the two register reads). The baseline is a bare
// loop of the same two reads on the same line every 50 ms of the steady
// clock: the time per sample of both is the compared figure (ratio 1 = the
// page holds the 50 ms ticks as the line allows).
//
// The store full: a million samples appended, the bytes it then holds
// (target <= 12 MB), against the same samples kept the way of per-channel
// lists of {time, state} with a float array per channel and a time array.
//
// The file: a million-sample .iovog saved (target <= 1 s) against the same
// bytes written as durably without the encoding, and imported (target
// <= 1 s) against the same file only read.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "PacedLine.h"
#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "platform/FileIo.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"
#include "scope/core/IoTrace.h"
#include "scope/core/IoTraceFile.h"
#include "scope/model/IoTracePage.h"

// The bytes this program holds through operator new, counted: each block
// carries its size in front of it.
namespace {
std::atomic<long long> g_liveBytes{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  g_liveBytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
  return static_cast<char*>(p) + kHeader;
}

void Release(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_liveBytes.fetch_sub(static_cast<long long>(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace scope;
using Clock = std::chrono::steady_clock;

constexpr int kPeriodMs = 50;
constexpr int kBaud = 9600;
constexpr std::size_t kSamples = kIoTraceCapacity;

int Seconds() { return pacedline::SecondsFromEnv("VELMORA_BENCH_IOTRACE_SECONDS"); }

// A model 100 (station 1) on a pseudo-terminal at 9600 baud RTU, replies
// paced at the line's speed, its terminals walking every 50 ms; the
// program's serial link opened on it.
struct PacedInverter {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(100, 1);
  std::unique_ptr<drivesim::PtyServer> server;
  bool ok = false;

  PacedInverter() {
    drive->SetTerminalPattern(drivesim::TerminalSpec{drivesim::TerminalPattern::Walk, kPeriodMs});
    server = pacedline::PacedRtuServer(*drive, kBaud);
    if (!server->Open()) return;
    server->Start();
    pacedline::PointSettingsAt(server->slavePath(), 100, 1, kBaud);
    ok = comm::g_DriveLink.Open();
  }
  ~PacedInverter() {
    comm::g_DriveLink.Close();
    g_ComPortName.set(QString());
    server->Stop();
  }
};

// Poll times of a reader, in milliseconds.
struct PollTimes {
  std::atomic<long long> count{0}, totalUs{0}, maxUs{0};
  void Add(Clock::duration d) {
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
    ++count;
    totalUs += us;
    long long m = maxUs.load();
    while (us > m && !maxUs.compare_exchange_weak(m, us)) {
    }
  }
  double MeanMs() const { return count ? static_cast<double>(totalUs) / static_cast<double>(count) / 1000.0 : 0; }
  double MaxMs() const { return static_cast<double>(maxUs) / 1000.0; }
};

std::size_t Changes(const IoTraceStore& s) {
  std::size_t n = 0;
  for (std::size_t i = 1; i < s.Count(); ++i) n += s.Bits(i) != s.Bits(i - 1) ? 1 : 0;
  return n;
}

void BM_IoTracePage_P50_Rtu9600(benchmark::State& state) {
  PacedInverter line;
  if (!line.ok) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  for (auto _ : state) {
    auto times = std::make_shared<PollTimes>();
    IoTracePage page(
        100,
        [times] {
          const auto t0 = Clock::now();
          const IoReading r = ReadIoTerminals();
          times->Add(Clock::now() - t0);
          return r;
        },
        [] { return true; });
    page.CommitPeriod(QString::number(kPeriodMs));
    const auto t0 = Clock::now();
    if (!page.Start()) {
      state.SkipWithError("the trace did not start");
      return;
    }
    QEventLoop loop;
    QTimer::singleShot(Seconds() * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const bool stillPolling = page.polling();
    page.Stop();
    page.WaitForPoll();
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const std::size_t samples = page.store().Count();
    const double msPerSample = samples ? wallMs / static_cast<double>(samples) : 0;
    state.SetIterationTime(msPerSample / 1000.0);
    state.counters["samples"] = static_cast<double>(samples);
    state.counters["samples_per_s"] = msPerSample > 0 ? 1000.0 / msPerSample : 0;
    state.counters["ticks_without_sample"] = wallMs / kPeriodMs - static_cast<double>(samples);
    state.counters["poll_ms_mean"] = times->MeanMs();
    state.counters["poll_ms_max"] = times->MaxMs();
    state.counters["changes"] = static_cast<double>(Changes(page.store()));
    state.counters["polling_at_end"] = stillPolling ? 1 : 0;
  }
}

// The same two reads every 50 ms of the steady clock on the same line.
void BM_BareReads_P50_Rtu9600(benchmark::State& state) {
  PacedInverter line;
  if (!line.ok) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  comm::SerialTransactions t(comm::g_DriveLink);
  for (auto _ : state) {
    PollTimes times;
    const pacedline::PacedPolls run = pacedline::RunPacedPolls(Seconds(), kPeriodMs, [&] {
      const auto t0 = Clock::now();
      const bool ok = t.SerialReadMonitorRegister(0x0B).ok() && t.SerialReadMonitorRegister(0x0C).ok();
      times.Add(Clock::now() - t0);
      return ok;
    });
    const double msPerSample = run.msPerSample;
    state.SetIterationTime(msPerSample / 1000.0);
    state.counters["samples"] = static_cast<double>(run.good);
    state.counters["samples_per_s"] = msPerSample > 0 ? 1000.0 / msPerSample : 0;
    state.counters["poll_ms_mean"] = times.MeanMs();
    state.counters["poll_ms_max"] = times.MaxMs();
  }
}

// A sample of the walk: one OP and one output on.
IoBits WalkBits(std::size_t i) { return static_cast<IoBits>(1u << (i % 8) | 1u << (8 + i % 3)); }

// A million samples into the store, the bytes it holds then.
void BM_IoStoreFill1M(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_IoStoreFill1M");
  if (!failures.Ready(state)) return;
  long long held = 0;
  for (auto _ : state) {
    const long long before = g_liveBytes.load();
    {
      IoTraceStore store;
      for (std::size_t i = 0; i < kSamples; ++i) store.Append(WalkBits(i), 1700000000 + static_cast<int64_t>(i / 20));
      held = g_liveBytes.load() - before;
      benchmark::DoNotOptimize(store.Count());
      if (!store.Full()) failures.Fail(state, "the store did not fill");
    }
    if (state.error_occurred()) break;
  }
  state.counters["store_MB"] = static_cast<double>(held) / 1e6;
}

// The same samples as per-channel lists of {time, state} beside a float
// array per channel and a time array, growing as they go.
void BM_PerChannelLists1M(benchmark::State& state) {
  struct Entry {
    int64_t time;
    int state;
  };
  long long held = 0;
  for (auto _ : state) {
    const long long before = g_liveBytes.load();
    {
      std::vector<std::vector<Entry>> lists(kIoChannels);
      std::vector<std::vector<float>> states(kIoChannels);
      std::vector<int64_t> times;
      for (std::size_t i = 0; i < kSamples; ++i) {
        const IoBits b = WalkBits(i);
        const int64_t t = 1700000000 + static_cast<int64_t>(i / 20);
        for (int c = 0; c < kIoChannels; ++c) {
          const int s = IoBit(b, c) ? 1 : 0;
          lists[static_cast<std::size_t>(c)].push_back({t, s});
          states[static_cast<std::size_t>(c)].push_back(static_cast<float>(s));
        }
        times.push_back(t);
      }
      held = g_liveBytes.load() - before;
      benchmark::DoNotOptimize(times.data());
    }
  }
  state.counters["store_MB"] = static_cast<double>(held) / 1e6;
}

// One full store and its file in a folder of this run.
struct FullTrace {
  QTemporaryDir dir;
  IoTraceStore store;
  QString path;
  std::vector<uint8_t> bytes;
  FullTrace() {
    for (std::size_t i = 0; i < kSamples; ++i) store.Append(WalkBits(i), 1700000000 + static_cast<int64_t>(i / 20));
    path = dir.filePath(QStringLiteral("full.iovog"));
    bytes = IoTraceBytes(store, 1);
  }
};
FullTrace& Full() {
  static FullTrace t;
  return t;
}

void BM_IoTraceSave1M(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_IoTraceSave1M");
  if (!failures.Ready(state)) return;
  FullTrace& f = Full();
  for (auto _ : state) {
    if (SaveIoTraceFile(f.path, f.store, 1) != IoSaveStatus::Ok) {
      failures.Fail(state, "the save failed");
      break;
    }
  }
  state.counters["file_MB"] = static_cast<double>(f.bytes.size()) / 1e6;
}

// The same bytes, already made, written as durably (synced, renamed).
void BM_WriteSameBytes1M(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_WriteSameBytes1M");
  if (!failures.Ready(state)) return;
  FullTrace& f = Full();
  const QString path = f.dir.filePath(QStringLiteral("plain.iovog"));
  for (auto _ : state) {
    const QByteArrayView view(reinterpret_cast<const char*>(f.bytes.data()), static_cast<qsizetype>(f.bytes.size()));
    if (!platform::WriteFileAtomically(path, view)) {
      failures.Fail(state, "the write failed");
      break;
    }
  }
}

void BM_IoTraceImport1M(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_IoTraceImport1M");
  FullTrace& f = Full();
  const bool saved = SaveIoTraceFile(f.path, f.store, 1) == IoSaveStatus::Ok;
  if (!failures.Ready(state, saved ? "" : "no file to import")) return;
  IoTraceStore target;
  for (auto _ : state) {
    IoTraceFileData data;
    if (LoadIoTraceFile(f.path, data) != IoLoadStatus::Ok) {
      failures.Fail(state, "the import failed");
      break;
    }
    ApplyIoTrace(std::move(data), target);
    benchmark::DoNotOptimize(target.Count());
  }
  state.counters["samples"] = static_cast<double>(target.Count());
}

// The same file only read.
void BM_ReadSameFile1M(benchmark::State& state) {
  benchratio::Failures& failures = benchratio::FailuresOf("BM_ReadSameFile1M");
  FullTrace& f = Full();
  const bool saved = SaveIoTraceFile(f.path, f.store, 1) == IoSaveStatus::Ok;
  if (!failures.Ready(state, saved ? "" : "no file to read")) return;
  for (auto _ : state) {
    QByteArray data;
    if (platform::ReadWholeFile(f.path, data, 64 * 1000 * 1000) != platform::FileReadStatus::Ok) {
      failures.Fail(state, "the read failed");
      break;
    }
    benchmark::DoNotOptimize(data.constData());
  }
}

BENCHMARK(BM_IoTracePage_P50_Rtu9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReads_P50_Rtu9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IoStoreFill1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_PerChannelLists1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_IoTraceSave1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_WriteSameBytes1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_IoTraceImport1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_ReadSameFile1M)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_IoTracePage_P50_Rtu9600", "BM_BareReads_P50_Rtu9600", "IO trace, 50 ms ticks, RTU 9600 paced: time per sample"},
       {"BM_IoStoreFill1M", "BM_PerChannelLists1M", "1,000,000 IO samples stored"},
       {"BM_IoTraceSave1M", "BM_WriteSameBytes1M", "1,000,000-sample .iovog saved"},
       {"BM_IoTraceImport1M", "BM_ReadSameFile1M", "1,000,000-sample .iovog imported"}});
}
