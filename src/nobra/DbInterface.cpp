/*
 * Reads typed record lists out of a SQLite file and rewrites its user table. InitDB must succeed
 * first: it opens the read-only connection and compares a password hash with the one stored in the
 * meta table. Each getter then takes the object's lock and goes through Impl::Fetch, which runs a
 * cached statement, turns rows into records through RowReader and ReadRecord, and swaps the
 * finished list into the caller's. SaveFullUser writes through a second, short-lived connection.
 * Impl holds the statements, the reading connection and the error text; its methods take no lock
 * and rely on the caller's.
 */
#include "nobra/DbInterface.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr const char* kSchemaVersion = "1";
constexpr int kBusyTimeoutMs = 2000;

// The record tables and the columns the getters read; GetTableCount checks
// each by preparing a select of exactly these columns.
constexpr std::array<std::pair<const char*, const char*>, 5> kTables{{
    {"device", "lang, seq, key, text"},
    {"lcinfo", "list, lang, seq, key, text"},
    {"ipara", "getter, seq, slot, code, name, value, minimum, maximum, def, decimals, unit, mode, grp, editor"},
    {"spara", "getter, seq, slot, code, name, text3, unit, ctrlmode, minimum, maximum, def, mode, grp, reg, size, int3"},
    {"user", "seq, id, name, password, role"},
}};

// ReadRecord reads by position, so the column order here must match it: seq is column 0 and lands
// in the record's id. The pointers also serve as cache keys in Impl::statements.
constexpr const char* kSqlDevice = "SELECT seq, key, text FROM device WHERE lang = ?1 ORDER BY seq";
constexpr const char* kSqlLcinfo =
    "SELECT seq, key, text FROM lcinfo WHERE list = ?1 AND lang = ?2 ORDER BY seq";
constexpr const char* kSqlIpara =
    "SELECT slot, code, name, value, minimum, maximum, def, decimals, unit, mode, grp, editor "
    "FROM ipara WHERE getter = ?1 ORDER BY seq";
// text3 fills SPARA::value and int3 fills SPARA::signedFlag.
constexpr const char* kSqlSpara =
    "SELECT slot, code, name, text3, unit, ctrlmode, minimum, maximum, def, mode, grp, reg, size, int3 "
    "FROM spara WHERE getter = ?1 ORDER BY seq";
constexpr const char* kSqlUser = "SELECT id, name, password, role FROM user ORDER BY seq";

// Hashes salt and password joined in that order, as UTF-8, and gives 64 lowercase hex digits.
QString PasswordCheck(const QString& salt, const QString& password) {
  return QString::fromLatin1(
      QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Reads the columns of one row with type checks; `ok` turns false at the
// first column that does not fit.
class RowReader {
 public:
  explicit RowReader(sqlite3_stmt* st) : st_(st) {}
  // NULL fails the row, while an empty string passes. Numbers are accepted too, since SQLite
  // converts them to text.
  QString Text(int col) {
    if (sqlite3_column_type(st_, col) == SQLITE_NULL) {
      ok = false;
      return {};
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
    // The length is asked for after the text, because the conversion to UTF-8 can change it.
    const int n = sqlite3_column_bytes(st_, col);
    return p ? QString::fromUtf8(p, n) : QString();
  }
  // Accepts only values stored as INTEGER, so the text '5' fails the row. The value is read as 64
  // bits so that the range check sees it before it is narrowed.
  int Int(int col, int64_t lo = std::numeric_limits<int>::min(),
          int64_t hi = std::numeric_limits<int>::max()) {
    if (sqlite3_column_type(st_, col) != SQLITE_INTEGER) {
      ok = false;
      return 0;
    }
    const int64_t v = sqlite3_column_int64(st_, col);
    if (v < lo || v > hi) {
      ok = false;
      return 0;
    }
    return static_cast<int>(v);
  }
  bool ok = true;

 private:
  sqlite3_stmt* st_;
};

void ReadRecord(RowReader& r, DEVICE& d) {
  d.id = r.Int(0);
  d.key = r.Text(1);
  d.text = r.Text(2);
}
void ReadRecord(RowReader& r, LCINFO& d) {
  d.id = r.Int(0);
  d.key = r.Text(1);
  d.text = r.Text(2);
}
void ReadRecord(RowReader& r, IPARA& p) {
  p.slot = r.Int(0);
  p.code = r.Text(1);
  p.name = r.Text(2);
  p.value = r.Text(3);
  p.minimum = r.Text(4);
  p.maximum = r.Text(5);
  p.def = r.Text(6);
  p.decimals = r.Text(7);
  p.unit = r.Text(8);
  p.mode = r.Text(9);
  p.group = r.Text(10);
  p.editor = r.Int(11);
}
void ReadRecord(RowReader& r, SPARA& p) {
  p.slot = r.Int(0);
  p.code = r.Text(1);
  p.name = r.Text(2);
  p.value = r.Text(3);
  p.unit = r.Text(4);
  p.ctrlMode = r.Text(5);
  p.minimum = r.Text(6);
  p.maximum = r.Text(7);
  p.def = r.Text(8);
  p.mode = r.Text(9);
  p.group = r.Text(10);
  p.reg = r.Int(11);
  p.size = r.Int(12);
  p.signedFlag = r.Int(13);
}
void ReadRecord(RowReader& r, USER& u) {
  u.id = r.Int(0);
  u.name = r.Text(1);
  u.password = r.Text(2);
  // The range keeps the cast exact: a stored 256 fails the row instead of wrapping to 0.
  u.role = static_cast<uint8_t>(r.Int(3, 0, 255));
}

}  // namespace

struct CDbInterface::Impl {
  sqlite3* db = nullptr;
  std::map<const char*, sqlite3_stmt*> statements;  // keyed by the SQL constants
  QString error;

  ~Impl() { Close(); }

  void Close() {
    // Statements go before the connection: with statements outstanding, sqlite3_close_v2 would
    // keep the connection alive until they are finalized.
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    statements.clear();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  // Appends SQLite's message for the most recent call on the connection, so it has to run before
  // Close or another call on db.
  void Fail(const QString& what) {
    error = what;
    if (db) error += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
  }

  // A cached statement, reset and with its bindings cleared.
  sqlite3_stmt* Statement(const char* sql) {
    // The map compares pointers, not SQL text, so a caller must pass the same constant each time
    // to hit the cache.
    auto it = statements.find(sql);
    if (it != statements.end()) {
      sqlite3_reset(it->second);
      // sqlite3_reset leaves the old bindings in place, hence the separate clear.
      sqlite3_clear_bindings(it->second);
      return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return nullptr;
    }
    statements.emplace(sql, st);
    return st;
  }

  // Runs `sql` with its text bindings and reads every row into a fresh list;
  // only a complete, non-empty result replaces `out`.
  template <class Record>
  int Fetch(const char* sql, std::initializer_list<QByteArray> binds, std::vector<Record>& out,
            const char* what) {
    error.clear();
    if (!db) {
      error = QStringLiteral("database not open");
      return 0;
    }
    sqlite3_stmt* st = Statement(sql);
    if (!st) {
      Fail(QStringLiteral("%1: query failed").arg(QString::fromLatin1(what)));
      return 0;
    }
    int i = 1;
    for (const QByteArray& b : binds) {
      sqlite3_bind_text(st, i++, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    std::vector<Record> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      RowReader reader(st);
      Record rec;
      ReadRecord(reader, rec);
      if (!reader.ok) {
        // The cached statement stays alive after this return. Left in mid-read it would keep its
        // read lock, which could hold up the commit that SaveFullUser makes on its own connection.
        sqlite3_reset(st);
        // rows holds the good rows so far: after two of them the failing one is reported as row 3.
        error = QStringLiteral("%1: row %2 does not fit its record")
                    .arg(QString::fromLatin1(what))
                    .arg(rows.size() + 1);
        return 0;
      }
      rows.push_back(std::move(rec));
    }
    if (rc != SQLITE_DONE) {
      Fail(QStringLiteral("%1: reading failed").arg(QString::fromLatin1(what)));
      sqlite3_reset(st);
      return 0;
    }
    sqlite3_reset(st);
    if (rows.empty()) {
      error = QStringLiteral("%1: no rows").arg(QString::fromLatin1(what));
      return 0;
    }
    // The caller's old records move into rows and are freed on return. Every failure returns above
    // this line, which leaves out untouched.
    out.swap(rows);
    return 1;
  }

  // Reads one meta value; false when the table or the key is missing.
  bool Meta(const char* key, QString& value) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return false;
    }
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    bool found = false;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_TEXT) {
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                sqlite3_column_bytes(st, 0));
      found = true;
    }
    sqlite3_finalize(st);
    return found;
  }
};

CDbInterface::CDbInterface(const QString& path, const QString& password)
    : path_(path), password_(password), impl_(std::make_unique<Impl>()) {}

CDbInterface::~CDbInterface() = default;

int CDbInterface::InitDB() {
  std::lock_guard lock(mutex_);
  Impl& d = *impl_;
  // Closing first lets a repeated call reopen the file, and leaves the object closed if a check
  // below fails.
  d.Close();
  d.error.clear();
  const QFileInfo info(path_);
  if (path_.isEmpty() || !info.isFile()) {
    d.error = QStringLiteral("no database file at %1").arg(path_);
    return 0;
  }
  const QByteArray native = QFile::encodeName(path_);
  if (sqlite3_open_v2(native.constData(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails: Fail reads its message, then
    // Close releases it.
    d.Fail(QStringLiteral("cannot open %1").arg(path_));
    d.Close();
    return 0;
  }
  sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
  QString salt, check;
  // SQLite reads the file lazily, so a file that is not a database usually passes the open and is
  // first noticed here.
  if (!d.Meta("password_salt", salt) || !d.Meta("password_check", check)) {
    d.Fail(QStringLiteral("%1 is not a parameter database").arg(path_));
    d.Close();
    return 0;
  }
  // The stored hash may carry surrounding blanks or uppercase digits; the salt is used exactly as
  // stored.
  if (PasswordCheck(salt, password_) != check.trimmed().toLower()) {
    d.error = QStringLiteral("wrong database password");
    d.Close();
    return 0;
  }
  return 1;
}

int CDbInterface::GetTableCount(int& count) {
  std::lock_guard lock(mutex_);
  Impl& d = *impl_;
  d.error.clear();
  if (!d.db) {
    d.error = QStringLiteral("database not open");
    return 0;
  }
  QString version;
  // A version mismatch returns 1 with count 0: the call worked, but the file does not suit this
  // program.
  if (!d.Meta("schema_version", version) || version != QLatin1String(kSchemaVersion)) {
    d.error = QStringLiteral("schema version '%1' is not %2").arg(version, QLatin1String(kSchemaVersion));
    count = 0;
    return 1;
  }
  int present = 0;
  for (const auto& [table, columns] : kTables) {
    // Preparing alone resolves the table and column names, so the statement is never stepped and
    // no row is read.
    const std::string sql = std::string("SELECT ") + columns + " FROM " + table + " LIMIT 0";
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) {
      ++present;
    } else if ((rc & 0xFF) == SQLITE_ERROR) {
      // The low byte of rc is the primary result code: 257, an extended form of SQLITE_ERROR,
      // masks to 1. The loop goes on, so with several bad tables error names the last one.
      d.error = QStringLiteral("table %1 is missing or has another layout").arg(QString::fromLatin1(table));
    } else {
      d.Fail(QStringLiteral("reading the schema failed"));
      return 0;
    }
  }
  // All or nothing: five tables give 5, four give 0.
  count = present == static_cast<int>(kTables.size()) ? present : 0;
  return 1;
}

int CDbInterface::GetDevice(const char* lang, std::vector<DEVICE>& list) {
  std::lock_guard lock(mutex_);
  return impl_->Fetch(kSqlDevice, {QByteArray(lang)}, list, "device list");
}

int CDbInterface::GetLanguageRows(const char* which, const char* lang, std::vector<LCINFO>& list) {
  std::lock_guard lock(mutex_);
  return impl_->Fetch(kSqlLcinfo, {QByteArray(which), QByteArray(lang)}, list, "language list");
}

// These wrappers take no lock because the helpers do, and std::mutex is not recursive. English is
// tagged ENG in device but EG in lcinfo.
int CDbInterface::GetFullDevice_CH(std::vector<DEVICE>& list) { return GetDevice("CH", list); }
int CDbInterface::GetFullDevice_ENG(std::vector<DEVICE>& list) { return GetDevice("ENG", list); }
int CDbInterface::GetILCInfo_CH(std::vector<LCINFO>& list) { return GetLanguageRows("I", "CH", list); }
int CDbInterface::GetILCInfo_EG(std::vector<LCINFO>& list) { return GetLanguageRows("I", "EG", list); }
int CDbInterface::GetSLCInfo_CH(std::vector<LCINFO>& list) { return GetLanguageRows("S", "CH", list); }
int CDbInterface::GetSLCInfo_EG(std::vector<LCINFO>& list) { return GetLanguageRows("S", "EG", list); }

int CDbInterface::GetParameterTable(const QString& getter, std::vector<IPARA>& list) {
  std::lock_guard lock(mutex_);
  return impl_->Fetch(kSqlIpara, {getter.toUtf8()}, list, "inverter parameter table");
}

int CDbInterface::GetParameterTable(const QString& getter, std::vector<SPARA>& list) {
  std::lock_guard lock(mutex_);
  return impl_->Fetch(kSqlSpara, {getter.toUtf8()}, list, "servo parameter table");
}

int CDbInterface::GetFullUser(std::vector<USER>& list) {
  std::lock_guard lock(mutex_);
  return impl_->Fetch(kSqlUser, {}, list, "user table");
}

// Needs the reading connection open, so InitDB must have accepted the password before anything is
// written. An empty list commits an empty table, after which GetFullUser returns 0.
int CDbInterface::SaveFullUser(const std::vector<USER>& list) {
  std::lock_guard lock(mutex_);
  Impl& d = *impl_;
  d.error.clear();
  if (!d.db) {
    d.error = QStringLiteral("database not open");
    return 0;
  }
  // A separate writable connection; the reading one stays read-only.
  sqlite3* w = nullptr;
  const QByteArray native = QFile::encodeName(path_);
  // The message is copied before ROLLBACK can replace it. When no transaction is open ROLLBACK
  // merely fails, and its result is ignored, so one path serves every step.
  auto fail = [&](const char* what) {
    d.error = QStringLiteral("saving the user table: %1: %2")
                  .arg(QString::fromLatin1(what), QString::fromUtf8(w ? sqlite3_errmsg(w) : "no connection"));
    if (w) {
      sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close_v2(w);
    }
    return 0;
  };
  if (sqlite3_open_v2(native.constData(), &w, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return fail("open");
  sqlite3_busy_timeout(w, kBusyTimeoutMs);
  // IMMEDIATE takes the write lock now, so a competing writer stops the save here, after the busy
  // wait and before anything is deleted.
  if (sqlite3_exec(w, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
  if (sqlite3_exec(w, "DELETE FROM user", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("delete");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(w, "INSERT INTO user (seq, id, name, password, role) VALUES (?1, ?2, ?3, ?4, ?5)", -1,
                         &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return fail("prepare");
  }
  // seq records the list order, since kSqlUser sorts by it: three users get 1, 2, 3.
  int64_t seq = 1;
  for (const USER& u : list) {
    const QByteArray name = u.name.toUtf8();
    const QByteArray password = u.password.toUtf8();
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, seq++);
    sqlite3_bind_int64(st, 2, u.id);
    sqlite3_bind_text(st, 3, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, password.constData(), static_cast<int>(password.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 5, u.role);
    if (sqlite3_step(st) != SQLITE_DONE) {
      // Finalized first so that fail can close w completely; its rollback brings back the deleted
      // rows.
      sqlite3_finalize(st);
      return fail("insert");
    }
  }
  sqlite3_finalize(st);
  if (sqlite3_exec(w, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
  sqlite3_close_v2(w);
  return 1;
}

// Returns a copy made under the lock. With several threads it may describe another thread's call.
QString CDbInterface::LastError() const {
  std::lock_guard lock(mutex_);
  return impl_->error;
}

bool CDbInterface::IsOpen() const {
  std::lock_guard lock(mutex_);
  return impl_->db != nullptr;
}
