// Kept apart from the link: the ini reader and the serial port headers each
// declare a platform::ReadStatus of their own.
#include "dtutool/core/DtuFactoryPassword.h"
#include "platform/IniFile.h"

#include <QCoreApplication>

#include <algorithm>

namespace dtu {

namespace {

bool IsSixDigits(const QString& s) {
  return s.size() == 6 &&
         std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

QString DtuFactoryOperationPassword(const QString& iniPath) {
  QString path = iniPath;
  if (path.isEmpty() && QCoreApplication::instance())
    path = QCoreApplication::applicationDirPath() + QStringLiteral("/config.ini");
  if (!path.isEmpty()) {
    const QString v =
        platform::IniFile(path).GetString(QStringLiteral("Drive"), QStringLiteral("DtuFactoryPassword")).trimmed();
    if (IsSixDigits(v)) return v;
  }
  return QString::fromLatin1(kDefaultFactoryPassword);
}

}  // namespace dtu
