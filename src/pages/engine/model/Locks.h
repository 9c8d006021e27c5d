#pragma once
// The interlocks of the setting pages over the program's lock table
// (core/LockTable.h): which fact holds a lock and its common message come
// from there; a page may give a lock a text of its own. The page model
// takes the facts as a value, so a page runs its plans against any state
// (tests, a worker with a snapshot taken on the UI thread).

#include "core/Interlocks.h"
#include "pages/engine/model/PageDescriptor.h"

#include <initializer_list>
#include <optional>

namespace pages {

// The one interlock snapshot of the program.
using LockFacts = runtime::Interlocks;

// The facts of the process as they stand (the run-time flags and the
// connection state).
LockFacts CurrentLockFacts();

// The lock orders of the setting-page families: the servo pages test the
// fault, either oscilloscope, monitoring and IO forcing; the inverter pages
// the fault. The connection is a plan step of its own (Op::Connected), after
// the entries were checked.
inline constexpr Lock kServoPageLocks[] = {Lock::Fault, Lock::Scope, Lock::Monitoring, Lock::IoForce};
inline constexpr Lock kInverterPageLocks[] = {Lock::Fault};

// True when `lock` refuses the operation under `facts`.
bool LockHolds(Lock lock, const LockFacts& facts);

// The common message of a lock; empty for the locks whose text each page
// gives (Transferring, Motion).
Text2 LockMessage(Lock lock);

// The page's own text where it has one, else the common one.
Text2 LockMessage(Lock lock, std::span<const LockText> pageTexts);

// The first lock of `family` that holds, after showing its message (the
// page's own text where it has one); nullopt when none holds.
std::optional<Lock> CheckLocks(std::span<const Lock> family, const LockFacts& facts,
                               std::span<const LockText> pageTexts = {});
// The same with texts of a step, a plan and a page: the first that has one
// for the lock speaks, else the common text.
std::optional<Lock> CheckLocks(std::span<const Lock> family, const LockFacts& facts,
                               std::initializer_list<std::span<const LockText>> textsInOrder);

}  // namespace pages
