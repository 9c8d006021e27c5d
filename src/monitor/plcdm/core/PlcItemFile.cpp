/*
 * Converts a list of PLC points to and from two file formats and words the outcome for the user.
 * ImportPlcItems and ExportPlcItems choose the format from the file extension and pass the work to
 * a Load or Save function. Both formats go through PlcRowTexts when writing and PlcPointFromRow
 * when reading, so these two must agree on the order of the nine texts. Failures come back as a
 * PlcFileStatus, which PlcImportMessage or PlcExportMessage turns into a message. The functions
 * share no state beyond the constants below.
 */
#include "monitor/plcdm/core/PlcItemFile.h"

#include "comm/core/CommTexts.h"
#include "core/PlcItems.h"
#include "monitor/plcdm/core/PlcText.h"
#include "monitor/plcdm/core/PlcValue.h"
#include "platform/Archive.h"
#include "platform/FileIo.h"
#include "platform/Sheet.h"

#include <QDir>
#include <QFileInfo>

namespace monitor {

namespace {

const QString kTag = QStringLiteral("PLCList");
const QString kTable = QStringLiteral("Parameters");
// Must equal the number of texts PlcRowTexts returns. PlcParBytes writes whatever that list holds,
// but ReadPlcPar takes exactly this many per row, so a difference would shift every later row.
constexpr int kRowTexts = 9;
// Bytes of the largest list: 10001 rows of nine long texts stay far below.
constexpr std::size_t kMaxParBytes = std::size_t{64} << 20;

constexpr uint32_t kErrorBox = msg::kTaskModal | msg::kIconError;  // 0x2010

// Takes what follows the last dot of the whole path, folders included: "list.PAR" gives "par",
// while "a.b/list" gives "b/list", which matches no format and ends as UnknownExtension.
QString Extension(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

PlcFileResult Status(PlcFileStatus s, QString detail = {}) {
  PlcFileResult r;
  r.status = s;
  r.detail = std::move(detail);
  return r;
}

// Makes the folder of `path`; false when it cannot be made.
bool MakeFolder(const QString& path) {
  const QFileInfo info(path);
  // A path that is empty or ends in a slash names no file, so it is refused before a folder is
  // made for it.
  if (path.isEmpty() || info.fileName().isEmpty()) return false;
  // mkpath also succeeds when the folder already exists, so saving into an existing folder passes.
  return QDir().mkpath(info.absolutePath());
}

}  // namespace

QStringList PlcRowTexts(const _Struct_PLCARRAY& p) {
  using F = _Struct_PLCARRAY;
  // This order is the file layout. Area and address are joined into one text here and split again
  // by PlcPointFromRow, and decimals are left out because they are derived from the minimum on
  // reading.
  return {p[F::kName],    p[F::kCurrentValue], p[F::kDataType], p[F::kArea] + p[F::kAddress], p[F::kAccess],
          p[F::kUnit],    p[F::kMinimum],      p[F::kMaximum],  p[F::kRemark]};
}

_Struct_PLCARRAY PlcPointFromRow(const QStringList& c) {
  using F = _Struct_PLCARRAY;
  _Struct_PLCARRAY p;
  // QStringList::value gives an empty text for an index past the end, so a short row yields empty
  // fields instead of an invalid access.
  p[F::kName] = c.value(0);
  p[F::kCurrentValue] = c.value(1);
  p[F::kDataType] = c.value(2);
  const QString address = c.value(3);
  // Only ASCII letters count as the area: "AI3" becomes "AI" and "3", and "100" becomes an empty
  // area and "100".
  qsizetype letters = 0;
  while (letters < address.size() && address[letters].isLetter() && address[letters].unicode() < 128) ++letters;
  p[F::kArea] = address.left(letters);
  p[F::kAddress] = address.mid(letters);
  p[F::kAccess] = c.value(4);
  p[F::kUnit] = c.value(5);
  p[F::kMinimum] = c.value(6);
  p[F::kMaximum] = c.value(7);
  p[F::kRemark] = c.value(8);
  // Counts the digits directly after the minimum's point: "-1.50" gives "2", "0.1234" has four and
  // is cut to "3", and "0" gives "0". DecimalsOf in PlcValue.cpp knows no more than three places.
  if (PlcValueTypeOf(p[F::kDataType]) == PlcValueType::Float) {
    const QString& min = p[F::kMinimum];
    const qsizetype point = min.indexOf(u'.');
    qsizetype digits = 0;
    if (point >= 0)
      while (point + 1 + digits < min.size() && min[point + 1 + digits].isDigit()) ++digits;
    p[F::kDecimals] = QString::number(std::min<qsizetype>(digits, 3));
  }
  return p;
}

QStringList PlcSheetColumns(uint8_t language) {
  // 1 selects English and any other value Chinese, so LoadPlcSheet covers both sets by asking for
  // 0 and 1.
  if (language == 1)
    return {"SN", "Name", "Current value", "Data type", "Address", "Access", "Unit", "Minimum", "Maximum", "Remark"};
  return {QStringLiteral("序号"),     QStringLiteral("监控量名称"), QStringLiteral("当前值"), QStringLiteral("数据类型"),
          QStringLiteral("监控量地址"), QStringLiteral("读写方式"),   QStringLiteral("单位"),   QStringLiteral("最小值"),
          QStringLiteral("最大值"),   QStringLiteral("备注")};
}

msg::Bilingual PlcImportMessage(const PlcFileResult& r) {
  // Only SheetError shows the detail text. Statuses that an import does not return, and
  // UnknownExtension, fall to the default and give an empty message.
  switch (r.status) {
    case PlcFileStatus::Ok: return PlcText(commtext::kImportDone.Zh(), commtext::kImportDone.En());
    case PlcFileStatus::NoFile:
      return PlcText(commtext::kTargetFileMissing.Zh(), commtext::kTargetFileMissing.En(), "错误", kErrorBox);
    case PlcFileStatus::Unreadable:
      return PlcText(commtext::kFileUnreadable.Zh(), commtext::kFileUnreadable.En(),
                     "系统错误", kErrorBox);
    case PlcFileStatus::WrongFormat:
      return PlcText(commtext::kFileWrongFormat.Zh(), commtext::kFileWrongFormat.En());
    case PlcFileStatus::Truncated:
      return PlcText(commtext::kFileIncomplete.Zh(), commtext::kFileIncomplete.En());
    case PlcFileStatus::TooMany:
      return PlcText(QStringLiteral("文件超过10001行，未导入数据！"),
                     QStringLiteral("The file holds more than 10001 rows; nothing was imported!"));
    case PlcFileStatus::NoSheet:
      return PlcText(commtext::kSheetUnopened.Zh(), commtext::kSheetUnopened.En(), "提示",
                     msg::kSheetWarning);
    case PlcFileStatus::SheetError:
      return PlcText(commtext::kSheetError.Zh() + r.detail, commtext::kSheetError.En() + r.detail, "提示",
                     msg::kSheetWarning);
    default: return {};
  }
}

msg::Bilingual PlcExportMessage(const PlcFileResult& r) {
  switch (r.status) {
    case PlcFileStatus::Ok: return PlcText(commtext::kExportDone.Zh(), commtext::kExportDone.En());
    case PlcFileStatus::EmptyList:
      return PlcText(commtext::kExportEmpty.Zh(), commtext::kExportEmpty.En());
    case PlcFileStatus::BadPath:
      return PlcText(commtext::kFileWrongPath.Zh(), commtext::kFileWrongPath.En(), "错误", kErrorBox);
    case PlcFileStatus::WriteFailed:
      return PlcText(commtext::kFileNotWritten.Zh(), commtext::kFileNotWritten.En(), "系统错误",
                     kErrorBox);
    default: return {};
  }
}

std::vector<uint8_t> PlcParBytes(const std::vector<_Struct_PLCARRAY>& points) {
  platform::ArchiveWriter w;
  w.WriteText(kTag);
  // The count precedes the rows so that the reader can check it before it reserves memory. An
  // empty list is written as the tag and 0, which ReadPlcPar accepts as a list without points.
  w.WriteInt32(static_cast<int32_t>(points.size()));
  for (const _Struct_PLCARRAY& p : points)
    for (const QString& t : PlcRowTexts(p)) w.WriteText(t);
  return w.bytes();
}

PlcFileResult ReadPlcPar(std::span<const uint8_t> bytes) {
  platform::ArchiveReader r(bytes);
  QString tag;
  // A tag that cannot be read and a tag with other text both mean that this is not a point list.
  // Once the tag matches, running out of data is reported as Truncated instead.
  if (!r.ReadText(tag) || tag != kTag) return Status(PlcFileStatus::WrongFormat);
  int32_t count = 0;
  if (!r.ReadInt32(count)) return Status(PlcFileStatus::Truncated);
  // The sign is tested before the cast below, which would turn a negative count into a huge one
  // and report TooMany.
  if (count < 0) return Status(PlcFileStatus::WrongFormat);
  if (static_cast<std::size_t>(count) > kMaxPlcPoints) return Status(PlcFileStatus::TooMany);
  // Every text takes at least one byte.
  if (static_cast<std::size_t>(count) * kRowTexts > r.remaining()) return Status(PlcFileStatus::Truncated);
  std::vector<_Struct_PLCARRAY> points;
  // The count has passed both the point limit and the check against the bytes left, so a damaged
  // count cannot cause a large reservation.
  points.reserve(static_cast<std::size_t>(count));
  QStringList row;
  for (int32_t i = 0; i < count; ++i) {
    row.clear();
    for (int k = 0; k < kRowTexts; ++k) {
      QString t;
      // Returning here drops the points read so far, so the caller gets a status with an empty
      // list and no partial import.
      if (!r.ReadText(t)) return Status(PlcFileStatus::Truncated, r.error().reason);
      row.push_back(std::move(t));
    }
    points.push_back(PlcPointFromRow(row));
  }
  PlcFileResult out;
  out.points = std::move(points);
  return out;
}

PlcFileResult LoadPlcParFile(const QString& path) {
  QByteArray data;
  QString error;
  switch (platform::ReadWholeFile(path, data, kMaxParBytes, &error)) {
    case platform::FileReadStatus::NotFound: return Status(PlcFileStatus::NoFile);
    case platform::FileReadStatus::Failed: return Status(PlcFileStatus::Unreadable, error);
    case platform::FileReadStatus::Ok: break;
  }
  return ReadPlcPar(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())));
}

PlcFileResult SavePlcParFile(const QString& path, const std::vector<_Struct_PLCARRAY>& points) {
  if (!MakeFolder(path)) return Status(PlcFileStatus::BadPath);
  const std::vector<uint8_t> bytes = PlcParBytes(points);
  QString error;
  if (!platform::WriteFileAtomically(
          path, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
          &error))
    return Status(PlcFileStatus::WriteFailed, error);
  return {};
}

PlcFileResult SavePlcSheet(const QString& path, const std::vector<_Struct_PLCARRAY>& points,
                           const QStringList& columns) {
  // Tested before MakeFolder, so that refusing an empty list leaves no new folder behind.
  if (points.empty()) return Status(PlcFileStatus::EmptyList);
  if (!MakeFolder(path)) return Status(PlcFileStatus::BadPath);
  std::vector<QStringList> rows;
  rows.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The serial number is the position in the list, counted from 1. It makes each row ten texts
    // wide, like the header.
    QStringList row{QString::number(i + 1)};
    row += PlcRowTexts(points[i]);
    rows.push_back(std::move(row));
  }
  // Extra column names are cut and missing ones filled with empty texts, so the header is as wide
  // as the rows whatever the caller passes.
  QStringList header = columns.mid(0, 10);
  while (header.size() < 10) header.push_back(QString());
  const platform::SheetStatus s =
      platform::WriteXls(path, {platform::SheetContent::FromTexts(kTable, header, rows)});
  if (!s) return Status(PlcFileStatus::WriteFailed, s.message);
  return {};
}

PlcFileResult LoadPlcSheet(const QString& path) {
  platform::SheetBook book;
  const platform::SheetStatus loaded = platform::SheetBook::Load(path, book);
  if (!loaded) {
    // A missing file gets its own status, and with it another message than a file that exists but
    // cannot be opened as a workbook.
    if (loaded.code == platform::SheetError::FileNotFound) return Status(PlcFileStatus::NoFile);
    return Status(PlcFileStatus::NoSheet, loaded.message);
  }
  platform::SheetTable table;
  if (const platform::SheetStatus s = book.Table(kTable, table); !s)
    return Status(PlcFileStatus::SheetError, s.message);
  // Checked before the rows are selected, so an oversized sheet is refused without building its
  // row texts.
  if (static_cast<std::size_t>(table.DataRowCount()) > kMaxPlcPoints) return Status(PlcFileStatus::TooMany);
  std::vector<QStringList> rows;
  // The Chinese names are tried first, then the English ones. If both fail, the detail shown is
  // that of the English attempt.
  platform::SheetStatus selected = table.Select(PlcSheetColumns(0), rows);
  if (!selected) selected = table.Select(PlcSheetColumns(1), rows);
  if (!selected) return Status(PlcFileStatus::SheetError, selected.message);
  PlcFileResult out;
  out.points.reserve(rows.size());
  // Drops the serial number, so that the name is at index 0 as PlcPointFromRow expects. The
  // numbers in the sheet are ignored and the points keep the order of the selected rows.
  for (const QStringList& row : rows) out.points.push_back(PlcPointFromRow(row.mid(1)));
  return out;
}

PlcFileResult ImportPlcItems(const QString& path) {
  const QString ext = Extension(path);
  if (ext == u"xls" || ext == u"xlsx") return LoadPlcSheet(path);
  if (ext == u"par") return LoadPlcParFile(path);
  return Status(PlcFileStatus::UnknownExtension);
}

PlcFileResult ExportPlcItems(const QString& path, const std::vector<_Struct_PLCARRAY>& points,
                             const QStringList& sheetColumns) {
  const QString ext = Extension(path);
  if (ext == u"xls") return SavePlcSheet(path, points, sheetColumns);
  if (ext == u"par") return SavePlcParFile(path, points);
  return Status(PlcFileStatus::UnknownExtension);
}

QString PlcExportDefaultName(uint16_t model, uint8_t language, const std::function<bool(const QString&)>& exists) {
  QString prefix = QStringLiteral("DVP");
  switch (model) {
    case 300: prefix = QStringLiteral("PK21"); break;
    case 301: prefix = QStringLiteral("PK23"); break;
    case 302: prefix = QStringLiteral("PK25"); break;
    case 303: prefix = QStringLiteral("PK40"); break;
    default: break;
  }
  const QString stem = prefix + (language == 1 ? QStringLiteral(" Parameter List") : QStringLiteral("参数表"));
  constexpr int kLastNumber = 1000000;
  // With model 301 and language 1 the first offer is "PK23 Parameter List1"; if its .xls exists,
  // the next is "PK23 Parameter List2". Without an `exists` function the first name is returned at
  // once.
  for (int n = 1; n < kLastNumber; ++n) {
    const QString name = stem + QString::number(n);
    if (!exists || !exists(name + QStringLiteral(".xls"))) return name;
  }
  // Reached when numbers 1 to 999999 are all taken. This last name is returned without asking
  // `exists`, which keeps the search finite.
  return stem + QString::number(kLastNumber);
}

}  // namespace monitor
