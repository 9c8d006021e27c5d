#pragma once
// Where the channel labels of a picture of the IO trace display stand,
// measured on its pixels: the runs of pixel rows that hold dark text in the
// column left of the plot. Shared by the display's tests and the
// whole-program test, which reads the same picture off the screen.

#include "scope/core/IoTraceView.h"

#include <QImage>

#include <string>
#include <vector>

namespace iotrace_test {

struct InkRun {
  int top = 0, bottom = 0;  // pixel rows, both inclusive
};

// Runs of rows, top to bottom, with a dark pixel in the label column (30 to
// 5 px left of the plot) between the plot's top and bottom edges.
inline std::vector<InkRun> LabelInk(const QImage& img, const scope::IoTraceGeometry& g) {
  const scope::IoRect& p = g.plot();
  std::vector<InkRun> runs;
  bool inRun = false;
  for (int y = p.top; y <= p.bottom; ++y) {
    bool ink = false;
    for (int x = p.left - 30; x < p.left - 5 && !ink; ++x) ink = img.valid(x, y) && qGray(img.pixel(x, y)) < 96;
    if (ink && !inRun) runs.push_back({y, y});
    if (ink) runs.back().bottom = y;
    inRun = ink;
  }
  return runs;
}

// Empty when the picture shows eleven labels, the label of channel c (the
// c-th from the bottom) inside row c, between that row's grid lines, and
// reaching into the band where channel c's trace is drawn (from its high
// level to its low one); else what is wrong.
inline std::string LabelPlacementFaults(const QImage& img, const scope::IoTraceGeometry& g) {
  const std::vector<InkRun> runs = LabelInk(img, g);
  std::string faults;
  if (runs.size() != static_cast<std::size_t>(scope::kIoChannels))
    faults += std::to_string(runs.size()) + " runs of label text instead of 11; ";
  for (std::size_t k = 0; k < runs.size() && k < static_cast<std::size_t>(scope::kIoChannels); ++k) {
    const int c = static_cast<int>(k);
    const InkRun& run = runs[runs.size() - 1 - k];
    const int rowTop = g.RowLineY(c + 1), rowBottom = g.RowLineY(c);
    const int high = g.ChannelY(c, true), low = g.ChannelY(c, false);
    const bool inRow = run.top > rowTop && run.bottom < rowBottom;
    const bool onTrace = run.bottom >= high && run.top <= low;
    if (!inRow || !onTrace)
      faults += "label " + std::to_string(c) + " at rows " + std::to_string(run.top) + ".." +
                std::to_string(run.bottom) + ", its row " + std::to_string(rowTop) + ".." + std::to_string(rowBottom) +
                "; ";
  }
  return faults;
}

}  // namespace iotrace_test
