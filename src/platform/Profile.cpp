/*
 * Builds the path of a per-user ini file and funnels every change to it through Profile::Update,
 * while reads go straight to the ini file object. Each string or integer write and each deletion
 * is one Update call with a small edit function, whose false result means there is nothing to
 * write. RecentFileList works in memory: Add and Remove touch only the list, so a caller runs Load
 * before changing it and Save afterwards to keep the result.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

QString HomeFolder() {
  const QByteArray home = qgetenv("HOME");
  if (!home.isEmpty()) return QFile::decodeName(home);
  // Covers a process started without HOME, by asking the user database. The record belongs to the
  // C library and a later lookup may overwrite it, so the folder is converted to a QString at
  // once.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    return QFile::decodeName(pw->pw_dir);
  }
  return QDir::currentPath();
}

}  // namespace

// ---- Profile ---------------------------------------------------------------

Profile::Profile(const QString& appName) : Profile(appName, DefaultPath(appName)) {}

Profile::Profile(const QString& appName, const QString& filePath) : appName_(appName), file_(filePath) {}

QString Profile::DefaultPath(const QString& appName) {
  // Relative values of XDG_CONFIG_HOME are ignored, as the XDG rules say.
  QString base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = HomeFolder() + QStringLiteral("/.config");
  // With XDG_CONFIG_HOME unset, HOME=/home/u and appName "Velmora" this gives
  // /home/u/.config/Velmora/Velmora.ini.
  return QDir::cleanPath(base + QLatin1Char('/') + appName + QLatin1Char('/') + appName + QStringLiteral(".ini"));
}

QString Profile::GetProfileString(const QString& section, const QString& entry, const QString& def) const {
  return file_.GetString(section, entry, def);
}

int Profile::GetProfileInt(const QString& section, const QString& entry, int def) const {
  return file_.GetInt(section, entry, def);
}

bool Profile::EnsureFolder() {
  const QString folder = QFileInfo(file_.path()).absolutePath();
  // mkpath also succeeds when the folder already exists, so later writes pass through here
  // unchanged.
  if (QDir().mkpath(folder)) return true;
  lastError_ = QStringLiteral("cannot create the folder %1").arg(folder);
  return false;
}

bool Profile::Update(const std::function<bool(IniDocument&)>& edit) {
  lastError_.clear();
  // The folder is made only when there is something to write.
  bool noFolder = false;
  QString error;
  const bool ok = file_.Update(
      [&](IniDocument& doc) {
        if (!edit(doc)) return false;
        noFolder = !EnsureFolder();
        return !noFolder;
      },
      &error);
  // EnsureFolder has already stored the reason, so this returns before the ini file's own error
  // text could replace it.
  if (noFolder) return false;
  if (!ok) lastError_ = error;
  return ok;
}

bool Profile::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
  bool refused = false;
  const bool ok = Update([&](IniDocument& doc) {
    refused = !doc.SetString(section, entry, value);
    return !refused;
  });
  // Set only after Update has returned, because Update clears lastError_ at its start and may
  // overwrite it at its end.
  if (refused) lastError_ = QStringLiteral("section, entry or value cannot be written to the profile");
  return ok && !refused;
}

bool Profile::WriteProfileInt(const QString& section, const QString& entry, int value) {
  return WriteProfileString(section, entry, QString::number(value));
}

bool Profile::DeleteProfileEntry(const QString& section, const QString& entry) {
  return Update([&](IniDocument& doc) { return doc.RemoveKey(section, entry); });
}

bool Profile::DeleteProfileSection(const QString& section) {
  return Update([&](IniDocument& doc) { return doc.RemoveSection(section); });
}

// ---- RecentFileList --------------------------------------------------------

RecentFileList::RecentFileList(int maxSize, QString section, QString entryFormat)
    : maxSize_(maxSize > 0 ? maxSize : kDefaultSize),
      section_(std::move(section)),
      entryFormat_(std::move(entryFormat)) {}

QString RecentFileList::EntryName(int index) const { return entryFormat_.arg(index + 1); }

void RecentFileList::Add(const QString& path) {
  if (path.trimmed().isEmpty()) return;
  // The path is made absolute and cleaned before the comparison, so /a/../b/x and /b/x count as
  // one entry. Symbolic links are not resolved.
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  entries_.removeAll(full);  // exact comparison: names differing in case are different files
  entries_.prepend(full);
  while (entries_.size() > maxSize_) entries_.removeLast();
}

bool RecentFileList::Remove(int index) {
  if (index < 0 || index >= entries_.size()) return false;
  entries_.removeAt(index);
  return true;
}

QString RecentFileList::at(int index) const {
  return index >= 0 && index < entries_.size() ? entries_.at(index) : QString();
}

void RecentFileList::Load(const Profile& profile) {
  entries_.clear();
  for (int i = 0; i < maxSize_; ++i) {
    const QString path = profile.GetProfileString(section_, EntryName(i));
    // With File1=/a, File2 empty, File3=/a and File4=/b the list becomes /a, /b.
    if (!path.isEmpty() && !entries_.contains(path)) entries_.append(path);
  }
}

bool RecentFileList::Save(Profile& profile) const {
  return profile.Update([this](IniDocument& doc) {
    // Removing the section first clears entries left from a longer list. In the loop SetString
    // stands before the "|| changed", since the other order would skip the call once changed is
    // true.
    bool changed = doc.RemoveSection(section_);
    for (int i = 0; i < entries_.size(); ++i) {
      // A path with a line break cannot be stored; it is left out.
      changed = doc.SetString(section_, EntryName(i), entries_.at(i)) || changed;
    }
    return changed;
  });
}

}  // namespace platform
