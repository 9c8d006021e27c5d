#pragma once
// The files of a PLC project's point list: the .par archive and the
// spreadsheet (.xls written, .xls and .xlsx read), with the import and export
// dispatch by file extension and the export's default file name.
//
// .par (platform archive, little-endian):
//   "PLCList"        text (wide form written; the narrow form read too)
//   N                int32
//   N rows of nine texts: name, current value, data type, address text (area
//   letters followed by the address number, e.g. "V100"), access, unit,
//   minimum, maximum, remark.
// The decimals of a point are not stored.
//
// Spreadsheet: one worksheet "Parameters" whose first row names the ten list
// columns (serial number, name, current value, data type, address text,
// access, unit, minimum, maximum, remark), one row of texts per point.
//
// Readers parse the whole file before they return anything; a refused file
// gives no points.

#include "core/PlcItems.h"
#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace monitor {

// List columns 1-9 of a point (the nine texts of a .par row).
QStringList PlcRowTexts(const _Struct_PLCARRAY& point);
// A point from list columns 1-9: the address text split into its leading
// letters (the area) and the rest (the address number); the decimals of a
// floating-point point are the number of digits after its minimum's point
// (at most 3; "0" without a point), empty for other types.
_Struct_PLCARRAY PlcPointFromRow(const QStringList& columns);

// The column names of the sheet, Chinese and English; the import accepts
// either set.
QStringList PlcSheetColumns(uint8_t language);

enum class PlcFileStatus {
  Ok,
  NoFile,        // "目标文件不存在！\r\n请重新导入！"
  Unreadable,    // "无法访问目标文件！"
  WrongFormat,   // not a point list: "文件格式错误，打开失败！"
  Truncated,     // ends inside its rows
  TooMany,       // more than kMaxPlcPoints rows
  NoSheet,       // the spreadsheet cannot be opened: "无法打开数据库!"
  SheetError,    // no "Parameters" table or columns: "数据库错误!" + detail
  EmptyList,     // export of no points: "导出数据为空!"
  BadPath,       // the folder cannot be made: "文件路径错误！"
  WriteFailed,   // "生成文件失败！"
  UnknownExtension,  // neither .par nor .xls(x): nothing done, no message
};

struct PlcFileResult {
  PlcFileStatus status = PlcFileStatus::Ok;
  std::vector<_Struct_PLCARRAY> points;  // read points (Ok only)
  QString detail;                        // the reader's reason, for SheetError

  bool ok() const { return status == PlcFileStatus::Ok; }
};

// The message of a result: import or export success for Ok, none for
// UnknownExtension.
msg::Bilingual PlcImportMessage(const PlcFileResult& r);
msg::Bilingual PlcExportMessage(const PlcFileResult& r);

// .par
std::vector<uint8_t> PlcParBytes(const std::vector<_Struct_PLCARRAY>& points);
PlcFileResult ReadPlcPar(std::span<const uint8_t> bytes);
PlcFileResult LoadPlcParFile(const QString& path);
// Writes atomically, making missing folders; an existing file stays as it
// was when writing fails.
PlcFileResult SavePlcParFile(const QString& path, const std::vector<_Struct_PLCARRAY>& points);

// Spreadsheet; `columns` are the ten column names of the header row.
PlcFileResult SavePlcSheet(const QString& path, const std::vector<_Struct_PLCARRAY>& points,
                           const QStringList& columns);
PlcFileResult LoadPlcSheet(const QString& path);

// By the extension after the last "." (compared without regard to case):
// "xls" and "xlsx" read a sheet, "par" a .par; export writes "xls" or "par".
PlcFileResult ImportPlcItems(const QString& path);
PlcFileResult ExportPlcItems(const QString& path, const std::vector<_Struct_PLCARRAY>& points,
                             const QStringList& sheetColumns);

// The export's offered file name (without extension): the model's prefix
// ("PK21" 300, "PK23" 301, "PK25" 302, "PK40" 303, "DVP" otherwise), then
// "参数表" / " Parameter List" and the first number from 1 whose ".xls" file
// `exists` denies.
QString PlcExportDefaultName(uint16_t model, uint8_t language, const std::function<bool(const QString&)>& exists);

}  // namespace monitor
