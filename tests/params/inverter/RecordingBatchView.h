#pragma once
// A batch run's view that records what the run shows: each progress step and
// each pause; `onProgress` runs after each step (a test stops the run there).
#include "params/list/model/BatchRun.h"

#include <functional>
#include <vector>

namespace testsupport {

class RecordingBatchView : public params::list::IBatchView {
 public:
  void SetProgress(int percent) override {
    steps.push_back(percent);
    if (onProgress) onProgress(percent);
  }
  void SetPaused() override { ++paused; }
  std::vector<int> steps;
  int paused = 0;
  std::function<void(int)> onProgress;
};

}  // namespace testsupport
