#pragma once
// The interlock facts that commands, pages and dialogs test before they
// start something that talks to the drive, taken from the run-time flags in
// one snapshot; and the state of the periodic status scans, which several
// owners run side by side.
//
// Each status scan (system-status page, control panel, PLC monitor) sets
// only its own entry; g_StatusMonitorRunning reads 1 while any entry is set,
// so one owner stopping never clears another's running scan. The entries
// live in one atomic word: owners on any thread may set theirs at once.

#include <atomic>
#include <cstdint>

// 1 after a successful Device Connect; the communication layer sets and
// clears it.
extern std::atomic<int> g_DriveConnected;

namespace runtime {

enum class MonitorOwner : uint8_t {
  SystemStatus,  // the inverter and servo system-status pages
  ControlPanel,  // the control panel's status monitor
  PlcMonitor,    // the PLC data monitor's scan
};
inline constexpr int kMonitorOwnerCount = 3;

// The one setter: `owner`'s scan runs (true) or stopped (false).
void SetMonitorRunning(MonitorOwner owner, bool running);
// Whether `owner`'s scan runs.
bool MonitorRunning(MonitorOwner owner);
// Stops every owner's entry (the project reset).
void ClearMonitors();

// The derived flag: load() is 1 while any owner's scan runs, else 0.
class StatusMonitorFlag {
 public:
  int load() const;
};

}  // namespace runtime

extern const runtime::StatusMonitorFlag g_StatusMonitorRunning;

namespace runtime {

// The interlock facts at one moment.
struct Interlocks {
  bool driveConnected = false;        // g_DriveConnected
  bool driveFault = false;            // g_DriveFault
  bool scopeRunning = false;          // g_ScopeRunning
  bool auxScopeRunning = false;       // g_AuxScopeRunning
  bool ioTraceRunning = false;        // g_IoTraceRunning
  bool statusMonitorRunning = false;  // g_StatusMonitorRunning (any owner)
  bool ioMonitorRunning = false;      // g_IoMonitorRunning
  bool ioForceMode = false;           // g_IoForceMode
  bool jogOrTuneRunning = false;      // g_JogOrTuneRunning
  bool homingRunning = false;         // g_HomingRunning
  bool paramTransferOpen = false;     // g_ParamTransferDlgOpen
  bool jogServoOn = false;            // g_JogServoOn (core/ServoOn.h)
  bool multiStepServoOn = false;      // g_MultiStepServoOn
  bool motorTuneServoOn = false;      // g_MotorTuneServoOn
  bool homingServoOn = false;         // g_HomingServoOn

  // The groups the checks test.
  // Either oscilloscope (the setting pages' scope check).
  bool Oscilloscope() const { return scopeRunning || auxScopeRunning; }
  // Either oscilloscope or the IO trace (the main frame's and the drive
  // commands' scope check).
  bool AnyScope() const { return Oscilloscope() || ioTraceRunning; }
  // Status or IO monitoring.
  bool Monitoring() const { return statusMonitorRunning || ioMonitorRunning; }
  // Jog, motor tuning or homing.
  bool OtherOperation() const { return jogOrTuneRunning || homingRunning; }
  // Any module holds Servo ON.
  bool ServoOnHeld() const { return jogServoOn || multiStepServoOn || motorTuneServoOn || homingServoOn; }
};

// The facts as the flags hold them now.
Interlocks TakeInterlocks();

}  // namespace runtime
