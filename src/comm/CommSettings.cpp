/*
 * Defines the shared cloud, login and model values, chooses the server URL and puts the
 * communication settings back to their start values.
 */
#include "comm/CommSettings.h"

#include <QByteArray>

#include <cstdlib>


SharedText g_DtuId;
SharedText g_DtuName;
SharedText g_DtuPortId{QStringLiteral("1")};
SharedText g_DtuPortProtocolText;
SharedText g_ModelRegisterText;
std::atomic<int> g_LoggedIn{0};

std::atomic<uint16_t> g_ConnectedModelCode{1000};



SharedText g_CloudServerUrl{QString::fromLatin1(kDefaultCloudServerUrl)};

QString ResolveCloudServerUrl(const QString& iniValue) {
  QString url;
  // An environment variable that is set but empty counts as unset. Unlike the ini value, its text
  // is not trimmed; trailing slashes are cut from either, so "host//" becomes "host".
  if (const char* env = std::getenv("VELMORA_CLOUD"); env && *env) url = QString::fromUtf8(env);
  else if (!iniValue.trimmed().isEmpty()) url = iniValue.trimmed();
  else url = QString::fromLatin1(kDefaultCloudServerUrl);
  while (url.endsWith(u'/')) url.chop(1);
  return url;
}

// Each value is stored on its own, so a thread reading meanwhile can see old and new values mixed.
// g_CloudServerUrl keeps its value.
void ResetCommSettings() {
  g_ComPortName.set(QStringLiteral("COM1"));
  g_StationAddress = 1;
  g_BaudRate = 9600;
  g_ParityIndex = 0;
  g_DataBits = 8;
  g_StopBits = 1;
  g_ProtocolMode = 1;
  g_BroadcastMode = 0;
  g_DtuId.set({});
  g_DtuName.set({});
  g_DtuPortId.set(QStringLiteral("1"));
  g_DtuPortProtocolText.set({});
  g_ModelRegisterText.set({});
  g_LoggedIn = 0;
  g_DriveConnected = 0;
  g_ConnectedModelCode = 1000;
  g_DriveFault = 0;
  g_ParamTransferDlgOpen = 0;
}
