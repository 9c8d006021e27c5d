#pragma once
// Texts shared by the inverter page tables.

#include "pages/engine/model/PageDescriptor.h"

// The range message of a code and its limits as the page writes them.
#define VELMORA_RANGE_MESSAGE(code, low, high)                                  \
  ::pages::Text2 {                                                              \
    code "的输入值超限，请输入" low "～" high "的数据！",                       \
        "The Value of " code " is out of range,Data Range is :" low "～" high "!" \
  }

namespace pages::inverter {

inline constexpr Lock kFaultLock[] = {Lock::Fault};
inline constexpr Lock kFaultScopeLocks[] = {Lock::Fault, Lock::ScopeOrTrace};

}  // namespace pages::inverter
