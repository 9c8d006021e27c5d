// deps: comm_core
// Feeds arbitrary bytes to the Modbus reply decoders: the ASCII frame
// decoder, the RTU check and the reply classifier, and reads every value a
// reply that passes says it carries.
#include "comm/core/ModbusFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t function = data[0] & 1 ? kFnReadHolding : kFnWriteSingle;
  const uint16_t count = static_cast<uint16_t>(data[1] % 126);
  const uint8_t* frame = data + 2;
  const size_t len = size - 2;

  // RTU: checked frame, then the payload without its CRC.
  if (RtuFrameChecks(frame, len)) {
    const ReplyCheck r = CheckReply(frame, len - 2, frame[0], function, count);
    if (r.kind == ReplyKind::Ok && function == kFnReadHolding) {
      volatile uint32_t sum = 0;
      for (uint16_t k = 0; k < count; ++k) sum = sum + ReplyValue(frame, k);
    }
  }

  // ASCII: decoded bytes, then the same rule.
  std::vector<uint8_t> bytes;
  if (DecodeAsciiFrame(reinterpret_cast<const char*>(frame), len, bytes) == AsciiDecode::Ok && !bytes.empty()) {
    const ReplyCheck r = CheckReply(bytes.data(), bytes.size(), bytes[0], function, count);
    if (r.kind == ReplyKind::Ok && function == kFnReadHolding) {
      volatile uint32_t sum = 0;
      for (uint16_t k = 0; k < count; ++k) sum = sum + ReplyValue(bytes.data(), k);
    }
  }
  (void)ModbusAsciiLrc(static_cast<uint16_t>(len > 0xFFFF ? 0xFFFF : len), reinterpret_cast<const char*>(frame));
  return 0;
}
