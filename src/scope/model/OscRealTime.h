#pragma once
// The oscilloscope's real-time run as the page's run button drives it: the
// start with its checks and messages, the run's plan from the page's
// settings (the period raised to what the channels need), the links it
// polls over, the stop, the end at the last sweep, and the sample period
// the plot's time base shows.

#include "comm/RegisterLink.h"
#include "pages/engine/model/SettingPage.h"
#include "scope/model/OscRecording.h"
#include "scope/model/OscSettings.h"
#include "scope/model/OscViewState.h"
#include "scope/model/StreamRun.h"

#include <functional>

namespace scope {

class OscRealTime {
 public:
  // `form` shows the period when the run raises it; the run records into
  // `store`; `ops`, `stream` and `clock` as the page takes them.
  OscRealTime(OscSettings& settings, OscViewState& view, OscRecording& recording, pages::SettingPage& form,
              SampleStore& store, PollClock* clock, comm::IRegisterLink* ops, comm::IRegisterLink* stream)
      : settings_(settings),
        view_(view),
        recording_(recording),
        form_(form),
        ops_(ops),
        stream_(stream),
        run_(store, clock) {}

  StreamRun& run() { return run_; }
  const StreamRun& run() const { return run_; }

  // A start or a stop with their checks and messages; `ended` runs on the
  // UI thread when a started run ended. True when a run was started or a
  // stop asked for.
  bool RunButton(std::function<void()> ended);
  // The page closes: `ended` is not called any more.
  void ForgetEnd() { ended_ = nullptr; }
  // A running run stops as at page close and is waited for.
  void StopAndWait();
  // Milliseconds of one sample: measured while and after a run (the tick
  // before its second sample), the capture's sample time in capture mode.
  double MsPerSample() const;

 private:
  void Ended(RunEnd end);

  OscSettings& settings_;
  OscViewState& view_;
  OscRecording& recording_;
  pages::SettingPage& form_;
  comm::IRegisterLink* ops_;
  comm::IRegisterLink* stream_;
  int tickMs_ = 0;  // the last run's tick
  std::function<void()> ended_;
  StreamRun run_;  // the last member: it ends before the rest goes
};

}  // namespace scope
