/*
 * Supports the list pages' file commands: finds a starting folder and an unused file name, creates
 * folders, reads an extension and shows the message when a command stops. The two folder functions
 * share one profile section, so what RememberListFolder stores under an entry is what ListFolder
 * looks up later. The messages go through msg::Say in the language of g_LanguageType.
 */
#include "params/list/model/ListFiles.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "params/list/model/ParamList.h"
#include "platform/MessageService.h"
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
  // Folders are split at '/' alone. "D:/lists/a.par" stores "D:/lists"; a path without '/' stores
  // an empty text, which ListFolder treats as nothing remembered.
  const qsizetype slash = path.lastIndexOf(u'/');
  return profile.WriteProfileString(QString::fromUtf16(kListFolderSection), entry,
                                    slash < 0 ? QString() : path.left(slash));
}

QString ProposedListName(const QString& folder, const QString& prefix, const QString& base, const QString& extension) {
  const QDir dir(folder);
  // Takes the first gap, not the highest number plus one: with 1 and 3 present it returns 2.
  for (int n = 1;; ++n) {
    const QString name = prefix + base + QString::number(n);
    if (!QFileInfo::exists(dir.filePath(name + u'.' + extension))) return name;
  }
}

bool CreatePathDirectories(const QString& path) {
  const QFileInfo info(path);
  QDir().mkpath(info.absolutePath());
  // Asks about the path itself, so for a file not written yet it is false even when its folders
  // were just created.
  return info.exists();
}

QString LowerExtension(const QString& path) {
  // Cutting to the file name first keeps a dot in a folder from counting: "/v1.2/list" has no
  // extension.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// ---- messages -------------------------------------------------------------------

namespace {

constexpr uint32_t kErrorBox = msg::kTaskModal | msg::kIconError;  // 0x2010

void Say(const char* zh, const char* en) {
  msg::Say(g_LanguageType.load(), QString::fromUtf8(zh), QString::fromUtf8(en));
}

// `enSame`: the English box takes the style too (its caption stays "Remind").
void SayBox(const char* zh, const char* en, const char* zhCaption, bool enSame) {
  msg::Bilingual b;
  b.zh = QString::fromUtf8(zh);
  b.en = QString::fromUtf8(en);
  b.zhCaption = QString::fromUtf8(zhCaption);
  b.zhFlags = kErrorBox;
  if (enSame) b.enFlags = kErrorBox;
  msg::Say(g_LanguageType.load(), b);
}

}  // namespace

// ParMode::All passes without a check. The modified codes include those of rows a filter hides, so
// Modified can pass while ParEntries, which takes shown rows, returns nothing.
bool ExportRowsAllowed(const ParamList& list, ParMode mode) {
  if (mode == ParMode::Modified && list.ModifiedCodes().isEmpty()) {
    Say("未发现已修改参数！注：已修改参数底色为绿色",
        "No modified parameters found! Note: the green background parameter has been modified");
    return false;
  }
  if (mode == ParMode::Checked && list.CheckedRows().empty()) {
    Say("请选中需导出参数！", "Please select the required export parameters!");
    return false;
  }
  return true;
}

void SayListFileUnreadable(platform::FileReadStatus status) {
  if (status == platform::FileReadStatus::NotFound) {
    SayBox(commtext::kTargetFileMissing.zh, commtext::kTargetFileMissing.en, "错误", true);
  } else {
    SayBox(commtext::kFileUnreadable.zh, commtext::kFileUnreadable.en, "系统错误", true);
  }
}

void SayListFileNotWritten() { SayBox(commtext::kFileNotWritten.zh, commtext::kFileNotWritten.en, "系统错误", false); }

void SayListFileWrongPath() { SayBox(commtext::kFileWrongPath.zh, commtext::kFileWrongPath.en, "错误", false); }

}  // namespace params::list
