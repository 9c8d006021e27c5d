/*
 * Keeps the last used folder of the list files in the profile and works out names, folders and
 * extensions of their paths.
 */
#include "params/list/ListFiles.h"

#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace params::list {

QString ListFolder(const platform::Profile& profile, const QString& entry) {
  const QString kept = profile.GetProfileString(QString::fromUtf16(kListFolderSection), entry);
  if (!kept.isEmpty()) return kept;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
}

bool RememberListFolder(platform::Profile& profile, const QString& entry, const QString& path) {
  // "C:/data/a.xls" stores "C:/data"; a path without '/' stores an empty text, which ListFolder
  // treats as no folder.
  const qsizetype slash = path.lastIndexOf(u'/');
  return profile.WriteProfileString(QString::fromUtf16(kListFolderSection), entry,
                                    slash < 0 ? QString() : path.left(slash));
}

QString ProposedListName(const QString& folder, const QString& prefix, const QString& base, const QString& extension) {
  const QDir dir(folder);
  // The first free number wins, so gaps are filled: with 1 and 3 present, 2 is proposed.
  for (int n = 1;; ++n) {
    const QString name = prefix + base + QString::number(n);
    if (!QFileInfo::exists(dir.filePath(name + u'.' + extension))) return name;
  }
}

bool CreatePathDirectories(const QString& path) {
  const QFileInfo info(path);
  QDir().mkpath(info.absolutePath());
  return info.exists();
}

QString LowerExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // Searched in the file name only, so a dot in a folder name does not count; "a.b.XLS" gives
  // "xls".
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

}  // namespace params::list
