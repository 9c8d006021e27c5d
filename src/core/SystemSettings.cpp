/*
 * Holds the start values: project mode, with automatic login on.
 */
#include "core/SystemSettings.h"

std::atomic<uint8_t> g_RunMode{0};
std::atomic<uint8_t> g_OperatingMode{0};
std::atomic<uint8_t> g_LogOn{1};
std::atomic<int> g_KeepPassword{1};
QString g_AppDir;
