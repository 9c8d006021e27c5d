#pragma once
// The interlocks of the parameter lists' transfers: each list names the
// locks of the program's lock table (core/LockTable.h) it tests before an
// upload or download, in its order. The facts come from one snapshot of the
// run-time flags plus the two facts only the lists test.

#include "core/LockTable.h"

#include <optional>
#include <span>

namespace params::list {

using ListLock = runtime::Lock;

// The snapshot, g_ParamDownloadMode (`downloading`) and the page's own
// comparison state (`comparing`).
using ListFacts = runtime::LockInput;

// The facts now: the flags' snapshot and g_ParamDownloadMode; `comparing`
// is the page's own state.
ListFacts CurrentListFacts(bool comparing = false);

// The first lock of `order` that holds, after showing its message in the
// language of g_LanguageType; nullopt when none holds.
std::optional<ListLock> CheckLocks(std::span<const ListLock> order, const ListFacts& facts);

}  // namespace params::list
