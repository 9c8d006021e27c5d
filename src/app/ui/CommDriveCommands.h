#pragma once
// The drive commands of the main frame on the communication layer: Device
// Connect, Run, Run/Stop with its servo stop poll (timer 9, every 3000 ms),
// Reset, and releasing the serial port. Each command takes the interlock
// snapshot of the moment (runtime::TakeInterlocks()).
//
// A command's checks and their messages run at the press; its exchange with
// the drive runs on a worker while the window keeps painting and answering;
// what it found is taken over on the UI thread once it ended. Device
// Connect, Run and Reset are sequences of the program's one-sequence owner
// (core/DriveSequence.h): refused while another sequence runs anywhere.
// Run/Stop is never held back or dropped: it goes through the program's one
// stop path (core/StopPath.h), which cuts the running sequence short, and
// its request goes out next. The stop poll's ticks run on a worker of their
// own, as a monitor's, between the requests of whatever else runs; a Stop
// cuts a tick under way short. A tick that comes due while the last one
// still runs runs next, and further ticks meanwhile do not pile up. Once
// the window is closing a command's result is not taken over. The
// destructor waits for running exchanges.

#include "app/model/CommandHooks.h"
#include "comm/DeviceCommands.h"
#include "core/DriveSequence.h"
#include "core/StopPath.h"
#include "platform/WorkerRunner.h"

#include <QTimer>

#include <functional>

namespace ui {

class CommDriveCommands : public shell::IDriveCommands {
 public:
  CommDriveCommands();
  // Works through `link` (tests); the active register link otherwise.
  explicit CommDriveCommands(comm::IRegisterLink& link);
  ~CommDriveCommands() override;
  CommDriveCommands(const CommDriveCommands&) = delete;
  CommDriveCommands& operator=(const CommDriveCommands&) = delete;

  void DeviceConnect() override;
  void Run() override;
  void RunStop() override;
  void Reset() override;
  void ReleaseSerialPort() override;
  int UserRole() const override;
  bool DtuChosen() const override;
  void MarkDisconnected() override;
  bool Busy() const override { return worker_.Running() || pollWorker_.Running() || stops_.Pending(); }
  void SetOnEnded(std::function<void()> ended) override { ended_ = std::move(ended); }
  void WaitUntilIdle() override;

  bool stopPollRunning() const { return stopPoll_.isActive(); }
  // One tick of the stop poll, as timer 9 runs it.
  void StopPollTick();

 private:
  void Init();
  // Runs `exchange` on the worker as a sequence of the owner, then `commit`
  // on the UI thread; false (nothing runs) while another sequence runs.
  bool Launch(const char* what, std::function<void()> exchange, std::function<void()> commit);
  void Ended();

  comm::DriveCommands commands_;
  QTimer stopPoll_;
  bool tickDue_ = false;  // a stop poll tick came due while an exchange ran
  std::function<void()> ended_;
  drive::Sequence sequence_;  // the running command's
  // Last: the workers' waits for their exchanges run before the members
  // their commits use go.
  platform::WorkerRunner worker_;
  platform::WorkerRunner pollWorker_;  // the stop poll's ticks
  drive::StopPath stops_;  // closed by the destructor
};

}  // namespace ui
