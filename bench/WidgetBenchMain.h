#pragma once
// The main of a benchmark program that draws with widgets: an application
// on the offscreen platform (unless one is given), then the benchmarks and
// their comparisons (BenchRatio.h).

#include <QApplication>

#include <vector>

#include "BenchRatio.h"

namespace benchratio {

inline int RunWidgetPairs(int argc, char** argv, const std::vector<Pair>& pairs) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunPairs(argc, argv, pairs);
}

}  // namespace benchratio
