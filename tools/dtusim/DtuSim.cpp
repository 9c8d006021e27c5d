/*
 * Serves requests on the master side of a pseudo-terminal from one thread. Run gathers bytes until
 * the line falls silent, HandleBurst separates requests that ran together, and Handle logs each
 * one, gets a reply from the override or from Answer, applies the fault and sends the result.
 * Settings, fault and log are shared with the calling threads under mutex_, which is not held
 * while the thread sleeps or writes, so the setters stay usable meanwhile. stop_, the wake pipe
 * and cv_ together end the thread's waits.
 */
#include "dtusim/DtuSim.h"

#include "comm/core/ModbusFrame.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <stdexcept>

namespace dtusim {

namespace {

// Silence that ends one request.
constexpr int kRequestGapMs = 10;
// The handshake: AA 55 and its check.
constexpr std::size_t kShortestFrame = 4;

// The CRC taken over the content and its own check is 0 when the check is right, so the check need
// not be split off and compared.
bool Checks(const std::vector<uint8_t>& frame) {
  return frame.size() >= 3 && ModbusCrc16(static_cast<uint16_t>(frame.size()), frame.data()) == 0;
}

// Writes exactly `width` bytes, cutting a longer text, so that the fields behind it keep their
// place.
void PutText(std::vector<uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// One byte holds the count, so a longer text is cut at 255 to keep the count and the bytes in
// step.
void PutCounted(std::vector<uint8_t>& out, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

std::vector<uint8_t> Frame(std::vector<uint8_t> content) {
  const uint16_t crc = ModbusCrc16(static_cast<uint16_t>(content.size()), content.data());
  content.push_back(static_cast<uint8_t>(crc >> 8));
  content.push_back(static_cast<uint8_t>(crc & 0xFF));
  return content;
}

DtuSim::DtuSim() {
  char name[PATH_MAX] = {};
  termios tio{};
  // Raw mode keeps the terminal from echoing, translating or line-buffering the binary frames.
  cfmakeraw(&tio);
  if (openpty(&master_, &slave_, name, &tio, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
  // With a non-blocking master a full line makes Send wait in poll, where the wake pipe can end
  // the wait, and not inside write.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The destructor does not run when a constructor throws, so both ends are closed here.
    close(master_);
    close(slave_);
    throw std::runtime_error("pipe failed");
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  // Started last, because Run uses the descriptors at once.
  thread_ = std::thread([this] { Run(); });
}

DtuSim::~DtuSim() {
  {
    // Setting the flag under the mutex keeps a Pause that has just tested it from missing the
    // notification below.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  const char b = 1;
  // This byte is never read back, so every later poll that includes the pipe returns at once too.
  [[maybe_unused]] ssize_t w = write(wakeWrite_, &b, 1);
  if (thread_.joinable()) thread_.join();
  close(wakeRead_);
  close(wakeWrite_);
  close(master_);
  close(slave_);
}

Settings DtuSim::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void DtuSim::SetSettings(const Settings& s) {
  std::lock_guard lock(mutex_);
  settings_ = s;
}

// A count of 0 turns the fault off.
void DtuSim::SetFault(Fault fault, int count) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
  faultCount_ = count;
}

void DtuSim::SetSplitPauseMs(int ms) {
  std::lock_guard lock(mutex_);
  splitPauseMs_ = ms;
}

void DtuSim::SetReplyDelayMs(int ms) {
  std::lock_guard lock(mutex_);
  replyDelayMs_ = ms;
}

void DtuSim::SetLineEcho(bool on) {
  std::lock_guard lock(mutex_);
  lineEcho_ = on;
}

void DtuSim::SetReplyOverride(std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> f) {
  std::lock_guard lock(mutex_);
  override_ = std::move(f);
}

std::vector<std::vector<uint8_t>> DtuSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t DtuSim::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

// Counts the requests since the last ClearLog; false means that the time ran out first.
bool DtuSim::WaitForRequests(std::size_t n, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= n; });
}

int DtuSim::rebootCount() const {
  std::lock_guard lock(mutex_);
  return reboots_;
}

std::vector<uint8_t> DtuSim::lastWritePayload() const {
  std::lock_guard lock(mutex_);
  return lastWrite_;
}

void DtuSim::ClearLog() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  reboots_ = 0;
  lastWrite_.clear();
}

// Waits on cv_ so that the destructor can cut the sleep short; true means that the full time
// passed without a stop.
bool DtuSim::Pause(int ms) {
  if (ms <= 0) return !stop_;
  std::unique_lock lock(mutex_);
  return !cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load(); });
}

// Only watches the line: the arriving bytes stay unread for Run to collect as the next request. A
// signal restarts the full pause.
bool DtuSim::PauseUnlessRequest(int ms) {
  if (ms <= 0) return !stop_;
  pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    const int r = poll(p, 2, ms);
    if (r < 0 && errno == EINTR) continue;
    return r == 0 && !stop_;
  }
}

// A partial write goes on from `done`. When the line takes nothing for a second, or the simulator
// stops, the rest is dropped.
void DtuSim::Send(const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size() && !stop_) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd p[2] = {{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
    if (poll(p, 2, 1000) <= 0 || (p[1].revents & POLLIN)) return;
  }
}

void DtuSim::Run() {
  std::vector<uint8_t> request;
  uint8_t buf[512];
  while (!stop_) {
    // Wait without limit for the first byte; after it, until the line has
    // been silent for the request gap.
    pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    const int r = poll(p, 2, request.empty() ? -1 : kRequestGapMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents & POLLIN) return;
    if (r == 0) {
      HandleBurst(std::move(request));
      // A moved-from vector has no specified content, so it is emptied before the next request
      // gathers in it.
      request.clear();
      continue;
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        request.insert(request.end(), buf, buf + n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        // No slave is open at the moment (EIO): wait a little and look again.
        if (!Pause(5)) return;
      }
    }
  }
}

void DtuSim::HandleBurst(std::vector<uint8_t> burst) {
  // Requests that came run together (the simulator was slow to look at the
  // line) are taken one by one: a burst that is no frame as a whole is cut
  // after the shortest beginning that is one.
  while (!Checks(burst)) {
    // Requests of 4 and 5 bytes that arrived as 9 are cut at 4; the remaining 5 then check as a
    // whole and end the loop.
    std::size_t cut = 0;
    for (std::size_t n = kShortestFrame; n < burst.size() && cut == 0; ++n)
      if (Checks(std::vector<uint8_t>(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(n)))) cut = n;
    // Bytes with no valid beginning still go to Handle, so that they appear in the log.
    if (cut == 0) break;
    Handle(std::vector<uint8_t>(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(cut)));
    burst.erase(burst.begin(), burst.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  Handle(burst);
}

void DtuSim::Handle(const std::vector<uint8_t>& request) {
  bool echo;
  int delay, pause;
  std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>&)> override;
  {
    // All that callers may change is copied in one go. The override then runs without the lock and
    // may itself call the simulator's methods.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    echo = lineEcho_;
    delay = replyDelayMs_;
    pause = splitPauseMs_;
    override = override_;
  }
  // Waiters wake before the reply is built, so a request seen in the log may not have taken effect
  // yet.
  cv_.notify_all();
  if (echo) Send(request);
  std::optional<std::vector<uint8_t>> reply = override ? override(request) : Answer(request);
  if (!reply) return;

  Fault fault = Fault::None;
  {
    // Reached only when there is a reply, so a request that gets none does not use up the fault
    // count.
    std::lock_guard lock(mutex_);
    if (faultCount_ != 0) {
      fault = fault_;
      if (faultCount_ > 0) --faultCount_;
    }
  }
  if (!Pause(delay)) return;
  std::vector<uint8_t> out = *reply;
  switch (fault) {
    case Fault::None: break;
    // Answer has already run unless an override replaced it, so a write or reboot takes effect
    // although nothing is sent.
    case Fault::NoAnswer: return;
    case Fault::BadCrc:
      if (!out.empty()) out.back() ^= 0xFF;
      break;
    case Fault::Echo: out = request; break;
    case Fault::SplitReply: {
      const std::size_t half = out.size() / 2;
      Send(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(half)));
      if (!PauseUnlessRequest(pause)) return;
      out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(half));
      break;
    }
    case Fault::WrongLength:
      if (out.size() >= 3) {
        // The 5-byte write reply, 55 AA, model and check, becomes 55 AA with a new check, 4 bytes.
        out.resize(out.size() - 3);  // check and last content byte
        out = Frame(out);
      }
      break;
  }
  Send(out);
}

std::optional<std::vector<uint8_t>> DtuSim::Answer(const std::vector<uint8_t>& q) {
  if (!Checks(q)) return std::nullopt;
  // settings() takes mutex_, which is not recursive, so the model is read before the branches
  // below lock it.
  const uint8_t model = settings().model;
  if (q.size() == 4 && q[0] == 0xAA && q[1] == 0x55) return Frame({0xAA, 0x55, model});
  if (q.size() < 5 || q[0] != 0x55) return std::nullopt;
  if (q.size() == 5 && q[1] == 0xBB) return ReadReply();
  if (q.size() == 5 && q[1] == 0xDD && q[2] == 0x01) {
    std::lock_guard lock(mutex_);
    ++reboots_;
    return Frame({0x55, 0xDD, 0x02});
  }
  // 11 bytes are 3 of command, 6 of password and 2 of check.
  if (q.size() == 11 && q[1] == 0xEE && q[2] == 0x01) {
    std::lock_guard lock(mutex_);
    settings_.password.assign(q.begin() + 3, q.begin() + 9);
    return Frame({0x55, 0xEE, 0x01});
  }
  // A write that ApplyWrite refuses gets no reply at all.
  if (q[1] == 0xAA && ApplyWrite(q)) return Frame({0x55, 0xAA, model});
  return std::nullopt;
}

std::vector<uint8_t> DtuSim::ReadReply() const {
  // Working on a copy keeps the reply consistent when SetSettings is called meanwhile.
  const Settings s = settings();
  std::vector<uint8_t> c = {0x55, 0xBB, s.model, s.versionWhole, s.versionHundredths, s.workMode, s.ipMode};
  c.insert(c.end(), s.ip, s.ip + 4);
  c.insert(c.end(), s.mask, s.mask + 4);
  c.insert(c.end(), s.gateway, s.gateway + 4);
  PutText(c, s.id, 8);
  PutText(c, s.password, 6);
  c.insert(c.end(), {s.baudIndex, s.stopBits, s.parity, s.transferMode, s.dataBits});
  if (s.model == 1) {
    PutCounted(c, s.wifiAccount);
    PutCounted(c, s.wifiPassword);
  }
  return Frame(std::move(c));
}

bool DtuSim::ApplyWrite(const std::vector<uint8_t>& q) {
  std::lock_guard lock(mutex_);
  // Drops the two command bytes, the model byte and the check. Answer lets through no fewer than 5
  // bytes, so the range is at worst empty.
  const std::vector<uint8_t> p(q.begin() + 3, q.end() - 2);
  std::string account, password;
  if (settings_.model == 1) {
    // Each length byte is read only once the size is known to reach it. With n = 8 and k = 8 the
    // account is p[20] to p[27], k is p[28], the password starts at p[29], and the payload must be
    // exactly 37 bytes.
    if (p.size() < 21) return false;
    const std::size_t n = p[19];
    if (p.size() < 21 + n) return false;
    const std::size_t k = p[20 + n];
    if (p.size() != 21 + n + k) return false;
    account.assign(p.begin() + 20, p.begin() + 20 + static_cast<std::ptrdiff_t>(n));
    password.assign(p.begin() + 21 + static_cast<std::ptrdiff_t>(n), p.end());
  } else if (p.size() != 19) {
    return false;
  }
  // The last check comes before the first assignment, so a refused write leaves the settings and
  // lastWrite_ as they were.
  if (q[2] != settings_.model) return false;
  Settings& s = settings_;
  s.workMode = p[0];
  s.ipMode = p[1];
  std::copy_n(p.begin() + 2, 4, s.ip);
  std::copy_n(p.begin() + 6, 4, s.mask);
  std::copy_n(p.begin() + 10, 4, s.gateway);
  s.baudIndex = p[14];
  s.stopBits = p[15];
  s.parity = p[16];
  s.transferMode = p[17];
  s.dataBits = p[18];
  if (s.model == 1) {
    s.wifiAccount = account;
    s.wifiPassword = password;
  }
  lastWrite_ = p;
  return true;
}

}  // namespace dtusim
