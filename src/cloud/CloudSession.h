#pragma once
// Process-wide state of the cloud account and the chosen DTU port: the login
// (user, password, role), the DTU selection that every cloud register
// operation sends, and the environment the cloud dialogs work in (server
// address, time-outs, the parameter database, config.ini).
//
// Texts that worker threads read (the DTU selection, the user name) are
// SharedText; numbers are atomics.

#include "project/ProjectNames.h"
#include "core/SystemSettings.h"
#include "comm/CommSettings.h"
#include "platform/SharedText.h"

#include <QString>

#include <atomic>
#include <cstdint>

class CDbInterface;

// The DTU selection (g_DtuId, g_DtuName, g_DtuPortId, g_DtuPortProtocolText,
// g_ModelRegisterText), g_LoggedIn, the connection state
// (g_DriveConnected, g_ConnectedModelCode) and the server address
// (g_CloudServerUrl) are the drive communication's (comm/CommSettings.h);
// g_ProtocolMode is a value of the project; g_KeepPassword ("KeepPWD") is a
// program setting (core/SystemSettings.h). The cloud dialogs set them as
// described below.

// ---------------------------------------------------------------------------
// The login: set only by the login dialog.
// ---------------------------------------------------------------------------
extern SharedText g_UserName;       // the name as typed at the login; sent with user requests
extern SharedText g_UserPassword;   // the password as typed at the login
extern std::atomic<uint8_t> g_UserRole;  // 0 USER, 1 ENGINEER, 2 ADMIN, 3 none

namespace cloud {

inline constexpr uint16_t kNoModelCode = 1000;

// Start values of the login and the DTU selection (the main frame's
// construction): empty texts, port "1", not logged in, role 3, not
// connected, model 1000.
void ResetCloudSession();

// Makes `id` the chosen DTU. When it differs from the DTU chosen before,
// the port of that DTU is no longer chosen: the port becomes "1", the
// protocol and model-register texts empty, and the drive counts as not
// connected (model 1000), so no register operation goes to a port of the
// DTU that was left.
void ChooseDtu(const QString& id, const QString& name);

// What a successful port selection sets, all together.
struct PortSelection {
  QString dtuId, dtuName, portId;
  QString protocolText;       // "false", "true", "tcp"
  QString modelRegisterText;  // "627", "296", "E00"
  uint8_t protocolMode = 1;   // 0 ASCII, 1 RTU, 2 TCP
  uint16_t modelCode = kNoModelCode;
};
void ApplyPortSelection(const PortSelection& s);

// Where the cloud dialogs find the user table and config.ini, and their
// time-outs. The server is g_CloudServerUrl, shared with the drive
// communication.
struct CloudEnvironment {
  CDbInterface* db = nullptr;  // the parameter database (user table); not owned
  QString configPath;          // config.ini ("System": "KeepPWD", "LogOn")
  long connectTimeoutMs = 3000;  // connectivity check and connection set-up
  long totalTimeoutMs = 15000;   // one whole request
};

// The environment for the program, with the database and config.ini; also
// sets g_CloudServerUrl from "Cloud"/"Server" of config.ini (VELMORA_CLOUD
// wins, then the ini value, then the default).
CloudEnvironment EnvironmentFromConfig(CDbInterface* db, const QString& configPath);

// Installs the environment (UI thread, before the dialogs run).
void SetEnvironment(const CloudEnvironment& env);
const CloudEnvironment& Environment();

}  // namespace cloud
