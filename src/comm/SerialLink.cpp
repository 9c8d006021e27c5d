#include "comm/SerialLink.h"

#include "core/AppGlobals.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/LegacyBuffers.h"
#include "comm/ResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace comm {

CDriveLink g_DriveLink;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriteTimeoutMs = 1500;
// The longest frames: 256 bytes of RTU, 513 characters of ASCII.
constexpr std::size_t kMaxRtuBytes = 256;
constexpr std::size_t kMaxAsciiChars = 513;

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

// Whether the bytes so far hold a whole RTU frame whose CRC checks: the
// length its function code and byte count announce (an exception frame is 5
// bytes, or 6 from a model-200 drive).
bool RtuComplete(std::span<const uint8_t> r) {
  if (r.size() >= 2 && (r[1] & kExceptionFlag)) {
    if (r.size() >= 5 && ModbusCrc16(5, r.data()) == 0) return true;
    return r.size() >= 6;
  }
  const std::size_t n = ExpectedRtuReplyLength(r, false);
  return n != 0 && r.size() >= n;
}

bool AsciiComplete(std::span<const uint8_t> r) {
  return r.size() >= 2 && r[r.size() - 2] == '\r' && r[r.size() - 1] == '\n';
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

int FrameTimeMs(std::size_t bytes, uint32_t baud) {
  if (baud == 0) baud = 9600;
  return static_cast<int>((bytes * 10u * 1000u + baud - 1) / baud);
}

CDriveLink::CDriveLink() = default;
CDriveLink::~CDriveLink() = default;

bool CDriveLink::OpenPort(bool applySettings) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  port_.Close();
  pollPending_ = false;
  if (!port_.Open(PathFor(g_ComPortName.get()))) return false;
  if (applySettings && !ApplyPortSettings()) return false;
  readIntervalMs_ = ReadIntervalFor(g_BaudRate.load());
  return true;
}

bool CDriveLink::Open() { return OpenPort(true); }
bool CDriveLink::OpenRaw() { return OpenPort(false); }

bool CDriveLink::ApplyPortSettings() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  static constexpr char kLetters[] = "NOEMS";
  const uint8_t index = g_ParityIndex.load();
  if (index <= 4) parity_ = kLetters[index];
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
  if (ok) readIntervalMs_ = ReadIntervalFor(s.baud);
  return ok;
}

int CDriveLink::OpenAndReport() {
  if (Open()) return rc::kOk;
  int err;
  {
    std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
    err = port_.LastErrno();
  }
  if (err == ENOENT || err == ENODEV || err == ENXIO) commtext::Say(commtext::PortMissing());
  else if (err == EBUSY || err == EACCES || err == EPERM) commtext::Say(commtext::PortBusy());
  else commtext::Say(commtext::PortInitFailed());
  g_DriveConnected = 0;
  return rc::kOpenFailed;
}

void CDriveLink::Close() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  pollPending_ = false;
  port_.Close();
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

bool CDriveLink::Purge() {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  return port_.IsOpen() && port_.Purge(true, true);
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

SerialReply CDriveLink::Receive(uint8_t protocol, const ReplyWait& wait, bool* cut) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  SerialReply out;
  if (!port_.IsOpen()) {
    out.code = rc::kPortClosed;
    return out;
  }
  const int total = std::max(wait.totalMs, 0);
  const int first = std::clamp(wait.firstByteMs, 0, total);
  const bool ascii = protocol == kProtocolAscii;
  // A reply still arriving when the total wait ends is read on to its end:
  // the drive is still sending, so the reply is whole a moment later, and a
  // request sent now would run into its rest (the rest would also spoil the
  // reply to that request). Only a reply that goes on for longer than the
  // longest frame of its framing takes on the line, twice over, is cut.
  const auto deadline = Now() + std::chrono::milliseconds(total);
  const auto overrun =
      deadline + std::chrono::milliseconds(2 * FrameTimeMs(ascii ? kMaxAsciiChars : kMaxRtuBytes, g_BaudRate.load()));
  // A reply that stops before it is complete is given up after this silence.
  const int gap = wait.gapMs > 0 ? wait.gapMs : std::min(std::max(readIntervalMs_, 50), std::max(total, 1));
  if (cut) *cut = false;
  const auto status = port_.ReadUntil(rx_, kFrameBufferSize, first, gap, [&](std::span<const uint8_t> r) {
    if (ascii ? AsciiComplete(r) : RtuComplete(r)) return true;
    if (Now() < overrun) return false;
    if (cut) *cut = true;
    return true;
  });
  switch (status) {
    case platform::ReadStatus::TimedOut:
      out.code = rc::kNoReply;
      return out;
    case platform::ReadStatus::Failed:
      out.code = port_.IsOpen() ? rc::kReadFailed : rc::kPortClosed;
      return out;
    case platform::ReadStatus::Full:
      out.code = rc::kOverflow;
      return out;
    case platform::ReadStatus::Complete:
    case platform::ReadStatus::Incomplete:
      break;
  }
  out.frame = CheckFrame(rx_, protocol);
  out.code = out.frame.ok() ? rc::kOk : rc::kCheckError;
  return out;
}

SerialReply CDriveLink::ReceiveRtu(const ReplyWait& wait) { return Receive(kProtocolRtu, wait); }
SerialReply CDriveLink::ReceiveAscii(const ReplyWait& wait) { return Receive(kProtocolAscii, wait); }

LinkReply CDriveLink::Transact(const RequestPayload& payload, uint8_t protocol, const ReplyWait& wait) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  LinkReply out;
  if (protocol == kProtocolAscii) {
    const auto frame = BuildAsciiFrame(payload);
    out.request.assign(frame.begin(), frame.end());
  } else {
    const auto frame = BuildRtuFrame(payload);
    out.request.assign(frame.begin(), frame.end());
  }
  pollPending_ = false;  // whatever comes now answers this request
  if (!SendOnly(payload, protocol)) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  SerialReply r = Receive(protocol, adjust_ ? adjust_(wait) : wait);
  out.status = StatusOf(r.code);
  out.decoded = r.code == rc::kOk;
  out.frame = std::move(r.frame);
  return out;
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
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  if (!port_.IsOpen()) return false;
  port_.Purge(true, true);
  return protocol == kProtocolAscii ? SendAscii(payload) : SendRtu(payload);
}

RequestPayload CDriveLink::PayloadOf(const LinkRequest& request) const {
  const uint8_t station = request.station.value_or(g_StationAddress.load());
  return MakeRequestPayload(station, request.function, request.address, request.countOrValue);
}

ReplyWait CDriveLink::ExchangeWait(const LinkRequest& request) {
  const bool ascii = request.protocol == kProtocolAscii;
  std::size_t replyBytes = request.function == kFnReadHolding ? 5u + 2u * request.countOrValue : 8u;
  if (request.function == kFnScope) replyBytes = 207;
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
  LinkReply out;
  if (request.protocol != kProtocolAscii && request.protocol != kProtocolRtu) {
    out.status = LinkStatus::SendFailed;  // no serial frame for this protocol
    return out;
  }
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  const RequestPayload payload = PayloadOf(request);
  if (request.protocol == kProtocolAscii) {
    const auto frame = BuildAsciiFrame(payload);
    out.request.assign(frame.begin(), frame.end());
  } else {
    const auto frame = BuildRtuFrame(payload);
    out.request.assign(frame.begin(), frame.end());
  }
  const auto now = Now();
  if (!pollPending_ || now >= pollDue_) {
    pollPending_ = false;
    if (!SendOnly(payload, request.protocol)) {
      out.status = LinkStatus::SendFailed;
      return out;
    }
    const ReplyWait answer = adjust_ ? adjust_(ExchangeWait(request)) : ExchangeWait(request);
    pollPending_ = true;
    pollDue_ = now + std::chrono::milliseconds(std::max(answer.totalMs, 0));
  }
  ReplyWait wait;
  wait.firstByteMs = std::max(waitMs, 0);
  wait.totalMs = wait.firstByteMs;
  if (adjust_) wait = adjust_(wait);
  bool cut = false;
  SerialReply r = Receive(request.protocol, wait, &cut);
  // Nothing yet, or a reply cut after its overrun: the request stays due.
  if (r.code != rc::kNoReply && !cut) pollPending_ = false;
  out.status = StatusOf(r.code);
  out.decoded = r.code == rc::kOk;
  out.frame = std::move(r.frame);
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
    const std::size_t n = q.protocol == kProtocolAscii ? r.frame.bytes.size() : r.frame.payloadLen;
    if (InspectReply(std::span<const uint8_t>(r.frame.bytes.data(), n), kFnWriteSingle, values[k], false).shape !=
        ReplyShape::Normal) {
      out.status = LinkStatus::Refused;
      return out;
    }
  }
  return out;
}

}  // namespace comm
