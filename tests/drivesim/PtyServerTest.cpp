// The pseudo-terminal server's framing: requests that reach it run together
// (it was slow to read the first, so it saw no silence between them) are
// answered one by one, in order.
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using ServerClock = std::chrono::steady_clock;

// The bound of a wait that only a fault runs into.
constexpr int kServerFaultMs = 30000;

TEST(PtyServerFraming, RequestsRunTogetherAreAnsweredOneByOne) {
  auto drive = drivesim::MakeDrive(100, 1);
  ASSERT_TRUE(drive);
  drivesim::LineSettings settings;
  settings.baud = 57600;
  drivesim::PtyServer server(*drive, settings);
  std::string error;
  ASSERT_TRUE(server.Open(&error)) << error;
  server.Start();
  const int fd = open(server.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Register 0x0627 (2500), then registers 0x0103-0x0105, in one write.
  const std::vector<uint8_t> first = {0x01, 0x03, 0x06, 0x27, 0x00, 0x01, 0x34, 0x89};
  const std::vector<uint8_t> second = {0x01, 0x03, 0x01, 0x03, 0x00, 0x03, 0xF4, 0x37};
  std::vector<uint8_t> burst = first;
  burst.insert(burst.end(), second.begin(), second.end());
  ASSERT_EQ(write(fd, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  const auto by = ServerClock::now() + std::chrono::milliseconds(kServerFaultMs);
  while (server.FramesTaken() < 2 && ServerClock::now() < by) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(server.AnsweredFrames(), 2u);
  EXPECT_EQ(server.DroppedFrames(), 0u);
  // Both replies, the first request's first: 7 and 11 bytes.
  std::vector<uint8_t> got;
  while (got.size() < 18 && ServerClock::now() < by) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kServerFaultMs) <= 0) break;
    uint8_t buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  close(fd);
  ASSERT_EQ(got.size(), 18u);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 5), (std::vector<uint8_t>{0x01, 0x03, 0x02, 0x09, 0xC4}));
  EXPECT_EQ(got[7 + 2], 6) << "three registers";
  EXPECT_EQ(drive->RequestCount(), 2u);
}

}  // namespace
