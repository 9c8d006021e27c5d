/*
 * Gathers the program's running and connection flags into one plain Interlocks value, with the
 * status monitor flag derived from a bit mask its owners share.
 */
#include "core/Interlocks.h"

#include "core/RuntimeFlags.h"
#include "core/ServoOn.h"

std::atomic<int> g_DriveConnected{0};
const runtime::StatusMonitorFlag g_StatusMonitorRunning;

namespace runtime {

namespace {

std::atomic<uint32_t> g_monitorOwners{0};

// The owner's value must stay below 32, or the shift is undefined.
constexpr uint32_t Bit(MonitorOwner owner) { return 1u << static_cast<unsigned>(owner); }

}  // namespace

void SetMonitorRunning(MonitorOwner owner, bool running) {
  // Atomic bit updates keep concurrent owners from losing each other's change: with owners 0 and 2
  // set the mask is 5, and clearing 0 leaves 4, still running.
  if (running) g_monitorOwners.fetch_or(Bit(owner));
  else g_monitorOwners.fetch_and(~Bit(owner));
}

bool MonitorRunning(MonitorOwner owner) { return (g_monitorOwners.load() & Bit(owner)) != 0; }

void ClearMonitors() { g_monitorOwners.store(0); }

int StatusMonitorFlag::load() const { return g_monitorOwners.load() != 0 ? 1 : 0; }

// Flags are loaded one by one, so fields may date from slightly different moments.
Interlocks TakeInterlocks() {
  Interlocks s;
  s.driveConnected = g_DriveConnected.load() != 0;
  s.driveFault = g_DriveFault.load() != 0;
  s.scopeRunning = g_ScopeRunning.load() != 0;
  s.auxScopeRunning = g_AuxScopeRunning.load() != 0;
  s.ioTraceRunning = g_IoTraceRunning.load() != 0;
  s.statusMonitorRunning = g_StatusMonitorRunning.load() != 0;
  s.ioMonitorRunning = g_IoMonitorRunning.load() != 0;
  s.ioForceMode = g_IoForceMode.load() != 0;
  s.jogOrTuneRunning = g_JogOrTuneRunning.load() != 0;
  s.paramTransferOpen = g_ParamTransferDlgOpen.load() != 0;
  TakeServoOnFacts(s);
  return s;
}

}  // namespace runtime
