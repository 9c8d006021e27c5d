#pragma once
// The one decoder of drive samples. Real-time poll replies and capture
// readouts both come through here: a 16-bit word becomes the value of a
// channel object in its own unit, by family and object.
//
// Servo and inverter words follow the drive's sign rule: a word above 32000
// is negative (word - 65536), so 32000 stays 32000, 32001 is -33535 and
// 65535 is -1; the drive keeps its values within +-32000 and waveform files
// of the field rely on this reading. Family 200 words are plain 16-bit
// two's complement or unsigned, by object.

#include "scope/core/ScopeFamily.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scope {

struct DecodeContext {
  uint8_t speedUnit = 0;           // servo speed objects 3, 4: 0 = 0.1 rpm per unit, 1 = 1 rpm
  double motorRatedCurrent = 0.0;  // model 100 objects 16..18: the motor's rated current in A (F803 x 0.1)
};

inline int32_t SignedSample(uint16_t word) { return word > 32000 ? int32_t{word} - 65536 : int32_t{word}; }

// Value of one sample word of `object`. An object outside the family, or a
// family without objects, gives the word by the family's sign reading
// unscaled. Family 200 object 6 is a 32-bit quantity; a single word of it
// reads as a signed word x 0.01.
float DecodeWord(Family f, int object, uint16_t word, const DecodeContext& ctx);

// Decodes a run of words of one channel (a capture readout).
// `out` must be at least as long as `words`.
void DecodeWords(Family f, int object, const DecodeContext& ctx, std::span<const uint16_t> words,
                 std::span<float> out);

// The registers one poll reads (function 3).
struct StreamPoll {
  uint16_t address = 0;
  uint16_t count = 0;
};
// Servo 0x2AF8 x 4, models 100 and 106 0x1300 x 4, family 200 0x1020 x 4
// (short frame) or 0x1000 x 36 (long frame); {0, 0} for None.
StreamPoll StreamPollOf(Family f, bool shortFrame);

// Family 200 streams the short frame when every shown channel's object is
// 0..3; objects 4..6 need the long frame.
bool UsesShortFrame(const std::array<int, kChannels>& objects, const std::array<bool, kChannels>& shown);

// Byte offset of a family-200 object's data inside the long frame's data.
int Drive200Offset(int object);

enum class FrameStatus {
  Ok,
  TooShort,   // fewer bytes than the poll's reply
  TooLong,    // more bytes than the poll's reply
  BadHeader,  // station, function or byte count differ
  NoFamily,   // the model has no oscilloscope
};

// Decodes one checked poll reply, without its check bytes: station, 0x03,
// byte count (2 x registers), data high byte first. On Ok `out` holds the
// value of each channel's object; otherwise `out` is untouched. In the
// short family-200 frame the words are objects 2, 3, 0, 1; a channel on
// object 4..6 reads 0 there.
FrameStatus DecodeStreamFrame(Family f, bool shortFrame, uint8_t station, std::span<const uint8_t> frame,
                              const std::array<int, kChannels>& objects, const DecodeContext& ctx,
                              std::array<float, kChannels>& out);

}  // namespace scope
