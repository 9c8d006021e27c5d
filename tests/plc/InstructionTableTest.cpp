// The instruction table: its size, unique mnemonics and opcodes, exact
// lookup, and every row of the operand-form families in the shape the
// instruction set is documented in (one stem, its six or two forms).
#include "plc/core/InstructionTable.h"

#include <gtest/gtest.h>

#include <QString>

#include <set>
#include <string>

namespace {

// Gives 0xFFFF for a mnemonic the lookup does not find, so a missing row fails the comparison
// instead of dereferencing null. No row can hold that value by mistake: SizeAndUniqueness bounds
// the opcodes at 0x8519.
uint16_t OpcodeOf(const char* mnemonic) {
  const plc::Instruction* ins = plc::FindInstruction(QString::fromLatin1(mnemonic));
  return ins ? ins->opcode : 0xFFFF;
}

// The 203 rows are the sum of the three tests below: 25 single instructions, 22 families of six
// forms (132) and 23 of two (46). A new instruction changes the count here in three places and
// needs a row in one of those tests.
TEST(InstructionTable, SizeAndUniqueness) {
  const auto table = plc::InstructionTable();
  ASSERT_EQ(table.size(), 203u);
  std::set<std::string> names;
  std::set<uint16_t> opcodes;
  // Must stay a reference: the lookup check at the end of the loop compares addresses, and a
  // copied row would never equal the pointer FindInstruction returns.
  for (const auto& row : table) {
    const std::string m(row.mnemonic);
    EXPECT_FALSE(m.empty());
    // The longest mnemonics, such as LISTTABWR, have exactly 9 letters.
    EXPECT_LE(m.size(), 9u) << m;
    for (char c : m) EXPECT_TRUE(c >= 'A' && c <= 'Z') << m;
    // The highest opcode is that of CMPDSPP.
    EXPECT_LE(row.opcode, 0x8519) << m;
    names.insert(m);
    opcodes.insert(row.opcode);
    // Every row is found by its own mnemonic.
    EXPECT_EQ(plc::FindInstruction(QString::fromLatin1(row.mnemonic)), &row) << m;
  }
  // A set drops duplicates, so it reaches the row count only if no two rows share a mnemonic; the
  // opcodes are checked the same way.
  EXPECT_EQ(names.size(), 203u);
  EXPECT_EQ(opcodes.size(), 203u);
}

TEST(InstructionTable, SingleInstructions) {
  struct Row {
    const char* mnemonic;
    uint16_t opcode;
    int operands;
  } rows[] = {
      {"LD", 0x0000, 1},  {"LDI", 0x0001, 1},  {"AND", 0x0002, 1},  {"ANI", 0x0003, 1},  {"OR", 0x0004, 1},
      {"ORI", 0x0005, 1}, {"ORB", 0x0006, 1},  {"ANB", 0x0007, 0},  {"MPS", 0x0008, 0},  {"MRD", 0x0009, 0},
      {"MPP", 0x000A, 0}, {"INV", 0x0010, 0},  {"XORI", 0x0011, 1}, {"MC", 0x0012, 2},   {"MCR", 0x0013, 1},
      {"SET", 0x0014, 1}, {"RST", 0x0015, 1},  {"XOR", 0x001A, 1},  {"IDLE", 0x000E, 1}, {"END", 0x004B, 1},
      {"GOTO", 0x0050, 4}, {"PLS", 0x000B, 1}, {"PLF", 0x000C, 1},  {"OUT", 0x000D, 1},  {"JUMP", 0x000F, 1},
  };
  for (const Row& r : rows) {
    const plc::Instruction* ins = plc::FindInstruction(QString::fromLatin1(r.mnemonic));
    // Fatal, since the next lines dereference the pointer; the rows after a missing one are then
    // not checked.
    ASSERT_NE(ins, nullptr) << r.mnemonic;
    EXPECT_EQ(ins->opcode, r.opcode) << r.mnemonic;
    EXPECT_EQ(ins->operands, r.operands) << r.mnemonic;
  }
}

// The high byte tells the forms of a stem apart: MOVWRR is 0x0016, MOVWDR 0x0116, MOVWPP 0x0516.
// The signed-looking stems CMPWS and CMPDS add 0x8000 to the codes of CMPW and CMPD. From ANDW to
// XORD the codes of DP and RP are swapped against the other families: ANDWDP is 0x0443, but MOVWDP
// 0x0316.
TEST(InstructionTable, SixFormFamilies) {
  struct Family {
    const char* stem;
    uint16_t rr, dr, pr, dp, rp, pp;
    int operands;
  } families[] = {
      {"MOVW", 0x0016, 0x0116, 0x0216, 0x0316, 0x0416, 0x0516, 2},
      {"MOVD", 0x0017, 0x0117, 0x0217, 0x0317, 0x0417, 0x0517, 2},
      {"CMPW", 0x0018, 0x0118, 0x0218, 0x0318, 0x0418, 0x0518, 3},
      {"CMPWS", 0x8018, 0x8118, 0x8218, 0x8318, 0x8418, 0x8518, 3},
      {"CMPD", 0x0019, 0x0119, 0x0219, 0x0319, 0x0419, 0x0519, 3},
      {"CMPDS", 0x8019, 0x8119, 0x8219, 0x8319, 0x8419, 0x8519, 3},
      {"MULW", 0x001B, 0x011B, 0x021B, 0x031B, 0x041B, 0x051B, 3},
      {"MULD", 0x001C, 0x011C, 0x021C, 0x031C, 0x041C, 0x051C, 3},
      {"DIVW", 0x001D, 0x011D, 0x021D, 0x031D, 0x041D, 0x051D, 3},
      {"DIVD", 0x001E, 0x011E, 0x021E, 0x031E, 0x041E, 0x051E, 3},
      {"ADDW", 0x001F, 0x011F, 0x021F, 0x031F, 0x041F, 0x051F, 3},
      {"ADDD", 0x0020, 0x0120, 0x0220, 0x0320, 0x0420, 0x0520, 3},
      {"SUBW", 0x0021, 0x0121, 0x0221, 0x0321, 0x0421, 0x0521, 3},
      {"SUBD", 0x0022, 0x0122, 0x0222, 0x0322, 0x0422, 0x0522, 3},
      {"QDIV", 0x0039, 0x0139, 0x0239, 0x0339, 0x0439, 0x0539, 4},
      {"QMUL", 0x003A, 0x013A, 0x023A, 0x033A, 0x043A, 0x053A, 4},
      {"ANDW", 0x0043, 0x0143, 0x0243, 0x0443, 0x0343, 0x0543, 4},
      {"ANDD", 0x0044, 0x0144, 0x0244, 0x0444, 0x0344, 0x0544, 4},
      {"ORW", 0x0045, 0x0145, 0x0245, 0x0445, 0x0345, 0x0545, 4},
      {"ORD", 0x0046, 0x0146, 0x0246, 0x0446, 0x0346, 0x0546, 4},
      {"XORW", 0x0047, 0x0147, 0x0247, 0x0447, 0x0347, 0x0547, 4},
      {"XORD", 0x0048, 0x0148, 0x0248, 0x0448, 0x0348, 0x0548, 4},
  };
  // Runs parallel to `codes` below; reordering one without the other would pair suffixes with the
  // wrong opcodes.
  const char* suffixes[] = {"RR", "DR", "PR", "DP", "RP", "PP"};
  for (const Family& f : families) {
    const uint16_t codes[] = {f.rr, f.dr, f.pr, f.dp, f.rp, f.pp};
    for (int k = 0; k < 6; ++k) {
      // For stem CMPDS and k = 5 this gives CMPDSPP, expected at 0x8519.
      const std::string m = std::string(f.stem) + suffixes[k];
      const plc::Instruction* ins = plc::FindInstruction(QString::fromStdString(m));
      ASSERT_NE(ins, nullptr) << m;
      EXPECT_EQ(ins->opcode, codes[k]) << m;
      EXPECT_EQ(ins->operands, f.operands) << m;
    }
  }
}

// The P form's opcode is the R form's plus 0x0100, as in EXTR 0x0027 and EXTP 0x0127. Both
// mnemonics are spelled out, and both forms take the same number of operands.
TEST(InstructionTable, TwoFormFamilies) {
  struct Family {
    const char* r;
    uint16_t rCode;
    const char* p;
    uint16_t pCode;
    int operands;
  } families[] = {
      {"SHLDR", 0x002F, "SHLDP", 0x012F, 2},         {"SHRDR", 0x0030, "SHRDP", 0x0130, 2},
      {"SALWR", 0x0031, "SALWP", 0x0131, 2},         {"SARWR", 0x0032, "SARWP", 0x0132, 2},
      {"SALDR", 0x0033, "SALDP", 0x0133, 2},         {"SARDR", 0x0034, "SARDP", 0x0134, 2},
      {"ROLWR", 0x0035, "ROLWP", 0x0135, 2},         {"ROLDR", 0x0036, "ROLDP", 0x0136, 2},
      {"RORWR", 0x0037, "RORWP", 0x0137, 2},         {"RORDR", 0x0038, "RORDP", 0x0138, 2},
      {"ABSWR", 0x0025, "ABSWP", 0x0125, 2},         {"ABSDR", 0x0026, "ABSDP", 0x0126, 2},
      {"EXTR", 0x0027, "EXTP", 0x0127, 2},           {"SHLWR", 0x002D, "SHLWP", 0x012D, 2},
      {"SHRWR", 0x002E, "SHRWP", 0x012E, 2},         {"ITOQR", 0x003B, "ITOQP", 0x013B, 1},
      {"QTOIR", 0x003C, "QTOIP", 0x013C, 1},         {"LISTWR", 0x004C, "LISTWP", 0x014C, 4},
      {"LISTDR", 0x004D, "LISTDP", 0x014D, 4},       {"LISTTABWR", 0x004E, "LISTTABWP", 0x014E, 10},
      {"LISTTABDR", 0x004F, "LISTTABDP", 0x014F, 10}, {"NOTWR", 0x0049, "NOTWP", 0x0149, 3},
      {"NOTDR", 0x004A, "NOTDP", 0x014A, 3},
  };
  for (const Family& f : families) {
    const plc::Instruction* r = plc::FindInstruction(QString::fromLatin1(f.r));
    const plc::Instruction* p = plc::FindInstruction(QString::fromLatin1(f.p));
    ASSERT_NE(r, nullptr) << f.r;
    ASSERT_NE(p, nullptr) << f.p;
    EXPECT_EQ(r->opcode, f.rCode) << f.r;
    EXPECT_EQ(p->opcode, f.pCode) << f.p;
    EXPECT_EQ(r->operands, f.operands) << f.r;
    EXPECT_EQ(p->operands, f.operands) << f.p;
  }
}

TEST(InstructionTable, LookupIsExact) {
  // These two differ in the high byte for the same suffix, so a lookup or table that assumed one
  // form order for all families would fail here.
  EXPECT_EQ(OpcodeOf("ANDWDP"), 0x0443);
  EXPECT_EQ(OpcodeOf("ADDWDP"), 0x031F);
  EXPECT_EQ(OpcodeOf("CMPDSPP"), 0x8519);
  EXPECT_EQ(OpcodeOf("DIVWRR"), 0x001D);
  // Near misses of real rows: wrong case, added blanks or a tab, a letter too many (LDX, ORBX) or
  // too few (L), and the bare stems MOVW and CMPWS, which exist only with a form suffix.
  for (const char* word : {"ld", "Ld", "LD ", " LD", "LD\t", "LDX", "L", "", "LISTTABWRX", "MOVW", "CMPWS", "ORBX"})
    EXPECT_EQ(plc::FindInstruction(QString::fromLatin1(word)), nullptr) << '"' << word << '"';
  // Characters outside ASCII never match.
  EXPECT_EQ(plc::FindInstruction(QStringLiteral("ＬＤ")), nullptr);
}

}  // namespace
