#include "platform/SerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <utility>

#include "platform/SerialBaud.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(int timeoutMs) {
  return Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
}

// Whole milliseconds until `deadline`, rounded up so that a wait never ends
// before it; 0 once it has passed.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Polls `fd` for `events`, and `wake` (-1: none) for a wake-up, until
// `deadline`, to the microsecond, resuming after signals with the time that
// is left. Returns 1 with `revents` set, 2 when `wake` is readable (it comes
// first), 0 at the deadline, -1 on failure (errno).
int PollUntil(int fd, short events, int wake, Clock::time_point deadline, short& revents) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
    const long long us = std::clamp<long long>(left.count(), 0, 1000000LL * INT_MAX);
    const timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    pollfd p[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
    const int r = ::ppoll(p, wake >= 0 ? 2 : 1, &ts, nullptr);
    if (r > 0) {
      if (wake >= 0 && (p[1].revents & POLLIN)) return 2;
      revents = p[0].revents;
      return 1;
    }
    if (r == 0) {
      if (us == 0 || Clock::now() >= deadline) return 0;
      continue;
    }
    if (errno != EINTR) return -1;
  }
}

struct SpeedEntry {
  uint32_t baud;
  speed_t code;
};

constexpr SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// The B-constant of a standard rate; nullopt for any other rate.
std::optional<speed_t> StandardSpeed(uint32_t baud) {
  for (const auto& e : kSpeeds)
    if (e.baud == baud) return e.code;
  return std::nullopt;
}

// The rate of a B-constant; 0 for B0 and for codes outside the table (BOTHER).
uint32_t SpeedBaud(speed_t code) {
  for (const auto& e : kSpeeds)
    if (e.code == code) return e.baud;
  return 0;
}

// Raw byte transport: no line editing, echo, signals, character mapping or
// software flow control; the receiver on, modem control lines ignored, no
// hardware flow control. A read on the non-blocking descriptor returns what
// is queued, fails with EAGAIN on an empty queue and returns 0 only when the
// device hung up.
void MakeRaw(termios& tio) {
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                                         IMAXBEL);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD;
  if (tio.c_cflag & PARENB)
    tio.c_iflag |= INPCK;
  else
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
}

bool IsPtySlave(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  const unsigned m = major(st.st_rdev);
  constexpr unsigned kUnix98SlaveFirst = 136, kUnix98SlaveLast = 143, kLegacySlave = 3;
  return (m >= kUnix98SlaveFirst && m <= kUnix98SlaveLast) || m == kLegacySlave;
}

// Asks the driver to hand each received byte over at once: USB adapters
// otherwise hold what they got for their latency timer (16 ms on many),
// most of a short poll period. An ordinary user may set this flag; a port
// that has no such setting refuses and stays as it is.
void AskLowLatency(int fd) {
  serial_struct ss{};
  if (ioctl(fd, TIOCGSERIAL, &ss) != 0 || (ss.flags & ASYNC_LOW_LATENCY) != 0) return;
  ss.flags |= ASYNC_LOW_LATENCY;
  (void)ioctl(fd, TIOCSSERIAL, &ss);
}

const char* ParityName(Parity p) {
  switch (p) {
    case Parity::None: return "none";
    case Parity::Odd: return "odd";
    case Parity::Even: return "even";
    case Parity::Mark: return "mark";
    case Parity::Space: return "space";
  }
  return "?";
}

}  // namespace

std::optional<std::string> UnappliedSetting(const SerialSettings& wanted, const SerialSettings& got) {
  if (wanted.dataBits != got.dataBits) return std::to_string(wanted.dataBits) + " data bits";
  if (wanted.parity != got.parity) return std::string(ParityName(wanted.parity)) + " parity";
  if (wanted.stopBits != got.stopBits) return std::to_string(wanted.stopBits) + " stop bits";
  return std::nullopt;
}

SerialPort::SerialPort() : wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPort::~SerialPort() {
  Close();
  if (wake_ >= 0) ::close(wake_);
}

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pty_(std::exchange(other.pty_, false)),
      path_(std::move(other.path_)),
      lastError_(std::move(other.lastError_)),
      lastErrno_(std::exchange(other.lastErrno_, 0)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    Close();
    ClearInterrupt();
    fd_ = std::exchange(other.fd_, -1);
    pty_ = std::exchange(other.pty_, false);
    path_ = std::move(other.path_);
    lastError_ = std::move(other.lastError_);
    lastErrno_ = std::exchange(other.lastErrno_, 0);
  }
  return *this;
}

bool SerialPort::Fail(const char* operation, int err) { return Fail(operation, err, std::string()); }

bool SerialPort::Fail(const char* operation, int err, const std::string& detail) {
  lastErrno_ = err;
  std::string text = std::string(operation) + " " + path_ + ": " + std::generic_category().message(err);
  if (!detail.empty()) text += " (" + detail + ")";
  lastError_ = QString::fromStdString(text);
  return false;
}

bool SerialPort::Open(const std::string& path) {
  Close();
  ClearInterrupt();
  path_ = path;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail("open", errno);

  auto failClosing = [&](int err, const std::string& detail) {
    ::close(fd);
    return Fail("open", err, detail);
  };
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return failClosing(errno, errno == ENOTTY ? "not a serial device" : "");
  // TIOCEXCL keeps other openers out, but not privileged ones; the lock also
  // keeps out every opener that takes it, privileged or not.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno == EWOULDBLOCK ? EBUSY : errno;
    return failClosing(err, "the port is in use");
  }
  if (ioctl(fd, TIOCEXCL) != 0) return failClosing(errno, "");
  MakeRaw(tio);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int err = errno;
    ioctl(fd, TIOCNXCL);
    return failClosing(err, "");
  }
  fd_ = fd;
  pty_ = IsPtySlave(fd);
  if (!pty_) AskLowLatency(fd);
  return true;
}

bool SerialPort::Open(const std::string& path, const SerialSettings& settings) {
  if (!Open(path)) return false;
  if (Configure(settings)) return true;
  const QString error = lastError_;
  const int err = lastErrno_;
  Close();
  lastError_ = error;
  lastErrno_ = err;
  return false;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  // The exclusive mode belongs to the terminal, not to this descriptor: it
  // would outlive us while anyone else keeps the device open.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  pty_ = false;
}

bool SerialPort::Configure(const SerialSettings& s) {
  if (!IsOpen()) return Fail("configure", EBADF, "the port is not open");
  if (s.dataBits < 5 || s.dataBits > 8) return Fail("configure", EINVAL, "data bits must be 5 to 8");
  if (s.stopBits != 1 && s.stopBits != 2) return Fail("configure", EINVAL, "stop bits must be 1 or 2");
  if (s.baud == 0) return Fail("configure", EINVAL, "baud rate 0");
  if (static_cast<uint8_t>(s.parity) > static_cast<uint8_t>(Parity::Space))
    return Fail("configure", EINVAL, "unknown parity");

  termios old{};
  if (tcgetattr(fd_, &old) != 0) return Fail("configure", errno);
  uint32_t oldBaud = 0;
  if (serial_detail::GetBaud(fd_, oldBaud) != 0) oldBaud = 0;

  termios tio = old;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= kSizes[s.dataBits - 5];
  switch (s.parity) {
    case Parity::None: break;
    case Parity::Odd: tio.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: tio.c_cflag |= PARENB; break;
    case Parity::Mark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: tio.c_cflag |= PARENB | CMSPAR; break;
  }
  if (s.stopBits == 2) tio.c_cflag |= CSTOPB;
  MakeRaw(tio);
  const auto standard = StandardSpeed(s.baud);
  if (standard) {
    cfsetispeed(&tio, *standard);
    cfsetospeed(&tio, *standard);
  }
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) return Fail("configure", errno);

  auto restore = [&] {
    tcsetattr(fd_, TCSANOW, &old);
    if (SpeedBaud(cfgetospeed(&old)) == 0 && oldBaud != 0) serial_detail::SetArbitraryBaud(fd_, oldBaud);
  };
  if (!standard) {
    const int err = serial_detail::SetArbitraryBaud(fd_, s.baud);
    // A pseudo-terminal has no line speed to set; whatever it does with the
    // rate, bytes still pass.
    if (err != 0 && !pty_) {
      restore();
      return Fail("configure", err, "baud rate " + std::to_string(s.baud) + " is not supported");
    }
  }
  // A pseudo-terminal always carries 8 bits without parity; a real device
  // that drops a setting would garble every frame, so that is a failure.
  if (!pty_) {
    const auto got = CurrentSettings();
    if (!got) {
      const int err = lastErrno_;
      restore();
      return Fail("configure", err);
    }
    if (const auto what = UnappliedSetting(s, *got)) {
      restore();
      return Fail("configure", EINVAL, "the device does not support " + *what);
    }
  }
  return true;
}

std::optional<SerialSettings> SerialPort::CurrentSettings() {
  if (!IsOpen()) {
    Fail("read settings of", EBADF, "the port is not open");
    return std::nullopt;
  }
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) {
    Fail("read settings of", errno);
    return std::nullopt;
  }
  SerialSettings s;
  uint32_t baud = 0;
  s.baud = serial_detail::GetBaud(fd_, baud) == 0 ? baud : SpeedBaud(cfgetospeed(&tio));
  switch (tio.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
  }
  if (!(tio.c_cflag & PARENB))
    s.parity = Parity::None;
  else if (tio.c_cflag & CMSPAR)
    s.parity = (tio.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  else
    s.parity = (tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  s.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return s;
}

bool SerialPort::Purge(bool rx, bool tx) {
  if (!IsOpen()) return Fail("purge", EBADF, "the port is not open");
  if (!rx && !tx) return true;
  const int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
  if (tcflush(fd_, which) != 0) return Fail("purge", errno);
  return true;
}

std::optional<std::size_t> SerialPort::QueueLength() {
  if (!IsOpen()) {
    Fail("query", EBADF, "the port is not open");
    return std::nullopt;
  }
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) {
    Fail("query", errno);
    return std::nullopt;
  }
  return static_cast<std::size_t>(std::max(n, 0));
}

WaitResult SerialPort::WaitFor(short events, int timeoutMs) { return WaitUntil(events, DeadlineAfter(timeoutMs)); }

void SerialPort::Interrupt() {
  // The flag first: a wait that the eventfd wakes finds it set.
  interrupted_.store(true);
  if (wake_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }
}

void SerialPort::ClearInterrupt() {
  interrupted_.store(false);
  // A wake-up that an Interrupt racing with this left behind only makes a
  // wait look at the flag again.
  uint64_t count = 0;
  if (wake_ >= 0) (void)!::read(wake_, &count, sizeof count);
}

void SerialPort::NoteInterrupted(const char* operation) { Fail(operation, ECANCELED, "interrupted"); }

WaitResult SerialPort::WaitUntil(short events, std::chrono::steady_clock::time_point deadline) {
  const bool cuttable = (events & POLLIN) != 0;
  short revents = 0;
  int r = 0;
  for (;;) {
    if (cuttable && interrupted_.load()) {
      NoteInterrupted("wait on");
      return WaitResult::Interrupted;
    }
    r = PollUntil(fd_, events, cuttable ? wake_ : -1, deadline, revents);
    if (r != 2) break;
    // Woken: the flag decides. A wake-up left over from an interrupt that
    // was cleared meanwhile is taken off, and the wait goes on.
    if (!interrupted_.load()) {
      uint64_t count = 0;
      (void)!::read(wake_, &count, sizeof count);
    }
  }
  if (r < 0) {
    Fail("wait on", errno);
    return WaitResult::Failed;
  }
  if (r == 0) return WaitResult::TimedOut;
  if (revents & POLLNVAL) {
    Fail("wait on", EBADF);
    return WaitResult::Failed;
  }
  if (revents & (POLLHUP | POLLERR)) {
    // A hung-up terminal also reports itself readable; only bytes still
    // queued make it so.
    int queued = 0;
    if ((events & POLLIN) && ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0) return WaitResult::Ready;
    Fail("wait on", EIO, "the device hung up");
    return WaitResult::Failed;
  }
  return WaitResult::Ready;
}

bool SerialPort::Write(const uint8_t* data, std::size_t len, int timeoutMs) {
  if (!IsOpen()) return Fail("write", EBADF, "the port is not open");
  const auto deadline = DeadlineAfter(timeoutMs);
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::write(fd_, data + done, len - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      const int err = errno;
      return Fail("write", err, std::to_string(done) + " of " + std::to_string(len) + " bytes written");
    }
    switch (WaitFor(POLLOUT, MsLeft(deadline))) {
      case WaitResult::Ready: break;
      case WaitResult::TimedOut:
        return Fail("write", ETIMEDOUT,
                    "time-out of " + std::to_string(std::max(timeoutMs, 0)) + " ms, " + std::to_string(done) + " of " +
                        std::to_string(len) + " bytes written");
      case WaitResult::Failed:
      case WaitResult::Interrupted: return false;  // a write's wait is not cut
    }
  }
  return true;
}

WaitResult SerialPort::WaitReadable(int timeoutMs) {
  if (!IsOpen()) {
    Fail("wait on", EBADF, "the port is not open");
    return WaitResult::Failed;
  }
  return WaitFor(POLLIN, timeoutMs);
}

std::ptrdiff_t SerialPort::Read(uint8_t* buffer, std::size_t max, int timeoutMs) {
  return Read(buffer, max, DeadlineAfter(timeoutMs));
}

std::ptrdiff_t SerialPort::Read(uint8_t* buffer, std::size_t max, std::chrono::steady_clock::time_point deadline) {
  if (!IsOpen()) {
    Fail("read", EBADF, "the port is not open");
    return -1;
  }
  if (max == 0) return 0;
  if (interrupted_.load()) {
    NoteInterrupted("read");
    return kInterrupted;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, max);
    if (n > 0) return n;
    if (n == 0) {
      Fail("read", EIO, "the device hung up");
      return -1;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      Fail("read", errno);
      return -1;
    }
    switch (WaitUntil(POLLIN, deadline)) {
      case WaitResult::Ready: break;
      case WaitResult::TimedOut: return 0;
      case WaitResult::Failed: return -1;
      case WaitResult::Interrupted: return kInterrupted;
    }
  }
}

ReadStatus SerialPort::ReadUntil(std::vector<uint8_t>& out, std::size_t maxBytes, int firstByteTimeoutMs,
                                 int interByteGapMs, const CompletePredicate& complete) {
  out.clear();
  if (!IsOpen()) {
    Fail("read", EBADF, "the port is not open");
    return ReadStatus::Failed;
  }
  if (maxBytes == 0) {
    Fail("read", EINVAL, "no room for a reply");
    return ReadStatus::Failed;
  }
  out.resize(maxBytes);
  std::size_t got = 0;
  auto finish = [&](ReadStatus status) {
    out.resize(got);
    return status;
  };
  auto deadline = DeadlineAfter(firstByteTimeoutMs);
  for (;;) {
    // Also between the reads of a line that keeps sending.
    if (interrupted_.load()) {
      NoteInterrupted("read");
      return finish(ReadStatus::Interrupted);
    }
    const ssize_t n = ::read(fd_, out.data() + got, maxBytes - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      if (complete && complete(std::span<const uint8_t>(out.data(), got))) return finish(ReadStatus::Complete);
      if (got == maxBytes) return finish(ReadStatus::Full);
      deadline = DeadlineAfter(interByteGapMs);
      continue;
    }
    if (n == 0) {
      Fail("read", EIO, "the device hung up");
      return finish(ReadStatus::Failed);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      Fail("read", errno);
      return finish(ReadStatus::Failed);
    }
    switch (WaitFor(POLLIN, MsLeft(deadline))) {
      case WaitResult::Ready: break;
      case WaitResult::TimedOut: return finish(got == 0 ? ReadStatus::TimedOut : ReadStatus::Incomplete);
      case WaitResult::Failed: return finish(ReadStatus::Failed);
      case WaitResult::Interrupted: return finish(ReadStatus::Interrupted);
    }
  }
}

}  // namespace platform
