// The language tables (LCINFO) of the parameter database, checked against what
// the program reads from them: data/src/lcinfo-needs.tsv lists, for every page
// key, the list(s) it is read from and the number of rows its reader takes, the
// texts the program relies on, the labels it looks up by text and the option
// rows that must read "value:meaning". The database is built in memory from
// data/00-schema.sql and data/20-lcinfo*.sql, exactly as the build applies them.

#include <gtest/gtest.h>
#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The tables as agreed for the parameter database; used while
// data/00-schema.sql is not in the tree.
constexpr const char* kFallbackSchema = R"sql(
CREATE TABLE meta   (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE device (lang TEXT NOT NULL CHECK (lang IN ('CH','ENG')), seq INTEGER NOT NULL,
                     key TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (lang, seq));
CREATE TABLE lcinfo (list TEXT NOT NULL CHECK (list IN ('I','S')),
                     lang TEXT NOT NULL CHECK (lang IN ('CH','EG')),
                     seq INTEGER NOT NULL, key TEXT NOT NULL, text TEXT NOT NULL,
                     PRIMARY KEY (list, lang, seq));
CREATE TABLE user   (seq INTEGER PRIMARY KEY, id INTEGER NOT NULL, name TEXT NOT NULL,
                     password TEXT NOT NULL, role INTEGER NOT NULL);
)sql";

// These are the codes the lcinfo table's CHECK constraints admit; its English code is EG, unlike
// ENG in the device table. CheckLanguagesAgree relies on the order of kLangs, with Chinese at
// index 0 and English at index 1.
const char* const kLists[] = {"I", "S"};
const char* const kLangs[] = {"CH", "EG"};
// Both limits are inclusive and count bytes, not characters. A Chinese character takes two bytes
// in GBK, so a text of 175 of them just fits into 350.
constexpr long kKeyMax = 40;    // bytes in GBK
constexpr long kTextMax = 350;  // bytes in GBK

// ---------------------------------------------------------------------------
// What the program reads

struct TextNeed {
  // The row is zero-based and counts only the rows that carry this key, not positions in the whole
  // list. The kind is a word for the failure message and takes no part in the comparison.
  std::string key, list;
  int row;
  std::string lang, text, kind;
};
struct RangeNeed {
  // Both ends are inclusive and zero-based within the rows of the key. ParseNeeds admits only
  // ranges whose first row is not after the last.
  std::string key, list;
  int first, last;
};
struct Needs {
  // A second line for the same key and list replaces the earlier count, whereas repeated lines of
  // the other kinds pile up in their vectors.
  std::map<std::pair<std::string, std::string>, int> rows;  // (key, list) -> rows read
  std::vector<TextNeed> texts;
  std::vector<RangeNeed> distinct;
  std::vector<RangeNeed> forms;
};

// Empty fields are kept, so two separators in a row yield an empty string between them, and even
// an empty line yields one field. ParseNeeds counts on this when it checks the number of columns
// and reads the first one.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = line.find(sep, start);
    out.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

// Six digits at most keep std::stoi within the range of int and free of exceptions. A sign is
// refused like any other non-digit, so a row number can't be negative. On failure the output keeps
// its old value.
bool ToInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  *out = std::stoi(s);
  return true;
}

// Reading stops at the first line that doesn't fit, and the entries parsed before it stay in
// needs, so a caller must drop the result when this returns false. Columns are separated by single
// tabs and lines end in a bare newline; a carriage return would stay in the last column and make a
// row number unreadable.
bool ParseNeeds(const std::string& content, Needs* needs, std::string* error) {
  int n = 0;
  for (const std::string& line : Split(content, '\n')) {
    // Blank lines and # lines are counted too, so the number in the error is the one an editor
    // shows.
    ++n;
    if (line.empty() || line[0] == '#') continue;
    auto f = Split(line, '\t');
    int a = 0, b = 0;
    bool ok = false;
    // The field count is tested before the fields are indexed, so the order of these conditions
    // matters. It is also exact: a surplus tab makes the line malformed instead of being ignored.
    if (f[0] == "rows" && f.size() == 4 && ToInt(f[3], &a)) {
      needs->rows[{f[1], f[2]}] = a;
      ok = true;
    } else if (f[0] == "text" && f.size() == 7 && ToInt(f[3], &a)) {
      needs->texts.push_back({f[1], f[2], a, f[4], f[5], f[6]});
      ok = true;
    } else if ((f[0] == "distinct" || f[0] == "form") && f.size() == 5 && ToInt(f[3], &a) && ToInt(f[4], &b) && a <= b) {
      (f[0] == "distinct" ? needs->distinct : needs->forms).push_back({f[1], f[2], a, b});
      ok = true;
    }
    if (!ok) {
      *error = "line " + std::to_string(n) + ": " + line;
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The lists as the getters deliver them

using LangList = std::vector<std::pair<std::string, std::string>>;  // (key, text) in seq order
using Lists = std::map<std::pair<std::string, std::string>, LangList>;  // (list, lang)

// The page-text fill: the texts of the rows whose key equals `key` exactly,
// in list order, at most `limit` of them.
std::vector<std::string> FillPageTexts(const LangList& list, const std::string& key, size_t limit) {
  std::vector<std::string> texts;
  for (const auto& [k, text] : list) {
    // Testing the limit before adding makes a limit of 0 return nothing. Positions in the result
    // are the row numbers the needs refer to, so a check that wants row 4 has to ask for 5 rows.
    if (texts.size() >= limit) break;
    if (k == key) texts.push_back(text);
  }
  return texts;
}

const LangList& ListOf(const Lists& lists, const std::string& list, const std::string& lang) {
  // The function returns a reference, so the empty list must outlive the call. For a pair that
  // exists, the reference points into the caller's Lists and is valid only as long as that object
  // is.
  static const LangList empty;
  auto it = lists.find({list, lang});
  return it == lists.end() ? empty : it->second;
}

// Owns one SQLite connection to a database that vanishes when the connection closes. Copying is
// disabled because two objects would then close the same handle.
class MemoryDb {
 public:
  MemoryDb() { sqlite3_open(":memory:", &db_); }
  ~MemoryDb() { sqlite3_close(db_); }
  MemoryDb(const MemoryDb&) = delete;
  MemoryDb& operator=(const MemoryDb&) = delete;

  // The string may hold many statements, which sqlite3_exec runs in order until one fails; the
  // rest are then skipped. That is how a complete SQL file or a batch of INSERTs goes through one
  // call.
  bool Exec(const std::string& sql, std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    *error = msg ? msg : "unknown error";
    // SQLite allocates the message, so it is released here, after the text was copied into the
    // caller's string.
    sqlite3_free(msg);
    return false;
  }

  // The order by seq carries meaning: pages address their rows by position, and FillPageTexts
  // takes them as they come. Gaps in seq do no harm. A failed query gives empty lists, which the
  // row count check then reports as missing rows. The strings are copies, so the result outlives
  // the database.
  Lists ReadLists() const {
    Lists lists;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT list, lang, key, text FROM lcinfo ORDER BY list, lang, seq", -1, &st,
                           nullptr) != SQLITE_OK)
      return lists;
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto col = [st](int i) {
        // The text is fetched before its length, because fetching may convert the column and
        // sqlite3_column_bytes then gives the size of the converted form. A NULL column becomes an
        // empty string.
        const unsigned char* t = sqlite3_column_text(st, i);
        return std::string(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
      };
      lists[{col(0), col(1)}].emplace_back(col(2), col(3));
    }
    sqlite3_finalize(st);
    return lists;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Width of a UTF-8 text in GBK bytes, the encoding of the database's records;
// -1 when the text holds a character that GBK cannot represent.
class GbkWidth {
 public:
  // iconv_open takes the target encoding first and the source second.
  GbkWidth() : cd_(iconv_open("GBK", "UTF-8")) {}
  ~GbkWidth() {
    if (ok()) iconv_close(cd_);
  }
  GbkWidth(const GbkWidth&) = delete;
  GbkWidth& operator=(const GbkWidth&) = delete;
  // iconv_open signals failure with the value -1 cast to its handle type, not with a null pointer.
  // The destructor must not close such a handle, and callers test this before they measure
  // anything.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  long operator()(const std::string& s) {
    // A call without buffers puts the converter back into its initial state, so a text that failed
    // halfway can't affect the next one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv wants a non-const pointer and moves it forward, hence the working copy.
    std::string in = s;
    std::vector<char> out(s.size() * 2 + 8);  // GBK never needs more bytes than UTF-8
    char* ip = in.data();
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    // The buffer is large enough for any result, so an error here means the text itself can't be
    // converted. Otherwise the width is what was used of the buffer: 序号 has 6 bytes in UTF-8, gets
    // a buffer of 20, leaves 16 free and so measures 4.
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return -1;
    return static_cast<long>(out.size() - ol);
  }

 private:
  iconv_t cd_;
};

// ---------------------------------------------------------------------------
// Checks; each returns the faults it found

using Faults = std::vector<std::string>;

// The tests of the checks search for this format, for example "PAGE (I, EG)", so a change here has
// to be made there as well.
std::string Where(const std::string& key, const std::string& list, const std::string& lang) {
  return key + " (" + list + ", " + lang + ")";
}

// Every reader finds as many rows as it takes, in both languages, none empty.
Faults CheckRowCounts(const Lists& lists, const Needs& needs) {
  Faults faults;
  for (const auto& [kl, minimum] : needs.rows) {
    const auto& [key, list] = kl;
    for (const char* lang : kLangs) {
      // The needed count doubles as the limit, so surplus rows are neither a fault nor checked for
      // being empty. With 3 needed and 2 present, the fill returns 2 and the shortage is reported.
      auto texts = FillPageTexts(ListOf(lists, list, lang), key, static_cast<size_t>(minimum));
      if (texts.size() < static_cast<size_t>(minimum))
        faults.push_back(Where(key, list, lang) + ": " + std::to_string(texts.size()) + " rows, reader takes " +
                         std::to_string(minimum));
      for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].empty()) faults.push_back(Where(key, list, lang) + ": row " + std::to_string(i) + " is empty");
    }
  }
  return faults;
}

// Each key has the same rows in Chinese and English, so a language switch
// never changes which rows exist.
Faults CheckLanguagesAgree(const Lists& lists) {
  Faults faults;
  for (const char* list : kLists) {
    std::map<std::string, int> counts[2];
    for (int l = 0; l < 2; ++l)
      for (const auto& row : ListOf(lists, list, kLangs[l])) ++counts[l][row.first];
    // The keys of both languages are merged first, so a key that exists in only one of them is
    // compared too. Its count in the other language then reads as 0, since the map's operator[]
    // inserts a zero.
    std::set<std::string> keys;
    for (auto& c : counts)
      for (auto& kv : c) keys.insert(kv.first);
    for (const auto& key : keys)
      if (counts[0][key] != counts[1][key])
        faults.push_back(key + " (" + list + "): " + std::to_string(counts[0][key]) + " Chinese rows, " +
                         std::to_string(counts[1][key]) + " English rows");
  }
  return faults;
}

Faults CheckKnownKeys(const Lists& lists, const Needs& needs) {
  std::set<std::string> known;
  for (const auto& [kl, n] : needs.rows) known.insert(kl.first);
  Faults faults;
  // A stray key usually sits in several rows and in both languages; this set reduces it to a
  // single fault.
  std::set<std::string> reported;
  for (const auto& [ll, rows] : lists)
    for (const auto& row : rows)
      if (!known.count(row.first) && reported.insert(row.first).second)
        faults.push_back(row.first + ": no page reads this key");
  return faults;
}

Faults CheckGivenTexts(const Lists& lists, const Needs& needs) {
  Faults faults;
  for (const auto& t : needs.texts) {
    // Asking for one row more than the index makes the wanted row the last one returned. For row 1
    // the limit is 2, and fewer than 2 texts mean that the row is missing.
    auto texts = FillPageTexts(ListOf(lists, t.list, t.lang), t.key, static_cast<size_t>(t.row) + 1);
    if (texts.size() <= static_cast<size_t>(t.row))
      faults.push_back(Where(t.key, t.list, t.lang) + ": row " + std::to_string(t.row) + " missing");
    else if (texts[static_cast<size_t>(t.row)] != t.text)
      faults.push_back(Where(t.key, t.list, t.lang) + ": row " + std::to_string(t.row) + " reads \"" +
                       texts[static_cast<size_t>(t.row)] + "\", " + t.kind + " \"" + t.text + "\"");
  }
  return faults;
}

// Rows compared by text: a label must not equal another label of the range.
Faults CheckDistinct(const Lists& lists, const Needs& needs) {
  Faults faults;
  for (const auto& r : needs.distinct)
    for (const char* lang : kLangs) {
      auto texts = FillPageTexts(ListOf(lists, r.list, lang), r.key, static_cast<size_t>(r.last) + 1);
      // Maps each text to the first row that showed it.
      std::map<std::string, int> seen;
      // The loop ends quietly where the rows run out, because a shortage is for CheckRowCounts to
      // report.
      for (int i = r.first; i <= r.last && static_cast<size_t>(i) < texts.size(); ++i) {
        // emplace leaves an existing entry alone, so a later copy is reported against the first
        // one: a, b, a gives rows 0 and 2.
        auto [it, fresh] = seen.emplace(texts[static_cast<size_t>(i)], i);
        if (!fresh)
          faults.push_back(Where(r.key, r.list, lang) + ": rows " + std::to_string(it->second) + " and " +
                           std::to_string(i) + " both read \"" + it->first + "\"");
      }
    }
  return faults;
}

// Option rows read "value:meaning": a number, a colon and a meaning that
// does not start with white space.
bool IsValueMeaning(const std::string& s) {
  // An optional minus sign is stepped over, and digits marks where the number must begin, so a
  // lone "-" before the colon doesn't count as a number.
  size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // The length test comes before the two character reads and also demands something after the
  // colon. For "0:无" i stops at 1 on the colon and the row passes; "5:" fails for want of a
  // meaning, and "无" because no digit was read. The colon must be the ASCII one, not the
  // full-width form.
  return i > digits && i + 1 < s.size() && s[i] == ':' && s[i + 1] != ' ' && s[i + 1] != '\t';
}

Faults CheckForms(const Lists& lists, const Needs& needs) {
  Faults faults;
  for (const auto& r : needs.forms)
    for (const char* lang : kLangs) {
      // The range is handled as in CheckDistinct: rows up to the last one are fetched, and missing
      // ones are passed over.
      auto texts = FillPageTexts(ListOf(lists, r.list, lang), r.key, static_cast<size_t>(r.last) + 1);
      for (int i = r.first; i <= r.last && static_cast<size_t>(i) < texts.size(); ++i)
        if (!IsValueMeaning(texts[static_cast<size_t>(i)]))
          faults.push_back(Where(r.key, r.list, lang) + ": row " + std::to_string(i) + " \"" +
                           texts[static_cast<size_t>(i)] + "\" is not value:meaning");
    }
  return faults;
}

// The widths of the database's record fields: key 40, text 350 bytes in GBK.
Faults CheckWidths(const Lists& lists) {
  GbkWidth width;
  // Without a converter nothing could be measured, so that is returned as a fault of its own
  // rather than as an empty list, which would read as success.
  if (!width.ok()) return {"no GBK converter"};
  Faults faults;
  for (const auto& [ll, rows] : lists)
    for (const auto& [key, text] : rows) {
      // A width of -1 marks text that GBK can't represent. It lies below both limits, so it needs
      // its own test beside the maximum.
      long k = width(key), t = width(text);
      if (k < 0 || k > kKeyMax) faults.push_back("key \"" + key + "\": " + std::to_string(k) + " bytes in GBK");
      if (t < 0 || t > kTextMax)
        faults.push_back(key + " text \"" + text.substr(0, 40) + "...\": " + std::to_string(t) + " bytes in GBK");
    }
  return faults;
}

std::string Join(const Faults& faults) {
  std::string s;
  // At most 40 faults are printed, so one broken file doesn't flood the log; with 45 faults the
  // last line says that 5 more exist.
  for (size_t i = 0; i < faults.size() && i < 40; ++i) s += "  " + faults[i] + "\n";
  if (faults.size() > 40) s += "  ... " + std::to_string(faults.size() - 40) + " more\n";
  return s;
}

// ---------------------------------------------------------------------------
// The shipped sources

class LcinfoData : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite, so the SQL is applied a single
  // time and the tests share the result. A failure is only noted in setup_error_ here, and SetUp
  // turns it into a failure of each test.
  static void SetUpTestSuite() {
    // The environment variable wins over the path compiled in, and an empty value counts as not
    // set.
    const char* dir = std::getenv("VELMORA_SOURCE_DIR");
#ifdef VELMORA_SOURCE_DIR_BUILT_IN
    if (!dir || !*dir) dir = VELMORA_SOURCE_DIR_BUILT_IN;
#endif
    if (!dir || !*dir) {
      setup_error_ = "VELMORA_SOURCE_DIR is not set";
      return;
    }
    const fs::path data = fs::path(dir) / "data";
    std::string schema = testsupport::ReadFileBytes((data / "00-schema.sql").string());
    if (schema.empty()) schema = kFallbackSchema;
    // The database is needed only within this function, since ReadLists copies the rows out before
    // it closes.
    MemoryDb db;
    std::string error;
    if (!db.Exec(schema, &error)) {
      setup_error_ = "schema: " + error;
      return;
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      if (name.rfind("20-lcinfo", 0) == 0 && e.path().extension() == ".sql") files.push_back(e.path());
    }
    // A directory is listed in no particular order, so the files are sorted to apply them by name
    // on every machine.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
      setup_error_ = "no data/20-lcinfo*.sql";
      return;
    }
    for (const auto& f : files)
      if (!db.Exec(testsupport::ReadFileBytes(f.string()), &error)) {
        setup_error_ = f.filename().string() + ": " + error;
        return;
      }
    lists_ = new Lists(db.ReadLists());
    needs_ = new Needs;
    if (!ParseNeeds(testsupport::ReadFileBytes((data / "src" / "lcinfo-needs.tsv").string()), needs_, &error))
      setup_error_ = "lcinfo-needs.tsv " + error;
    else if (needs_->rows.empty())
      setup_error_ = "lcinfo-needs.tsv lists no page keys";
  }
  static void TearDownTestSuite() {
    // After a setup that ended early these pointers are still null, and deleting a null pointer
    // does nothing.
    delete lists_;
    delete needs_;
    lists_ = nullptr;
    needs_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so the bodies may dereference
  // lists_ and needs_ without a check of their own.
  void SetUp() override { ASSERT_TRUE(setup_error_.empty()) << setup_error_; }

  static inline std::string setup_error_;
  static inline Lists* lists_ = nullptr;
  static inline Needs* needs_ = nullptr;
};

TEST_F(LcinfoData, EveryPageKeyHasTheRowsItsReaderTakesInBothLanguages) {
  auto faults = CheckRowCounts(*lists_, *needs_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
  // Both lists and both languages are there at all.
  for (const char* list : kLists)
    for (const char* lang : kLangs) EXPECT_FALSE(ListOf(*lists_, list, lang).empty()) << list << " " << lang;
}

TEST_F(LcinfoData, ChineseAndEnglishHoldTheSameRowsPerKey) {
  auto faults = CheckLanguagesAgree(*lists_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(LcinfoData, EveryKeyIsOneThatAPageReads) {
  auto faults = CheckKnownKeys(*lists_, *needs_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(LcinfoData, GivenTextsAreExact) {
  // With no text lines in the needs file the check would loop over nothing and pass, so their
  // presence is required first. The tests for distinct labels and option forms do the same.
  ASSERT_FALSE(needs_->texts.empty());
  auto faults = CheckGivenTexts(*lists_, *needs_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(LcinfoData, LabelsLookedUpByTextAreDistinct) {
  ASSERT_FALSE(needs_->distinct.empty());
  auto faults = CheckDistinct(*lists_, *needs_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(LcinfoData, OptionRowsReadValueColonMeaning) {
  ASSERT_FALSE(needs_->forms.empty());
  auto faults = CheckForms(*lists_, *needs_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST_F(LcinfoData, KeysAndTextsFitTheOriginalFieldWidthsInGbk) {
  auto faults = CheckWidths(*lists_);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

// The sheet round trips select their columns by these names; the tree and the
// parity list compare texts. Spot checks of the fill on the shipped rows.
TEST_F(LcinfoData, FillDeliversTheRowsInTheOrderThePagesIndex) {
  struct Case {
    const char* list;
    const char* lang;
    const char* key;
    size_t limit;
    size_t row;
    const char* text;
  };
  const Case cases[] = {
      {"I", "CH", "IPARA", 46, 10, "序号"},  {"I", "CH", "IPARA", 46, 18, "生效方式"},
      {"S", "CH", "SPARA", 21, 11, "索引"},  {"S", "CH", "PLCDM", 20, 19, "备注"},
      {"I", "EG", "UDC", 30, 7, "SN"},       {"S", "EG", "UDC", 30, 9, "Value"},
      {"I", "CH", "IPARAUD", 19, 9, "读取参数值"},
  };
  for (const auto& c : cases) {
    auto texts = FillPageTexts(ListOf(*lists_, c.list, c.lang), c.key, c.limit);
    // This has to be fatal, because the next line indexes the vector at that row.
    ASSERT_GT(texts.size(), c.row) << c.key;
    EXPECT_EQ(texts[c.row], c.text) << c.key << " " << c.list << " " << c.lang;
  }
  // The fill stops at the limit: "System" has 18 rows and the frame takes 18.
  EXPECT_EQ(FillPageTexts(ListOf(*lists_, "S", "CH"), "System", 5).size(), 5u);
  // Keys compare case-sensitively.
  EXPECT_TRUE(FillPageTexts(ListOf(*lists_, "I", "CH"), "system", 18).empty());
}

// ---------------------------------------------------------------------------
// The checks themselves, on a small database with one planted fault each

class LcinfoChecks : public ::testing::Test {
 protected:
  // The fixture always uses the built-in schema and its own small needs, so these tests don't
  // depend on the shipped data files.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(db_.Exec(kFallbackSchema, &error)) << error;
    ASSERT_TRUE(ParseNeeds("# fixture\n"
                           "rows\tPAGE\tI\t3\n"
                           "rows\tTREE\tS\t3\n"
                           "text\tPAGE\tI\t1\tCH\t序号\trequired\n"
                           "distinct\tTREE\tS\t0\t2\n"
                           "form\tPAGE\tI\t2\t2\n",
                           &needs_, &error))
        << error;
  }
  void Insert(const char* list, const char* lang, const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string sql;
    // Numbering restarts at 0 in each call, and list, lang and seq form the primary key. All rows
    // of one list and language must therefore go into a single call. The texts are pasted into the
    // SQL as they are, so they can't contain a single quote.
    int seq = 0;
    for (const auto& [key, text] : rows)
      sql += "INSERT INTO lcinfo VALUES ('" + std::string(list) + "','" + lang + "'," + std::to_string(seq++) + ",'" +
             key + "','" + text + "');";
    std::string error;
    // A fatal assertion in a helper leaves only the helper; the calling test carries on after it.
    ASSERT_TRUE(db_.Exec(sql, &error)) << error;
  }
  void InsertGood() {
    for (const char* lang : kLangs) {
      // OTHER stands between two PAGE rows on purpose: 序号 has seq 2 but is row 1 of PAGE, which is
      // what the text rule asks for. "0:无" is row 2 and satisfies the form rule.
      Insert("I", lang, {{"PAGE", "标题"}, {"OTHER", "x"}, {"PAGE", "序号"}, {"PAGE", "0:无"}});
      Insert("S", lang, {{"TREE", "a"}, {"TREE", "b"}, {"TREE", "c"}});
    }
  }
  // GoogleTest builds a new fixture object for each test, so no rows carry over from one to the
  // next.
  MemoryDb db_;
  Needs needs_;
};

TEST_F(LcinfoChecks, AllHoldOnACompleteFixture) {
  InsertGood();
  auto lists = db_.ReadLists();
  EXPECT_TRUE(CheckRowCounts(lists, needs_).empty());
  EXPECT_TRUE(CheckLanguagesAgree(lists).empty());
  EXPECT_TRUE(CheckGivenTexts(lists, needs_).empty());
  EXPECT_TRUE(CheckDistinct(lists, needs_).empty());
  EXPECT_TRUE(CheckForms(lists, needs_).empty());
  EXPECT_TRUE(CheckWidths(lists).empty());
  // "OTHER" is not a page key of the fixture.
  EXPECT_EQ(CheckKnownKeys(lists, needs_).size(), 1u);
}

TEST_F(LcinfoChecks, EachPlantedFaultIsReported) {
  Insert("I", "CH", {{"PAGE", "标题"}, {"PAGE", "编号"}, {"PAGE", "无"}});                          // text, form
  // Row 2 is absent here, so the form check has nothing to read in English and reports the Chinese
  // row alone.
  Insert("I", "EG", {{"PAGE", "Title"}, {"PAGE", "SN"}});                                           // one row short
  Insert("S", "CH", {{"TREE", "a"}, {"TREE", "b"}, {"TREE", "a"}});                                 // duplicate label
  // 351 ASCII characters are 351 bytes, one over the limit, and the emoji has no GBK form. Three
  // rows are kept so that the row count checks stay silent about this list.
  Insert("S", "EG", {{"TREE", std::string(351, 'x')}, {"TREE", "\xF0\x9F\x98\x80"}, {"TREE", "c"}});  // widths
  auto lists = db_.ReadLists();

  auto rows = CheckRowCounts(lists, needs_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("PAGE (I, EG): 2 rows"), std::string::npos) << rows[0];

  auto langs = CheckLanguagesAgree(lists);
  ASSERT_EQ(langs.size(), 1u);
  EXPECT_NE(langs[0].find("PAGE (I): 3 Chinese rows, 2 English rows"), std::string::npos) << langs[0];

  auto texts = CheckGivenTexts(lists, needs_);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("编号"), std::string::npos) << texts[0];

  auto distinct = CheckDistinct(lists, needs_);
  ASSERT_EQ(distinct.size(), 1u);
  EXPECT_NE(distinct[0].find("rows 0 and 2"), std::string::npos) << distinct[0];

  auto forms = CheckForms(lists, needs_);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_NE(forms[0].find("PAGE (I, CH): row 2"), std::string::npos) << forms[0];

  auto widths = CheckWidths(lists);
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NE(widths[0].find("351 bytes"), std::string::npos) << widths[0];
  EXPECT_NE(widths[1].find("-1 bytes"), std::string::npos) << widths[1];
}

TEST_F(LcinfoChecks, FillTakesMatchingRowsInListOrderUpToTheLimit) {
  // The lower-case key and the one with a trailing space are decoys: only an exact match may be
  // taken.
  LangList list = {{"A", "a0"}, {"B", "b0"}, {"A", "a1"}, {"a", "lower"}, {"A ", "space"}, {"A", "a2"}};
  EXPECT_EQ(FillPageTexts(list, "A", 10), (std::vector<std::string>{"a0", "a1", "a2"}));
  EXPECT_EQ(FillPageTexts(list, "A", 2), (std::vector<std::string>{"a0", "a1"}));
  EXPECT_TRUE(FillPageTexts(list, "C", 5).empty());
  EXPECT_TRUE(FillPageTexts(list, "A", 0).empty());
}

TEST(LcinfoNeedsFile, MalformedLinesAreRefused) {
  // In order: a missing count, a count that isn't a number, too few columns for a text, a range
  // that runs backwards, a negative row and an unknown first word.
  const char* bad[] = {"rows\tK\tI\n", "rows\tK\tI\tmany\n", "text\tK\tI\t1\tCH\n", "distinct\tK\tI\t5\t2\n",
                       "form\tK\tI\t-1\t2\n", "nonsense\n"};
  for (const char* content : bad) {
    // Each sample gets a fresh error string, so a message left by the previous one can't satisfy
    // the check below.
    Needs needs;
    std::string error;
    EXPECT_FALSE(ParseNeeds(content, &needs, &error)) << content;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
