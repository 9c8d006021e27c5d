/*
 * Keeps accounts, SMS codes, DTUs, bindings, ports, config files and backups in one SQLite
 * database. The constructor opens the file and creates the tables that are absent; after that each
 * query method locks mutex_, builds a Stmt from a literal and its values, and copies the result
 * out as plain rows or strings. The connection and the prepared statements are shared by all of
 * those methods, so the lock must be held for as long as a Stmt lives. SQLite failures surface as
 * StoreError, while a lookup that finds nothing gives nullopt, an empty list or false.
 */
#include "cloudsim/Store.h"

#include <sqlite3.h>

#include <initializer_list>
#include <variant>

namespace cloudsim {

// One statement with bound values. A request runs the same few statements
// again and again, so each text is prepared once and kept by the store
// (keyed by the text's address: the callers pass literals); on destruction
// the statement is reset for its next use. A statement already in use (one
// text twice at once) is prepared afresh and finalised after.
class Store::Stmt {
 public:
  using Value = std::variant<std::string, int>;

  // Values are bound in list order to the placeholders numbered from 1. One value too many fails
  // as a bind error, but one too few goes unnoticed and leaves that placeholder NULL.
  Stmt(Store& store, const char* sql, std::initializer_list<Value> values) : db_(store.db_) {
    // A text seen for the first time gets an empty entry here. cached_ points into the container,
    // so entries must stay in place while others are added.
    Cached& c = store.statements_[sql];
    if (c.stmt && !c.inUse) {
      stmt_ = c.stmt;
      cached_ = &c;
    } else {
      if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) Fail("prepare");
      if (!c.stmt) {
        c.stmt = stmt_;
        cached_ = &c;
      }
    }
    // Marked before binding, so that a bind failure passes through Release and hands the statement
    // back for reuse.
    if (cached_) cached_->inUse = true;
    int index = 1;
    for (const Value& v : values) {
      int rc;
      if (const auto* s = std::get_if<std::string>(&v))
        rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else
        rc = sqlite3_bind_int(stmt_, index, std::get<int>(v));
      if (rc != SQLITE_OK) Fail("bind");
      ++index;
    }
  }
  ~Stmt() { Release(); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // True while a row is available.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail("step");
    return false;
  }
  // Runs a statement that returns no rows; the number of changed rows.
  int Run() {
    Step();
    // The count is that of the connection's latest completed insert, update or delete, so it
    // belongs to this statement only while mutex_ is held. A row skipped by INSERT OR IGNORE
    // counts as 0, which is how the Add methods detect a duplicate.
    return sqlite3_changes(db_);
  }
  // A NULL column reads as an empty string. The text is fetched before its length, since fetching
  // may convert the value and change the byte count; using that length keeps embedded zero bytes.
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  int Int(int col) const { return sqlite3_column_int(stmt_, col); }

 private:
  [[noreturn]] void Fail(const char* what) {
    // Copied first, because the reset or finalise in Release may replace the connection's message.
    const std::string why = sqlite3_errmsg(db_);
    Release();  // a throwing constructor runs no destructor
    throw StoreError(std::string("database ") + what + ": " + why);
  }
  void Release() {
    if (!stmt_) return;
    if (cached_) {
      // A SELECT stepped just once is still open and would hold its read lock on the database; the
      // reset ends it. Its return code only repeats an error that Step has already reported.
      sqlite3_reset(stmt_);
      // Frees the copied values, which may be whole backup texts, instead of keeping them until
      // the next use.
      sqlite3_clear_bindings(stmt_);
      cached_->inUse = false;
    } else {
      sqlite3_finalize(stmt_);
    }
    // Clearing both pointers makes a second call harmless: after a failed Step, Fail releases and
    // then the destructor releases again.
    stmt_ = nullptr;
    cached_ = nullptr;
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  Cached* cached_ = nullptr;
};

Store::Store(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which carries the message and must be closed;
    // it is null only when memory ran out.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + path + ": " + why);
  }
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  try {
    // Existing tables are left as they are, so a column changed here does not reach a database
    // file created earlier.
    Exec(
        "CREATE TABLE IF NOT EXISTS users(name TEXT PRIMARY KEY, password TEXT NOT NULL, phone TEXT NOT NULL,"
        " role TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS sms_codes(phone TEXT, purpose TEXT, code TEXT NOT NULL, PRIMARY KEY(phone, purpose));"
        "CREATE TABLE IF NOT EXISTS dtus(id TEXT PRIMARY KEY, password TEXT NOT NULL, work_module TEXT NOT NULL,"
        " is_rtu TEXT NOT NULL, baud_rate TEXT NOT NULL, data_bit TEXT NOT NULL, check_bit TEXT NOT NULL,"
        " stop_bit TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS bindings(user TEXT, dtu_id TEXT, name TEXT NOT NULL, PRIMARY KEY(user, dtu_id));"
        "CREATE TABLE IF NOT EXISTS ports(dtu_id TEXT, num INTEGER, name TEXT NOT NULL, type TEXT NOT NULL,"
        " protocol TEXT NOT NULL, PRIMARY KEY(dtu_id, num));"
        "CREATE TABLE IF NOT EXISTS config_files(user TEXT, name TEXT, content TEXT NOT NULL, PRIMARY KEY(user, name));"
        "CREATE TABLE IF NOT EXISTS backups(user TEXT, name TEXT, content TEXT NOT NULL, PRIMARY KEY(user, name));");
  } catch (...) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Store::~Store() {
  // Statements go first: sqlite3_close refuses to close a connection that still has unfinalised
  // ones.
  for (auto& [sql, c] : statements_) sqlite3_finalize(c.stmt);
  sqlite3_close(db_);
}

void Store::Exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    // The message is SQLite's own allocation, so it is copied before being freed.
    std::string why = err ? err : "unknown";
    sqlite3_free(err);
    throw StoreError("database: " + why);
  }
}

namespace {
// Fills UserRow by position, so a query passed here must select name, password, phone, role in
// that order.
UserRow ReadUser(const auto& st) { return {st.Text(0), st.Text(1), st.Text(2), st.Text(3)}; }
}  // namespace

std::optional<UserRow> Store::FindUser(const std::string& name) {
  // Declared before the statement, so it is destroyed after it and the statement is released while
  // still locked. The other query methods rely on the same order.
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT name, password, phone, role FROM users WHERE name = ?", {name});
  if (!st.Step()) return std::nullopt;
  return ReadUser(st);
}

std::optional<UserRow> Store::FindUserByNameOrPhone(const std::string& key) {
  std::lock_guard lock(mutex_);
  // A name match sorts ahead of a phone match. If one user is named 13800138000 and another has
  // that phone, the first is returned.
  Stmt st(*this, "SELECT name, password, phone, role FROM users WHERE name = ?1 OR phone = ?1 ORDER BY name = ?1 DESC LIMIT 1",
          {key});
  if (!st.Step()) return std::nullopt;
  return ReadUser(st);
}

bool Store::AddUser(const UserRow& u) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "INSERT OR IGNORE INTO users(name, password, phone, role) VALUES(?, ?, ?, ?)",
              {u.name, u.password, u.phone, u.role})
             .Run() == 1;
}

bool Store::SetPassword(const std::string& name, const std::string& password) {
  std::lock_guard lock(mutex_);
  // SQLite counts matched rows even when the value stays the same, so setting the current password
  // again still returns true; false means no such user.
  return Stmt(*this, "UPDATE users SET password = ? WHERE name = ?", {password, name}).Run() == 1;
}

void Store::SetSmsCode(const std::string& phone, const std::string& purpose, const std::string& code) {
  std::lock_guard lock(mutex_);
  // The key is phone plus purpose, so a new code replaces the previous one for that purpose and
  // leaves the other purposes alone.
  Stmt(*this, "INSERT OR REPLACE INTO sms_codes(phone, purpose, code) VALUES(?, ?, ?)", {phone, purpose, code}).Run();
}

std::optional<std::string> Store::SmsCode(const std::string& phone, const std::string& purpose) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT code FROM sms_codes WHERE phone = ? AND purpose = ?", {phone, purpose});
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

void Store::DeleteSmsCode(const std::string& phone, const std::string& purpose) {
  std::lock_guard lock(mutex_);
  Stmt(*this, "DELETE FROM sms_codes WHERE phone = ? AND purpose = ?", {phone, purpose}).Run();
}

bool Store::AddDtu(const std::string& id, const std::string& password) {
  std::lock_guard lock(mutex_);
  // A new DTU starts with the defaults of DtuParams.
  const DtuParams p;
  return Stmt(*this,
              "INSERT OR IGNORE INTO dtus(id, password, work_module, is_rtu, baud_rate, data_bit, check_bit, stop_bit)"
              " VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
              {id, password, p.workModule, p.isRtu, p.baudRate, p.dataBit, p.checkBit, p.stopBit})
             .Run() == 1;
}

std::optional<DtuRow> Store::FindDtu(const std::string& id) {
  std::lock_guard lock(mutex_);
  Stmt st(*this,
          "SELECT id, password, work_module, is_rtu, baud_rate, data_bit, check_bit, stop_bit FROM dtus WHERE id = ?",
          {id});
  if (!st.Step()) return std::nullopt;
  return DtuRow{st.Text(0), st.Text(1), {st.Text(2), st.Text(3), st.Text(4), st.Text(5), st.Text(6), st.Text(7)}};
}

void Store::SetDtuParams(const std::string& id, const DtuParams& p) {
  std::lock_guard lock(mutex_);
  // The id comes last in the values because its placeholder does. An unknown id changes nothing
  // and is not reported.
  Stmt(*this,
       "UPDATE dtus SET work_module = ?, is_rtu = ?, baud_rate = ?, data_bit = ?, check_bit = ?, stop_bit = ?"
       " WHERE id = ?",
       {p.workModule, p.isRtu, p.baudRate, p.dataBit, p.checkBit, p.stopBit, id})
      .Run();
}

std::vector<BindingRow> Store::Bindings(const std::string& user) {
  std::lock_guard lock(mutex_);
  // Row ids grow with insertion, so the list comes in the order of binding.
  Stmt st(*this, "SELECT dtu_id, name FROM bindings WHERE user = ? ORDER BY rowid", {user});
  std::vector<BindingRow> rows;
  while (st.Step()) rows.push_back({st.Text(0), st.Text(1)});
  return rows;
}

bool Store::IsBound(const std::string& user, const std::string& dtuId) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT 1 FROM bindings WHERE user = ? AND dtu_id = ?", {user, dtuId});
  return st.Step();
}

void Store::Bind(const std::string& user, const std::string& dtuId, const std::string& name) {
  std::lock_guard lock(mutex_);
  // Binding again only renames. The row is updated in place and keeps its rowid, hence its
  // position in Bindings; a REPLACE would move it to the end.
  Stmt(*this,
       "INSERT INTO bindings(user, dtu_id, name) VALUES(?, ?, ?)"
       " ON CONFLICT(user, dtu_id) DO UPDATE SET name = excluded.name",
       {user, dtuId, name})
      .Run();
}

bool Store::Unbind(const std::string& user, const std::string& dtuId) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "DELETE FROM bindings WHERE user = ? AND dtu_id = ?", {user, dtuId}).Run() == 1;
}

std::vector<PortRow> Store::Ports(const std::string& dtuId) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT num, name, type, protocol FROM ports WHERE dtu_id = ? ORDER BY num", {dtuId});
  std::vector<PortRow> rows;
  while (st.Step()) rows.push_back({st.Int(0), st.Text(1), st.Text(2), st.Text(3)});
  return rows;
}

std::optional<PortRow> Store::FindPort(const std::string& dtuId, int number) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT num, name, type, protocol FROM ports WHERE dtu_id = ? AND num = ?", {dtuId, number});
  if (!st.Step()) return std::nullopt;
  return PortRow{st.Int(0), st.Text(1), st.Text(2), st.Text(3)};
}

void Store::PutPort(const std::string& dtuId, const PortRow& p) {
  std::lock_guard lock(mutex_);
  Stmt(*this,
       "INSERT INTO ports(dtu_id, num, name, type, protocol) VALUES(?, ?, ?, ?, ?)"
       " ON CONFLICT(dtu_id, num) DO UPDATE SET name = excluded.name, type = excluded.type,"
       " protocol = excluded.protocol",
       {dtuId, p.number, p.name, p.type, p.protocol})
      .Run();
}

bool Store::DeletePort(const std::string& dtuId, int number) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "DELETE FROM ports WHERE dtu_id = ? AND num = ?", {dtuId, number}).Run() == 1;
}

std::vector<std::string> Store::ConfigNames(const std::string& user) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT name FROM config_files WHERE user = ? ORDER BY rowid", {user});
  std::vector<std::string> names;
  while (st.Step()) names.push_back(st.Text(0));
  return names;
}

bool Store::AddConfig(const std::string& user, const std::string& name, const std::string& text) {
  std::lock_guard lock(mutex_);
  // A name the user already has is refused with false, and the stored text stays unchanged.
  return Stmt(*this, "INSERT OR IGNORE INTO config_files(user, name, content) VALUES(?, ?, ?)", {user, name, text}).Run() == 1;
}

std::optional<std::string> Store::Config(const std::string& user, const std::string& name) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT content FROM config_files WHERE user = ? AND name = ?", {user, name});
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

bool Store::DeleteConfig(const std::string& user, const std::string& name) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "DELETE FROM config_files WHERE user = ? AND name = ?", {user, name}).Run() == 1;
}

std::vector<std::string> Store::BackupNames(const std::string& user) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT name FROM backups WHERE user = ? ORDER BY rowid", {user});
  std::vector<std::string> names;
  while (st.Step()) names.push_back(st.Text(0));
  return names;
}

bool Store::AddBackup(const std::string& user, const std::string& name, const std::string& text) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "INSERT OR IGNORE INTO backups(user, name, content) VALUES(?, ?, ?)", {user, name, text}).Run() == 1;
}

std::optional<std::string> Store::Backup(const std::string& user, const std::string& name) {
  std::lock_guard lock(mutex_);
  Stmt st(*this, "SELECT content FROM backups WHERE user = ? AND name = ?", {user, name});
  // Nullopt means no such backup; one stored with empty text comes back as an empty string.
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

bool Store::DeleteBackup(const std::string& user, const std::string& name) {
  std::lock_guard lock(mutex_);
  return Stmt(*this, "DELETE FROM backups WHERE user = ? AND name = ?", {user, name}).Run() == 1;
}

}  // namespace cloudsim
