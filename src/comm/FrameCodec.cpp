/*
 * Turns received bytes into checked Modbus reply frames and judges whether a frame answers a given
 * request. CheckFrame verifies the framing of one complete frame; DecodeRecvFrame first extracts
 * that frame from hex text. CheckAnswer then compares a payload, CRC or LRC already removed, with
 * the request, using InspectReply for its shape. For a byte stream with noise or partial frames,
 * FindAnswer tries every offset through RtuStart or AsciiStart and passes whole frames to
 * CheckAnswer. The functions share no state, so a caller that receives in pieces must keep the
 * bytes and the settled position itself.
 */
#include "comm/FrameCodec.h"

#include "comm/core/ModbusFrame.h"

namespace comm {

namespace {

// Keeps the input in both raw and bytes and leaves payloadLen at 0. Callers pass an empty span
// when they fail before any byte has been decoded.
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
    // The CRC runs over the whole frame, its own two bytes included, and an intact frame then
    // leaves 0. That is why the smallest frame is 4 bytes: station, function and CRC.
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
  // DecodeAsciiFrame has already matched the LRC but does not hand it back, so it is worked out
  // again as the two's complement of the byte sum. A sum of 0x07 gives 0xF9, hence lrcHigh 15 and
  // lrcLow 9; a sum of 0 wraps to 0.
  uint8_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
  const uint8_t lrc = static_cast<uint8_t>(0x100 - sum);
  CheckedFrame f;
  f.status = FrameStatus::Ok;
  f.raw.assign(raw.begin(), raw.end());
  // Must come before the move in the next line, which empties the vector.
  f.payloadLen = bytes.size();
  f.bytes = std::move(bytes);
  f.lrcHigh = static_cast<uint8_t>(lrc >> 4);
  f.lrcLow = static_cast<uint8_t>(lrc & 0x0F);
  return f;
}

CheckedFrame DecodeRecvFrame(const QString& msg, uint8_t protocol) {
  const qsizetype p = msg.indexOf(QLatin1String("Recv>"));
  if (p < 0) return Failed(FrameStatus::NoMarker, {});
  // The marker is five characters long, so one separator character after it is skipped unread. If
  // the text ends there, begin passes end and the test below reports TooShort.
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
    // Checked before the narrowing to char: U+0141 would otherwise lose its high byte and pass as
    // 'A'.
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
  // The exception form is tested first because its function byte differs from the plain one by the
  // top bit, for example 0x83 for a read. Early returns leave the shape Malformed with
  // functionByte filled in.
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
      // The byte count is one byte, so 127 registers (254 bytes) is the most it can state. For 2
      // registers p[2] must be 4 and the payload 7 bytes long.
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
      // Station, function, count and CRC make 5 bytes around the data: a count of 4 gives 9. Until
      // the count byte is there the answer is 0, which callers must read as not known yet.
      return r.size() < 3 ? 0 : 5u + r[2];
    case 0x05:
    case kFnWriteSingle:
    case 0x0F:
    case 0x10:
      return 8;
    case kFnScope:
      // Five bytes precede the data and two CRC bytes follow, so a block of 200 data bytes makes a
      // frame of 207.
      return r.size() < 5 ? 0 : 7u + r[4];
    default:
      return 0;
  }
}

namespace {
constexpr std::size_t kScopeBlockBytes = 200;  // one 0x47 block: 100 words
}  // namespace

AnswerFault CheckAnswer(std::span<const uint8_t> p, const RequestPayload& request, ReplyInfo* info) {
  // Cleared first so that no early return leaves the caller with the result of a former reply.
  if (info) *info = ReplyInfo{};
  const std::size_t n = p.size();
  if (n < 2) return AnswerFault::Length;
  if (p[0] != request[0]) return AnswerFault::Station;
  const uint8_t function = request[1];
  if (p[1] != function && p[1] != static_cast<uint8_t>(function | kExceptionFlag)) return AnswerFault::Function;
  const uint16_t countOrValue = FrameWord(&request[4]);
  // The word at request byte 4 is the register count for a read; InspectReply ignores it for the
  // other functions. A function it has no case for comes back Malformed and so ends as a Length
  // fault.
  const ReplyInfo shape = InspectReply(p, function, countOrValue, false);
  if (shape.shape == ReplyShape::Malformed) return AnswerFault::Length;
  if (shape.shape == ReplyShape::Normal) {
    // A vendor block carries its 200 data bytes from byte 5; what the drive
    // puts in bytes 2-3 is its own (not every drive names the block).
    if (function == kFnScope && p[4] != kScopeBlockBytes) return AnswerFault::Length;
    if (function == kFnWriteSingle &&
        (p[2] != request[2] || p[3] != request[3] || p[4] != request[4] || p[5] != request[5]))
      return AnswerFault::Echo;
  }
  if (info) *info = shape;
  return AnswerFault::None;
}

namespace {

// Bytes from the start of an RTU frame needed before its length is known,
// by its function code (0: no reply of ours has this function code).
std::size_t RtuHeaderBytes(uint8_t function) {
  if (function & kExceptionFlag) return 2;
  switch (function) {
    case kFnReadHolding:
    case 0x01:
    case 0x02:
    case 0x04:
      return 3;
    case 0x05:
    case kFnWriteSingle:
    case 0x0F:
    case 0x10:
      return 2;
    case kFnScope:
      return 5;
    default:
      return 0;
  }
}

enum class Start { None, Partial, Whole };
struct StartAt {
  Start kind = Start::None;
  std::size_t end = 0;  // Whole: where the frame ends
  CheckedFrame frame;   // Whole: the checked frame
};

// What begins at the start of `r`: no frame, a frame not whole yet, or a
// whole frame that passes its CRC or LRC.
StartAt RtuStart(std::span<const uint8_t> r) {
  StartAt s;
  if (r.size() < 2) {
    // A lone byte could be any station, so it stays a candidate until the function code arrives.
    s.kind = Start::Partial;
    return s;
  }
  const std::size_t header = RtuHeaderBytes(r[1]);
  if (header == 0) return s;
  if (r.size() < header) {
    s.kind = Start::Partial;
    return s;
  }
  std::size_t len = 0;
  if (r[1] & kExceptionFlag) {
    // 5 bytes, or 6 where the drive repeats the code (model 200).
    if (r.size() < 5) {
      s.kind = Start::Partial;
      return s;
    }
    // The length of an exception cannot be read from its header, so the CRC decides: 5 bytes are
    // tried first, and a sixth is waited for only if they fail.
    if (ModbusCrc16(5, r.data()) == 0) {
      len = 5;
    } else if (r.size() < 6) {
      s.kind = Start::Partial;
      return s;
    } else if (ModbusCrc16(6, r.data()) == 0) {
      len = 6;
    } else {
      return s;
    }
  } else {
    len = ExpectedRtuReplyLength(r, false);
    // A count byte of noise can announce up to 262 bytes. Without this limit the search would wait
    // for a frame that can never be valid.
    if (len == 0 || len > kMaxRtuFrame) return s;
    if (r.size() < len) {
      s.kind = Start::Partial;
      return s;
    }
    if (ModbusCrc16(static_cast<uint16_t>(len), r.data()) != 0) return s;
  }
  s.kind = Start::Whole;
  s.end = len;
  s.frame = CheckFrame(r.first(len), kProtocolRtu);
  return s;
}

StartAt AsciiStart(std::span<const uint8_t> r) {
  StartAt s;
  if (r.empty() || r[0] != ':') return s;
  for (std::size_t i = 1; i < r.size(); ++i) {
    if (i > kMaxAsciiFrame) return s;
    if (r[i] == ':') return s;  // a new frame begins: this one was cut
    if (r[i] == '\n' && r[i - 1] == '\r') {
      CheckedFrame f = CheckFrame(r.first(i + 1), kProtocolAscii);
      // CR LF has closed this frame, so a failed check is final and more bytes cannot mend it:
      // None, not Partial.
      if (!f.ok()) return s;
      s.kind = Start::Whole;
      s.end = i + 1;
      s.frame = std::move(f);
      return s;
    }
  }
  if (r.size() > kMaxAsciiFrame) return s;
  s.kind = Start::Partial;
  return s;
}

// Whether a frame begun at the start of `r` (not whole yet) may still be
// the answer to `request`: its station and function code so far.
bool MayAnswer(std::span<const uint8_t> r, uint8_t protocol, const RequestPayload* request) {
  if (!request) return true;
  const uint8_t fn = (*request)[1];
  if (protocol != kProtocolAscii) {
    if (r.empty() || r[0] != (*request)[0]) return false;
    return r.size() < 2 || r[1] == fn || r[1] == static_cast<uint8_t>(fn | kExceptionFlag);
  }
  uint8_t bytes[2] = {};
  for (std::size_t k = 0; k < 2; ++k) {
    // Station digits are characters 1 and 2, function digits 3 and 4. With fewer than five
    // characters nothing is compared yet and the frame stays possible.
    if (r.size() < 3 + 2 * k) return true;
    const auto h = HexDigit(static_cast<char>(r[1 + 2 * k]));
    const auto l = HexDigit(static_cast<char>(r[2 + 2 * k]));
    if (!h || !l) return false;
    bytes[k] = static_cast<uint8_t>(*h << 4 | *l);
  }
  return bytes[0] == (*request)[0] && (bytes[1] == fn || bytes[1] == static_cast<uint8_t>(fn | kExceptionFlag));
}

}  // namespace

FrameSearch FindAnswer(std::span<const uint8_t> received, uint8_t protocol, const RequestPayload* request,
                       std::size_t from) {
  FrameSearch out;
  out.settled = received.size();
  // Turns false at the first partial frame and stays so: settled must not move past a start that
  // later bytes could complete. With noise at 0 and 1 and a partial frame at 2, settled is 2 and
  // the next search can begin there.
  bool settling = true;
  for (std::size_t i = std::min(from, received.size()); i < received.size(); ++i) {
    const std::span<const uint8_t> rest = received.subspan(i);
    StartAt s = protocol == kProtocolAscii ? AsciiStart(rest) : RtuStart(rest);
    if (s.kind == Start::None) {
      if (settling) out.settled = i + 1;
      continue;
    }
    if (s.kind == Start::Partial) {
      if (settling) out.settled = i;
      settling = false;
      if (MayAnswer(rest, protocol, request)) out.underWay = true;
      // The search goes on past a partial frame, because noise can look like a header while the
      // real answer stands whole further on.
      continue;
    }
    const bool answers =
        !request || CheckAnswer(std::span<const uint8_t>(s.frame.bytes.data(), s.frame.payloadLen), *request) ==
                        AnswerFault::None;
    if (answers) {
      out.found = true;
      out.begin = i;
      out.end = i + s.end;
      out.frame = std::move(s.frame);
      return out;
    }
    // Only the first such frame is kept; later ones do not replace it.
    if (!out.other.ok()) out.other = std::move(s.frame);
    // A whole frame of another request settles its first byte only: a frame
    // of ours may still begin inside it (noise that happens to check out).
    if (settling) out.settled = i + 1;
  }
  return out;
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

// Assumes in RTU that the frame begins at r[0] and, unlike FindAnswer, skips no noise. Apart from
// the 5-byte exception test it checks no CRC, so the bytes up to the end returned still have to go
// through CheckFrame.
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

// Gives two digits per byte, so the reserved size is exact and DecodeRecvFrame can read the pairs
// back.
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
