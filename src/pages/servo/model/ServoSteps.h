#pragma once
// What this family's fault, gain, gantry, counter and fixed-length pages add
// to the servo page pattern (ServoPattern.h): the register of an "So-" code
// and the range message of a code and its limits as the page writes them.

#include "pages/servo/model/ServoPattern.h"

#define VELMORA_SERVO_RANGE(code, low, high) VELMORA_RANGE_MESSAGE(code, low, high)

namespace pages::servo {

// The register of a servo code "So-nn": 800 + nn.
constexpr uint16_t SoRegister(int n) { return static_cast<uint16_t>(0x0320 + n); }

}  // namespace pages::servo
