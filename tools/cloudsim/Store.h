#pragma once
// What the cloud stand-in keeps: users, SMS codes, DTUs with their operation
// passwords and parameters, the users' DTU bindings, DTU ports, configuration
// files and parameter backups, in SQLite (a file or ":memory:"). Every method
// is one statement or transaction under the store's lock; values are always
// bound, never pasted into SQL. A database failure throws StoreError.

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cloudsim {

struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct UserRow {
  std::string name, password, phone, role;
};

struct DtuParams {
  std::string workModule = "4G";  // "WIFI", "GPRS", "4G", "RJ45"
  std::string isRtu = "1";        // "0" ASCII, "1" RTU, "2" TCP
  std::string baudRate = "9600";
  std::string dataBit = "8";
  std::string checkBit = "0";
  std::string stopBit = "1";
};

struct DtuRow {
  std::string id, password;
  DtuParams params;
};

struct BindingRow {
  std::string dtuId, name;
};

struct PortRow {
  int number = 0;        // port number = station number of the device
  std::string name;
  std::string type;      // device model name, e.g. "QX71"
  std::string protocol;  // "true" RTU, "false" ASCII, "tcp"
};

class Store {
 public:
  // Opens (and creates the tables of) the database at `path`.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Users.
  std::optional<UserRow> FindUser(const std::string& name);
  // The user whose name or phone is `key`.
  std::optional<UserRow> FindUserByNameOrPhone(const std::string& key);
  bool AddUser(const UserRow& user);  // false when the name exists
  bool SetPassword(const std::string& name, const std::string& password);

  // SMS codes per phone and purpose ("register", "recall").
  void SetSmsCode(const std::string& phone, const std::string& purpose, const std::string& code);
  std::optional<std::string> SmsCode(const std::string& phone, const std::string& purpose);
  void DeleteSmsCode(const std::string& phone, const std::string& purpose);

  // DTUs and their bindings to users.
  bool AddDtu(const std::string& id, const std::string& password);  // false when it exists
  std::optional<DtuRow> FindDtu(const std::string& id);
  void SetDtuParams(const std::string& id, const DtuParams& params);
  std::vector<BindingRow> Bindings(const std::string& user);
  bool IsBound(const std::string& user, const std::string& dtuId);
  void Bind(const std::string& user, const std::string& dtuId, const std::string& name);
  bool Unbind(const std::string& user, const std::string& dtuId);

  // Ports of a DTU, by number.
  std::vector<PortRow> Ports(const std::string& dtuId);
  std::optional<PortRow> FindPort(const std::string& dtuId, int number);
  void PutPort(const std::string& dtuId, const PortRow& port);  // add or replace
  bool DeletePort(const std::string& dtuId, int number);

  // Configuration files and backups of a user, in the order they were made.
  std::vector<std::string> ConfigNames(const std::string& user);
  bool AddConfig(const std::string& user, const std::string& name, const std::string& text);  // false when it exists
  std::optional<std::string> Config(const std::string& user, const std::string& name);
  bool DeleteConfig(const std::string& user, const std::string& name);

  std::vector<std::string> BackupNames(const std::string& user);
  bool AddBackup(const std::string& user, const std::string& name, const std::string& text);  // false when it exists
  std::optional<std::string> Backup(const std::string& user, const std::string& name);
  bool DeleteBackup(const std::string& user, const std::string& name);

 private:
  class Stmt;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  void Exec(const char* sql);
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, Cached> statements_;  // by statement text (a literal)
};

}  // namespace cloudsim
