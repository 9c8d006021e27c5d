#pragma once
// Checking and decoding the drive's reply frames as they come from the cloud
// server (hex text after "Recv>" in the answer's "msg") or from a COM port,
// and classifying a decoded reply against the request it answers.

#include "comm/core/ModbusFrame.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace comm {

// Longest frames a Modbus reply can take: 256 bytes in RTU, 513 characters
// in ASCII (':' + 255 bytes + LRC as digits + CR LF).
inline constexpr std::size_t kMaxRtuFrame = 256;
inline constexpr std::size_t kMaxAsciiFrame = 513;

enum class FrameStatus {
  Ok,
  NoMarker,  // the answer holds no "Recv>"
  BadText,   // the frame text is not pairs of hex digits
  TooShort,  // fewer bytes than the smallest frame
  TooLong,   // more than the longest frame
  BadFrame,  // ASCII: no ':' at the start, no CR LF at the end, a character that is not an upper-case hex digit
  BadCheck,  // CRC or LRC wrong
};

struct CheckedFrame {
  FrameStatus status = FrameStatus::BadFrame;
  // The frame as it arrived (RTU bytes, or the characters of an ASCII frame).
  std::vector<uint8_t> raw;
  // On success the reply as the receive buffer of the protocol holds it: RTU
  // bytes with their CRC, or the decoded bytes of an ASCII frame without its
  // LRC. On failure the raw frame (what the buffer keeps after a failed check).
  std::vector<uint8_t> bytes;
  // Length of the reply without the RTU CRC (station, function, data).
  std::size_t payloadLen = 0;
  // ASCII: the two LRC digits' values (high, low), for the manual-frame log.
  uint8_t lrcHigh = 0, lrcLow = 0;

  bool ok() const { return status == FrameStatus::Ok; }
};

// Checks one frame in the framing of `protocol` (0 ASCII, anything else RTU).
// ASCII frames must be ':' + upper-case hex digit pairs + LRC + CR LF.
CheckedFrame CheckFrame(std::span<const uint8_t> raw, uint8_t protocol);

// Takes the drive's frame out of a cloud answer's "msg": the text from six
// characters after the first "Recv>" to the end (trailing blanks and line
// ends ignored), as pairs of hex digits of either case, then checks it.
CheckedFrame DecodeRecvFrame(const QString& msg, uint8_t protocol);

// What a decoded reply (without RTU CRC) says about the request it answers.
enum class ReplyShape {
  Normal,     // the expected function code and length
  Exception,  // the function code + 0x80, with an exception code
  Malformed,  // anything else
};
struct ReplyInfo {
  ReplyShape shape = ReplyShape::Malformed;
  uint8_t functionByte = 0;   // byte 1, 0 when there is none
  uint8_t exceptionCode = 0;  // for Exception
};
// `countOrValue`: the register count of a read (function 3); ignored for the
// other functions. Function 6 replies are 6 bytes; 0x47 replies carry their
// data length in byte 4. Exception replies are 3 bytes with the code in byte
// 2, or 4 bytes; `codeInByte3` (model 200) takes the code from byte 3 of a
// 4-byte exception reply.
ReplyInfo InspectReply(std::span<const uint8_t> payload, uint8_t function, uint16_t countOrValue, bool codeInByte3);

// How a reply that passed its frame check fails to answer the request it
// came for (None: it answers it).
enum class AnswerFault {
  None,
  Station,   // another station answered
  Function,  // neither the request's function code nor its exception form
  Length,    // function 3: a byte count other than twice the registers asked, or
             // a length other than the count says; function 6: not 6 bytes;
             // 0x47: not the block's 200 data bytes; an exception: not 3 or 4 bytes
  Echo,      // function 6: the echoed address or value differs from the request
};
// Checks a reply (without RTU CRC) against `request`: the station, the
// function code or its exception form, the length (function 3: byte count
// == 2 x registers asked, and that many data bytes), for a write the echoed
// address and value, and for a vendor block its 200 data bytes (bytes 2-4
// before them are the drive's own: not every drive echoes the block
// number there, so they are not compared). A function-3
// reply carries no address: two reads of as many registers get replies of
// one form, so only the line's discipline (no late reply left on it) tells
// them apart.
// With `info`: whether the answer is the normal reply or an exception, and
// the exception's code (left Malformed when the reply does not answer).
AnswerFault CheckAnswer(std::span<const uint8_t> payload, const RequestPayload& request, ReplyInfo* info = nullptr);
const char* AnswerFaultName(AnswerFault f);

// A search of received bytes for the answer to a request: the first whole
// frame among them, wherever it begins, that passes its CRC or LRC and
// answers the request (CheckAnswer); without a request, the first whole
// frame that passes its check. Bytes before it are noise, bytes after it
// belong to no request of ours.
struct FrameSearch {
  bool found = false;
  std::size_t begin = 0, end = 0;  // the answer's bytes, when found
  CheckedFrame frame;              // the answer, checked
  // Every position before `settled` begins no frame that more bytes could
  // still make whole: a later search of the grown bytes may start there.
  std::size_t settled = 0;
  // A frame that may be the answer has begun and is not whole yet.
  bool underWay = false;
  // The first whole frame that passed its check but answers another
  // request (not ok() when there was none).
  CheckedFrame other;
};
FrameSearch FindAnswer(std::span<const uint8_t> received, uint8_t protocol, const RequestPayload* request,
                       std::size_t from = 0);

// End of the first whole reply frame in `received` (bytes that arrived after
// it belong to no reply of ours): RTU by the length its function code and
// byte count announce (an exception frame is 5 bytes, or 6 when its first 5
// fail the CRC: model 200 repeats the code in byte 3); ASCII just after the
// first CR LF. 0 while no frame is whole.
std::size_t ReplyFrameEnd(std::span<const uint8_t> received, uint8_t protocol);

// Length of the whole RTU frame that has begun to arrive, judged from its
// function code and byte count; 0 while that cannot be told (too few bytes,
// an unknown function). An exception frame is 5 bytes, 6 when
// `longException` (model 200 repeats the code in byte 3).
std::size_t ExpectedRtuReplyLength(std::span<const uint8_t> received, bool longException);

// Upper-case hex digits of bytes, no separators.
QString HexText(std::span<const uint8_t> bytes);

}  // namespace comm
