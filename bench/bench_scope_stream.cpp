// The oscilloscope's real-time run against a simulated servo on a
// pseudo-terminal paced at 57600 baud RTU, polled every P = 20 ms for
// VELMORA_BENCH_STREAM_SECONDS (default 10 s; the target is stated for
// 60 s): samples per second (target 50 ± 2 %), samples lost (polls without
// a stored sample, target 0) and the CPU share of the run (link, decoding,
// store; the simulated drive's own thread is left out; target < 5 % of a
// core). The baseline is a bare loop of the same poll on the same line
// and clock, its replies only received: the time per sample of both is the
// compared figure (ratio 1 = the run keeps the line's pace). Both run
// again beside a CPU load of one busy process per core, as on a user's
// busy laptop (target: still 0 samples lost).
//
// And the run when the drive leaves one poll unanswered: how soon it is
// back at 50 samples a second (goal: within 1 s).
//
// Also the sample store: a million appends of four channels with no
// allocation (counted by this program's operator new) against the same
// samples pushed into eight growing vectors.

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "AllocationCounter.h"
#include "BenchRatio.h"
#include "PacedLine.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "platform/ThreadPriority.h"
#include "project/ProjectStore.h"
#include "scope/core/ScopeView.h"
#include "scope/model/StreamRun.h"


namespace {

using namespace scope;
using Clock = std::chrono::steady_clock;

constexpr int kPeriodMs = 20;

int Seconds() { return pacedline::SecondsFromEnv("VELMORA_BENCH_STREAM_SECONDS"); }

double ThreadCpuSeconds(pthread_t t) {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(t, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One process per core that spins for as long as the object lives: the
// load of a busy machine, beside the run. The children only spin (nothing
// after the fork but the loop) and are killed at the end.
class CpuLoad {
 public:
  explicit CpuLoad(bool on) {
    if (!on) return;
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~CpuLoad() {
    for (pid_t pid : children_) kill(pid, SIGKILL);
    for (pid_t pid : children_) waitpid(pid, nullptr, 0);
  }
  CpuLoad(const CpuLoad&) = delete;
  CpuLoad& operator=(const CpuLoad&) = delete;

 private:
  std::vector<pid_t> children_;
};

// The simulated drive stands for a device of its own, which the host's
// load does not slow: its thread takes a real-time priority where the
// process may (the run under test takes only what an ordinary user gets),
// else the favour an unprivileged thread gets.
void DriveOwnTime() {
  sched_param p{};
  p.sched_priority = 20;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) != 0) platform::FavourCallingThread();
}

// A servo (station 1) on a pseudo-terminal at 57600 baud, replies paced at
// the line's speed, served on a thread whose CPU time is measured apart;
// the serial link opened on it.
struct PacedServo {
  std::unique_ptr<drivesim::Drive> drive = drivesim::MakeDrive(0, 1);
  std::unique_ptr<drivesim::PtyServer> server;
  std::thread serving;
  comm::CDriveLink link;
  bool ok = false;

  PacedServo() {
    server = pacedline::PacedRtuServer(*drive, 57600);
    if (!server->Open()) return;
    serving = std::thread([this] {
      DriveOwnTime();
      server->Serve();
    });
    pacedline::PointSettingsAt(server->slavePath(), 0, 0, 57600);
    ok = link.Open();
  }
  ~PacedServo() {
    link.Close();
    server->Stop();
    if (serving.joinable()) serving.join();
  }
  double ServerCpu() { return ThreadCpuSeconds(serving.native_handle()); }
};

RunPlan ServoPlan() {
  RunPlan p;
  p.settings.family = Family::Servo;
  p.settings.productLine = 0;
  p.settings.objects = {0, 3, 5, 12};
  p.settings.periodMs = kPeriodMs;
  p.timing = PollTimingOf(Family::Servo, kPeriodMs, {0, 3, 5, 12}, p.settings.shown, true);
  p.station = 1;
  p.layout = SweepLayout{200, kPlotLeft, kPlotRight};
  return p;
}

void StreamRunP20(benchmark::State& state, bool loaded) {
  PacedServo line;
  if (!line.ok) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  static SampleStore store;  // the program's store: allocated once
  for (auto _ : state) {
    StreamRun run(store);
    store.Reset({}, kPlotLeft);
    const CpuLoad load(loaded);
    RunEnd end = RunEnd::NotStarted;
    const double cpu0 = ProcessCpuSeconds(), server0 = line.ServerCpu();
    const auto t0 = Clock::now();
    if (!run.Start(ServoPlan(), line.link, line.link, [&](RunEnd e) { end = e; })) {
      state.SkipWithError("the run did not start");
      return;
    }
    std::thread stopper([&run] {
      std::this_thread::sleep_for(std::chrono::seconds(Seconds()));
      run.RequestStop(StreamStop::Button);
    });
    run.Join();
    stopper.join();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = (ProcessCpuSeconds() - cpu0) - (line.ServerCpu() - server0);
    const double msPerSample = run.MeasuredMsPerSample();
    state.SetIterationTime(msPerSample / 1000.0);
    state.counters["samples"] = store.Count();
    state.counters["polls"] = static_cast<double>(run.PollCount());
    state.counters["lost"] = static_cast<double>(run.PollCount() - store.Count());
    state.counters["samples_per_s"] = msPerSample > 0 ? 1000.0 / msPerSample : 0;
    state.counters["cpu_pct_core"] = 100.0 * cpu / wall;
    state.counters["stopped"] = end == RunEnd::Stopped ? 1 : 0;
  }
}

// The same poll, every 20 ms on the steady clock, its replies received and
// nothing else done with them.
void BarePollLoopP20(benchmark::State& state, bool loaded) {
  PacedServo line;
  if (!line.ok) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  line.drive->SetRegister(0x005E, 3);  // streaming, as the run's configuration leaves it
  const RunPlan plan = ServoPlan();
  comm::LinkRequest q;
  q.function = 3;
  q.address = plan.timing.poll.address;
  q.countOrValue = plan.timing.poll.count;
  for (auto _ : state) {
    const CpuLoad load(loaded);
    const double cpu0 = ProcessCpuSeconds(), server0 = line.ServerCpu();
    const auto t0 = Clock::now();
    const pacedline::PacedPolls run = pacedline::RunPacedPolls(
        Seconds(), kPeriodMs, [&] { return line.link.Exchange(q).status == comm::LinkStatus::Ok; });
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = (ProcessCpuSeconds() - cpu0) - (line.ServerCpu() - server0);
    const double msPerSample = run.msPerSample;
    state.SetIterationTime(msPerSample / 1000.0);
    state.counters["samples_per_s"] = msPerSample > 0 ? 1000.0 / msPerSample : 0;
    state.counters["lost"] = static_cast<double>(run.polls - run.good);
    state.counters["cpu_pct_core"] = 100.0 * cpu / wall;
  }
}

// The same run, 4 s long, the drive leaving one poll unanswered 1 s into
// it. Recorded: when each sample came (the store's count watched every
// millisecond). The figure is the time from the lost reply until the
// stream is back at its period: the first sample from which the next second
// holds 49 samples or more (50 a second, 2 % below). Its goal is 1 s (the
// budget line after the run); the samples a second from that point on and
// the longest pause between two samples are counters.
void BM_StreamRun_P20_OneLostReply(benchmark::State& state) {
  PacedServo line;
  if (!line.ok) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  static SampleStore store;
  constexpr double kRunS = 4.0, kFaultAtS = 1.0;
  for (auto _ : state) {
    StreamRun run(store);
    store.Reset({}, kPlotLeft);
    RunEnd end = RunEnd::NotStarted;
    std::vector<double> at;  // seconds from the start to each sample
    at.reserve(1000);
    const auto t0 = Clock::now();
    if (!run.Start(ServoPlan(), line.link, line.link, [&](RunEnd e) { end = e; })) {
      state.SkipWithError("the run did not start");
      return;
    }
    double faultAt = 0;
    std::thread watch([&] {
      int seen = 0;
      bool faulted = false;
      for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (t >= kRunS) break;
        if (!faulted && t >= kFaultAtS) {
          drivesim::Fault f;
          f.mode = drivesim::FaultMode::NoAnswer;
          f.count = 1;
          line.drive->SetFault(f);
          faultAt = t;
          faulted = true;
        }
        const int n = store.Count();
        for (; seen < n; ++seen) at.push_back(t);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      run.RequestStop(StreamStop::Button);
    });
    run.Join();
    watch.join();
    double recovered = kRunS - faultAt;  // not within the run
    double rateAfter = 0, longestPause = 0;
    for (std::size_t i = 1; i < at.size(); ++i)
      if (at[i] >= faultAt) longestPause = std::max(longestPause, at[i] - at[i - 1]);
    for (std::size_t i = 0; i < at.size(); ++i) {
      if (at[i] < faultAt || at[i] + 1.0 > kRunS) continue;
      const auto inSecond = std::lower_bound(at.begin(), at.end(), at[i] + 1.0) - (at.begin() + static_cast<std::ptrdiff_t>(i));
      if (inSecond >= 49) {
        recovered = std::max(0.0, at[i] - faultAt);
        rateAfter = static_cast<double>(inSecond);
        break;
      }
    }
    state.SetIterationTime(recovered);
    state.counters["recovery_s"] = recovered;
    state.counters["samples_per_s_after"] = rateAfter;
    state.counters["longest_pause_ms"] = 1000.0 * longestPause;
    state.counters["stopped"] = end == RunEnd::Stopped ? 1 : 0;
  }
}

void BM_StreamRun_P20(benchmark::State& state) { StreamRunP20(state, false); }
void BM_BarePollLoop_P20(benchmark::State& state) { BarePollLoopP20(state, false); }
// Both beside one busy process per core.
void BM_StreamRun_P20_Loaded(benchmark::State& state) { StreamRunP20(state, true); }
void BM_BarePollLoop_P20_Loaded(benchmark::State& state) { BarePollLoopP20(state, true); }

constexpr int kAppends = 999'999;

// A million samples of four channels into the store: the allocations made
// meanwhile are counted (none expected), the store's size reported.
void BM_StoreAppend1M(benchmark::State& state) {
  static SampleStore store;
  long long allocations = 0;
  for (auto _ : state) {
    store.Reset({}, kPlotLeft);
    const SweepLayout layout{2000, kPlotLeft, kPlotRight};
    const long long before = benchalloc::g_allocations.load();
    for (int i = 1; i <= kAppends; ++i) {
      const float v = static_cast<float>(i % 1000);
      store.Append({v, -v, v * 0.5f, 1.0f}, layout.XOf(i));
    }
    allocations = benchalloc::g_allocations.load() - before;
    benchmark::DoNotOptimize(store.Values(3).data());
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["store_MB"] = 8.0 * kStoreCapacity * sizeof(float) / 1e6;
}

// The same samples pushed into eight vectors that grow as they go.
void BM_VectorsPushBack1M(benchmark::State& state) {
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = benchalloc::g_allocations.load();
    std::vector<std::vector<float>> columns(8);
    const SweepLayout layout{2000, kPlotLeft, kPlotRight};
    for (int i = 1; i <= kAppends; ++i) {
      const float v = static_cast<float>(i % 1000);
      const float x = layout.XOf(i);
      columns[0].push_back(v);
      columns[1].push_back(-v);
      columns[2].push_back(v * 0.5f);
      columns[3].push_back(1.0f);
      for (std::size_t k = 4; k < 8; ++k) columns[k].push_back(x);
    }
    allocations = benchalloc::g_allocations.load() - before;
    benchmark::DoNotOptimize(columns[7].data());
  }
  state.counters["allocations"] = static_cast<double>(allocations);
}

BENCHMARK(BM_StreamRun_P20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRun_P20_OneLostReply)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePollLoop_P20)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRun_P20_Loaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePollLoop_P20_Loaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAppend1M)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_VectorsPushBack1M)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return benchratio::RunPairs(
      argc, argv,
      {{"BM_StreamRun_P20", "BM_BarePollLoop_P20", "real-time run, P = 20 ms, paced pty: time per sample"},
       {"BM_StreamRun_P20_Loaded", "BM_BarePollLoop_P20_Loaded",
        "real-time run, P = 20 ms, paced pty, one busy process per core: time per sample"},
       {"BM_StoreAppend1M", "BM_VectorsPushBack1M", "1,000,000 samples x 4 channels into the store"}},
      {{"BM_StreamRun_P20_OneLostReply", 1.0,
        "real-time run, P = 20 ms, 57600 baud, one reply lost: time until back at 50 samples a second (goal 1 s)"}});
}
