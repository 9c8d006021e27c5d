#pragma once
// One triggered capture run of the oscilloscope on the periodic worker.
// The drive is configured and armed through the register operations before
// the first tick, then each tick polls the drive's ready flag; each
// completed capture is read out of the drive's capture memory over the
// local serial link (shown channels only), decoded by the one sample
// decoder and handed to the store in 50 batches of 20 points, so that one
// capture is one sweep of 1000 samples. A continuous run re-arms the drive
// and waits for the next trigger; a single run ends after its first shown
// capture. The first capture of an inverter after a start is read and
// dropped.
//
// The owner (the UI thread) starts a run, may ask it to stop at any time
// and hears of its progress (status) and of its end on its own thread; the
// worker waits for the owner only for the messages it shows. The writes
// that end the capture on the drive run on the worker before the run's end
// is told, so a new start (which waits for the worker) never overtakes
// them. g_ScopeRunning is 1 from the start to the last of those writes.

#include "comm/RegisterLink.h"
#include "comm/RegisterOps.h"
#include "scope/core/CapturePlan.h"
#include "scope/core/SampleDecoder.h"
#include "scope/core/SampleStore.h"
#include "scope/model/RunWorker.h"

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace comm {
class CDriveLink;
}

namespace scope {

inline constexpr int kCapturePoints = 1000;
inline constexpr int kCaptureBatch = 20;
// The pause between two polls of the ready flag.
inline constexpr int kReadyPollMs = 20;
// Tries of an arm or re-arm before it counts as failed.
inline constexpr int kRearmTries = 5;

// The scope transactions of the local serial link: the readout and the
// servo's re-arm. Each returns 0 with the checked reply, as the serial
// transactions do.
class ScopeSerial {
 public:
  virtual ~ScopeSerial() = default;
  // 0x005D := 0 (the servo's re-arm).
  virtual comm::OpResult WriteScopeCommand() = 0;
  // Vendor block request n (1..40).
  virtual comm::OpResult RequestScopeBlock(int block) = 0;
  // Function-3 read of 40 (ASCII) or 95 (RTU) registers from `address`.
  virtual comm::OpResult ReadScopeBlock(uint16_t address) = 0;
};

// The transactions on a serial link (the program's comm::g_DriveLink).
class DriveLinkScopeSerial : public ScopeSerial {
 public:
  explicit DriveLinkScopeSerial(comm::CDriveLink& link) : link_(link) {}
  comm::OpResult WriteScopeCommand() override;
  comm::OpResult RequestScopeBlock(int block) override;
  comm::OpResult ReadScopeBlock(uint16_t address) override;

 private:
  comm::CDriveLink& link_;
};

enum class CaptureKind { Single, Continuous };

// Everything a run needs, taken on the owner's thread at the start.
struct CaptureRunPlan {
  Family family = Family::Servo;     // the decoder's family
  uint8_t productLine = 0;           // 1 inverter branch, else servo
  uint16_t model = 0;
  CaptureKind kind = CaptureKind::Single;
  TriggerSettings trigger;           // objects, sample time, trigger, speed unit
  std::array<bool, kChannels> shown = {true, true, true, false};
  uint8_t protocol = 1;              // readout framing: 0 ASCII, 1 RTU
  DecodeContext decode;              // F803 read at the start replaces the rated current
  SweepLayout layout{kCapturePoints, 62.0f, 814.0f};  // one capture per sweep
};

// What the status line shows.
enum class CaptureStatus {
  Configuring,  // "下载参数..."
  Triggered,    // "已经触发,正在读取数据..."
  Drawing,      // "绘制曲线中..."
  Drawn,        // a capture is in the store; the line reads "已经触发,正在读取数据..." again
  Stopped,      // "已停止!"
  Failed,       // "数据采集失败！"
};
msg::Bilingual CaptureStatusText(CaptureStatus s);

// Who stops a capture: its own command (the end writes of its kind), or
// the page's close (the page's close write instead, CaptureEnd::PageClose).
enum class CaptureStop { Command, PageClose };

enum class CaptureRunEnd {
  Stopped,     // by the stop request (or the page closing)
  NotStarted,  // the preparation or the configuration failed
  Finished,    // a single capture was drawn
  Failed,      // a poll, the readout or the re-arm failed: abandoned
  StoreFull,   // the store cannot take another capture
};

class CaptureRun : public RunWorker<CaptureRunEnd> {
 public:
  // `clock` nullptr: the steady clock.
  explicit CaptureRun(SampleStore& store, PollClock* clock = nullptr);
  // Asks a running run to stop and waits for its end.
  ~CaptureRun();

  // Owner thread. Starts a run on an empty store: g_ScopeRunning := 1.
  // `ops` carries the configuration, the arm, the ready poll and the end
  // writes, `serial` the readout and the servo's re-arm; both must outlive
  // the run. `prepare` (may be empty) runs first on the worker; false from
  // it ends the run NotStarted (it shows its own message). `status` runs on
  // the owner at each change of the status line; `ended` after the worker
  // finished, after the end's message was shown. False while a run goes.
  bool Start(const CaptureRunPlan& plan, comm::IRegisterLink& ops, ScopeSerial& serial,
             std::function<void(CaptureStatus)> status, std::function<void(CaptureRunEnd)> ended,
             std::function<bool()> prepare = {});
  // Any thread: the run stops before its next transaction (a readout under
  // way ends after the current read, and nothing of it is drawn); then the
  // end writes of its kind run, or at the page's close the page's close
  // write (which wins over a stop asked for before).
  void RequestStop(CaptureStop how = CaptureStop::Command);
  // Join(): owner thread, returns once the run ended and `ended` ran,
  // serving the owner's events meanwhile.

  bool StopRequested() const { return StopAsked(); }
  // Any thread: captures handed to the store by the current (or last) run.
  int Captures() const { return captures_.load(std::memory_order_acquire); }
  // The words of the last readout by channel (1000 each; zeros for a
  // channel not read). Read them once the run ended.
  const std::array<std::vector<uint16_t>, kChannels>& LastWords() const { return words_; }

 private:
  enum class Readout { Done, Stopped, Failed };
  // Worker thread: the configuration, before the first tick.
  Result Open();
  // Worker thread: one poll of the ready flag, and a capture that is ready.
  Result PollOnce();
  // Worker thread: the end writes of `how`, then the end told.
  Result End(CaptureEnd how, CaptureRunEnd end, const std::optional<msg::Bilingual>& message = std::nullopt);
  // The end of a stop asked for.
  Result Stopped();
  bool Configure(const CaptureRunPlan& plan, DecodeContext& decode);
  Readout ReadMemory(const CaptureRunPlan& plan);
  bool Rearm(const CaptureRunPlan& plan);
  // The capture into the store; false when it does not fit.
  bool HandOver(const CaptureRunPlan& plan, const DecodeContext& decode);
  void EndWrites(const CaptureRunPlan& plan, CaptureEnd end);
  void Status(CaptureStatus s);

  SampleStore& store_;
  // Set by Start while no run goes; the worker's while it runs.
  comm::IRegisterLink* ops_ = nullptr;
  ScopeSerial* serial_ = nullptr;
  std::function<void(CaptureStatus)> status_;
  CaptureRunPlan plan_;
  std::function<bool()> prepare_;
  DecodeContext decode_;   // the plan's, F803 read at the start
  CaptureStop how_ = CaptureStop::Command;  // under mutex_
  bool dropFirst_ = false; // the next capture is an inverter's first
  std::atomic<int> captures_{0};
  std::array<std::vector<uint16_t>, kChannels> words_;  // the worker's while it runs
};

}  // namespace scope
