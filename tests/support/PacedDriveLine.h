#pragma once
// A simulated drive (station 1) on a pseudo-terminal whose replies are paced
// at the line's speed, and the program's serial link opened on it with the
// connection settings of that drive (model, product line, protocol, 57600
// baud 8N1). Replies that must come can be given long waits, so that a busy
// machine cannot turn them into time-outs.

#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "project/ProjectNames.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr int kPacedBaud = 57600;

class PacedDriveLine {
 public:
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
  comm::CDriveLink link;

  ~PacedDriveLine() { Close(); }

  // Makes the drive of `model`, lets `prepare` set it up before it is
  // served, serves it and opens the link. Empty on success, else what
  // failed. A line open before is closed first.
  std::string Open(int model, drivesim::Framing framing, const std::function<void(drivesim::Drive&)>& prepare = {}) {
    Close();
    g_LanguageType = 0;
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
    g_ComPortName.set(QString::fromStdString(server->slavePath()));
    if (!link.Open()) return link.LastError().toStdString();
    return {};
  }

  // Every reply is waited for up to `ms` for its first byte, for a gap and
  // twice that for the whole.
  void LongReplyWaits(int ms) {
    link.SetReplyWaitAdjust([ms](comm::ReplyWait w) {
      w.firstByteMs = ms;
      w.totalMs = 2 * ms;
      w.gapMs = ms;
      return w;
    });
  }

  void Close() {
    link.Close();
    server.reset();
  }
};

}  // namespace testsupport
