#pragma once
// A simulated DTU on a pseudo-terminal: answers the DTU frame protocol
// (handshake, read parameters, write parameters, reboot, set operation
// password) from settings it keeps, and can misbehave on purpose: no answer,
// a bad check, an echo of the request, a reply split by a pause, a reply of
// the wrong length.
//
// The simulator builds its frames itself, byte by byte, so that it checks
// the tool's framing rather than sharing it. It runs one thread that reads
// the master side of its pseudo-terminal; the tool opens the slave path like
// any serial device.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dtusim {

// What the DTU holds.
struct Settings {
  uint8_t model = 1;  // 1 LW9-W (WiFi), 2 LW9-GS, 3 LW9-4G; any other value is sent as it is
  uint8_t versionWhole = 1, versionHundredths = 2;
  uint8_t workMode = 1;  // 1 own link kind, 2 RJ45
  uint8_t ipMode = 1;    // 1 static, 2 dynamic
  uint8_t ip[4] = {192, 168, 0, 50};
  uint8_t mask[4] = {255, 255, 255, 0};
  uint8_t gateway[4] = {192, 168, 0, 1};
  std::string id = "DTU00017";    // 8 bytes are sent, padded with zeros
  std::string password = "123456";  // 6 bytes are sent, padded with zeros
  uint8_t baudIndex = 3;     // 0-6: 1200 .. 57600
  uint8_t stopBits = 1;
  uint8_t parity = 0;        // 0 none, 1 odd, 2 even
  uint8_t transferMode = 2;  // 1 ASCII, 2 RTU, 3 TCP
  uint8_t dataBits = 8;
  std::string wifiAccount = "plant-ap";  // model 1 only
  std::string wifiPassword = "secret12";
};

enum class Fault {
  None,
  NoAnswer,     // the request is taken in, nothing is sent back
  BadCrc,       // the reply's last check byte is inverted
  Echo,         // the request is sent back unchanged instead of the reply
  SplitReply,   // the first half of the reply, a pause, then the rest (a
                // request during the pause ends it: the rest is dropped)
  WrongLength,  // the reply's last content byte is left out, with a valid check
};

// Builds the frame: content followed by ModbusCrc16 (high byte first).
std::vector<uint8_t> Frame(std::vector<uint8_t> content);

class DtuSim {
 public:
  DtuSim();  // opens the pseudo-terminal and starts answering
  ~DtuSim();
  DtuSim(const DtuSim&) = delete;
  DtuSim& operator=(const DtuSim&) = delete;

  // Path the tool opens.
  const std::string& slavePath() const { return slavePath_; }

  Settings settings() const;
  void SetSettings(const Settings& s);

  // The fault applies to the next `count` replies (every reply when count is
  // below 0); then the simulator answers normally again.
  void SetFault(Fault fault, int count = -1);
  // Pause inside a split reply.
  void SetSplitPauseMs(int ms);
  // Delay before every reply.
  void SetReplyDelayMs(int ms);
  // A line that echoes: every request is sent back before the reply.
  void SetLineEcho(bool on);
  // Answers every request with what the function returns (nothing for
  // nullopt) instead of the DTU's own reply; faults still apply to it.
  void SetReplyOverride(std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> f);

  // Every request received, in order (as one burst of bytes each).
  std::vector<std::vector<uint8_t>> requests() const;
  std::size_t requestCount() const;
  // Waits until at least `n` requests have arrived.
  bool WaitForRequests(std::size_t n, int timeoutMs) const;
  int rebootCount() const;
  // Payload of the last write request that was taken (empty when none).
  std::vector<uint8_t> lastWritePayload() const;
  void ClearLog();

 private:
  void Run();
  void HandleBurst(std::vector<uint8_t> burst);
  void Handle(const std::vector<uint8_t>& request);
  std::optional<std::vector<uint8_t>> Answer(const std::vector<uint8_t>& request);
  std::vector<uint8_t> ReadReply() const;
  bool ApplyWrite(const std::vector<uint8_t>& request);
  void Send(const std::vector<uint8_t>& bytes);
  // Sleeps up to `ms`; false when the simulator is stopping.
  bool Pause(int ms);
  // Sleeps up to `ms`; false when a request begins to arrive meanwhile or
  // the simulator is stopping.
  bool PauseUnlessRequest(int ms);

  int master_ = -1;
  int slave_ = -1;  // kept open so that the master never sees a hang-up
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::string slavePath_;

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  Settings settings_;
  Fault fault_ = Fault::None;
  int faultCount_ = -1;
  int splitPauseMs_ = 50;
  int replyDelayMs_ = 0;
  bool lineEcho_ = false;
  std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> override_;
  std::vector<std::vector<uint8_t>> requests_;
  int reboots_ = 0;
  std::vector<uint8_t> lastWrite_;

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace dtusim
