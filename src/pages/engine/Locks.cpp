#include "pages/engine/Locks.h"

#include "comm/CommSettings.h"
#include "core/RuntimeFlags.h"

namespace pages {

LockFacts CurrentLockFacts() {
  LockFacts f;
  f.driveFault = g_DriveFault.load() != 0;
  f.scopeRunning = g_ScopeRunning.load() != 0;
  f.auxScopeRunning = g_AuxScopeRunning.load() != 0;
  f.ioTraceRunning = g_IoTraceRunning.load() != 0;
  f.ioMonitorRunning = g_IoMonitorRunning.load() != 0;
  f.statusMonitorRunning = g_StatusMonitorRunning.load() != 0;
  f.ioForce = g_IoForceMode.load() != 0;
  f.connected = g_DriveConnected.load() != 0;
  f.transferring = g_ParamTransferDlgOpen.load() != 0;
  f.jogOrTuneRunning = g_JogOrTuneRunning.load() != 0;
  f.homingRunning = g_HomingRunning.load() != 0;
  return f;
}

bool LockHolds(Lock lock, const LockFacts& f) {
  switch (lock) {
    case Lock::Fault: return f.driveFault;
    case Lock::Scope: return f.scopeRunning || f.auxScopeRunning;
    case Lock::ScopeOrTrace: return f.scopeRunning || f.ioTraceRunning;
    case Lock::Monitoring: return f.ioMonitorRunning || f.statusMonitorRunning;
    case Lock::IoForce: return f.ioForce;
    case Lock::Connected: return !f.connected;
    case Lock::Transferring: return f.transferring;
    case Lock::Motion: return f.jogOrTuneRunning || f.homingRunning;
  }
  return false;
}

Text2 LockMessage(Lock lock) {
  switch (lock) {
    case Lock::Fault: return {"驱动器故障！", "Mechanical malfunction!"};
    case Lock::Scope:
    case Lock::ScopeOrTrace: return {"请先停止示波器！", "Please stop the oscilloscope first!"};
    case Lock::Monitoring: return {"请先停止监控扫描！", "Please stop status monitoring!"};
    case Lock::IoForce: return {"请先退出IO强制模式！", "Please exit the IO enforcement mode!"};
    case Lock::Connected: return {"请连接驱动器！", "Please Connect With drive!"};
    case Lock::Transferring:
    case Lock::Motion: return {};
  }
  return {};
}

Text2 LockMessage(Lock lock, std::span<const LockText> pageTexts) {
  for (const LockText& t : pageTexts) {
    if (t.lock == lock) return t.text;
  }
  return LockMessage(lock);
}

}  // namespace pages
