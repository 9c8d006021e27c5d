/*
 * Holds the single hook set of the process, built on first use.
 */
#include "controls/core/TypedListHooks.h"

namespace ListCtrlEx {
TypedListHooks& SharedHooks() {
  static TypedListHooks hooks;
  return hooks;
}
}  // namespace ListCtrlEx
