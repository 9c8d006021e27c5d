/*
 * Decides whether a list transfer may start: the facts are gathered once, then tested against the
 * caller's ordered locks until one holds.
 */
#include "params/list/ListLocks.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"

namespace params::list {

ListFacts CurrentListFacts(bool comparing) {
  ListFacts f;
  // One snapshot serves the whole check, so all its locks are judged on the same flags.
  f.flags = runtime::TakeInterlocks();
  f.downloading = g_ParamDownloadMode.load() != 0;
  f.comparing = comparing;
  return f;
}

bool LockHolds(ListLock lock, const ListFacts& f) {
  // NotConnected is the inverted case: it holds while its flag is false.
  switch (lock) {
    case ListLock::NotConnected: return !f.flags.driveConnected;
    case ListLock::Oscilloscope: return f.flags.Oscilloscope();
    case ListLock::ScopeOrTrace: return f.flags.scopeRunning || f.flags.ioTraceRunning;
    case ListLock::Fault: return f.flags.driveFault;
    case ListLock::IoMonitoring: return f.flags.ioMonitorRunning;
    case ListLock::StatusMonitoring: return f.flags.statusMonitorRunning;
    case ListLock::IoForce: return f.flags.ioForceMode;
    case ListLock::OtherOperation: return f.flags.OtherOperation();
    case ListLock::Downloading: return f.downloading;
    case ListLock::Comparing: return f.comparing;
  }
  return false;
}

// Order matters, as only the first holding lock shows its message: with no drive and a fault, the
// row listed earlier speaks.
std::optional<ListLock> CheckLocks(std::span<const LockRow> order, const ListFacts& facts) {
  for (const LockRow& row : order) {
    if (!LockHolds(row.lock, facts)) continue;
    msg::Say(g_LanguageType.load(), QString::fromUtf16(row.zh), QString::fromUtf16(row.en));
    return row.lock;
  }
  return std::nullopt;
}

}  // namespace params::list
