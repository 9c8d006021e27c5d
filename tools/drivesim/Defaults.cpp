/*
 * Reads a tab-separated table of parameter defaults into rows of model, register address, raw
 * word, limits and flags, and keeps the current table for the whole process. In ParseDefaults the
 * first line that is neither blank nor a comment settles the columns; each later row is then
 * resolved to a register and a set of models. The table is replaced as a whole under g_mutex, so a
 * failed load leaves the earlier one in force. CurrentDefaults tries the environment's file once,
 * unless a successful load or UseBuiltInDefaults came first, and returns null when there is no
 * table.
 */
#include "drivesim/Defaults.h"

#include "comm/core/CodeRegisters.h"
#include "drivesim/Drive.h"
#include "drivesim/Models.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace drivesim {
namespace detail {

namespace {

// 16 * 1048576 = 16777216 bytes, the limit for files and for text passed in directly.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// Removing '\r' lets lines that end in CR LF parse like plain ones. The result points into the
// caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\r' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Empty fields are kept so that later columns hold their place: "100", tab, tab, "5" gives three
// fields. There is at least one field even for an empty line, which lets ParseDefaults read
// fields[0] unchecked.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(Trim(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return out;
}

// Integer text: optional sign, decimal digits or 0x + hex digits.
std::optional<int64_t> ParseInteger(std::string_view s) {
  s = Trim(s);
  if (s.empty() || s.size() > 20) return std::nullopt;
  bool neg = false;
  if (s.front() == '+' || s.front() == '-') {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // A bare "0x" is too short to count as hexadecimal and fails below at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
    // Checked after every digit, so v stays below 2^32 before the next multiplication and cannot
    // overflow.
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  return neg ? -v : v;
}

// A value: an integer (raw word), or a number with a decimal point, scaled
// by `decimals` (when >= 0) or by its own fraction digits, rounded half up.
// Computed from the digits, whatever the process's locale.
std::optional<int64_t> ParseValue(std::string_view s, int decimals) {
  s = Trim(s);
  const std::size_t dot = s.find('.');
  // Without a point the number is already the raw word and decimals is ignored: with 2 decimals
  // "5" stays 5, but "5.0" becomes 500.
  if (dot == std::string_view::npos) return ParseInteger(s);
  std::string_view whole = s.substr(0, dot);
  std::string_view frac = s.substr(dot + 1);
  bool neg = false;
  if (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) {
    // The sign is kept apart because the whole part of "-0.5" is 0 and would lose it.
    neg = whole.front() == '-';
    whole.remove_prefix(1);
  }
  // Ten whole digits and a scale of at most 6 keep raw far inside 64 bits.
  if ((whole.empty() && frac.empty()) || whole.size() > 10 || frac.size() > 9) return std::nullopt;
  auto digits = [](std::string_view d) -> std::optional<int64_t> {
    int64_t v = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  const int scale = decimals >= 0 ? decimals : static_cast<int>(frac.size());
  if (scale > 6) return std::nullopt;
  auto w = digits(whole);
  // The fraction's value is not needed, only the proof that it is all digits, since they are read
  // one by one below.
  if (!w || !digits(frac)) return std::nullopt;
  int64_t raw = *w;
  // Shifts in one fraction digit per decimal, with 0 once they run out. "12.345" with 2 decimals
  // goes 12, 123, 1234, and the next digit, 5, rounds it to 1235; "1.5" with 3 decimals gives
  // 1500.
  for (int i = 0; i < scale; ++i) raw = raw * 10 + (static_cast<std::size_t>(i) < frac.size() ? frac[static_cast<std::size_t>(i)] - '0' : 0);
  // Rounding acts on the magnitude before the sign is applied, so "-0.25" with 1 decimal becomes
  // -3.
  if (frac.size() > static_cast<std::size_t>(scale) && frac[static_cast<std::size_t>(scale)] >= '5') ++raw;
  return neg ? -raw : raw;
}

// Accepts whatever fits a register word read either as signed or as unsigned.
bool InWordRange(int64_t v) { return v >= -32768 && v <= 65535; }

struct CodeAddress {
  uint16_t address;
  int productLine;  // 0 servo, 1 inverter
};

// The servo rule goes first, so a code that both rules accept counts as a servo code.
std::optional<CodeAddress> AddressOfCode(std::string_view code) {
  // The servo and the inverter code rules the program maps its codes by.
  if (auto a = comm::ServoCodeRegister(code)) return CodeAddress{*a, 0};
  if (auto a = comm::InverterCodeRegister(code)) return CodeAddress{*a, 1};
  return std::nullopt;
}

// Model field: a code, "*" / "all", a list "100,101", a range "100-107".
bool ParseModels(std::string_view s, std::vector<int>& out) {
  s = Trim(s);
  // -1 stands for every model in the list and in the stored rows.
  if (s == "*" || Lower(s) == "all") {
    out.push_back(-1);
    return true;
  }
  while (!s.empty()) {
    const std::size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    s = comma == std::string_view::npos ? std::string_view{} : s.substr(comma + 1);
    // The search starts at the second character, so a leading minus is not taken for a range; "-5"
    // then fails as a negative code.
    const std::size_t dash = item.find('-', 1);
    if (dash != std::string_view::npos) {
      auto a = ParseInteger(item.substr(0, dash));
      auto b = ParseInteger(item.substr(dash + 1));
      if (!a || !b || *a < 0 || *b < *a || *b - *a > 1000) return false;
      // A range keeps only known models, and fails as a whole if nothing ends up in the list. A
      // single unknown code is kept here and counted as skipped by ParseDefaults.
      for (int64_t m = *a; m <= *b; ++m)
        if (FindModel(static_cast<int>(m))) out.push_back(static_cast<int>(m));
      continue;
    }
    auto v = ParseInteger(item);
    if (!v || *v < 0 || *v > 100000) return false;
    out.push_back(static_cast<int>(*v));
  }
  return !out.empty();
}

// Words it does not know are ignored. The last word has no separator after it, hence the extra
// flush at the end.
uint8_t ParseFlags(std::string_view s) {
  uint8_t flags = 0;
  std::string token;
  auto flush = [&] {
    const std::string t = Lower(token);
    if (t == "ro" || t == "r" || t == "readonly" || t == "read-only") flags |= kDefaultReadOnly;
    if (t == "stop") flags |= kDefaultStop;
    token.clear();
  };
  for (char c : s) {
    if (c == ',' || c == ' ' || c == '|' || c == ';') flush();
    else token.push_back(c);
  }
  flush();
  return flags;
}

// Positions in a row; -1 means the column is absent and reads as empty text.
struct Columns {
  int model = -1, reg = -1, code = -1, value = -1, decimals = -1, min = -1, max = -1, access = -1;
  int words = -1;   // raw 16-bit words, comma-separated, low word first
  int getter = -1;  // the parameter table a row comes from
};

// One known heading is enough to return true, and unknown ones are passed over. When two headings
// mean the same column, such as "value" and "default", the leftmost is used.
bool MatchHeader(const std::vector<std::string_view>& fields, Columns& c) {
  bool any = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string n = Lower(fields[i]);
    const int idx = static_cast<int>(i);
    auto set = [&](int& slot) {
      if (slot < 0) slot = idx;
      any = true;
    };
    if (n == "model" || n == "modelcode" || n == "model_code" || n == "device") set(c.model);
    else if (n == "register" || n == "address" || n == "reg" || n == "addr") set(c.reg);
    else if (n == "code" || n == "param" || n == "parameter" || n == "paramcode") set(c.code);
    else if (n == "value" || n == "default" || n == "def" || n == "raw") set(c.value);
    else if (n == "decimals" || n == "dec") set(c.decimals);
    else if (n == "min" || n == "minimum") set(c.min);
    else if (n == "max" || n == "maximum") set(c.max);
    else if (n == "access" || n == "flags" || n == "attr") set(c.access);
    else if (n == "words") set(c.words);
    else if (n == "getter") set(c.getter);
  }
  return any;
}

std::string LineError(std::size_t line, const char* what) {
  std::ostringstream s;
  s << "drive defaults, line " << line << ": " << what;
  return s.str();
}

std::mutex g_mutex;
std::shared_ptr<const DefaultsTable> g_table;
// Once true, CurrentDefaults no longer looks at the environment's file. Guarded by g_mutex, like
// g_table.
bool g_autoLoadDone = false;

}  // namespace

// Rows gather in a local table that is moved to out only at the end, so a failure leaves out
// untouched. Malformed text fails the whole parse with its line number, while a row that cannot
// apply is only counted in skipped.
bool ParseDefaults(std::string_view text, DefaultsTable& out, std::string* error) {
  DefaultsTable table;
  Columns cols;
  bool headerSeen = false;
  // A model may have several tables (one per firmware); a drive takes the
  // first one listed for its model.
  std::map<std::string, std::string, std::less<>> tableOfModel;
  std::size_t lineNo = 0;
  std::size_t pos = 0;
  auto fail = [&](const char* what) {
    if (error) *error = LineError(lineNo, what);
    return false;
  };
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Past the last line pos becomes size() + 1, which ends the loop.
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    // Blank and comment lines count too, so the numbers in error messages match the file.
    ++lineNo;
    if (Trim(line).empty() || Trim(line).front() == '#') continue;
    auto fields = SplitTabs(line);
    if (!headerSeen) {
      headerSeen = true;
      Columns c;
      std::vector<int> probe;
      // A first field that parses as models marks a data row; "model" does not parse, so its line
      // is tried as a header. A line that is neither gets the fixed columns below and then fails
      // as a bad model.
      if (!ParseModels(fields[0], probe) && MatchHeader(fields, c)) {
        if (c.model < 0 || (c.value < 0 && c.words < 0) || (c.reg < 0 && c.code < 0))
          return fail("the header needs model, value or words, and register or code");
        cols = c;
        continue;
      }
      // No header: model, register, value, [min], [max], [access].
      cols.model = 0;
      cols.reg = 1;
      cols.value = 2;
      cols.min = 3;
      cols.max = 4;
      cols.access = 5;
    }
    // Rows may end early: a column beyond the last field reads as empty, like one the header
    // lacks.
    auto field = [&](int idx) -> std::string_view {
      return idx >= 0 && static_cast<std::size_t>(idx) < fields.size() ? fields[static_cast<std::size_t>(idx)] : std::string_view{};
    };
    std::vector<int> models;
    if (!ParseModels(field(cols.model), models)) return fail("bad model");
    int decimals = -1;
    if (!field(cols.decimals).empty()) {
      auto d = ParseInteger(field(cols.decimals));
      if (!d || *d < 0 || *d > 6) return fail("bad decimals");
      decimals = static_cast<int>(*d);
    }
    std::optional<uint16_t> address;
    // Stays -1 when the row names a register, which then applies to its models whatever their
    // product line.
    int codeLine = -1;
    if (!field(cols.reg).empty()) {
      auto a = ParseInteger(field(cols.reg));
      if (!a || *a < 0 || *a > 0xFFFF) return fail("bad register");
      address = static_cast<uint16_t>(*a);
    } else if (!field(cols.code).empty()) {
      // A code that neither rule accepts leaves address empty; the row is counted as skipped
      // further down, not refused.
      auto ca = AddressOfCode(field(cols.code));
      if (ca) {
        address = ca->address;
        codeLine = ca->productLine;
      }
    } else {
      return fail("no register");
    }
    if (cols.getter >= 0) {
      const std::string model(Trim(field(cols.model)));
      // The key is the model field as written, so "100" and "100,101" each settle on their own
      // first getter. try_emplace leaves an existing entry alone.
      auto [it, inserted] = tableOfModel.try_emplace(model, std::string(Trim(field(cols.getter))));
      if (!inserted && it->second != Trim(field(cols.getter))) {
        ++table.skipped;
        continue;
      }
    }
    if (cols.words >= 0 && address) {
      // Raw words: one row per word, at the register and the ones after it.
      std::string_view list = Trim(field(cols.words));
      std::vector<uint16_t> words;
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        auto w = ParseInteger(list.substr(0, comma));
        // Two words, one 32-bit value, are the most a row may hold.
        if (!w || *w < 0 || *w > 0xFFFF || words.size() >= 2) return fail("bad words");
        words.push_back(static_cast<uint16_t>(*w));
        list = comma == std::string_view::npos ? std::string_view{} : Trim(list.substr(comma + 1));
      }
      if (words.empty()) {
        ++table.skipped;
        continue;
      }
      const uint8_t flags = ParseFlags(field(cols.access));
      for (int m : models) {
        if (m >= 0 && !FindModel(m)) {
          ++table.skipped;
          continue;
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
          DefaultRow row;
          row.model = m;
          // "34464,1" at 0x0100 puts 34464 there and 1 at 0x0101, together 34464 + 65536 = 100000.
          row.address = static_cast<uint16_t>(*address + i);
          row.value = words[i];
          row.flags = flags;
          table.rows.push_back(row);
        }
      }
      continue;
    }
    const std::string_view valueText = field(cols.value);
    if (!address || valueText.empty()) {  // a code of another form, or no value: not a register default
      ++table.skipped;
      continue;
    }
    auto value = ParseValue(valueText, decimals);
    if (!value || !InWordRange(*value)) return fail("bad value");
    DefaultRow row;
    row.address = *address;
    // Negative values are stored in two's complement, -5 as 65531, while the limits below keep
    // their sign.
    row.value = static_cast<uint16_t>(*value & 0xFFFF);
    if (!field(cols.min).empty()) {
      auto m = ParseValue(field(cols.min), decimals);
      if (!m || !InWordRange(*m)) return fail("bad minimum");
      row.hasMin = true;
      row.min = static_cast<int32_t>(*m);
    }
    if (!field(cols.max).empty()) {
      auto m = ParseValue(field(cols.max), decimals);
      if (!m || !InWordRange(*m)) return fail("bad maximum");
      row.hasMax = true;
      row.max = static_cast<int32_t>(*m);
    }
    row.flags = ParseFlags(field(cols.access));
    for (int m : models) {
      const ModelSpec* spec = m < 0 ? nullptr : FindModel(m);
      if (m >= 0 && !spec) {
        ++table.skipped;
        continue;
      }
      // A code belongs to one product line, so listed models of the other line are left out.
      if (spec && codeLine >= 0 && ProductLineOf(m) != codeLine) {
        ++table.skipped;
        continue;
      }
      // A row stored with model -1 would not carry the product line, so it is spread over the
      // matching models instead.
      if (m < 0 && codeLine >= 0) {
        // Every model of the code's product line.
        for (const auto& s : AllModels()) {
          if (ProductLineOf(s.code) != codeLine) continue;
          row.model = s.code;
          table.rows.push_back(row);
        }
        continue;
      }
      row.model = m;
      table.rows.push_back(row);
    }
  }
  out = std::move(table);
  return true;
}

std::shared_ptr<const DefaultsTable> CurrentDefaults() {
  // Held during the file load as well, so simultaneous first callers wait for one load and see its
  // result.
  std::lock_guard lock(g_mutex);
  if (!g_autoLoadDone) {
    // Set before the attempt: a missing or malformed file is not tried again, and the table stays
    // null without an error report.
    g_autoLoadDone = true;
    const std::string path = DefaultsPathFromEnvironment();
    std::ifstream probe(path, std::ios::binary);
    if (!path.empty() && probe) {
      std::ostringstream ss;
      ss << probe.rdbuf();
      DefaultsTable t;
      if (ss.str().size() <= kMaxFileBytes && ParseDefaults(ss.str(), t, nullptr))
        g_table = std::make_shared<const DefaultsTable>(std::move(t));
    }
  }
  return g_table;
}

}  // namespace detail

bool LoadDefaultsText(const std::string& text, std::string* error) {
  if (text.size() > detail::kMaxFileBytes) {
    if (error) *error = "drive defaults: file too large";
    return false;
  }
  // Parsing happens before the lock is taken; other threads wait only for the swap. Those that
  // already hold the old table keep it alive through their shared_ptr.
  detail::DefaultsTable t;
  if (!detail::ParseDefaults(text, t, error)) return false;
  std::lock_guard lock(detail::g_mutex);
  detail::g_table = std::make_shared<const detail::DefaultsTable>(std::move(t));
  // Keeps a later CurrentDefaults from replacing this table with the environment's file.
  detail::g_autoLoadDone = true;
  return true;
}

bool LoadDefaults(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "drive defaults: cannot open " + path;
    return false;
  }
  // The size is taken from the end position, so an oversized file is refused before memory is set
  // aside for it. tellg gives -1 on failure.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::size_t>(size) > detail::kMaxFileBytes) {
    if (error) *error = "drive defaults: cannot read " + path;
    return false;
  }
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<std::size_t>(size), '\0');
  // An empty file skips the read and loads as a table with no rows.
  if (size > 0 && !in.read(text.data(), size)) {
    if (error) *error = "drive defaults: cannot read " + path;
    return false;
  }
  return LoadDefaultsText(text, error);
}

std::string DefaultsPathFromEnvironment() {
  const char* dir = std::getenv("VELMORA_SOURCE_DIR");
  // Unset and empty count alike; CurrentDefaults takes the empty path as no file.
  if (!dir || !*dir) return {};
  return std::string(dir) + "/data/drive-defaults.tsv";
}

// Drops the table and also marks the automatic load as done, or the next CurrentDefaults could
// bring in the environment's file.
void UseBuiltInDefaults() {
  std::lock_guard lock(detail::g_mutex);
  detail::g_table.reset();
  detail::g_autoLoadDone = true;
}

}  // namespace drivesim
