#pragma once
// The copy stick's files: the .par file (the page's own binary form) and
// the parameter sheet (.xls written, .xls and .xlsx read). Both hold the
// rows as the list shows them (code text and value text) and the image's
// header words.
//
// .par (platform archive, little-endian, no padding, no version field):
//   "UDC"                      text (wide form written; the narrow form read too)
//   n                          uint32, rows, empty rows included
//   n x (code text, value text)
//   m                          uint32, header words
//   m x uint16                 the header words
// A fresh page (100 empty rows, no header words) is 818 bytes.
//
// Sheet: one table "参数表" (Chinese) or "ParameterList" (English) whose
// columns are the three list headings and "参数" / "Para"; per row its
// number, code text, value text and, in the fourth column, header word r
// for rows 0-9 when the image holds exactly ten, otherwise "0". The reader
// takes the columns "序号", "功能码", "数值", "参数" or "SN", "Parameter",
// "Value", "Para", and the first ten "参数" cells as the header words.
//
// Readers take the whole file first; a file they refuse gives nothing.

#include "params/stick/model/StickRows.h"
#include "platform/MessageService.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace platform {
class SheetBook;
}

namespace stick {

// Rows a file may hold; more are refused unread.
inline constexpr std::size_t kMaxFileRows = 100000;

struct FileRow {
  QString code, value;
  bool operator==(const FileRow&) const = default;
};

enum class FileStatus {
  Ok,
  NoFile,            // "目标文件不存在！\r\n请重新导入！"
  Unreadable,        // "无法访问目标文件！"
  WrongFormat,       // not a copy-stick file: "文件格式错误，打开失败！"
  Truncated,         // ends inside its rows or words
  TooMany,           // more than kMaxFileRows rows
  NoSheetService,    // no spreadsheet support
  NoSheet,           // the workbook cannot be opened: "无法打开数据库!"
  SheetError,        // no such table or columns, or a bad header word: "数据库错误!" + detail
  EmptyList,         // an export of no rows: "导出数据为空!"
  BadPath,           // "文件路径错误！"
  WriteFailed,       // "生成文件失败！"
  UnknownExtension,  // nothing read or written, no message
};

struct FileContent {
  FileStatus status = FileStatus::Ok;
  std::vector<FileRow> rows;
  // The header words read: a .par file replaces them only when it holds
  // exactly ten (nullopt otherwise: the image keeps its words); a sheet
  // always replaces them with its first ten (or fewer) "参数" cells.
  std::optional<std::vector<uint16_t>> header;
  QString detail;  // the reason, for SheetError
  bool ok() const { return status == FileStatus::Ok; }
};

// .par
std::vector<uint8_t> StickParBytes(const std::vector<FileRow>& rows, const std::vector<uint16_t>& header);
FileContent ReadStickPar(std::span<const uint8_t> bytes);
FileContent LoadStickParFile(const QString& path);
// Writes atomically; an existing file stays as it was when writing fails.
FileContent SaveStickParFile(const QString& path, const std::vector<FileRow>& rows,
                             const std::vector<uint16_t>& header);

// Sheet. `headings`: the list's three column headings; `language` names
// the table and the fourth column.
QString SheetTableName(uint8_t language);
QStringList SheetColumns(uint8_t language);  // the reader's four field names
FileContent SaveStickSheet(const QString& path, const std::vector<FileRow>& rows, const std::vector<uint16_t>& header,
                           const QStringList& headings, uint8_t language);
FileContent LoadStickSheet(const QString& path, uint8_t language);
// The rows and words of a workbook already read (the table of the language,
// else that of the other one).
FileContent ReadStickSheet(const platform::SheetBook& book, uint8_t language);

// Dispatch by the extension after the last ".", compared exactly as the
// original did: import reads "xls", "XLS" and "xlsx" as sheets and "par" as
// .par; export writes "xls" and "par"; anything else does nothing.
FileContent ImportStickFile(const QString& path, uint8_t language);
FileContent ExportStickFile(const QString& path, const std::vector<FileRow>& rows, const std::vector<uint16_t>& header,
                            const QStringList& headings, uint8_t language);

// The messages of an import and of an export (none for UnknownExtension).
msg::Bilingual ImportMessage(const FileContent& r);
msg::Bilingual ExportMessage(const FileContent& r);

// The proposed export name without extension: `prefix` + "拷贝U盘参数表" /
// " Copy Stick Parameter List" + the smallest number from 1 whose file
// (with `extension`) `exists` denies.
QString ProposedExportName(const QString& prefix, uint8_t language, const QString& extension,
                           const std::function<bool(const QString& fileName)>& exists);

// The file-type filter ("text|pattern|...||"): .par first in a local run
// mode, .xls first in project mode.
QString FileFilter(bool parFirst, uint8_t language);

}  // namespace stick
