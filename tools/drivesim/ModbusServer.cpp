// Framing, faults and exception rules of the simulated drives' Modbus
// server; the functions themselves are in ModbusFunctions.cpp.
#include "drivesim/ModbusServer.h"

#include "comm/core/ModbusFrame.h"
#include "drivesim/Behaviour.h"
#include "drivesim/RegisterSpace.h"
#include "drivesim/Scope.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace drivesim::detail {

namespace {

void ConsumeFault(Fault& f) {
  // A positive count is used up one request at a time, and at zero the whole fault is reset, so
  // its mode returns to none. A negative count is never decremented, so that fault stays until it
  // is replaced.
  if (f.count > 0 && --f.count == 0) f = Fault{};
}

}  // namespace

bool ModbusServer::Unframe(const uint8_t* frame, std::size_t len, Framing framing, std::vector<uint8_t>& payload) {
  if (!frame || len > kFrameBufferSize) return false;
  if (framing == Framing::Rtu) {
    if (!RtuFrameChecks(frame, len)) return false;
    payload.assign(frame, frame + len - 2);
    return true;
  }
  // The drive reads hex digits of either case in a request.
  std::string text(reinterpret_cast<const char*>(frame), len);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return DecodeAsciiFrame(text.data(), text.size(), payload) == AsciiDecode::Ok;
}

Reply ModbusServer::Frame(Processed processed, Framing framing) {
  Reply reply;
  if (framing == Framing::Rtu) {
    reply.bytes = AppendRtuCrc(processed.payload.data(), processed.payload.size());
  } else {
    auto text = EncodeAsciiFrame(processed.payload.data(), processed.payload.size());
    reply.bytes.assign(text.begin(), text.end());
  }
  reply.delayMs = processed.delayMs;
  switch (processed.lineFault) {
    case FaultMode::BadCheck:
      if (framing == Framing::Rtu) {
        // Inverting the last CRC byte changes all eight of its bits, so the check cannot match the
        // payload.
        reply.bytes.back() ^= 0xFF;
      } else {
        // The two LRC digits, before CR LF, become the LRC plus one.
        const std::size_t at = reply.bytes.size() - 4;
        const uint8_t lrc = static_cast<uint8_t>(*HexDigit(static_cast<char>(reply.bytes[at])) << 4 |
                                                 *HexDigit(static_cast<char>(reply.bytes[at + 1])));
        char digits[2];
        // The cast wraps the sum, so an LRC of 0xFF becomes 0x00 and still differs from the right
        // one.
        PutHexByte(digits, static_cast<uint8_t>(lrc + 1));
        reply.bytes[at] = static_cast<uint8_t>(digits[0]);
        reply.bytes[at + 1] = static_cast<uint8_t>(digits[1]);
      }
      break;
    case FaultMode::Truncated:
      // Keeps the first half, 4 bytes of an 8-byte reply, but at least one byte so that truncation
      // never turns into silence.
      reply.bytes.resize(std::max<std::size_t>(1, reply.bytes.size() / 2));
      break;
    case FaultMode::Garbage: {
      static constexpr uint8_t kNoise[] = {0x00, 0xFF, 0x5A};
      reply.bytes.insert(reply.bytes.begin(), std::begin(kNoise), std::end(kNoise));
      break;
    }
    case FaultMode::SplitDelivery:
      reply.splitAt = reply.bytes.size() / 2;
      reply.splitGapMs = processed.splitGapMs;
      break;
    default:
      break;
  }
  return reply;
}

std::optional<ModbusServer::Processed> ModbusServer::Handle(const uint8_t* p, std::size_t n) {
  // Counted before any check, so requests that are too short or meant for another station count
  // too.
  ++requests_;
  return Process(p, n);
}

uint16_t ModbusServer::Word(uint16_t address) const {
  if (auto shown = behaviour_.Shown(address)) return *shown;
  if (auto streamed = scope_.StreamRegister(address)) return *streamed;
  return regs_[address];
}

void ModbusServer::SetFault(const Fault& f) {
  fault_ = f;
  // Only a count of zero clears the fault here; a negative one is kept and lasts, unlike in
  // SetCaptureFault, which drops it.
  if (fault_.count == 0) fault_ = Fault{};
}

void ModbusServer::SetRegisterException(uint16_t first, uint16_t last, uint8_t code, Drive::RequestKind on) {
  // Bounds are put in order before the comparison below, so a reversed pair replaces or removes
  // the same rule. Code 0 only removes.
  if (last < first) std::swap(first, last);
  std::erase_if(rules_, [&](const Rule& r) { return r.first == first && r.last == last && r.on == on; });
  if (code != 0) rules_.push_back({first, last, code, on});
}

void ModbusServer::SetCaptureFault(CaptureRequest on, const Fault& fault) {
  Fault& f = captureFaults_[static_cast<std::size_t>(on)];
  f = fault;
  if (f.count <= 0 || f.mode == FaultMode::None) f = Fault{};
}

uint8_t ModbusServer::RuleFor(uint32_t first, uint32_t count, Drive::RequestKind kind) const {
  // The request covers first up to but not including first + count, while a rule includes both
  // ends: 10 registers from 100 meet a rule on 109-120 but not one on 110-120. The 32-bit sum does
  // not wrap at the top of the address space. Where rules overlap, the one added earliest decides.
  for (const auto& r : rules_)
    if ((r.on == Drive::RequestKind::Any || r.on == kind) && r.first < first + count && r.last >= first) return r.code;
  return 0;
}

// The fault a request gets: one aimed at its kind of capture request, or
// the drive-wide one.
Fault& ModbusServer::FaultFor(const uint8_t* p, std::size_t n) {
  // An active capture fault wins over the drive-wide one. The result is a reference because
  // Process counts down the very fault that it applied.
  if (auto kind = scope_.RequestOf(p, n)) {
    Fault& f = captureFaults_[static_cast<std::size_t>(*kind)];
    if (f.count > 0 && f.mode != FaultMode::None) return f;
  }
  return fault_;
}

std::vector<uint8_t> ModbusServer::ExceptionPayload(uint8_t function, uint8_t code) const {
  std::vector<uint8_t> p{station_, static_cast<uint8_t>(function | kExceptionFlag), code};
  // This model puts the code in byte 3 as well; byte 2 repeats it.
  if (regs_.Is200()) p.push_back(code);
  return p;
}

// Executes a request payload; nullopt when the drive stays silent.
std::optional<ModbusServer::Processed> ModbusServer::Process(const uint8_t* p, std::size_t n) {
  if (n < 2) return std::nullopt;
  const uint8_t st = p[0];
  const bool broadcast = st == 0;
  if (!broadcast && st != station_) return std::nullopt;
  scope_.Update();
  Fault& fault = broadcast ? fault_ : FaultFor(p, n);
  const FaultMode mode = fault.mode;
  // This fault and the exception below return before Execute, so the request changes no registers
  // through it. With the other modes the request is carried out and only its reply suffers.
  if (!broadcast && mode == FaultMode::NoAnswer) {
    ConsumeFault(fault);
    return std::nullopt;
  }
  if (!broadcast && mode == FaultMode::Exception) {
    Processed out;
    out.payload = ExceptionPayload(p[1], fault.exceptionCode);
    ConsumeFault(fault);
    return out;
  }
  Outcome o = Execute(p, n, broadcast);
  // A broadcast leaves before the fault is consumed, so the count is kept for requests that get a
  // reply.
  if (broadcast) return std::nullopt;
  Processed out;
  out.payload = o.exception ? ExceptionPayload(p[1], o.exception) : std::move(o.payload);
  switch (mode) {
    case FaultMode::None:
      return out;
    case FaultMode::Delay:
      out.delayMs = std::max(0, fault.delayMs);
      break;
    case FaultMode::ShortFrame:
      // Shortened before framing, so Frame computes a matching check over the remaining bytes and
      // the error shows only in the payload length.
      out.payload.pop_back();
      break;
    case FaultMode::WrongFunction:
      // Drops the exception flag and moves to the next function code within 1-127, which always
      // differs from the original: 0x03 becomes 0x04, 0x83 also 0x04, and 0x7F wraps to 0x01.
      out.payload[1] = static_cast<uint8_t>((out.payload[1] & 0x7F) % 0x7F + 1);
      break;
    case FaultMode::SplitDelivery:
      out.splitGapMs = fault.delayMs > 0 ? fault.delayMs : 30;
      out.lineFault = mode;
      break;
    default:
      // These modes damage the framed bytes, which do not exist yet, so the mode is passed on for
      // Frame to apply.
      out.lineFault = mode;
      break;
  }
  ConsumeFault(fault);
  return out;
}

}  // namespace drivesim::detail
