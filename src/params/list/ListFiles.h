#pragma once
// Helpers of the list files' commands, shared by the product lines' list
// pages: the remembered folder in the profile, the proposed name of a new
// file (numbered past the files already there), the folders of a path, and
// a path's folder and extension.
//
//   platform::Profile profile;
//   QString folder = params::list::ListFolder(profile, u"PARA_ProjectPath");
//   QString name = params::list::ProposedListName(folder, u"QX71", u"参数表", u"xls");   // "QX71参数表3"
//   ...dialog...; params::list::RememberListFolder(profile, u"PARA_ProjectPath", path);

#include <QString>

namespace platform {
class Profile;
}

namespace params::list {

// The profile section of the remembered folders.
inline constexpr char16_t kListFolderSection[] = u"Vek_DefaultPath";

// The folder remembered under `entry`; when there is none, the user's
// documents folder followed by "/Velmora".
QString ListFolder(const platform::Profile& profile, const QString& entry);
// Remembers the folder of `path` (the text before its last '/') under `entry`.
bool RememberListFolder(platform::Profile& profile, const QString& entry, const QString& path);

// The name a new file is proposed under, without extension: prefix + base +
// N for the first N from 1 on for which prefix + base + N + "." + extension
// does not exist in the folder.
QString ProposedListName(const QString& folder, const QString& prefix, const QString& base, const QString& extension);

// Creates the folders of `path` (every component but the last); true when
// the path exists afterwards.
bool CreatePathDirectories(const QString& path);

// The extension of a path in lower case, without the dot; empty when the
// file name has none.
QString LowerExtension(const QString& path);

}  // namespace params::list
