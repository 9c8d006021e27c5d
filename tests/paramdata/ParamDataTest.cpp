// Checks of the sample parameter tables (data/30-ipara.sql, data/40-spara.sql)
// and of the register map exported for the simulated drives
// (data/drive-defaults.tsv): every getter of the getter rule has a table,
// records keep the limits of their fixed layout, defaults convert into the
// value image, and every parameter a setting page reads or writes exists in
// the tables of the models the page serves, with the page's own range.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// files and database

#ifndef VELMORA_SOURCE_DIR_DEFAULT
#define VELMORA_SOURCE_DIR_DEFAULT "."
#endif

// An environment variable that is set but empty counts as unset. The fallback "." makes the data
// path relative to the working directory unless the build defines another default.
std::string SourceDir() {
  const char* d = std::getenv("VELMORA_SOURCE_DIR");
  return d && *d ? d : VELMORA_SOURCE_DIR_DEFAULT;
}

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes as they are, so line ends and UTF-8 texts reach SQLite and the row parser
// unchanged.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parameter tables of the database schema, used while the schema file is
// not there yet.
const char* kFallbackSchema = R"(
CREATE TABLE ipara  (getter TEXT NOT NULL, seq INTEGER NOT NULL,
                     slot INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,
                     minimum TEXT NOT NULL, maximum TEXT NOT NULL, def TEXT NOT NULL, decimals TEXT NOT NULL,
                     unit TEXT NOT NULL, mode TEXT NOT NULL, grp TEXT NOT NULL, editor INTEGER NOT NULL,
                     PRIMARY KEY (getter, seq));
CREATE TABLE spara  (getter TEXT NOT NULL, seq INTEGER NOT NULL,
                     slot INTEGER NOT NULL, code TEXT NOT NULL, name TEXT NOT NULL, text3 TEXT NOT NULL,
                     unit TEXT NOT NULL, ctrlmode TEXT NOT NULL, minimum TEXT NOT NULL, maximum TEXT NOT NULL,
                     def TEXT NOT NULL, mode TEXT NOT NULL, grp TEXT NOT NULL,
                     reg INTEGER NOT NULL, size INTEGER NOT NULL, int3 INTEGER NOT NULL,
                     PRIMARY KEY (getter, seq));
)";

// One row of ipara. Limits, default and decimals stay texts because the tests compare their exact
// spelling: "50" and "50.0" are the same number but not the same list text.
struct IRec {
  int seq = 0, slot = 0, editor = 0;
  std::string code, name, value, minimum, maximum, def, decimals, unit, mode, grp;
};

// One row of spara. size is in bytes, 2 or 4, and a 4-byte record also covers the register after
// reg. int3 equal to 1 marks a signed 16-bit value. minimum is either a number or a marker text
// saying that the word packs two or four parameters, in which case the limits are not numbers.
struct SRec {
  int seq = 0, slot = 0, reg = 0, size = 0, int3 = 0;
  std::string code, name, text3, unit, ctrlmode, minimum, maximum, def, mode, grp;
};

// Tables by getter name, each with its rows in seq order. A load that fails leaves a message in
// error; a query that cannot be prepared leaves its map empty, and REQUIRE_DB looks at both.
struct Db {
  std::string error;
  std::map<std::string, std::vector<IRec>> ipara;
  std::map<std::string, std::vector<SRec>> spara;
};

// SQLite returns a null pointer for a NULL column, and a std::string must not be built from one,
// so NULL becomes an empty text. The result is a copy, because SQLite's own buffer is gone after
// the next step.
std::string Col(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Runs a whole script of statements and stops at the first that fails. The message belongs to
// SQLite and has to be released with sqlite3_free, which accepts null. On success error is left as
// it was.
bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    return false;
  }
  return true;
}

Db LoadDb() {
  Db out;
  sqlite3* db = nullptr;
  // SQLite can hand back a handle even when opening fails, and that handle must be closed too;
  // closing a null one does nothing.
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    out.error = "cannot open an in-memory database";
    sqlite3_close(db);
    return out;
  }
  const std::string dir = SourceDir() + "/data/";
  auto schema = ReadFile(dir + "00-schema.sql");
  bool ok = Exec(db, schema ? *schema : kFallbackSchema, out.error);
  // The schema has to be in place before the rows go in. The first failure ends the loop, so error
  // names the step that broke and not a later consequence of it.
  for (const char* f : {"30-ipara.sql", "40-spara.sql"}) {
    if (!ok) break;
    auto sql = ReadFile(dir + f);
    if (!sql) {
      out.error = std::string("missing data/") + f;
      ok = false;
    } else {
      ok = Exec(db, *sql, out.error);
    }
  }
  sqlite3_stmt* st = nullptr;
  // Column numbers below follow the order of this SELECT, so a column added or moved here must be
  // moved in the reads as well. If ok is false the query is skipped and st stays null, which
  // sqlite3_finalize accepts.
  if (ok && sqlite3_prepare_v2(db,
                               "SELECT getter, seq, slot, code, name, value, minimum, maximum, def, decimals, "
                               "unit, mode, grp, editor FROM ipara ORDER BY getter, seq",
                               -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      IRec r;
      r.seq = sqlite3_column_int(st, 1);
      r.slot = sqlite3_column_int(st, 2);
      r.code = Col(st, 3);
      r.name = Col(st, 4);
      r.value = Col(st, 5);
      r.minimum = Col(st, 6);
      r.maximum = Col(st, 7);
      r.def = Col(st, 8);
      r.decimals = Col(st, 9);
      r.unit = Col(st, 10);
      r.mode = Col(st, 11);
      r.grp = Col(st, 12);
      r.editor = sqlite3_column_int(st, 13);
      // Because of ORDER BY getter, seq the rows arrive in list order, and the position in the
      // vector can be compared with seq and slot later on.
      out.ipara[Col(st, 0)].push_back(r);
    }
  }
  sqlite3_finalize(st);
  st = nullptr;
  // The same scheme for the servo rows. The pointer was reset to null after the first finalize, so
  // a failed or skipped prepare cannot make the second finalize touch a finished statement.
  if (ok && sqlite3_prepare_v2(db,
                               "SELECT getter, seq, slot, code, name, text3, unit, ctrlmode, minimum, maximum, "
                               "def, mode, grp, reg, size, int3 FROM spara ORDER BY getter, seq",
                               -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      SRec r;
      r.seq = sqlite3_column_int(st, 1);
      r.slot = sqlite3_column_int(st, 2);
      r.code = Col(st, 3);
      r.name = Col(st, 4);
      r.text3 = Col(st, 5);
      r.unit = Col(st, 6);
      r.ctrlmode = Col(st, 7);
      r.minimum = Col(st, 8);
      r.maximum = Col(st, 9);
      r.def = Col(st, 10);
      r.mode = Col(st, 11);
      r.grp = Col(st, 12);
      r.reg = sqlite3_column_int(st, 13);
      r.size = sqlite3_column_int(st, 14);
      r.int3 = sqlite3_column_int(st, 15);
      out.spara[Col(st, 0)].push_back(r);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Built once, at the first call, and shared by the tests as a constant. Pointers into its rows, as
// FindI and FindS return them, therefore stay valid until the program ends.
const Db& TheDb() {
  static const Db db = LoadDb();
  return db;
}

// A macro and not a function, because ASSERT_EQ returns from the function it stands in: here it
// has to leave the test body itself before that body reads an empty database. The do-while form
// lets it be used like one statement.
#define REQUIRE_DB()                                    \
  do {                                                  \
    ASSERT_EQ(TheDb().error, "") << "building the db";  \
    ASSERT_FALSE(TheDb().ipara.empty());                \
    ASSERT_FALSE(TheDb().spara.empty());                \
  } while (0)

// ---------------------------------------------------------------------------
// the getter rule

std::string SelectGetter(int line, int model, unsigned version, unsigned sub, int lang) {
  // A language other than 0 and 1 has no table, and the empty name tells the caller so. GettersOf
  // drops empty names.
  if (lang != 0 && lang != 1) return "";
  const bool eg = lang == 1;
  // The English marker goes between the part and the version suffix, not at the end: part "RM44"
  // with suffix "_112" gives GetIparaInfo_RM44_112 in Chinese and GetIparaInfo_RM44_EG_112 in
  // English.
  auto inv = [&](const std::string& part, const std::string& suffix) {
    return "GetIparaInfo_" + part + (eg ? "_EG" : "") + suffix;
  };
  if (line == 1) {
    switch (model) {
      case 100:
        // Exact versions come first, then the range 520 to 531, which ignores the second version
        // number. What is left, including versions below 516 as well as 518 and 519, is decided by
        // the second number: 533 with 5328 takes the plain table, 533 with 5327 the _520 one.
        if (version == 517) return inv("QX71", "_517");
        if (version == 516) return inv("QX71", "_516");
        if (version >= 520 && version <= 531) return inv("QX71", "_520");
        return sub >= 5328 ? inv("QX71", "") : inv("QX71", "_520");
      case 101: return inv("QB4L", "");
      case 102: return inv("QB4H", "");
      case 103: return version == 114 ? inv("RW18", "_114") : inv("RW18", "");
      case 104:
        // Version 112 has a table of its own and versions above 119 use the plain one. Everything
        // else falls to the _114 table, so 113 and 119 do, and so does an unknown version 0.
        if (version == 112) return inv("RM44", "_112");
        return version > 119 ? inv("RM44", "") : inv("RM44", "_114");
      case 105: return inv("QX71P", "");
      case 106: return inv("RV90", "");
      case 107: return inv("QA2", "");
      case 200: return eg ? "GetParaInfo_VT17Z_EG" : "GetParaInfo_VT17Z";
      default: return "";
    }
  }
  // Model 0 changes its table at version 111; for this line the marker _EG stands before the
  // version, as in GetSparaInfo_EG_111. Models 1 and 2 have one table per language whatever the
  // version.
  if (line == 0) {
    if (model == 0) return version >= 111 ? (eg ? "GetSparaInfo_EG_111" : "GetSparaInfo_111")
                                          : (eg ? "GetSparaInfo_EG" : "GetSparaInfo");
    if (model == 1) return eg ? "GetParaInfo_VT31E_EG" : "GetParaInfo_VT31E";
    if (model == 2) return eg ? "GetParaInfo_VN26_EG" : "GetParaInfo_VN26";
  }
  return "";
}

// Holds values on both sides of each border in SelectGetter, such as 110 and 111, 119 and 120, 519
// and 520, 531 and 532, besides the exact versions 112, 114, 516 and 517. A new border in the rule
// needs its two neighbours here, or GettersOf may miss a table.
const std::vector<unsigned> kVersions = {0, 100, 104, 109, 110, 111, 112, 113, 114, 115, 119, 120, 121,
                                         134, 300, 515, 516, 517, 518, 519, 520, 525, 531, 532, 533, 600};
// 5327 and 5328 enclose the one border the second version number has.
const std::vector<unsigned> kSubVersions = {0, 1000, 5200, 5327, 5328, 6000};

// Every getter the rule picks for a model, in both languages and over the
// versions that decide between tables.
std::set<std::string> GettersOf(int model) {
  // The line follows from the model number: below 100 is servo, the rest inverter. The set removes
  // the many combinations that lead to the same table. Model 104 ends with six names, three tables
  // in two languages, and model 100 with eight.
  std::set<std::string> out;
  const int line = model < 100 ? 0 : 1;
  for (int lang : {0, 1})
    for (unsigned v : kVersions)
      for (unsigned s : kSubVersions) {
        std::string g = SelectGetter(line, model, v, s, lang);
        if (!g.empty()) out.insert(g);
      }
  return out;
}

// Together with kServoModels these are the models SelectGetter knows. A model added to the rule
// must be added here too, or its tables count as unexpected in the first test.
const std::vector<int> kInverterModels = {100, 101, 102, 103, 104, 105, 106, 107, 200};
const std::vector<int> kServoModels = {0, 1, 2};

// The marker is looked for anywhere in the name, since a version suffix may follow it.
bool IsEnglish(const std::string& getter) { return getter.find("_EG") != std::string::npos; }

// Takes the marker out of the middle of the name, so GetIparaInfo_RM44_EG_112 becomes
// GetIparaInfo_RM44_112. A name without the marker comes back unchanged.
std::string ChineseTwin(const std::string& getter) {
  std::string g = getter;
  auto p = g.find("_EG");
  if (p != std::string::npos) g.erase(p, 3);
  return g;
}

// ---------------------------------------------------------------------------
// number texts

std::optional<long double> Number(const std::string& t) {
  // The whole text has to be a plain decimal number. "-0.50" passes; an empty text, "+5", ".5",
  // "5." and "10 A" give nullopt, so a stray unit or blank in a limit is noticed instead of being
  // cut off.
  static const std::regex re(R"(-?\d+(\.\d+)?)");
  if (!std::regex_match(t, re)) return std::nullopt;
  return std::strtold(t.c_str(), nullptr);
}

// The leading decimal integer of a text (blanks, sign, digits; none = 0).
long long LeadingInt(const std::string& t) {
  // Text after the digits is ignored and a text without digits counts as 0: "12.5" gives 12, " 7"
  // gives 7 and "abc" gives 0. Where that leniency matters, the tests turn the number back into
  // text and compare.
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  long long v = 0;
  bool any = false;
  // The bound on v is checked before each further digit, so the result stays below ten to the
  // thirteenth and a very long digit string cannot overflow.
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v < 1000000000000LL) {
    v = v * 10 + (t[i++] - '0');
    any = true;
  }
  return any ? (neg ? -v : v) : 0;
}

// The three spellings of a default that depends on the drive, one Chinese and two English.
// SpecialTextsAndModesOccur requires each of them to appear in the tables.
bool IsNoValueInverter(const std::string& d) {
  return d == "根据机型" || d == "Subject to inverter model" || d == "subject to model";
}

// Default text of an inverter record to its value-image word; nullopt when the
// default means "no value".
std::optional<long long> InverterImageValue(const std::string& d, const std::string& decimals) {
  if (IsNoValueInverter(d)) return std::nullopt;
  if (decimals == "0") return LeadingInt(d);
  // Taken from the first character, so the text must be a single digit; the record test admits "0"
  // to "3". The factor p10 turns the written number into register steps, 100 for "2".
  const int n = decimals[0] - '0';
  long long p10 = 1;
  for (int i = 0; i < n; ++i) p10 *= 10;
  const auto dot = d.find('.');
  // Without a decimal point the whole number is scaled: "50" with one decimal gives 500.
  if (dot == std::string::npos) return LeadingInt(d) * p10;
  if (dot == 0) {
    std::string t = ("0" + d).substr(0, static_cast<size_t>(n) + 2);  // "0" + first n+1 characters
    return LeadingInt(t.substr(t.size() - static_cast<size_t>(n)));
  }
  // The fraction is cut to n digits, not rounded, and a short one is filled up with zeros. With
  // two decimals "1.5" gives 1 * 100 + 50 = 150, and "1.239" gives 123.
  std::string f = d.substr(dot + 1, static_cast<size_t>(n));
  long long fv = LeadingInt(f);
  for (size_t i = f.size(); i < static_cast<size_t>(n); ++i) fv *= 10;
  return LeadingInt(d.substr(0, dot)) * p10 + fv;
}

// The list's text of an inverter word with a decimals text.
std::string InverterValueText(unsigned w, const std::string& decimals) {
  // The way back from InverterImageValue. The remainder is padded with zeros to the number of
  // decimals, so 1205 with "2" prints 12.05 and not 12.5. A decimals text other than "1", "2" or
  // "3" prints the plain word.
  char buf[32];
  if (decimals == "1") std::snprintf(buf, sizeof buf, "%u.%u", w / 10, w % 10);
  else if (decimals == "2") std::snprintf(buf, sizeof buf, "%u.%02u", w / 100, w % 100);
  else if (decimals == "3") std::snprintf(buf, sizeof buf, "%u.%03u", w / 1000, w % 1000);
  else std::snprintf(buf, sizeof buf, "%u", w);
  return buf;
}

// Applied to the minimum of a servo record: the marker text in that column, in either language,
// says that the word packs two parameters. IsFour does the same for four.
bool IsTwo(const std::string& m) { return m == "两参数" || m == "Two-parameter"; }
bool IsFour(const std::string& m) { return m == "四参数" || m == "Four-parameter"; }
// Accepts the long dash as well as the plain hyphen, since either may be written for a default
// that has no value.
bool IsNoValueServo(const std::string& d) { return d == "—" || d == "-"; }

// Default text of a servo record to its 32-bit image value (nullopt = no value).
std::optional<uint32_t> ServoImageValue(const SRec& r, int model) {
  const std::string& d = r.def;
  if (IsNoValueServo(d)) return std::nullopt;
  // The text is "d ", one digit for the high byte, then two characters for the low byte, the first
  // of which may be a blank. "d 1 5" gives 1 and 5, so 0x0105, and "d 112" gives 1 and 12, so
  // 0x010C.
  if (IsTwo(r.minimum)) {
    if (d.size() < 4) return 0u;
    std::string rest = d.substr(2);
    auto hi = static_cast<uint32_t>(LeadingInt(rest.substr(0, 1)) & 0xFF);
    auto lo = static_cast<uint32_t>(LeadingInt(d.substr(d.size() - 2)) & 0xFF);
    return hi << 8 | lo;
  }
  // After the "b" model 2 holds one decimal number, so "b0012" is 12. The other models hold one
  // digit in each group of four bits: "b1234" gives (1 * 16 + 2) << 8 | (3 * 16 + 4), which is
  // 0x1234.
  if (IsFour(r.minimum)) {
    std::string rest = d.substr(1);
    if (model == 2) return static_cast<uint32_t>(LeadingInt(rest) & 0xFFFF);
    if (rest.size() < 4) return 0u;
    auto dig = [&](size_t i) { return static_cast<uint32_t>(LeadingInt(rest.substr(i, 1))); };
    return (dig(0) * 16 + dig(1)) << 8 | (dig(2) * 16 + dig(3));
  }
  const long long v = LeadingInt(d);
  // Negative defaults become two's complement of the record's size: -5 is 0xFFFB in a 2-byte
  // record and 0xFFFFFFFB in a 4-byte one.
  if (r.size == 4) return static_cast<uint32_t>(v);
  return static_cast<uint32_t>(v) & 0xFFFF;
}

// The servo list's text of an image value.
std::string ServoValueText(const SRec& r, uint32_t v, int model) {
  // The counterpart of ServoImageValue; the servo test sends each default through both and expects
  // the same text back, so a change of format in one must be made in the other.
  char buf[40];
  const unsigned b1 = v >> 8 & 0xFF, b0 = v & 0xFF;
  if (IsTwo(r.minimum)) {
    // The blank before a low byte under 10 keeps that part two characters wide, which is what the
    // reading side expects when it takes the last two characters.
    std::snprintf(buf, sizeof buf, "d %u%s%u", b1, b0 < 10 ? " " : "", b0);
    return buf;
  }
  // This code shows a dash whatever its word is, so a number as its default would not come back as
  // the same text in the servo test.
  if (r.code == "So-14") return "—";
  if (IsFour(r.minimum)) {
    // Model 2 prints the word as one decimal number with four places. The others print each group
    // of four bits as a hexadecimal digit, so 0x1234 becomes b1234, and 12 on model 2 becomes
    // b0012.
    if (model == 2) std::snprintf(buf, sizeof buf, "b%04u", b1 * 256 + b0);
    else std::snprintf(buf, sizeof buf, "b%x%x%x%x", b1 >> 4, b1 & 15, b0 >> 4, b0 & 15);
    return buf;
  }
  if (r.size == 4) return std::to_string(static_cast<int32_t>(v));
  const unsigned u = v & 0xFFFF;
  // Only a record flagged as signed shows the upper half of the range as negative: 65531 prints as
  // -5 with int3 equal to 1 and as 65531 without it.
  if (u > 0x7FFF && r.int3 == 1) return "-" + std::to_string(65536 - u);
  return std::to_string(u);
}

// ---------------------------------------------------------------------------
// codes and registers

int InverterRegister(const std::string& c) {
  // The group digit is hexadecimal and becomes the high byte, while the two digits after it are a
  // decimal number in the low byte. F704 is 0x0704, but FA34 is 10 * 256 + 34, so 0x0A22. H009 is
  // 0x4309. A code of any other form gives -1.
  static const std::regex f(R"(F([0-9A-F])(\d\d))"), h(R"(H0(\d\d))");
  std::smatch m;
  if (std::regex_match(c, m, f)) return std::stoi(m[1].str(), nullptr, 16) * 256 + std::stoi(m[2].str());
  if (std::regex_match(c, m, h)) return 0x4300 + std::stoi(m[1].str());
  return -1;
}

int ServoRegister(const std::string& c) {
  // Po codes start at register 0, So- codes at 800 and PL codes at 1000, each adding its own
  // number. A code that fits no pattern gives -1.
  static const std::regex po(R"(Po(\d{3}))"), so(R"(So-(\d\d))"), ho(R"(Ho(\d{3}))"), pl(R"(PL(\d{3}))");
  std::smatch m;
  if (std::regex_match(c, m, po)) return std::stoi(m[1].str());
  if (std::regex_match(c, m, so)) return 800 + std::stoi(m[1].str());
  if (std::regex_match(c, m, pl)) return 1000 + std::stoi(m[1].str());
  if (std::regex_match(c, m, ho)) {
    // Ho codes come in hundreds of which only the first fifty are used, and these are packed into
    // 600 to 799 without gaps: Ho049 is 649, Ho100 is 650, Ho120 is 670 and Ho300 is 750. A number
    // outside those fifties, such as Ho060, gives -1.
    const int n = std::stoi(m[1].str());
    if (n < 50) return 600 + n;
    if (n >= 100 && n < 150) return n + 550;
    if (n >= 200 && n < 250) return n + 500;
    if (n >= 300 && n < 350) return n + 450;
  }
  return -1;
}

// The copy stick's code text of a servo register.
std::string StickServoCode(int a) {
  // Undoes ServoRegister by range, and the branches rely on being tested from low to high. 670
  // gives Ho120. Registers 900 to 999 and those from 1200 up belong to no code and give the text
  // for "not recognised". A code Po600 would come back as Ho000, so the servo test catches it.
  char buf[16];
  if (a < 600) std::snprintf(buf, sizeof buf, "Po%03d", a);
  else if (a < 650) std::snprintf(buf, sizeof buf, "Ho%03d", a - 600);
  else if (a < 700) std::snprintf(buf, sizeof buf, "Ho%03d", a - 550);
  else if (a < 750) std::snprintf(buf, sizeof buf, "Ho%03d", a - 500);
  else if (a < 800) std::snprintf(buf, sizeof buf, "Ho%03d", a - 450);
  else if (a < 900) std::snprintf(buf, sizeof buf, "So-%02d", a - 800);
  else if (a >= 1000 && a < 1200) std::snprintf(buf, sizeof buf, "PL%03d", a - 1000);
  else return "未识别";
  return buf;
}

// Number of bytes the text takes in GBK. ok is set on each path and must be looked at before the
// length, because after a failed conversion the length covers only the part that was converted.
size_t GbkLength(const std::string& utf8, bool& ok) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ok = false;
    return 0;
  }
  std::vector<char> in(utf8.begin(), utf8.end());
  // A UTF-8 character has at least one byte and a GBK character at most two, so twice the input
  // length is always enough room and the conversion cannot stop for lack of space.
  std::vector<char> out(utf8.size() * 2 + 8);
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  // iconv moves the pointers and counts down both sizes. Success needs no error and no input left
  // over; the length is then the capacity minus what is still free.
  ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
  iconv_close(cd);
  return out.size() - ol;
}

// ---------------------------------------------------------------------------
// the tests

TEST(ParamTables, EveryGetterOfTheRuleHasRecordsAndNoOtherGetterExists) {
  REQUIRE_DB();
  std::set<std::string> expected;
  for (int m : kInverterModels) {
    auto g = GettersOf(m);
    EXPECT_FALSE(g.empty()) << m;
    expected.insert(g.begin(), g.end());
  }
  for (int m : kServoModels) {
    auto g = GettersOf(m);
    EXPECT_FALSE(g.empty()) << m;
    expected.insert(g.begin(), g.end());
  }
  // 38 follows from the rule: models 100 to 107 and 200 reach 15 tables per language (4 for model
  // 100, 3 for 104, 2 for 103 and 1 for each other), the servo models reach 4, and 19 tables in
  // two languages make 38.
  EXPECT_EQ(expected.size(), 38u);
  std::set<std::string> present;
  for (const auto& [g, rows] : TheDb().ipara) present.insert(g);
  for (const auto& [g, rows] : TheDb().spara) present.insert(g);
  // Comparing the two sets finds both a table the rule asks for but the data lacks and a table in
  // the data that no model can reach.
  EXPECT_EQ(present, expected);
  for (const auto& g : expected) {
    // The name prefix alone does not tell the kinds apart, because model 200, an inverter, shares
    // GetParaInfo_ with servo models 1 and 2. The count before at() turns a missing table into
    // size 0 and a normal failure instead of an exception.
    const bool servo = g.find("Spara") != std::string::npos || g.find("VT31E") != std::string::npos ||
                       g.find("VN26") != std::string::npos;
    const size_t n = servo ? (TheDb().spara.count(g) ? TheDb().spara.at(g).size() : 0)
                           : (TheDb().ipara.count(g) ? TheDb().ipara.at(g).size() : 0);
    EXPECT_GE(n, 100u) << g;
    EXPECT_LE(n, 2048u) << g;
  }
  // the rule's examples
  EXPECT_EQ(SelectGetter(1, 100, 530, 6000, 0), "GetIparaInfo_QX71_520");
  // Same version as the next line but another second number: the pair shows the border at 5328
  // from both sides, and the two calls for model 104 below do so for 119 and 120.
  EXPECT_EQ(SelectGetter(1, 100, 533, 6000, 0), "GetIparaInfo_QX71");
  EXPECT_EQ(SelectGetter(1, 100, 533, 5327, 0), "GetIparaInfo_QX71_520");
  EXPECT_EQ(SelectGetter(1, 104, 119, 0, 0), "GetIparaInfo_RM44_114");
  EXPECT_EQ(SelectGetter(1, 104, 120, 0, 0), "GetIparaInfo_RM44");
  EXPECT_EQ(SelectGetter(1, 104, 112, 0, 1), "GetIparaInfo_RM44_EG_112");
  EXPECT_EQ(SelectGetter(0, 0, 111, 0, 1), "GetSparaInfo_EG_111");
  EXPECT_EQ(SelectGetter(0, 2, 0, 0, 1), "GetParaInfo_VN26_EG");
  EXPECT_EQ(SelectGetter(1, 100, 532, 5328, 2), "");
}

TEST(ParamTables, SlotsFollowTheListOrderAndCodesAreUnique) {
  REQUIRE_DB();
  // Generic in the row type, so the same rules hold for inverter and servo tables; both record
  // types need the members seq, slot and code for it.
  auto check = [](const std::string& g, const auto& rows) {
    std::set<std::string> codes;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& r = rows[i];
      EXPECT_EQ(r.seq, static_cast<int>(i)) << g;
      EXPECT_EQ(r.slot, r.seq) << g << " " << r.code;  // record k has slot k
      EXPECT_GE(r.slot, 0);
      EXPECT_LT(r.slot, 2048);
      // insert reports false when the code is already there. Uniqueness matters because FindI and
      // FindS return the first match and would never reach a second one.
      EXPECT_TRUE(codes.insert(r.code).second) << g << " repeats " << r.code;
    }
  };
  for (const auto& [g, rows] : TheDb().ipara) check(g, rows);
  for (const auto& [g, rows] : TheDb().spara) check(g, rows);
}

TEST(ParamTables, InverterRecordsHaveValidCodesGroupsDecimalsAndModes) {
  REQUIRE_DB();
  // Each language has its own four wordings, and a table may use only those of its language. The
  // English texts must be spelled exactly as here, since the twin test translates with the same
  // words.
  const std::set<std::string> ch = {"随时修改", "停机修改", "只读", "厂家修改"};
  const std::set<std::string> en = {"Anytime", "Stop to modify", "Read-only", "Factory-only"};
  for (const auto& [g, rows] : TheDb().ipara) {
    // Lower than any real pair, so the first record passes the order check. Pairs compare group
    // first, then number.
    std::pair<int, int> last{-1, -1};
    for (const auto& r : rows) {
      const int reg = InverterRegister(r.code);
      ASSERT_GE(reg, 0) << g << " " << r.code;
      const std::string grp = r.code.rfind("H0", 0) == 0 ? "H" : r.code.substr(1, 1);
      EXPECT_EQ(r.grp, grp) << g << " " << r.code;
      // H codes have 0x43 as the high byte of their register, which is no group digit, so they are
      // given group 16 and have to come after group F, which is 15.
      std::pair<int, int> ord = grp == "H" ? std::pair{16, reg & 0xFF} : std::pair{reg >> 8, reg & 0xFF};
      EXPECT_LT(last, ord) << g << " " << r.code << " breaks the code order";
      last = ord;
      EXPECT_TRUE(r.decimals == "0" || r.decimals == "1" || r.decimals == "2" || r.decimals == "3")
          << g << " " << r.code;
      EXPECT_GE(r.editor, 1);
      EXPECT_LE(r.editor, 6);
      EXPECT_TRUE((IsEnglish(g) ? en : ch).count(r.mode)) << g << " " << r.code << " " << r.mode;
      // Value and default must be the same text, so a table taken as it stands shows no parameter
      // as changed.
      EXPECT_EQ(r.value, r.def) << g << " " << r.code;
    }
  }
}

TEST(ParamTables, InverterLimitsDefaultsAndEditorKindsAgree) {
  REQUIRE_DB();
  // Width in bits per editor kind: kind 3 handles 13 bits, kind 4 ten and kind 5 four. The maximum
  // of such a record must stay below two to that power, so at most 8191, 1023 and 15.
  const std::map<int, int> maskBits = {{3, 13}, {4, 10}, {5, 4}};
  for (const auto& [g, rows] : TheDb().ipara) {
    for (const auto& r : rows) {
      SCOPED_TRACE(g + " " + r.code);
      auto mn = Number(r.minimum), mx = Number(r.maximum);
      // An assertion and not an expectation, because both values are dereferenced right after it;
      // a limit that is no plain number ends the test here.
      ASSERT_TRUE(mn && mx) << r.minimum << " " << r.maximum;
      EXPECT_LE(*mn, *mx);
      const auto v = InverterImageValue(r.def, r.decimals);
      if (!v) {
        EXPECT_EQ(r.editor, 1) << "only numeric parameters may lack a default";
        continue;
      }
      // the default converts to a 16-bit word whose list text is the default text
      // again, so a fresh project lists no parameter as changed
      ASSERT_GE(*v, 0);
      ASSERT_LE(*v, 65535);
      // A text can be in range and still fail here: "50" with one decimal converts to 500, which
      // prints as "50.0". The default has to be written with exactly the places its decimals ask
      // for.
      EXPECT_EQ(InverterValueText(static_cast<unsigned>(*v), r.decimals), r.def);
      auto d = Number(r.def);
      ASSERT_TRUE(d);
      EXPECT_LE(*mn, *d);
      EXPECT_LE(*d, *mx);
      if (r.editor == 1) {
        // The maximum in register steps has to fit 16 bits: 6553.5 with one decimal gives 65535,
        // which just fits. llround keeps a product that lands a hair below the whole number from
        // being cut to one less.
        const long double scale = std::pow(10.0L, r.decimals[0] - '0');
        EXPECT_LE(std::llround(*mx * scale), 65535) << "maximum does not fit the register";
        continue;
      }
      EXPECT_EQ(r.decimals, "0");
      const long long lo = LeadingInt(r.minimum), hi = LeadingInt(r.maximum);
      // Turning the number back into text rejects limits LeadingInt would quietly accept, such as
      // "01", "4 " or "2.0". The editors after this point work with whole numbers only.
      EXPECT_EQ(std::to_string(lo), r.minimum);
      EXPECT_EQ(std::to_string(hi), r.maximum);
      if (r.editor == 2) {
        EXPECT_LE(hi, 255) << "option values live in one byte";
        EXPECT_LE(lo, *v);
        EXPECT_LE(*v, hi);
      } else if (maskBits.count(r.editor)) {
        EXPECT_EQ(lo, 0);
        // The maximum serves as a bit mask. A default with a bit outside it fails even when it is
        // small: default 4 against mask 3 leaves 4 & ~3 = 4.
        EXPECT_LT(hi, 1LL << maskBits.at(r.editor));
        EXPECT_EQ(*v & ~hi, 0) << "default sets bits the editor does not handle";
      } else {
        EXPECT_EQ(r.editor, 6);
        EXPECT_EQ(lo, 0);
        // Kind 6 holds two hexadecimal digits, each with its own limit. A maximum of 17 is 0x11,
        // so either digit may be 0 or 1: 16 passes, while 2 fails although it is less than 17.
        EXPECT_LE(*v % 16, hi % 16);
        EXPECT_LE(*v / 16, hi / 16);
      }
    }
  }
}

TEST(ParamTables, ServoRecordsHaveRegistersSizesAndConvertibleDefaults) {
  REQUIRE_DB();
  const std::set<std::string> groups = {"FC", "Speed", "Torque", "Pos", "Ter", "Com", "Ass", "Motor", "HSC"};
  const std::set<std::string> ch = {"立即生效", "停机生效", "重新上电", "只读"};
  const std::set<std::string> en = {"Effective at once", "Effective after stop", "Effective after power-on",
                                    "read only"};
  for (const auto& [g, rows] : TheDb().spara) {
    const std::string base = ChineseTwin(g);
    // The table name is all there is to tell the model by, and the model decides how a
    // four-parameter word is written. Names without either mark belong to model 0.
    const int model = base.find("VT31E") != std::string::npos ? 1 : base.find("VN26") != std::string::npos ? 2 : 0;
    std::map<int, std::string> used;
    for (const auto& r : rows) {
      SCOPED_TRACE(g + " " + r.code);
      EXPECT_EQ(r.reg, ServoRegister(r.code));
      EXPECT_TRUE(groups.count(r.grp));
      EXPECT_TRUE(r.size == 2 || r.size == 4);
      EXPECT_TRUE(r.int3 == 0 || r.int3 == 1);
      EXPECT_TRUE((IsEnglish(g) ? en : ch).count(r.mode)) << r.mode;
      // A 4-byte record claims its register and the next one, so a parameter sitting on the high
      // word of its neighbour is reported. Po344, for instance, takes 344 and 345.
      for (int k = 0; k < (r.size == 4 ? 2 : 1); ++k)
        EXPECT_TRUE(used.emplace(r.reg + k, r.code).second) << "register " << r.reg + k << " taken twice";
      // the copy stick names the register by the same code and keeps it in an image
      EXPECT_EQ(StickServoCode(r.reg), r.code);
      EXPECT_FALSE(r.reg >= 900 && r.reg < 1000);
      EXPECT_LT(r.reg, 1200);
      const auto v = ServoImageValue(r, model);
      if (!v) continue;
      // The default must already be written the way the list writes it, blanks and leading zeros
      // included, or an untouched parameter would look edited.
      EXPECT_EQ(ServoValueText(r, *v, model), r.def) << "default is not in the list's own form";
      // For packed records the minimum is the marker text and not a number, so the range checks
      // below do not apply; such a record is always one word.
      if (IsTwo(r.minimum) || IsFour(r.minimum)) {
        EXPECT_EQ(r.size, 2);
        continue;
      }
      long long lo = LeadingInt(r.minimum), hi = LeadingInt(r.maximum);
      // A signed 16-bit record may have its negative minimum written as the unsigned word: 33536
      // stands for 33536 - 65536 = -32000. Without this step the minimum would be above the
      // default and the maximum.
      if (r.size == 2 && r.int3 == 1 && lo > 0x7FFF) lo -= 65536;
      const long long dv = LeadingInt(r.def);
      EXPECT_LE(lo, dv);
      EXPECT_LE(dv, hi);
      EXPECT_LE(lo, hi);
      // A 2-byte range may reach down to the signed limit or up to the unsigned one. 4-byte
      // records are not held to these bounds.
      if (r.size == 2) {
        EXPECT_GE(lo, -32768);
        EXPECT_LE(hi, 65535);
        if (lo < 0) { EXPECT_EQ(r.int3, 1) << "a negative range needs the signed flag"; }
      }
    }
  }
}

TEST(ParamTables, TextsFitTheRecordWidthsInCodePage936) {
  REQUIRE_DB();
  // Compares strictly, so a field of width 20 takes at most 19 bytes. A Chinese character takes
  // two bytes in GBK, which makes nine of them the longest purely Chinese text for that width.
  auto fits = [](const std::string& where, const std::string& t, size_t width) {
    bool ok = true;
    const size_t n = GbkLength(t, ok);
    EXPECT_TRUE(ok) << where << ": " << t << " is not encodable in GBK";
    EXPECT_LT(n, width) << where << ": " << t;
  };
  for (const auto& [g, rows] : TheDb().ipara)
    for (const auto& r : rows) {
      const std::string w = g + " " + r.code;
      fits(w, r.code, 20);
      fits(w, r.name, 100);
      fits(w, r.value, 40);
      fits(w, r.minimum, 100);
      fits(w, r.maximum, 40);
      fits(w, r.def, 40);
      fits(w, r.decimals, 20);
      fits(w, r.unit, 20);
      fits(w, r.mode, 100);
      fits(w, r.grp, 20);
    }
  // Servo records have narrower fields than inverter records in two places: minimum and mode are
  // held to 40 here, not 100. A text that fits one kind of table need not fit the other.
  for (const auto& [g, rows] : TheDb().spara)
    for (const auto& r : rows) {
      const std::string w = g + " " + r.code;
      fits(w, r.code, 20);
      fits(w, r.name, 100);
      fits(w, r.text3, 40);
      fits(w, r.unit, 20);
      fits(w, r.ctrlmode, 20);
      fits(w, r.minimum, 40);
      fits(w, r.maximum, 40);
      fits(w, r.def, 40);
      fits(w, r.mode, 40);
      fits(w, r.grp, 20);
    }
}

TEST(ParamTables, EnglishTwinsMatchTheirChineseTablesRecordForRecord) {
  REQUIRE_DB();
  // Translation of the mode texts. It is read with at(), so a Chinese mode missing from the map
  // throws and fails the test instead of comparing against an empty text.
  const std::map<std::string, std::string> imode = {{"随时修改", "Anytime"}, {"停机修改", "Stop to modify"},
                                                    {"只读", "Read-only"}, {"厂家修改", "Factory-only"}};
  const std::map<std::string, std::string> smode = {{"立即生效", "Effective at once"},
                                                    {"停机生效", "Effective after stop"},
                                                    {"重新上电", "Effective after power-on"},
                                                    {"只读", "read only"}};
  // Counts the English tables compared, so the test cannot pass by finding none. 15 inverter and 4
  // servo tables make the 19 expected at the end.
  int pairs = 0;
  for (const auto& [g, rows] : TheDb().ipara) {
    if (!IsEnglish(g)) continue;
    const auto& zh = TheDb().ipara.at(ChineseTwin(g));
    // Equal sizes are asserted first, because the loop walks both tables with one index and would
    // read past the end of the shorter one.
    ASSERT_EQ(rows.size(), zh.size()) << g;
    ++pairs;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto &e = rows[i], &c = zh[i];
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.minimum, c.minimum);
      EXPECT_EQ(e.maximum, c.maximum);
      EXPECT_EQ(e.decimals, c.decimals);
      EXPECT_EQ(e.unit, c.unit);
      EXPECT_EQ(e.grp, c.grp);
      EXPECT_EQ(e.editor, c.editor);
      EXPECT_EQ(e.mode, imode.at(c.mode));
      // Compares two yes-or-no answers: a record is reserved in both languages or in neither.
      // Other names are free to differ, being translations.
      EXPECT_EQ(c.name == "保留", e.name == "Reserved") << e.code;
      // The one default that may differ is the text for "depends on the model", for which either
      // English wording will do. Numbers must match character for character.
      if (c.def == "根据机型") { EXPECT_TRUE(IsNoValueInverter(e.def) && e.def != c.def) << e.code; }
      else { EXPECT_EQ(e.def, c.def); }
    }
  }
  // Registers, sizes and the signed flag must agree as well, since both languages describe the
  // same drive. Of the limits only the marker texts in minimum are translated.
  for (const auto& [g, rows] : TheDb().spara) {
    if (!IsEnglish(g)) continue;
    const auto& zh = TheDb().spara.at(ChineseTwin(g));
    ASSERT_EQ(rows.size(), zh.size()) << g;
    ++pairs;
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto &e = rows[i], &c = zh[i];
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.reg, c.reg);
      EXPECT_EQ(e.size, c.size);
      EXPECT_EQ(e.int3, c.int3);
      EXPECT_EQ(e.def, c.def);
      EXPECT_EQ(e.maximum, c.maximum);
      EXPECT_EQ(e.mode, smode.at(c.mode));
      if (c.minimum == "两参数") { EXPECT_EQ(e.minimum, "Two-parameter"); }
      else if (c.minimum == "四参数") { EXPECT_EQ(e.minimum, "Four-parameter"); }
      else { EXPECT_EQ(e.minimum, c.minimum); }
    }
  }
  EXPECT_EQ(pairs, 19);
}

// Special texts and modes the list rules act on must occur, so each rule can
// be exercised with the sample data.
TEST(ParamTables, SpecialTextsAndModesOccur) {
  REQUIRE_DB();
  // Counts by text. Reading a key nobody counted creates it with 0, so a text that is missing
  // fails as an ordinary expectation and is named in the message.
  std::map<std::string, int> seen;
  for (const auto& [g, rows] : TheDb().ipara)
    for (const auto& r : rows) {
      if (IsNoValueInverter(r.def)) ++seen[r.def];
      if (r.name == "保留" || r.name == "Reserved") ++seen["reserved"];
      if (r.grp == "D") ++seen["group D"];
      if (r.grp == "H") ++seen["group H"];
      ++seen[r.mode];
      ++seen["editor " + std::to_string(r.editor)];
    }
  for (const char* k : {"根据机型", "Subject to inverter model", "subject to model", "reserved", "group D",
                        "group H", "只读", "Read-only", "厂家修改", "Factory-only", "editor 1", "editor 2",
                        "editor 3", "editor 4", "editor 5", "editor 6"})
    EXPECT_GT(seen[k], 0) << k;
  std::map<std::string, int> sseen;
  for (const auto& [g, rows] : TheDb().spara)
    for (const auto& r : rows) {
      if (IsNoValueServo(r.def)) ++sseen["no value"];
      ++sseen[r.minimum];
      ++sseen[r.mode];
      if (r.size == 4) ++sseen["32-bit"];
      if (r.int3) ++sseen["signed"];
      // This is the case the range checks convert by subtracting 65536. Requiring one such record
      // keeps that branch from going untested.
      if (r.int3 && r.size == 2 && LeadingInt(r.minimum) > 0x7FFF) ++sseen["negative minimum in unsigned form"];
    }
  for (const char* k : {"no value", "两参数", "四参数", "Two-parameter", "Four-parameter", "只读", "read only",
                        "32-bit", "signed", "negative minimum in unsigned form"})
    EXPECT_GT(sseen[k], 0) << k;
}

// ---------------------------------------------------------------------------
// what the setting pages read and write, by the models whose project tree
// offers the page

const std::vector<int> kGen = {100, 101, 102, 103, 104, 107};      // inverter setting pages
// Without model 107, which the general inverter pages do include.
const std::vector<int> kLoops = {100, 101, 102, 103, 104};         // speed loop and torque pages
const std::vector<int> kPanel = {100, 101, 102, 103, 104, 107, 200};  // control panel

// editor: 0 any, 1 numeric, 2 option list
struct IReq {
  // A null limit, decimals -1 and editor 0 each mean "not checked". A code may have several rows
  // with different models where the models disagree: F706 runs from 100 to 150 on 101 and 102, and
  // from 120 to 190 on 100, 103, 104 and 107.
  std::vector<int> models;
  const char* code;
  int decimals;  // -1: any
  const char* minimum;
  const char* maximum;
  int editor;
};

std::vector<IReq> InverterPageRequirements() {
  // Limits are given as numbers in text form and compared by value, so "0" here also matches
  // "0.00" in a table. For a run of alike codes the list often names just the first and last, as
  // with F504 and F518 or F557 and F564.
  std::vector<IReq> v = {
      // protection pages
      {kGen, "F704", 0, "50", "100", 1}, {kGen, "F705", 0, "50", "100", 1},
      {{101, 102}, "F706", 0, "100", "150", 1}, {{100, 103, 104, 107}, "F706", 0, "120", "190", 1},
      {kGen, "F707", 0, "20", "100", 1}, {{101}, "F728", 1, "0.1", "60.0", 1},
      {{100, 102, 103, 104}, "F728", 0, "1", "60", 1}, {kGen, "F730", 1, "0.1", "60.0", 1},
      {kGen, "F745", 0, "0", "100", 1}, {kGen, "F701", 1, "0", "60.0", 1}, {kGen, "F755", 1, "0", "60.0", 1},
      {kGen, "F754", 0, "0", "200", 1}, {kGen, "F738", 2, "0.50", "3.00", 1}, {kGen, "F729", 0, "1", "3000", 1},
      {kGen, "F742", 0, "1", "100", 1}, {kGen, "F732", 0, nullptr, nullptr, 1},
      {kGen, "F724", 0, "0", "1", 2}, {kGen, "F727", 0, "0", "1", 2}, {kGen, "F747", 0, "0", "1", 2},
      {kGen, "F726", 0, "0", "1", 2}, {kGen, "F700", 0, "0", "1", 2}, {kGen, "F760", 0, "0", "1", 2},
      {kGen, "F737", 0, "0", "1", 2}, {kGen, "F741", 0, "0", "4", 2},
      // speed loop
      {{101}, "F813", 2, "0.00", "20.00", 1}, {{101}, "F815", 2, "0.00", "20.00", 1},
      {{100, 102, 103, 104}, "F813", 0, "1", "100", 1}, {{100, 102, 103, 104}, "F815", 0, "1", "100", 1},
      {kLoops, "F814", 2, "0.01", "10.00", 1}, {kLoops, "F816", 2, "0.01", "10.00", 1},
      {kLoops, "F817", 2, nullptr, nullptr, 1}, {kLoops, "F818", 2, nullptr, nullptr, 1},
      {{200}, "F809", 2, "0.01", "99.99", 1}, {{200}, "F812", 0, "1", "200", 1},
      {{200}, "F813", 2, "0.01", "50.00", 1}, {{200}, "F814", 2, "0.01", "10.00", 1},
      // torque pages
      {kLoops, "FC06", 0, "0", nullptr, 2}, {kLoops, "FC07", 3, "0", "3.000", 1},
      {kLoops, "FC09", 1, "0", "300.0", 1}, {kLoops, "FC14", 0, "0", nullptr, 2},
      {kLoops, "FC15", 3, "0", "0.500", 1}, {kLoops, "FC16", 1, "0", "100.0", 1},
      {kLoops, "FC17", 1, "0", "50.0", 1}, {kLoops, "FC28", 0, "0", nullptr, 2},
      {kLoops, "FC29", 3, "0", "3.000", 1}, {kLoops, "FC30", 1, "0", "300.0", 1},
      {kLoops, "FC33", 0, "0", nullptr, 2}, {kLoops, "FC34", 3, "0", "3.000", 1},
      {kLoops, "FC35", 1, "0", "300.0", 1}, {{200}, "FA23", 2, "0.00", "3.50", 1},
      {{200}, "F212", 0, "0", "3", 0},
      // analog inputs and outputs
      {kGen, "F400", 2, "0", "10.00", 1}, {kGen, "F402", 2, "0", "10.00", 1},
      {kGen, "F401", -1, "0", "2.00", 1}, {kGen, "F403", -1, nullptr, "2.00", 1},
      {{100, 101, 102, 103, 104}, "F404", 1, "0.0", "10.0", 1}, {{107}, "F404", 2, "0", "10", 1},
      {kGen, "F405", 2, "0.01", "10.00", 1}, {kGen, "F406", 2, "0", "10.00", 1},
      {kGen, "F407", -1, "0", "2.00", 1}, {kGen, "F408", 2, "0", "10.00", 1},
      {kGen, "F409", -1, nullptr, "2.00", 1}, {kGen, "F410", 1, "0.0", "10.0", 1},
      {kGen, "F411", 2, "0.01", "10.00", 1}, {kGen, "F412", 2, "0", "10.00", 1},
      {kGen, "F413", -1, "0", nullptr, 1}, {kGen, "F414", 2, "0", "10.00", 1},
      {kGen, "F415", -1, nullptr, "2.00", 1}, {kGen, "F416", 1, "0.0", "10.0", 1},
      {kGen, "F417", 2, "0.01", "10.00", 1}, {kGen, "F331", 0, nullptr, nullptr, 1},
      {kGen, "F332", 0, nullptr, nullptr, 1}, {kGen, "F333", 0, nullptr, nullptr, 1},
      {kGen, "F423", 0, "0", "2", 2}, {kGen, "F424", 2, "0", nullptr, 1}, {kGen, "F425", 2, nullptr, nullptr, 1},
      {kGen, "F426", 0, "0", "120", 1}, {kGen, "F427", 0, "0", "1", 2}, {kGen, "F428", 2, "0", nullptr, 1},
      {kGen, "F429", 2, nullptr, nullptr, 1}, {kGen, "F430", 0, "0", "120", 1}, {kGen, "F431", 0, "0", nullptr, 2},
      {kGen, "F432", 0, "0", nullptr, 2},
      // digital terminals
      {kGen, "F300", 0, "0", nullptr, 2}, {kGen, "F301", 0, "0", nullptr, 2}, {kGen, "F302", 0, "0", nullptr, 2},
      {{100, 107}, "FF00", 0, "0", nullptr, 2}, {{100, 107}, "FF01", 0, "0", nullptr, 2},
      {{100, 107}, "FF05", 0, "0", nullptr, 2}, {{100, 107}, "FF08", 0, "0", nullptr, 2},
      // acceleration, stop mode, braking
      {kGen, "F114", 1, "0.1", "3000.0", 1}, {kGen, "F115", 1, "0.1", "3000.0", 1},
      {kGen, "F116", 1, "0.1", "3000.0", 1}, {kGen, "F117", 1, "0.1", "3000.0", 1},
      {kGen, "F119", 0, "0", nullptr, 2}, {kGen, "F304", 1, "2.0", "50.0", 1}, {kGen, "F305", 1, "2.0", "50.0", 1},
      {kGen, "F306", 0, "0", "1", 2}, {kGen, "F209", 0, "0", nullptr, 2}, {kGen, "F600", 0, "0", "3", 2},
      {kGen, "F601", 2, "0.20", "50.00", 1}, {{100, 101, 102, 103, 104}, "F603", 0, "0", "100", 1},
      {{107}, "F603", 0, "0", "15", 1}, {kGen, "F605", 2, "0.00", "30.00", 1},
      {kGen, "F656", 2, "0.00", "30.00", 1},
      // multi-step speed
      {kGen, "F203", 0, "0", nullptr, 2}, {kGen, "F500", 0, "0", "2", 2}, {kGen, "F501", 0, "2", "8", 1},
      {kGen, "F502", 0, "0", "9999", 1}, {kGen, "F503", 0, "0", "1", 2}, {kGen, "F504", 2, nullptr, nullptr, 1},
      {kGen, "F518", 2, nullptr, nullptr, 1}, {kGen, "F519", 1, "0.1", "3000", 1},
      {kGen, "F548", 1, "0.1", "3000", 1}, {kGen, "F549", 0, "0", "1", 2}, {kGen, "F556", 0, "0", "1", 2},
      {kGen, "F573", 0, "0", "1", 2}, {kGen, "F579", 0, "0", "1", 2}, {kGen, "F557", 1, "0.1", "3000", 1},
      {kGen, "F564", 1, "0.1", "3000", 1}, {kGen, "F565", 1, "0", "3000", 1}, {kGen, "F572", 1, "0", "3000", 1},
      // start parameters
      {kGen, "F111", 2, nullptr, "650.0", 1}, {kGen, "F112", 2, "0.00", nullptr, 1},
      {kGen, "F113", 2, nullptr, nullptr, 1}, {kGen, "F118", 2, "15.00", "650.0", 1},
      {kGen, "F109", 2, "0.0", "10.00", 1}, {kGen, "F110", 1, "0.0", "999.9", 1},
      {kGen, "F615", 0, "1", "100", 1}, {kGen, "F641", 0, "0", "100", 1},
      {{100, 101, 102, 103, 104}, "F602", 0, "0", "250", 1}, {{107}, "F602", 0, "0", "15", 1},
      {kGen, "F604", 2, "0", "30.00", 1}, {kGen, "F138", 0, "1", "20", 1}, {kGen, "F141", 0, "0", "30", 1},
      {kGen, "F140", 2, "0.00", nullptr, 1}, {kGen, "F150", 2, nullptr, nullptr, 1},
      {kGen, "F143", 0, "0", "100", 1}, {kGen, "F151", 0, "0", "100", 1}, {kGen, "F613", 0, "0", "2", 2},
      {kGen, "F614", 0, "0", "2", 2}, {kGen, "F137", 0, "0", nullptr, 2}, {kGen, "F139", 0, "1", "6", 2},
      // command and frequency source
      {kGen, "F200", 0, "0", "4", 2}, {kGen, "F201", 0, "0", "4", 2}, {kGen, "F202", 0, "0", nullptr, 2},
      {kGen, "F208", 0, "0", "5", 2}, {kGen, "F124", 2, nullptr, nullptr, 1},
      {kGen, "F125", 1, "0.1", "3000", 1}, {kGen, "F126", 1, "0.1", "3000", 1},
      {kGen, "F207", 0, "0", nullptr, 2}, {kGen, "F204", 0, "0", nullptr, 2}, {kGen, "F205", 0, "0", "1", 2},
      {{100, 101, 102, 103, 104}, "F206", 0, "0", "100", 1}, {{107}, "F206", 0, "0", "150", 1},
      // control panel
      {kPanel, "F113", 2, nullptr, nullptr, 1}, {kPanel, "F111", 2, nullptr, nullptr, 1},
      {kPanel, "F112", 2, nullptr, nullptr, 1}, {kPanel, "F124", 2, nullptr, nullptr, 1},
      {{200}, "F114", 3, "0.001", "32.000", 1}, {{200}, "F115", 3, "0.001", "32.000", 1},
      {{200}, "F125", 3, "0.001", "32.000", 1}, {{200}, "F126", 3, "0.001", "32.000", 1},
      {kPanel, "F200", 0, nullptr, nullptr, 2}, {kPanel, "F201", 0, nullptr, nullptr, 2},
      {kPanel, "F202", 0, nullptr, nullptr, 2}, {kPanel, "F229", 0, nullptr, nullptr, 1},
      // motor pages
      {kGen, "F106", 0, "0", nullptr, 2}, {kGen, "F800", 0, "0", "2", 2},
      {kGen, "F801", 1, "0.1", "1000.0", 1}, {kGen, "F802", 0, "1", "1300", 1},
      {kGen, "F803", 1, "0.2", "6553.5", 1}, {kGen, "F805", 0, "1", "30000", 1},
      {kGen, "F810", 2, "1.00", "650.00", 1}, {{100, 101, 103, 104, 107}, "F806", 3, "0.001", "65.53", 1},
      {{100, 101, 103, 104, 107}, "F807", 3, "0.001", "65.53", 1},
      {{100, 101, 103, 104, 107}, "F808", 2, "0.01", "655.3", 1},
      {{100, 101, 103, 104, 107}, "F809", 1, "0.1", "6553", 1}, {{102}, "F806", 1, "0.1", "6553", 1},
      {{102}, "F807", 1, "0.1", "6553", 1}, {{102}, "F808", 3, "0.001", "65.53", 1},
      {{102}, "F809", 2, "0.01", "655.3", 1}, {kGen, "F844", 1, "0.1", nullptr, 1},
      {kGen, "F870", 1, "0.1", "999.9", 1}, {kGen, "F871", 2, "0.01", "655.3", 1},
      {kGen, "F872", 2, "0.01", "655.3", 1}, {kGen, "F873", 3, "0.001", "65.53", 1},
      {{100}, "FE00", 0, "0", "50", 6}, {{100}, "FE01", 1, "0.1", "1000.0", 1}, {{100}, "FE02", 0, "1", "1300", 1},
      {{100}, "FE03", 1, "0.2", "6553.5", 1}, {{100}, "FE05", 0, "1", "30000", 1},
      {{100}, "FE06", 3, "0.001", "65.53", 1}, {{100}, "FE08", 2, "0.01", "655.3", 1},
      {{100}, "FE09", 1, "0.1", "6553", 1}, {{100}, "FE10", 2, "1.00", "650.00", 1},
      {{100}, "FE11", 1, "0.1", nullptr, 1}, {{100}, "FE70", 1, "0.1", "999.9", 1},
      {{100}, "FE73", 3, "0.001", "65.53", 1}, {{100}, "F851", 0, "1", "9999", 1},
      {{100}, "F854", 0, "0", "1", 2}, {{100}, "FE51", 0, "1", "9999", 1}, {{100}, "FE54", 0, "0", "1", 0},
      // model 106: field weakening and torque input curves
      {{106}, "FB01", 2, "0.00", "3.00", 1}, {{106}, "FB29", 2, "0.00", "3.00", 1},
      {{106}, "FB31", 2, "0.00", "8.00", 1}, {{106}, "FB59", 2, "0.00", "8.00", 1},
      {{106}, "FB61", 2, "0.00", "8.00", 1}, {{106}, "FB89", 2, "0.00", "8.00", 1},
      {{106}, "F400", 2, "0.00", "10.00", 1}, {{106}, "F401", 2, "0.00", "1.00", 1},
      {{106}, "F403", 2, "0.00", "1.00", 1}, {{106}, "F404", 1, "0.0", "10.0", 1},
      {{106}, "F405", 2, "0.01", "4.99", 1}, {{106}, "F411", 2, "0.01", "4.99", 1},
      {{106}, "F460", 0, "0", nullptr, 2}, {{106}, "F461", 0, "0", nullptr, 2},
      {{106}, "F462", 2, "0.00", "10.00", 1}, {{106}, "F463", 2, "0.00", "1.00", 1},
      {{106}, "F473", 2, "0.00", "1.00", 1},
      // model 200: identification and pressure control
      {{200}, "F801", 1, "0.4", "315.0", 1}, {{200}, "F802", 0, "220", "460", 1},
      {{200}, "F803", 1, "0.1", "6500.0", 1}, {{200}, "F804", 0, "2", "100", 1},
      {{200}, "F805", 0, "1", "4000", 1}, {{200}, "F806", 0, "1", "4000", 1},
      {{200}, "F810", 2, "1.00", "600.00", 1}, {{200}, "FB42", 0, "1", "20", 1},
      {{200}, "F815", 2, "0.00", "650.00", 1}, {{200}, "F816", 0, "0", "9999", 1},
      {{200}, "F817", 0, "0", "100", 1}, {{200}, "F907", 2, "0.00", "650.00", 1},
      {{200}, "F910", 3, "0.001", "65.000", 1}, {{200}, "F704", 0, "0", "1", 2},
      {{200}, "F800", 0, nullptr, nullptr, 0}, {{200}, "F760", 0, "0", "100", 1},
      {{200}, "F735", 0, "0", "9999", 1}, {{200}, "F740", 0, "0", "9999", 1}, {{200}, "F746", 0, "0", "9999", 1},
      // identification, version and alarm registers
      {{100, 101, 102, 103, 104, 105, 106, 107}, "F103", -1, nullptr, nullptr, 1},
      {{100, 101, 102, 103, 104, 105, 106, 107}, "F104", 0, nullptr, nullptr, 1},
      {kPanel, "F105", 2, nullptr, nullptr, 1}, {kPanel, "F639", 0, nullptr, nullptr, 1},
      {{100, 102, 103, 104, 105, 106, 107}, "F770", 0, nullptr, nullptr, 1},
      {{100, 101, 102, 103, 104, 105, 106, 107}, "F708", 0, nullptr, nullptr, 1},
      {{100, 101, 102, 103, 104, 105, 106, 107}, "F723", 0, nullptr, nullptr, 1},
      {{106}, "F771", 0, nullptr, nullptr, 1}, {{106}, "F793", 0, nullptr, nullptr, 1},
      {{200}, "F748", 0, nullptr, nullptr, 1},
      {{100, 101, 102, 103, 104, 105, 106, 107}, "F153", 0, "800", "16000", 1},
  };
  return v;
}

// Returns the first match, or null when the code is missing. The pointer leads into the vector
// passed in, so that vector must outlive it; callers pass rows of TheDb().
const IRec* FindI(const std::vector<IRec>& rows, const std::string& code) {
  for (const auto& r : rows)
    if (r.code == code) return &r;
  return nullptr;
}

// The servo twin of FindI, with the same rule for the pointer. Codes are compared exactly,
// including the dash in So- codes.
const SRec* FindS(const std::vector<SRec>& rows, const std::string& code) {
  for (const auto& r : rows)
    if (r.code == code) return &r;
  return nullptr;
}

// Compares values and not spelling, so "3000" equals "3000.0". If either text is no plain number
// the answer is false, and a broken limit cannot pass as equal.
bool SameNumber(const std::string& a, const std::string& b) {
  auto x = Number(a), y = Number(b);
  return x && y && std::fabs(static_cast<double>(*x - *y)) < 1e-9;
}

TEST(ParamTables, InverterSettingPageCodesExistWithThePagesRanges) {
  REQUIRE_DB();
  int checked = 0;
  for (const auto& q : InverterPageRequirements()) {
    // Each requirement is checked in every table the model can get, over versions and languages,
    // because a page does not change its range with the firmware of the drive.
    for (int m : q.models)
      for (const auto& g : GettersOf(m)) {
        ASSERT_TRUE(TheDb().ipara.count(g)) << g;
        const IRec* r = FindI(TheDb().ipara.at(g), q.code);
        // Ends the whole test at the first missing code, since r is dereferenced below; wrong
        // limits, by contrast, are all collected in one run.
        ASSERT_NE(r, nullptr) << g << " lacks " << q.code;
        SCOPED_TRACE(g + " " + q.code);
        if (q.decimals >= 0) { EXPECT_EQ(r->decimals, std::to_string(q.decimals)); }
        if (q.minimum) { EXPECT_TRUE(SameNumber(r->minimum, q.minimum)) << r->minimum << " vs " << q.minimum; }
        if (q.maximum) { EXPECT_TRUE(SameNumber(r->maximum, q.maximum)) << r->maximum << " vs " << q.maximum; }
        if (q.editor) { EXPECT_EQ(r->editor, q.editor); }
        ++checked;
      }
  }
  // The requirements name only the two ends, F504 and F518. Here all fifteen codes of the run are
  // looked up, as a gap in the middle would go unnoticed otherwise.
  for (int m : kGen)
    for (const auto& g : GettersOf(m))
      for (int c = 504; c <= 518; ++c) {
        const IRec* r = FindI(TheDb().ipara.at(g), "F" + std::to_string(c));
        ASSERT_NE(r, nullptr) << g << " F" << c;
        EXPECT_EQ(r->decimals, "2");
        EXPECT_EQ(r->editor, 1);
      }
  // A lower bound on the comparisons made, so the test fails if the lists or GettersOf come back
  // nearly empty.
  EXPECT_GT(checked, 1500);
}

// The analog-input scale follows the second version number: tables served to
// firmware 5320 and later (and model 107) hold the setting points with three
// decimals, older ones with two.
TEST(ParamTables, AnalogSettingDecimalsFollowTheFirmwareOfTheTable) {
  REQUIRE_DB();
  struct Case {
    const char* getter;
    const char* code;
    const char* decimals;
  };
  // Tables are named directly, as the point is how tables of one model differ: F401 has three
  // decimals in the plain QX71 table and two in its _520 one. The table of model 107 is mixed,
  // with three decimals for F401 and F403 but two for F407.
  const Case cases[] = {
      {"GetIparaInfo_QX71", "F401", "3"},     {"GetIparaInfo_QX71", "F409", "3"},
      {"GetIparaInfo_QX71_EG", "F415", "3"},  {"GetIparaInfo_QX71_520", "F401", "2"},
      {"GetIparaInfo_QX71_516", "F407", "2"}, {"GetIparaInfo_QX71_EG_517", "F403", "2"},
      {"GetIparaInfo_QA2", "F401", "3"},      {"GetIparaInfo_QA2", "F403", "3"},
      {"GetIparaInfo_QA2", "F407", "2"},      {"GetIparaInfo_QB4L", "F401", "2"},
      {"GetIparaInfo_RW18_114", "F413", "2"},
  };
  for (const auto& c : cases) {
    const IRec* r = FindI(TheDb().ipara.at(c.getter), c.code);
    ASSERT_NE(r, nullptr) << c.getter << " " << c.code;
    EXPECT_EQ(r->decimals, c.decimals) << c.getter << " " << c.code;
  }
}

// Codes whose limits the list editor takes from other parameters: the edited
// code and the codes it reads are numeric parameters of the table.
TEST(ParamTables, LinkedRangeRulesFindTheirCodes) {
  REQUIRE_DB();
  // In each group the first code is the one being edited and the others supply its limits:
  // {"F124", "F112", "F111"} means F124 is bounded by F112 and F111. A group of one code, such as
  // F153, only requires that the code exists and is numeric.
  const std::vector<std::vector<const char*>> general = {
      {"F111", "F113"}, {"F112", "F113"}, {"F124", "F112", "F111"}, {"F240", "F112", "F111"},
      {"F252", "F112", "F111"}, {"F275", "F112", "F111"}, {"F307", "F112", "F111"}, {"F308", "F112", "F111"},
      {"F140", "F142"}, {"F142", "F140", "F144"}, {"F150", "F148", "F118"}, {"F155", "F111"},
      {"F242", "F243", "F111"}, {"F243", "F112", "F242"}, {"F400", "F402"}, {"F403", "F401"},
      {"F409", "F407"}, {"F413", "F415"}, {"F424", "F425"}, {"F425", "F424", "F111"},
      {"F428", "F429"}, {"F429", "F428", "F111"}, {"F440", "F442"}, {"F443", "F441"}, {"F446", "F442"},
      {"F462", "F400", "F464"}, {"F466", "F464", "F402"}, {"F468", "F406", "F470"}, {"F472", "F470", "F408"},
      {"F478", "F113", "F111"}, {"F504", "F112", "F111"}, {"F518", "F112", "F111"}, {"F660", "F661"},
      {"F673", "F674"}, {"F817", "F818"}, {"F818", "F817", "F111"}, {"F844", "F803"},
      {"FA03", "FA04", "FA50"}, {"FA04", "FA05", "FA03"}, {"FA05", "FA04"}, {"FA09", "F112", "F111"},
      {"FA12", "FA09", "F111"}, {"FA42", "FA09", "FA43"}, {"FA43", "FA42", "FA03"}, {"FA51", "FA52", "FA49"},
      {"FA52", "FA51"}, {"FA55", "FA05"}, {"FA60", "F112", "F111"}, {"FC50", "FC51"},
      {"FC51", "FC50", "F111"}, {"F153"}, {"F732"}};
  // Model 200 has its own set. Here F113 is bounded by F112 and F111, a rule the general set does
  // not have.
  const std::vector<std::vector<const char*>> m200 = {
      {"F111", "F113"}, {"F112", "F113"}, {"F113", "F112", "F111"}, {"F400", "F402"}, {"F402", "F400"},
      {"F406", "F408"}, {"F412", "F414"}, {"F424", "F425"}, {"F425", "F424", "F111"}, {"F428", "F429"},
      {"F429", "F428", "F111"}};
  // Model 106 likewise has its own, shorter set and is left out of the general loop below.
  const std::vector<std::vector<const char*>> m106 = {
      {"F111", "F113"}, {"F113", "F112", "F111"}, {"F751", "F734"}, {"F752", "F745"}, {"F827", "F810"},
      {"F844", "F803"}};
  // With the last argument true, FA49 is not looked up as a source and the rule that edits FA51 is
  // passed over, except on model 104. FA51 itself must still exist on the other models, because it
  // is the source for FA52.
  auto check = [](int model, const std::vector<std::vector<const char*>>& rules, bool skipPressureFor) {
    for (const auto& g : GettersOf(model))
      for (const auto& rule : rules) {
        // The lookup may give null for a rule that is then skipped, so the null check stands after
        // the skip and not before it.
        const IRec* r = FindI(TheDb().ipara.at(g), rule[0]);
        // FA49 only exists with the pressure parameters of model 104
        if (skipPressureFor && std::string(rule[0]) == "FA51" && model != 104) continue;
        ASSERT_NE(r, nullptr) << g << " " << rule[0];
        EXPECT_EQ(r->editor, 1) << g << " " << rule[0];
        for (size_t i = 1; i < rule.size(); ++i) {
          if (skipPressureFor && std::string(rule[i]) == "FA49" && model != 104) continue;
          EXPECT_NE(FindI(TheDb().ipara.at(g), rule[i]), nullptr) << g << " " << rule[i];
        }
      }
  };
  // The models that share the general rules; 106 and 200 follow with their own sets and without
  // the exception for the pressure codes.
  for (int m : {100, 101, 102, 103, 104, 105, 107}) check(m, general, true);
  check(200, m200, false);
  check(106, m106, false);
}

// Option lists: the record's limits are the list editor's entry for the model.
TEST(ParamTables, OptionParametersCarryTheEditorsListRange) {
  REQUIRE_DB();
  struct Case {
    int model;
    const char* code;
    int lo, hi;
  };
  // Limits differ by model for the same code: F106 runs from 0 to 6 on model 100 and from 0 to 9
  // on 106. Equal bounds, as 2 and 2 for F106 on model 105, describe a list with a single choice.
  const Case cases[] = {
      {100, "F106", 0, 6},  {105, "F106", 2, 2},  {106, "F106", 0, 9},  {101, "F107", 0, 1},
      {100, "F107", 0, 2},  {107, "F119", 0, 2},  {100, "F119", 0, 1},  {101, "F137", 0, 3},
      {107, "F137", 0, 2},  {100, "F139", 1, 6},  {100, "F160", 0, 22}, {101, "F160", 0, 1},
      {106, "F200", 0, 1},  {101, "F202", 0, 2},  {100, "F202", 0, 4},  {106, "F203", 0, 6},
      {100, "F207", 0, 8},  {104, "F207", 0, 6},  {105, "F209", 0, 1},  {101, "F300", 0, 40},
      {105, "F300", 0, 23}, {106, "F316", 0, 16}, {105, "F323", 0, 35}, {106, "F314", 1, 2},
      {105, "F541", 0, 35}, {104, "F431", 0, 15}, {101, "F432", 0, 8},  {106, "F460", 0, 3},
      {105, "F500", 0, 4},  {107, "F607", 0, 1},  {103, "F643", 0, 3},  {104, "F644", 0, 2},
      {100, "F644", 0, 6},  {104, "F645", 0, 33}, {100, "F725", 1, 2},  {106, "F725", 0, 1},
      {100, "F901", 1, 3},  {104, "F913", 0, 2},  {103, "F917", 0, 3},  {101, "FA02", 1, 2},
      {107, "FA00", 0, 0},  {100, "FA34", 0, 3},  {106, "FB00", 0, 5},  {101, "FC06", 0, 4},
      {106, "FC06", 0, 2},  {103, "FC24", 0, 2},  {106, "F856", 1, 2},  {106, "F880", 0, 4},
      {200, "F203", 0, 12}, {200, "F316", 0, 46}, {200, "F431", 0, 11}, {200, "F901", 1, 2},
      {200, "F906", 0, 5},  {200, "FC01", 0, 1},
  };
  // A row here has to hold for every table of its model. F644 of model 103 does not: its two
  // tables end at 2 and 6, so it has no row and is checked by table name after the loop.
  for (const auto& c : cases)
    for (const auto& g : GettersOf(c.model)) {
      const IRec* r = FindI(TheDb().ipara.at(g), c.code);
      ASSERT_NE(r, nullptr) << g << " " << c.code;
      EXPECT_EQ(r->editor, 2) << g << " " << c.code;
      EXPECT_EQ(r->minimum, std::to_string(c.lo)) << g << " " << c.code;
      EXPECT_EQ(r->maximum, std::to_string(c.hi)) << g << " " << c.code;
    }
  // version 114 of model 103 has the short keypad list
  EXPECT_EQ(FindI(TheDb().ipara.at("GetIparaInfo_RW18_114"), "F644")->maximum, "2");
  EXPECT_EQ(FindI(TheDb().ipara.at("GetIparaInfo_RW18"), "F644")->maximum, "6");
}

// Bit and digit editors: the record's maximum is the mask of the bits the
// editor reads for that model.
TEST(ParamTables, BitAndDigitParametersUseTheEditorsMasks) {
  REQUIRE_DB();
  // The editor number is part of the case because one code can use different editors: F131 has
  // kind 3 on models 100, 105 and 107 but kind 4 on 200.
  struct Case {
    int model;
    const char* code;
    int editor;
    const char* maximum;
  };
  // For kinds 3 to 5 the maximum is all bits in use set to one: 8191 is 13 bits, 1023 ten, 511
  // nine and 63 six. For kind 6 it is a pair of hexadecimal digits, so 50 is 0x32, up to 3 in the
  // high digit and up to 2 in the low one.
  const Case cases[] = {
      {100, "F131", 3, "8191"}, {105, "F131", 3, "1023"}, {107, "F131", 3, "511"}, {200, "F131", 4, "511"},
      {100, "F132", 4, "1023"}, {104, "F132", 4, "63"},   {107, "F132", 4, "127"}, {200, "F132", 4, "511"},
      {100, "F340", 4, "255"},  {104, "F340", 4, "63"},   {105, "F340", 4, "127"}, {100, "FF09", 5, "15"},
      {100, "F360", 5, "7"},    {100, "F914", 6, "17"},   {100, "FE00", 6, "50"},
  };
  for (const auto& c : cases)
    for (const auto& g : GettersOf(c.model)) {
      const IRec* r = FindI(TheDb().ipara.at(g), c.code);
      ASSERT_NE(r, nullptr) << g << " " << c.code;
      EXPECT_EQ(r->editor, c.editor) << g << " " << c.code;
      EXPECT_EQ(r->maximum, c.maximum) << g << " " << c.code;
    }
}

// Model 104 pressure parameters: the sixteen codes the unit rules rewrite exist
// with the decimals of the default unit (FA34 = 0, per cent: one decimal).
TEST(ParamTables, PressureParametersOfModel104FollowThePressureUnit) {
  REQUIRE_DB();
  const char* codes[] = {"FA03", "FA04", "FA05", "FA29", "FA45", "FA49", "FA50", "FA51",
                         "FA52", "FA55", "FA58", "FA68", "FA69", "FA80", "H005", "H009"};
  for (const auto& g : GettersOf(104)) {
    const auto& rows = TheDb().ipara.at(g);
    // The unit itself is an option list and must default to "0", because the single decimal
    // expected of the sixteen codes below holds for that unit only. Changing the default unit
    // means changing their decimals as well.
    const IRec* unit = FindI(rows, "FA34");
    ASSERT_NE(unit, nullptr) << g;
    EXPECT_EQ(unit->editor, 2);
    EXPECT_EQ(unit->def, "0");
    for (const char* c : codes) {
      const IRec* r = FindI(rows, c);
      ASSERT_NE(r, nullptr) << g << " " << c;
      EXPECT_EQ(r->decimals, "1") << g << " " << c;
      EXPECT_EQ(r->editor, 1) << g << " " << c;
    }
    // Compared as text. This maximum has two places although the record's decimals are "1", so a
    // limit may be finer than the step in which the value is kept.
    EXPECT_EQ(FindI(rows, "FA45")->maximum, "1.25");
    EXPECT_EQ(FindI(rows, "H005")->grp, "H");
  }
}

// Model 200 codes that the copy stick also formats from its own decimal
// lists: where the table holds the code, the two agree (the control panel's
// three-decimal jog times are the only exception).
TEST(ParamTables, Model200DecimalsAgreeWithTheCopyStickLists) {
  REQUIRE_DB();
  // Codes that get one decimal; list2 and list3 stand for two and three. Groups with a letter are
  // written in lower case here, "Fa29" for the table's FA29, so a table code must be respelled
  // before the lookup.
  const std::set<std::string> list1 = {"F110", "F120", "F215", "F217", "F310", "F404", "F405", "F410", "F411",
                                       "F416", "F417", "F557", "F564", "F565", "F572", "F604", "F605", "F606",
                                       "F610", "F614", "F615", "F620", "F621", "F701", "F712", "F715", "F718",
                                       "F730", "F731", "F749", "F825", "F826", "Fa29", "Fb30", "Fb31", "Fc30",
                                       "Fc35"};
  const std::set<std::string> list2 = {"F109", "F118", "F124", "F127", "F128", "F129", "F130", "F133", "F140",
                                       "F150", "F155", "F157", "F210", "F211", "F304", "F307", "F308", "F312",
                                       "F327", "F401", "F403", "F407", "F409", "F413", "F415", "F418", "F420",
                                       "F435", "F504", "F518", "F601", "F613", "F628", "F629", "F711", "F714",
                                       "F717", "F756", "F758", "F759", "F820", "F827", "Fa23", "Fa32"};
  const std::set<std::string> list3 = {"F116", "F117", "F134", "F519", "F533", "F548", "F828"};
  int matched = 0;
  // Goes through the table and not the lists, so a code that is in a list but not in the table is
  // no failure.
  for (const auto& g : GettersOf(200))
    for (const auto& r : TheDb().ipara.at(g)) {
      std::string stick = r.code;
      // Changes only a group letter from A to F: FA29 becomes Fa29, while F110 and H codes stay as
      // they are because their second character is a digit.
      if (stick[1] >= 'A' && stick[1] <= 'F') stick[1] = static_cast<char>(stick[1] - 'A' + 'a');
      // A code in none of the lists gives null and is passed over, as there is nothing to compare
      // it with.
      const char* want = list1.count(stick) ? "1" : list2.count(stick) ? "2" : list3.count(stick) ? "3" : nullptr;
      if (!want) continue;
      ++matched;
      EXPECT_EQ(r.decimals, want) << g << " " << r.code;
    }
  EXPECT_GT(matched, 100);
  for (const auto& g : GettersOf(200)) {
    // F125 and F114 are in none of the three lists, so the loop above never looks at them; their
    // three decimals are stated here.
    EXPECT_EQ(FindI(TheDb().ipara.at(g), "F125")->decimals, "3");
    EXPECT_EQ(FindI(TheDb().ipara.at(g), "F114")->decimals, "3");
  }
}

// ---------------------------------------------------------------------------
// servo pages

const std::vector<int> kAllServo = {0, 1, 2};

// kind: 0 plain, 2 two-parameter, 4 four-parameter
struct SReq {
  // Like IReq, with whole numbers as limits. lo and hi are read only for kind 0; for kinds 2 and 4
  // the test looks just for the marker text in the minimum, and the zeros in those rows are
  // placeholders.
  std::vector<int> models;
  const char* code;
  long long lo, hi;  // plain only
  int size;          // 0: any
  int kind;
};

std::vector<SReq> ServoPageRequirements() {
  // The largest signed 32-bit value. Ranges with both signs are written from -B to B, so the
  // lowest 32-bit value itself is not part of them.
  const long long B = 2147483647;
  // Where models differ a code has one row per form. Po505 is a plain 0 to 1 on models 0 and 2 but
  // a two-parameter word on 1, and Ho012 is four bytes on models 0 and 1 but two on model 2.
  return {
      // speed loop
      {kAllServo, "Po109", 1, 30000, 2, 0}, {kAllServo, "Po110", 1, 30000, 2, 0},
      {kAllServo, "Po111", 1, 15000, 2, 0}, {kAllServo, "Po112", 0, 1, 2, 0}, {kAllServo, "Po126", 0, 30000, 2, 0},
      {kAllServo, "Po127", 0, 1, 2, 0}, {kAllServo, "Po107", 0, 1000, 2, 0}, {kAllServo, "Po108", 1, 30000, 2, 0},
      {kAllServo, "Po117", 0, 30000, 2, 0}, {kAllServo, "Po118", 0, 30000, 2, 0},
      {kAllServo, "Po105", 1, 20000, 2, 0}, {kAllServo, "Po106", 1, 20000, 2, 0},
      // IO terminals
      {kAllServo, "Po407", 0, 0, 2, 2}, {kAllServo, "Po414", 0, 0, 2, 2}, {kAllServo, "Po421", 0, 0, 2, 2},
      {kAllServo, "Po425", 0, 0, 2, 2}, {{0, 2}, "Po505", 0, 1, 2, 0}, {{1}, "Po505", 0, 0, 2, 2},
      // torque loop
      {kAllServo, "Po212", 0, 30000, 2, 0}, {kAllServo, "Po213", 0, 30000, 2, 0},
      {kAllServo, "Po202", 0, 800, 2, 0}, {kAllServo, "Po208", 0, 800, 2, 0}, {kAllServo, "Po209", 0, 800, 2, 0},
      {kAllServo, "Po203", 0, 1, 2, 0}, {kAllServo, "Po211", 0, 32000, 2, 0}, {kAllServo, "Po210", 0, 2, 2, 0},
      {kAllServo, "Po237", 0, 50, 2, 0}, {kAllServo, "Po238", 1, 1000, 2, 0},
      // position loop, gear, command source
      {kAllServo, "Po306", 1, 10000, 2, 0}, {kAllServo, "Po343", 0, 10000, 2, 0},
      {kAllServo, "Po340", 0, 10000, 2, 0}, {kAllServo, "Po303", 0, 1000, 2, 0},
      {kAllServo, "Po326", 1, 32000, 2, 0}, {kAllServo, "Po307", 1, 32000, 2, 0},
      {kAllServo, "Po309", 1, 32000, 2, 0}, {kAllServo, "Po308", 0, 0, 2, 4},
      {kAllServo, "Po304", 0, 65535, 2, 0}, {kAllServo, "Po305", 1, 65535, 2, 0},
      {kAllServo, "Po344", 0, B, 4, 0}, {kAllServo, "Po346", 1, B, 4, 0}, {kAllServo, "Po339", 0, 2, 2, 0},
      {kAllServo, "Po374", 0, 0, 2, 4}, {kAllServo, "Po375", 0, 0, 2, 4},
      // faults and overtravel
      {kAllServo, "So-37", 1, 500, 2, 0}, {kAllServo, "So-08", 100, 30000, 2, 0}, {kAllServo, "So-07", 0, 2, 2, 0},
      {kAllServo, "So-06", 0, 1, 2, 0}, {kAllServo, "So-04", 8, 1000, 2, 0}, {kAllServo, "So-05", 0, 100, 2, 0},
      {kAllServo, "So-02", 0, 500, 2, 0}, {kAllServo, "So-16", 0, 30000, 2, 0}, {kAllServo, "So-03", 10, 100, 2, 0},
      {kAllServo, "So-17", 0, 1, 2, 0}, {kAllServo, "So-18", 0, 1, 2, 0}, {kAllServo, "Po216", 0, 1, 2, 0},
      {kAllServo, "Po207", 1, 300, 2, 0}, {kAllServo, "So-39", 0, 2, 2, 0}, {kAllServo, "Po140", 0, B, 4, 0},
      {kAllServo, "Po142", 0, 32000, 2, 0}, {kAllServo, "Po143", 0, B, 4, 0}, {kAllServo, "Po145", 0, 32000, 2, 0},
      // gain adjustment
      {kAllServo, "Po013", 1, 30000, 2, 0}, {kAllServo, "Po101", 0, 30000, 2, 0},
      {kAllServo, "Po102", 0, 10000, 2, 0}, {kAllServo, "Po103", 0, 30000, 2, 0},
      {kAllServo, "Po104", 0, 30000, 2, 0}, {kAllServo, "Po200", 10, 3000, 2, 0},
      {kAllServo, "Po201", 10, 3000, 2, 0}, {kAllServo, "Po301", 1, 30000, 2, 0},
      {kAllServo, "Po302", 1, 30000, 2, 0}, {{0, 1}, "Po010", 1, 30, 2, 0}, {{2}, "Po010", 1, 19, 2, 0},
      // motor tuning
      {kAllServo, "Ho001", 0, 30000, 2, 0}, {kAllServo, "Ho002", 0, 32000, 2, 0},
      {kAllServo, "Ho003", 0, 32000, 2, 0}, {kAllServo, "Ho004", 1, 30, 2, 0}, {kAllServo, "Ho005", 0, 65535, 2, 0},
      {kAllServo, "Ho006", 0, 65535, 2, 0}, {kAllServo, "Ho007", 0, 65535, 2, 0},
      {kAllServo, "Ho008", 0, 30000, 2, 0}, {kAllServo, "Ho011", 0, 30000, 2, 0},
      {{0, 1}, "Ho012", 0, B, 4, 0}, {{2}, "Ho012", 0, 30000, 2, 0}, {{0, 1}, "Ho016", 0, B, 4, 0},
      {{2}, "Ho016", 0, 32000, 2, 0}, {{0, 1}, "Ho018", -B, B, 4, 0}, {{2}, "Ho018", -30000, 30000, 2, 0},
      {kAllServo, "Po009", 10, 2000, 2, 0}, {kAllServo, "Po014", 200, 5000, 2, 0},
      {kAllServo, "Po015", 200, B, 4, 0}, {kAllServo, "Po008", 0, 2, 2, 0}, {kAllServo, "So-25", 0, 4, 2, 0},
      // jog, motion pages
      {kAllServo, "So-13", 0, 30000, 2, 0}, {kAllServo, "So-41", 0, 1, 2, 0}, {kAllServo, "So-48", 0, 1, 2, 0},
      {kAllServo, "So-49", 0, 1, 2, 0}, {kAllServo, "Po004", 0, 1, 2, 0}, {kAllServo, "Po100", 0, 1, 2, 0},
      {kAllServo, "So-14", 0, 1, 2, 0}, {kAllServo, "Po001", 0, 0, 2, 2},
      {{0, 2}, "Po113", -32000, 32000, 2, 0}, {{0, 2}, "Po115", -32000, 32000, 2, 0},
      {{2}, "Po151", -32000, 32000, 2, 0}, {{2}, "Po155", -32000, 32000, 2, 0}, {{0, 2}, "Po119", 0, 0, 2, 4},
      {{0, 2}, "Po120", 0, 20000, 2, 0}, {{0, 2}, "Po121", 0, 10000, 2, 0}, {{0, 2}, "Po122", 0, 1000, 2, 0},
      {{0}, "Po123", -B, B, 4, 0}, {{2}, "Po123", -32000, 32000, 2, 0}, {{2}, "Po124", -32000, 32000, 2, 0},
      {{0, 2}, "Po125", 0, 3, 2, 0}, {{0, 2}, "Po128", 1, 30000, 2, 0}, {{0}, "Po129", 10, 65535, 2, 0},
      {{0}, "Po348", 0, 0, 2, 2}, {{0}, "Po341", 0, 1, 2, 0}, {{0}, "Po342", 0, 1, 2, 0},
      {{0}, "Po338", 0, 1, 2, 0}, {{0}, "Po349", 0, 30000, 2, 0}, {{0}, "Po350", -B, B, 4, 0},
      {{0}, "Po364", -B, B, 4, 0}, {{0}, "Po330", 1, 65535, 2, 0}, {{0}, "Po337", 1, 65535, 2, 0},
      {{0}, "Po310", 0, 32000, 2, 0}, {{0}, "Po325", 0, 32000, 2, 0}, {{0}, "Po366", 0, 32000, 2, 0},
      {{0}, "Po373", 0, 32000, 2, 0},
      // full closed loop, gantry, interrupt fixed length, counters, cam, PLC
      {{0}, "Po376", 0, 2, 2, 0}, {{0}, "Po377", 1, 65535, 2, 0}, {{0}, "Po378", 1, 65535, 2, 0},
      {{0}, "Po379", 0, 32000, 2, 0}, {{0}, "Po380", 1, 65535, 2, 0}, {{0}, "Po381", 1, 30000, 2, 0},
      {{0}, "Po382", 0, 1, 2, 0}, {{0}, "Po383", 10, 65535, 2, 0}, {{0}, "Po384", 1, B, 4, 0},
      {{0}, "Po386", 1, B, 4, 0}, {{0}, "Po388", 0, 0, 2, 2}, {{0}, "Po300", 0, 0, 2, 4},
      {{0}, "PL100", 0, 0, 2, 4}, {{0}, "PL101", 0, 0, 2, 4}, {{0}, "PL110", 0, 0, 2, 4},
      {{0}, "PL111", 0, 0, 2, 4}, {{0}, "PL120", 0, 0, 2, 4}, {{0}, "PL121", 0, 1, 2, 0},
      {{0}, "PL102", -B, B, 4, 0}, {{0}, "PL104", -B, B, 4, 0}, {{0}, "PL106", -B, B, 4, 0},
      {{0}, "PL108", -B, B, 4, 0}, {{0}, "PL112", -B, B, 4, 0}, {{0}, "PL114", -B, B, 4, 0},
      {{0}, "PL116", -B, B, 4, 0}, {{0}, "PL118", -B, B, 4, 0}, {{0}, "PL015", 0, 450, 2, 0},
      {{0}, "PL017", 0, 1, 2, 0}, {{0}, "PL173", 0, 65535, 2, 0}, {{0}, "PL174", 0, 1, 2, 0},
      {{0}, "PL199", 0, 1, 2, 0},
  };
}

TEST(ParamTables, ServoSettingPageCodesExistWithThePagesRanges) {
  REQUIRE_DB();
  int checked = 0;
  for (const auto& q : ServoPageRequirements())
    for (int m : q.models)
      for (const auto& g : GettersOf(m)) {
        ASSERT_TRUE(TheDb().spara.count(g)) << g;
        const SRec* r = FindS(TheDb().spara.at(g), q.code);
        ASSERT_NE(r, nullptr) << g << " lacks " << q.code;
        SCOPED_TRACE(g + " " + q.code);
        // The size decides how many registers a page transfers for the code, so it is checked
        // before the limits; a requirement of 0 leaves it open.
        if (q.size) { EXPECT_EQ(r->size, q.size); }
        if (q.kind == 2) {
          EXPECT_TRUE(IsTwo(r->minimum)) << r->minimum;
        } else if (q.kind == 4) {
          EXPECT_TRUE(IsFour(r->minimum)) << r->minimum;
        } else {
          // The page's limit is signed while the table may hold the unsigned form of the word, so
          // 33536 in a record flagged as signed is taken as -32000 before the comparison.
          long long lo = LeadingInt(r->minimum);
          if (r->size == 2 && r->int3 == 1 && lo > 0x7FFF) lo -= 65536;
          // Both ends must be equal. A table range that is merely wider or narrower than the
          // page's range fails too.
          EXPECT_EQ(lo, q.lo);
          EXPECT_EQ(LeadingInt(r->maximum), q.hi);
          if (q.lo < 0 && r->size == 2) { EXPECT_EQ(r->int3, 1); }
        }
        ++checked;
      }
  // Guards against a run that compared almost nothing, as in the inverter test.
  EXPECT_GT(checked, 700);
}

// The high words of 32-bit parameters are no parameters of their own, or a
// batch download would write them twice.
TEST(ParamTables, HighWordsOfThirtyTwoBitParametersAreNotSeparateRecords) {
  REQUIRE_DB();
  // The list below holds for model 0 only. Each code in it is the register after a 4-byte
  // parameter, as Po345 follows Po344 and Ho013 follows Ho012.
  for (const auto& g : GettersOf(0)) {
    const auto& rows = TheDb().spara.at(g);
    for (const char* c : {"Po016", "Po124", "Po141", "Po144", "Po345", "Po347", "Po351", "Po365", "Po385",
                          "Po387", "Ho013", "Ho017", "Ho019", "PL103", "PL119"})
      EXPECT_EQ(FindS(rows, c), nullptr) << g << " " << c;
  }
  // On model 2 the same code must exist: Po123 takes two bytes there, so Po124 is a parameter of
  // its own and not the upper half of its neighbour.
  for (const auto& g : GettersOf(2)) EXPECT_NE(FindS(TheDb().spara.at(g), "Po124"), nullptr) << g;
}

// Pages read consecutive registers in one request; a simulated drive made from
// a table answers such a read only when every register of it belongs to a
// record (32-bit servo values cover two registers).
TEST(ParamTables, BlockReadsOfThePagesHitOnlyTableRegisters) {
  REQUIRE_DB();
  // A run of count registers from start, both in the numbering of InverterRegister or
  // ServoRegister.
  struct Block {
    std::vector<int> models;
    int start, count;
  };
  // The addresses read as codes once split into bytes: 0x010E with 6 registers is F114 to F119,
  // 0x0400 with 18 is F400 to F417, and 0x0747 with 23 is F771 to F793.
  const std::vector<Block> inverter = {
      {kGen, 0x010E, 6},  {kGen, 0x0304, 3},  {kGen, 0x0600, 6},   {{100, 101, 102, 103, 104}, 0x060D, 3},
      {kGen, 0x0125, 15}, {kGen, 0x0200, 9},  {kGen, 0x0118, 3},   {kGen, 0x0203, 5},
      {kGen, 0x0400, 18}, {kGen, 0x031F, 3},  {kGen, 0x0417, 10},  {kGen, 0x0310, 8},
      {kGen, 0x0300, 3},  {{100, 107}, 0x0F05, 4}, {{100, 107}, 0x0F00, 2}, {kPanel, 0x010B, 16},
      {{100}, 0x0833, 4}, {{100}, 0x0E33, 4}, {{100}, 0x0E00, 1},  {{106}, 0x0400, 12},
      {{106}, 0x043C, 14}, {{200}, 0x0801, 17}, {{200}, 0x0907, 4}, {{200}, 0x080F, 3},
      {{200}, 0x0723, 12}, {{200}, 0x0730, 1}, {{100, 101, 102, 103, 104, 105, 106, 107}, 0x0708, 16},
      {{106}, 0x0747, 23},
  };
  // Servo addresses are plain numbers: 0x0197 is 407, so 19 registers cover Po407 to Po425. 0x0259
  // is 601, Ho001 to Ho019, and 0x044C is 1100, PL100 to PL121.
  const std::vector<Block> servo = {
      {kAllServo, 0x000A, 4},  {kAllServo, 0x0065, 8}, {kAllServo, 0x00C8, 2}, {kAllServo, 0x012D, 3},
      {kAllServo, 0x0146, 1},  {kAllServo, 0x0197, 19}, {kAllServo, 0x0259, 19}, {kAllServo, 0x0008, 9},
      {kAllServo, 0x0339, 1},  {{0, 2}, 0x0077, 11}, {{0}, 0x0136, 32}, {{0}, 0x015C, 26},
      {{0}, 0x014A, 9},        {{0, 2}, 0x006F, 5}, {{2}, 0x0097, 5},  {{0}, 0x044C, 22},
  };
  for (const auto& b : inverter)
    for (int m : b.models)
      for (const auto& g : GettersOf(m)) {
        std::set<int> regs;
        // Inverter rows have no register column, so the address is worked out from the code. Each
        // record covers exactly one register.
        for (const auto& r : TheDb().ipara.at(g)) regs.insert(InverterRegister(r.code));
        for (int a = b.start; a < b.start + b.count; ++a) EXPECT_TRUE(regs.count(a)) << g << " " << std::hex << a;
      }
  for (const auto& b : servo)
    for (int m : b.models)
      for (const auto& g : GettersOf(m)) {
        std::set<int> regs;
        for (const auto& r : TheDb().spara.at(g)) {
          regs.insert(r.reg);
          // The upper half of a 4-byte value counts as present although it has no record. Without
          // this a run such as Ho001 to Ho019 would appear to have a hole at Ho013 on model 0.
          if (r.size == 4) regs.insert(r.reg + 1);
        }
        for (int a = b.start; a < b.start + b.count; ++a) EXPECT_TRUE(regs.count(a)) << g << " " << std::hex << a;
      }
}

// ---------------------------------------------------------------------------
// the register map for the simulated drives

struct DefaultRow {
  // One line of the register map. words holds the register contents with the low word first, one
  // entry for two bytes and two entries for four. getter is the Chinese table and getterEg its
  // English counterpart.
  std::string getter, getterEg, code, flags;
  int model = 0, reg = 0, size = 0;
  std::vector<unsigned> words;
};

// Problems are reported through error, and the rows read so far are still returned, so callers
// have to check error before using them. A cell that should be a number but is not makes stoi or
// stoul throw, which also fails the test.
std::vector<DefaultRow> ReadDriveDefaults(std::string& error) {
  std::vector<DefaultRow> out;
  auto text = ReadFile(SourceDir() + "/data/drive-defaults.tsv");
  if (!text) {
    error = "missing data/drive-defaults.tsv";
    return out;
  }
  std::istringstream in(*text);
  std::string line;
  bool header = false;
  while (std::getline(in, line)) {
    // Skipped before the header is looked for, so comment lines may stand above it.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream ls(line);
    while (std::getline(ls, cell, '\t')) cells.push_back(cell);
    // getline yields no last cell when the line ends in a tab, so a row with empty flags would
    // come out with seven cells. The empty one is added here to keep the count at eight.
    if (line.back() == '\t') cells.emplace_back();
    if (!header) {
      // The first line that is neither blank nor a comment is the header and must match exactly,
      // since the cells are read by position. A mismatch is recorded and reading goes on; the
      // callers then stop at the error.
      header = true;
      if (line != "getter\tgetter_eg\tmodel\tcode\tregister\tsize\twords\tflags") error = "bad header: " + line;
      continue;
    }
    if (cells.size() != 8) {
      error = "bad row: " + line;
      return out;
    }
    DefaultRow r;
    r.getter = cells[0];
    r.getterEg = cells[1];
    r.model = std::stoi(cells[2]);
    r.code = cells[3];
    // The register column is hexadecimal, unlike the other numbers of the row, which are decimal.
    r.reg = std::stoi(cells[4], nullptr, 16);
    r.size = std::stoi(cells[5]);
    std::istringstream ws(cells[6]);
    std::string w;
    while (std::getline(ws, w, ',')) r.words.push_back(static_cast<unsigned>(std::stoul(w)));
    r.flags = cells[7];
    out.push_back(r);
  }
  return out;
}

TEST(DriveDefaults, RegisterMapAgreesWithTheTables) {
  REQUIRE_DB();
  std::string error;
  const auto rows = ReadDriveDefaults(error);
  ASSERT_EQ(error, "");
  ASSERT_FALSE(rows.empty());
  // Rows per table, compared with the size of the table at the end. The checks by row only show
  // that each row has a record, not that each record has a row.
  std::map<std::string, size_t> perGetter;
  for (const auto& d : rows) {
    SCOPED_TRACE(d.getter + " " + d.code);
    ++perGetter[d.getter];
    EXPECT_NE(d.getterEg.find("_EG"), std::string::npos);
    // The flags are searched as text. The three words do not contain one another: neither
    // "nodefault" nor "factory" has "ro" in it, so the searches below do not mix them up.
    const bool noValue = d.flags.find("nodefault") != std::string::npos;
    EXPECT_EQ(d.words.size(), d.size == 4 ? 2u : 1u);
    for (unsigned w : d.words) EXPECT_LE(w, 65535u);
    // The table that holds the getter decides between inverter and servo rules. A name found in
    // neither map ends the test in the other branch.
    if (TheDb().ipara.count(d.getter)) {
      EXPECT_TRUE(GettersOf(d.model).count(d.getter));
      const IRec* r = FindI(TheDb().ipara.at(d.getter), d.code);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(d.reg, InverterRegister(d.code));
      EXPECT_EQ(d.size, 2);
      const auto v = InverterImageValue(r->def, r->decimals);
      // Holds in both directions: the flag is there exactly when the default text has no value.
      // The word of such a row is only checked for its range, because there is no default to
      // compare it with.
      EXPECT_EQ(noValue, !v.has_value());
      if (v) { EXPECT_EQ(d.words[0], static_cast<unsigned>(*v & 0xFFFF)); }
      // Read-only and factory modes are compared with the Chinese wording, which works because the
      // getter column names the Chinese tables.
      EXPECT_EQ(d.flags.find("ro") != std::string::npos, r->mode == "只读");
      EXPECT_EQ(d.flags.find("factory") != std::string::npos, r->mode == "厂家修改");
    } else {
      ASSERT_TRUE(TheDb().spara.count(d.getter));
      EXPECT_TRUE(GettersOf(d.model).count(d.getter));
      const SRec* r = FindS(TheDb().spara.at(d.getter), d.code);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(d.reg, r->reg);
      EXPECT_EQ(d.size, r->size);
      const auto v = ServoImageValue(*r, d.model);
      EXPECT_EQ(noValue, !v.has_value());
      if (v) {
        EXPECT_EQ(d.words[0], *v & 0xFFFF);
        // The low word comes first. A default of 100000 is 0x000186A0 and must be stored as 34464
        // and then 1; the other order would give the drive a different value.
        if (d.size == 4) { EXPECT_EQ(d.words[1], *v >> 16); }
      }
    }
  }
  // one row per record of every Chinese base table
  for (const auto& [g, recs] : TheDb().ipara)
    if (!IsEnglish(g)) { EXPECT_EQ(perGetter[g], recs.size()) << g; }
  // perGetter[g] becomes 0 for a table without rows, so a table left out of the map altogether is
  // reported as well. English tables are skipped, since each row already names both.
  for (const auto& [g, recs] : TheDb().spara)
    if (!IsEnglish(g)) { EXPECT_EQ(perGetter[g], recs.size()) << g; }
}

// The stand-in values of the identification registers select, through the
// getter rule, the very table the drive's register map was made from.
TEST(DriveDefaults, VersionRegistersSelectTheirOwnTable) {
  REQUIRE_DB();
  std::string error;
  const auto rows = ReadDriveDefaults(error);
  ASSERT_EQ(error, "");
  // First register word by table and code. One word is enough here, because the version codes used
  // below are looked up as single words.
  std::map<std::string, std::map<std::string, unsigned>> byGetter;
  for (const auto& d : rows) byGetter[d.getter][d.code] = d.words[0];
  int tables = 0;
  for (const auto& [g, regs] : byGetter) {
    // The model is taken from the first row of the table. It stays -1 only if no row matches,
    // which cannot happen because byGetter was filled from the same rows.
    int model = -1;
    for (const auto& d : rows)
      if (d.getter == g) {
        model = d.model;
        break;
      }
    if (model >= 100) {
      ASSERT_TRUE(regs.count("F105")) << g;
      // Not every inverter table has F770, and model 101 is not required to have it; a missing one
      // counts as second version 0. That only matters for model 100, the one model whose rule
      // reads it.
      const unsigned sub = regs.count("F770") ? regs.at("F770") : 0;
      // The raw word is the version number the rule expects: F105 has two decimals, so 5.30 is
      // stored as 530. With 530 in F105 the rule must lead back to the _520 table of model 100.
      EXPECT_EQ(SelectGetter(1, model, regs.at("F105"), sub, 0), g);
    } else {
      ASSERT_TRUE(regs.count("So-00")) << g;
      // Servo models keep their version in So-00 and have no second number. Only model 0 depends
      // on it; the tables of models 1 and 2 are found by the model alone.
      EXPECT_EQ(SelectGetter(0, model, regs.at("So-00"), 0, 0), g);
    }
    ++tables;
  }
  // One per Chinese table, 15 for inverters and 4 for servos, so a map that lost a whole table
  // fails here too.
  EXPECT_EQ(tables, 19);
}

}  // namespace
