#pragma once
// The drive commands of the main frame on the communication layer: Device
// Connect, Run, Run/Stop with its servo stop poll (timer 9, every 3000 ms),
// Reset, and releasing the serial port. Each command takes the interlock
// snapshot of the moment (runtime::TakeInterlocks()).
//
// A command's checks and their messages run at the press; its exchange with
// the drive runs on a worker, one at a time, while the window keeps painting
// and answering; what it found is taken over on the UI thread once it ended.
// The commands are Busy meanwhile (the frame disables them); a tick of the
// stop poll that comes due while an exchange runs waits for it and runs
// next, and further ticks meanwhile do not pile up. The destructor waits for
// a running exchange.

#include "app/model/CommandHooks.h"
#include "comm/DeviceCommands.h"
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
  bool Busy() const override { return worker_.Running(); }
  void SetOnEnded(std::function<void()> ended) override { ended_ = std::move(ended); }
  void WaitUntilIdle() override;

  bool stopPollRunning() const { return stopPoll_.isActive(); }
  // One tick of the stop poll, as timer 9 runs it.
  void StopPollTick();

 private:
  void Init();
  // Runs `exchange` on the worker, then `commit` on the UI thread; false
  // (nothing runs) while another exchange runs.
  bool Launch(std::function<void()> exchange, std::function<void()> commit);
  void Ended();

  comm::DriveCommands commands_;
  QTimer stopPoll_;
  bool tickDue_ = false;  // a stop poll tick came due while an exchange ran
  std::function<void()> ended_;
  // Last: the destructor's wait for the exchange runs before the members
  // its commit uses go.
  platform::WorkerRunner worker_;
};

}  // namespace ui
