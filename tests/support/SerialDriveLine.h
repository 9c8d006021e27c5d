#pragma once
// A simulated drive (station 1) on a pseudo-terminal at 115200 baud, the
// project's serial settings pointed at it (baud rate, station 1, the
// protocol of the line's framing, the port) and the program's serial link
// opened on it. Replies that must come get long waits, so that a busy
// machine cannot turn them into time-outs. The destructor closes the link
// and stops the drive's server.

#include "comm/SerialLink.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

inline constexpr int kSerialLineBaud = 115200;
// How long a reply that must come is waited for (its first byte; the whole
// reply twice that).
inline constexpr int kSerialLineLongMs = 30000;

class SerialDriveLine {
 public:
  // The drive of `model`; nothing is served before Open(). `baud`: the
  // line's rate and the project's (the monitor periods follow it).
  SerialDriveLine(int model, drivesim::Framing framing, int baud = kSerialLineBaud);
  ~SerialDriveLine();
  SerialDriveLine(const SerialDriveLine&) = delete;
  SerialDriveLine& operator=(const SerialDriveLine&) = delete;

  // Serves the drive on the pseudo-terminal, sets the serial settings and
  // opens the link; a failure says what failed.
  ::testing::AssertionResult Open();

  drivesim::Drive& drive() { return *drive_; }
  comm::CDriveLink& link() { return link_; }

 private:
  drivesim::Framing framing_;
  int baud_ = kSerialLineBaud;
  std::unique_ptr<drivesim::Drive> drive_;
  std::unique_ptr<drivesim::PtyServer> server_;
  comm::CDriveLink link_;
};

}  // namespace testsupport
