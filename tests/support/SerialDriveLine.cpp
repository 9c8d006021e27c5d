/*
 * Open works from the far end inward: the server, then the global settings that name its terminal,
 * then the link. The destructor goes the other way, closing the link while the server still runs.
 * The settings stay changed afterwards.
 */
#include "support/SerialDriveLine.h"

#include "comm/CommSettings.h"
#include "project/ProjectNames.h"
#include "project/ProjectStore.h"

#include <QString>

#include <string>

namespace testsupport {

SerialDriveLine::SerialDriveLine(int model, drivesim::Framing framing, int baud)
    : framing_(framing), baud_(baud), drive_(drivesim::MakeDrive(model, 1)) {}

SerialDriveLine::~SerialDriveLine() {
  link_.Close();
  // The server is null when Open was never called or found no drive.
  if (server_) server_->Stop();
}

::testing::AssertionResult SerialDriveLine::Open() {
  if (!drive_) return ::testing::AssertionFailure() << "no simulated drive";
  drivesim::LineSettings settings;
  settings.framing = framing_;
  settings.baud = baud_;
  server_ = std::make_unique<drivesim::PtyServer>(*drive_, settings);
  std::string error;
  if (!server_->Open(&error)) return ::testing::AssertionFailure() << error;
  server_->Start();
  g_BaudRate = static_cast<uint32_t>(baud_);
  g_StationAddress = 1;
  g_ProtocolMode = framing_ == drivesim::Framing::Ascii ? 0 : 1;
  // The path is known only once the server has opened its terminal, and is set before the link
  // opens.
  g_ComPortName.set(QString::fromStdString(server_->slavePath()));
  link_.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = kSerialLineLongMs;
    w.totalMs = 2 * kSerialLineLongMs;
    return w;
  });
  if (!link_.Open()) return ::testing::AssertionFailure() << link_.LastError().toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
