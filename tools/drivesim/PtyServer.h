#pragma once
// Serves one simulated drive on a pseudo-terminal: frames are delimited by
// inter-character silence (RTU: 3.5 character times at the baud rate, at
// least 2 ms; requests that came run together, because the server was slow
// to read the first, are taken one by one) or by ':' ... CR LF (ASCII),
// answered by the drive and written back, optionally at the baud rate's
// wire speed. Bytes that form no frame are dropped; nothing on the line
// stops the server.

#include "drivesim/Drive.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace drivesim {

struct LineSettings {
  Framing framing = Framing::Rtu;
  int baud = 9600;
  int dataBits = 8;
  char parity = 'N';  // N, O, E, M, S
  int stopBits = 1;
  bool pace = false;        // write replies at the baud rate's speed
  bool strictLine = false;  // drop what arrives while the other end's baud rate differs
};

// Baud rates the pseudo-terminal can be set to.
bool IsSupportedBaud(int baud);

class PtyServer {
 public:
  enum class WatchResult { Keep, Remove, Stop };

  PtyServer(Drive& drive, LineSettings settings);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Creates the pseudo-terminal; its other end is slavePath().
  bool Open(std::string* error = nullptr);
  const std::string& slavePath() const { return slavePath_; }

  // Another descriptor Serve watches (before Serve starts): the callback
  // runs when it is readable.
  void Watch(int fd, std::function<WatchResult()> onReadable);

  // Serves on the calling thread until Stop() or a watch says Stop.
  void Serve();
  // Serves on a thread of its own; the destructor stops and joins it.
  void Start();
  // Ends Serve; callable from any thread.
  void Stop();

  // Received bytes that made no frame of the drive's framing, or arrived
  // under mismatched line settings.
  uint64_t DroppedFrames() const { return dropped_.load(); }
  uint64_t AnsweredFrames() const { return answered_.load(); }
  // Frames the server is done with: answered (the answer written), dropped,
  // or left unanswered.
  uint64_t FramesTaken() const { return taken_.load(); }

 private:
  struct Watched {
    int fd;
    std::function<WatchResult()> callback;
  };

  void HandleFrame(const std::vector<uint8_t>& frame);
  // RTU: the frames of a burst that ended in silence.
  void HandleBurst(std::vector<uint8_t> burst);
  bool LineMatches() const;
  // Writes bytes, paced when asked; false when stopped meanwhile.
  bool WriteOut(const uint8_t* data, std::size_t len);
  // Waits up to `micros`, returning early (false) when stopped.
  bool Pause(long long micros);
  long long CharMicros() const;

  Drive& drive_;
  LineSettings settings_;
  int master_ = -1;
  int slave_ = -1;  // held open so the master never sees the line hang up
  int wake_ = -1;
  std::string slavePath_;
  std::vector<Watched> watches_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> dropped_{0};
  std::atomic<uint64_t> answered_{0};
  std::atomic<uint64_t> taken_{0};
  std::thread thread_;
};

}  // namespace drivesim
