/*
 * Builds byte images of project files from a layout table kept here, and sets or checks the
 * program's live state against the same values. Rows expand into keyed fields such as S54, and
 * pattern functions derive a repeatable value from a key, slot or item number. BuildGolden writes
 * those values in file order, SetLiveFromPattern puts them into the globals, and LiveMismatches
 * compares the globals with what a file of the given version should yield. Fields newer than that
 * version are expected to hold defaults or model presets. ResetEverything returns the shared
 * globals to a known start between uses.
 */
#include "ProjectTestSupport.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParamImage.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace projecttest {

namespace {

// A run of positions from first to last inclusive, with both ends sharing the same letter. The
// types text must expand to exactly one type per position, unless the row is a single repeated
// group.
struct Row {
  const char* first;
  const char* last;
  const char* types;
  uint32_t since;
};

// The file layout as rows: positions, their field types, the version from
// which files hold them.
const Row kRows[] = {
    {"C1", "C1", "DWORD", 161025},
    {"C2", "C2", "TEXT", 161025},
    {"C3", "C3", "WORD", 161025},
    {"C4", "C4", "TEXT", 161025},
    {"C5", "C5", "BYTE", 161025},
    {"C6", "C6", "TEXT", 161025},
    {"C7", "C7", "BYTE", 161025},
    {"C8", "C8", "DWORD", 161025},
    {"C9", "C9", "BYTE", 161025},
    {"C10", "C10", "BYTE", 161025},
    {"C11", "C11", "BYTE", 161025},
    {"C12", "C12", "BYTE", 161025},
    {"C13", "C13", "BYTE", 161025},
    {"C14", "C14", "2048 x (BYTE, BYTE, BYTE)", 161025},
    {"C15", "C25", "WORD, WORD, 4 DWORD, DWORD, BYTE, BYTE, DWORD, DWORD", 161025},
    {"S1", "S1", "WORD", 161025},
    {"S2", "S2", "2048 x BYTE", 161025},
    {"S3", "S3", "5 x (BYTE, BYTE)", 161025},
    {"S4", "S4", "8 x (BYTE, BYTE)", 161025},
    {"S5", "S49", "4 BYTE, WORD, 8 DWORD, 32 WORD", 161025},
    {"S50", "S50", "WORD", 161025},
    {"S51", "S56", "5 WORD, BYTE", 161025},
    {"S57", "S61", "4 WORD, BYTE", 161025},
    {"S62", "S72", "5 BYTE, 3 WORD, DWORD, 2 WORD", 161025},
    {"S73", "S77", "2 WORD, 2 DWORD, BYTE", 161025},
    {"S78", "S83", "3 WORD, DWORD, 2 BYTE", 161025},
    {"S84", "S109", "2 BYTE, 9 WORD, DWORD, 2 WORD, DWORD, 11 TEXT", 161025},
    {"S110", "S112", "BYTE, 2 WORD", 161025},
    {"S113", "S117", "2 WORD, 2 DWORD, BYTE", 161025},
    {"S118", "S122", "3 WORD, 2 TEXT", 161025},
    {"S123", "S125", "3 WORD", 161025},
    {"S126", "S126", "WORD", 161025},
    {"S127", "S127", "WORD", 161025},
    {"S128", "S131", "3 WORD, BYTE", 161025},
    {"S132", "S133", "WORD, BYTE", 161025},
    {"S134", "S137", "4 WORD", 161025},
    {"S138", "S139", "2 TEXT", 161025},
    {"S140", "S141", "2 WORD", 161025},
    {"S142", "S143", "2 WORD", 161025},
    {"S144", "S145", "2 WORD", 161025},
    {"S146", "S149", "3 WORD, BYTE", 161025},
    {"S150", "S151", "WORD, BYTE", 161025},
    {"S152", "S152", "WORD", 161025},
    {"S153", "S154", "WORD, BYTE", 161025},
    {"S155", "S155", "BYTE", 161025},
    {"S156", "S158", "2 WORD, TEXT", 161025},
    {"S159", "S161", "3 WORD", 161025},
    {"S162", "S170", "3 BYTE, WORD, BYTE, DWORD, WORD, DWORD, WORD", 161025},
    {"S171", "S177", "7 TEXT", 161025},
    {"S178", "S194", "BYTE, 10 WORD, 6 TEXT", 161025},
    {"S195", "S209", "BYTE, 6 WORD, 4 DWORD, 4 TEXT", 161025},
    {"S210", "S210", "TEXT", 170425},
    {"S211", "S211", "2048 x TEXT", 170919},
    {"S212", "S212", "DWORD", 170919},
    {"S213", "S213", "WORD", 170919},
    {"S214", "S215", "2 BYTE", 171017},
    {"S216", "S217", "2 TEXT", 180110},
    {"S218", "S218", "TEXT", 180118},
    {"S219", "S220", "DWORD, TEXT", 180417},
    {"S221", "S225", "5 WORD", 180613},
    {"S226", "S226", "WORD", 180702},
    {"S227", "S228", "DWORD, TEXT", 180705},
    {"S229", "S229", "TEXT", 190515},
    {"V1", "V4", "4 WORD", 161025},
    {"V5", "V7", "2 BYTE, WORD", 161025},
    {"V8", "V11", "2 BYTE, DOUBLE, WORD", 161025},
    {"V12", "V13", "BYTE, DOUBLE", 161025},
    {"V14", "V15", "DOUBLE, WORD", 161025},
    {"V16", "V23", "2 BYTE, DOUBLE, 2 WORD, BYTE, WORD, TEXT", 161025},
    {"V24", "V27", "BYTE, 3 DOUBLE", 161025},
    {"V28", "V31", "BYTE, 3 DOUBLE", 161025},
    {"V32", "V34", "BYTE, 2 DOUBLE", 161025},
    {"V35", "V37", "BYTE, 2 DOUBLE", 161025},
    {"V38", "V53", "WORD, DOUBLE, WORD, 3 DOUBLE, 3 TEXT, DOUBLE, WORD, 2 DOUBLE, 3 TEXT", 161025},
    {"V54", "V74", "3 WORD, 18 DOUBLE", 161025},
    {"V75", "V84", "2 BYTE, 2 DOUBLE, WORD, 2 BYTE, 2 DOUBLE, WORD", 161025},
    {"V85", "V97", "13 BYTE", 161025},
    {"V98", "V102", "5 BYTE", 161025},
    {"V103", "V103", "BYTE", 161025},
    {"V104", "V104", "BYTE", 161025},
    {"V105", "V105", "DOUBLE", 161025},
    {"V106", "V106", "WORD", 161025},
    {"V107", "V107", "DOUBLE", 161025},
    {"V108", "V108", "WORD", 161025},
    {"V109", "V109", "DOUBLE", 161025},
    {"V110", "V127", "9 DOUBLE, 9 TEXT", 161025},
    {"V128", "V151", "BYTE, DOUBLE, WORD, DOUBLE, WORD, 10 DOUBLE, 9 TEXT", 161025},
    {"V152", "V153", "BYTE, WORD", 161025},
    {"V154", "V155", "BYTE, WORD", 161025},
    {"V156", "V157", "2 BYTE", 161025},
    {"V158", "V158", "DOUBLE", 161025},
    {"V159", "V159", "DOUBLE", 161025},
    {"V160", "V165", "4 DOUBLE, 2 TEXT", 161025},
    {"V166", "V168", "2 BYTE, WORD", 161025},
    {"V169", "V169", "BYTE", 161025},
    {"V170", "V171", "2 BYTE", 161025},
    {"V172", "V172", "DOUBLE", 161025},
    {"V173", "V173", "DOUBLE", 161025},
    {"V174", "V174", "DOUBLE", 161025},
    {"V175", "V178", "3 DOUBLE, WORD", 161025},
    {"V179", "V179", "DOUBLE", 161025},
    {"V180", "V196", "7 x (WORD, DOUBLE), WORD, 2 TEXT", 161025},
    {"V197", "V200", "BYTE, WORD, 2 DOUBLE", 161025},
    {"V201", "V201", "BYTE", 161025},
    {"V202", "V205", "4 BYTE", 161025},
    {"V206", "V206", "DOUBLE", 161025},
    {"V207", "V207", "DOUBLE", 161025},
    {"V208", "V208", "DOUBLE", 161025},
    {"V209", "V213", "4 BYTE, WORD", 161025},
    {"V214", "V323", "2 BYTE, 2 WORD, 76 DOUBLE, 30 TEXT", 161025},
    {"V324", "V348", "13 WORD, 12 TEXT", 161025},
    {"V349", "V363", "DOUBLE, WORD, DOUBLE, 3 WORD, DOUBLE, WORD, BYTE, DOUBLE, 2 WORD, 2 DOUBLE, DWORD", 161025},
    {"V364", "V367", "4 TEXT", 161025},
    {"V368", "V369", "2 DOUBLE", 161025},
    {"V370", "V456", "87 DOUBLE", 170425},
    {"V457", "V482", "2 BYTE, 24 DOUBLE", 170425},
    {"V483", "V483", "2048 x TEXT", 170919},
    {"V484", "V484", "DWORD", 170919},
    {"V485", "V485", "WORD", 170919},
    {"V486", "V486", "WORD", 171211},
    {"V487", "V488", "WORD, DOUBLE", 171211},
    {"V489", "V489", "TEXT", 190515},
    {"P1", "P1", "DWORD", 161025},
    {"P2", "P2", "n x 11 TEXT", 161025},
    {"P3", "P3", "TEXT", 190528},
};

// Strips spaces but not tabs. A blank string gives an empty one, tested through b because substr
// would throw on npos.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  const auto e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits at commas outside parentheses, so "7 x (WORD, DOUBLE), WORD, 2 TEXT" gives three parts
// rather than four. The last part has no comma after it and is pushed after the loop.
std::vector<std::string> SplitTopLevel(const std::string& s) {
  std::vector<std::string> parts;
  int depth = 0;
  std::string cur;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      parts.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(Trim(cur));
  return parts;
}

// One-letter kinds drive the switches below. 'F' stands for DOUBLE because 'D' is taken by DWORD,
// and a misspelt type throws instead of shifting later positions.
char KindOf(const std::string& t) {
  if (t == "BYTE") return 'B';
  if (t == "WORD") return 'W';
  if (t == "DWORD") return 'D';
  if (t == "DOUBLE") return 'F';
  if (t == "TEXT") return 'T';
  throw std::runtime_error("unknown type " + t);
}

// "4 BYTE, WORD, 7 x (WORD, DOUBLE)" -> B B B B W W F W F ...
std::vector<char> Expand(const std::string& types) {
  std::vector<char> out;
  for (const std::string& p : SplitTopLevel(types)) {
    // The repeat form must be tested before the plain count, since "7 x (WORD, DOUBLE)" also
    // starts with a digit followed by a space.
    const auto x = p.find(" x ");
    if (x != std::string::npos) {
      const int n = std::stoi(p.substr(0, x));
      std::string inner = p.substr(x + 3);
      // Drops the outer parentheses so that the recursive call sees the commas inside as top
      // level. "2048 x BYTE" has none and passes unchanged.
      if (inner.front() == '(') inner = inner.substr(1, inner.size() - 2);
      const std::vector<char> one = Expand(inner);
      for (int i = 0; i < n; ++i) out.insert(out.end(), one.begin(), one.end());
      continue;
    }
    const auto sp = p.find(' ');
    // The cast keeps isdigit defined for characters with a negative char value.
    if (sp != std::string::npos && std::isdigit(static_cast<unsigned char>(p[0]))) {
      const int n = std::stoi(p.substr(0, sp));
      out.insert(out.end(), static_cast<std::size_t>(n), KindOf(p.substr(sp + 1)));
    } else {
      out.push_back(KindOf(p));
    }
  }
  return out;
}

// Turns the rows into per-letter lists in file order, giving each position its own key, so row S51
// to S56 becomes six fields.
std::map<char, std::vector<LayoutField>> BuildLayout() {
  std::map<char, std::vector<LayoutField>> parts;
  for (const Row& r : kRows) {
    const char part = r.first[0];
    const int a = Number(r.first);
    const int b = Number(r.last);
    std::vector<LayoutField>& out = parts[part];
    // A repeat at a single position stays one 'G' field and is handled by key in WriteGroup. This
    // also keeps "n x 11 TEXT" away from Expand, where stoi would throw on "n". V180 to V196
    // contains a repeat too, but spans 17 positions and is expanded.
    if (a == b && std::string(r.types).find(" x ") != std::string::npos) {
      out.push_back({r.first, 'G', r.since, r.types});
      continue;
    }
    const std::vector<char> kinds = Expand(r.types);
    // Catches a miscounted row: S5 to S49 needs 45 types, and 4 + 1 + 8 + 32 gives 45. Without the
    // check, later keys would silently pair with the wrong types.
    if (static_cast<int>(kinds.size()) != b - a + 1) throw std::runtime_error(std::string("row ") + r.first);
    for (int i = 0; i <= b - a; ++i) {
      out.push_back({std::string(1, part) + std::to_string(a + i), kinds[static_cast<std::size_t>(i)], r.since, {}});
    }
  }
  return parts;
}

// Makes equal numbers under different letters produce different patterns, so S10 and V10 do not
// share a value.
uint32_t Salt(const std::string& key) {
  switch (key[0]) {
    case 'C': return 1;
    case 'S': return 2;
    case 'V': return 3;
    default: return 4;
  }
}

// Links a layout key to the program's own field table. A key the table lacks throws, so a gap
// between the two shows up at once.
project::FieldId IdOf(const std::string& key) {
  const auto id = project::FindField(key);
  if (!id) throw std::runtime_error("no field " + key);
  return *id;
}

// Default of a saved page text, written out here from the defaults table.
QString DefaultSavedText(int index) {
  if (index >= 18 && index <= 20) return QString();
  if (index == 22) return "0.50";
  if (index == 24) return "1.00";
  if ((index >= 92 && index <= 94) || index == 99) return "0.0";
  if ((index >= 95 && index <= 98) || (index >= 112 && index <= 115)) return "0";
  if (index == 104 || index == 105) return "5";
  return "-";
}

// True when the file version predates the field: S210 (170425) is gated for version 161025 but not
// for 170425 itself.
bool Gated(const LayoutField& f, const Golden& g) { return f.since > g.version; }

QString ExpectedText(const LayoutField& f, const Golden& g) {
  if (!Gated(f, g)) return PatternText(f.key);
  const project::FieldDef& d = project::Def(IdOf(f.key));
  return DefaultSavedText(d.arg);
}

// The order of the tests matters. Model code and product line come from g because they select the
// presets and the file part. Gating comes before g.numbers, so an override for a field the version
// does not hold has no effect.
double ExpectedNumber(const LayoutField& f, const Golden& g) {
  if (f.key == "C3") return g.modelCode;
  if (f.key == "C5") return g.productLine;
  if (Gated(f, g)) return GatedNumber(f.key, g);
  if (const auto it = g.numbers.find(f.key); it != g.numbers.end()) return it->second;
  if (f.kind == 'F') return PatternDouble(f.key);
  return PatternInt(f.key, f.kind);
}

// Narrows the common double to the field's width. A double holds each 32-bit integer exactly, so
// DWORD patterns survive the detour.
void WriteNumber(Builder& b, char kind, double v) {
  switch (kind) {
    case 'B': b.U8(static_cast<uint32_t>(v)); break;
    case 'W': b.U16(static_cast<uint32_t>(v)); break;
    case 'D': b.U32(static_cast<uint32_t>(v)); break;
    case 'F': b.F64(v); break;
    default: throw std::runtime_error("not a number");
  }
}

void WriteGroup(Builder& b, const LayoutField& f, const Golden& g) {
  const bool gated = Gated(f, g);
  if (f.key == "C14") {
    // Planes 0, 1 and 3 are interleaved slot by slot. Plane 2 is not among them and follows later
    // as S2.
    for (int k = 0; k < 2048; ++k) b.U8(PatternPlane(0, k)).U8(PatternPlane(1, k)).U8(PatternPlane(3, k));
  } else if (f.key == "S2") {
    for (int k = 0; k < 2048; ++k) b.U8(PatternPlane(2, k));
  } else if (f.key == "S3" || f.key == "S4") {
    const bool outputs = f.key == "S3";
    for (int k = 0; k < (outputs ? 5 : 8); ++k) {
      // Logic precedes function in the file, while the live arrays keep functions from index 0 and
      // logic from index 8.
      b.U8(PatternTerminalLogic(outputs, k)).U8(PatternTerminalFunction(outputs, k));
    }
  } else if (f.key == "S211" || f.key == "V483") {
    // A gated group still writes 2048 empty texts, so the fields behind it keep their place.
    for (int k = 0; k < 2048; ++k) b.Text(gated ? QString() : PatternSlotCode(k));
  } else if (f.key == "P2") {
    // File order of the eleven texts of an item: field 10 comes second, right after field 0. Live
    // items use plain index order, so a reader has to reorder.
    static const int kOrder[] = {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < g.plcItems; ++i) {
      for (int j : kOrder) b.Text(PatternPlcField(i, j));
    }
  } else {
    throw std::runtime_error("unknown group " + f.key);
  }
}

// Selects the part that follows the common C part. Product lines other than 0 and 1 lead to P.
std::string PartOf(uint8_t productLine) {
  return productLine == 0 ? "S" : productLine == 1 ? "V" : "P";
}

}  // namespace

const std::vector<LayoutField>& Layout(char part) {
  // Built on first use and kept, so returned references stay valid. A letter without rows makes
  // at() throw.
  static const std::map<char, std::vector<LayoutField>> parts = BuildLayout();
  return parts.at(part);
}

Builder& Builder::U8(uint32_t v) {
  b_.push_back(static_cast<uint8_t>(v));
  return *this;
}
// Low byte first. U32 and F64 build on this, so multi-byte numbers come out little-endian whatever
// the host order.
Builder& Builder::U16(uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
Builder& Builder::U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
Builder& Builder::F64(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
}
// Writes the wide-string form of an MFC archive: bytes FF FE FF, a length in UTF-16 units, then
// the units. The length takes one byte below 255, otherwise FF and a word, otherwise FF FFFF and a
// double word. A 300-unit text has the length bytes FF 2C 01.
Builder& Builder::Text(const QString& s) {
  U8(0xFF).U16(0xFFFE);
  const auto n = static_cast<uint32_t>(s.size());
  if (n < 255) {
    U8(n);
  } else if (n < 0xFFFE) {
    // 0xFFFE is excluded from the word form because that word already marks wide text.
    U8(0xFF).U16(n);
  } else {
    U8(0xFF).U16(0xFFFF).U32(n);
  }
  for (QChar c : s) U16(c.unicode());
  return *this;
}
// Writes the short one-byte-per-character form without the wide marker. The text must be under 255
// bytes, as no longer length form is produced here.
Builder& Builder::Narrow(const std::string& bytes) {
  U8(static_cast<uint32_t>(bytes.size()));
  for (char c : bytes) U8(static_cast<uint8_t>(c));
  return *this;
}
Builder& Builder::Raw(const Bytes& b) {
  b_.insert(b_.end(), b.begin(), b.end());
  return *this;
}

int Number(const std::string& key) { return std::stoi(key.substr(1)); }

// Derives a value from the key's number and letter, cut to the kind's width. As a byte, C9 gives 9
// * 37 + 11 = 344, masked to 88. The S54 to S56 redirects must come first so that both positions
// of a shared value agree.
uint32_t PatternInt(const std::string& key, char kind) {
  // One value kept at two positions of the file (Po111, Po117, Po112):
  // both carry the pattern of the later one.
  if (key == "S54") return PatternInt("S130", kind);
  if (key == "S55") return PatternInt("S140", kind);
  if (key == "S56") return PatternInt("S131", kind);
  const uint32_t n = static_cast<uint32_t>(Number(key));
  const uint32_t s = Salt(key);
  if (key == "S212" || key == "V484") return 1234;  // a slot count
  switch (kind) {
    case 'B': return (n * 37 + s * 11) & 0xFF;
    // Odd numbers add 0x8000, which brings in words that would turn negative if read as signed:
    // C15 gives 15465 + 7 + 32768 = 48240.
    case 'W': return (n * 1031 + s * 7 + (n % 2 ? 0x8000 : 0)) & 0xFFFF;
    // The unsigned product wraps modulo 2^32, which is well defined and spreads values over the
    // four bytes.
    default: return n * 2654435761u + s;
  }
}

// V10 gives 3010.125 and V13 gives -3013.125. The fraction 0.125 is exact in binary, so bitwise
// comparison works.
double PatternDouble(const std::string& key) {
  const int n = Number(key);
  const double v = n + Salt(key) * 1000 + 0.125;
  return n % 2 ? -v : v;
}

QString PatternText(const std::string& key) {
  const int n = Number(key);
  if (key == "S99" || key == "V23") {  // longer than 254 units: three-byte length
    QString s;
    for (int i = 0; i < 300; ++i) s.append(QChar(static_cast<char16_t>(i % 5 == 0 ? 0x4E00 + i : 'a' + i % 26)));
    return s;
  }
  // Numbers ending in 0 give an empty text, which covers zero length. Other texts contain
  // non-ASCII characters, so a narrow conversion would show.
  if (n % 10 == 0) return QString();
  return QString::fromStdString(key) + QStringLiteral("·值") + QString::number(n);
}

// The step differs per plane, so swapped planes are noticed. Slot 100 of plane 2 gives 500 + 34 =
// 534, masked to 22.
uint8_t PatternPlane(int plane, int slot) { return static_cast<uint8_t>((slot * (plane + 3) + plane * 17) & 0xFF); }

// Cycles through empty, decimal and hexadecimal codes: slot 3 is empty, slot 4 gives "Po004" and
// slot 2045 gives "F7FD". The decimal form wraps at 1000, so slot 2047 gives "Po047".
QString PatternSlotCode(int slot) {
  switch (slot % 3) {
    case 0: return QString();
    case 1: return QStringLiteral("Po%1").arg(slot % 1000, 3, 10, QChar('0'));
    default: return QStringLiteral("F%1").arg(slot, 3, 16, QChar('0')).toUpper();
  }
}

QString PatternPlcField(int item, int field) {
  // Field 10 is empty for even items, so empty and filled texts both occur at the position that is
  // out of order in the file.
  if (field == 10 && item % 2 == 0) return QString();
  return QStringLiteral("点%1-%2").arg(item).arg(field);
}

// Outputs start at 1 and inputs at 0, alternating from there. With functions from 40 for outputs
// and from 10 for inputs, a mix-up of the two tables is visible.
uint8_t PatternTerminalLogic(bool outputs, int k) { return static_cast<uint8_t>((k + (outputs ? 1 : 0)) % 2); }
uint8_t PatternTerminalFunction(bool outputs, int k) { return static_cast<uint8_t>(k * 3 + (outputs ? 40 : 10)); }

// Gives the number expected when a file is too old to hold the field. Preset fields depend on the
// model code, and a model without a listed preset throws rather than yielding a wrong expectation.
// Other fields take the default from the program's table.
double GatedNumber(const std::string& key, const Golden& g) {
  // Firmware words and the later model preset: what the model presets.
  if (key == "S213") {
    switch (g.modelCode) {
      case 0: return 111;
      case 1: return 104;
      case 2: return 110;
      default: throw std::runtime_error("no servo preset");
    }
  }
  if (key == "V485" || key == "V486" || key == "V487") {
    if (g.modelCode != 100) throw std::runtime_error("no inverter preset");
    return key == "V485" ? 532 : key == "V486" ? 5328 : 100;
  }
  return project::Def(IdOf(key)).def;
}

// Writes the C part, then the part chosen by the product line. C1 carries the real version instead
// of a pattern, since it decides which later fields are expected.
Bytes BuildGolden(const Golden& g) {
  Builder b;
  for (const LayoutField& f : Layout('C')) {
    if (f.key == "C1") {
      b.U32(g.version);
    } else if (f.kind == 'G') {
      WriteGroup(b, f, g);
    } else if (f.kind == 'T') {
      b.Text(PatternText(f.key));
    } else {
      WriteNumber(b, f.kind, ExpectedNumber(f, g));
    }
  }
  const char part = PartOf(g.productLine)[0];
  for (const LayoutField& f : Layout(part)) {
    // Without gatedAsDefault the image ends where a file of that version ends: version 170919
    // stops before S214. With it, the newer fields are written too, holding their defaults.
    if (Gated(f, g) && !g.gatedAsDefault) break;
    if (f.key == "P1") {
      // The count is written as given, while WriteGroup writes no items for a negative one. A
      // count of -1 becomes 0xFFFFFFFF with nothing behind it.
      b.U32(static_cast<uint32_t>(g.plcItems));
    } else if (f.kind == 'G') {
      WriteGroup(b, f, g);
    } else if (f.kind == 'T') {
      b.Text(ExpectedText(f, g));
    } else {
      WriteNumber(b, f.kind, ExpectedNumber(f, g));
    }
  }
  return b.bytes();
}

// Fills the globals as if the newest file had been loaded. Neither g.version nor g.numbers affects
// the values; g supplies the model, product line and item count.
void SetLiveFromPattern(const Golden& g) {
  const std::string parts = "C" + PartOf(g.productLine);
  for (char part : parts) {
    for (const LayoutField& f : Layout(part)) {
      // The version and the item count are not set as fields: the count follows from the size of
      // g_PlcItems.
      if (f.key == "C1" || f.key == "P1") continue;
      if (f.kind == 'G') {
        if (f.key == "C14" || f.key == "S2") {
          for (int k = 0; k < 2048; ++k) {
            if (f.key == "S2") {
              g_ParamImageByte2[static_cast<std::size_t>(k)] = PatternPlane(2, k);
            } else {
              g_ParamImageByte0[static_cast<std::size_t>(k)] = PatternPlane(0, k);
              g_ParamImageByte1[static_cast<std::size_t>(k)] = PatternPlane(1, k);
              g_ParamImageByte3[static_cast<std::size_t>(k)] = PatternPlane(3, k);
            }
          }
        } else if (f.key == "S3" || f.key == "S4") {
          const bool outputs = f.key == "S3";
          std::array<uint8_t, 16>& a = outputs ? g_ServoDoAssign : g_ServoDiAssign;
          for (int k = 0; k < (outputs ? 5 : 8); ++k) {
            a[static_cast<std::size_t>(8 + k)] = PatternTerminalLogic(outputs, k);
            a[static_cast<std::size_t>(k)] = PatternTerminalFunction(outputs, k);
          }
        } else if (f.key == "S211" || f.key == "V483") {
          for (int k = 0; k < 2048; ++k) g_SlotCodes[static_cast<std::size_t>(k)] = PatternSlotCode(k);
        } else if (f.key == "P2") {
          g_PlcItems.clear();
          for (int i = 0; i < g.plcItems; ++i) {
            _Struct_PLCARRAY item;
            for (int j = 0; j < 11; ++j) item[j] = PatternPlcField(i, j);
            g_PlcItems.push_back(item);
          }
        }
        continue;
      }
      const project::FieldId id = IdOf(f.key);
      if (f.kind == 'T') {
        project::SetText(id, PatternText(f.key));
      } else if (f.kind == 'F') {
        project::SetDouble(id, PatternDouble(f.key));
      } else {
        // 190528 is the highest since in the table, so no field is gated and the patterns apply,
        // while C3 and C5 still take the model and line from g.
        project::SetInteger(id, static_cast<uint32_t>(ExpectedNumber(f, Golden{190528, g.modelCode, g.productLine})));
      }
    }
  }
}

// Returns the keys whose live value differs from the expectation, in layout order. An empty result
// means a full match.
std::vector<std::string> LiveMismatches(const Golden& g) {
  std::vector<std::string> bad;
  const std::string parts = "C" + PartOf(g.productLine);
  for (char part : parts) {
    for (const LayoutField& f : Layout(part)) {
      if (f.key == "C1" || f.key == "P1") continue;
      const bool gated = Gated(f, g);
      if (f.kind == 'G') {
        bool ok = true;
        if (f.key == "C14" || f.key == "S2") {
          for (std::size_t k = 0; k < 2048; ++k) {
            const int s = static_cast<int>(k);
            if (f.key == "S2") {
              ok = ok && g_ParamImageByte2[k] == PatternPlane(2, s);
            } else {
              ok = ok && g_ParamImageByte0[k] == PatternPlane(0, s) && g_ParamImageByte1[k] == PatternPlane(1, s) &&
                   g_ParamImageByte3[k] == PatternPlane(3, s);
            }
          }
        } else if (f.key == "S3" || f.key == "S4") {
          const bool outputs = f.key == "S3";
          const std::array<uint8_t, 16>& a = outputs ? g_ServoDoAssign : g_ServoDiAssign;
          for (int k = 0; k < (outputs ? 5 : 8); ++k) {
            ok = ok && a[static_cast<std::size_t>(8 + k)] == PatternTerminalLogic(outputs, k) &&
                 a[static_cast<std::size_t>(k)] == PatternTerminalFunction(outputs, k);
          }
        } else if (f.key == "S211" || f.key == "V483") {
          for (std::size_t k = 0; k < 2048; ++k) {
            // Slot codes are the one group here whose expectation changes with the version: empty
            // texts when gated.
            ok = ok && g_SlotCodes[k] == (gated ? QString() : PatternSlotCode(static_cast<int>(k)));
          }
        } else if (f.key == "P2") {
          // A negative count must leave no items, hence the max with 0. Checking the size first
          // also stops the item loop when the lengths differ.
          ok = static_cast<int>(g_PlcItems.size()) == std::max(g.plcItems, 0);
          for (std::size_t i = 0; ok && i < g_PlcItems.size(); ++i) {
            for (int j = 0; j < 11; ++j) ok = ok && g_PlcItems[i][j] == PatternPlcField(static_cast<int>(i), j);
          }
        }
        if (!ok) bad.push_back(f.key);
        continue;
      }
      const project::FieldId id = IdOf(f.key);
      const project::FieldDef& d = project::Def(id);
      const char tableKind = d.type == project::FieldType::Byte     ? 'B'
                             : d.type == project::FieldType::Word   ? 'W'
                             : d.type == project::FieldType::Dword  ? 'D'
                             : d.type == project::FieldType::Double ? 'F'
                             : d.type == project::FieldType::Text   ? 'T'
                                                                    : 'G';
      // The program's table must agree with the layout on type and version. On a difference the
      // value is skipped, because the getter is chosen by the layout's kind.
      if (tableKind != f.kind || d.since != f.since) {
        bad.push_back(f.key + " (table differs from layout)");
        continue;
      }
      bool ok = true;
      if (f.kind == 'T') {
        ok = project::GetText(id) == ExpectedText(f, g);
      } else if (f.kind == 'F') {
        const double want = ExpectedNumber(f, g);
        // Compares bits, not values, so 0.0 and -0.0 count as different and a NaN with the same
        // bits counts as equal.
        ok = std::bit_cast<uint64_t>(project::GetDouble(id)) == std::bit_cast<uint64_t>(want);
      } else {
        ok = project::GetInteger(id) == static_cast<uint32_t>(ExpectedNumber(f, g));
      }
      if (!ok) bad.push_back(f.key);
    }
  }
  return bad;
}

// Replaces existing content. A path that cannot be opened leaves the stream failed, so the result
// is false.
bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// This is the SplitMix64 generator: the state moves by a fixed step and the output is a mix of it.
// Equal seeds give equal sequences, so a failing run can be repeated.
uint64_t RandomBytes::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void RandomBytes::Fill(Bytes& out, std::size_t size) {
  out.resize(size);
  for (std::size_t i = 0; i < size; i += 8) {
    const uint64_t x = Next();
    // The last chunk may be shorter: size 13 takes two values and copies 8 and then 5 bytes, which
    // avoids writing past the end.
    std::memcpy(out.data() + i, &x, std::min<std::size_t>(8, size - i));
  }
}

// Picks a bit width from 0 to 16 first, then a size below that power of two. Results run from 0 to
// 65535 and lean towards small sizes, with width 0 giving 0.
std::size_t RandomBytes::Size() {
  const int bits = static_cast<int>(Next() % 17);
  return static_cast<std::size_t>(Next() % (uint64_t{1} << bits));
}

// Puts shared state back so that one test's values do not leak into the next. g_pProject must
// already point to a project, since it is dereferenced here.
void ResetEverything() {
  g_DeviceModelCode.store(0);
  g_ProductLine.store(0);
  g_DriveSoftwareVersion.store(0);
  g_DriveSoftwareSubVersion.store(0);
  g_DeviceName.clear();
  g_DeviceTypeName.clear();
  g_ComPortName.clear();
  g_ServoDiAssign = {};
  g_ServoDoAssign = {};
  ResetProjectDefaults();
  g_pProject->m_nVersion = 0;
  g_pProject->m_strPath.clear();
  g_pProject->m_strDisplayName.clear();
  g_ProjectBlock.m_bProjectOpen.store(0);
  g_ProjectModified.store(0);
  g_LanguageType.store(0);
}

}  // namespace projecttest
