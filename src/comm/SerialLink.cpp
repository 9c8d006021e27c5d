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
  DoubtOpenTakes();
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
  DoubtOpenTakes();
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

void CDriveLink::LineBytes::Clear() {
  bytes.clear();
  runs.clear();
}

void CDriveLink::LineBytes::Append(const uint8_t* data, std::size_t n, TimePoint cameAfter) {
  if (n == 0) return;
  runs.emplace_back(bytes.size(), cameAfter);
  bytes.insert(bytes.end(), data, data + n);
}

void CDriveLink::LineBytes::DropFront(std::size_t n) {
  n = std::min(n, bytes.size());
  if (n == 0) return;
  const std::size_t size = bytes.size();
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  std::vector<std::pair<std::size_t, TimePoint>> kept;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::size_t next = i + 1 < runs.size() ? runs[i + 1].first : size;
    if (next <= n) continue;  // all of the run went
    kept.emplace_back(runs[i].first > n ? runs[i].first - n : 0, runs[i].second);
  }
  runs = std::move(kept);
}

Clock::time_point CDriveLink::LineBytes::CameAfter(std::size_t end) const {
  TimePoint after{};
  for (const auto& [first, cameAfter] : runs) {
    if (first >= end) break;
    after = cameAfter;
  }
  return after;
}

std::ptrdiff_t CDriveLink::NoteRead(std::ptrdiff_t n, std::size_t max, TimePoint before, TimePoint* cameAfter) {
  if (n > 0) lastByte_ = Clock::now();
  if (cameAfter) *cameAfter = drainedAt_;
  // A read that took all there was read the line empty: nothing read later
  // came before it began (before it ended, when nothing came at all). One
  // that filled the buffer may have left bytes queued.
  if (n == 0) drainedAt_ = Now();
  else if (n > 0 && static_cast<std::size_t>(n) < max) drainedAt_ = before;
  return n;
}

std::ptrdiff_t CDriveLink::ReadLine(uint8_t* buffer, std::size_t max, int timeoutMs, TimePoint* cameAfter) {
  const TimePoint before = Now();
  return NoteRead(port_.Read(buffer, max, std::max(timeoutMs, 0)), max, before, cameAfter);
}

std::ptrdiff_t CDriveLink::ReadLine(uint8_t* buffer, std::size_t max, Clock::time_point deadline,
                                    TimePoint* cameAfter) {
  const TimePoint before = Now();
  return NoteRead(port_.Read(buffer, max, deadline), max, before, cameAfter);
}

bool CDriveLink::SameForm(const RequestPayload& a, const RequestPayload& b) {
  if (a[0] != b[0] || a[1] != b[1]) return false;
  if (a[1] == kFnReadHolding) return FrameWord(&a[4]) == FrameWord(&b[4]);
  return a[1] == kFnScope || a == b;
}

bool CDriveLink::Repeats(const std::vector<uint8_t>& bytes, const Judging& judging,
                         const RequestPayload* payload) const {
  return std::any_of(seen_.begin(), seen_.end(), [&](const Seen& f) {
    const bool open = f.until > judging.sentAt || (f.next != 0 && f.next == judging.request);
    return open && f.bytes == bytes && !(payload && f.payload == *payload);
  });
}

void CDriveLink::NoteSeen(const std::vector<uint8_t>& bytes, std::optional<RequestPayload> payload, TimePoint until,
                          uint64_t next) {
  // Enough for the frames of a few requests: a copy comes soon after the
  // frame it repeats.
  constexpr std::size_t kSeenKept = 16;
  if (seen_.size() >= kSeenKept) seen_.erase(seen_.begin());
  seen_.push_back(Seen{bytes, payload, until, next});
}

CDriveLink::Candidate CDriveLink::Choose(const std::vector<Answer>& answers, const RequestPayload& request,
                                         uint8_t protocol, const Judging& judging) const {
  Candidate c;
  // A copy repeats a frame seen before it (in an open window, or just
  // before it): the answer is the last frame that repeats none. Where every
  // one repeats one, the last is taken, once its window is over.
  const auto repeats = [&](std::size_t i) {
    if (Repeats(answers[i].frame.bytes, judging, judging.stream ? nullptr : &request)) return true;
    for (std::size_t j = 0; j < i; ++j)
      if (answers[j].frame.bytes == answers[i].frame.bytes) return true;
    return false;
  };
  c.index = answers.size() - 1;
  c.suspect = true;
  for (std::size_t i = answers.size(); i-- > 0;) {
    if (repeats(i)) continue;
    c.index = i;
    c.suspect = false;
    break;
  }
  // A reply remembered past its horizon comes before the answer, in the
  // order of the requests: the frames before the one chosen pay the first
  // ones; the next one it may be itself.
  std::size_t before = c.index;
  for (const OwedReply& o : owed_) {
    if (!o.expired || o.id == judging.claim || o.protocol != protocol || !SameForm(o.payload, request)) continue;
    if (before > 0) {
      --before;
      continue;
    }
    // Of the same registers, the value is the request's own either way;
    // of others, it is listened on. Taken, it pays both: nothing on the line
    // tells a reply later than the horizon from a lost one followed by a
    // prompt answer, and the horizon is the bound a drive is expected to
    // keep.
    c.remembered = o.id;
    if (o.payload != request) c.suspect = true;
    break;
  }
  return c;
}

SerialReply CDriveLink::Receive(uint8_t protocol, const ReplyWait& wait, const RequestPayload* request, bool* cut,
                                const Judging* judging) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  SerialReply out;
  rx_.Clear();
  takenBegin_ = takenEnd_ = 0;
  chosen_ = Candidate{};
  if (cut) *cut = false;
  if (!port_.IsOpen()) {
    out.code = rc::kPortClosed;
    return out;
  }
  if (!request) judging = nullptr;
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
  // A suspect answer is listened on to the end of the request's window,
  // never past what the receive may take.
  const TimePoint listenEnd = judging ? std::min(judging->windowEnd, overrun) : TimePoint{};
  // A reply under way that stops before it is complete is given up after
  // this silence, the line's own however short the wait.
  const int gap = wait.gapMs > 0 ? wait.gapMs : std::max(readIntervalMs_, 50);
  const auto msLeft = [](auto from, auto to) {
    return static_cast<int>(std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(to - from).count(), 0, 1 << 30));
  };
  std::vector<Answer> answers;  // whole frames that answer the request, in the order they came
  FrameSearch search;
  std::size_t from = 0;
  bool begun = false;      // a frame that may be the reply has begun
  bool anything = false;   // bytes came
  bool wasCut = false;
  bool drained = false;    // the line read once more at the end of the window
  CheckedFrame other;      // a whole frame that answers another request
  uint8_t chunk[512];
  for (;;) {
    if (!answers.empty() && (!judging || !chosen_.suspect)) break;
    const bool listening = !answers.empty();
    const auto end = listening ? listenEnd : deadline;
    const auto now = Now();
    int timeout = 0;
    if (now < end) {
      timeout = msLeft(now, end);
      if (!listening && !begun) {
        const int firstLeft = msLeft(Clock::now(), lineStart + std::chrono::milliseconds(first));
        if (firstLeft <= 0) break;
        timeout = std::min(timeout, firstLeft);
      }
    } else if (listening && !drained) {
      // What came within the window and is not read yet counts too,
      // however late a busy machine got here.
      drained = true;
    } else {
      if (!search.underWay) break;
      if (now >= overrun) {
        wasCut = !listening;
        break;
      }
      const int quiet = msLeft(Clock::now(), lastByte_ + std::chrono::milliseconds(gap));
      if (quiet <= 0) break;
      timeout = std::min(quiet, msLeft(now, overrun));
    }
    TimePoint cameAfter{};
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, timeout, &cameAfter);
    if (n == platform::SerialPort::kInterrupted) {
      // Leaving: what came of the reply is dropped; the reply stays owed.
      dropped_ += rx_.bytes.size();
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
    // that keeps sending fills no buffer (never an answer found).
    const std::size_t loose = answers.empty() ? from : std::min(from, answers.front().begin);
    if (rx_.bytes.size() + static_cast<std::size_t>(n) > kFrameBufferSize && loose > 0) {
      dropped_ += loose;
      rx_.DropFront(loose);
      from -= loose;
      for (Answer& a : answers) {
        a.begin -= loose;
        a.end -= loose;
      }
    }
    rx_.Append(chunk, static_cast<std::size_t>(n), cameAfter);
    const TimePoint readAt = Now();
    search = FindAnswer(rx_.bytes, protocol, request, from);
    while (search.found) {
      from = search.end;
      answers.push_back(Answer{search.begin, search.end, std::move(search.frame), readAt});
      if (!judging) break;  // the first frame is taken
      search = FindAnswer(rx_.bytes, protocol, request, from);
    }
    if (!search.found) from = std::max(from, search.settled);
    if (!other.ok() && search.other.ok()) other = search.other;
    if (search.underWay || other.ok()) begun = true;
    if (judging && !answers.empty()) chosen_ = Choose(answers, *request, protocol, *judging);
    if (rx_.bytes.size() > kFrameBufferSize) {
      // Nothing settles: more than any frame, kept from a start that never
      // ends. The oldest bytes go, and answers among them.
      const std::size_t extra = rx_.bytes.size() - kFrameBufferSize;
      dropped_ += extra;
      rx_.DropFront(extra);
      from = from > extra ? from - extra : 0;
      std::erase_if(answers, [extra](const Answer& a) { return a.begin < extra; });
      for (Answer& a : answers) {
        a.begin -= extra;
        a.end -= extra;
      }
      if (judging && !answers.empty()) chosen_ = Choose(answers, *request, protocol, *judging);
    }
  }
  if (cut) *cut = wasCut;
  out.cut = wasCut;
  if (!answers.empty()) {
    // The bytes around the reply (noise, copies, frames of other
    // requests) belong to no reply of this request; the caller accounts
    // for them.
    Answer& a = answers[judging ? chosen_.index : 0];
    takenBegin_ = a.begin;
    takenEnd_ = a.end;
    takenReadAt_ = a.readAt;
    dropped_ += rx_.bytes.size() - (a.end - a.begin);
    out.frame = std::move(a.frame);
    out.code = rc::kOk;
    return out;
  }
  dropped_ += rx_.bytes.size();
  if (other.ok()) {
    out.frame = std::move(other);
    out.code = rc::kOk;
    out.answersOther = true;
    return out;
  }
  if (!anything) {
    out.code = rc::kNoReply;
    return out;
  }
  out.frame = CheckFrame(rx_.bytes, protocol);
  if (out.frame.ok()) {
    // A frame that passes its check and is shorter than its function code
    // and byte count say: a reply of another form.
    out.code = rc::kOk;
    out.answersOther = true;
    return out;
  }
  // Bytes to the end and no frame: a line that does not fall silent.
  const bool busy = Clock::now() - lastByte_ < Silence() + std::chrono::milliseconds(1) && !wasCut;
  out.code = busy && !search.underWay ? rc::kLineError : rc::kCheckError;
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

void CDriveLink::DoubtOpenTakes() {
  const auto now = Now();
  for (Take& t : takes_)
    if (t.watchEnd > now) t.doubted = true;
  seen_.clear();
}

void CDriveLink::ExpireOwed() {
  // Replies come in the order of their requests: a reply later than the
  // horizon pays the oldest remembered first, so the oldest are kept. A
  // few cover an operation's tries; a drive silent for long leaves no more
  // than these to be paid (each costs a window's listening at most).
  constexpr std::size_t kRemembered = 8;
  const auto now = Now();
  std::size_t remembered = 0;
  for (auto it = owed_.begin(); it != owed_.end();) {
    if (!it->expired && it->until <= now) {
      if (remembered >= kRemembered) {
        it = owed_.erase(it);
        continue;
      }
      it->expired = true;
    }
    if (it->expired) ++remembered;
    ++it;
  }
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
    if (o.id == id) return o.expired ? nullptr : &o;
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

void CDriveLink::Account(const LineBytes& line, std::size_t& from, std::size_t limit, uint64_t except, TimePoint until,
                         uint64_t next, bool* underWay) {
  const auto bytes = std::span<const uint8_t>(line.bytes).first(std::min(limit, line.bytes.size()));
  if (underWay) *underWay = false;
  // The forms a frame may answer: of the replies owed, and of the replies
  // taken that such a frame could still be in doubt of.
  std::vector<std::pair<RequestPayload, uint8_t>> forms;
  const auto add = [&forms](const RequestPayload& payload, uint8_t protocol) {
    for (const auto& [p, q] : forms)
      if (q == protocol && p == payload) return;
    forms.emplace_back(payload, protocol);
  };
  for (const OwedReply& o : owed_)
    if (o.id != except) add(o.payload, o.protocol);
  const TimePoint oldest = line.runs.empty() ? Now() : line.runs.front().second;
  for (const Take& t : takes_)
    if (t.watchEnd > oldest) add(t.payload, t.protocol);
  while (from < bytes.size()) {
    // The first whole frame among the bytes that answers any of them.
    std::optional<FrameSearch> first;
    uint8_t protocol = kProtocolRtu;
    std::size_t settled = bytes.size();
    for (const auto& [payload, p] : forms) {
      FrameSearch f = FindAnswer(bytes, p, &payload, from);
      settled = std::min(settled, f.settled);
      if (underWay && f.underWay) *underWay = true;
      if (f.found && (!first || f.begin < first->begin)) {
        first = std::move(f);
        protocol = p;
      }
    }
    if (!first) {
      from = std::max(from, settled);
      return;
    }
    // It pays the oldest claim it answers (replies of one form cannot be
    // told apart: the one that came pays the first owed), or is a surplus.
    const std::span<const uint8_t> reply(first->frame.bytes.data(), first->frame.payloadLen);
    const OwedReply* paid = nullptr;
    for (const OwedReply& o : owed_) {
      if (o.id == except || o.protocol != protocol || CheckAnswer(reply, o.payload) != AnswerFault::None) continue;
      paid = &o;
      break;
    }
    std::optional<RequestPayload> owner;
    if (paid) {
      owner = paid->payload;
      Pay(paid->id);
    } else {
      // A copy stands for the frame it repeats, of the same request.
      const auto copied = std::find_if(seen_.rbegin(), seen_.rend(),
                                       [&](const Seen& f) { return f.bytes == first->frame.bytes; });
      if (copied != seen_.rend()) owner = copied->payload;
      Surplus(first->frame, protocol, line.CameAfter(first->end));
    }
    NoteSeen(first->frame.bytes, owner, until, next);
    from = first->end;
  }
}

void CDriveLink::Surplus(const CheckedFrame& frame, uint8_t protocol, TimePoint cameAfter) {
  const std::span<const uint8_t> reply(frame.bytes.data(), frame.payloadLen);
  std::vector<uint64_t> chains, copied;
  for (const Take& t : takes_) {
    if (t.protocol != protocol || t.watchEnd <= cameAfter || CheckAnswer(reply, t.payload) != AnswerFault::None)
      continue;
    chains.push_back(t.chain);
    if (t.bytes == frame.bytes) copied.push_back(t.chain);
  }
  for (Take& t : takes_)
    if (std::find(chains.begin(), chains.end(), t.chain) != chains.end() &&
        std::find(copied.begin(), copied.end(), t.chain) == copied.end())
      t.doubted = true;
}

uint64_t CDriveLink::Watch(const RequestPayload& payload, uint8_t protocol, const std::vector<uint8_t>& bytes,
                           TimePoint sentAt, TimePoint watchEnd) {
  // Enough for a capture's readout and the IO trace's reads at once, each
  // confirmed as it ends.
  constexpr std::size_t kTakesKept = 256;
  Take t{nextTakeId_++, payload, protocol, bytes, sentAt, watchEnd, 0, false};
  t.chain = t.id;
  // Taken while the window of a reply of its form was open: that reply's
  // own answer could be this one.
  for (auto it = takes_.rbegin(); it != takes_.rend(); ++it)
    if (it->protocol == protocol && SameForm(it->payload, payload) && it->watchEnd > sentAt) {
      t.chain = it->chain;
      break;
    }
  if (takes_.size() >= kTakesKept) takes_.erase(takes_.begin());
  takes_.push_back(std::move(t));
  return takes_.back().id;
}

CDriveLink::Settled CDriveLink::Settle(const RequestPayload& next, uint8_t protocol, int quietBoundMs, int windowMs) {
  clearAt_ = Clock::now();
  if (!port_.IsOpen()) return Settled::Quiet;
  ExpireOwed();
  scratch_.Clear();
  uint8_t chunk[512];
  std::size_t from = 0;
  const auto suspectUntil = [&] { return Now() + std::chrono::milliseconds(std::max(windowMs, 0)); };
  const auto keep = [&](const uint8_t* data, std::ptrdiff_t n, TimePoint cameAfter) {
    dropped_ += static_cast<uint64_t>(n);
    if (scratch_.bytes.size() > kFrameBufferSize) {
      // What can begin no answer any more goes, so that a line that
      // keeps sending fills nothing.
      scratch_.DropFront(std::min(from, scratch_.bytes.size()));
      if (scratch_.bytes.size() > kFrameBufferSize) scratch_.Clear();
      from = 0;
    }
    scratch_.Append(data, static_cast<std::size_t>(n), cameAfter);
    Account(scratch_, from, scratch_.bytes.size(), 0, suspectUntil(), 0);
  };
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
      if (!o.expired && MayAnswer(o, next, protocol)) until = std::max(until.value_or(o.until), o.until);
    return until;
  };
  for (auto until = awaitedUntil(); until; until = awaitedUntil()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Now()).count();
    if (left <= 0) {
      ExpireOwed();
      continue;
    }
    TimePoint cameAfter{};
    const std::ptrdiff_t n =
        ReadLine(chunk, sizeof chunk, static_cast<int>(std::min<long long>(left, 1 << 30)), &cameAfter);
    if (n == platform::SerialPort::kInterrupted) return Settled::Cut;  // the rest stays owed
    if (n < 0) {
      ForgetOwed();  // the port failed: the send reports it
      break;
    }
    if (n > 0) keep(chunk, n, cameAfter);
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
    TimePoint cameAfter{};
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, until, &cameAfter);
    if (n == platform::SerialPort::kInterrupted) return Settled::Cut;
    if (n < 0) return Settled::Quiet;  // the send reports the port's failure
    if (n == 0) {
      if (Clock::now() >= quietAt) return Settled::Quiet;
      continue;
    }
    if (scratch_.bytes.size() < 2 * kFrameBufferSize) keep(chunk, n, cameAfter);
    else dropped_ += static_cast<uint64_t>(n);
    if (Clock::now() >= bound) return Settled::Busy;
  }
}

bool CDriveLink::SendRequest(const RequestPayload& payload, uint8_t protocol) {
  if (!port_.IsOpen()) return false;
  // Settle has read the line empty up to now: a purge would find nothing
  // and cost a call on the way from the silence to the request.
  const bool sent = protocol == kProtocolAscii ? SendAscii(payload) : SendRtu(payload);
  if (sent) ++requests_;
  if (sent && sentHook_) sentHook_(payload, protocol);
  return sent;
}

LinkStatus CDriveLink::Conclude(const SerialReply& r, const RequestPayload& payload, uint8_t protocol,
                                const Judging& judging, TimePoint watchEnd, uint64_t* take) {
  *take = 0;
  LinkStatus status = StatusOf(r.code);
  const uint64_t id = judging.claim;
  const TimePoint until = judging.windowEnd;
  std::size_t from = 0;
  if (r.code == rc::kOk && !r.answersOther) {
    // A reply read only after its window (a busy machine reads late) is
    // suspect for the next request whatever its time.
    const uint64_t next = takenReadAt_ >= until ? judging.request + 1 : 0;
    // What came before the reply (late replies owed to earlier requests,
    // copies), the reply itself (its claim paid, and the reply remembered
    // past its horizon it may be), then what came after it.
    Account(rx_, from, takenBegin_, id, until, next);
    Pay(id);
    if (chosen_.remembered) Pay(chosen_.remembered);
    *take = Watch(payload, protocol, r.frame.bytes, judging.sentAt, watchEnd);
    NoteSeen(r.frame.bytes, payload, std::max(until, watchEnd), next);
    from = takenEnd_;
    Account(rx_, from, rx_.bytes.size(), 0, until, next);
    return status;
  }
  // Only a whole frame that answers the try ends its reply's claim.
  // Nothing, or bytes that make no such frame (a stray byte, a spoilt or
  // cut reply, a line that keeps sending), leave the reply owed as a lost
  // one is: it may still come, and is awaited before the next request goes
  // out.
  if (r.code == rc::kOk) status = LinkStatus::WrongReply;  // the reply of its own may still come
  else if (r.code != rc::kNoReply && r.code != rc::kLineError && r.code != rc::kCheckError) ForgetOwed();  // the port failed
  Account(rx_, from, rx_.bytes.size(), id, until, Now() >= until ? judging.request + 1 : 0);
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
  // The reply's window, as the caller gave it.
  const int windowMs = std::max(std::min(wait.totalMs, w.totalMs), 0);
  if (!port_.IsOpen()) {
    out.status = LinkStatus::SendFailed;
    return out;
  }
  switch (Settle(payload, protocol, w.totalMs, windowMs)) {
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
  const uint64_t id = Owe(payload, protocol, sentAt, Clock::time_point::max());
  if (!SendRequest(payload, protocol)) {
    Pay(id);
    out.status = LinkStatus::SendFailed;
    return out;
  }
  const auto tryEnd = Now() + std::chrono::milliseconds(std::max(w.totalMs, 0));
  const Judging judging{sentAt, sentAt + std::chrono::milliseconds(windowMs), id, requests_};
  bool cut = false;
  SerialReply r = Receive(protocol, w, &payload, &cut, &judging);
  record.ended = Clock::now();
  // Unanswered, the reply is owed for the horizon after this try: a time
  // of its own, which later requests do not move. A try that leaving cut
  // counts it from when the try would have ended: the drive may answer
  // until then.
  if (OwedReply* o = OwedOf(id))
    o->until = (r.interrupted ? std::max(Now(), tryEnd) : Now()) + std::chrono::milliseconds(std::max(w.lateMs, 0));
  out.interrupted = r.interrupted;
  if (r.interrupted) drive::DriveSequence::ReadAbandoned();
  out.status = Conclude(r, payload, protocol, judging, judging.windowEnd, &out.take);
  out.decoded = out.status == LinkStatus::Ok;
  out.frame = std::move(r.frame);
  Observe(record, out, id);
  return out;
}

TakeVerdict CDriveLink::Confirm(std::span<const uint64_t> takes) {
  platform::CheckExchangeThread("serial link confirm");
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  const ReadUnderWay read(*this, true);
  const auto known = [this](uint64_t id) -> Take* {
    for (Take& t : takes_)
      if (id != 0 && t.id == id) return &t;
    return nullptr;
  };
  const auto verdict = [&] {
    for (uint64_t id : takes)
      if (const Take* t = known(id); t && t->doubted) return TakeVerdict::Doubted;
    return TakeVerdict::Confirmed;
  };
  // The windows to listen out: of the replies asked about, and of every
  // reply of their chains (taken while one of theirs was open).
  std::vector<uint64_t> chains;
  for (uint64_t id : takes)
    if (const Take* t = known(id)) chains.push_back(t->chain);
  if (chains.empty() || !port_.IsOpen()) return verdict();
  TimePoint until{};
  for (const Take& t : takes_)
    if (std::find(chains.begin(), chains.end(), t.chain) != chains.end()) until = std::max(until, t.watchEnd);
  const auto overrun = until + std::chrono::milliseconds(OverrunMs(kProtocolAscii));
  const int gap = std::max(readIntervalMs_, 50);
  scratch_.Clear();
  std::size_t from = 0;
  bool drained = false, underWay = false;
  uint8_t chunk[512];
  for (;;) {
    const auto now = Now();
    int timeout = 0;
    if (now < until) {
      timeout = static_cast<int>(std::clamp<long long>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count(), 0, 1 << 30));
    } else if (drained) {
      // A frame begun within the windows is read to its end.
      if (!underWay || now >= overrun || Clock::now() >= lastByte_ + std::chrono::milliseconds(gap)) break;
      timeout = static_cast<int>(std::min(
          std::chrono::ceil<std::chrono::milliseconds>(lastByte_ + std::chrono::milliseconds(gap) - Clock::now()).count(),
          std::chrono::ceil<std::chrono::milliseconds>(overrun - now).count()));
    } else {
      drained = true;  // what came within them and is not read yet counts too
    }
    TimePoint cameAfter{};
    const std::ptrdiff_t n = ReadLine(chunk, sizeof chunk, timeout, &cameAfter);
    if (n == platform::SerialPort::kInterrupted) {
      drive::DriveSequence::ReadAbandoned();
      return TakeVerdict::Cut;
    }
    if (n < 0) {
      // The windows cannot be listened out on a port that failed.
      DoubtOpenTakes();
      return TakeVerdict::Doubted;
    }
    if (n == 0) continue;
    dropped_ += static_cast<uint64_t>(n);
    if (scratch_.bytes.size() + static_cast<std::size_t>(n) > 2 * kFrameBufferSize) {
      scratch_.DropFront(std::min(from, scratch_.bytes.size()));
      if (scratch_.bytes.size() > kFrameBufferSize) scratch_.Clear();
      from = 0;
    }
    scratch_.Append(chunk, static_cast<std::size_t>(n), cameAfter);
    Account(scratch_, from, scratch_.bytes.size(), 0, until, requests_ + 1, &underWay);
  }
  return verdict();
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

void CDriveLink::SetSentHook(std::function<void(const RequestPayload&, uint8_t)> hook) {
  std::lock_guard<platform::RecursiveTimedMutex> lock(mutex_);
  sentHook_ = std::move(hook);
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
  if (Settle(payload, protocol, QuietBoundMs(protocol), 0) != Settled::Quiet) return false;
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
  // The window of a poll's reply: the wait an exchange would give it (as
  // the caller's wait, not a test's longer one); it is owed for the horizon
  // after that.
  const ReplyWait asked = ExchangeWait(request);
  ReplyWait answer = asked;
  answer.lateMs = kOwedReplyHorizonMs;
  if (adjust_) answer = adjust_(answer);
  const auto window = std::chrono::milliseconds(std::max(std::min(asked.totalMs, answer.totalMs), 0));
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
    switch (Settle(payload, request.protocol, answer.totalMs, static_cast<int>(window.count()))) {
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
    // Counted from the request, not from the call: settling the line may
    // have awaited another reply for most of its time.
    streamOwed_ = Owe(payload, request.protocol, sentAt,
                      sentAt + std::chrono::milliseconds(std::max(answer.totalMs, 0) + std::max(answer.lateMs, 0)));
    if (!SendRequest(payload, request.protocol)) {
      Pay(streamOwed_);
      out.status = LinkStatus::SendFailed;
      return out;
    }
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
  // A suspect reply is listened on to the end of this poll's wait (as the
  // caller gave it).
  const Judging judging{sentAt, Now() + std::chrono::milliseconds(std::clamp(waitMs, 0, std::max(wait.totalMs, 0))), id,
                        requests_, true};
  SerialReply r = Receive(request.protocol, wait, &payload, &cut, &judging);
  record.ended = Clock::now();
  // Nothing yet, a reply cut after its overrun, or one that answers
  // another request (or leaving cut the wait): the request stays owed.
  out.interrupted = r.interrupted;
  if (r.interrupted) drive::DriveSequence::ReadAbandoned();
  out.status = Conclude(r, payload, request.protocol, judging, sentAt + window, &out.take);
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
