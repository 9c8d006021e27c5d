/*
 * Brings up a serial link to a simulated drive in a fixed order: global settings, drive,
 * pseudo-terminal server, port name, link. Each step uses what the one before it left, and Open
 * returns at the first that fails with its reason as text. Close takes the link down before the
 * server it talks to.
 */
#include "support/scoperun/PacedDriveLine.h"

#include "comm/CommSettings.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "project/ProjectNames.h"

#include <QString>

#include <cstdint>

namespace testsupport {

void SetSerialConnection(int model, drivesim::Framing framing) {
  g_DeviceModelCode = static_cast<uint16_t>(model);
  g_ConnectedModelCode = static_cast<uint16_t>(model);
  g_ProductLine = model >= 100 ? 1 : 0;
  g_DriveConnected = 1;
  g_ProtocolMode = framing == drivesim::Framing::Rtu ? 1 : 0;
  g_BaudRate = kPacedBaud;
  g_ParityIndex = 0;
  g_DataBits = 8;
  g_StopBits = 1;
  g_StationAddress = 1;
}

std::string PacedDriveLine::Open(int model, drivesim::Framing framing,
                                 const std::function<void(drivesim::Drive&)>& prepare) {
  Close();
  g_LanguageType = 0;
  SetSerialConnection(model, framing);
  drive = drivesim::MakeDrive(model, 1);
  if (!drive) return "no simulated drive of model " + std::to_string(model);
  if (prepare) prepare(*drive);
  drivesim::LineSettings s;
  s.framing = framing;
  s.baud = kPacedBaud;
  s.pace = true;
  server = std::make_unique<drivesim::PtyServer>(*drive, s);
  std::string error;
  if (!server->Open(&error)) return error.empty() ? std::string("no pseudo-terminal") : error;
  server->Start();
  // The slave path exists only once the server is open, and the link needs it as its port.
  g_ComPortName.set(QString::fromStdString(server->slavePath()));
  if (!link.Open()) return link.LastError().toStdString();
  return {};
}

void PacedDriveLine::LongReplyWaits(int ms) {
  // With `ms` 200: first byte 200, gap 200, whole reply 400.
  link.SetReplyWaitAdjust([ms](comm::ReplyWait w) {
    w.firstByteMs = ms;
    w.totalMs = 2 * ms;
    w.gapMs = ms;
    return w;
  });
}

void PacedDriveLine::Close() {
  link.Close();
  // The drive itself is kept, so it can still be read until the next Open replaces it.
  server.reset();
}

}  // namespace testsupport
