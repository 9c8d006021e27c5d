#pragma once
// Reading a product line's parameter table for a list page: the getter the
// project's model and language pick, checked against the record kind of the
// line, then the table from the database.
//
//   std::vector<IPARA> records;
//   if (!list::ReadListTable(db, nobra::RecordKind::Ipara, kFreeIpara, records)) return false;

#include "core/ParameterGetter.h"
#include "nobra/DbInterface.h"

#include <vector>

namespace params::list {

// "读取功能码信息失败!" with the error icon.
void SayTableReadFailed();

// False without a table: silently when the getter rule picks none or one of
// another record kind; with SayTableReadFailed() when the getter fails (the
// records are handed back with `freeCode`).
template <class Record>
bool ReadListTable(CDbInterface& db, nobra::RecordKind kind, int freeCode, std::vector<Record>& records) {
  const std::optional<ParameterGetter> getter = SelectParameterGetter();
  if (!getter || getter->kind != kind) return false;
  if (!db.GetParameterTable(getter->name, records)) {
    db.FreeMemory(records, freeCode);
    SayTableReadFailed();
    return false;
  }
  return true;
}

}  // namespace params::list
