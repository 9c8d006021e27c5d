#pragma once
// The batch transfers of the parameter lists, free of widgets: a job moves
// a prepared batch of entries between the program and the drive (or PLC)
// one after the other, on the transfer dialog's worker thread. The dialog
// (the view) starts a run, asks it to stop and shows its progress; a job
// never touches the dialog. What every product line's job shares lives
// here: the progress arithmetic, the way a run ends and its result
// messages.

#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace params::list {

// What a run shows while it runs. Called on the run's thread.
class IBatchView {
 public:
  virtual ~IBatchView() = default;
  virtual void SetProgress(int percent) = 0;
  virtual void SetPaused() = 0;  // the bar in its paused (yellow) state
};

// The bar: position 0 at the start, a step of (10000 / n) x 0.01 after each
// handled entry, shown truncated (3 entries: 33, 66, 99; then 100 at the end).
class BatchProgress {
 public:
  explicit BatchProgress(int count);
  int Step();  // the position to show after one more entry
  int position() const { return static_cast<int>(position_); }

 private:
  double step_ = 0;
  double position_ = 0;
};

// How a run ended, and so what the dialog does next.
enum class RunEnd {
  Completed,  // every entry handled, the result message shown: the dialog closes
  Stopped,    // the stop request was seen: no message, the dialog stays open and idle
  Halted,     // a malformed entry: message shown, the dialog stays open in its running look
  Closed,     // refused before the first transfer (not connected, an invalid value, the
              // drive running, the run state unreadable): message shown, the dialog closes
};

struct RunResult {
  RunEnd end = RunEnd::Stopped;
  bool refreshList = false;  // the run ended by itself and not every entry failed
  QStringList failed;        // entries whose transfer failed, in run order
};

// One run of a batch. Run is called on the worker; `stop` is set by the UI
// thread and read before every entry (and, where a job says so, again just
// before a write).
class BatchJob {
 public:
  virtual ~BatchJob() = default;
  virtual RunResult Run(IBatchView& view, const std::atomic<bool>& stop) = 0;
};

// The three result messages of a direction: none, every entry, some failed.
// An entry empty in both languages shows no message (a comparison's read).
struct EndTexts {
  msg::Bilingual none;
  msg::Bilingual all;
  msg::Bilingual some;
};

// The end of a run that was not stopped: the bar to 100, the pause (800 ms
// through `pause`), the message by the count of failures, and the result.
// Every entry failed when the failures equal `count` (entries passed over
// count as not failed).
RunResult EndRun(IBatchView& view, const EndTexts& texts, QStringList failed, int count,
                 const std::function<void(int ms)>& pause);

// The bar at 0 in its paused look, as every run starts.
void StartBar(IBatchView& view);

// A stopped run reports the failures it met; it commits nothing.
RunResult Stopped(IBatchView& view, QStringList failed);

// A write that succeeded: exception code 0, or 33 (the acknowledge).
bool WriteSucceeded(int code);

// A successful write marks its list row (g_RowMarks entry `mark`, -1: none)
// and the project modified.
void MarkWritten(int mark);

}  // namespace params::list
