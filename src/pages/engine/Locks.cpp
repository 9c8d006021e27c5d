/*
 * Decides from a snapshot of facts whether a lock refuses an operation, and picks the message that
 * goes with it, a page's own text coming before the common one.
 */
#include "pages/engine/Locks.h"

namespace pages {

LockFacts CurrentLockFacts() { return runtime::TakeInterlocks(); }

bool LockHolds(Lock lock, const LockFacts& f) {
  switch (lock) {
    case Lock::Fault: return f.driveFault;
    case Lock::Scope: return f.Oscilloscope();
    case Lock::ScopeOrTrace: return f.scopeRunning || f.ioTraceRunning;
    case Lock::Monitoring: return f.Monitoring();
    case Lock::IoForce: return f.ioForceMode;
    // The only inverted case: this lock holds while the drive is not connected.
    case Lock::Connected: return !f.driveConnected;
    case Lock::Transferring: return f.paramTransferOpen;
    case Lock::Motion: return f.OtherOperation();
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
    // Both give an empty text, so a page that uses them supplies its own through the overload
    // below.
    case Lock::Transferring:
    case Lock::Motion: return {};
  }
  return {};
}

Text2 LockMessage(Lock lock, std::span<const LockText> pageTexts) {
  // The first matching entry wins.
  for (const LockText& t : pageTexts) {
    if (t.lock == lock) return t.text;
  }
  return LockMessage(lock);
}

}  // namespace pages
