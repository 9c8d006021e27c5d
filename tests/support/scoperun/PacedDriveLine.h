#pragma once
// A simulated drive (station 1) on a pseudo-terminal whose replies are paced
// at the line's speed, and the program's serial link opened on it with the
// connection settings of that drive (model, product line, protocol, 57600
// baud 8N1). Replies that must come can be given long waits, so that a busy
// machine cannot turn them into time-outs.

#include "comm/SerialLink.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"

#include <functional>
#include <memory>
#include <string>

namespace testsupport {

inline constexpr int kPacedBaud = 57600;

// The program's connection settings for a connected drive of `model` at
// station 1 over the local serial link: model, product line, protocol of
// `framing`, 57600 baud 8N1.
void SetSerialConnection(int model, drivesim::Framing framing);

class PacedDriveLine {
 public:
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
  comm::CDriveLink link;

  ~PacedDriveLine() { Close(); }

  // Makes the drive of `model`, lets `prepare` set it up before it is
  // served, serves it and opens the link. Empty on success, else what
  // failed. A line open before is closed first.
  std::string Open(int model, drivesim::Framing framing, const std::function<void(drivesim::Drive&)>& prepare = {});
  // Every reply is waited for up to `ms` for its first byte, for a gap and
  // twice that for the whole.
  void LongReplyWaits(int ms);
  void Close();
};

}  // namespace testsupport
