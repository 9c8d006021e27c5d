#pragma once
// A console reporter that also keeps the real time per iteration and the
// counters of every repetition of every benchmark, so that a benchmark
// program can print how ours compares with its baseline, its budget or a
// limit the run measured after the run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

class Reporter : public benchmark::ConsoleReporter {
 public:
  explicit Reporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      times_[run.run_name.function_name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
      std::map<std::string, double>& ofRun = runCounters_[run.run_name.function_name].emplace_back();
      for (const auto& [counter, value] : run.counters) {
        counters_[run.run_name.function_name][counter].push_back(value.value);
        ofRun[counter] = value.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The largest value of the counter `counter` over the repetitions of the
  // benchmark function `name`; -1 when it did not run or set no such counter.
  double Largest(const std::string& name, const std::string& counter) const {
    auto it = counters_.find(name);
    if (it == counters_.end()) return -1;
    auto c = it->second.find(counter);
    if (c == it->second.end() || c->second.empty()) return -1;
    return *std::max_element(c->second.begin(), c->second.end());
  }
  // Median real seconds per iteration over the repetitions of the benchmark
  // function `name`; 0 when it did not run.
  double Median(const std::string& name) const {
    auto it = times_.find(name);
    if (it == times_.end()) return 0.0;
    return MedianOf(it->second);
  }
  // For each repetition of the benchmark function `name` that set the
  // counter `counter` above 0: its real seconds per iteration divided by
  // the counter, and the counter.
  std::vector<std::pair<double, double>> PerCounter(const std::string& name, const std::string& counter) const {
    std::vector<std::pair<double, double>> out;
    auto t = times_.find(name);
    auto c = runCounters_.find(name);
    if (t == times_.end() || c == runCounters_.end()) return out;
    for (std::size_t k = 0; k < t->second.size() && k < c->second.size(); ++k) {
      auto v = c->second[k].find(counter);
      if (v != c->second[k].end() && v->second > 0) out.emplace_back(t->second[k] / v->second, v->second);
    }
    return out;
  }
  // The median of `values`; 0 for none.
  static double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  // The counters of each repetition, in the order of times_.
  std::map<std::string, std::vector<std::map<std::string, double>>> runCounters_;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

// Failures of one benchmark (one per benchmark and argument) across its
// repetitions. libbenchmark 1.7.1 kills the program while it computes the
// statistics of the repetitions: with a segmentation fault when the first
// repetition was skipped with an error and two later ones ran (it reads
// the skipped run's statistics, which it never set), and with a failed
// check when a repetition was skipped before its loop (no iterations)
// beside two that ran. So a repetition fails inside its loop, and once one
// failed, every later repetition of the same benchmark fails too: either
// the first failed and all do, or fewer than two ran; the run then reports
// the failure instead of dying.
class Failures {
 public:
  // Before the loop: why an earlier repetition failed (empty if none).
  std::string Before() const { return failed_ ? "an earlier repetition failed: " + why_ : std::string(); }
  // Inside the loop, followed by leaving it: skips this repetition with
  // `why`, and the later ones.
  void Fail(benchmark::State& state, const std::string& why) {
    if (!failed_) why_ = why;
    failed_ = true;
    state.SkipWithError(why.c_str());
  }
  // Before the loop, in place of a skip there: true when the repetition may
  // run. Else (an earlier repetition failed, or `setup` says why this
  // one's set-up did) the repetition fails inside a loop of its own, and
  // the benchmark returns at once. Every repetition calls it at least once
  // before its loop.
  bool Ready(benchmark::State& state, const std::string& setup = {}) {
    if (!failed_ && setup.empty()) return true;
    const std::string why = failed_ ? Before() : setup;
    for (auto _ : state) {
      Fail(state, why);
      break;
    }
    return false;
  }

 private:
  bool failed_ = false;
  std::string why_;
};

// The failures of the benchmark `name` (with what tells its instances
// apart: an argument, a model), kept across its repetitions.
inline Failures& FailuresOf(const std::string& name) {
  static std::map<std::string, Failures> failures;
  return failures[name];
}

// One comparison of a run: our benchmark against its baseline. With a
// factor, a ratio ours / baseline over it fails the run.
struct Pair {
  const char* ours;
  const char* baseline;
  const char* what;
  double factor = 0;  // 0: the ratio is shown, not held
};

// A budget of a run: a fixed time that our benchmark should stay below (a
// share of a period, say). It is no baseline: nothing in the run does the
// same work against it, and the output says so. The figure held to it is
// the median time per iteration, or, with `counterMs`, the largest value of
// that counter (a worst time in milliseconds the benchmark measured itself)
// over the repetitions.
struct Budget {
  const char* ours;
  double seconds;
  const char* what;
  const char* counterMs = nullptr;
  // False: a reference figure that no program could meet on this machine
  // alone (a baseline's own figure is over it too), shown beside ours and
  // never failing the run.
  bool held = true;
};

// A limit that the run measured beside our benchmark: its time per
// iteration against `factor` times the counter `counter` that the same
// benchmark sets in each repetition (seconds per iteration, taken from
// something other than our code, such as what a simulated line did while
// ours ran). Each repetition is set against its own limit, so that a
// moment of load slows both alike; the median of these ratios is held to
// `factor`; with `held` false, the figure (a baseline's, or ours against
// another limit) is shown beside and never fails the run.
struct MeasuredLimit {
  const char* ours;
  const char* counter;
  double factor;
  const char* what;
  bool held = true;
};

// The machine's load now, as /proc/loadavg gives it (the run queue over 1,
// 5 and 15 minutes, running / existing tasks), and the processors.
inline std::string LoadNow() {
  std::string load = "unknown";
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) {
      load = line;
      while (!load.empty() && (load.back() == '\n' || load.back() == ' ')) load.pop_back();
    }
    std::fclose(f);
  }
  return load + " on " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " processors";
}

// A figure past its budget fails the program. On a loaded machine a figure
// may be over for the load alone, so the failure says the load.
inline int OverBudget(const char* what, double ratio) {
  std::printf("FAILED: %s is over its budget by %.1f%% (load average %s)\n", what, (ratio - 1) * 100,
              LoadNow().c_str());
  return 1;
}

// Runs the benchmarks (repetitions interleaved in random order, unless the
// command line says otherwise) and prints, for each pair, the medians and
// their ratio ours / baseline, for each budget our figure against it, and
// for each measured limit the ratios to it. Fails when a benchmark of a
// pair, budget or limit did not run, and when a figure is over its budget
// or limit.
inline int RunPairs(int argc, char** argv, const std::vector<Pair>& pairs, const std::vector<Budget>& budgets = {},
                    const std::vector<MeasuredLimit>& limits = {}) {
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  if (!given) args.insert(args.begin() + 1, interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  // Colours on a terminal only, and never when the command line turns them off.
  bool color = isatty(STDOUT_FILENO) != 0;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--benchmark_color=false") == 0 || std::strcmp(argv[i], "--benchmark_color=no") == 0)
      color = false;
  Reporter reporter(color ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = 0;
  for (const Pair& p : pairs) {
    const double a = reporter.Median(p.ours), b = reporter.Median(p.baseline);
    if (a <= 0 || b <= 0) {
      std::printf("%s: no result for %s or %s\n", p.what, p.ours, p.baseline);
      status = 1;
      continue;
    }
    std::printf("%s: median %s %.3f us (%.0f/s), %s %.3f us (%.0f/s); ratio ours / baseline = %.3f (%s %.2fx)\n",
                p.what, p.ours, a * 1e6, 1.0 / a, p.baseline, b * 1e6, 1.0 / b, a / b,
                a <= b ? "faster by" : "slower by", a <= b ? b / a : a / b);
    if (p.factor > 0 && a / b > p.factor) status |= OverBudget(p.what, a / b / p.factor);
  }
  for (const Budget& b : budgets) {
    if (b.counterMs) {
      const double ms = reporter.Largest(b.ours, b.counterMs);
      if (ms < 0) {
        std::printf("%s: no result for %s (%s)\n", b.what, b.ours, b.counterMs);
        status = 1;
        continue;
      }
      std::printf("%s: largest %s of %s %.3f ms against a budget (not a baseline) of %.3f ms; ours / budget = %.3f\n",
                  b.what, b.counterMs, b.ours, ms, b.seconds * 1e3, ms / (b.seconds * 1e3));
      if (ms > b.seconds * 1e3) status |= OverBudget(b.what, ms / (b.seconds * 1e3));
      continue;
    }
    const double a = reporter.Median(b.ours);
    if (a <= 0) {
      std::printf("%s: no result for %s\n", b.what, b.ours);
      status = 1;
      continue;
    }
    std::printf("%s: median %s %.3f us against a %s of %.3f us; ours / %s = %.3f\n", b.what, b.ours, a * 1e6,
                b.held ? "budget (not a baseline)" : "reference (shown, not held)", b.seconds * 1e6,
                b.held ? "budget" : "reference", a / b.seconds);
    if (b.held && a > b.seconds) status |= OverBudget(b.what, a / b.seconds);
  }
  for (const MeasuredLimit& l : limits) {
    const auto per = reporter.PerCounter(l.ours, l.counter);
    if (per.empty()) {
      std::printf("%s: no result for %s (%s)\n", l.what, l.ours, l.counter);
      status = 1;
      continue;
    }
    std::vector<double> ratios, limitSeconds;
    for (const auto& [ratio, seconds] : per) {
      ratios.push_back(ratio);
      limitSeconds.push_back(seconds);
    }
    const double ratio = Reporter::MedianOf(ratios);
    std::printf("%s: median %s %.3f us, median limit (%s) %.3f us; median of each repetition / its limit over %zu "
                "repetitions = %.3f (%s %.2f)\n",
                l.what, l.ours, reporter.Median(l.ours) * 1e6, l.counter, Reporter::MedianOf(limitSeconds) * 1e6,
                per.size(), ratio, l.held ? "allowed" : "shown, not held to", l.factor);
    if (l.held && ratio > l.factor) status |= OverBudget(l.what, ratio / l.factor);
  }
  return status;
}

// The same for one pair.
inline int RunAndCompare(int argc, char** argv, const char* ours, const char* baseline, const char* what) {
  return RunPairs(argc, argv, {Pair{ours, baseline, what}});
}

}  // namespace benchratio
