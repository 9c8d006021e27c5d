#pragma once
// The oscilloscope's triggered captures as the page's two commands drive
// them: inert until the trigger settings dialog closed; a start with its
// checks and messages, taking one sweep at the middle time gain; the stop
// by the running capture's own command (the other one waits meanwhile);
// the status line; the end at the last sweep.

#include "comm/RegisterLink.h"
#include "scope/model/CaptureRun.h"
#include "scope/model/OscRecording.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"
#include "scope/model/StreamRun.h"

#include <QString>

#include <functional>
#include <optional>

namespace scope {

class OscCaptures {
 public:
  // The captures record into `store`; `stream`: the real-time run, which
  // keeps the commands from starting a capture while it goes; `ops` and
  // `clock` as the page takes them.
  OscCaptures(OscSettings& settings, OscViewState& view, OscRecording& recording, SampleStore& store, PollClock* clock,
              const StreamRun& stream, comm::IRegisterLink* ops)
      : settings_(settings), view_(view), recording_(recording), stream_(stream), ops_(ops), capture_(store, clock) {}

  CaptureRun& capture() { return capture_; }
  const CaptureRun& capture() const { return capture_; }

  // The page opened: the commands wait for the dialog; no status line.
  void Reset();
  void DialogClosed() { singleReady_ = continuousReady_ = true; }
  bool ready(CaptureKind k) const { return k == CaptureKind::Single ? singleReady_ : continuousReady_; }
  // A start or the stop of the running capture of that command; `changed`
  // runs on the UI thread whenever the status line changed, a capture
  // reached the store or the capture ended. True when a capture was started
  // or a stop asked for.
  bool Command(CaptureKind kind, std::function<void(CaptureStatus)> changed);
  // A capture is running and was not asked to stop.
  bool capturing() const { return capture_.Running() && !capture_.StopRequested(); }
  CaptureKind kind() const { return kind_; }
  QString StatusText() const;  // empty before the first capture
  void SetSerial(ScopeSerial* serial) { serial_ = serial; }
  // The page closes: `changed` is not called any more.
  void ForgetChanges() { changed_ = nullptr; }
  // The page closes: a running capture stops as the page's close stops it
  // (its close write), and is waited for.
  void StopAndWait();

 private:
  void Ended(CaptureRunEnd end);
  // Owner thread: calls the status callback.
  void Tell(CaptureStatus s);
  // Whether the other command than `kind` acts.
  bool& OtherReady(CaptureKind kind) { return kind == CaptureKind::Continuous ? singleReady_ : continuousReady_; }

  OscSettings& settings_;
  OscViewState& view_;
  OscRecording& recording_;
  const StreamRun& stream_;
  comm::IRegisterLink* ops_;
  ScopeSerial* serial_ = nullptr;
  bool singleReady_ = false, continuousReady_ = false;
  CaptureKind kind_ = CaptureKind::Single;
  std::optional<CaptureStatus> status_;
  std::function<void(CaptureStatus)> changed_;
  CaptureRun capture_;  // the last member: it ends before the rest goes
};

}  // namespace scope
