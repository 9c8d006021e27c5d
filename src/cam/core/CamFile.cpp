/*
 * Moves cam points between a text file and the table's form. On the way in, the comm reader parses
 * the text, and FromData turns its result into a CamImport: either a failure status without
 * points, or points already adjusted and sorted. On the way out, the points are rendered to one
 * byte array first and then handed to an atomic write. The message functions turn the outcomes
 * into bilingual texts for the caller to show.
 */
#include "cam/core/CamFile.h"

#include "comm/transfer/DataFiles.h"
#include "comm/transfer/TransferMessages.h"
#include "platform/FileIo.h"

#include <algorithm>

namespace cam {

namespace {

CamImport FromData(const comm::CamData& data) {
  CamImport out;
  switch (data.status) {
    case comm::CamFileStatus::Ok: break;
    case comm::CamFileStatus::Unreadable: out.status = CamImportStatus::Unreadable; return out;
    case comm::CamFileStatus::Overflow: out.status = CamImportStatus::Overflow; return out;
    case comm::CamFileStatus::BadLine:
      out.status = CamImportStatus::BadLine;
      out.badLine = data.badLine;
      return out;
  }
  const std::size_t n = data.thirds.size();
  // The values hold master and slave in pairs, so there must be exactly two for each third value;
  // 3 thirds need 6 values. This check keeps the indexing below in range.
  if (n == 0 || data.values.size() != 2 * n) {
    out.status = CamImportStatus::Empty;
    return out;
  }
  out.points.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.points.push_back({std::max(data.values[2 * i], 0), data.values[2 * i + 1], data.thirds[i]});
  // Set before the sort: with no master below 0 and a stable sort, the first point of the file
  // stays in row 0. Masters 7, 9, -4, 3 become 0, 9, 0, 3 and then 0, 0, 3, 9; equal masters are
  // kept.
  out.points[0].master = 0;
  if (CamOutOfOrder(out.points)) SortCamPointsByMaster(out.points, static_cast<int>(n));
  out.status = CamImportStatus::Ok;
  return out;
}

}  // namespace

CamImport ParseCamFile(QByteArrayView text) { return FromData(comm::ParseCamData(text)); }

CamImport ReadCamFile(const QString& path) { return FromData(comm::ReadCamDataFile(path)); }

msg::Bilingual CamImportMessage(const CamImport& import) {
  switch (import.status) {
    case CamImportStatus::Ok: return msg::MakeBilingual(QString(), QString());
    case CamImportStatus::Overflow: return comm::transfertext::CamFileOverflow();
    case CamImportStatus::BadLine:
      return msg::MakeBilingual(QStringLiteral("数据文件读取失败！（第%1行）").arg(import.badLine),
                                QStringLiteral("Data file read failed! (line %1)").arg(import.badLine));
    case CamImportStatus::Unreadable:
    case CamImportStatus::Empty: break;
  }
  return comm::transfertext::CamFileReadFailed();
}

QByteArray CamFileText(const std::vector<CamPoint>& points) {
  QByteArray text;
  // Only a size hint to save reallocations; the text still grows past it when needed.
  text.reserve(static_cast<qsizetype>(points.size() * 36));
  for (const CamPoint& p : points) {
    text += QByteArray::number(p.master);
    text += ' ';
    text += QByteArray::number(p.slave);
    text += ' ';
    text += QByteArray::number(p.third);
    text += " \r\n";
  }
  return text;
}

bool WriteCamFile(const QString& path, const std::vector<CamPoint>& points) {
  if (path.isEmpty()) return false;
  return platform::WriteFileAtomically(path, CamFileText(points));
}

msg::Bilingual CamSaveFailedMessage() {
  return msg::MakeBilingual(QStringLiteral("文件保存失败！"), QStringLiteral("File saved failed!"));
}

QString CamFileTitle(const QString& path) {
  // Either kind of slash ends the folder part. With neither, both searches give -1 and the name
  // starts at 0. "cams\a.b.ecam" gives "a.b".
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(slash + 1).trimmed();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  return name.left(dot);
}

}  // namespace cam
