#include "params/servo/model/ServoFiles.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "core/Say.h"
#include "core/SharedTables.h"
#include "params/core/ServoCodec.h"
#include "params/list/model/ListFiles.h"
#include "params/servo/model/ServoListPage.h"
#include "platform/FileIo.h"
#include "platform/MessageService.h"
#include "platform/Sheet.h"
#include "project/ProjectCommands.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace params::servo {

namespace {

using msg::English;
using msg::Say;

uint8_t Lang() { return g_LanguageType.load(); }

void SaySheetBox(const QString& zh, const QString& en) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhFlags = msg::kSheetWarning;
  msg::Say(Lang(), b);
}

// The program's own box (no page caption).
void SayProgramBox(const char* zh, const char* en) {
  msg::Bilingual b;
  b.zh = QString::fromUtf8(zh);
  b.en = QString::fromUtf8(en);
  b.zhCaption = g_ProductName;
  b.enCaption = g_ProductName;
  b.zhFlags = b.enFlags = msg::kTaskModal;
  msg::Say(Lang(), b);
}

QString NamePrefix(int model) {
  switch (model) {
    case 0: case 1: case 2: case 100: case 200: return ModelDisplayName(model);
    default: return {};
  }
}

// The value texts `texts` readable for the kinds of the records given (the
// rows' or the sheet's; -1: a code the table lacks, shown only): the first
// that is not, or -1.
int FirstUnreadable(const list::ListTable& table, const std::vector<int>& records, const QStringList& texts) {
  for (std::size_t i = 0; i < records.size(); ++i)
    if (records[i] >= 0 && table.Read(records[i], texts[static_cast<qsizetype>(i)], 0).status == list::ReadStatus::Invalid)
      return static_cast<int>(i);
  return -1;
}

void SayInvalid(const QString& code) { msg::Say(Lang(), InvalidValueMessage(code, 0), InvalidValueMessage(code, 1)); }

// After an import: the rows into the image, the modified codes emptied.
void FinishImport(ServoListPage& page) {
  Say(commtext::kImportDone);
  page.WriteListToImage();
  for (const QString& code : page.list().ModifiedCodes()) page.list().RemoveModified(code);
}

}  // namespace

bool SaveList(ServoListPage& page) {
  if (page.loaded()) page.WriteListToImage();
  if (!project::OnSaveProject()) return false;
  // The project still counts as modified after this save.
  g_ProjectModified = 1;
  Say(commtext::kDataSaved);
  return true;
}

// ---- list file ------------------------------------------------------------------

std::vector<uint8_t> ListFileBytes(const ServoListPage& page) {
  QStringList texts;
  if (page.loaded()) {
    const list::ParamList& l = page.list();
    for (int row = 0; row < l.RowCount(); ++row) texts << l.Cell(row, l.table().ValueColumn());
  }
  return list::ValueListBytes(QString::fromUtf16(list::kServoListTag), texts);
}

bool ImportListFile(ServoListPage& page, std::span<const uint8_t> bytes) {
  if (!page.loaded()) {
    list::SayParFormatError();
    return false;
  }
  list::ParamList& l = page.list();
  const list::ValueListContent file = list::ReadValueList(bytes, QString::fromUtf16(list::kServoListTag), l.RowCount());
  if (!file.ok()) {
    list::SayParFormatError();
    return false;
  }
  std::vector<int> records;
  records.reserve(static_cast<std::size_t>(l.RowCount()));
  for (int row = 0; row < l.RowCount(); ++row) records.push_back(l.TableRecord(row));
  if (const int bad = FirstUnreadable(l.table(), records, file.texts); bad >= 0) {
    SayInvalid(l.Code(bad));
    return false;
  }
  for (int row = 0; row < l.RowCount(); ++row) l.SetValueText(row, file.texts[row]);
  FinishImport(page);
  return true;
}

// ---- sheet ----------------------------------------------------------------------

QStringList SheetImportColumns(uint8_t language) {
  if (language == 1)
    return {QStringLiteral("SN"),        QStringLiteral("Parameter"),    QStringLiteral("Function_Definition"),
            QStringLiteral("Value"),     QStringLiteral("Unit"),         QStringLiteral("Control_Mode"),
            QStringLiteral("Min_Value"), QStringLiteral("Max_Value"),    QStringLiteral("Default_Value"),
            QStringLiteral("Effective_Mode")};
  return {QStringLiteral("索引"),   QStringLiteral("功能码"), QStringLiteral("功能定义"), QStringLiteral("数值"),
          QStringLiteral("单位"),   QStringLiteral("控制模式"), QStringLiteral("最小值"), QStringLiteral("最大值"),
          QStringLiteral("默认值"), QStringLiteral("生效方式")};
}

QStringList SheetExportColumns(const ServoListPage& page, uint8_t language) {
  if (language == 1) return SheetImportColumns(1);
  QStringList names;
  for (int c = 0; c < 10; ++c) names << page.Text(11 + c);
  return names;
}

bool ImportSheet(ServoListPage& page, const QString& path) {
  if (platform::GetExcelDriverName().isEmpty()) {
    SayProgramBox(commtext::kNoExcelDriver.zh, commtext::kNoExcelDriver.en);
    return false;
  }
  platform::SheetBook book;
  if (!platform::SheetBook::Load(path, book)) {
    SaySheetBox(commtext::kSheetUnopened.Zh(), commtext::kSheetUnopened.En());
    return false;
  }
  platform::SheetTable table;
  platform::SheetStatus st = book.Table(QString::fromUtf16(kSheetName), table);
  std::vector<QStringList> cells;
  if (st) st = table.Select(SheetImportColumns(Lang()), cells);
  if (!st) {
    SaySheetBox(commtext::kSheetError.Zh() + st.message, commtext::kSheetError.En() + st.message);
    return false;
  }
  if (!page.loaded()) return false;
  // Every row is checked before the list changes: a value unreadable for
  // its code's kind refuses the sheet; a code the table lacks is shown as
  // the sheet gives it and never read back into the image.
  list::ParamList& l = page.list();
  std::vector<int> records;
  QStringList texts;
  std::vector<list::GivenRow> rows;
  rows.reserve(cells.size());
  for (const QStringList& r : cells) {
    records.push_back(l.RecordOfCode(r.value(1)));
    texts << r.value(3);
    rows.push_back({r.value(1), r, std::nullopt});
  }
  if (const int bad = FirstUnreadable(l.table(), records, texts); bad >= 0) {
    SayInvalid(l.table().Code(records[static_cast<std::size_t>(bad)]));
    return false;
  }
  // The sheet's rows replace the list in sheet order, whatever group was
  // shown, numbered from 1, each with the sheet's own fields in columns
  // 1-9 (the editors and the download's read-only rule go by the row's
  // mode column, the value's kind by the code's record).
  l.ShowGivenRows(rows, {1, 0});
  FinishImport(page);
  return true;
}

bool ImportList(ServoListPage& page, const QString& path) {
  const QString ext = list::LowerExtension(path);
  if (ext == u"xls") return ImportSheet(page, path);
  if (ext != u"par") return false;
  QByteArray data;
  const platform::FileReadStatus st = platform::ReadWholeFile(path, data, list::kMaxParBytes);
  if (st != platform::FileReadStatus::Ok) {
    // A file over the size limit is no list file.
    if (QFileInfo(path).isFile() && QFileInfo(path).size() > static_cast<qint64>(list::kMaxParBytes)) {
      list::SayParFormatError();
    } else {
      list::SayListFileUnreadable(st);
    }
    return false;
  }
  return ImportListFile(page, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                                       static_cast<std::size_t>(data.size())));
}

// ---- export ---------------------------------------------------------------------

bool ExportAllowed(const ServoListPage& page, list::ParMode mode) {
  return page.loaded() && list::ExportRowsAllowed(page.list(), mode);
}

QString ProposedExportName(const QString& folder) {
  return list::ProposedListName(folder, NamePrefix(g_DeviceModelCode.load()),
                                English() ? QStringLiteral(" Parameter List") : QStringLiteral("参数表"),
                                QStringLiteral("xls"));
}

QString ExportFilter(list::ParMode mode) {
  if (mode != list::ParMode::All)
    return English() ? QStringLiteral("Parameter File (*.xls)|*.xls||") : QStringLiteral("参数文件 (*.xls)|*.xls||");
  return ImportFilter();
}

QString ImportFilter() {
  return English() ? QStringLiteral("Parameter File (*.xls)|*.xls|Parameter File (*.par)|*.par||")
                   : QStringLiteral("参数文件 (*.xls)|*.xls|参数文件 (*.par)|*.par||");
}

namespace {

// The sheet writer's own checks of a mode, with their messages.
bool SheetAllowed(const ServoListPage& page, list::ParMode mode) {
  const list::ParamList& l = page.list();
  if (mode == list::ParMode::All && l.RowCount() == 0) {
    Say(commtext::kExportEmpty);
    return false;
  }
  if (mode == list::ParMode::Modified && !list::ExportRowsAllowed(l, mode)) return false;
  if (platform::GetExcelDriverName().isEmpty()) {
    Say(commtext::kNoExcel);
    return false;
  }
  return true;
}

bool WriteSheet(const ServoListPage& page, const QString& path, list::ParMode mode) {
  const list::ParamList& l = page.list();
  QSet<QString> modified;
  for (const QString& c : l.ModifiedCodes()) modified.insert(c);
  std::vector<QStringList> rows;
  for (int row = 0; row < l.RowCount(); ++row) {
    const bool take = mode == list::ParMode::All || (mode == list::ParMode::Checked && l.Checked(row)) ||
                      (mode == list::ParMode::Modified && modified.contains(l.Code(row)));
    if (!take) continue;
    QStringList cells;
    for (int c = 0; c < 10; ++c) cells << l.Cell(row, c);
    rows.push_back(cells);
  }
  return platform::WriteXls(path, {platform::SheetContent::FromTexts(QString::fromUtf16(kSheetName),
                                                                     SheetExportColumns(page, Lang()), rows)})
      .ok();
}

}  // namespace

bool ExportList(ServoListPage& page, const QString& path, list::ParMode mode) {
  if (!page.loaded()) return false;
  const QString ext = list::LowerExtension(path);
  // What refuses the file is known before a file already there is removed.
  if (ext == u"xls" && !SheetAllowed(page, mode)) return false;
  if (ext != u"xls" && (ext != u"par" || mode != list::ParMode::All)) {
    list::SayListFileNotWritten();
    return false;
  }
  list::CreatePathDirectories(path);
  const QFileInfo info(path);
  if (!QFileInfo(info.absolutePath()).isDir()) {
    list::SayListFileWrongPath();
    return false;
  }
  // Only a file is replaced, and only by a new file written whole (the old
  // one stays until the new one takes its place); a folder at the path is
  // left as it is.
  if (info.exists() && !info.isFile()) {
    Say(commtext::kFileNotReplaced);
    return false;
  }
  bool written = false;
  if (ext == u"xls") {
    written = WriteSheet(page, path, mode);
  } else {
    const std::vector<uint8_t> bytes = ListFileBytes(page);
    written = platform::WriteFileAtomically(
        path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  }
  if (!written) {
    list::SayListFileNotWritten();
    return false;
  }
  Say(commtext::kExportDone);
  return true;
}

}  // namespace params::servo
