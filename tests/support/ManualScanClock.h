#pragma once
// The hand-moved clock under the name the monitors' scan tests know it by.

#include "support/ManualClock.h"

namespace testsupport {

using ManualScanClock = ManualClock;

}  // namespace testsupport
