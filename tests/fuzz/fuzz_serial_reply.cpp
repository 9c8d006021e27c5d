// deps: comm
// Feeds arbitrary bytes as what a COM port received: the completeness rule
// that ends a receive, the RTU and ASCII frame checks, and the reply
// classification against every request the serial transactions make.
#include "comm/FrameCodec.h"
#include "comm/core/ModbusFrame.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // The length announced by every prefix, as bytes trickle in.
  for (std::size_t n = 0; n <= size && n < 300; ++n) {
    const std::size_t want = comm::ExpectedRtuReplyLength(bytes.first(n), (n & 1) != 0);
    if (want != 0 && want < 2) __builtin_trap();
  }
  for (uint8_t protocol : {0, 1}) {
    const comm::CheckedFrame f = comm::CheckFrame(bytes, protocol);
    if (!f.ok()) continue;
    if (f.payloadLen > f.bytes.size()) __builtin_trap();
    const std::span<const uint8_t> payload(f.bytes.data(), f.payloadLen);
    const uint8_t functions[] = {kFnReadHolding, kFnWriteSingle, kFnScope};
    for (uint8_t fn : functions) {
      for (uint16_t count : {uint16_t{1}, uint16_t{40}, uint16_t{95}}) {
        const comm::ReplyInfo info = comm::InspectReply(payload, fn, count, (count & 1) == 0);
        if (info.shape == comm::ReplyShape::Normal && fn == kFnReadHolding) {
          volatile uint32_t sum = 0;
          for (uint16_t k = 0; k < count; ++k) sum = sum + ReplyValue(payload.data(), k);
          (void)sum;
        }
      }
    }
  }
  return 0;
}
