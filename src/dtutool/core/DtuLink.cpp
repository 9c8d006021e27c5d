/*
 * Sends request frames over one serial port and judges the replies, retrying a failed exchange.
 * The free functions at the end fill an Exchange with a frame, waits and two reply tests, and
 * Transact runs it through Attempt until one attempt succeeds or the attempts run out. The private
 * helpers expect io_ to be held already; std::mutex is not recursive, so they must not call a
 * public method that locks it. The port has to be opened beforehand, since Attempt does not open
 * it.
 */
#include "dtutool/core/DtuLink.h"

#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuMessages.h"

#include <cerrno>
#include <chrono>
#include <optional>

CDtuLink g_DtuLink;

namespace {

const platform::SerialSettings kPortSettings{9600, 8, platform::Parity::None, 1};

}  // namespace

std::string CDtuLink::DevicePath(const QString& portName) {
  const std::string name = portName.toStdString();
  if (name.find('/') != std::string::npos) return name;
  return "/dev/" + name;
}

bool CDtuLink::OpenLocked(const QString& portName, bool applySettings) {
  port_.Close();
  if (portName.isEmpty()) {
    lastOpenErrno_ = ENOENT;
    return false;
  }
  if (!port_.Open(DevicePath(portName))) {
    // 0 stands for a successful open in lastOpenErrno_, so a failure without an errno is stored as
    // EIO.
    lastOpenErrno_ = port_.LastErrno() ? port_.LastErrno() : EIO;
    return false;
  }
  if (applySettings && !ApplyLocked()) {
    lastOpenErrno_ = port_.LastErrno() ? port_.LastErrno() : EIO;
    return false;
  }
  lastOpenErrno_ = 0;
  return true;
}

bool CDtuLink::ApplyLocked() {
  if (!port_.IsOpen()) return false;
  return port_.Configure(kPortSettings);
}

bool CDtuLink::Open(const QString& portName) {
  std::lock_guard lock(io_);
  return OpenLocked(portName, true);
}

bool CDtuLink::OpenRaw(const QString& portName) {
  std::lock_guard lock(io_);
  return OpenLocked(portName, false);
}

bool CDtuLink::ApplyPortSettings() {
  std::lock_guard lock(io_);
  return ApplyLocked();
}

int CDtuLink::OpenAndReport(const QString& portName) {
  if (Open(portName)) return dtu::kOk;
  // Open has released io_ by now, so LastOpenErrno can take it again; holding the lock across both
  // calls would deadlock.
  const int err = LastOpenErrno();
  if (IsMissingDevice(err))
    dtu::text::Say(dtu::text::PortMissing());
  else if (err == EBUSY)
    dtu::text::Say(dtu::text::PortBusy());
  else
    dtu::text::Say(dtu::text::PortInitFailed());
  g_DtuConnected = 0;
  return dtu::kOpenFailed;
}

void CDtuLink::Close() {
  std::lock_guard lock(io_);
  port_.Close();
}

bool CDtuLink::IsOpen() const {
  std::lock_guard lock(io_);
  return port_.IsOpen();
}

int CDtuLink::LastOpenErrno() const {
  std::lock_guard lock(io_);
  return lastOpenErrno_;
}

bool CDtuLink::IsMissingDevice(int openErrno) {
  // ENOTDIR counts too: a part of the path before the last name is no directory, so no device can
  // be there.
  return openErrno == ENOENT || openErrno == ENODEV || openErrno == ENXIO || openErrno == ENOTDIR;
}

std::vector<int> CDtuLink::LastAttemptCodes() const {
  std::lock_guard lock(io_);
  return attemptCodes_;
}

int CDtuLink::Attempt(const Exchange& ex, std::vector<uint8_t>& reply) {
  reply.clear();
  if (!port_.IsOpen()) return dtu::kPortClosed;
  // Whatever is left of an earlier reply goes before the request is sent;
  // nothing still on its way out is thrown away.
  port_.Purge(true, false);
  if (!port_.Write(ex.request, kWriteTimeoutMs)) return dtu::kSendFailed;

  // The reply may take the settle time between its bytes and the settle time
  // plus the read allowance in all after its first byte.
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> first;
  const auto limit = std::chrono::milliseconds(ex.timing.settleMs + kReadAllowanceMs);
  // Ends the read on a good reply or once time is up, so true does not prove the reply good;
  // ex.check judges the bytes afterwards. The clock starts at the first call that finds the reply
  // unfinished. Handshake at 9600 baud: 200 + 1500 = 1700 ms from then.
  auto complete = [&](std::span<const uint8_t> bytes) {
    if (ex.complete && ex.complete(bytes)) return true;
    const auto now = Clock::now();
    if (!first) first = now;
    return now - *first > limit;
  };
  const platform::ReadStatus status =
      port_.ReadUntil(reply, dtu::kMaxReply + 1, ex.timing.waitMs, ex.timing.settleMs, complete);
  int code = dtu::kOk;
  switch (status) {
    // Returns at once, past the replacement by replyFailureCode, so that a silent handshake still
    // gives kNoAnswer, the one code ReportHandshakeResult shows a message for.
    case platform::ReadStatus::TimedOut: return dtu::kNoAnswer;
    case platform::ReadStatus::Failed:
    case platform::ReadStatus::Interrupted: code = dtu::kReadFailed; break;  // nothing here interrupts
    case platform::ReadStatus::Full: code = dtu::kOverflow; break;
    case platform::ReadStatus::Complete:
    case platform::ReadStatus::Incomplete: code = ex.check ? ex.check(reply) : dtu::kOk; break;
  }
  if (code != dtu::kOk && ex.replyFailureCode != 0) code = ex.replyFailureCode;
  return code;
}

void CDtuLink::SetTimingAdjust(TimingAdjust adjust) {
  std::lock_guard lock(io_);
  adjust_ = std::move(adjust);
}

dtu::Reply CDtuLink::Transact(const Exchange& exchange, const std::atomic<bool>* stop) {
  std::lock_guard lock(io_);
  Exchange ex = exchange;
  dtu::Reply r;
  attemptCodes_.clear();
  for (int i = 0; i < kAttempts; ++i) {
    // Tested only between attempts: a read already under way runs to its end.
    if (stop && stop->load()) break;
    // The hook gets the caller's timing each time, not the last adjusted one, so changes do not
    // add up over the attempts. It runs with io_ held and must not call the link's locking
    // methods.
    if (adjust_) ex.timing = adjust_(exchange.timing, i);
    r.code = Attempt(ex, r.bytes);
    attemptCodes_.push_back(r.code);
    if (r.code == dtu::kOk) break;
  }
  return r;
}

// --- Transactions --------------------------------------------------------------

dtu::Reply DtuHandshake(CDtuLink& link, const std::atomic<bool>* stop) {
  CDtuLink::Exchange ex;
  ex.request = dtu::HandshakeFrame();
  ex.timing = dtu::TimingFor(dtu::Transaction::Handshake, g_DtuBaudRate.load());
  const std::vector<uint8_t> request = ex.request;
  ex.complete = [request](std::span<const uint8_t> b) { return dtu::IsHandshakeComplete(b, request); };
  ex.check = [request](std::span<const uint8_t> b) { return dtu::CheckHandshakeReply(b, request); };
  ex.replyFailureCode = dtu::kSendFailed;
  return link.Transact(ex, stop);
}

void ReportHandshakeResult(int code) {
  if (code == dtu::kNoAnswer) dtu::text::Say(dtu::text::Timeout());
}

dtu::Reply DtuReadParameters(CDtuLink& link) {
  CDtuLink::Exchange ex;
  ex.request = dtu::ReadParametersFrame(g_DtuModel.load());
  ex.timing = dtu::TimingFor(dtu::Transaction::ReadParameters, g_DtuBaudRate.load());
  ex.complete = [](std::span<const uint8_t> b) { return dtu::IsReadReplyComplete(b); };
  ex.check = [](std::span<const uint8_t> b) { return dtu::CheckReadReply(b); };
  return link.Transact(ex);
}

dtu::Reply DtuSendCommand(CDtuLink& link, int selector, int len, const uint8_t* data) {
  CDtuLink::Exchange ex;
  std::array<uint8_t, 3> echo{};
  // A negative length becomes 0 instead of wrapping to a huge size_t; both frames that carry data
  // refuse 0 bytes.
  const std::size_t n = len > 0 ? static_cast<std::size_t>(len) : 0;
  std::optional<std::vector<uint8_t>> frame;
  switch (selector) {
    case dtu::kCmdReboot:
      frame = dtu::RebootFrame();
      echo = dtu::RebootEcho();
      break;
    case dtu::kCmdSetPassword:
      if (data) frame = dtu::SetPasswordFrame(std::span<const uint8_t>(data, n));
      echo = dtu::SetPasswordEcho();
      break;
    case dtu::kCmdWriteParameters: {
      // Read once, so that the frame and the expected echo name the same model even if g_DtuModel
      // changes meanwhile.
      const uint8_t model = g_DtuModel.load();
      if (data) frame = dtu::WriteParametersFrame(model, std::span<const uint8_t>(data, n));
      echo = dtu::WriteParametersEcho(model);
      break;
    }
    default: break;
  }
  // An unknown selector, null data or a refused length ends here. Transact is not run, so
  // LastAttemptCodes still holds the previous transaction's codes.
  if (!frame) return dtu::Reply{dtu::kSendFailed, {}};
  ex.request = std::move(*frame);
  ex.timing = dtu::TimingFor(dtu::Transaction::SendCommand, g_DtuBaudRate.load());
  // Any checked frame ends the read, even with the wrong echo; the check then reports kWrongEcho
  // and Transact tries again while attempts remain.
  ex.complete = [](std::span<const uint8_t> b) { return dtu::IsCommandReplyComplete(b); };
  ex.check = [echo](std::span<const uint8_t> b) { return dtu::CheckCommandReply(b, echo); };
  return link.Transact(ex);
}
