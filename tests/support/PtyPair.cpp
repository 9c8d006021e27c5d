/*
 * Opens a raw pseudo-terminal pair and moves bytes through its master end, where poll does the
 * waiting and read and write return at once.
 */
#include "support/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <stdexcept>

namespace testsupport {

PtyPair::PtyPair() {
  char name[PATH_MAX] = {};
  termios tio{};
  cfmakeraw(&tio);
  if (openpty(&master_, &slaveKeep_, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
  // Without O_NONBLOCK a write to a full line could block past the time limit that poll sets
  // below.
  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PtyPair::~PtyPair() {
  if (master_ >= 0) close(master_);
  if (slaveKeep_ >= 0) close(slaveKeep_);
}

bool PtyPair::WriteMaster(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // The line is full: the second bounds each wait for room, not the whole call. On false, part
    // of the bytes may already be written.
    pollfd p{master_, POLLOUT, 0};
    if (poll(&p, 1, 1000) <= 0) return false;
  }
  return true;
}

std::vector<uint8_t> PtyPair::ReadMaster(size_t count, int timeoutMs) {
  std::vector<uint8_t> out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    uint8_t buf[512];
    // Asks for no more than is missing, so later bytes stay for the next call: with 500 of 600
    // read, it asks for 100.
    ssize_t n = read(master_, buf, std::min(sizeof buf, count - out.size()));
    if (n > 0) out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace testsupport
