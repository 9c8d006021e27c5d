// Loading the largest parameter table and the whole language list of a
// product line through CDbInterface, against a plain SQLite select of the
// same rows (each column read once) in the same run.
//
// Uses the built Data/Data.db (or $VELMORA_BENCH_DB). When it holds no
// parameter table or no language rows yet, a synthetic database of the same
// layout (2048 parameter records, 3000 language rows) stands in, and the
// output says so.

#include "nobra/DbInterface.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the run measures. Inspect fills it once before the benchmarks start, and all four
// benchmarks read it through g_setup, so each pair works on the same rows.
struct Setup {
  std::string path;
  std::string getter;
  bool servo = false;
  // The count taken by plain SQL; the CDbInterface benchmarks compare their result with it.
  long long tableRows = 0;
  std::string list = "I", lang = "CH";
  long long listRows = 0;
  bool synthetic = false;
};

Setup g_setup;

// Returns an integer from the first row, or -1 when the statement can't be prepared or gives no
// row. With `text`, column 0 goes there and the number is taken from column 1; without it the
// number is column 0.
long long QueryInt(sqlite3* db, const std::string& sql, std::string* text = nullptr) {
  sqlite3_stmt* st = nullptr;
  long long v = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    if (text) *text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    v = sqlite3_column_int64(st, text ? 1 : 0);
  }
  // Finalizing a null statement does nothing, so a failed prepare may pass through here too.
  sqlite3_finalize(st);
  return v;
}

bool Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "bench_nobra: %s\n", err ? err : "?");
  sqlite3_free(err);
  return ok;
}

// Finds the largest table and list of `path`; false when one is missing.
bool Inspect(const std::string& path, Setup& s) {
  sqlite3* db = nullptr;
  // Read-only without the create flag: a missing database fails here instead of leaving an empty
  // file behind.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it must still be closed.
    sqlite3_close(db);
    return false;
  }
  std::string ig, sg, key;
  // One row per getter, the biggest group first. A missing table gives -1 and an empty one gives
  // no row, hence also -1.
  const long long ic =
      QueryInt(db, "SELECT getter, count(*) FROM ipara GROUP BY getter ORDER BY 2 DESC LIMIT 1", &ig);
  const long long sc =
      QueryInt(db, "SELECT getter, count(*) FROM spara GROUP BY getter ORDER BY 2 DESC LIMIT 1", &sg);
  const long long lc =
      QueryInt(db, "SELECT list || lang, count(*) FROM lcinfo GROUP BY list, lang ORDER BY 2 DESC LIMIT 1", &key);
  sqlite3_close(db);
  // One parameter table of either kind is enough, but language rows are required. Nothing has been
  // written to `s` so far, so a failed call leaves it as it was.
  if (std::max(ic, sc) <= 0 || lc <= 0) return false;
  s.path = path;
  // A tie goes to the inverter table. With ic = 2048 and sc = -1, servo is false and tableRows
  // becomes 2048.
  s.servo = sc > ic;
  s.getter = s.servo ? sg : ig;
  s.tableRows = std::max(ic, sc);
  // The query joined list and lang into one text, which is split after the first character: "ICH"
  // gives list "I" and lang "CH".
  s.list = key.substr(0, 1);
  s.lang = key.substr(1);
  s.listRows = lc;
  return true;
}

std::string MakeSynthetic() {
  const std::string path = (std::filesystem::temp_directory_path() / "bench_nobra_synthetic.db").string();
  // A file left by an earlier run would already hold the tables and rows inserted below.
  std::filesystem::remove(path);
  std::ifstream in(VELMORA_SCHEMA_SQL);
  std::stringstream schema;
  schema << in.rdbuf();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, schema.str());
  // One transaction for all 5048 inserts; otherwise SQLite would commit each of them separately.
  Exec(db, "BEGIN");
  std::string sql;
  for (int i = 0; i < 2048; ++i) {
    char row[512];
    // For i = 17 the row gets the numbers 18 and 17, the code F011, both values 17.0, then 1 (17 %
    // 16) and 6 (1 + 17 % 6).
    std::snprintf(row, sizeof row,
                  "INSERT INTO ipara VALUES ('GetIparaInfo_QX71', %d, %d, 'F%03X', '参数名称%d 加速时间', '%d.0', "
                  "'0.0', '6500.0', '%d.0', '1', 's', '运行中可修改', '%d', %d);",
                  i + 1, i, i, i, i, i, i % 16, 1 + i % 6);
    sql += row;
  }
  for (int i = 0; i < 3000; ++i) {
    char row[256];
    // Twenty rows in a row share a key: i = 0 to 19 give KEY0, and i = 2999 gives KEY149.
    std::snprintf(row, sizeof row, "INSERT INTO lcinfo VALUES ('I', 'CH', %d, 'KEY%d', '%d:控件标题文字 caption');",
                  i + 1, i / 20, i);
    sql += row;
  }
  Exec(db, sql);
  Exec(db, "COMMIT");
  sqlite3_close(db);
  return path;
}

// One pass over the rows of a select, reading every column once.
size_t PlainSelect(sqlite3* db, const char* sql, std::initializer_list<const std::string*> binds) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int i = 1;
  // Parameters count from 1. SQLITE_STATIC makes SQLite keep the pointer without copying, so the
  // bound strings must outlive the statement.
  for (const std::string* b : binds) sqlite3_bind_text(st, i++, b->c_str(), -1, SQLITE_STATIC);
  size_t bytes = 0;
  const int cols = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
        bytes += static_cast<size_t>(sqlite3_column_int64(st, c));
      } else {
        // The temporary string makes the baseline pay for copying each text out of SQLite, as a
        // real reader would.
        bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             static_cast<size_t>(sqlite3_column_bytes(st, c)))
                     .size();
      }
    }
  }
  sqlite3_finalize(st);
  return bytes;
}

// The database is opened before the timed loop, while the row vector is new in each iteration, so
// its allocations count.
void BM_Table_CDbInterface(benchmark::State& state) {
  CDbInterface db(QString::fromStdString(g_setup.path), QStringLiteral("kvtm7214"));
  if (!db.InitDB()) {
    state.SkipWithError("InitDB failed");
    return;
  }
  const QString getter = QString::fromStdString(g_setup.getter);
  for (auto _ : state) {
    size_t n = 0;
    if (g_setup.servo) {
      std::vector<SPARA> rows;
      db.GetParameterTable(getter, rows);
      n = rows.size();
    } else {
      std::vector<IPARA> rows;
      db.GetParameterTable(getter, rows);
      n = rows.size();
    }
    // A load that lost rows would look fast, so a differing count marks the run as an error and
    // Recorder leaves it out.
    if (static_cast<long long>(n) != g_setup.tableRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(n);
  }
}

void BM_Table_PlainSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_setup.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const char* sql = g_setup.servo
                        ? "SELECT slot, code, name, text3, unit, ctrlmode, minimum, maximum, def, mode, grp, reg, "
                          "size, int3 FROM spara WHERE getter = ?1 ORDER BY seq"
                        : "SELECT slot, code, name, value, minimum, maximum, def, decimals, unit, mode, grp, editor "
                          "FROM ipara WHERE getter = ?1 ORDER BY seq";
  // PlainSelect prepares and finalizes its statement on each call, so that cost is part of the
  // baseline; opening the database is not.
  for (auto _ : state) benchmark::DoNotOptimize(PlainSelect(db, sql, {&g_setup.getter}));
  sqlite3_close(db);
}

void BM_LanguageList_CDbInterface(benchmark::State& state) {
  CDbInterface db(QString::fromStdString(g_setup.path), QStringLiteral("kvtm7214"));
  if (!db.InitDB()) {
    state.SkipWithError("InitDB failed");
    return;
  }
  // Any list other than "I" takes the servo calls, and any language other than "CH" the EG ones.
  const bool inverter = g_setup.list == "I", chinese = g_setup.lang == "CH";
  for (auto _ : state) {
    std::vector<LCINFO> rows;
    if (inverter) {
      chinese ? db.GetILCInfo_CH(rows) : db.GetILCInfo_EG(rows);
    } else {
      chinese ? db.GetSLCInfo_CH(rows) : db.GetSLCInfo_EG(rows);
    }
    if (static_cast<long long>(rows.size()) != g_setup.listRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_LanguageList_PlainSqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(g_setup.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainSelect(
        db, "SELECT seq, key, text FROM lcinfo WHERE list = ?1 AND lang = ?2 ORDER BY seq", {&g_setup.list, &g_setup.lang}));
  }
  sqlite3_close(db);
}

BENCHMARK(BM_Table_CDbInterface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Table_PlainSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageList_CDbInterface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LanguageList_PlainSqlite)->Unit(benchmark::kMicrosecond);

// Prints like the console reporter and also keeps the real time per iteration by function name,
// for main to compare after the run.
class Recorder : public benchmark::ConsoleReporter {
 public:
  explicit Recorder(OutputOptions o) : ConsoleReporter(o) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Aggregates and failed runs are left out. 0.5 s over 100 iterations is stored as 0.005;
      // with repetitions, the last one stays.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
        seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("VELMORA_BENCH_DB");
  // An empty variable counts as unset.
  const std::string built = env && *env ? env : VELMORA_DATA_DB;
  // Must come before the benchmarks run, since they take path, getter and expected counts from
  // g_setup.
  if (!Inspect(built, g_setup)) {
    g_setup.synthetic = true;
    if (!Inspect(MakeSynthetic(), g_setup)) {
      std::fprintf(stderr, "bench_nobra: no database to measure\n");
      return 1;
    }
  }
  std::printf("database %s%s\nlargest table %s (%lld %s records); language list %s/%s (%lld rows)\n",
              g_setup.path.c_str(), g_setup.synthetic ? " (synthetic: the built one lacks tables or texts)" : "",
              g_setup.getter.c_str(), g_setup.tableRows, g_setup.servo ? "SPARA" : "IPARA", g_setup.list.c_str(),
              g_setup.lang.c_str(), g_setup.listRows);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Recorder rec(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&rec);
  benchmark::Shutdown();
  int status = 0;
  const std::pair<const char*, const char*> pairs[] = {{"BM_Table_CDbInterface", "BM_Table_PlainSqlite"},
                                                       {"BM_LanguageList_CDbInterface", "BM_LanguageList_PlainSqlite"}};
  for (auto [ours, base] : pairs) {
    // Looking up a name that was not recorded inserts 0, which the next line skips.
    const double a = rec.seconds[ours], b = rec.seconds[base];
    if (a <= 0 || b <= 0) continue;  // filtered out on the command line
    std::printf("%s: %.3f ms, baseline %s: %.3f ms, ratio %.2f; target 20 ms %s\n", ours, a * 1e3, base, b * 1e3,
                a / b, a * 1e3 < 20.0 ? "met" : "MISSED");
    // Only the 20 ms target affects the exit status, not the ratio to the baseline. At 25 ms the
    // factor passed on is 1.25.
    if (a * 1e3 >= 20.0) status |= benchratio::OverBudget(ours, a * 1e3 / 20.0);
  }
  if (g_setup.synthetic) std::filesystem::remove(g_setup.path);
  return status;
}
