/*
 * Finds the folder file dialogs start in, tests whether a file opens, and shows messages in the
 * current language. The folder makes a round trip through one profile entry: RememberPlcFolder
 * writes it and PlcFolder reads it back.
 */
#include "plc/model/PlcFiles.h"

#include "core/AppGlobals.h"
#include "core/Interlocks.h"
#include "core/LockTable.h"
#include "core/SharedTables.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace plc {

QString PlcFolder(const platform::Profile* profile) {
  QString folder;
  if (profile) folder = profile->GetProfileString(g_ProfilePathSection, g_ProfileSplcPath);
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
    QDir().mkpath(folder);
  }
  return folder;
}

void RememberPlcFolder(platform::Profile* profile, const QString& chosenPath) {
  if (!profile || chosenPath.isEmpty()) return;
  QString folder = QFileInfo(chosenPath).absolutePath();
  // absolutePath() ends in a slash only for a root: "/a.txt" gives "/" and stays, while
  // "/plc/a.txt" gives "/plc" and becomes "/plc/".
  if (!folder.endsWith(u'/')) folder += u'/';
  profile->WriteProfileString(g_ProfilePathSection, g_ProfileSplcPath, folder);
}

bool FileOpens(const QString& path) {
  // isFile() turns away folders and missing paths before an open is tried. The test handle closes
  // on return, so the answer holds for this moment only.
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  QFile f(path);
  return f.open(QIODevice::ReadOnly);
}

bool RefusedByInterlocks(const runtime::Interlocks& facts) {
  using runtime::Lock;
  static constexpr Lock kFileCommands[] = {Lock::Fault, Lock::Scope, Lock::Monitoring, Lock::IoForce};
  const std::optional<msg::Bilingual> refusal = runtime::Refusal(kFileCommands, {facts});
  if (refusal) msg::Say(g_LanguageType.load(), *refusal);
  return refusal.has_value();
}

void TellCompileFirst() { Tell(QStringLiteral("请编译后再下载！"), QStringLiteral("Download after compiling!")); }

void Tell(const QString& zh, const QString& en) { msg::Say(g_LanguageType.load(), zh, en); }

int Ask(const msg::Bilingual& question) { return msg::Say(g_LanguageType.load(), question); }

}  // namespace plc
