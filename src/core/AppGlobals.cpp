/*
 * Defines the process-wide project settings, atomics that all start at 0.
 */
#include "core/AppGlobals.h"

std::atomic<uint8_t> g_LanguageType{0};
std::atomic<uint8_t> g_ProductLine{0};
std::atomic<uint16_t> g_DeviceModelCode{0};
