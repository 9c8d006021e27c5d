#pragma once
// The recording the oscilloscope page shows: the run state, the start's
// date and time (the stamp on the plot and in files) and the sample period
// measured by the last real-time run. A run or capture begins a new
// recording on an empty store and ends it at the last sweep; an imported
// file is a stopped recording of its own. Also the links both kinds of run
// send their configuration over.

#include "comm/RegisterLink.h"
#include "scope/core/SampleStore.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace scope {

// Run states.
enum class RunState { NeverRun, Running, Stopped };

// A link that passes every request to the process's register link of the
// moment (comm::ActiveRegisterLink() as it is when the request is made).
comm::IRegisterLink& ProcessRegisterLink();
// The link of the configuration writes: `ops`, else the process's.
comm::IRegisterLink& ConfigurationLink(comm::IRegisterLink* ops);

class OscRecording {
 public:
  OscRecording(const OscSettings& settings, OscViewState& view, SampleStore& store)
      : settings_(settings), view_(view), store_(store) {}

  RunState state() const { return state_; }
  // The start as the page shows it ("2024-05-01 10:20:30"); empty before
  // the first recording.
  QString startText() const { return startText_; }
  QDateTime startTime() const { return startTime_; }
  // The stamp on the plot in `language`: the time now while running, the
  // start's after; empty until a run or capture began.
  QString Stamp(uint8_t language) const;
  double measuredMs() const { return measuredMs_; }
  void SetMeasuredMs(double ms) { measuredMs_ = ms; }

  // The page opened: nothing recorded yet.
  void Reset();
  // A new recording of a run or capture: time stamp, zoom and shift reset,
  // the store emptied, the channels shown now drawing, no highlighted
  // channel, the run state Running.
  void Begin();
  // The run or capture did not start: the state it had before.
  void StartFailed() { state_ = previous_; }
  // The run or capture ended; `notStarted` when it ended before it sampled.
  // One that left nothing in the store gives back the state before it
  // (Stopped when there was a recording). The last sweep shows and the
  // sweep bar moves.
  void Ended(bool notStarted);
  // A recording read from a file, started at `startText` / `start` (when
  // valid): stopped, no measured period.
  void Loaded(const QString& startText, const QDateTime& start);

 private:
  const OscSettings& settings_;
  OscViewState& view_;
  SampleStore& store_;
  RunState state_ = RunState::NeverRun;
  RunState previous_ = RunState::NeverRun;
  QString startText_;
  QString stampText_;
  QDateTime startTime_;
  bool showStamp_ = false;
  double measuredMs_ = 0.0;
};

}  // namespace scope
