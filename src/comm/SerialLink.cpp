#include "comm/SerialLink.h"

#include "core/DriveSequence.h"

#include "core/AppGlobals.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/LegacyBuffers.h"
#include "comm/ResultCodes.h"
#include "platform/ThreadPriority.h"
#include "platform/UiExchangeCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

namespace comm {

CDriveLink g_DriveLink;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteTimeoutMs = 1500;
// A request frame's length on the line: every request the link sends
// carries six bytes (station, function, two words).
constexpr std::size_t kRtuRequestBytes = 8;
constexpr std::size_t kAsciiRequestChars = 17;

std::string PathFor(const QString& name) {
  const std::string n = name.toStdString();
  if (!n.empty() && n.front() == '/') return n;
  return "/dev/" + n;
}

platform::Parity ParityOf(char letter) {
  switch (letter) {
    case 'O': return platform::Parity::Odd;
    case 'E': return platform::Parity::Even;
    case 'M': return platform::Parity::Mark;
    case 'S': return platform::Parity::Space;
    default: return platform::Parity::None;
  }
}

int ReadIntervalFor(uint32_t baud) {
  switch (baud) {
    case 1200: return 240;
    case 2400: return 120;
    case 4800: return 50;
    case 9600: return 20;
    default: return 10;
  }
}

LinkStatus StatusOf(int code) {
  switch (code) {
    case rc::kOk: return LinkStatus::Ok;
    case rc::kNoReply: return LinkStatus::NoReply;
    case rc::kReadFailed: return LinkStatus::ReadFailed;
    case rc::kCheckError: return LinkStatus::CheckFailed;
    case rc::kLineError: return LinkStatus::LineError;
    case rc::kOverflow: return LinkStatus::Overflow;
    case rc::kPortClosed: return LinkStatus::PortClosed;
    default: return LinkStatus::ReadFailed;
  }
}

}  // namespace

bool SameLine(const SerialLine& a, const SerialLine& b) {
  if (a.baud != b.baud || a.parity != b.parity || a.dataBits != b.dataBits || a.stopBits != b.stopBits) return false;
  if (a.path == b.path) return true;
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::canonical(a.path, ea);
  const std::filesystem::path cb = std::filesystem::canonical(b.path, eb);
  return !ea && !eb && ca == cb;
}

int FrameTimeMs(std::size_t bytes, uint32_t baud) {
  if (baud == 0) baud = 9600;
  return static_cast<int>((bytes * 10u * 1000u + baud - 1) / baud);
}

std::chrono::microseconds FrameSilence(uint32_t baud) {
  if (baud == 0) baud = 9600;
  if (baud > 19200) return std::chrono::microseconds(1750);
  constexpr uint64_t kBitMicros = 35u * 11u * 100000u;  // 3.5 characters of 11 bits, in bit-microseconds
  return std::chrono::microseconds((kBitMicros + baud - 1) / baud);
}

CDriveLink::CDriveLink() {
  leaveHook_ = drive::DriveSequence::Instance().OnLeave([this] { CutRead(); });
}

CDriveLink::~CDriveLink() { drive::DriveSequence::Instance().RemoveLeaveHook(leaveHook_); }

bool CDriveLink::IsRead(uint8_t function) { return function == kFnReadHolding || function == kFnScope; }

void CDriveLink::CutRead() {
  std::lock_guard lock(leaveMutex_);
  if (readsUnderWay_ > 0 && drive::DriveSequence::Instance().Abandoned(readWork_)) port_.Interrupt();
}

// For the life of a read's exchange (the link's mutex held), leaving cuts
// its waits (a stop's read excepted), and so does a wait in place for the
// work it belongs to; one that begins abandoned is cut at once. The
// interrupt goes with the exchange, so that one set as it ended cannot cut
// the next. Anything else passes through untouched. (The link's mutex is
// recursive: a read inside another ends its marking with the outer one.)
class CDriveLink::ReadUnderWay {
 public:
  ReadUnderWay(CDriveLink& link, bool read) : link_(read ? &link : nullptr) {
    if (!link_) return;
    std::lock_guard lock(link_->leaveMutex_);
    if (link_->readsUnderWay_++ == 0) link_->readWork_ = drive::DriveSequence::CurrentReader();
    if (drive::DriveSequence::Instance().Abandoned(link_->readWork_)) link_->port_.Interrupt();
  }
  ~ReadUnderWay() {
    if (!link_) return;
    std::lock_guard lock(link_->leaveMutex_);
    if (--link_->readsUnderWay_ == 0) {
      link_->readWork_ = {};
      link_->port_.ClearInterrupt();
    }
  }
  ReadUnderWay(const ReadUnderWay&) = delete;
  ReadUnderWay& operator=(const ReadUnderWay&) = delete;

 private:
  CDriveLink* link_;
};

bool CDriveLink::OpenPort(bool applySettings) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  port_.Close();
  ForgetOwed();
  applied_ = platform::SerialSettings{0, 0, platform::Parity::None, 0};
  held_.reset();
  if (!port_.Open(PathFor(g_ComPortName.get()))) return false;
  if (applySettings && !ApplyPortSettings()) return false;
  readIntervalMs_ = ReadIntervalFor(g_BaudRate.load());
  return true;
}

bool CDriveLink::Open() { return OpenPort(true); }
bool CDriveLink::OpenRaw() { return OpenPort(false); }

char CDriveLink::AskedParity() const {
  static constexpr char kLetters[] = "NOEMS";
  const uint8_t index = g_ParityIndex.load();
  return index <= 4 ? kLetters[index] : parity_;
}

bool CDriveLink::ApplyPortSettings() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  const SerialLine asked = ProjectLine();
  parity_ = asked.parity;
  platform::SerialSettings s;
  s.baud = g_BaudRate.load();
  s.dataBits = g_DataBits.load();
  s.parity = ParityOf(parity_);
  s.stopBits = g_StopBits.load();
  bool ok = port_.Configure(s);
  const bool valid = s.dataBits >= 5 && s.dataBits <= 8 && (s.stopBits == 1 || s.stopBits == 2) && s.baud > 0;
  if (!ok && valid && port_.IsPseudoTerminal()) {
    // A pseudo-terminal carries 8 bits without parity whatever it is told,
    // and some kernels refuse to be told otherwise: the rate and the stop
    // bits are all it takes.
    s.dataBits = 8;
    s.parity = platform::Parity::None;
    ok = port_.Configure(s);
  }
  if (ok) {
    readIntervalMs_ = ReadIntervalFor(s.baud);
    // Replies still owed stay owed: a pseudo-terminal carries them whatever
    // the settings, and a line set back before they come reads them.
    applied_ = s;
    held_ = asked;
    held_->path = port_.Path();
  }
  return ok;
}

SerialLine CDriveLink::ProjectLine() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  SerialLine line;
  line.path = PathFor(g_ComPortName.get());
  line.baud = g_BaudRate.load();
  line.parity = AskedParity();
  line.dataBits = g_DataBits.load();
  line.stopBits = g_StopBits.load();
  return line;
}

std::optional<SerialLine> CDriveLink::HeldLine() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return std::nullopt;
  return held_;
}

int CDriveLink::UseProjectLine() {
  int err;
  {
    std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
    const std::optional<SerialLine> held = HeldLine();
    if (held && SameLine(*held, ProjectLine())) return rc::kOk;
    if (Open()) return rc::kOk;
    err = port_.LastErrno();
    // Opened but not set: no request goes to a line of unknown settings.
    Close();
  }
  return ReportOpenFailure(err);
}

int CDriveLink::OpenAndReport() {
  if (Open()) return rc::kOk;
  int err;
  {
    std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
    err = port_.LastErrno();
  }
  return ReportOpenFailure(err);
}

int CDriveLink::ReportOpenFailure(int err) {
  if (err == ENOENT || err == ENODEV || err == ENXIO) commtext::Say(commtext::PortMissing());
  else if (err == EBUSY || err == EACCES || err == EPERM) commtext::Say(commtext::PortBusy());
  else commtext::Say(commtext::PortInitFailed());
  g_DriveConnected = 0;
  return rc::kOpenFailed;
}

void CDriveLink::Close() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  ForgetOwed();
  port_.Close();
  held_.reset();
}

bool CDriveLink::IsOpen() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return port_.IsOpen();
}

QString CDriveLink::LastError() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return port_.LastError();
}

std::string CDriveLink::PortPath() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return port_.Path();
}

char CDriveLink::ParityLetter() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return parity_;
}

int CDriveLink::ReadIntervalMs() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return readIntervalMs_;
}

bool CDriveLink::DropReceived() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return port_.IsOpen() && port_.Purge(true, false);
}

uint64_t CDriveLink::DroppedBytes() const {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return dropped_;
}

bool CDriveLink::SendRtu(const RequestPayload& payload) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  const auto frame = BuildRtuFrame(payload);
  StoreTxBuffer(kProtocolRtu, frame);
  return port_.Write(frame.data(), frame.size(), kWriteTimeoutMs);
}

bool CDriveLink::SendAscii(const RequestPayload& payload) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  const auto frame = BuildAsciiFrame(payload);
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  StoreTxBuffer(kProtocolAscii, std::span<const uint8_t>(bytes, frame.size()));
  return port_.Write(bytes, frame.size(), kWriteTimeoutMs);
}

std::chrono::microseconds CDriveLink::Silence() const { return FrameSilence(g_BaudRate.load()); }

int CDriveLink::OverrunMs(uint8_t protocol) const {
  return 2 * FrameTimeMs(protocol == kProtocolAscii ? kMaxAsciiFrame : kMaxRtuFrame, g_BaudRate.load());
}

int CDriveLink::QuietBoundMs(uint8_t protocol) const {
  return OverrunMs(protocol) + static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(Silence()).count());
}

std::ptrdiff_t CDriveLink::ReadLine(uint8_t* buffer, std::size_t max, int timeoutMs) {
  const std::ptrdiff_t n = port_.Read(buffer, max, std::max(timeoutMs, 0));
  if (n > 0) lastByte_ = Clock::now();
  return n;
}

std::ptrdiff_t CDriveLink::ReadLine(uint8_t* buffer, std::size_t max, Clock::time_point deadline) {
  const std::ptrdiff_t n = port_.Read(buffer, max, deadline);
  if (n > 0) lastByte_ = Clock::now();
  return n;
}

SerialReply CDriveLink::Receive(uint8_t protocol, const ReplyWait& wait, const RequestPayload* request, bool* cut,
                                const Clock::time_point* sentAt) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  SerialReply out;
  leading_.clear();
  trailing_.clear();
  rx_.clear();
  if (cut) *cut = false;
  if (!port_.IsOpen()) {
    out.code = rc::kPortClosed;
    return out;
  }
  const int total = std::max(wait.totalMs, 0);
  const int first = std::clamp(wait.firstByteMs, 0, total);
  // The first byte of the reply is awaited on the line's own time; the
  // total wait on the link's clock. Bytes that make no frame of the reply
  // (noise, a spoilt frame, the answer to another request) end neither: the
  // reply is still due until its wait is over. A reply still arriving when
  // the total wait ends is read on to its end (the drive is still sending,
  // and a request put on the line now would run into its rest), but for no
  // longer than the longest frame of its framing takes on the line, twice
  // over; a line that keeps sending ends the receive at that bound however
  // many bytes come.
  const auto lineStart = Clock::now();
  const auto deadline = Now() + std::chrono::milliseconds(total);
  const auto overrun = deadline + std::chrono::milliseconds(OverrunMs(protocol));
  // A reply under way that stops before it is complete is given up after
  // this silence, the line's own however short the wait.
  const int gap = wait.gapMs > 0 ? wait.gapMs : std::max(readIntervalMs_, 50);
  const auto msLeft = [](auto from, auto to) {
    return static_cast<int>(std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(to - from).count(), 0, 1 << 30));
  };
  // A frame that came before the request and its answer could have crossed
  // the line is no answer to it (a drive's copy of an earlier reply). The
  // line's time is cut by a twentieth: a port's rate may be a little off
  // the one set, as its clock makes it.
  const std::optional<std::chrono::nanoseconds> requestTime =
      LineTime(protocol == kProtocolAscii ? kAsciiRequestChars : kRtuRequestBytes);
  const auto tooSoon = [&](const FrameSearch& f, Clock::time_point readAt) {
    if (!sentAt || !requestTime) return false;
    const auto frameTime = LineTime(f.end - f.begin);
    return frameTime && readAt < *sentAt + (*requestTime + *frameTime) * 19 / 20;
  };
  std::size_t early = 0;  // the end of the last frame that came too soon
  FrameSearch found;
  std::size_t from = 0;
  bool begun = false;      // a frame that may be the reply has begun
  bool anything = false;   // bytes came
  bool wasCut = false;
  CheckedFrame other;      // a whole frame that answers another request
  uint8_t chunk[512];
  for (;;) {
    const auto now = Now();
    int timeout = 0;
    if (now < deadline) {
      timeout = msLeft(now, deadline);
      if (!begun) {
        const int firstLeft = msLeft(Clock::now(), lineStart + std::chrono::milliseconds(first));
        if (firstLeft <= 0) break;
        timeout = std::min(timeout, firstLeft);
      }
    } else {
      if (!found.underWay) break;
      if (now >= overrun) {
        wasCut = true;
        break;
      }
      const int quiet = msLeft(Clock::now(), lastByte_ + std::chrono::milliseconds(gap));
      if (quiet <= 0) break;
      timeout = std::min(quiet, msLeft(now, overrun));
    }
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, timeout);
    if (n == platform::SerialPort::kInterrupted) {
      // Leaving: what came of the reply is dropped; the reply stays owed.
      dropped_ += rx_.size();
      out.code = rc::kNoReply;
      out.interrupted = true;
      return out;
    }
    if (n < 0) {
      out.code = port_.IsOpen() ? rc::kReadFailed : rc::kPortClosed;
      return out;
    }
    if (n == 0) continue;
    anything = true;
    // Noise that can begin no frame any more is let go, so that a line
    // that keeps sending fills no buffer.
    if (rx_.size() + static_cast<std::size_t>(n) > kFrameBufferSize && from > 0) {
      dropped_ += from;
      rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(from));
      from = 0;
    }
    rx_.insert(rx_.end(), chunk, chunk + n);
    const auto readAt = Now();
    found = FindAnswer(rx_, protocol, request, from);
    while (found.found && tooSoon(found, readAt)) {
      early = found.end;
      found = FindAnswer(rx_, protocol, request, early);
    }
    if (found.found) break;
    if (!other.ok() && found.other.ok()) other = found.other;
    from = found.settled;
    if (found.underWay || other.ok()) begun = true;
    if (rx_.size() > kFrameBufferSize) {
      // Nothing settles: more than any frame, kept from a start that never
      // ends. The oldest bytes go.
      const std::size_t extra = rx_.size() - kFrameBufferSize;
      dropped_ += extra;
      rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(extra));
      from = 0;
      early = early > extra ? early - extra : 0;
    }
  }
  if (cut) *cut = wasCut;
  out.cut = wasCut;
  if (found.found) {
    // Bytes before the reply (noise, a frame that came too soon) and after
    // it (a drive answering twice) belong to no reply of this request.
    dropped_ += found.begin + (rx_.size() - found.end);
    leading_.assign(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(found.begin));
    trailing_.assign(rx_.begin() + static_cast<std::ptrdiff_t>(found.end), rx_.end());
    out.frame = std::move(found.frame);
    out.code = rc::kOk;
    return out;
  }
  dropped_ += rx_.size();
  leading_ = rx_;
  if (other.ok()) {
    out.frame = std::move(other);
    out.code = rc::kOk;
    out.answersOther = true;
    return out;
  }
  if (!anything || rx_.size() <= early) {
    // Nothing, or only frames that came too soon to answer it.
    out.code = rc::kNoReply;
    return out;
  }
  out.frame = CheckFrame(std::span<const uint8_t>(rx_).subspan(early), protocol);
  if (out.frame.ok()) {
    // A frame that passes its check and is shorter than its function code
    // and byte count say: a reply of another form.
    out.code = rc::kOk;
    out.answersOther = true;
    return out;
  }
  // Bytes to the end and no frame: a line that does not fall silent.
  const bool busy = Clock::now() - lastByte_ < Silence() + std::chrono::milliseconds(1) && !wasCut;
  out.code = busy && !found.underWay ? rc::kLineError : rc::kCheckError;
  return out;
}

SerialReply CDriveLink::ReceiveRtu(const ReplyWait& wait) {
  platform::CheckExchangeThread("serial link receive");
  return Receive(kProtocolRtu, wait, nullptr);
}
SerialReply CDriveLink::ReceiveAscii(const ReplyWait& wait) {
  platform::CheckExchangeThread("serial link receive");
  return Receive(kProtocolAscii, wait, nullptr);
}

namespace {
std::vector<uint8_t> FramedRequest(const RequestPayload& payload, uint8_t protocol) {
  if (protocol == kProtocolAscii) {
    const auto frame = BuildAsciiFrame(payload);
    return std::vector<uint8_t>(frame.begin(), frame.end());
  }
  const auto frame = BuildRtuFrame(payload);
  return std::vector<uint8_t>(frame.begin(), frame.end());
}
}  // namespace

void CDriveLink::ForgetOwed() {
  owed_.clear();
  streamOwed_ = 0;
}

void CDriveLink::ExpireOwed() {
  const auto now = Now();
  std::erase_if(owed_, [now](const OwedReply& o) { return o.until <= now; });
  if (streamOwed_ && !OwedOf(streamOwed_)) streamOwed_ = 0;
}

uint64_t CDriveLink::Owe(const RequestPayload& payload, uint8_t protocol, Clock::time_point sentAt,
                         Clock::time_point until) {
  if (payload[0] == 0) return 0;  // a broadcast is not answered
  OwedReply o;
  o.id = nextOwedId_++;
  o.payload = payload;
  o.protocol = protocol;
  o.sentAt = sentAt;
  o.until = until;
  owed_.push_back(o);
  return o.id;
}

CDriveLink::OwedReply* CDriveLink::OwedOf(uint64_t id) {
  if (id == 0) return nullptr;
  for (OwedReply& o : owed_)
    if (o.id == id) return &o;
  return nullptr;
}

void CDriveLink::Pay(uint64_t id) {
  std::erase_if(owed_, [id](const OwedReply& o) { return o.id == id; });
  if (streamOwed_ == id) streamOwed_ = 0;
}

bool CDriveLink::MayAnswer(const OwedReply& owed, const RequestPayload& next, uint8_t protocol) {
  // A reply of another framing, station or function code fails the next
  // request's check, its exception form included; a broadcast takes none.
  return owed.protocol == protocol && next[0] != 0 && owed.payload[0] == next[0] && owed.payload[1] == next[1];
}

std::optional<std::chrono::nanoseconds> CDriveLink::LineTime(std::size_t chars) const {
  if (!port_.IsOpen() || applied_.baud == 0 || (port_.IsPseudoTerminal() && !ptyKeepsLineTimes_)) return std::nullopt;
  // Start bit, data bits, parity, stop bits: what the line takes for each.
  const uint64_t bits = 1u + applied_.dataBits + (applied_.parity == platform::Parity::None ? 0u : 1u) + applied_.stopBits;
  return std::chrono::nanoseconds(static_cast<int64_t>(chars * bits * 1000000000ull / applied_.baud));
}

void CDriveLink::SetPseudoTerminalKeepsLineTimes(bool keeps) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  ptyKeepsLineTimes_ = keeps;
}

CDriveLink::Settled CDriveLink::Settle(const RequestPayload& next, uint8_t protocol, int quietBoundMs) {
  clearAt_ = Clock::now();
  if (!port_.IsOpen()) return Settled::Quiet;
  ExpireOwed();
  scratch_.clear();
  uint8_t chunk[512];
  std::size_t from = 0;
  // The owed replies that could pass for the answer to `next`, each until
  // it came or its own time: what comes meanwhile is read and dropped, each
  // answer among it one owed less. Only then does `next` go out, so that a
  // late reply is never taken for it, and a second answer that comes with
  // its reply cannot be taken for an owed one. A reply that could not pass
  // for its answer (another function code or station: a read's, for a
  // stop's write) holds nothing up: the silence below, a reply under way
  // read to its end, is all `next` waits for; it stays owed to the
  // requests after it that it could pass for.
  const auto awaitedUntil = [&] {
    std::optional<Clock::time_point> until;
    for (const OwedReply& o : owed_)
      if (MayAnswer(o, next, protocol)) until = std::max(until.value_or(o.until), o.until);
    return until;
  };
  for (auto until = awaitedUntil(); until; until = awaitedUntil()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Now()).count();
    if (left <= 0) {
      ExpireOwed();
      continue;
    }
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, static_cast<int>(std::min<long long>(left, 1 << 30)));
    if (n == platform::SerialPort::kInterrupted) return Settled::Cut;  // the rest stays owed
    if (n < 0) {
      ForgetOwed();  // the port failed: the send reports it
      break;
    }
    if (n > 0) {
      dropped_ += static_cast<uint64_t>(n);
      if (scratch_.size() > kFrameBufferSize) {
        // What can begin no answer any more goes, so that a line that
        // keeps sending fills nothing.
        scratch_.erase(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(std::min(from, scratch_.size())));
        if (scratch_.size() > kFrameBufferSize) scratch_.clear();
        from = 0;
      }
      scratch_.insert(scratch_.end(), chunk, chunk + n);
      from = CountOwedAmong(scratch_, from);
    }
    ExpireOwed();
  }
  // Then the line's silence between frames: whatever arrives until it has
  // been silent that long is dropped (a late reply, which counts as one of
  // the owed ones, a second answer, the rest of a spoilt frame). The
  // silence is counted from the last byte received and kept to the
  // microsecond, no longer than it is: the thread's timer slack is cut
  // while it waits for it, or the wait would end up to the default slack
  // (50 us) late, every request. A line that does not fall silent within
  // the bound fails the request. What the wait leaves queued is nothing:
  // the request goes out without a purge.
  const auto silence = Silence();
  const auto start = Clock::now();
  const auto bound = start + std::max<Clock::duration>(std::chrono::milliseconds(quietBoundMs), 2 * silence);
  std::optional<platform::FineTimerSlack> fine;
  for (;;) {
    const auto now = Clock::now();
    clearAt_ = now;
    const auto quietAt = lastByte_ + silence;
    // Silent long enough: only what is waiting still goes.
    Clock::time_point until = now;
    if (now < quietAt) {
      if (now >= bound) return Settled::Busy;
      until = std::min(quietAt, bound);
      if (!fine) fine.emplace();
    }
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, until);
    if (n == platform::SerialPort::kInterrupted) return Settled::Cut;
    if (n < 0) return Settled::Quiet;  // the send reports the port's failure
    if (n == 0) {
      if (Clock::now() >= quietAt) return Settled::Quiet;
      continue;
    }
    dropped_ += static_cast<uint64_t>(n);
    if (scratch_.size() < 2 * kFrameBufferSize) scratch_.insert(scratch_.end(), chunk, chunk + n);
    from = CountOwedAmong(scratch_, from);
    if (Clock::now() >= bound) return Settled::Busy;
  }
}

std::size_t CDriveLink::CountOwedAmong(std::span<const uint8_t> bytes, std::size_t from, uint64_t except) {
  while (from < bytes.size()) {
    // The first answer among the bytes to any owed request; replies to one
    // request cannot be told apart: the one that came pays the oldest.
    std::optional<FrameSearch> first;
    std::size_t paid = 0;
    std::size_t settled = bytes.size();
    for (std::size_t i = 0; i < owed_.size(); ++i) {
      const OwedReply& o = owed_[i];
      if (o.id == except) continue;
      bool older = false;
      for (std::size_t j = 0; j < i && !older; ++j)
        older = owed_[j].id != except && owed_[j].payload == o.payload && owed_[j].protocol == o.protocol;
      if (older) continue;
      FrameSearch f = FindAnswer(bytes, o.protocol, &o.payload, from);
      settled = std::min(settled, f.settled);
      if (f.found && (!first || f.begin < first->begin)) {
        first = std::move(f);
        paid = i;
      }
    }
    if (!first) return owed_.empty() ? bytes.size() : settled;
    Pay(owed_[paid].id);
    from = first->end;
  }
  return from;
}

bool CDriveLink::SendRequest(const RequestPayload& payload, uint8_t protocol) {
  if (!port_.IsOpen()) return false;
  // Settle has read the line empty up to now: a purge would find nothing
  // and cost a call on the way from the silence to the request.
  return protocol == kProtocolAscii ? SendAscii(payload) : SendRtu(payload);
}

LinkStatus CDriveLink::Conclude(const SerialReply& r, uint64_t id) {
  LinkStatus status = StatusOf(r.code);
  // Late replies owed to earlier requests among what was dropped (a stop
  // went out while they were owed) are counted off.
  CountOwedAmong(leading_, 0, id);
  // Only a whole frame that answers the try ends its reply's claim. Nothing,
  // or bytes that make no such frame (a stray byte, a spoilt or cut reply,
  // a line that keeps sending, a frame that came too soon), leave the reply
  // owed as a lost one is: it may still come, and is awaited before the
  // next request goes out.
  if (r.code == rc::kOk) {
    if (r.answersOther) status = LinkStatus::WrongReply;  // the reply of its own may still come
    else Pay(id);
  } else if (r.code != rc::kNoReply && r.code != rc::kLineError && r.code != rc::kCheckError) {
    ForgetOwed();  // the port failed
  }
  // A second answer that came with the reply (dropped) is one owed less.
  CountOwedAmong(trailing_, 0, id);
  return status;
}

LinkReply CDriveLink::Transact(const RequestPayload& payload, uint8_t protocol, const ReplyWait& wait) {
  platform::CheckExchangeThread("serial link request");
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  const ReadUnderWay read(*this, IsRead(payload[1]));
  LinkReply out;
  out.request = FramedRequest(payload, protocol);
  ReplyWait w = wait;
  w.lateMs = kOwedReplyHorizonMs;
  if (adjust_) w = adjust_(w);
  if (!port_.IsOpen()) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  switch (Settle(payload, protocol, w.totalMs)) {
    case Settled::Quiet: break;
    case Settled::Busy:
      out.status = LinkStatus::LineError;  // the line never fell silent: nothing was sent
      return out;
    case Settled::Cut:
      out.status = LinkStatus::NoReply;  // abandoned unsent
      out.interrupted = true;
      drive::DriveSequence::ReadAbandoned();
      return out;
  }
  TryRecord record;
  record.payload = payload;
  record.protocol = protocol;
  record.sent = true;
  record.clearAt = clearAt_;
  record.sentAt = Clock::now();
  const auto sentAt = Now();
  if (!SendRequest(payload, protocol)) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  const uint64_t id = Owe(payload, protocol, sentAt, Clock::time_point::max());
  const auto tryEnd = Now() + std::chrono::milliseconds(std::max(w.totalMs, 0));
  bool cut = false;
  SerialReply r = Receive(protocol, w, &payload, &cut, &sentAt);
  record.ended = Clock::now();
  // Unanswered, the reply is owed for the horizon after this try: a time
  // of its own, which later requests do not move. A try that leaving cut
  // counts it from when the try would have ended: the drive may answer
  // until then.
  if (OwedReply* o = OwedOf(id))
    o->until = (r.interrupted ? std::max(Now(), tryEnd) : Now()) + std::chrono::milliseconds(std::max(w.lateMs, 0));
  out.interrupted = r.interrupted;
  if (r.interrupted) drive::DriveSequence::ReadAbandoned();
  out.status = Conclude(r, id);
  out.decoded = out.status == LinkStatus::Ok;
  out.frame = std::move(r.frame);
  Observe(record, out, id);
  return out;
}

void CDriveLink::Observe(TryRecord& record, const LinkReply& out, uint64_t id) {
  if (!observe_) return;
  const OwedReply* o = OwedOf(id);
  record.owedUntil = o ? o->until : Clock::time_point{};
  record.status = out.status;
  if (out.status == LinkStatus::Ok) record.reply = out.frame.bytes;
  observe_(record);
}

void CDriveLink::SetTryObserver(std::function<void(const TryRecord&)> observe) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  observe_ = std::move(observe);
}

void CDriveLink::SetClock(std::function<std::chrono::steady_clock::time_point()> now) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  now_ = std::move(now);
}

Clock::time_point CDriveLink::Now() const { return now_ ? now_() : Clock::now(); }

void CDriveLink::SetReplyWaitAdjust(std::function<ReplyWait(ReplyWait)> adjust) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  adjust_ = std::move(adjust);
}

bool CDriveLink::SendOnly(const RequestPayload& payload, uint8_t protocol) {
  platform::CheckExchangeThread("serial link broadcast");
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  if (Settle(payload, protocol, QuietBoundMs(protocol)) != Settled::Quiet) return false;
  return SendRequest(payload, protocol);
}

RequestPayload CDriveLink::PayloadOf(const LinkRequest& request) const {
  const uint8_t station = request.station.value_or(g_StationAddress.load());
  return MakeRequestPayload(station, request.function, request.address, request.countOrValue);
}

ReplyWait CDriveLink::ExchangeWait(const LinkRequest& request) {
  const bool ascii = request.protocol == kProtocolAscii;
  std::size_t replyBytes = request.function == kFnReadHolding ? 5u + 2u * request.countOrValue : 8u;
  if (request.function == kFnScope) replyBytes = 207;
  // A read of more registers than a frame carries is answered by an
  // exception or not at all: no reply is longer than the longest frame.
  replyBytes = std::min(replyBytes, kMaxRtuFrame);
  if (ascii) replyBytes = 2 * replyBytes + 1;  // ':' + digits + LRC + CR LF
  const uint32_t baud = g_BaudRate.load();
  ReplyWait wait;
  wait.firstByteMs = 200 + 2 * FrameTimeMs(ascii ? 17 : 8, baud);
  wait.totalMs = wait.firstByteMs + 2 * FrameTimeMs(replyBytes, baud) + 50;
  return wait;
}

LinkReply CDriveLink::Exchange(const LinkRequest& request) {
  if (request.protocol != kProtocolAscii && request.protocol != kProtocolRtu) {
    LinkReply out;
    out.status = LinkStatus::SendFailed;  // no serial frame for this protocol
    return out;
  }
  return Transact(PayloadOf(request), request.protocol, ExchangeWait(request));
}

LinkReply CDriveLink::StreamPoll(const LinkRequest& request, int waitMs) {
  platform::CheckExchangeThread("serial link stream poll");
  LinkReply out;
  if (request.protocol != kProtocolAscii && request.protocol != kProtocolRtu) {
    out.status = LinkStatus::SendFailed;  // no serial frame for this protocol
    return out;
  }
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  const ReadUnderWay read(*this, IsRead(request.function));
  const RequestPayload payload = PayloadOf(request);
  out.request = FramedRequest(payload, request.protocol);
  ExpireOwed();
  // Only the last poll's reply is listened for, and only while it is owed:
  // a reply that never comes holds the polls up for its own time, once.
  const OwedReply* mine = OwedOf(streamOwed_);
  if (mine && (mine->payload != payload || mine->protocol != request.protocol)) mine = nullptr;
  TryRecord record;
  record.payload = payload;
  record.protocol = request.protocol;
  record.sent = !mine;
  Clock::time_point sentAt{};
  if (mine) {
    sentAt = mine->sentAt;
  } else {
    streamOwed_ = 0;
    if (!port_.IsOpen()) {
      out.status = LinkStatus::SendFailed;
      return out;
    }
    // The reply is due for the wait an exchange would give it, and owed for
    // the horizon after that.
    ReplyWait answer = ExchangeWait(request);
    answer.lateMs = kOwedReplyHorizonMs;
    if (adjust_) answer = adjust_(answer);
    switch (Settle(payload, request.protocol, answer.totalMs)) {
      case Settled::Quiet: break;
      case Settled::Busy: out.status = LinkStatus::LineError; return out;
      case Settled::Cut:
        out.status = LinkStatus::NoReply;
        out.interrupted = true;
        drive::DriveSequence::ReadAbandoned();
        return out;
    }
    record.clearAt = clearAt_;
    record.sentAt = Clock::now();
    sentAt = Now();
    if (!SendRequest(payload, request.protocol)) {
      out.status = LinkStatus::SendFailed;
      return out;
    }
    // Counted from the request, not from the call: settling the line may
    // have awaited another reply for most of its time.
    streamOwed_ = Owe(payload, request.protocol, sentAt,
                      Now() + std::chrono::milliseconds(std::max(answer.totalMs, 0) + std::max(answer.lateMs, 0)));
  }
  ReplyWait wait;
  wait.firstByteMs = std::max(waitMs, 0);
  wait.totalMs = wait.firstByteMs;
  if (adjust_) wait = adjust_(wait);
  if (const OwedReply* o = OwedOf(streamOwed_)) {
    // A poll that listens for an earlier poll's reply listens no longer
    // than that reply is owed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(o->until - Now()).count();
    wait.totalMs = static_cast<int>(std::clamp<long long>(left, 0, wait.totalMs));
    wait.firstByteMs = std::min(wait.firstByteMs, wait.totalMs);
  }
  bool cut = false;
  const uint64_t id = streamOwed_;
  SerialReply r = Receive(request.protocol, wait, &payload, &cut, &sentAt);
  record.ended = Clock::now();
  // Nothing yet, a reply cut after its overrun, or one that answers
  // another request (or leaving cut the wait): the request stays owed.
  out.interrupted = r.interrupted;
  if (r.interrupted) drive::DriveSequence::ReadAbandoned();
  out.status = Conclude(r, id);
  out.decoded = out.status == LinkStatus::Ok;
  out.frame = std::move(r.frame);
  Observe(record, out, id);
  return out;
}

BlockReply CDriveLink::WriteBlock(uint16_t start, const std::vector<uint16_t>& values) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  BlockReply out;
  out.status = LinkStatus::Ok;
  for (std::size_t k = 0; k < values.size(); ++k) {
    LinkRequest q;
    q.function = kFnWriteSingle;
    q.address = static_cast<uint16_t>(start + k);
    q.countOrValue = values[k];
    q.protocol = g_ProtocolMode.load();
    const LinkReply r = Exchange(q);
    if (r.status != LinkStatus::Ok) {
      out.status = r.status;
      return out;
    }
    ReplyInfo info;
    CheckAnswer(std::span<const uint8_t>(r.frame.bytes.data(), r.frame.payloadLen), PayloadOf(q), &info);
    if (info.shape != ReplyShape::Normal) {
      out.status = LinkStatus::Refused;
      return out;
    }
  }
  return out;
}

}  // namespace comm
