/*
 * Turns raw 16-bit register words of a drive into floats in the unit of the channel's object.
 * StreamPollOf gives the registers to read, DecodeStreamFrame checks the reply against that same
 * poll and picks a word for each channel, and DecodeWord applies sign and scale. DecodeWords runs
 * a list of words through the same function. Nothing is kept between calls, so the caller must
 * pass the same family and shortFrame for a poll and for its reply.
 */
#include "scope/core/SampleDecoder.h"

#include <algorithm>

namespace scope {

namespace {

// Scale of a servo object's raw value.
double ServoFactor(int object, const DecodeContext& ctx) {
  switch (object) {
    case 0:
    case 1:
    case 2: return 0.1;
    case 3:
    case 4: return ctx.speedUnit == 1 ? 1.0 : 0.1;
    case 8:
    case 9: return 0.001;
    default: return 1.0;
  }
}

double Inverter100Factor(int object, const DecodeContext& ctx) {
  switch (object) {
    case 0: return 0.01;
    case 1:
    case 3:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15: return 0.1;
    case 16:
    case 17:
    // The raw value counts 4096ths of the rated current: at 8.0 A a raw 2048 gives 4.0 A. With the
    // context's default of 0.0 these objects read 0.
    case 18: return ctx.motorRatedCurrent / 4096.0;
    default: return 1.0;
  }
}

double Inverter106Factor(int object) {
  if (object == 0) return 0.01;
  if (object == 1 || object == 10 || (object >= 16 && object <= 22)) return 0.1;
  return 1.0;
}

// Objects 2 and 3 are unsigned, the others signed: 0xFFFF reads 6553.5 for object 2, -0.01 for
// object 6 and -1 for object 0.
float Drive200Word(int object, uint16_t word) {
  switch (object) {
    case 2:
    case 3: return static_cast<float>(word * 0.1);
    case 6: return static_cast<float>(static_cast<int16_t>(word) * 0.01);
    default: return static_cast<float>(static_cast<int16_t>(word));
  }
}

uint16_t WordAt(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

}  // namespace

float DecodeWord(Family f, int object, uint16_t word, const DecodeContext& ctx) {
  // Family 200 leaves before SignedSample, whose limit of 32000 would turn its word 32500 into
  // -33036.
  if (f == Family::Drive200) return Drive200Word(IsObjectOf(f, object) ? object : 0, word);
  const double raw = SignedSample(word);
  if (!IsObjectOf(f, object)) return static_cast<float>(raw);
  switch (f) {
    case Family::Servo: return static_cast<float>(raw * ServoFactor(object, ctx));
    case Family::Inverter100: return static_cast<float>(raw * Inverter100Factor(object, ctx));
    case Family::Inverter106: return static_cast<float>(raw * Inverter106Factor(object));
    default: return static_cast<float>(raw);
  }
}

void DecodeWords(Family f, int object, const DecodeContext& ctx, std::span<const uint16_t> words,
                 std::span<float> out) {
  const std::size_t n = std::min(words.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = DecodeWord(f, object, words[i], ctx);
}

StreamPoll StreamPollOf(Family f, bool shortFrame) {
  switch (f) {
    case Family::Servo: return {0x2AF8, 4};
    case Family::Inverter100:
    case Family::Inverter106: return {0x1300, 4};
    case Family::Drive200: return shortFrame ? StreamPoll{0x1020, 4} : StreamPoll{0x1000, 36};
    case Family::None: break;
  }
  return {};
}

// Hidden channels do not count, so with no channel shown the answer is true.
bool UsesShortFrame(const std::array<int, kChannels>& objects, const std::array<bool, kChannels>& shown) {
  for (int k = 0; k < kChannels; ++k)
    if (shown[k] && (objects[k] < 0 || objects[k] > 3)) return false;
  return true;
}

int Drive200Offset(int object) {
  // The largest offset, 0x46, plus its two bytes ends at 72, exactly the 36 registers of the long
  // frame.
  static constexpr std::array<int, 7> kOffsets = {0x44, 0x46, 0x40, 0x42, 0x08, 0x2E, 0x34};
  return object >= 0 && object < 7 ? kOffsets[static_cast<std::size_t>(object)] : kOffsets[0];
}

FrameStatus DecodeStreamFrame(Family f, bool shortFrame, uint8_t station, std::span<const uint8_t> frame,
                              const std::array<int, kChannels>& objects, const DecodeContext& ctx,
                              std::array<float, kChannels>& out) {
  const StreamPoll poll = StreamPollOf(f, shortFrame);
  if (poll.count == 0) return FrameStatus::NoFamily;
  const std::size_t dataBytes = 2u * poll.count;
  const std::size_t expected = 3 + dataBytes;
  // The length is settled before any byte is read, since WordAt does no bounds check.
  if (frame.size() < expected) return FrameStatus::TooShort;
  if (frame.size() > expected) return FrameStatus::TooLong;
  if (frame[0] != station || frame[1] != 0x03 || frame[2] != dataBytes) return FrameStatus::BadHeader;

  std::array<float, kChannels> v{};
  for (int k = 0; k < kChannels; ++k) {
    const int object = objects[k];
    if (f != Family::Drive200) {
      v[k] = DecodeWord(f, object, WordAt(frame, 3 + 2 * static_cast<std::size_t>(k)), ctx);
    } else if (shortFrame) {
      // Words 0..3 carry objects 2, 3, 0, 1.
      static constexpr std::array<int, 4> kWordOfObject = {2, 3, 0, 1};
      v[k] = object >= 0 && object <= 3
                 ? DecodeWord(f, object, WordAt(frame, 3 + 2 * static_cast<std::size_t>(kWordOfObject[object])), ctx)
                 : 0.0f;
    } else {
      const int o = IsObjectOf(f, object) ? object : 0;
      const std::size_t at = 3 + static_cast<std::size_t>(Drive200Offset(o));
      if (o == 6) {
        // Widening each byte to uint32_t first keeps the shift by 24 out of the sign bit of int.
        // Bytes FF FF FF 9C make -100, hence -1.0.
        const auto u = (uint32_t{frame[at]} << 24) | (uint32_t{frame[at + 1]} << 16) | (uint32_t{frame[at + 2]} << 8) |
                       uint32_t{frame[at + 3]};
        v[k] = static_cast<float>(static_cast<int32_t>(u) * 0.01);
      } else {
        v[k] = DecodeWord(f, o, WordAt(frame, at), ctx);
      }
    }
  }
  out = v;
  return FrameStatus::Ok;
}

}  // namespace scope
