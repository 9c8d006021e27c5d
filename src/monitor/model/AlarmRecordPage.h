#pragma once
// The model of the alarm-record page, free of widgets: the read button's
// interlocks, the read of the drive's fault records off the UI thread, and
// the value texts of the two lists, which change only when every read of
// the plan succeeded. The page's messages come after the read ended, on
// the UI thread: the lists are refreshed first, then "更新完成！" shows.

#include "core/Interlocks.h"
#include "monitor/model/AlarmPlan.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class WorkerRunner;
}

namespace monitor {

class AlarmRecordPage {
 public:
  // Page set-up: `captionRows` are the page key's rows ("IIAR"), which hold
  // the fault texts of models 106 and 200. `reader` must outlive the page.
  AlarmRecordPage(uint8_t productLine, uint16_t model, QStringList captionRows, IRegisterReader& reader);
  // Waits for a running read; nothing is reported to the view any more.
  ~AlarmRecordPage();
  AlarmRecordPage(const AlarmRecordPage&) = delete;
  AlarmRecordPage& operator=(const AlarmRecordPage&) = delete;

  AlarmLayout layout() const { return layout_; }
  uint16_t model() const { return model_; }
  const QStringList& captionRows() const { return captionRows_; }

  // Runs on the UI thread when a read's outcome is in the lists (before
  // its message) and again when the read ended (after it). Never from
  // inside a message box.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // The read button. False (nothing read) while a read runs or when an
  // interlock refuses it, with its message, or while another sequence of
  // exchanges with the drive runs (core/DriveSequence.h); else the read
  // runs off the UI thread as a sequence of its own.
  bool Read(const runtime::Interlocks& facts);
  bool reading() const;
  // Returns once a running read ended, serving the UI thread's events.
  void WaitForRead();
  // The page leaves (its close): a running read is cut at once (its read
  // on the line abandoned, nothing more read) and nothing of it is
  // reported or said; the destructor waits for its end.
  void Leave();
  std::optional<AlarmReadResult> lastResult() const { return lastResult_; }

  // The value texts (UI thread).
  const AlarmCells& cells() const { return cells_; }

 private:
  const AlarmLayout layout_;
  const uint8_t productLine_;
  const uint16_t model_;
  const QStringList captionRows_;
  IRegisterReader& reader_;
  AlarmCells cells_;
  AlarmCells staged_;  // the worker's copy while a read runs
  std::optional<AlarmReadResult> lastResult_;
  std::function<void()> changed_;
  std::atomic<bool> alive_{true};  // false once the page is going
  std::unique_ptr<platform::WorkerRunner> job_;
};

}  // namespace monitor
