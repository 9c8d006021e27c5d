#include "params/list/BatchRun.h"

#include "core/AppGlobals.h"

namespace params::list {

BatchProgress::BatchProgress(int count) {
  // The step is taken as the dialog takes it: an integer division of
  // 10000, then scaled, so 3 entries step 33.33 and end on 99.
  step_ = count > 0 ? static_cast<double>(10000 / count) * 0.01 : 0.0;
}

int BatchProgress::Step() {
  position_ += step_;
  return static_cast<int>(position_);
}

RunResult EndRun(IBatchView& view, const EndTexts& texts, QStringList failed, int count,
                 const std::function<void(int ms)>& pause) {
  view.SetProgress(100);
  if (pause) pause(800);
  RunResult r;
  r.end = RunEnd::Completed;
  const uint8_t lang = g_LanguageType.load();
  if (failed.isEmpty()) {
    msg::Say(lang, texts.none);
    r.refreshList = true;
  } else if (failed.size() >= count) {
    msg::Say(lang, texts.all);
    r.refreshList = false;
  } else {
    msg::Say(lang, texts.some);
    r.refreshList = true;
  }
  r.failed = std::move(failed);
  return r;
}

}  // namespace params::list
