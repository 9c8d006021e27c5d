#pragma once
// Texts shared by the inverter page tables.

#include "pages/engine/model/PageDescriptor.h"

namespace pages::inverter {

inline constexpr Lock kFaultLock[] = {Lock::Fault};
inline constexpr Lock kFaultScopeLocks[] = {Lock::Fault, Lock::ScopeOrTrace};

}  // namespace pages::inverter
