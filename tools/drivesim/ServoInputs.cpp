/*
 * Works out the input levels a servo shows by laying forced functions over the terminal pattern,
 * without changing a register.
 */
#include "drivesim/ServoInputs.h"

#include "drivesim/RegisterSpace.h"

namespace drivesim::detail {

namespace {
constexpr uint16_t kAssignment = 0x0197;  // DI1-DI8
constexpr uint16_t kForced[] = {0x2779, 0x277A, 0x278A};
}  // namespace

uint16_t ServoDiLevels(const RegisterSpace& regs, uint16_t pattern) {
  uint64_t forced = 0;
  for (int w = 0; w < 3; ++w) forced |= static_cast<uint64_t>(regs[kForced[w]]) << (16 * w);
  uint16_t levels = pattern;
  for (int k = 0; k < 8; ++k) {
    const uint16_t assignment = regs[static_cast<uint16_t>(kAssignment + k)];
    const int function = assignment & 0xFF;
    // Codes from 48 up have no bit in the three words and keep their pattern level; function 20
    // tests bit 4 of 0x277A.
    if (function >= 48 || (forced >> function & 1) == 0) continue;
    const auto bit = static_cast<uint16_t>(1u << k);
    levels = (assignment >> 8) != 0 ? static_cast<uint16_t>(levels | bit) : static_cast<uint16_t>(levels & ~bit);
  }
  return levels;
}

}  // namespace drivesim::detail
