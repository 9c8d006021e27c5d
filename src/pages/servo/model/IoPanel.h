#pragma once
// The live part of the servo IO terminal page, free of widgets: the IO
// monitor (a poll of the command values and the terminal levels, each
// terminal's state field painted by its level) and IO forcing (a force
// button per terminal: DO bits through 0x2778, DI functions through 0x2779,
// 0x277A and 0x278A), switched by three mode buttons between idle,
// monitoring and forcing. While a mode runs, g_IoMonitorRunning or
// g_IoForceMode is set and the servo pages refuse their transfers.
//
// Every drive request runs on one periodic worker, in order: the poll of
// the mode as its tick (the monitor's period follows the link, forcing
// polls the output levels every 2000 ms), a force click, the entry read of
// forcing and the release as commands between ticks. The window never waits
// for the drive; what a request brings is applied on the UI thread.
//
// Forcing is left only after the release (0 into 0x2778, 0x2779, 0x277A and
// 0x278A) succeeded: a failed release keeps forcing with Exit available; a
// failed forcing poll tries the release and ends forcing only when it went
// out. A force write that fails is undone on screen. A DI whose function is
// outside the model's list is not forced. Closing the page releases a
// forcing and clears both flags even when that release fails (it is
// reported).

#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/servo/model/MotionCore.h"
#include "platform/PeriodicClock.h"
#include "platform/PeriodicWorker.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace comm {
class IRegisterLink;
class RegisterOps;
}

namespace pages {
class SettingPage;
}

namespace pages::servo {

// What one monitor read brings (registers 0x038E-0x039D).
struct IoReading {
  int32_t position = 0;
  int32_t speed = 0;
  int32_t torque = 0;
  uint8_t di = 0;  // bit k-1: DIk
  uint8_t doLevels = 0;  // bit k-1: DOk
};
// The reading of the 16 words of one monitor read: the position's word
// order by model (model 2 high word first), signed pairs.
IoReading DecodeIoReading(uint16_t model, const std::array<uint16_t, 16>& words);
// The monitor period of a link: by protocol (0 ASCII, 1 RTU, 2 TCP) and
// baud rate; 1500 ms over TCP.
std::chrono::milliseconds IoMonitorPeriod(int protocol, int baudRate);
inline constexpr std::chrono::milliseconds kForcingPeriod{2000};

class IoPanel : public PageExtension {
 public:
  enum class Mode { Idle, Monitoring, Forcing };

  // `facts`: the interlock facts now (nullptr: the process's); `link`: the
  // page's link (nullptr: the active one).
  explicit IoPanel(SettingPage& page, platform::PeriodicClock& clock = platform::SteadyPeriodicClock(),
                   std::function<LockFacts()> facts = nullptr);
  ~IoPanel() override;

  std::vector<Button> Buttons() const override;
  std::vector<int> StatusIds() const override;
  QString StatusText(int id) const override;
  bool StateEnabled(int id) const override;
  bool ButtonShown(int id) const override;
  std::optional<uint32_t> StatusColour(int id) const override;
  void Pressed(int id) override;
  void Close() override;
  // A force write on its way.
  bool Exchanging() const override { return writing_ > 0; }

  Mode mode() const { return mode_; }
  // The mode buttons act (their active look); false: the grey look, a click does nothing.
  bool monitorActive() const { return monitorEnabled_; }
  bool forceActive() const { return forceEnabled_; }
  bool exitActive() const { return exitEnabled_; }
  // The force states shown (0 or 1) and the values the drive was last told.
  int diForce(int k) const { return diForce_[static_cast<std::size_t>(k)]; }
  int doForce(int k) const { return doForce_[static_cast<std::size_t>(k)]; }
  uint8_t doForceByte() const { return doForceByte_; }
  uint64_t diForceSet() const { return diForceSet_; }
  uint8_t diLevels() const { return diState_; }
  uint8_t doLevels() const { return doState_; }
  // Queues a command on the panel's worker behind those queued (a force
  // click; tests queue a poll). `sequence`: the drive sequence the
  // command's requests belong to.
  bool Post(std::function<platform::PeriodicResult(comm::RegisterOps&)> command,
            const drive::SequenceTag& sequence = {});
  // Returns once every request posted so far ran and was applied (tests).
  void Flush();
  // Polls started so far (tests).
  int ticks() const { return worker_.ticks(); }
  // The worker's period now (tests).
  std::chrono::milliseconds period() const { return worker_.Period(); }

 private:
  void MonitorMode();
  void ForceMode();
  void ExitMode();
  void ForceDo(int k);
  void ForceDi(int k);
  platform::PeriodicResult Passed();

  void EnterMonitoring();
  void EnterForcing(bool fromMonitor);
  void GoIdle();
  // `stop`: Exit's release, a stop's command ahead of the polls queued.
  void ReleaseThen(void (IoPanel::*next)(), bool stop = false);
  void TakeForceStates();
  bool Connected() const;
  void EnsureWorker();
  // The poll of `mode` every `period` (Idle: none).
  void Poll(Mode mode, std::chrono::milliseconds period);
  platform::PeriodicResult Tick(const platform::PeriodicTick& due);

  platform::PeriodicResult MonitorTick();
  platform::PeriodicResult ForcingTick();

  SettingPage& page_;
  const uint16_t model_;
  comm::IRegisterLink* link_;
  std::function<LockFacts()> facts_;
  platform::PeriodicWorker worker_;

  Mode mode_ = Mode::Idle;
  int writing_ = 0;  // force writes not handed over yet
  std::atomic<Mode> tickMode_{Mode::Idle};  // what the worker's tick polls
  std::atomic<uint64_t> modeSchedule_{0};    // the worker's schedule of that mode
  std::atomic<uint64_t> epoch_{0};  // a delivery of an earlier mode is not applied
  bool monitorEnabled_ = true, forceEnabled_ = true, exitEnabled_ = false;
  bool releasing_ = false;  // a release is on its way: the mode buttons wait
  int releases_ = 0;        // releases on their way
  bool shown_ = false;      // the monitor has shown a reading since it started
  IoReading reading_{};
  uint8_t diState_ = 0, doState_ = 0, lastDoState_ = 0;
  uint8_t doForceByte_ = 0;
  uint64_t diForceSet_ = 0;  // bit n: DI function n forced (0-47)
  std::array<int, 8> diForce_{};
  std::array<int, 5> doForce_{};
  // The monitor's and forcing's polls run as its polls, cut short by Exit.
  drive::StopPath stops_;
};

// The release of the forcing: 0 into 0x2778, 0x2779, 0x277A and 0x278A, in
// this order, stopping at the first failure; the result of that write, or 0.
int ReleaseIoForcing(comm::RegisterOps& ops);

}  // namespace pages::servo
