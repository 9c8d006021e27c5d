#pragma once
// A drive on a pseudo-terminal whose every answer the test scripts: it reads
// each request (8 RTU bytes or 17 ASCII characters) on a thread of its own
// and puts on the line what the script says for it, at once, after a delay,
// or once an event came; it keeps the times of what it read and wrote, so
// that a test can tell whose a reply taken by the link is. Also the
// framing of a reply payload in either protocol.

#include "comm/core/ModbusFrame.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// How long the peer's waits wait for what must come (a loaded machine may
// hold the peer or the link up for long).
inline constexpr int kPeerLongMs = 30000;

// `payload` (station, function, data) framed in `protocol`: RTU with its
// CRC, or the characters of an ASCII frame.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& payload, uint8_t protocol);

// A peer's value of a register that names the register: a value read for
// another register shows as such. Word i of vendor block `block` is named
// as register 0x30000 + 100 * block + i.
uint16_t NamingValue(uint32_t address);
uint16_t NamingBlockWord(uint16_t block, int i);

// The reply payload (station, function, data) a drive gives `request`: a
// read's registers, each `registerWord(address)`; a vendor block request's
// block number, 200 and the block's 100 words, each `blockWord(block, i)`;
// a write's echo.
std::vector<uint8_t> AnswerPayload(const RequestPayload& request,
                                   const std::function<uint16_t(uint16_t address)>& registerWord,
                                   const std::function<uint16_t(uint16_t block, int i)>& blockWord);

// What the peer puts on the line for one request: `bytes` after `afterMs`,
// counted from when it read the request, or with `when` from when the peer
// first found `when()` true (a reply meant to come only after the link's try
// ended, however long a loaded machine held the peer up).
struct Send {
  std::vector<uint8_t> bytes;
  int afterMs = 0;
  // Told when the bytes are all on the line (on the peer's thread).
  std::function<void(std::chrono::steady_clock::time_point)> onWritten = {};
  std::function<bool()> when = {};
};

// A drive on a pseudo-terminal: reads each request (8 RTU bytes or 17 ASCII
// characters) and puts on the line what the script says for it.
class ScriptedPeer {
 public:
  using Clock = std::chrono::steady_clock;
  // Request number (from 0) and payload -> what goes on the line.
  using Script = std::function<std::vector<Send>(int, const RequestPayload&)>;

  ScriptedPeer(uint8_t protocol, Script script) : protocol_(protocol), script_(std::move(script)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedPeer() {
    StopNoise();
    stop_ = true;
    thread_.join();
  }
  // Puts `byte` on the line every `everyMs` until StopNoise: a line that
  // never falls silent (a floating pair reads as a run of zeros). Returns
  // once the first byte is on the line, so that what the caller starts
  // next meets the noise flowing. On a loaded machine the writer may be
  // held up longer than its period: LongestNoiseGap says how long the line
  // did fall silent, the times from this call to the first byte and from
  // the last byte to StopNoise included.
  void StartNoise(uint8_t byte, int everyMs) {
    noiseOn_ = true;
    longestGapUs_ = 0;
    noiseBytes_ = 0;
    lastNoiseBegun_ = Clock::now();
    noise_ = std::thread([this, byte, everyMs] {
      // A byte is on the line somewhere between the beginning and the end
      // of its write: the silence between two bytes is at most from the
      // beginning of one write to the end of the next (and the first byte
      // is counted from the call).
      while (noiseOn_) {
        const auto begun = Clock::now();
        pty_.WriteMaster(std::vector<uint8_t>{byte});
        const long long gap =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - lastNoiseBegun_).count();
        if (gap > longestGapUs_.load()) longestGapUs_ = gap;
        lastNoiseBegun_ = begun;
        if (++noiseBytes_ == 1) Changed();
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
      }
    });
    Await([this] { return noiseBytes_.load() > 0; });
  }
  // The longest time the line fell silent between StartNoise and StopNoise.
  std::chrono::microseconds LongestNoiseGap() const { return std::chrono::microseconds(longestGapUs_.load()); }
  // Waits until the peer has read `n` requests (it reads them on a thread
  // of its own, which a loaded machine may hold up past the link's wait).
  bool WaitRequests(int n) {
    return Await([this, n] { return requests_.load() >= n; });
  }
  // Waits until the peer has read and answered everything on the line
  // before the call: a round of its loop that began after the call found
  // nothing more to read. For a wait until nothing more comes; where the
  // number of requests is known, WaitIdle waits for them.
  bool WaitSettled() {
    const int from = quietRounds_.load();
    return Await([this, from] { return quietRounds_.load() >= from + 2; });
  }
  // Waits until the peer has read the first `requests` requests the link
  // sent and put on the line all it was to put for them (a send due later,
  // or one that waits for an event, included). Says what was left when it
  // was not so within the long wait: a request the link sent that never
  // reached the peer, or sends the peer never made.
  ::testing::AssertionResult WaitIdle(int requests) {
    if (Await([this, requests] {
          std::lock_guard<std::mutex> lock(stateMutex_);
          return handled_ >= requests && queued_ == 0;
        }))
      return ::testing::AssertionSuccess();
    std::lock_guard<std::mutex> lock(stateMutex_);
    return ::testing::AssertionFailure()
           << "after " << kPeerLongMs << " ms the peer had read " << requests_.load() << " of the " << requests
           << " requests the link sent (a request that never reached it: the link's write, or the peer's reader), "
           << "and " << queued_ << " of its sends were still to go (" << waiting_
           << " of them waiting for their event)";
  }
  // Whether bytes the peer put on the line wait unread by the link.
  bool Unread() const {
    pollfd pfd{pty_.slaveFd(), POLLIN, 0};
    return poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
  }
  // Whether the first `n` frames the peer puts are on the line whole and
  // the link has read them to their last byte (nothing waits unread). Taken
  // under the writes' lock: a frame half written, or written and not
  // counted yet, is never taken for one read or one still to come.
  bool ReadByLink(int n) const {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return whole_ >= n && !Unread();
  }
  void StopNoise() {
    const auto called = Clock::now();
    noiseOn_ = false;
    if (!noise_.joinable()) return;
    noise_.join();
    // The silence since the last byte counts too: a writer the machine
    // held up until now wrote nothing more, and measured nothing.
    const long long gap = std::chrono::duration_cast<std::chrono::microseconds>(called - lastNoiseBegun_).count();
    if (gap > longestGapUs_.load()) longestGapUs_ = gap;
  }
  const std::string& path() const { return pty_.slavePath(); }
  // The baud rate the link set the line to (0: none of the standard ones):
  // a drive hears only requests at its own rate.
  uint32_t LineBaud() const;
  int Requests() const { return requests_.load(); }
  // Frames the peer has put on the line.
  int Written() const { return written_.load(); }
  // When the peer began and ended writing each frame (and the number of the
  // request it answers), and when it read each request, in order.
  struct Write {
    Clock::time_point begun, ended;
    int request = -1;
  };
  std::vector<Write> WriteTimes() const {
    std::lock_guard<std::mutex> lock(timesMutex_);
    return writeTimes_;
  }
  std::vector<Clock::time_point> RequestTimes() const {
    std::lock_guard<std::mutex> lock(timesMutex_);
    return requestTimes_;
  }
  // The requests read, in order.
  std::vector<RequestPayload> RequestsRead() const {
    std::lock_guard<std::mutex> lock(timesMutex_);
    return requestsRead_;
  }
  // Waits until `n` frames are on the line.
  bool WaitWritten(int n) {
    return Await([this, n] { return written_.load() >= n; });
  }

 private:
  struct Pending {
    std::optional<Clock::time_point> due;  // none: waiting for `when`
    int afterMs;
    std::vector<uint8_t> bytes;
    std::function<void(Clock::time_point)> onWritten;
    std::function<bool()> when;
    int request;
  };

  // Waits up to the long wait for `done`, told of every change the peer
  // makes.
  template <typename Done>
  bool Await(Done done) {
    std::unique_lock<std::mutex> lock(awaitMutex_);
    return changed_.wait_until(lock, Clock::now() + std::chrono::milliseconds(kPeerLongMs), done);
  }
  // Tells the waiters (under their lock, so that one between its check and
  // its wait is not missed).
  void Changed() {
    std::lock_guard<std::mutex> lock(awaitMutex_);
    changed_.notify_all();
  }

  void Put(const std::vector<uint8_t>& bytes, const std::function<void(Clock::time_point)>& onWritten, int request) {
    Clock::time_point begun, ended;
    {
      std::lock_guard<std::mutex> lock(writeMutex_);
      begun = Clock::now();
      pty_.WriteMaster(bytes);
      ended = Clock::now();
      ++whole_;
    }
    {
      std::lock_guard<std::mutex> lock(timesMutex_);
      writeTimes_.push_back({begun, ended, request});
    }
    if (onWritten) onWritten(ended);
    ++written_;
    Changed();
  }

  // The sends still to go, counted for the waiters.
  void Count(const std::vector<Pending>& pending, int handled) {
    {
      std::lock_guard<std::mutex> lock(stateMutex_);
      handled_ = std::max(handled_, handled);
      queued_ = static_cast<int>(pending.size());
      waiting_ = static_cast<int>(std::count_if(pending.begin(), pending.end(), [](const Pending& p) { return !p.due; }));
    }
    Changed();
  }

  void Run() {
    const std::size_t frameLen = protocol_ == kProtocolAscii ? 17 : 8;
    std::vector<uint8_t> in;
    std::vector<Pending> pending;
    while (!stop_) {
      // Due sends first, in order; a send whose event came is due from now.
      const auto now = Clock::now();
      for (auto it = pending.begin(); it != pending.end();) {
        if (!it->due && it->when()) it->due = now + std::chrono::milliseconds(it->afterMs);
        if (it->due && *it->due <= now) {
          Put(it->bytes, it->onWritten, it->request);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
      Count(pending, 0);
      // A send waiting for its event looks again within 5 ms.
      int timeout = 5;
      for (const Pending& p : pending)
        if (p.due)
          timeout = std::min<int>(
              timeout, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*p.due - Clock::now()).count()));
      pollfd pfd{pty_.masterFd(), POLLIN, 0};
      if (poll(&pfd, 1, std::max(timeout, 0)) <= 0) {
        ++quietRounds_;
        Changed();
        continue;
      }
      uint8_t buf[512];
      const ssize_t n = read(pty_.masterFd(), buf, sizeof buf);
      if (n <= 0) continue;
      const auto readAt = Clock::now();
      in.insert(in.end(), buf, buf + n);
      // Requests are taken by their own frame: one cut short (the link
      // purges what it has not sent before each request) is dropped, as a
      // drive drops a frame that fails its check.
      for (;;) {
        RequestPayload q{};
        if (protocol_ == kProtocolAscii) {
          const auto colon = std::find(in.begin(), in.end(), uint8_t{':'});
          in.erase(in.begin(), colon);
          if (in.size() < frameLen) break;
          const bool whole = in[15] == '\r' && in[16] == '\n';
          for (int i = 0; whole && i < 6; ++i)
            q[static_cast<std::size_t>(i)] = static_cast<uint8_t>(HexDigit(static_cast<char>(in[1 + 2 * i])).value_or(0) << 4 |
                                                                  HexDigit(static_cast<char>(in[2 + 2 * i])).value_or(0));
          if (!whole) {
            in.erase(in.begin());
            continue;
          }
        } else {
          if (in.size() < frameLen) break;
          if (ModbusCrc16(8, in.data()) != 0) {
            in.erase(in.begin());
            continue;
          }
          std::copy(in.begin(), in.begin() + 6, q.begin());
        }
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(frameLen));
        {
          std::lock_guard<std::mutex> lock(timesMutex_);
          requestTimes_.push_back(readAt);
          requestsRead_.push_back(q);
        }
        const int k = requests_++;
        Changed();
        for (Send& s : script_(k, q)) {
          if (s.afterMs <= 0 && !s.when) Put(s.bytes, s.onWritten, k);
          else
            pending.push_back({s.when ? std::nullopt : std::optional(Clock::now() + std::chrono::milliseconds(s.afterMs)),
                               s.afterMs, std::move(s.bytes), std::move(s.onWritten), std::move(s.when), k});
        }
        // All it is to put for the request is on the line or queued.
        Count(pending, k + 1);
      }
    }
  }

  testsupport::PtyPair pty_;
  uint8_t protocol_;
  Script script_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> written_{0};
  mutable std::mutex timesMutex_;
  std::vector<Write> writeTimes_;
  std::vector<Clock::time_point> requestTimes_;
  std::vector<RequestPayload> requestsRead_;
  // Held around each frame's write and its count.
  mutable std::mutex writeMutex_;
  int whole_ = 0;  // frames on the line whole
  // The requests whose sends are all on the line or queued, and the sends
  // queued (those waiting for their event among them).
  mutable std::mutex stateMutex_;
  int handled_ = 0;
  int queued_ = 0;
  int waiting_ = 0;
  std::mutex awaitMutex_;
  std::condition_variable changed_;
  std::thread thread_;
  std::atomic<bool> noiseOn_{false};
  std::atomic<long long> longestGapUs_{0};
  std::atomic<int> noiseBytes_{0};
  Clock::time_point lastNoiseBegun_;  // the noise writer's, read once it ended
  std::atomic<int> quietRounds_{0};
  std::thread noise_;
};

}  // namespace testsupport
