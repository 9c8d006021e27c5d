#include "params/list/model/BatchRun.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"

#include <utility>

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

namespace {

// An entry of EndTexts left empty in both languages shows no message.
void SayUnlessEmpty(uint8_t lang, const msg::Bilingual& b) {
  if (!b.zh.isEmpty() || !b.en.isEmpty()) msg::Say(lang, b);
}

}  // namespace

RunResult EndRun(IBatchView& view, const EndTexts& texts, QStringList failed, int count,
                 const std::function<void(int ms)>& pause) {
  view.SetProgress(100);
  if (pause) pause(800);
  RunResult r;
  r.end = RunEnd::Completed;
  const uint8_t lang = g_LanguageType.load();
  if (failed.isEmpty()) {
    SayUnlessEmpty(lang, texts.none);
    r.refreshList = true;
  } else if (failed.size() >= count) {
    SayUnlessEmpty(lang, texts.all);
    r.refreshList = false;
  } else {
    SayUnlessEmpty(lang, texts.some);
    r.refreshList = true;
  }
  r.failed = std::move(failed);
  return r;
}

void StartBar(IBatchView& view) {
  view.SetProgress(0);
  view.SetPaused();
}

RunResult Stopped(IBatchView& view, QStringList failed) {
  view.SetPaused();
  return {RunEnd::Stopped, false, std::move(failed)};
}

bool WriteSucceeded(int code) { return code == 0 || code == 33; }

void MarkWritten(int mark) {
  if (mark >= 0 && mark < kRuntimeSlotCount) g_RowMarks[static_cast<std::size_t>(mark)] = 3;
  g_ProjectModified = 1;
}

}  // namespace params::list
