#pragma once
// Small parameter databases for tests, made from data/00-schema.sql and the
// rows a test adds, and the path of the built database.

#include <QString>

#include <string>

namespace nobratest {

inline const QString kPassword = QStringLiteral("kvtm7214");

// The text of data/00-schema.sql (from $VELMORA_SOURCE_DIR); empty when it
// cannot be read.
std::string SchemaSql();

// Runs `sql` on the database at `path` (created when missing); false and a
// message in `error` on failure.
bool ExecSql(const std::string& path, const std::string& sql, std::string* error = nullptr);

// A new database at `path`: the schema, then `rows`.
bool MakeFixture(const std::string& path, const std::string& rows, std::string* error = nullptr);

// $VELMORA_BIN_DIR/Data/Data.db (the build tree's when the variable is not set).
std::string BuiltDatabasePath();

// Number of rows `sql` (a SELECT count(*) ...) reports on the database, or -1.
long long CountRows(const std::string& path, const std::string& sql);

}  // namespace nobratest
