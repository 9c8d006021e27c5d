#pragma once
// The per-user profile: remembered folders, the recent-file list and other
// per-user settings, in an ini file in the user's configuration folder:
// $XDG_CONFIG_HOME/<app>/<app>.ini, or ~/.config/<app>/<app>.ini when
// XDG_CONFIG_HOME is unset, empty or not absolute. Sections and entries are
// the ones the program uses under its registry key on Windows (for example
// section "Vek_DefaultPath", entry "Vek_ProjectPath"). The file and its
// folder are created on the first write.

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>

namespace platform {

class Profile {
 public:
  // The profile of `appName` ("Velmora", "Tessfig") in the user's
  // configuration folder.
  explicit Profile(const QString& appName = QStringLiteral("Velmora"));
  // The profile of `appName` kept in `filePath` (tests, portable setups).
  Profile(const QString& appName, const QString& filePath);

  static QString DefaultPath(const QString& appName);

  const QString& appName() const { return appName_; }
  const QString& path() const { return file_.path(); }

  // Missing section or entry gives the default (semantics of IniFile).
  QString GetProfileString(const QString& section, const QString& entry, const QString& def = QString()) const;
  int GetProfileInt(const QString& section, const QString& entry, int def) const;
  bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
  bool WriteProfileInt(const QString& section, const QString& entry, int value);
  bool DeleteProfileEntry(const QString& section, const QString& entry);
  bool DeleteProfileSection(const QString& section);

  // Reads, edits and writes the profile once (see IniFile::Update); the
  // folder is created when there is something to write.
  bool Update(const std::function<bool(IniDocument&)>& edit);

  // Reason of the last failed write; empty after a successful one.
  const QString& lastError() const { return lastError_; }

 private:
  bool EnsureFolder();

  QString appName_;
  IniFile file_;
  QString lastError_;
};

// The recent-file list as the application framework keeps it: section
// "Recent File List", entries "File1".."FileN" (N = 4), most recent first.
// Adding a file already in the list moves it to the front; a full list drops
// its oldest entry. Paths are stored absolute and compared exactly (file
// names on Linux are case-sensitive).
class RecentFileList {
 public:
  static constexpr int kDefaultSize = 4;
  static inline const QString kSection = QStringLiteral("Recent File List");
  static inline const QString kEntryFormat = QStringLiteral("File%1");

  explicit RecentFileList(int maxSize = kDefaultSize, QString section = kSection,
                          QString entryFormat = kEntryFormat);

  void Add(const QString& path);
  // Removes entry `index` (0 = most recent); false when out of range.
  bool Remove(int index);
  void Clear() { entries_.clear(); }

  int maxSize() const { return maxSize_; }
  int size() const { return static_cast<int>(entries_.size()); }
  bool isEmpty() const { return entries_.isEmpty(); }
  // Empty text when out of range.
  QString at(int index) const;
  const QStringList& entries() const { return entries_; }

  // Reads File1..FileN; empty entries and repeats are skipped, so the list
  // has no holes.
  void Load(const Profile& profile);
  // Replaces the whole section with the list in one write.
  bool Save(Profile& profile) const;

 private:
  QString EntryName(int index) const;

  int maxSize_;
  QString section_;
  QString entryFormat_;
  QStringList entries_;
};

}  // namespace platform
