#include "plc/model/PlcFiles.h"

#include "core/AppGlobals.h"
#include "core/Interlocks.h"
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
  if (!folder.endsWith(u'/')) folder += u'/';
  profile->WriteProfileString(g_ProfilePathSection, g_ProfileSplcPath, folder);
}

bool FileOpens(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
  QFile f(path);
  return f.open(QIODevice::ReadOnly);
}

bool RefusedByInterlocks(const runtime::Interlocks& facts) {
  if (facts.driveFault) {
    Tell(QStringLiteral("驱动器故障！"), QStringLiteral("Mechanical malfunction!"));
  } else if (facts.Oscilloscope()) {
    Tell(QStringLiteral("请先停止示波器！"), QStringLiteral("Please stop the oscilloscope first!"));
  } else if (facts.Monitoring()) {
    Tell(QStringLiteral("请先停止监控扫描！"), QStringLiteral("Please stop status monitoring!"));
  } else if (facts.ioForceMode) {
    Tell(QStringLiteral("请先退出IO强制模式！"), QStringLiteral("Please exit the IO enforcement mode!"));
  } else {
    return false;
  }
  return true;
}

void TellCompileFirst() { Tell(QStringLiteral("请编译后再下载！"), QStringLiteral("Download after compiling!")); }

void Tell(const QString& zh, const QString& en) { msg::Say(g_LanguageType.load(), zh, en); }

int Ask(const msg::Bilingual& question) { return msg::Say(g_LanguageType.load(), question); }

}  // namespace plc
