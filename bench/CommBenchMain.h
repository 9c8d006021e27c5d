#pragma once
// A benchmark main that compares several pairs of benchmarks of one run
// (ours against a baseline) and prints each ratio of the medians.

#include "BenchRatio.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace commbench {

struct Pair {
  const char* ours;
  const char* baseline;
  const char* what;
};

inline int RunPairs(int argc, char** argv, const std::vector<Pair>& pairs) {
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given |= std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
  if (!given) args.insert(args.begin() + 1, interleave);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchratio::Reporter reporter(benchmark::ConsoleReporter::OO_Tabular);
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
    std::printf("%s: median %s %.1f us (%.0f/s), %s %.1f us (%.0f/s); ours / baseline = %.3f (%s %.2fx)\n", p.what,
                p.ours, a * 1e6, 1.0 / a, p.baseline, b * 1e6, 1.0 / b, a / b, a <= b ? "faster by" : "slower by",
                a <= b ? b / a : a / b);
  }
  return status;
}

}  // namespace commbench
