/*
 * Finds config.ini and the user guide beside the program, and moves the "System" settings between
 * the file and SystemSettings.
 */
#include "app/model/Startup.h"

namespace shell {

namespace {
const QString kSystem = QStringLiteral("System");
}

QString ConfigPath(const QString& appDir) { return appDir + QStringLiteral("/config.ini"); }

QString HelpDocumentPath(const QString& appDir, int language) {
  // Any language but 0 gets the English guide, including 10.
  return appDir + (language == 0 ? QStringLiteral("/OrvanCloudUserTerminalSoftwareUserGuide_CH.pdf")
                                 : QStringLiteral("/OrvanCloudUserTerminalSoftwareUserGuide_EN.pdf"));
}

// The defaults passed here repeat those in SystemSettings and must be changed together. The mask
// keeps the low byte, so 256 reads as 0 and -1 as 255; KeepPWD stays a full int.
SystemSettings ReadSystemSettings(const platform::IniFile& config) {
  SystemSettings s;
  s.runMode = static_cast<uint8_t>(config.GetInt(kSystem, QStringLiteral("RunMode"), 0) & 0xFF);
  s.language = static_cast<uint8_t>(config.GetInt(kSystem, QStringLiteral("LanguageType"), 1) & 0xFF);
  s.logOn = static_cast<uint8_t>(config.GetInt(kSystem, QStringLiteral("LogOn"), 1) & 0xFF);
  s.keepPassword = config.GetInt(kSystem, QStringLiteral("KeepPWD"), 1);
  return s;
}

bool WriteLanguageType(platform::IniFile& config, int language) {
  return config.WriteString(kSystem, QStringLiteral("LanguageType"), QString::number(language));
}

}  // namespace shell
