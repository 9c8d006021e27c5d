#pragma once
// The facts the interlocks of the setting pages test, and the one place
// that says which fact holds a lock and what a lock's message is. The page
// model takes the facts as a value, so a page runs its plans against any
// state (tests, a worker with a snapshot taken on the UI thread).

#include "core/Interlocks.h"
#include "pages/engine/PageDescriptor.h"

namespace pages {

// The one interlock snapshot of the program.
using LockFacts = runtime::Interlocks;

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
