#pragma once
// The servo list page's files, free of widgets: Save (the rows into the
// value image, then the project), the list file (.par: the value texts of
// the rows shown, by position) and the sheet (.xls: table "Servo
// Parameters", ten text columns), for export and import. The view runs the
// row choice and the file choosers around these.
//
//   if (!params::servo::ExportAllowed(page, ParMode::Checked)) return;   // before any chooser
//   QString name = params::servo::ProposedExportName(page, folder);      // "VT31-G参数表3"
//   ...chooser...; params::servo::ExportList(page, path, ParMode::Checked);
//   params::servo::ImportList(page, path);                                // whole file, or nothing
//
// Every reader checks the whole file before the list changes; a refused
// file shows its message and leaves list, image and modified codes as they
// were.

#include "params/list/model/ParFile.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace params::servo {

class ServoListPage;

// The sheet's table name.
inline constexpr char16_t kSheetName[] = u"Servo Parameters";

// Save: the rows into the image (a row that cannot be read keeps its slot
// and is reported), then the project saved to its path. Only a save that
// succeeded sets the project modified and shows "数据保存成功！"; a failed
// one shows the project's own message. True when the project was saved.
bool SaveList(ServoListPage& page);

// The list file of the rows shown: the tag, then the value text of every
// row in row order.
std::vector<uint8_t> ListFileBytes(const ServoListPage& page);
// A list file read whole and checked against the rows shown (tag, one text
// per row, each readable for its row's kind). Refused: its message, and
// nothing changes (false). Otherwise the texts go into the rows' value
// cells, "导入成功！", the rows into the image and the modified codes are
// emptied (the cell colours stay).
bool ImportListFile(ServoListPage& page, std::span<const uint8_t> bytes);
// The sheet read whole: table "Servo Parameters", the language's column
// names (SheetImportColumns), each value readable for its code's kind (a
// code the table lacks is passed over). Refused: its message, nothing
// changes. Otherwise the sheet's rows replace the list in sheet order
// (whatever group was shown) with the sheet's values, "导入成功！", the rows
// go into the image and the modified codes are emptied.
bool ImportSheet(ServoListPage& page, const QString& path);
// By the extension, in any case: .par or .xls; a .par that cannot be read
// shows "目标文件不存在！..." or "无法访问目标文件！". Other extensions read
// nothing (false, no message).
bool ImportList(ServoListPage& page, const QString& path);

// The column names an import looks for: 索引 .. 生效方式 in Chinese, SN ..
// Effective_Mode in English.
QStringList SheetImportColumns(uint8_t language);
// The header row an export writes: the English names in English, otherwise
// the list's own headings (page texts 11..20).
QStringList SheetExportColumns(const ServoListPage& page, uint8_t language);

// The export's checks before any file chooser: the modified mode without
// modified codes, the checked mode without a checked row show their
// messages (false).
bool ExportAllowed(const ServoListPage& page, list::ParMode mode);
// The proposed name without extension: the model's prefix (VT31-G, VT31-E,
// VN26, QX71, VT17-Z) + "参数表" / " Parameter List" + the first number
// whose .xls is not in the folder.
QString ProposedExportName(const QString& folder);
// The save chooser's filter: .xls only for the modified and checked rows,
// .xls and .par for all rows.
QString ExportFilter(list::ParMode mode);
// The open chooser's filter.
QString ImportFilter();

// Writes the rows of the mode to `path`: the missing folders are made; a
// file there is replaced whole once the new one is written (anything else
// at the path: "覆盖文件时出错！", nothing written); .xls (the sheet of the
// mode's rows in list order) or, for all rows, .par.
// "导出成功！" only after the file was written, otherwise the failure's
// message. The file stays writable.
bool ExportList(ServoListPage& page, const QString& path, list::ParMode mode);

}  // namespace params::servo
