#pragma once
// The facts the interlocks of the setting pages test, and the one place
// that says which fact holds a lock and what a lock's message is. The page
// model takes the facts as a value, so a page runs its plans against any
// state (tests, a worker with a snapshot taken on the UI thread).

#include "pages/engine/PageSpec.h"

namespace pages {

struct LockFacts {
  bool driveFault = false;
  bool scopeRunning = false;      // the real-time oscilloscope
  bool auxScopeRunning = false;   // the second oscilloscope page
  bool ioTraceRunning = false;
  bool ioMonitorRunning = false;
  bool statusMonitorRunning = false;
  bool ioForce = false;
  bool connected = false;
  bool transferring = false;
  bool jogOrTuneRunning = false;
  bool homingRunning = false;
};

// The facts of the process as they stand (the run-time flags and the
// connection state).
LockFacts CurrentLockFacts();

// True when `lock` refuses the operation under `facts`.
bool LockHolds(Lock lock, const LockFacts& facts);

// The common message of a lock; empty for the locks whose text each page
// gives (Transferring, Motion).
Text2 LockMessage(Lock lock);

// The page's own text where it has one, else the common one.
Text2 LockMessage(Lock lock, std::span<const LockText> pageTexts);

}  // namespace pages
