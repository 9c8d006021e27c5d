#pragma once
// Start-up settings: config.ini beside the program, section "System".

#include "app/model/ShellGlobals.h"
#include "platform/IniFile.h"

#include <QString>

namespace shell {

// appDir + "/config.ini".
QString ConfigPath(const QString& appDir);

// Reads "RunMode", "LanguageType", "LogOn" and "KeepPWD" (missing file or
// key: the defaults of SystemSettings).
SystemSettings ReadSystemSettings(const platform::IniFile& config);

// Writes "LanguageType" = language ("%d") into section "System".
bool WriteLanguageType(platform::IniFile& config, int language);

}  // namespace shell
