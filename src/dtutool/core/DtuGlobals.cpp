/*
 * Holds the DTU tool's process-wide settings. ResetDtuGlobals restores the serial settings,
 * connection flag and model to the values given here and takes the port name from the environment,
 * leaving language and executable folder alone.
 */
#include "dtutool/core/DtuGlobals.h"

QString g_DtuComPortName;
QString g_ExeDirectory;
std::atomic<uint32_t> g_DtuBaudRate{9600};
std::atomic<uint8_t> g_DtuModel{1};
std::atomic<int> g_DtuConnected{0};
std::atomic<uint8_t> g_ToolLanguage{0};
uint32_t g_DtuDataBits = 8;
uint32_t g_DtuStopBits = 1;
uint32_t g_DtuParity = 0;
uint32_t g_DtuTransferMode = 1;

QString StartedDtuPortName() { return qEnvironmentVariable("TESSFIG_PORT").trimmed(); }

QString DefaultDtuPortName() {
  // A variable holding only blanks trims to empty and counts as not set.
  const QString started = StartedDtuPortName();
  return started.isEmpty() ? QStringLiteral("/dev/ttyS0") : started;
}

void ResetDtuGlobals() {
  g_DtuComPortName = DefaultDtuPortName();
  g_DtuTransferMode = 1;
  g_DtuBaudRate = 9600;
  g_DtuDataBits = 8;
  g_DtuStopBits = 1;
  g_DtuParity = 0;
  g_DtuConnected = 0;
  g_DtuModel = 1;
}
