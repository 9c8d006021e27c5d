#pragma once
// Process-wide values of the application shell.

#include "core/SystemSettings.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The main window's title without a project.
inline const QString g_MainTitle = QStringLiteral("Velmora");

namespace shell {

// The "System" section of config.ini, with the defaults of a missing file
// or key. Byte values are the low byte of the profile integer.
struct SystemSettings {
  uint8_t runMode = 0;
  uint8_t language = 1;  // 0 Chinese, 1 English, 10 ask
  uint8_t logOn = 1;
  int keepPassword = 1;
};

}  // namespace shell
