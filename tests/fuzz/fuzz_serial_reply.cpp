// deps: comm
// Feeds arbitrary bytes as what a COM port received: the completeness rule
// that ends a receive, the RTU and ASCII frame checks, the reply
// classification against every request the serial transactions make, and
// the search for a request's answer among the bytes as they trickle in.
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
  // The search for an answer, from the start and from where the search of
  // a shorter prefix settled: an answer found lies inside the bytes, passes
  // its check and answers the request.
  const RequestPayload requests[] = {MakeRequestPayload(1, kFnReadHolding, 0x1000, 1),
                                     MakeRequestPayload(1, kFnWriteSingle, 0x2000, 6),
                                     MakeRequestPayload(1, kFnScope, 0x2510, 3)};
  for (uint8_t protocol : {0, 1}) {
    for (const RequestPayload& q : requests) {
      std::size_t from = 0;
      for (std::size_t n : {size / 2, size}) {
        const comm::FrameSearch s = comm::FindAnswer(bytes.first(n), protocol, &q, from);
        if (s.settled > n || (s.found && (s.begin >= s.end || s.end > n || !s.frame.ok()))) __builtin_trap();
        if (s.found && comm::CheckAnswer(std::span<const uint8_t>(s.frame.bytes.data(), s.frame.payloadLen), q) !=
                           comm::AnswerFault::None)
          __builtin_trap();
        if (s.found) break;
        from = s.settled;
      }
    }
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
