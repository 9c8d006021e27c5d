#pragma once
// Start-up settings: config.ini beside the program, section "System".

#include "app/model/ShellGlobals.h"
#include "platform/IniFile.h"

#include <QString>

namespace shell {

// appDir + "/config.ini".
QString ConfigPath(const QString& appDir);

// The user guide Help > Using Help opens, beside the program:
// appDir + "/OrvanCloudUserTerminalSoftwareUserGuide_CH.pdf" in Chinese
// (language 0), "..._EN.pdf" otherwise. The build makes both
// (tools/guidepdf).
QString HelpDocumentPath(const QString& appDir, int language);

// Reads "RunMode", "LanguageType", "LogOn" and "KeepPWD" (missing file or
// key: the defaults of SystemSettings).
SystemSettings ReadSystemSettings(const platform::IniFile& config);

// Writes "LanguageType" = language ("%d") into section "System".
bool WriteLanguageType(platform::IniFile& config, int language);

}  // namespace shell
