/*
 * Starts from the default drive constants and lets valid words from the ini file's Drive section
 * replace them one by one, so a bad entry affects only its own constant.
 */
#include "comm/transfer/DriveConstants.h"

#include "platform/IniFile.h"

#include <QCoreApplication>

namespace comm {

namespace {

// A word written as decimal or 0x-hexadecimal.
bool ParseWord(const QString& text, uint16_t& out) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  uint v = 0;
  if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
    const QString digits = t.mid(2);
    if (digits.isEmpty()) return false;
    for (QChar c : digits)
      if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) return false;
    v = digits.toUInt(&ok, 16);
  } else {
    // Checking the characters first refuses signs and inner blanks; 65536 passes here and is
    // refused by the range check below.
    for (QChar c : t)
      if (c < u'0' || c > u'9') return false;
    v = t.toUInt(&ok, 10);
  }
  if (!ok || v > 0xFFFF) return false;
  out = static_cast<uint16_t>(v);
  return true;
}

}  // namespace

DriveConstants ReadDriveConstants(const QString& iniPath) {
  DriveConstants c;
  QString path = iniPath;
  // The program's directory is known only once an application object exists; without one and
  // without a path, the defaults are returned.
  if (path.isEmpty() && QCoreApplication::instance())
    path = QCoreApplication::applicationDirPath() + QStringLiteral("/config.ini");
  if (path.isEmpty()) return c;
  const platform::IniFile ini(path);
  const QString section = QStringLiteral("Drive");
  ParseWord(ini.GetString(section, QStringLiteral("FactoryUnlockWord")), c.factoryUnlockWord);
  ParseWord(ini.GetString(section, QStringLiteral("FactoryMarkerWord")), c.factoryMarkerWord);
  ParseWord(ini.GetString(section, QStringLiteral("ParamWriteEnableWord")), c.paramWriteEnableWord);
  return c;
}

}  // namespace comm
