#pragma once
// Texts shared by the inverter page tables.

#include "pages/engine/model/PageDescriptor.h"

// The range message of a value that the page names by a caption of its own
// rather than by its code ("目标频率", "target frequency"), its bounds filled
// in; `colon` is what the English writes before the range (" :" or ":").
#define VELMORA_NAMED_RANGE_MESSAGE(zh, en, colon) \
  ::pages::Text2 { COMMTEXT_RANGE_ZH(zh, "{low}～{high}"), COMMTEXT_RANGE_EN(en, colon, "{low}～{high}") }

namespace pages::inverter {

inline constexpr Lock kFaultLock[] = {Lock::Fault};
inline constexpr Lock kFaultScopeLocks[] = {Lock::Fault, Lock::ScopeOrTrace};

// The upper limit frequency as a bound that texts name by its code.
inline constexpr Bound kUpperLimitF111 = Bound::OfField(project::FieldId::V172).Named("F111");

}  // namespace pages::inverter
