#pragma once
// The instruction set of the servo drive's built-in PLC: every mnemonic with
// the 16-bit opcode the compiler writes for it and the number of operands it
// takes. What an instruction does is up to the drive's firmware.

#include <QStringView>

#include <cstdint>
#include <span>

namespace plc {

struct Instruction {
  const char* mnemonic;  // ASCII, upper case, at most 9 characters
  uint16_t opcode;
  int operands;          // carried for reference; the compiler does not check it
};

inline constexpr std::size_t kInstructionCount = 203;

// All rows, in table order.
std::span<const Instruction> InstructionTable();

// The row whose mnemonic equals `word` exactly (case-sensitive), or nullptr.
const Instruction* FindInstruction(QStringView word);

}  // namespace plc
