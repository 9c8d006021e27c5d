#include "comm/FrameCodec.h"

#include "comm/core/ModbusFrame.h"

namespace comm {

namespace {

CheckedFrame Failed(FrameStatus status, std::span<const uint8_t> raw) {
  CheckedFrame f;
  f.status = status;
  f.raw.assign(raw.begin(), raw.end());
  f.bytes = f.raw;
  return f;
}

}  // namespace

CheckedFrame CheckFrame(std::span<const uint8_t> raw, uint8_t protocol) {
  const std::size_t n = raw.size();
  if (protocol != kProtocolAscii) {
    if (n < 4) return Failed(FrameStatus::TooShort, raw);
    if (n > kMaxRtuFrame) return Failed(FrameStatus::TooLong, raw);
    if (ModbusCrc16(static_cast<uint16_t>(n), raw.data()) != 0) return Failed(FrameStatus::BadCheck, raw);
    CheckedFrame f;
    f.status = FrameStatus::Ok;
    f.raw.assign(raw.begin(), raw.end());
    f.bytes = f.raw;
    f.payloadLen = n - 2;
    return f;
  }
  // ':' + at least one byte (2 digits) + LRC (2 digits) + CR LF.
  if (n < 7) return Failed(FrameStatus::TooShort, raw);
  if (n > kMaxAsciiFrame) return Failed(FrameStatus::TooLong, raw);
  std::vector<uint8_t> bytes;
  switch (DecodeAsciiFrame(reinterpret_cast<const char*>(raw.data()), n, bytes)) {
    case AsciiDecode::Ok: break;
    case AsciiDecode::TooShort: return Failed(FrameStatus::TooShort, raw);
    case AsciiDecode::BadLrc: return Failed(FrameStatus::BadCheck, raw);
    default: return Failed(FrameStatus::BadFrame, raw);
  }
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  const uint8_t lrc = static_cast<uint8_t>(0x100 - sum);
  CheckedFrame f;
  f.status = FrameStatus::Ok;
  f.raw.assign(raw.begin(), raw.end());
  f.payloadLen = bytes.size();
  f.bytes = std::move(bytes);
  f.lrcHigh = static_cast<uint8_t>(lrc >> 4);
  f.lrcLow = static_cast<uint8_t>(lrc & 0x0F);
  return f;
}

CheckedFrame DecodeRecvFrame(const QString& msg, uint8_t protocol) {
  const qsizetype p = msg.indexOf(QLatin1String("Recv>"));
  if (p < 0) return Failed(FrameStatus::NoMarker, {});
  qsizetype begin = p + 6;
  qsizetype end = msg.size();
  while (end > begin && msg[end - 1].isSpace()) --end;
  if (begin >= end) return Failed(FrameStatus::TooShort, {});
  const qsizetype chars = end - begin;
  if (chars % 2 != 0) return Failed(FrameStatus::BadText, {});
  // Anything longer than the longest frame is refused before it is decoded.
  const std::size_t limit = protocol == kProtocolAscii ? kMaxAsciiFrame : kMaxRtuFrame;
  if (static_cast<std::size_t>(chars / 2) > limit) return Failed(FrameStatus::TooLong, {});
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(chars / 2));
  for (qsizetype i = begin; i < end; i += 2) {
    const char16_t h = msg[i].unicode(), l = msg[i + 1].unicode();
    if (h > 0x7F || l > 0x7F) return Failed(FrameStatus::BadText, raw);
    const auto hv = HexDigit(static_cast<char>(h));
    const auto lv = HexDigit(static_cast<char>(l));
    if (!hv || !lv) return Failed(FrameStatus::BadText, raw);
    raw.push_back(static_cast<uint8_t>(*hv << 4 | *lv));
  }
  return CheckFrame(raw, protocol);
}

ReplyInfo InspectReply(std::span<const uint8_t> p, uint8_t function, uint16_t countOrValue, bool codeInByte3) {
  ReplyInfo r;
  const std::size_t n = p.size();
  if (n < 2) return r;
  r.functionByte = p[1];
  if (p[1] == static_cast<uint8_t>(function | kExceptionFlag)) {
    if (codeInByte3) {
      if (n != 4) return r;
      r.exceptionCode = p[3];
    } else {
      if (n != 3 && n != 4) return r;
      r.exceptionCode = p[2];
    }
    r.shape = ReplyShape::Exception;
    return r;
  }
  if (p[1] != function) return r;
  bool normal = false;
  switch (function) {
    case kFnReadHolding:
      normal = n >= 3 && countOrValue <= 127 && p[2] == 2 * countOrValue && n == 3u + p[2];
      break;
    case kFnWriteSingle:
      normal = n == 6;
      break;
    case kFnScope:
      normal = n >= 5 && n == 5u + p[4];
      break;
    default:
      normal = false;
      break;
  }
  if (normal) r.shape = ReplyShape::Normal;
  return r;
}

std::size_t ExpectedRtuReplyLength(std::span<const uint8_t> r, bool longException) {
  if (r.size() < 2) return 0;
  const uint8_t fn = r[1];
  if (fn & kExceptionFlag) return longException ? 6 : 5;
  switch (fn) {
    case kFnReadHolding:
    case 0x04:
    case 0x01:
    case 0x02:
      return r.size() < 3 ? 0 : 5u + r[2];
    case 0x05:
    case kFnWriteSingle:
    case 0x0F:
    case 0x10:
      return 8;
    case kFnScope:
      return r.size() < 5 ? 0 : 7u + r[4];
    default:
      return 0;
  }
}

namespace {
constexpr std::size_t kScopeBlockBytes = 200;  // one 0x47 block: 100 words
}  // namespace

AnswerFault CheckAnswer(std::span<const uint8_t> p, const RequestPayload& request) {
  const std::size_t n = p.size();
  if (n < 2) return AnswerFault::Length;
  if (p[0] != request[0]) return AnswerFault::Station;
  const uint8_t function = request[1];
  if (p[1] != function && p[1] != static_cast<uint8_t>(function | kExceptionFlag)) return AnswerFault::Function;
  const uint16_t countOrValue = FrameWord(&request[4]);
  const ReplyInfo info = InspectReply(p, function, countOrValue, false);
  if (info.shape == ReplyShape::Malformed) return AnswerFault::Length;
  if (info.shape == ReplyShape::Exception) return AnswerFault::None;
  if (function == kFnScope && p[4] != kScopeBlockBytes) return AnswerFault::Length;
  // A vendor block names its block, as the request did.
  if (function == kFnScope && (p[2] != request[4] || p[3] != request[5])) return AnswerFault::Echo;
  if (function == kFnWriteSingle && (p[2] != request[2] || p[3] != request[3] || p[4] != request[4] || p[5] != request[5]))
    return AnswerFault::Echo;
  return AnswerFault::None;
}

const char* AnswerFaultName(AnswerFault f) {
  switch (f) {
    case AnswerFault::None: return "None";
    case AnswerFault::Station: return "Station";
    case AnswerFault::Function: return "Function";
    case AnswerFault::Length: return "Length";
    case AnswerFault::Echo: return "Echo";
  }
  return "?";
}

std::size_t ReplyFrameEnd(std::span<const uint8_t> r, uint8_t protocol) {
  if (protocol == kProtocolAscii) {
    for (std::size_t i = 1; i < r.size(); ++i)
      if (r[i - 1] == '\r' && r[i] == '\n') return i + 1;
    return 0;
  }
  if (r.size() >= 2 && (r[1] & kExceptionFlag)) {
    if (r.size() >= 5 && ModbusCrc16(5, r.data()) == 0) return 5;
    return r.size() >= 6 ? 6 : 0;
  }
  const std::size_t n = ExpectedRtuReplyLength(r, false);
  return n != 0 && r.size() >= n ? n : 0;
}

QString HexText(std::span<const uint8_t> bytes) {
  QString s;
  s.reserve(static_cast<qsizetype>(bytes.size() * 2));
  char pair[2];
  for (uint8_t b : bytes) {
    PutHexByte(pair, b);
    s += QLatin1Char(pair[0]);
    s += QLatin1Char(pair[1]);
  }
  return s;
}

}  // namespace comm
