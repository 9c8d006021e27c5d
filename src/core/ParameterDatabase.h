#pragma once
// Opening the parameter database at start-up: the interface, the password
// check and the version check, with the start-up messages M1-M3.

#include <QString>

#include <cstdint>
#include <memory>

class CDbInterface;

// The password of the program's parameter database.
inline constexpr const char* kParameterDatabasePassword = "kvtm7214";

// The database file beside the program: appDir + "/Data/Data.db".
QString ParameterDatabasePath(const QString& appDir);

enum class DbOpenStatus {
  Opened,        // db holds the open interface
  InitFailed,    // M1 "无法初始化数据库联接,请检查网络!"; no interface
  InfoFailed,    // M2 "获取数据库信息出错!"; the interface is kept (db) but start-up ends
  WrongVersion,  // M3 "数据库版本信息不正确!"; no interface
};

struct DbOpenResult {
  DbOpenStatus status;
  std::unique_ptr<CDbInterface> db;
};

// Makes the interface for `path` with the database password, InitDB, then
// GetTableCount, and shows M1, M2 or M3 on failure in `language` (start-up
// passes 0: the language setting is read after the database is open).
DbOpenResult OpenParameterDatabase(const QString& path, uint8_t language);
