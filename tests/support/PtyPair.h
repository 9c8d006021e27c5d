#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A pseudo-terminal pair in raw mode. The slave side has a path that a serial
// port can open like a device; the master side is the "far end" the test
// talks through.
class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int masterFd() const { return master_; }
  // The slave side the pair keeps open: poll it to see that bytes written
  // to the master are waiting for the slave's reader.
  int slaveFd() const { return slaveKeep_; }
  const std::string& slavePath() const { return slavePath_; }

  // Writes all bytes to the master side.
  bool WriteMaster(const std::vector<uint8_t>& bytes);
  // Reads from the master side until `count` bytes arrived or `timeoutMs`
  // passed; returns what arrived.
  std::vector<uint8_t> ReadMaster(size_t count, int timeoutMs);

 private:
  int master_ = -1;
  int slaveKeep_ = -1;  // keeps the slave open so the master never sees EIO
  std::string slavePath_;
};

}  // namespace testsupport
