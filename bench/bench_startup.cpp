// Start-up of Velmora: time from the start of the process to the main
// window shown (the monotonic clock read before the fork here and by the
// program when its window is shown; the exit that follows is not counted),
// and the peak memory of the process, with the built database. Baseline in
// the same run: this program started as a bare Qt program that shows one
// empty main window, measured the same way.

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string g_self;

struct RunResult {
  double shownMs = -1;
  double peakMb = 0;
  bool ok = false;
};

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Runs `argv` with the offscreen platform, reads "shown_at_ns <n>" (the
// monotonic clock when the window was shown) from its output and its peak
// resident size.
RunResult Run(std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) return {};
  const long long started = MonotonicNs();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  RunResult r;
  const auto at = text.find("shown_at_ns ");
  if (at != std::string::npos) r.shownMs = (std::atoll(text.c_str() + at + 12) - started) / 1e6;
  r.peakMb = ru.ru_maxrss / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && r.shownMs >= 0;
  return r;
}

struct Summary {
  double shownMs = 0, peakMb = 0;
};
Summary g_velmora;

void Report(benchmark::State& state, const std::vector<std::string>& args, Summary* summary = nullptr) {
  // The program and its options name the benchmark.
  benchratio::Failures& failures = benchratio::FailuresOf(args.front() + " " + args.back());
  if (!failures.Ready(state)) return;
  double shown = 0, peak = 0;
  int runs = 0;
  for (auto _ : state) {
    const RunResult r = Run(args);
    if (!r.ok) {
      failures.Fail(state, "the program did not report its shown window");
      return;
    }
    shown += r.shownMs;
    peak = std::max(peak, r.peakMb);
    ++runs;
    state.SetIterationTime(r.shownMs / 1e3);
  }
  state.counters["shown_ms"] = shown / runs;
  state.counters["peak_MB"] = peak;
  if (summary) *summary = Summary{shown / runs, peak};
}

void BM_VelmoraStartup(benchmark::State& state) {
  Report(state, {std::string(VELMORA_BIN) + "/Velmora", "--report-start"}, &g_velmora);
}

void BM_BareQtWindow(benchmark::State& state) { Report(state, {g_self, "--bare-window"}); }

BENCHMARK(BM_BareQtWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseManualTime();
BENCHMARK(BM_VelmoraStartup)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare-window") {
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1280, 800);
    w.show();
    QTimer::singleShot(0, [] {
      // The same measure as Velmora's.
      std::printf("shown_at_ns %lld\n", MonotonicNs());
      std::fflush(stdout);
      QApplication::quit();
    });
    return QApplication::exec();
  }
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len > 0) g_self.assign(self, static_cast<size_t>(len));
  const int rc = benchratio::RunAndCompare(argc, argv, "BM_VelmoraStartup", "BM_BareQtWindow", "start-up to shown window");
  if (rc != 0) return rc;
  std::printf("Velmora: main window shown %.1f ms after the process started (target < 1000 ms), peak memory %.1f MB "
              "(target < 150 MB)\n",
              g_velmora.shownMs, g_velmora.peakMb);
  return 0;
}
