#pragma once
// The program's serial settings pointed at a simulated drive's line: what
// every benchmark on a pseudo-terminal sets before it opens the link.

#include <cstdint>
#include <string>

#include <QString>

#include "comm/CommSettings.h"
#include "core/AppGlobals.h"

namespace pacedline {

// The project's serial settings on `path`: RTU at `baud`, 8N1, station 1,
// a connected drive of `model` in `productLine`, the program in English.
inline void PointSettingsAt(const std::string& path, uint16_t model, uint8_t productLine, uint32_t baud) {
  g_LanguageType = 1;
  g_DeviceModelCode = model;
  g_ConnectedModelCode = model;
  g_ProductLine = productLine;
  g_DriveConnected = 1;
  g_ProtocolMode = 1;
  g_BaudRate = baud;
  g_ParityIndex = 0;
  g_DataBits = 8;
  g_StopBits = 1;
  g_StationAddress = 1;
  g_ComPortName.set(QString::fromStdString(path));
}

}  // namespace pacedline
