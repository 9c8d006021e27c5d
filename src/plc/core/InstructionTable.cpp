/*
 * Holds the fixed table of instruction mnemonics with their opcodes and finds a row by its
 * mnemonic. The rows stay in the order they are written, which is how InstructionTable hands them
 * out; a separate index, built on the first lookup, lists the row numbers alphabetically.
 * FindInstruction checks the word, narrows it to plain chars and searches that index, so a lookup
 * needs neither a heap allocation nor a scan of the table. Nothing here changes after the index is
 * built, and the pointers and spans given out stay valid for the program's whole run.
 */
#include "plc/core/InstructionTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace plc {

namespace {

// Operand-form families: the opcode's low byte is the operation, the high
// byte numbers the form. The rows below are the table itself; the pattern
// only explains them.
constexpr Instruction kTable[] = {
    // Single instructions.
    {"LD", 0x0000, 1},
    {"LDI", 0x0001, 1},
    {"AND", 0x0002, 1},
    {"ANI", 0x0003, 1},
    {"OR", 0x0004, 1},
    {"ORI", 0x0005, 1},
    {"ORB", 0x0006, 1},
    {"ANB", 0x0007, 0},
    {"MPS", 0x0008, 0},
    {"MRD", 0x0009, 0},
    {"MPP", 0x000A, 0},
    {"INV", 0x0010, 0},
    {"XORI", 0x0011, 1},
    {"MC", 0x0012, 2},
    {"MCR", 0x0013, 1},
    {"SET", 0x0014, 1},
    {"RST", 0x0015, 1},
    {"XOR", 0x001A, 1},
    {"IDLE", 0x000E, 1},
    {"END", 0x004B, 1},
    {"GOTO", 0x0050, 4},
    {"PLS", 0x000B, 1},
    {"PLF", 0x000C, 1},
    {"OUT", 0x000D, 1},
    {"JUMP", 0x000F, 1},

    // Six operand forms: RR, DR, PR, DP, RP, PP.
    {"MOVWRR", 0x0016, 2}, {"MOVWDR", 0x0116, 2}, {"MOVWPR", 0x0216, 2},
    {"MOVWDP", 0x0316, 2}, {"MOVWRP", 0x0416, 2}, {"MOVWPP", 0x0516, 2},
    {"MOVDRR", 0x0017, 2}, {"MOVDDR", 0x0117, 2}, {"MOVDPR", 0x0217, 2},
    {"MOVDDP", 0x0317, 2}, {"MOVDRP", 0x0417, 2}, {"MOVDPP", 0x0517, 2},
    {"CMPWRR", 0x0018, 3}, {"CMPWDR", 0x0118, 3}, {"CMPWPR", 0x0218, 3},
    {"CMPWDP", 0x0318, 3}, {"CMPWRP", 0x0418, 3}, {"CMPWPP", 0x0518, 3},
    {"CMPWSRR", 0x8018, 3}, {"CMPWSDR", 0x8118, 3}, {"CMPWSPR", 0x8218, 3},
    {"CMPWSDP", 0x8318, 3}, {"CMPWSRP", 0x8418, 3}, {"CMPWSPP", 0x8518, 3},
    {"CMPDRR", 0x0019, 3}, {"CMPDDR", 0x0119, 3}, {"CMPDPR", 0x0219, 3},
    {"CMPDDP", 0x0319, 3}, {"CMPDRP", 0x0419, 3}, {"CMPDPP", 0x0519, 3},
    {"CMPDSRR", 0x8019, 3}, {"CMPDSDR", 0x8119, 3}, {"CMPDSPR", 0x8219, 3},
    {"CMPDSDP", 0x8319, 3}, {"CMPDSRP", 0x8419, 3}, {"CMPDSPP", 0x8519, 3},
    {"MULWRR", 0x001B, 3}, {"MULWDR", 0x011B, 3}, {"MULWPR", 0x021B, 3},
    {"MULWDP", 0x031B, 3}, {"MULWRP", 0x041B, 3}, {"MULWPP", 0x051B, 3},
    {"MULDRR", 0x001C, 3}, {"MULDDR", 0x011C, 3}, {"MULDPR", 0x021C, 3},
    {"MULDDP", 0x031C, 3}, {"MULDRP", 0x041C, 3}, {"MULDPP", 0x051C, 3},
    {"DIVWRR", 0x001D, 3}, {"DIVWDR", 0x011D, 3}, {"DIVWPR", 0x021D, 3},
    {"DIVWDP", 0x031D, 3}, {"DIVWRP", 0x041D, 3}, {"DIVWPP", 0x051D, 3},
    {"DIVDRR", 0x001E, 3}, {"DIVDDR", 0x011E, 3}, {"DIVDPR", 0x021E, 3},
    {"DIVDDP", 0x031E, 3}, {"DIVDRP", 0x041E, 3}, {"DIVDPP", 0x051E, 3},
    {"ADDWRR", 0x001F, 3}, {"ADDWDR", 0x011F, 3}, {"ADDWPR", 0x021F, 3},
    {"ADDWDP", 0x031F, 3}, {"ADDWRP", 0x041F, 3}, {"ADDWPP", 0x051F, 3},
    {"ADDDRR", 0x0020, 3}, {"ADDDDR", 0x0120, 3}, {"ADDDPR", 0x0220, 3},
    {"ADDDDP", 0x0320, 3}, {"ADDDRP", 0x0420, 3}, {"ADDDPP", 0x0520, 3},
    {"SUBWRR", 0x0021, 3}, {"SUBWDR", 0x0121, 3}, {"SUBWPR", 0x0221, 3},
    {"SUBWDP", 0x0321, 3}, {"SUBWRP", 0x0421, 3}, {"SUBWPP", 0x0521, 3},
    {"SUBDRR", 0x0022, 3}, {"SUBDDR", 0x0122, 3}, {"SUBDPR", 0x0222, 3},
    {"SUBDDP", 0x0322, 3}, {"SUBDRP", 0x0422, 3}, {"SUBDPP", 0x0522, 3},
    {"QDIVRR", 0x0039, 4}, {"QDIVDR", 0x0139, 4}, {"QDIVPR", 0x0239, 4},
    {"QDIVDP", 0x0339, 4}, {"QDIVRP", 0x0439, 4}, {"QDIVPP", 0x0539, 4},
    {"QMULRR", 0x003A, 4}, {"QMULDR", 0x013A, 4}, {"QMULPR", 0x023A, 4},
    {"QMULDP", 0x033A, 4}, {"QMULRP", 0x043A, 4}, {"QMULPP", 0x053A, 4},
    // The bitwise families number DP 0x04 and RP 0x03.
    {"ANDWRR", 0x0043, 4}, {"ANDWDR", 0x0143, 4}, {"ANDWPR", 0x0243, 4},
    {"ANDWDP", 0x0443, 4}, {"ANDWRP", 0x0343, 4}, {"ANDWPP", 0x0543, 4},
    {"ANDDRR", 0x0044, 4}, {"ANDDDR", 0x0144, 4}, {"ANDDPR", 0x0244, 4},
    {"ANDDDP", 0x0444, 4}, {"ANDDRP", 0x0344, 4}, {"ANDDPP", 0x0544, 4},
    {"ORWRR", 0x0045, 4}, {"ORWDR", 0x0145, 4}, {"ORWPR", 0x0245, 4},
    {"ORWDP", 0x0445, 4}, {"ORWRP", 0x0345, 4}, {"ORWPP", 0x0545, 4},
    {"ORDRR", 0x0046, 4}, {"ORDDR", 0x0146, 4}, {"ORDPR", 0x0246, 4},
    {"ORDDP", 0x0446, 4}, {"ORDRP", 0x0346, 4}, {"ORDPP", 0x0546, 4},
    {"XORWRR", 0x0047, 4}, {"XORWDR", 0x0147, 4}, {"XORWPR", 0x0247, 4},
    {"XORWDP", 0x0447, 4}, {"XORWRP", 0x0347, 4}, {"XORWPP", 0x0547, 4},
    {"XORDRR", 0x0048, 4}, {"XORDDR", 0x0148, 4}, {"XORDPR", 0x0248, 4},
    {"XORDDP", 0x0448, 4}, {"XORDRP", 0x0348, 4}, {"XORDPP", 0x0548, 4},

    // Two operand forms: R (0x00) and P (0x01).
    {"SHLDR", 0x002F, 2}, {"SHLDP", 0x012F, 2},
    {"SHRDR", 0x0030, 2}, {"SHRDP", 0x0130, 2},
    {"SALWR", 0x0031, 2}, {"SALWP", 0x0131, 2},
    {"SARWR", 0x0032, 2}, {"SARWP", 0x0132, 2},
    {"SALDR", 0x0033, 2}, {"SALDP", 0x0133, 2},
    {"SARDR", 0x0034, 2}, {"SARDP", 0x0134, 2},
    {"ROLWR", 0x0035, 2}, {"ROLWP", 0x0135, 2},
    {"ROLDR", 0x0036, 2}, {"ROLDP", 0x0136, 2},
    {"RORWR", 0x0037, 2}, {"RORWP", 0x0137, 2},
    {"RORDR", 0x0038, 2}, {"RORDP", 0x0138, 2},
    {"ABSWR", 0x0025, 2}, {"ABSWP", 0x0125, 2},
    {"ABSDR", 0x0026, 2}, {"ABSDP", 0x0126, 2},
    {"EXTR", 0x0027, 2}, {"EXTP", 0x0127, 2},
    {"SHLWR", 0x002D, 2}, {"SHLWP", 0x012D, 2},
    {"SHRWR", 0x002E, 2}, {"SHRWP", 0x012E, 2},
    {"ITOQR", 0x003B, 1}, {"ITOQP", 0x013B, 1},
    {"QTOIR", 0x003C, 1}, {"QTOIP", 0x013C, 1},
    {"LISTWR", 0x004C, 4}, {"LISTWP", 0x014C, 4},
    {"LISTDR", 0x004D, 4}, {"LISTDP", 0x014D, 4},
    {"LISTTABWR", 0x004E, 10}, {"LISTTABWP", 0x014E, 10},
    {"LISTTABDR", 0x004F, 10}, {"LISTTABDP", 0x014F, 10},
    {"NOTWR", 0x0049, 3}, {"NOTWP", 0x0149, 3},
    {"NOTDR", 0x004A, 3}, {"NOTDP", 0x014A, 3},
};

// Ties the row count to the constant that sizes the sorted index. Adding or removing a row without
// changing kInstructionCount stops the build, rather than leaving rows out of the index or reading
// past the table.
static_assert(std::size(kTable) == kInstructionCount);

// Length of the longest mnemonics, such as LISTTABWR. It bounds both the accepted word and the
// buffer in FindInstruction, so a longer mnemonic added to the table could not be found until this
// is raised.
constexpr std::size_t kMaxMnemonic = 9;

// Row indices sorted by mnemonic, for binary search.
const std::array<uint8_t, kInstructionCount>& SortedIndex() {
  // A function-local static is initialised once, even when several threads make the first call
  // together, and later calls only read it.
  static const std::array<uint8_t, kInstructionCount> index = [] {
    std::array<uint8_t, kInstructionCount> a{};
    // Row numbers are stored in one byte, which is enough for up to 256 rows; in a larger table
    // row 256 would wrap to 0 and lead to the wrong instruction.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
    // Only the row numbers move, not the rows. Mnemonics have to be unique: with two equal ones,
    // which of them a search finds would depend on how the sort happened to leave them.
    std::sort(a.begin(), a.end(), [](uint8_t x, uint8_t y) {
      return std::string_view(kTable[x].mnemonic) < std::string_view(kTable[y].mnemonic);
    });
    return a;
  }();
  return index;
}

}  // namespace

std::span<const Instruction> InstructionTable() { return kTable; }

// Exact lookup: the case is not folded and blanks are not trimmed, so "LD" is found while "ld" and
// "LD " give nullptr. Callers have to pass the bare word in upper case.
const Instruction* FindInstruction(QStringView word) {
  // The length test must come before the copy below, because it is what keeps the loop inside the
  // buffer.
  if (word.isEmpty() || static_cast<std::size_t>(word.size()) > kMaxMnemonic) return nullptr;
  char buffer[kMaxMnemonic];
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char16_t c = word[i].unicode();
    // This also makes the narrowing cast below lossless: a character outside ASCII is refused here
    // instead of being cut down to a byte that might look like a letter.
    if (c < 'A' || c > 'Z') return nullptr;  // every mnemonic is upper-case letters only
    buffer[i] = static_cast<char>(c);
  }
  // The buffer has no terminating zero, so the key carries its length; a word of nine letters
  // fills the buffer completely.
  const std::string_view key(buffer, static_cast<std::size_t>(word.size()));
  const auto& index = SortedIndex();
  // The comparison has to order mnemonics just as the sort in SortedIndex does, or the binary
  // search would miss rows that exist.
  const auto it = std::lower_bound(index.begin(), index.end(), key,
                                   [](uint8_t row, std::string_view k) { return std::string_view(kTable[row].mnemonic) < k; });
  // lower_bound gives the first mnemonic not less than the key, which need not be equal to it.
  // "LDX" lands on LISTDP, the next one after LDI, and is refused by the comparison; "ZZ" sorts
  // after every row and gives end(), which must be tested before it is dereferenced.
  if (it == index.end() || std::string_view(kTable[*it].mnemonic) != key) return nullptr;
  // Points into the static table itself, so the caller does not own it and must not free it.
  return &kTable[*it];
}

}  // namespace plc
