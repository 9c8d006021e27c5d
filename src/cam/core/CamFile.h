#pragma once
// The cam point file (".ecam"): plain 8-bit text, one point a line, its
// master, slave and third value each followed by a blank, lines ending in
// CR LF. Reading goes through the long transfers' cam data reader, so the
// page's import and the factory download accept the same files; the import
// then makes the table one the page can hold: negative masters become 0, the
// first point's master is 0 and the points are sorted by master.

#include "cam/core/CamTable.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace cam {

enum class CamImportStatus {
  Ok,
  Unreadable,  // the file cannot be opened or read
  BadLine,     // a line with fewer than two numbers or a bad number
  Overflow,    // more than 450 points
  Empty,       // no point at all
};

struct CamImport {
  CamImportStatus status = CamImportStatus::Unreadable;
  int badLine = 0;  // BadLine: 1-based
  std::vector<CamPoint> points;
  bool ok() const { return status == CamImportStatus::Ok; }
};

// The whole text checked before anything is taken; on success the points
// as the table receives them.
CamImport ParseCamFile(QByteArrayView text);
CamImport ReadCamFile(const QString& path);
// The refusal of an import: the read failure (naming the line of a bad
// line) or the overflow; empty texts for Ok.
msg::Bilingual CamImportMessage(const CamImport& import);

// The file's text for the points.
QByteArray CamFileText(const std::vector<CamPoint>& points);
// Writes the points to a new file and puts it in place of the one at `path`
// only when complete: on failure the old file stays as it was.
bool WriteCamFile(const QString& path, const std::vector<CamPoint>& points);
// "文件保存失败！" / "File saved failed!"
msg::Bilingual CamSaveFailedMessage();

// The title of a cam file: its name without folders and white space at
// either end, cut before its last "."; empty for a name without ".".
QString CamFileTitle(const QString& path);

}  // namespace cam
