// deps: comm
// Feeds arbitrary bytes to the Modbus reply decoders: the ASCII frame
// decoder, the RTU check and the check of a reply against its request, and
// reads every value a reply that passes says it carries.
#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"

#include <span>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t function = data[0] & 1 ? kFnReadHolding : kFnWriteSingle;
  const uint16_t count = static_cast<uint16_t>(data[1] % 126);
  // A read of `count` registers, or a write whose echo the reply must carry.
  auto requestOf = [&](std::span<const uint8_t> reply) {
    const uint16_t word = function == kFnReadHolding ? count : (reply.size() >= 6 ? FrameWord(&reply[4]) : 0);
    const uint16_t address = reply.size() >= 4 && function == kFnWriteSingle ? FrameWord(&reply[2]) : 0;
    return MakeRequestPayload(reply.empty() ? 0 : reply[0], function, address, word);
  };
  auto answers = [&](std::span<const uint8_t> reply) {
    comm::ReplyInfo info;
    return comm::CheckAnswer(reply, requestOf(reply), &info) == comm::AnswerFault::None &&
           info.shape == comm::ReplyShape::Normal;
  };
  const uint8_t* frame = data + 2;
  const size_t len = size - 2;

  // RTU: checked frame, then the payload without its CRC.
  if (RtuFrameChecks(frame, len)) {
    if (answers(std::span<const uint8_t>(frame, len - 2)) && function == kFnReadHolding) {
      volatile uint32_t sum = 0;
      for (uint16_t k = 0; k < count; ++k) sum = sum + ReplyValue(frame, k);
    }
  }

  // ASCII: decoded bytes, then the same rule.
  std::vector<uint8_t> bytes;
  if (DecodeAsciiFrame(reinterpret_cast<const char*>(frame), len, bytes) == AsciiDecode::Ok && !bytes.empty()) {
    if (answers(bytes) && function == kFnReadHolding) {
      volatile uint32_t sum = 0;
      for (uint16_t k = 0; k < count; ++k) sum = sum + ReplyValue(bytes.data(), k);
    }
  }
  (void)ModbusAsciiLrc(static_cast<uint16_t>(len > 0xFFFF ? 0xFFFF : len), reinterpret_cast<const char*>(frame));
  return 0;
}
