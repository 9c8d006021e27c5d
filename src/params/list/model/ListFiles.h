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

#include "params/list/model/ParFile.h"
#include "platform/FileIo.h"

#include <QString>

namespace platform {
class Profile;
}

namespace params::list {

class ParamList;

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

// ---- the messages of the list files' commands --------------------------------

// The export's checks before any file chooser: the modified rows without a
// modified code ("未发现已修改参数！..."), the checked rows without a checked
// row ("请选中需导出参数！") show their message (false).
bool ExportRowsAllowed(const ParamList& list, ParMode mode);
// A list file that could not be read: "目标文件不存在！\r\n请重新导入！" (caption
// "错误") for a missing file, otherwise "无法访问目标文件！" ("系统错误"), both
// with an error icon.
void SayListFileUnreadable(platform::FileReadStatus status);
// "生成文件失败！" ("系统错误") and "文件路径错误！" ("错误"), in the Chinese box
// with an error icon.
void SayListFileNotWritten();
void SayListFileWrongPath();

}  // namespace params::list
