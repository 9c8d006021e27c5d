#pragma once
// One real-time run of the oscilloscope on a worker thread of its own: the
// drive is configured through the register operations, then a steady clock
// ticks at the run's period and each tick sends one poll over the stream
// link, checks and decodes the reply with the one sample decoder and
// appends the sample to the store; at the end the stop writes tell the
// drive to stop streaming.
//
// The owner (the UI thread) starts a run, may ask it to stop at any time
// (also while it configures) and is told of its end on its own thread, with
// the end's message shown there. The worker never waits for the owner: the
// messages of the run's own ends are posted. g_ScopeRunning is 1 from the
// start to the last stop write; the run is the store's only writer while
// it lasts, publishing each sample with a release store of the count.
//
// Each poll waits for its reply a whole period from its send, however late
// a busy machine woke the worker for its tick: a poll that hears nothing in
// its period counts one failed poll, and a reply that comes later is taken
// by the link for the request it answers (the serial link sends no new
// request while it is due), never for the next poll's. A poll that took
// longer than the rest of its period is followed by the next one at once;
// the ticks keep to their grid. The worker asks the scheduler to favour it
// as far as an unprivileged process may (platform/ThreadPriority.h).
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
  // Any thread: ends the run at its next tick (or after the configuration
  // step running now) with the stop writes of `how`. The first request
  // counts; a page close overrides a button stop not yet carried out.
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
  Outcome Body(RunPlan plan, const std::function<bool()>& prepare);
  // Carries out configuration steps; false at the first failure (its
  // message posted) or when a stop was asked for meanwhile.
  bool Configure(const std::vector<StreamStep>& steps, DecodeContext& decode);
  void StopDrive(const RunPlan& plan);
  RunEnd Poll(const RunPlan& plan, std::optional<msg::Bilingual>& message);

  SampleStore& store_;
  comm::IRegisterLink* ops_ = nullptr;     // set by Start, while no run goes
  comm::IRegisterLink* stream_ = nullptr;
  StreamStop how_ = StreamStop::Button;     // under mutex_
  std::atomic<bool> streaming_{false};
  std::atomic<double> measuredMs_{0.0};
  std::atomic<int> failed_{0};
  std::atomic<long long> polls_{0};
};

}  // namespace scope
