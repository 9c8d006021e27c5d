#pragma once
// Commands that other subsystems supply to the main frame: the drive
// commands of the communication layer (Device Connect, Run, Run/Stop,
// Reset, releasing the serial port) and the dialogs of the cloud account,
// communication and copy-stick subsystems. The frame runs its own checks
// first and then calls the hook. A command without a hook says that the
// function is not available in this build.

#include <QString>

#include <functional>

class QWidget;

namespace shell {

// What the communication layer provides to the frame.
class IDriveCommands {
 public:
  virtual ~IDriveCommands() = default;
  virtual void DeviceConnect() = 0;      // 33004
  virtual void Run() = 0;                // 32984
  virtual void RunStop() = 0;            // 32986
  virtual void Reset() = 0;              // 33023
  virtual void ReleaseSerialPort() = 0;  // 33035
  // Drive state the command enabling reads.
  virtual int UserRole() const = 0;      // 0 USER, 1 ENGINEER, 2 ADMIN, 3 none
  virtual bool DtuChosen() const = 0;    // DTU id and name both set
  // Clears the drive-connected state (a device-type change in a run mode).
  virtual void MarkDisconnected() = 0;

  // The four drive commands exchange with the drive off the UI thread:
  // Busy while one of them, a tick of the stop poll or a Stop's exchange is
  // under way (the frame greys the commands by the drive sequences' one
  // state, controls::DriveBusy, and never greys Run/Stop). `ended` runs on
  // the UI thread each time such an exchange ended (empty: nothing).
  virtual bool Busy() const { return false; }
  virtual void SetOnEnded(std::function<void()> ended) { (void)ended; }
  // Returns once no exchange of the drive commands runs, serving the UI
  // thread's events (user input excepted) meanwhile.
  virtual void WaitUntilIdle() {}
};

// Installs the drive commands (not owned); nullptr restores the built-in
// set, which says that the communication functions are not available.
void SetDriveCommands(IDriveCommands* commands);
IDriveCommands& DriveCommands();

// A dialog command of another subsystem, run with the main window as parent.
using CommandHook = std::function<void(QWidget* mainWindow)>;

// Installs the hook of a command id (an empty function removes it).
void SetCommandHook(int command, CommandHook hook);
bool HasCommandHook(int command);
// Runs the hook; without one shows the not-available message. Returns
// whether a hook ran.
bool RunCommandHook(int command, QWidget* mainWindow);

// "此功能尚未提供！" / "This function is not available yet!".
void SayNotAvailable();

// The hook the frame runs 20 ms after it was made when "LogOn" and "KeepPWD"
// are both set: the login dialog with its automatic login. Nothing runs
// without one.
inline constexpr int kAutoLoginHook = -11;

}  // namespace shell
