#pragma once
// The levels of a servo's eight digital inputs: the pattern at its
// terminals (the stored low byte of 0x039B, set with "set 0x039B MASK"),
// and for each terminal whose assigned function is forced (0x2779 codes
// 0-15, 0x277A 16-31, 0x278A 32-47) the level of that function when active,
// by the terminal's logic (high byte of its assignment register 0x0197 +
// k: 1 active high, 0 active low). Releasing the forcing (the three words
// at 0) shows the pattern again.

#include <cstdint>

namespace drivesim::detail {

class RegisterSpace;

// The word 0x039B shows for the stored word `pattern`.
uint16_t ServoDiLevels(const RegisterSpace& regs, uint16_t pattern);

}  // namespace drivesim::detail
