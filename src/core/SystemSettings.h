#pragma once
// Process-wide settings of the program itself (config.ini "System" and where
// the program lives), read by the shell, the cloud and the pages.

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
