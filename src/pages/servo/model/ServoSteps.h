#pragma once
// What this family's fault, gain, gantry, counter and fixed-length pages add
// to the servo page pattern (ServoPattern.h): the register of an "So-" code.

#include "pages/servo/model/ServoPattern.h"

namespace pages::servo {

// The register of a servo code "So-nn": 800 + nn.
constexpr uint16_t SoRegister(int n) { return static_cast<uint16_t>(0x0320 + n); }

}  // namespace pages::servo
