#pragma once
// Process-wide settings of the open project that many units read.

#include <atomic>
#include <cstdint>

// 0 Chinese, 1 English; any other value shows no message box.
extern std::atomic<uint8_t> g_LanguageType;
// 0 servo (also after a project is closed), 1 inverter, 2 PLC.
extern std::atomic<uint8_t> g_ProductLine;
// Servo 0-2, inverter 100-107 and 200, PLC 300-303, the other vendor's PLC 500.
extern std::atomic<uint16_t> g_DeviceModelCode;
