/*
 * Runs a poll loop that cuts the bytes arriving at a pseudo-terminal's master into frames, passes
 * them to the drive and writes the replies back. Open comes first, as Serve returns at once
 * without a master descriptor. Serve hands ASCII frames straight to HandleFrame and RTU bursts to
 * it through HandleBurst. Delays and paced writes run on the serving thread, so later requests
 * wait in the terminal meanwhile. Stop sets a flag and makes the eventfd readable; nothing reads
 * it back, so each later poll on it returns at once.
 */
#include "drivesim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "comm/core/ModbusFrame.h"

namespace drivesim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxRtuFrame = 512;     // longer bursts are noise
constexpr std::size_t kMaxAsciiFrame = 1100;  // ':' + 2 x 513 digits + LRC + CR LF
constexpr long long kMinSilenceMicros = 2000;
constexpr long long kAsciiStaleMicros = 1000000;  // a started ASCII frame expires after 1 s of silence
constexpr int kWriteStallMs = 1000;

struct BaudCode {
  int baud;
  speed_t code;
};

constexpr BaudCode kBauds[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},
    {921600, B921600},
};

std::optional<speed_t> SpeedOf(int baud) {
  for (const auto& b : kBauds)
    if (b.baud == baud) return b.code;
  return std::nullopt;
}

// CMSPAR turns the parity bit into a constant: mark with PARODD set, space without it.
tcflag_t ParityFlags(char parity) {
  switch (parity) {
    case 'O': return PARENB | PARODD;
    case 'E': return PARENB;
    case 'M': return PARENB | PARODD | CMSPAR;
    case 'S': return PARENB | CMSPAR;
    default: return 0;
  }
}

// Rounds up so that a wait is not cut short: 2001 µs becomes 3 ms, where 2 ms would wake the
// caller early and leave it polling with a timeout of 0. A wait already over gives 0, because poll
// takes a negative timeout as endless.
int PollMillis(long long micros) {
  if (micros <= 0) return 0;
  const long long ms = (micros + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

bool IsSupportedBaud(int baud) { return SpeedOf(baud).has_value(); }

PtyServer::PtyServer(Drive& drive, LineSettings settings) : drive_(drive), settings_(settings) {}

PtyServer::~PtyServer() {
  Stop();
  // The join comes before the closes because the thread still polls these descriptors. A Serve
  // running on a caller's own thread is not joined here and must have returned before.
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (wake_ >= 0) close(wake_);
}

bool PtyServer::Open(std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  const auto speed = SpeedOf(settings_.baud);
  if (!speed) {
    // SpeedOf sets no errno, and fail appends the text for whatever errno holds.
    errno = EINVAL;
    return fail("unsupported baud rate " + std::to_string(settings_.baud));
  }
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_ < 0) return fail("eventfd");
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) return fail("grantpt/unlockpt");
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname_r");
  slavePath_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) return fail("open " + slavePath_);
  // Raw line: no echo (it would loop replies back as requests), no line
  // editing, no character translation.
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) return fail("tcgetattr");
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= (settings_.dataBits == 7 ? CS7 : CS8) | ParityFlags(settings_.parity) | CLOCAL | CREAD;
  if (settings_.stopBits == 2) tio.c_cflag |= CSTOPB;
  cfsetispeed(&tio, *speed);
  cfsetospeed(&tio, *speed);
  if (tcsetattr(slave_, TCSANOW, &tio) != 0) return fail("tcsetattr");
  // With a non-blocking master a full line shows up in WriteOut as EAGAIN, which lets it limit the
  // wait instead of hanging in write.
  const int flags = fcntl(master_, F_GETFL);
  if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) return fail("fcntl");
  return true;
}

// Not to be called from a callback: Serve walks watches_ without a lock and keeps an iterator into
// it across the call.
void PtyServer::Watch(int fd, std::function<WatchResult()> onReadable) {
  watches_.push_back({fd, std::move(onReadable)});
}

void PtyServer::Start() {
  thread_ = std::thread([this] { Serve(); });
}

void PtyServer::Stop() {
  // The flag is set before the wake-up, so a loop woken by the eventfd finds it already true.
  stop_.store(true);
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
  }
}

// Start bit, data bits, parity bit if there is one, and stop bits, rounded up to whole
// microseconds. 8N1 at 9600 baud is 10 bits, so 1042 µs.
long long PtyServer::CharMicros() const {
  const int bits = 1 + settings_.dataBits + (settings_.parity == 'N' ? 0 : 1) + settings_.stopBits;
  return (bits * 1000000LL + settings_.baud - 1) / settings_.baud;
}

// A pseudo-terminal keeps the baud rate its user sets, but always reports 8
// data bits without parity, so only the rate can be compared.
bool PtyServer::LineMatches() const {
  // Both ends that open the slave share one set of terminal attributes, so slave_ shows the rate
  // the other user set. An unreadable line counts as a mismatch.
  termios tio{};
  if (tcgetattr(slave_, &tio) != 0) return false;
  const auto speed = SpeedOf(settings_.baud);
  return speed && cfgetospeed(&tio) == *speed;
}

bool PtyServer::Pause(long long micros) {
  const auto until = Clock::now() + std::chrono::microseconds(micros);
  // Loops because poll may return early, for example on a signal; the time left is worked out anew
  // from the fixed end.
  while (!stop_.load()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    if (left <= 0) return true;
    pollfd p{wake_, POLLIN, 0};
    poll(&p, 1, PollMillis(left));
  }
  return false;
}

// True means only that no stop came: it is also returned when the rest of the reply was dropped.
bool PtyServer::WriteOut(const uint8_t* data, std::size_t len) {
  const long long charUs = CharMicros();
  const auto start = Clock::now();
  std::size_t sent = 0;
  while (sent < len) {
    if (stop_.load()) return false;
    std::size_t upto = len;
    if (settings_.pace) {
      // Bytes the wire has carried by now, one character at least.
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
      // At 1042 µs a character, 5210 µs after the start gives 5 + 1, so bytes up to the sixth may
      // be out. The sent + 1 keeps the length passed to write above zero.
      upto = std::min(len, std::max(sent + 1, static_cast<std::size_t>(elapsed / charUs) + 1));
    }
    const ssize_t n = write(master_, data + sent, upto - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return true;  // the line is gone; drop the reply
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, kWriteStallMs) <= 0) return true;  // nobody reads the line: drop the rest
      continue;
    }
    if (settings_.pace && sent < len) {
      // The due time counts from the start of the reply, not from the last write, so late wake-ups
      // do not add up.
      const auto due = start + std::chrono::microseconds(static_cast<long long>(sent) * charUs);
      const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
      if (wait > 0 && !Pause(wait)) return false;
    }
  }
  return true;
}

void PtyServer::HandleFrame(const std::vector<uint8_t>& frame) {
  // The destructor counts the frame on each way out of the function, after any reply has been
  // written.
  struct Taken {
    std::atomic<uint64_t>& count;
    ~Taken() { ++count; }
  } taken{taken_};
  if ((settings_.strictLine && !LineMatches()) ||
      (settings_.framing == Framing::Rtu && !RtuFrameChecks(frame.data(), frame.size()))) {
    ++dropped_;
    return;
  }
  Reply r = drive_.Respond(frame.data(), frame.size(), settings_.framing);
  // A frame the drive leaves unanswered counts as taken, but neither as answered nor as dropped.
  if (r.bytes.empty()) return;
  ++answered_;
  if (r.delayMs > 0 && !Pause(r.delayMs * 1000LL)) return;
  // A split point at 0 or at or past the end leaves nothing to split, so the reply goes out in one
  // piece.
  if (r.splitAt > 0 && r.splitAt < r.bytes.size()) {
    if (!WriteOut(r.bytes.data(), r.splitAt)) return;
    if (!Pause(r.splitGapMs * 1000LL)) return;
    WriteOut(r.bytes.data() + r.splitAt, r.bytes.size() - r.splitAt);
  } else {
    WriteOut(r.bytes.data(), r.bytes.size());
  }
}

void PtyServer::HandleBurst(std::vector<uint8_t> burst) {
  // Requests that came run together (the server was slow to look at the
  // line, so it saw no silence between them) are taken one by one: a burst
  // that is no frame as a whole is cut after the shortest beginning that is
  // one. Noise before a frame still spoils it.
  constexpr std::size_t kShortestRequest = 8;
  while (!RtuFrameChecks(burst.data(), burst.size())) {
    std::size_t cut = 0;
    // Two 8-byte requests run together make 16 bytes: if the whole fails the check and the first 8
    // pass, the cut is 8 and the rest is tried as a whole. n stays below the size, so a cut leaves
    // at least one byte. With no cut found, HandleFrame below drops the remainder.
    for (std::size_t n = kShortestRequest; n < burst.size() && cut == 0; ++n)
      if (RtuFrameChecks(burst.data(), n)) cut = n;
    if (cut == 0) break;
    HandleFrame(std::vector<uint8_t>(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(cut)));
    burst.erase(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  HandleFrame(burst);
}

void PtyServer::Serve() {
  if (master_ < 0) return;
  const bool rtu = settings_.framing == Framing::Rtu;
  // 3.5 character times: 8N1 at 9600 baud gives 1042 * 7 / 2 = 3647 µs; at 19200 it would be 1823
  // µs, so the 2000 µs minimum applies.
  const long long silence = std::max(kMinSilenceMicros, CharMicros() * 7 / 2);
  std::vector<uint8_t> frame;
  bool overflow = false;   // RTU: the burst outgrew any frame
  bool inFrame = false;    // ASCII: a ':' started a frame
  auto lastByte = Clock::now();

  while (!stop_.load()) {
    // With no bytes pending there is nothing to time out, so poll waits until a descriptor wakes
    // it.
    int timeout = -1;
    if (!frame.empty() || overflow) {
      const long long wait = rtu ? silence : kAsciiStaleMicros;
      const auto quiet = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - lastByte).count();
      timeout = PollMillis(wait - quiet);
    }
    // Built anew on each pass because a callback's result may have removed a watch.
    std::vector<pollfd> fds;
    fds.push_back({wake_, POLLIN, 0});
    fds.push_back({master_, POLLIN, 0});
    for (const auto& w : watches_) fds.push_back({w.fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) break;
    if (stop_.load()) break;

    // Watched descriptors (commands, signals).
    bool stopAsked = false;
    for (std::size_t i = 2; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int fd = fds[i].fd;
      // Found by descriptor rather than by index, since a removal earlier in this pass shifts the
      // later watches.
      auto it = std::find_if(watches_.begin(), watches_.end(), [fd](const Watched& w) { return w.fd == fd; });
      if (it == watches_.end()) continue;
      const WatchResult res = it->callback();
      // The stop takes effect after the loop, so the other ready watches still get their call.
      if (res == WatchResult::Stop) stopAsked = true;
      if (res == WatchResult::Remove) watches_.erase(it);
    }
    if (stopAsked) break;

    if (fds[1].revents & POLLIN) {
      uint8_t buf[1024];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        lastByte = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
          const uint8_t c = buf[i];
          if (rtu) {
            // The 513th byte marks the burst as too long; the rest is swallowed until the silence
            // and the whole burst counts as one drop.
            if (overflow || frame.size() >= kMaxRtuFrame) {
              overflow = true;
              continue;
            }
            frame.push_back(c);
            continue;
          }
          if (c == ':') {  // a colon always starts a new frame
            if (inFrame) {
              ++dropped_;
              ++taken_;
            }
            frame.assign(1, c);
            inFrame = true;
            continue;
          }
          if (!inFrame) continue;  // noise between frames
          frame.push_back(c);
          if (frame.size() > kMaxAsciiFrame) {
            ++dropped_;
            ++taken_;
            frame.clear();
            inFrame = false;
          } else if (frame.size() >= 2 && frame[frame.size() - 2] == '\r' && c == '\n') {
            HandleFrame(frame);
            frame.clear();
            inFrame = false;
          }
        }
      }
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      // Cannot happen while the slave is held open; avoid spinning if it does.
      if (!Pause(10000)) break;
    }

    // Measured afresh whatever woke poll, so a watch firing between two bytes does not end a frame
    // early.
    const auto quiet = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - lastByte).count();
    if (rtu && (!frame.empty() || overflow) && quiet >= silence) {
      if (overflow) {
        ++dropped_;
        ++taken_;
      } else {
        HandleBurst(std::move(frame));
      }
      // The vector may have been moved from; clear makes it empty for certain.
      frame.clear();
      overflow = false;
    } else if (!rtu && inFrame && quiet >= kAsciiStaleMicros) {
      ++dropped_;
      ++taken_;
      frame.clear();
      inFrame = false;
    }
  }
}

}  // namespace drivesim
