/*
 * Pins down how typed text becomes numbers and cleaned-up text. The helpers fall into two groups:
 * lenient ones take the leading number and wrap or clamp what does not fit, while ParseNumberText
 * and ParseIntegerText refuse the whole text with nullopt. RoundDecimalText can also report a bad
 * decimal count, in the language given by g_LanguageType, and the tests catch that message with a
 * recorder.
 */
#include "core/AppGlobals.h"
#include "core/NumberText.h"
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct DecimalCase {
  const char16_t* text;
  uint8_t decimals;
  double want;
};

class RoundDecimalTextTest : public ::testing::TestWithParam<DecimalCase> {};

// Valid decimal counts must give the value without any message.
TEST_P(RoundDecimalTextTest, RoundsHalfUpOnTheMagnitude) {
  msg::MessageRecorder rec;
  const auto& c = GetParam();
  EXPECT_DOUBLE_EQ(RoundDecimalText(QString::fromUtf16(c.text), c.decimals), c.want);
  EXPECT_EQ(rec.count(), 0u);
}

// Halves move away from zero, so -3.25 becomes -3.3. "-1.005" must give -1.01 although the nearest
// double lies just short of the half, so rounding has to follow the decimal digits. "1e-3" comes
// back unrounded as 0.001.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundDecimalTextTest,
    ::testing::Values(DecimalCase{u".96", 1, 1.0}, DecimalCase{u"1.995", 2, 2.0}, DecimalCase{u"0.9995", 3, 1.0},
                      DecimalCase{u"1.5", 2, 1.5}, DecimalCase{u"-3.25", 1, -3.3}, DecimalCase{u"-0.5", 1, -0.5},
                      DecimalCase{u"1.249", 1, 1.2}, DecimalCase{u"12", 2, 12.0}, DecimalCase{u"1e-3", 2, 0.001},
                      DecimalCase{u"2.45", 1, 2.5}, DecimalCase{u"2.449", 1, 2.4}, DecimalCase{u"9.96", 1, 10.0},
                      DecimalCase{u".5", 2, 0.5}, DecimalCase{u"-1.005", 2, -1.01}, DecimalCase{u"1.", 2, 1.0},
                      DecimalCase{u"-.5", 1, -0.5}, DecimalCase{u"3.14159", 3, 3.142}, DecimalCase{u"0.0004", 3, 0.0},
                      DecimalCase{u"0.0005", 3, 0.001}, DecimalCase{u"99.99", 1, 100.0},
                      DecimalCase{u"12.3456789", 1, 12.3}, DecimalCase{u"-12.35", 1, -12.4},
                      DecimalCase{u"0.29", 2, 0.29}));

TEST(RoundDecimalText, ResultIsTheNearestDoubleOfTheDecimal) {
  // 0.29 must not come back as 0.28999999999999998 * 100 < 29 for callers that scale.
  EXPECT_EQ(std::lround(RoundDecimalText("0.29", 2) * 100), 29);
  // Compared exactly, because EXPECT_DOUBLE_EQ lets neighbouring doubles pass: 3 * 0.1 gives
  // 0.30000000000000004 and would go unnoticed.
  EXPECT_EQ(RoundDecimalText("0.3", 1), 0.3);
}

TEST(RoundDecimalText, DecimalsOutsideOneToThreeShowTheMessageAndReturnThePlainValue) {
  struct Case {
    uint8_t lang;
    uint8_t decimals;
    const char* text;
    const char* caption;
    uint32_t flags;
  } cases[] = {
      {0, 0, "小数位数输入不正确!", "出错", 0x2010},
      {0, 4, "小数位数输入不正确!", "出错", 0x2010},
      {1, 4, "Decimal input is not correct!", "Remind", 0x2040},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so the count of 1 belongs to that case alone.
    msg::MessageRecorder rec;
    g_LanguageType = c.lang;
    EXPECT_DOUBLE_EQ(RoundDecimalText("1.2345", c.decimals), 1.2345);
    ASSERT_EQ(rec.count(), 1u);
    EXPECT_EQ(rec.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(rec.last().caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(rec.last().flags, c.flags);
    EXPECT_EQ(rec.last().languageId, c.lang == 1 ? 1033 : 0);
  }
  msg::MessageRecorder rec;
  // Neither 0 nor 1, so no message is shown, but the value is still returned.
  g_LanguageType = 2;
  EXPECT_DOUBLE_EQ(RoundDecimalText("7.5", 0), 7.5);
  EXPECT_EQ(rec.count(), 0u) << "no box for other language values";
  g_LanguageType = 0;
}

// The rounded value is reduced to its low 16 bits: 70000 - 65536 = 4464, and -3.7 rounds to -4,
// which is 0xFFFC. "99999999999" gives 0xFFFF rather than its own low word 0xE7FF, as it is first
// clamped to 2147483647.
TEST(RoundTextToWord, Cases) {
  struct Case {
    const char* text;
    uint16_t want;
  } cases[] = {
      {"12.49", 12}, {"12.5", 13},   {".5", 1},         {"-3.7", 0xFFFC}, {"70000", 4464}, {"65535", 65535},
      {"65536", 0},  {"-1", 65535},  {"-0.7", 0xFFFF},  {"-0.4", 0},      {"0", 0},        {"", 0},
      {"abc", 0},    {"12abc", 12},  {"99999999999", 0xFFFF}, {"  42", 42}, {"1.9999", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTextToWord(c.text), c.want) << c.text;
}

// The last zero stays, so "000" gives "0", while an empty text stays empty.
TEST(StripLeadingZeros, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"007", "7"}, {"000", "0"}, {"0a0", "a0"}, {"", ""}, {"120", "120"}, {"0", "0"}};
  for (const auto& c : cases) EXPECT_EQ(StripLeadingZeros(c.in), QString(c.out)) << c.in;
}

// A minus counts only at the front and before a value other than zero: "5-2" loses it, and "-000"
// becomes "0". A lone dash, plain or U+2014, also becomes "0".
TEST(NormalizeSignedText, Cases) {
  struct Case {
    QString in;
    const char* out;
  } cases[] = {
      {"5-2", "52"}, {"--7", "-7"}, {"-007", "-7"}, {"-000", "0"}, {"-", "0"},   {QString(QChar(0x2014)), "0"},
      {"", ""},      {"0", "0"},    {"007", "7"},   {"000", "0"},  {"1-2-3", "123"}, {"-10", "-10"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeSignedText(c.in), QString(c.out)) << c.in.toStdString();
}

// Characters that are not hex digits enter with their character code: 'G' is 71, and 71 * 16 =
// 1136 leaves 112 in a byte. Callers that need valid digits have to check them first.
TEST(HexPairToByte, Cases) {
  struct Case {
    char16_t hi, lo;
    uint8_t want;
  } cases[] = {{'0', '0', 0x00}, {'F', 'F', 0xFF}, {'a', 'b', 0xAB}, {'3', 'C', 0x3C},
               {'G', '0', static_cast<uint8_t>(('G' * 16) % 256)}, {'0', 'z', static_cast<uint8_t>('z')}};
  for (const auto& c : cases) EXPECT_EQ(HexPairToByte(QChar(c.hi), QChar(c.lo)), c.want);
}

// Words are appended to the list, so "keep" must survive, even when no word is found and the
// result is false. Only spaces separate, but a piece made of just a tab is dropped.
TEST(SplitAtSpaces, Cases) {
  struct Case {
    const char* text;
    bool ok;
    QStringList words;
  } cases[] = {
      {"  MOV  D1 ", true, {"MOV", "D1"}},
      {"    ", false, {}},
      {"", false, {}},
      {"LD\tX0", true, {"LD\tX0"}},  // a tab alone does not separate
      {"A B \t C", true, {"A", "B", "C"}},
      {"one", true, {"one"}},
  };
  for (const auto& c : cases) {
    QStringList words{"keep"};
    EXPECT_EQ(SplitAtSpaces(c.text, words), c.ok) << c.text;
    EXPECT_EQ(words, QStringList{"keep"} + c.words) << c.text;
  }
}

// Spaces around the number are accepted, but not inside it. An exponent is refused, unlike in
// RoundDecimalText.
TEST(ParseNumberText, RefusesTextsThatAreNotNumbers) {
  struct Case {
    const char* text;
    std::optional<double> want;
  } cases[] = {
      {"12", 12}, {"-1.5", -1.5}, {" 3.25 ", 3.25}, {"+4", 4}, {".5", 0.5}, {"5.", 5},
      {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt}, {"abc", std::nullopt}, {"1.2.3", std::nullopt},
      {"12a", std::nullopt}, {"1e3", std::nullopt}, {"--1", std::nullopt}, {"1 2", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNumberText(c.text), c.want) << c.text;
}

TEST(ParseIntegerText, RefusesFractionsAndOverflow) {
  EXPECT_EQ(ParseIntegerText("70000"), 70000);
  EXPECT_EQ(ParseIntegerText("-32768"), -32768);
  EXPECT_EQ(ParseIntegerText("1.5"), std::nullopt);
  // Too large a value gives nullopt here, where TextToLong clamps it.
  EXPECT_EQ(ParseIntegerText("99999999999999999999"), std::nullopt);
  EXPECT_EQ(ParseIntegerText("x"), std::nullopt);
}

TEST(TextToLong, SaturatesLikeA32BitLong) {
  EXPECT_EQ(TextToLong("2147483647"), 2147483647);
  EXPECT_EQ(TextToLong("2147483648"), 2147483647);
  EXPECT_EQ(TextToLong("-2147483648"), INT32_MIN);
  EXPECT_EQ(TextToLong("-99999999999999"), INT32_MIN);
  // Leading spaces are skipped and reading stops at the first character that is not a digit.
  EXPECT_EQ(TextToLong(" -12x"), -12);
}

}  // namespace
