// deps: scope_core
// Feeds arbitrary bytes to the decoder of the oscilloscope's poll replies.
// Byte 0 picks the family and the frame (bit 7: short frame), bytes 1-4
// the channel objects (any value, also outside the family), byte 5 the
// station, byte 6 the speed unit; the rest is the reply. Checks: a reply
// is taken only at exactly the poll's length with the right header; a
// refused one leaves the values as they were; a taken one gives finite
// values.

#include "scope/core/SampleDecoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  constexpr scope::Family kFamilies[] = {scope::Family::None, scope::Family::Servo, scope::Family::Inverter100,
                                         scope::Family::Inverter106, scope::Family::Drive200};
  const scope::Family family = kFamilies[(data[0] & 0x7F) % 5];
  const bool shortFrame = (data[0] & 0x80) != 0;
  std::array<int, scope::kChannels> objects{};
  for (int k = 0; k < scope::kChannels; ++k) objects[static_cast<std::size_t>(k)] = static_cast<int8_t>(data[1 + k]);
  const uint8_t station = data[5];
  scope::DecodeContext ctx;
  ctx.speedUnit = data[6] & 1;
  ctx.motorRatedCurrent = 12.5;
  const std::span<const uint8_t> frame(data + 7, size - 7);

  const std::array<float, scope::kChannels> before = {1.5f, -2.5f, 3.5f, -4.5f};
  std::array<float, scope::kChannels> out = before;
  const scope::FrameStatus s = scope::DecodeStreamFrame(family, shortFrame, station, frame, objects, ctx, out);
  const scope::StreamPoll poll = scope::StreamPollOf(family, shortFrame);
  if (s != scope::FrameStatus::Ok) {
    Check(out == before);
    return 0;
  }
  Check(poll.count != 0);
  Check(frame.size() == 3u + 2u * poll.count);
  Check(frame[0] == station && frame[1] == 0x03 && frame[2] == 2 * poll.count);
  for (float v : out) Check(std::isfinite(v));
  return 0;
}
