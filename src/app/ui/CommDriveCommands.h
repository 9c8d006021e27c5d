#pragma once
// The drive commands of the main frame on the communication layer: Device
// Connect, Run, Run/Stop with its servo stop poll (timer 9, every 3000 ms),
// Reset, and releasing the serial port. Each command takes the interlock
// snapshot of the moment (runtime::TakeInterlocks()).

#include "app/model/CommandHooks.h"
#include "comm/DeviceCommands.h"

#include <QTimer>

namespace ui {

class CommDriveCommands : public shell::IDriveCommands {
 public:
  CommDriveCommands();
  // Works through `link` (tests); the active register link otherwise.
  explicit CommDriveCommands(comm::IRegisterLink& link);

  void DeviceConnect() override;
  void Run() override;
  void RunStop() override;
  void Reset() override;
  void ReleaseSerialPort() override;
  int UserRole() const override;
  bool DtuChosen() const override;
  void MarkDisconnected() override;

  bool stopPollRunning() const { return stopPoll_.isActive(); }
  // One tick of the stop poll, as timer 9 runs it.
  void StopPollTick();

 private:
  void Init();

  comm::DriveCommands commands_;
  QTimer stopPoll_;
};

}  // namespace ui
