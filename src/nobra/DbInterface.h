#pragma once
// CDbInterface: the parameter database (Data/Data.db, SQLite) behind the
// calls the program makes. Construct it with the database path and password,
// then InitDB (non-zero = opened) and GetTableCount (non-zero = read; a
// count below 1 = the file is not a database of this program's version).
//
// Getters take the caller's list by reference and return non-zero when they
// filled it; on failure they return 0 and leave the list as it was. A getter
// fails when the database is not open, the query fails, a row does not fit
// its record (wrong column type, integer out of range) or its table has no
// rows. The database is opened read-only; only SaveFullUser writes, in one
// transaction. All calls may be made from any thread (one lock per object).

#include "nobra/ParameterGetters.h"
#include "nobra/Records.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class CDbInterface {
 public:
  CDbInterface(const QString& path, const QString& password);
  ~CDbInterface();
  CDbInterface(const CDbInterface&) = delete;
  CDbInterface& operator=(const CDbInterface&) = delete;

  // Opens the database and checks the password against the value stored in
  // it. Calling it again reopens the file.
  int InitDB();
  // Checks the schema version and the record tables: count := number of
  // record tables when all are present in the expected layout, else 0.
  // Returns 0 when the database is not open or cannot be read.
  int GetTableCount(int& count);

  int GetFullDevice_CH(std::vector<DEVICE>& list);
  int GetFullDevice_ENG(std::vector<DEVICE>& list);

  int GetILCInfo_CH(std::vector<LCINFO>& list);   // inverter product line
  int GetILCInfo_EG(std::vector<LCINFO>& list);
  int GetSLCInfo_CH(std::vector<LCINFO>& list);   // servo, PLC, no project
  int GetSLCInfo_EG(std::vector<LCINFO>& list);

  // The rows of one parameter-table getter by its name, head to tail.
  int GetParameterTable(const QString& getter, std::vector<IPARA>& list);
  int GetParameterTable(const QString& getter, std::vector<SPARA>& list);

#define NOBRA_DECLARE_IPARA_GETTER(ch, en)                                     \
  int ch(std::vector<IPARA>& list) { return GetParameterTable(QStringLiteral(#ch), list); } \
  int en(std::vector<IPARA>& list) { return GetParameterTable(QStringLiteral(#en), list); }
#define NOBRA_DECLARE_SPARA_GETTER(ch, en)                                     \
  int ch(std::vector<SPARA>& list) { return GetParameterTable(QStringLiteral(#ch), list); } \
  int en(std::vector<SPARA>& list) { return GetParameterTable(QStringLiteral(#en), list); }
  NOBRA_IPARA_GETTERS(NOBRA_DECLARE_IPARA_GETTER)
  NOBRA_SPARA_GETTERS(NOBRA_DECLARE_SPARA_GETTER)
#undef NOBRA_DECLARE_IPARA_GETTER
#undef NOBRA_DECLARE_SPARA_GETTER

  int GetFullUser(std::vector<USER>& list);
  // Replaces the whole user table by `list` (in order) in one transaction;
  // on failure the table keeps its previous contents.
  int SaveFullUser(const std::vector<USER>& list);

  // Hands a list back after a failed getter: empties it and releases its
  // memory. `code` names the record kind (NobraListCode); any value is
  // accepted.
  template <class Record>
  void FreeMemory(std::vector<Record>& list, int code) {
    (void)code;
    std::vector<Record>().swap(list);
  }

  // Why the last call failed (empty after a success); for status logs.
  QString LastError() const;
  bool IsOpen() const;
  const QString& Path() const { return path_; }

 private:
  struct Impl;
  int GetDevice(const char* lang, std::vector<DEVICE>& list);
  int GetLanguageRows(const char* which, const char* lang, std::vector<LCINFO>& list);

  QString path_;
  QString password_;
  mutable std::mutex mutex_;
  std::unique_ptr<Impl> impl_;
};
