#pragma once
// Process-wide values of the application shell.

#include <QString>

#include <atomic>
#include <cstdint>

// config.ini "System" "RunMode": 0 project mode, anything else a run mode.
extern std::atomic<uint8_t> g_RunMode;
// The run mode's operating mode: 1 drive online, 2 copy stick (0 in project mode).
extern std::atomic<uint8_t> g_OperatingMode;
// config.ini "System" "LogOn" and "KeepPWD": automatic login at start.
extern std::atomic<uint8_t> g_LogOn;
extern std::atomic<int> g_KeepPassword;
// Folder of the program file, without a trailing separator (UI thread).
extern QString g_AppDir;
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
