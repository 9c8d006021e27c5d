#pragma once
// One real-time run of the oscilloscope on the periodic worker, started as
// a stream reader: the drive is configured through the register operations
// before the first tick, then each tick, once a period, sends one poll over
// the stream link, blocks on the line for the reply, checks and decodes it
// with the one sample decoder and appends the sample to the store; at the
// end the stop writes tell the drive to stop streaming.
//
// The owner (the UI thread) starts a run, may ask it to stop at any time
// (also while it configures) and is told of its end on its own thread. A
// stop asked for is a command queued to the worker: it runs before the
// next tick (or, during the configuration, once the step running now
// ended). The messages of the run's ends are shown from the worker, which
// waits for them, before the owner is told. g_ScopeRunning is 1 from the
// start to the last stop write; the run is the store's only writer while
// it lasts, publishing each sample with a release store of the count.
//
// Each poll waits for its reply a whole period from its send, however late
// a busy machine woke the worker for its tick: a poll that hears nothing in
// its period counts one failed poll, and a reply that comes later is taken
// by the link for the request it answers (the serial link sends no new
// request while it is due), never for the next poll's. A poll that took
// longer than the rest of its period is followed by the next one at once;
// the ticks keep to their grid and the worker asks the scheduler to favour
// it (see PeriodicWorker's stream readers).
//
// A run ends by the stop request, after more than 200 failed polls in a row
// (100 on Modbus ASCII; "通讯超时！请检查！"), when the serial port is closed
// ("串口已关闭！请检查！", the drive counts as disconnected), or when the
// store is full (its message; the samples stay).

#include "comm/RegisterLink.h"
#include "scope/core/SampleDecoder.h"
#include "scope/core/SampleStore.h"
#include "scope/core/StreamPlan.h"
#include "scope/model/RunWorker.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>

namespace scope {

// Everything a run needs, taken on the owner's thread at the start.
struct RunPlan {
  StreamSettings settings;        // family, objects, shown channels, speed unit, period, trigger object
  PollTiming timing;              // the poll and its tick
  uint8_t protocol = 1;           // of the poll request
  std::optional<uint8_t> station; // a reply must come from it; nullopt: any station (the cloud's port)
  DecodeContext decode;           // speed unit and (model 100) the rated current, F803 may replace it
  SweepLayout layout;             // the x of each stored sample
};

enum class RunEnd {
  Stopped,       // by the stop request (or the page closing)
  NotStarted,    // the configuration failed, or a stop came before streaming
  Timeout,       // more than MaxFailedPolls(protocol) failed polls in a row
  PortClosed,    // the stream link's port is closed
  StoreFull,     // the store filled up
};

class StreamRun : public RunWorker<RunEnd> {
 public:
  // `clock` nullptr: the steady clock.
  explicit StreamRun(SampleStore& store, PollClock* clock = nullptr);
  // Asks a running run to stop as at page close and waits for its end.
  ~StreamRun();

  // Owner thread. Starts a run: g_ScopeRunning := 1, the store must have
  // been reset by the owner. `ops` is the link of the configuration and
  // stop writes, `stream` the link of the polls; both must outlive the run.
  // `prepare` (may be empty) runs first on the
  // worker; false from it ends the run NotStarted (it shows its own
  // message). `ended` runs on the owner after the worker finished, and
  // after the end's message was shown. False while a run is going.
  bool Start(const RunPlan& plan, comm::IRegisterLink& ops, comm::IRegisterLink& stream,
             std::function<void(RunEnd)> ended, std::function<bool()> prepare = {});
  // Any thread: ends the run before its next tick (or after the
  // configuration step running now) with the stop writes of `how`. The
  // first request counts; a page close overrides a button stop not yet
  // carried out.
  void RequestStop(StreamStop how);
  // Join(): owner thread, returns once the run ended and `ended` ran,
  // serving the owner's events meanwhile.

  // Any thread: the configuration succeeded and the polls run.
  bool Streaming() const { return streaming_.load(std::memory_order_acquire); }
  // Any thread: milliseconds per sample measured on the run's clock over
  // the samples stored so far (0 before the second sample).
  double MeasuredMsPerSample() const { return measuredMs_.load(std::memory_order_relaxed); }
  // Any thread: failed polls since the last good one.
  int FailedPolls() const { return failed_.load(std::memory_order_relaxed); }
  // The polls (ticks) of the last (or current) run.
  long long PollCount() const { return polls_.load(std::memory_order_relaxed); }

 private:
  // Worker thread: the configuration, before the first tick.
  Result Open();
  // Worker thread: one tick.
  Result PollOnce();
  // Worker thread: the end of a streaming run: the stop writes, then the
  // end told.
  Result End(RunEnd end, const std::optional<msg::Bilingual>& message = std::nullopt);
  // Carries out configuration steps; false at the first failure (its
  // message shown) or when a stop was asked for meanwhile.
  bool Configure(const std::vector<StreamStep>& steps, DecodeContext& decode);
  void StopDrive();

  SampleStore& store_;
  // Set by Start while no run goes; the worker's while it runs.
  comm::IRegisterLink* ops_ = nullptr;
  comm::IRegisterLink* stream_ = nullptr;
  RunPlan plan_;
  std::function<bool()> prepare_;
  // The worker's while a run goes.
  struct Polls {
    comm::LinkRequest request;
    std::array<int, kChannels> objects{};
    uint8_t mask = 0;
    int maxFailed = 0;
    int failed = 0;
    long long samples = 0;
    PollClock::TimePoint first{};
  } run_;
  StreamStop how_ = StreamStop::Button;  // under mutex_

  std::atomic<bool> streaming_{false};
  std::atomic<double> measuredMs_{0.0};
  std::atomic<int> failed_{0};
  std::atomic<long long> polls_{0};
};

}  // namespace scope
