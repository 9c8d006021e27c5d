/*
 * Changes the login and the DTU selection in groups, so that the globals making up one state move
 * together. ForgetPort drops a port for both the full reset and a change of DTU. The environment
 * sits in one function-local static that SetEnvironment replaces whole.
 */
#include "cloud/CloudSession.h"

#include "platform/IniFile.h"


SharedText g_UserName;
SharedText g_UserPassword;
std::atomic<uint8_t> g_UserRole{3};

namespace cloud {

namespace {
CloudEnvironment& Env() {
  static CloudEnvironment env;
  return env;
}

void ForgetPort() {
  g_DtuPortId.set(QStringLiteral("1"));
  g_DtuPortProtocolText.set({});
  g_ModelRegisterText.set({});
  g_DriveConnected = 0;
  g_ConnectedModelCode = kNoModelCode;
}
}  // namespace

void ResetCloudSession() {
  g_DtuId.set({});
  g_DtuName.set({});
  ForgetPort();
  g_LoggedIn = 0;
  g_UserName.set({});
  g_UserPassword.set({});
  g_UserRole = 3;
}

void ChooseDtu(const QString& id, const QString& name) {
  // Compared before g_DtuId is overwritten; choosing the same DTU again keeps its port and the
  // connected state.
  if (id != g_DtuId.get()) ForgetPort();
  g_DtuId.set(id);
  g_DtuName.set(name);
}

void ApplyPortSelection(const PortSelection& s) {
  g_DriveConnected = 1;
  g_DtuId.set(s.dtuId);
  g_DtuName.set(s.dtuName);
  g_DtuPortId.set(s.portId);
  g_ConnectedModelCode = s.modelCode;
  g_DtuPortProtocolText.set(s.protocolText);
  g_ModelRegisterText.set(s.modelRegisterText);
  g_ProtocolMode = s.protocolMode;
}

CloudEnvironment EnvironmentFromConfig(CDbInterface* db, const QString& configPath) {
  CloudEnvironment env;
  env.db = db;
  env.configPath = configPath;
  QString ini;
  // An empty path leaves ini empty, and the server address is then resolved without a value from
  // the file.
  if (!configPath.isEmpty()) ini = platform::IniFile(configPath).GetString(QStringLiteral("Cloud"), QStringLiteral("Server"));
  g_CloudServerUrl.set(ResolveCloudServerUrl(ini));
  return env;
}

void SetEnvironment(const CloudEnvironment& env) { Env() = env; }

const CloudEnvironment& Environment() { return Env(); }

}  // namespace cloud
