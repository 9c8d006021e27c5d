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

int FrameTimeMs(std::size_t bytes, uint32_t baud) {
  if (baud == 0) baud = 9600;
  return static_cast<int>((bytes * 10u * 1000u + baud - 1) / baud);
}

CDriveLink::CDriveLink() = default;
CDriveLink::~CDriveLink() = default;

bool CDriveLink::OpenPort(bool applySettings) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  port_.Close();
  ForgetOwed();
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
  ForgetOwed();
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

SerialReply CDriveLink::Receive(uint8_t protocol, const ReplyWait& wait, bool* cut) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  SerialReply out;
  trailing_.clear();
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
      deadline + std::chrono::milliseconds(2 * FrameTimeMs(ascii ? kMaxAsciiFrame : kMaxRtuFrame, g_BaudRate.load()));
  // A reply that stops before it is complete is given up after this silence,
  // the line's own however short the wait: a reply under way is read on.
  const int gap = wait.gapMs > 0 ? wait.gapMs : std::max(readIntervalMs_, 50);
  bool wasCut = false;
  const auto status = port_.ReadUntil(rx_, kFrameBufferSize, first, gap, [&](std::span<const uint8_t> r) {
    if (ReplyFrameEnd(r, protocol) != 0) return true;
    if (Now() < overrun) return false;
    wasCut = true;
    return true;
  });
  if (cut) *cut = wasCut;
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
  // Bytes that came in one read with the end of the reply belong to no
  // reply of ours (a drive answering twice): the reply is taken alone.
  const std::size_t end = wasCut ? 0 : ReplyFrameEnd(rx_, protocol);
  if (end != 0 && end < rx_.size()) {
    dropped_ += rx_.size() - end;
    trailing_.assign(rx_.begin() + static_cast<std::ptrdiff_t>(end), rx_.end());
    rx_.resize(end);
  }
  out.frame = CheckFrame(rx_, protocol);
  out.code = out.frame.ok() ? rc::kOk : rc::kCheckError;
  return out;
}

SerialReply CDriveLink::ReceiveRtu(const ReplyWait& wait) { return Receive(kProtocolRtu, wait); }
SerialReply CDriveLink::ReceiveAscii(const ReplyWait& wait) { return Receive(kProtocolAscii, wait); }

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

void CDriveLink::ForgetOwed() { owedReplies_ = 0; }

void CDriveLink::Owe(const RequestPayload& payload, uint8_t protocol) {
  if (payload[0] == 0) return;  // a broadcast is not answered
  if (owedReplies_ > 0 && payload == owed_ && protocol == owedProtocol_) {
    ++owedReplies_;
    return;
  }
  owed_ = payload;
  owedProtocol_ = protocol;
  owedReplies_ = 1;
}

void CDriveLink::Settle(const RequestPayload& next, bool sameAnswers) {
  if (!port_.IsOpen()) return;
  if (owedReplies_ > 0 && Now() >= owedUntil_) owedReplies_ = 0;
  if (owedReplies_ > 0 && (next != owed_ || !sameAnswers)) {
    // The owed replies: each burst that comes until their time is one of
    // them (or more), and is dropped. Only then does the next request go
    // out, so that no more than one request is ever unanswered: a second
    // answer that comes with a reply cannot be taken for an owed one.
    const int gap = std::max(readIntervalMs_, 50);
    while (owedReplies_ > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(owedUntil_ - Now()).count();
      if (left <= 0) break;
      const auto status = port_.ReadUntil(scratch_, kFrameBufferSize, static_cast<int>(std::min<long long>(left, 1 << 30)),
                                          gap, [&](std::span<const uint8_t> r) { return ReplyFrameEnd(r, owedProtocol_) != 0; });
      if (status == platform::ReadStatus::TimedOut || status == platform::ReadStatus::Failed) break;
      dropped_ += scratch_.size();
      // A burst holds one owed reply at least, more when several came at once.
      const int before = owedReplies_;
      CountOwedAmong(scratch_);
      if (owedReplies_ == before) --owedReplies_;
    }
    owedReplies_ = 0;
  }
  // What is waiting on the line now: a late reply (which, for a retry of
  // the owed request, counts as one of the owed ones) or stray bytes.
  scratch_.clear();
  uint8_t chunk[256];
  for (;;) {
    const std::ptrdiff_t n = port_.Read(chunk, sizeof chunk, 0);
    if (n <= 0 || scratch_.size() >= kFrameBufferSize) break;
    scratch_.insert(scratch_.end(), chunk, chunk + n);
  }
  dropped_ += scratch_.size();
  CountOwedAmong(scratch_);
}

void CDriveLink::CountOwedAmong(std::span<const uint8_t> bytes) {
  while (owedReplies_ > 0) {
    const std::size_t end = ReplyFrameEnd(bytes, owedProtocol_);
    if (end == 0) break;
    const CheckedFrame f = CheckFrame(bytes.first(end), owedProtocol_);
    if (f.ok() && CheckAnswer(std::span<const uint8_t>(f.bytes.data(), f.payloadLen), owed_) == AnswerFault::None)
      --owedReplies_;
    bytes = bytes.subspan(end);
  }
}

bool CDriveLink::SendRequest(const RequestPayload& payload, uint8_t protocol) {
  if (!port_.IsOpen()) return false;
  // Only what came in goes: the bytes of a request written just before (a
  // broadcast, which waits for no reply) may still be on their way out.
  port_.Purge(true, false);
  return protocol == kProtocolAscii ? SendAscii(payload) : SendRtu(payload);
}

LinkStatus CDriveLink::Conclude(const RequestPayload& payload, const SerialReply& r, bool cut) {
  LinkStatus status = StatusOf(r.code);
  switch (r.code) {
    case rc::kOk:
      if (CheckAnswer(std::span<const uint8_t>(r.frame.bytes.data(), r.frame.payloadLen), payload) == AnswerFault::None)
        --owedReplies_;
      else
        status = LinkStatus::WrongReply;  // the reply of its own may still come
      break;
    case rc::kNoReply:
      break;  // it may still come
    case rc::kCheckError:
      if (!cut) --owedReplies_;  // a reply came, spoilt
      break;
    default:
      ForgetOwed();  // the port failed
      break;
  }
  owedReplies_ = std::max(owedReplies_, 0);
  // A second answer that came with the reply (dropped) is one owed less.
  CountOwedAmong(trailing_);
  return status;
}

LinkReply CDriveLink::Transact(const RequestPayload& payload, uint8_t protocol, const ReplyWait& wait) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  LinkReply out;
  out.request = FramedRequest(payload, protocol);
  ReplyWait w = wait;
  if (w.lateMs <= 0) w.lateMs = std::max(wait.totalMs, 0);
  if (adjust_) w = adjust_(w);
  if (!port_.IsOpen()) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  Settle(payload, false);
  if (!SendRequest(payload, protocol)) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  Owe(payload, protocol);
  bool cut = false;
  SerialReply r = Receive(protocol, w, &cut);
  out.status = Conclude(payload, r, cut);
  if (owedReplies_ > 0) owedUntil_ = Now() + std::chrono::milliseconds(std::max(w.lateMs, 0));
  out.decoded = out.status == LinkStatus::Ok;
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
  Settle(payload, false);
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
  LinkReply out;
  if (request.protocol != kProtocolAscii && request.protocol != kProtocolRtu) {
    out.status = LinkStatus::SendFailed;  // no serial frame for this protocol
    return out;
  }
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  const RequestPayload payload = PayloadOf(request);
  out.request = FramedRequest(payload, request.protocol);
  const auto now = Now();
  if (owedReplies_ > 0 && now >= owedUntil_) owedReplies_ = 0;
  const bool due = owedReplies_ > 0 && owed_ == payload && owedProtocol_ == request.protocol && now < streamDue_;
  if (!due) {
    if (!port_.IsOpen()) {
      out.status = LinkStatus::SendFailed;
      return out;
    }
    // A poll repeats one request: a late reply to it is as good a sample
    // of the same registers, so an earlier poll's is not waited for.
    Settle(payload, true);
    if (!SendRequest(payload, request.protocol)) {
      out.status = LinkStatus::SendFailed;
      return out;
    }
    Owe(payload, request.protocol);
    ReplyWait answer = ExchangeWait(request);
    answer.lateMs = answer.totalMs;
    if (adjust_) answer = adjust_(answer);
    // The polls only listen while the reply is due; after that it is late,
    // and another request still waits for it (and drops it) first.
    streamDue_ = now + std::chrono::milliseconds(std::max(answer.totalMs, 0));
    owedUntil_ = streamDue_ + std::chrono::milliseconds(std::max(answer.lateMs, 0));
  }
  ReplyWait wait;
  wait.firstByteMs = std::max(waitMs, 0);
  wait.totalMs = wait.firstByteMs;
  if (adjust_) wait = adjust_(wait);
  bool cut = false;
  SerialReply r = Receive(request.protocol, wait, &cut);
  // Nothing yet, a reply cut after its overrun, or one that answers
  // another request: the request stays due.
  out.status = Conclude(payload, r, cut);
  out.decoded = out.status == LinkStatus::Ok;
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
