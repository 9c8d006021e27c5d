/*
 * Checks how raw 16-bit words become sample values, from the sign rule for one word up to a whole
 * poll reply. The family and object pick the scale and sign of a word, and a DecodeContext adds
 * the speed unit and motor current that some objects need. Replies are built by hand with Frame,
 * so a test can make the header disagree with the data. The poll and short frame tests cover the
 * choices that decide which reply length the frame decoder expects. Each test builds its own
 * context and output, so their order does not matter.
 */
#include "scope/core/SampleDecoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace scope;

namespace {

// Builds a reply as station, function 0x03, byte count and data, with no checksum. The count is
// written as given and not derived from words, which lets the header tests pass a wrong one. Four
// words give 3 + 8 = 11 bytes.
std::vector<uint8_t> Frame(uint8_t station, uint8_t count, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> f = {station, 0x03, count};
  for (uint16_t w : words) {
    // The high byte goes first: 32001 is 0x7D01 and is sent as 7D 01.
    f.push_back(static_cast<uint8_t>(w >> 8));
    f.push_back(static_cast<uint8_t>(w));
  }
  return f;
}

// A word above 32000 has 65536 taken off: 32001 becomes -33535. From 32001 to 32767 this differs
// from an ordinary signed 16-bit reading, and the result needs more than 16 bits.
TEST(SampleDecoder, SignRuleTreatsWordsAbove32000AsNegative) {
  struct Case {
    uint16_t word;
    int32_t value;
  } cases[] = {{0, 0}, {1, 1}, {32000, 32000}, {32001, -33535}, {32768, -32768}, {65535, -1}};
  for (const auto& c : cases) EXPECT_EQ(SignedSample(c.word), c.value) << c.word;
}

struct WordCase {
  Family family;
  int object;
  uint16_t word;
  // For servo speeds 0 means tenths and 1 whole units: 1234 reads 123.4 or 1234.
  uint8_t speedUnit;
  // The motor's rated current, which 4096 stands for on objects 16 to 18 of model 100: 2048 x 12.5
  // / 4096 = 6.25. Model 106 ignores it on object 17 and gives 409.6.
  double current;
  float value;
};

// The same word is repeated across families to pin down their differences: 32001 is -3353.5 as a
// servo current but stays 32001 as object 1 of family 200.
TEST(SampleDecoder, DecodesEachFamilysObjects) {
  const WordCase cases[] = {
      // Servo: currents x 0.1, speeds by the precision, voltages, percentages, 0.001 V, counts.
      {Family::Servo, 0, 100, 0, 0, 10.0f},
      {Family::Servo, 2, 32001, 0, 0, -3353.5f},
      {Family::Servo, 1, 65535, 0, 0, -0.1f},
      {Family::Servo, 3, 1234, 0, 0, 123.4f},
      {Family::Servo, 4, 1234, 1, 0, 1234.0f},
      {Family::Servo, 4, 32768, 1, 0, -32768.0f},
      {Family::Servo, 5, 65535, 0, 0, -1.0f},
      {Family::Servo, 7, 300, 0, 0, 300.0f},
      {Family::Servo, 8, 1500, 0, 0, 1.5f},
      {Family::Servo, 9, 65535, 0, 0, -0.001f},
      {Family::Servo, 12, 32001, 0, 0, -33535.0f},
      // Model 100.
      {Family::Inverter100, 0, 5000, 0, 0, 50.0f},
      {Family::Inverter100, 1, 123, 0, 0, 12.3f},
      {Family::Inverter100, 2, 380, 0, 0, 380.0f},
      {Family::Inverter100, 7, 1000, 0, 0, 100.0f},
      {Family::Inverter100, 12, 65535, 0, 0, -1.0f},
      {Family::Inverter100, 15, 20, 0, 0, 2.0f},
      {Family::Inverter100, 17, 4096, 0, 12.5, 12.5f},  // F803 = 125 -> 12.5 A
      {Family::Inverter100, 16, 2048, 0, 12.5, 6.25f},
      {Family::Inverter100, 18, 65535, 0, 12.5, static_cast<float>(-12.5 / 4096)},
      {Family::Inverter100, 22, 7, 0, 0, 7.0f},
      // Model 106: same words, other scales than model 100 on several objects.
      {Family::Inverter106, 0, 5000, 0, 0, 50.0f},
      {Family::Inverter106, 3, 380, 0, 0, 380.0f},
      {Family::Inverter106, 7, 1000, 0, 0, 1000.0f},
      {Family::Inverter106, 10, 55, 0, 0, 5.5f},
      {Family::Inverter106, 14, 60, 0, 0, 60.0f},
      {Family::Inverter106, 17, 4096, 0, 12.5, 409.6f},
      {Family::Inverter106, 22, 32001, 0, 0, -3353.5f},
      // Family 200: plain 16-bit signed or unsigned words, no 32000 rule.
      {Family::Drive200, 0, 65535, 0, 0, -1.0f},
      {Family::Drive200, 1, 32001, 0, 0, 32001.0f},
      {Family::Drive200, 2, 65535, 0, 0, 6553.5f},
      {Family::Drive200, 3, 100, 0, 0, 10.0f},
      {Family::Drive200, 5, 32768, 0, 0, -32768.0f},
      // Objects outside the family: the signed word unscaled.
      {Family::Servo, 13, 65535, 0, 0, -1.0f},
      {Family::Inverter100, -1, 32001, 0, 0, -33535.0f},
  };
  for (const auto& c : cases) {
    // A new context for each case keeps one row's speed unit or current from reaching the next.
    DecodeContext ctx;
    ctx.speedUnit = c.speedUnit;
    ctx.motorRatedCurrent = c.current;
    EXPECT_FLOAT_EQ(DecodeWord(c.family, c.object, c.word, ctx), c.value)
        << "family " << static_cast<int>(c.family) << " object " << c.object << " word " << c.word;
  }
}

TEST(SampleDecoder, CaptureWordsUseTheSameDecoder) {
  const std::vector<uint16_t> words = {0, 100, 32000, 32001, 65535};
  // None of the expected results is -7, so an element left unwritten fails the comparison.
  std::vector<float> out(words.size(), -7.0f);
  DecodeContext ctx;
  DecodeWords(Family::Servo, 0, ctx, words, out);
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_FLOAT_EQ(out[i], DecodeWord(Family::Servo, 0, words[i], ctx));
  // The loop only proves that both functions agree; this fixed value also ties them to the right
  // result, -33535 x 0.1.
  EXPECT_FLOAT_EQ(out[3], -3353.5f);
  // A shorter output is filled as far as it goes.
  std::vector<float> two(2, -7.0f);
  // Five words go into room for two, so the output's size has to end the loop. Object 5 is
  // unscaled, hence 100 stays 100.
  DecodeWords(Family::Servo, 5, ctx, words, two);
  EXPECT_FLOAT_EQ(two[1], 100.0f);
}

// For family 200 the short poll is a window of the long one: 0x1020 lies 0x20 registers, or 0x40
// bytes, after 0x1000, where objects 2, 3, 0 and 1 stand. A count of 0 means there is nothing to
// poll.
TEST(SampleDecoder, PollRegistersByFamily) {
  EXPECT_EQ(StreamPollOf(Family::Servo, false).address, 0x2AF8);
  EXPECT_EQ(StreamPollOf(Family::Inverter100, false).address, 0x1300);
  EXPECT_EQ(StreamPollOf(Family::Inverter106, true).address, 0x1300);
  EXPECT_EQ(StreamPollOf(Family::Drive200, true).address, 0x1020);
  EXPECT_EQ(StreamPollOf(Family::Drive200, true).count, 4);
  EXPECT_EQ(StreamPollOf(Family::Drive200, false).address, 0x1000);
  EXPECT_EQ(StreamPollOf(Family::Drive200, false).count, 36);
  EXPECT_EQ(StreamPollOf(Family::None, false).count, 0);
}

// Hidden channels do not count: object 6 on a hidden channel 4 still allows the short frame, while
// object 5 on the only shown channel rules it out.
TEST(SampleDecoder, ShortFrameOnlyWhenEveryShownObjectIsBelowFour) {
  EXPECT_TRUE(UsesShortFrame({0, 1, 2, 3}, {true, true, true, true}));
  EXPECT_FALSE(UsesShortFrame({0, 1, 2, 4}, {true, true, true, true}));
  EXPECT_TRUE(UsesShortFrame({0, 1, 2, 6}, {true, true, true, false}));
  EXPECT_FALSE(UsesShortFrame({5, 1, 2, 3}, {true, false, false, false}));
}

// For these families word i belongs to channel i and is decoded by the object that channel shows.
TEST(SampleDecoder, StreamFrameOfServoAndInverters) {
  DecodeContext ctx;
  ctx.motorRatedCurrent = 12.5;
  std::array<float, 4> v{};
  ASSERT_EQ(DecodeStreamFrame(Family::Servo, false, 1, Frame(1, 8, {100, 32001, 65535, 1500}), {0, 5, 3, 8}, ctx, v),
            FrameStatus::Ok);
  EXPECT_FLOAT_EQ(v[0], 10.0f);
  EXPECT_FLOAT_EQ(v[1], -33535.0f);
  EXPECT_FLOAT_EQ(v[2], -0.1f);
  EXPECT_FLOAT_EQ(v[3], 1.5f);

  ASSERT_EQ(DecodeStreamFrame(Family::Inverter100, false, 7, Frame(7, 8, {4096, 5000, 0, 65535}), {17, 0, 1, 2}, ctx, v),
            FrameStatus::Ok);
  EXPECT_FLOAT_EQ(v[0], 12.5f);
  EXPECT_FLOAT_EQ(v[1], 50.0f);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  EXPECT_FLOAT_EQ(v[3], -1.0f);
}

// Length is judged before the header: an 11-byte reply where 75 bytes are due is TooShort,
// although its byte count is wrong too.
TEST(SampleDecoder, StreamFrameLengthAndHeaderChecks) {
  DecodeContext ctx;
  const std::array<float, 4> sentinel = {9, 9, 9, 9};
  const auto good = Frame(1, 8, {1, 2, 3, 4});
  struct Case {
    const char* what;
    Family family;
    bool shortFrame;
    std::vector<uint8_t> bytes;
    FrameStatus status;
  } cases[] = {
      {"one byte short", Family::Servo, false, std::vector<uint8_t>(good.begin(), good.end() - 1), FrameStatus::TooShort},
      {"empty", Family::Inverter106, false, {}, FrameStatus::TooShort},
      {"one byte long", Family::Servo, false, Frame(1, 8, {1, 2, 3, 4, 5}), FrameStatus::TooLong},
      {"other station", Family::Servo, false, Frame(2, 8, {1, 2, 3, 4}), FrameStatus::BadHeader},
      {"other function", Family::Servo, false, {1, 0x04, 8, 0, 1, 0, 2, 0, 3, 0, 4}, FrameStatus::BadHeader},
      {"byte count of the long frame", Family::Inverter100, false, Frame(1, 72, {1, 2, 3, 4}), FrameStatus::BadHeader},
      {"short frame where the long one is polled", Family::Drive200, false, good, FrameStatus::TooShort},
      {"long frame where the short one is polled", Family::Drive200, true, Frame(1, 72, std::vector<uint16_t>(36)),
       FrameStatus::TooLong},
      {"long frame with the short count", Family::Drive200, false, Frame(1, 8, std::vector<uint16_t>(36)),
       FrameStatus::BadHeader},
      {"no family", Family::None, false, good, FrameStatus::NoFamily},
  };
  for (const auto& c : cases) {
    std::array<float, 4> v = sentinel;
    EXPECT_EQ(DecodeStreamFrame(c.family, c.shortFrame, 1, c.bytes, {0, 1, 2, 3}, ctx, v), c.status) << c.what;
    // A refused frame must leave the output as it was, so the caller's earlier values survive.
    EXPECT_EQ(v, sentinel) << c.what;
  }
}

TEST(SampleDecoder, Family200LongFrameReadsEachObjectAtItsOffset) {
  // Words not set below stay 0, so reading at a wrong offset gives 0 instead of the expected
  // value. The offsets are in bytes, hence the division by 2.
  std::vector<uint16_t> words(36, 0);
  words[0x44 / 2] = 65535;   // object 0: -1
  words[0x46 / 2] = 1500;    // object 1
  words[0x40 / 2] = 65535;   // object 2: 6553.5
  words[0x42 / 2] = 123;     // object 3: 12.3
  words[0x08 / 2] = 0x8000;  // object 4: -32768
  words[0x2E / 2] = 32001;   // object 5: 32001
  words[0x34 / 2] = 0xFFFF;  // object 6: 0xFFFFFF9C = -100 -> -1.00
  words[0x34 / 2 + 1] = 0xFF9C;
  const auto frame = Frame(3, 72, words);
  ASSERT_EQ(frame.size(), 75u);
  DecodeContext ctx;
  const float expected[7] = {-1.0f, 1500.0f, 6553.5f, 12.3f, -32768.0f, 32001.0f, -1.0f};
  for (int o = 0; o < 7; ++o) {
    // All four channels ask for the same object, so checking the first is enough to test its
    // offset.
    std::array<float, 4> v{};
    ASSERT_EQ(DecodeStreamFrame(Family::Drive200, false, 3, frame, {o, o, o, o}, ctx, v), FrameStatus::Ok);
    EXPECT_FLOAT_EQ(v[0], expected[o]) << "object " << o;
  }
  // A large 32-bit current.
  words[0x34 / 2] = 0x0001;
  words[0x34 / 2 + 1] = 0x86A0;  // 100000 -> 1000.00 A
  std::array<float, 4> v{};
  // Frame copied the words earlier, so the changed ones need a new frame. The high word comes
  // first: 0x000186A0 x 0.01 = 1000.
  ASSERT_EQ(DecodeStreamFrame(Family::Drive200, false, 3, Frame(3, 72, words), {6, 0, 0, 0}, ctx, v), FrameStatus::Ok);
  EXPECT_FLOAT_EQ(v[0], 1000.0f);
}

TEST(SampleDecoder, Family200ShortFrameCarriesObjects2301) {
  // Words: object 2, object 3, object 0, object 1.
  const auto frame = Frame(1, 8, {65535, 200, 65535, 77});
  DecodeContext ctx;
  std::array<float, 4> v{};
  // The word 65535 appears twice to show that the object sets the sign: object 0 reads it as -1,
  // object 2 as 6553.5.
  ASSERT_EQ(DecodeStreamFrame(Family::Drive200, true, 1, frame, {0, 1, 2, 3}, ctx, v), FrameStatus::Ok);
  EXPECT_FLOAT_EQ(v[0], -1.0f);
  EXPECT_FLOAT_EQ(v[1], 77.0f);
  EXPECT_FLOAT_EQ(v[2], 6553.5f);
  EXPECT_FLOAT_EQ(v[3], 20.0f);
  // An object the short frame does not carry reads 0.
  ASSERT_EQ(DecodeStreamFrame(Family::Drive200, true, 1, frame, {5, 3, 2, 1}, ctx, v), FrameStatus::Ok);
  // v[0] still held -1 from the decode before, so the 0 shows that the channel is written and not
  // skipped.
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[1], 20.0f);
}

}  // namespace
