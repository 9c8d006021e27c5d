#pragma once
// Process-wide values that the drive communication reads and writes: the
// serial settings of the project, the chosen DTU and its port, the login
// flag, the connection state, and the few flags and texts the register
// operations share with pages and dialogs. Worker threads read them, so
// numbers are atomics and texts are SharedText (a mutex-guarded QString).

#include "core/RuntimeFlags.h"
#include "project/ProjectNames.h"
#include "platform/SharedText.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

// The serial settings of the project (g_ComPortName, g_StationAddress,
// g_BaudRate, g_ParityIndex, g_DataBits, g_StopBits, g_ProtocolMode,
// g_BroadcastMode) are values of the project store; the run-time flags
// (g_DriveFault, g_ParamTransferDlgOpen, the scope stream counters) are the
// shell's run-time state.

// --- Cloud account, DTU and port (set by the cloud dialogs) ---
extern SharedText g_DtuId;                      // empty: no DTU chosen
extern SharedText g_DtuName;
extern SharedText g_DtuPortId;                  // "1" after start
extern SharedText g_DtuPortProtocolText;        // "false" ASCII, "true" RTU, "tcp"
extern SharedText g_ModelRegisterText;          // "627", "296", "E00"; empty until a port was chosen
extern std::atomic<int> g_LoggedIn;             // 1 after a successful login

// --- Connection state (g_DriveConnected is an interlock flag: core/Interlocks.h) ---
extern std::atomic<uint16_t> g_ConnectedModelCode;  // 1000 until a drive was found or a port chosen



// --- Cloud server ---
// Base URL of the cloud server, e.g. "http://127.0.0.1:8080".
extern SharedText g_CloudServerUrl;
inline constexpr const char* kDefaultCloudServerUrl = "http://127.0.0.1:8080";
// The URL to use given the "Cloud"/"Server" value of config.ini: the
// environment variable VELMORA_CLOUD wins, then the ini value, then the
// default. A trailing "/" is removed.
QString ResolveCloudServerUrl(const QString& iniValue);

// Start values of everything above (the main frame's construction).
void ResetCommSettings();
