/*
 * Creates, fills and queries SQLite files for tests. Each call opens its own connection and closes
 * it before returning, so calls share nothing but the file. A fixture runs the schema first
 * because the rows need its tables. Environment variables take precedence over the compiled-in
 * directories.
 */
#include "nobra/FixtureDb.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nobratest {

namespace {

const char* Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as not set.
  return v && *v ? v : fallback;
}

}  // namespace

std::string SchemaSql() {
  const char* src = Env("VELMORA_SOURCE_DIR", VELMORA_SOURCE_DIR_DEFAULT);
  std::ifstream in(std::string(src) + "/data/00-schema.sql");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool ExecSql(const std::string& path, const std::string& sql, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle holding the message, so the text is copied
    // before the close.
    if (error) *error = db ? sqlite3_errmsg(db) : "open failed";
    sqlite3_close_v2(db);
    return false;
  }
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error) *error = msg ? msg : "exec failed";
  sqlite3_free(msg);
  sqlite3_close_v2(db);
  return rc == SQLITE_OK;
}

bool MakeFixture(const std::string& path, const std::string& rows, std::string* error) {
  const std::string schema = SchemaSql();
  if (schema.empty()) {
    if (error) *error = "data/00-schema.sql not found (VELMORA_SOURCE_DIR)";
    return false;
  }
  // The two runs are not one transaction: when the rows fail, the schema stays in the file.
  return ExecSql(path, schema, error) && ExecSql(path, rows, error);
}

std::string BuiltDatabasePath() {
  return std::string(Env("VELMORA_BIN_DIR", VELMORA_BIN_DIR_DEFAULT)) + "/Data/Data.db";
}

long long CountRows(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  long long n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // A statement that fails or yields no row leaves n at -1.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      n = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return n;
}

}  // namespace nobratest
