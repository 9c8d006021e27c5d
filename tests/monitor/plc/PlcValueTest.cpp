// Values of PLC data points: the pattern conversions both ways, the float
// display rule, the reply decoding per type and model, and the write check.

#include "monitor/plcdm/core/PlcValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

using namespace monitor;
using F = _Struct_PLCARRAY;

// The form in which a float is stored as text: the 32 bits read as a signed number, so 0xBF000000
// (-0.5) becomes -1090519040.
QString PatternText(uint32_t pattern) { return QString::number(static_cast<int32_t>(pattern)); }

TEST(PlcFloatToBits, TruncatesWithoutRounding) {
  struct Case {
    double value;
    uint32_t pattern;
  };
  const Case cases[] = {
      {1.5, 0x3FC00000},       {-0.5, 0xBF000000},      {100, 0x42C80000},
      {0.1, 0x3DCCCCC0},       {12.34, 0x414570A3},     {0.001, 0x3A831000},
      {-273.15, 0xC3889333},   {0.75, 0x3F400000},      {-1, 0xBF800000},
      // Nearest rounding would give 3EAAAAAB and 4B800002.
      {1.0 / 3.0, 0x3EAAAAA8}, {16777219, 0x4B800001},  {3e9, 0x4F32D05E},
      {std::ldexp(1.0, 70), 0x62800000},  // beyond a 64-bit integer part
      {std::ldexp(1.0, 127) * 1.5, 0x7F400000},
      {0, 0},                  {-0.0, 0},
      {1e-8, 0},  // no 1 among 23 fraction places
      {std::ldexp(1.0, -23), 0x34000000},
      {1e39, 0x7F800000},      {-1e39, 0xFF800000},     {std::ldexp(1.0, 128), 0x7F800000},
  };
  for (const Case& c : cases) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", c.pattern);
    // Compared as unsigned, because the function's result is a signed number and the expected
    // patterns are written as plain bits.
    EXPECT_EQ(static_cast<uint32_t>(PlcFloatToBits(c.value)), c.pattern) << c.value << " expected " << hex;
  }
  EXPECT_EQ(static_cast<uint32_t>(PlcFloatToBits(std::nan(""))), 0x7FC00000u);
  // The stored text of a pattern is its signed 32-bit value.
  EXPECT_EQ(QString::number(PlcFloatToBits(-0.5)), "-1090519040");
}

// From one half upwards the value is that of the single. Below it, places after the 24th are
// dropped: 3EAAAAAB is 5592405.5 / 2^24 and gives 5592405 / 2^24. By the same rule 2^-24 survives
// and 2^-25 becomes 0.
TEST(PlcFloatFromPattern, ExactAboveOneHalfTruncatedBelow) {
  struct Case {
    uint32_t pattern;
    double value;
  };
  const Case cases[] = {
      {0x3FC00000, 1.5},
      {0xBF000000, -0.5},
      {0x414570A3, 12.33999919891357421875},  // the exact single value
      {0x3DCCCCC0, 1677720.0 / 16777216.0},  // 0.0999999046...
      {0x3EAAAAAB, 5592405.0 / 16777216.0},  // below 0.5: cut to 24 places
      {0x3E800001, 0.25},                    // 0.25 + 2^-25 loses its last bit
      {0x33800000, std::ldexp(1.0, -24)},
      {0x33000000, 0},  // 2^-25
      {0x00000001, 0},  // exponent 0
      {0x00000000, 0},
      {0x7F7FFFFF, static_cast<double>(std::numeric_limits<float>::max())},
      {0x4B800001, 16777218},
  };
  // Compared exactly and without a tolerance: the expected numbers are exact in a double, and a
  // tolerance would hide the truncation.
  for (const Case& c : cases) EXPECT_EQ(PlcFloatFromPattern(c.pattern), c.value) << std::hex << c.pattern;
  // Takes the bytes from highest to lowest, not in the register order of a reply.
  EXPECT_EQ(PlcFloatFromBytes(0x3F, 0xC0, 0x00, 0x00), 1.5);
  const double negativeZero = PlcFloatFromPattern(0x80000000);
  EXPECT_EQ(negativeZero, 0.0);
  // -0.0 equals 0.0, so only the sign bit shows that the sign was kept.
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_TRUE(std::signbit(PlcFloatFromPattern(0x80000001)));
  EXPECT_EQ(PlcFloatFromPattern(0x7F800000), std::numeric_limits<double>::infinity());
  EXPECT_EQ(PlcFloatFromPattern(0xFF800000), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(PlcFloatFromPattern(0x7FC00000)));
  EXPECT_TRUE(std::isnan(PlcFloatFromPattern(0xFF800001)));
}

TEST(PlcFloatConversion, RandomRoundTripsWithinTheRulesPrecision) {
  // A fixed seed, so a failing value comes up again on the next run.
  std::mt19937_64 rng(20240524);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  // At most 2^120 in size, well below the 2^128 at which the conversion gives infinity and the
  // error bound loses its meaning.
  std::uniform_int_distribution<int> exponent(-30, 120);
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(mantissa(rng), exponent(rng));
    const double back = PlcFloatFromPattern(static_cast<uint32_t>(PlcFloatToBits(v)));
    // Truncation only: never away from zero, at most two units of the
    // 24-bit mantissa (or of the 2^-24 grid below one half) short.
    const double unit = std::max(std::ldexp(std::fabs(v), -22), std::ldexp(1.0, -22));
    ASSERT_LE(std::fabs(back), std::fabs(v)) << v;
    ASSERT_LE(std::fabs(v - back), unit) << v;
    // Small values may come back as 0, where the sign says nothing.
    if (back != 0) {
      ASSERT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    // A pattern that decodes exactly maps back onto itself.
    if (std::fabs(back) >= 0.5) {
      ASSERT_EQ(PlcFloatToBits(back), PlcFloatToBits(v)) << v;
    }
  }
}

// With decimals the value is rounded, so 0.0999999 shows as 0.100 with three; with 0 or an empty
// text it is cut toward zero, so 1.5 shows as 1. The stored text is read as far as its digits go,
// blanks in front are skipped, and a text without a number counts as pattern 0.
TEST(PlcFloatDisplay, TextsByDecimals) {
  struct Case {
    QString text, decimals, shown;
  };
  const Case cases[] = {
      {PatternText(0x3FC00000), "2", "1.50"},
      {PatternText(0x3FC00000), "0", "1"},
      {PatternText(0x3FC00000), "", "1"},
      {PatternText(0x3FC00000), "1", "1.5"},
      {PatternText(0x3FC00000), "3", "1.500"},
      {PatternText(0x3DCCCCC0), "3", "0.100"},
      {PatternText(0x414570A3), "2", "12.34"},
      {PatternText(0xC3889333), "2", "-273.15"},
      {PatternText(0xC3889333), "0", "-273"},  // toward zero
      {"1", "1", "0.0"},
      {PatternText(0x80000000), "1", "-0.0"},
      {PatternText(0x80000000), "0", "0"},
      {PatternText(0x7F800000), "2", "Inf"},
      {PatternText(0xFF800000), "0", "-Inf"},
      {PatternText(0x7FC00000), "1", "NaN"},
      {PatternText(0xFFC00001), "3", "NaN"},
      {"", "2", "0.00"},
      {"abc", "1", "0.0"},
      {"  -1090519040xyz", "3", "-0.500"},
      {"5364514816", "1", "1.5"},  // 1 << 32 | 3FC00000: the low 32 bits count
      {"99999999999999999999999", "1", "NaN"},  // saturates to 7FFF...: low bits FFFFFFFF
      // Whole numbers beyond 32 bits are shown whole, not wrapped.
      {PatternText(0x4F32D05E), "0", "3000000000"},
      {PatternText(0x62800000), "0", "1180591620717411303424"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlcFloatDisplay(c.text, c.decimals), c.shown) << c.text.toStdString();
}

// Every value with d decimals that a single holds to that precision shows
// as typed after the write conversion and the display rule.
TEST(PlcFloatDisplay, TypedValuesSurviveWriteAndRead) {
  std::mt19937 rng(7);
  // Multiplied by its scale, each limit is one million steps of the last decimal, well inside the
  // 24 bits of a single. The loss from truncation therefore stays under half a step, and rounding
  // on display brings the typed digits back.
  const int limits[] = {1000000, 100000, 10000, 1000};  // |value| for 0..3 decimals
  for (int d = 0; d <= 3; ++d) {
    const int64_t scale = d == 0 ? 1 : d == 1 ? 10 : d == 2 ? 100 : 1000;
    std::uniform_int_distribution<int64_t> units(-limits[d] * scale, limits[d] * scale);
    _Struct_PLCARRAY p;
    p[F::kDataType] = QStringLiteral("浮点数");
    p[F::kAccess] = QStringLiteral("读写");
    // Wider than the largest typed value, so the range check cannot refuse one.
    p[F::kMinimum] = QStringLiteral("-10000000");
    p[F::kMaximum] = QStringLiteral("10000000");
    p[F::kDecimals] = QString::number(d);
    for (int i = 0; i < 2000; ++i) {
      // Counted in steps of the last decimal: with d = 2 the value 1234 stands for 12.34.
      const int64_t u = units(rng);
      // The sign is written on its own because whole-number division would lose it: -5 with one
      // decimal is 0 and 5, typed as -0.5. The remainder is padded to d digits, so 1007 with three
      // decimals becomes 1.007 and not 1.7.
      const QString typed = d == 0 ? QString::number(u)
                                   : QStringLiteral("%1%2.%3")
                                         .arg(u < 0 ? "-" : "")
                                         .arg(std::llabs(u) / scale)
                                         .arg(std::llabs(u) % scale, d, 10, QChar('0'));
      const PlcWriteValue w = PreparePlcWrite(p, typed, 301);
      ASSERT_EQ(w.check, PlcWriteCheck::Ok) << typed.toStdString();
      ASSERT_EQ(PlcFloatDisplay(w.text, p[F::kDecimals]), typed);
    }
  }
}

// Builds a reply as the decoder gets it: station 1, function code, number of data bytes, then the
// data, with no checksum at the end.
std::vector<uint8_t> Reply(uint8_t function, std::initializer_list<uint8_t> data) {
  // Reserved and appended one by one: g++ 12 at -O2 reports a false
  // -Warray-bounds on vector::insert of an initializer list.
  std::vector<uint8_t> r;
  r.reserve(3 + data.size());
  r.push_back(1);
  r.push_back(function);
  r.push_back(static_cast<uint8_t>(data.size()));
  for (uint8_t b : data) r.push_back(b);
  return r;
}

// Registers have their high byte first, but in a pair the low register comes first: 00 01 00 02 is
// 0x00020001 = 131073, and 00 00 3F C0 is the pattern 3FC00000. A BOOL is bit 0 of the first data
// byte, so 02 reads 0. A float read from model 300 is returned as its pattern and not yet as a
// number.
TEST(DecodePlcReply, TablePerTypeAndModel) {
  struct Case {
    const char* type;
    uint16_t model;
    std::vector<uint8_t> reply;
    QString text;
  };
  const Case cases[] = {
      {"BOOL", 300, Reply(1, {0x03}), "1"},
      {"BOOL", 500, Reply(2, {0x02}), "0"},
      {"16位有符号整数", 300, Reply(3, {0xFF, 0xFE}), "-2"},
      {"16-bit signed integer", 500, Reply(3, {0x80, 0x00}), "-32768"},
      {"16-bit signed integer", 500, Reply(3, {0x7F, 0xFF}), "32767"},
      {"16位无符号整数", 301, Reply(3, {0xFF, 0xFE}), "65534"},
      {"32位无符号整数", 300, Reply(3, {0x00, 0x01, 0x00, 0x02}), "131073"},
      {"32-bit unsigned integer", 500, Reply(3, {0xFF, 0xFF, 0xFF, 0xFF}), "4294967295"},
      {"32位有符号整数", 303, Reply(4, {0xFF, 0xFF, 0xFF, 0xFF}), "-1"},
      {"32-bit signed integer", 500, Reply(3, {0x00, 0x00, 0x80, 0x00}), "-2147483648"},
      {"浮点数", 300, Reply(3, {0x00, 0x00, 0x3F, 0xC0}), "1069547520"},
      {"Floating point number", 303, Reply(3, {0x00, 0x00, 0xBF, 0x00}), "-1090519040"},
      // Model 500 reads one register: the signed 16-bit row.
      {"浮点数", 500, Reply(3, {0xFF, 0xFB}), "-5"},
      // Any other text, by the function code.
      {"unknown", 300, Reply(4, {0x12, 0x34}), "4660"},
      {"unknown", 300, Reply(1, {0x85}), "133"},
  };
  for (const Case& c : cases) {
    const auto text = DecodePlcReply(c.reply, QString::fromUtf8(c.type), c.model);
    // Must hold before the text is taken out, since an empty optional has none.
    ASSERT_TRUE(text.has_value()) << c.type;
    EXPECT_EQ(*text, c.text) << c.type;
  }
  // Replies too short for the type.
  EXPECT_FALSE(DecodePlcReply(Reply(3, {0x00, 0x01}), "32-bit signed integer", 500));
  EXPECT_FALSE(DecodePlcReply(Reply(3, {0x00, 0x01}), QStringLiteral("浮点数"), 300));
  EXPECT_FALSE(DecodePlcReply(Reply(3, {0x01}), "16-bit signed integer", 500));
  EXPECT_FALSE(DecodePlcReply(Reply(1, {}), "BOOL", 500));
  // Not even a function code is present, and for an unknown type that code decides how to decode.
  EXPECT_FALSE(DecodePlcReply(std::vector<uint8_t>{1}, "unknown", 500));
}

// Goes one step beyond the decoding and applies the point's decimals. Model 300 decodes the
// pattern and uses the display rule; model 500 divides its one signed register, so 04 D2 = 1234
// with two decimals is 12.34, and FF FB = -5 with one is -0.5.
TEST(PlcReadValueText, FloatsByModelAndDecimals) {
  struct Case {
    uint16_t model;
    std::vector<uint8_t> reply;
    QString decimals, shown;
  };
  const Case cases[] = {
      {300, Reply(3, {0x00, 0x00, 0x3F, 0xC0}), "2", "1.50"},
      {302, Reply(3, {0x00, 0x00, 0x3F, 0xC0}), "0", "1"},
      {303, Reply(3, {0x00, 0x00, 0x80, 0x00}), "1", "-0.0"},
      {301, Reply(3, {0x00, 0x00, 0x7F, 0x80}), "2", "Inf"},
      // Model 500: the signed register / 10^decimals.
      {500, Reply(3, {0xFF, 0xFB}), "1", "-0.5"},
      {500, Reply(3, {0x04, 0xD2}), "2", "12.34"},
      {500, Reply(3, {0x04, 0xD2}), "3", "1.234"},
      {500, Reply(3, {0x04, 0xD2}), "0", "1234"},
      {500, Reply(3, {0x80, 0x00}), "3", "-32.768"},
      {500, Reply(3, {0x00, 0x07}), "3", "0.007"},
  };
  for (const Case& c : cases) {
    _Struct_PLCARRAY p;
    p[F::kDataType] = QStringLiteral("浮点数");
    p[F::kDecimals] = c.decimals;
    const auto text = PlcReadValueText(c.reply, p, c.model);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.shown) << c.model << " " << c.decimals.toStdString();
  }
  // Other types are shown as decoded.
  _Struct_PLCARRAY s;
  s[F::kDataType] = QStringLiteral("16位有符号整数");
  // Has no effect, as the decimals are used for floats alone; otherwise -2 would change its look.
  s[F::kDecimals] = "2";
  EXPECT_EQ(PlcReadValueText(Reply(3, {0xFF, 0xFE}), s, 300).value_or(""), "-2");
}

// The decimals are fixed at 2 and not derived from the minimum, because the point is filled field
// by field without PlcPointFromRow. Access is read and write unless a case says otherwise.
_Struct_PLCARRAY ValuePoint(const char* type, const char* area, const char* min, const char* max,
                       const char* access = "读写") {
  _Struct_PLCARRAY p;
  p[F::kName] = QStringLiteral("P1");
  p[F::kDataType] = QString::fromUtf8(type);
  p[F::kArea] = QString::fromUtf8(area);
  p[F::kAddress] = "1";
  p[F::kAccess] = QString::fromUtf8(access);
  p[F::kMinimum] = QString::fromUtf8(min);
  p[F::kMaximum] = QString::fromUtf8(max);
  p[F::kDecimals] = "2";
  return p;
}

// The cases with two faults fix the order of the checks: an empty text comes before the input
// area, the input area before read-only, and read-only before the range. A text that is no number
// counts as out of range.
TEST(PreparePlcWrite, ChecksInOrderAndPreparesTheText) {
  struct Case {
    _Struct_PLCARRAY point;
    uint16_t model;
    QString typed;
    PlcWriteCheck check;
    QString text;
  };
  const QString s16 = QStringLiteral("16位有符号整数");
  // Input areas are refused for models 300 and 303 but can be written on model 500. Integers are
  // compared as integers, so 9007199254740994 is above 9007199254740993 although a double cannot
  // tell them apart. An empty limit refuses the value, a limit such as 2.00 works for an integer,
  // and an accepted integer is stored without leading zeros: -007 becomes -7.
  const Case cases[] = {
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "", PlcWriteCheck::EmptyValue, ""},
      {ValuePoint("16位有符号整数", "AI", "-10", "10"), 303, "", PlcWriteCheck::EmptyValue, ""},
      {ValuePoint("16位有符号整数", "AI", "-10", "10"), 303, "5", PlcWriteCheck::InputArea, ""},
      {ValuePoint("BOOL", "I", "0", "1", "只读"), 300, "1", PlcWriteCheck::InputArea, ""},
      {ValuePoint("16-bit signed integer", "AI", "-10", "10"), 500, "5", PlcWriteCheck::Ok, "5"},
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "-007", PlcWriteCheck::Ok, "-7"},
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "-000", PlcWriteCheck::Ok, "0"},
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "-11", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "abc", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("16位有符号整数", "V", "-10", "10"), 300, "2.5", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("16位有符号整数", "V", "0", "2.00"), 300, "2", PlcWriteCheck::Ok, "2"},
      {ValuePoint("16位有符号整数", "V", "", "10"), 300, "2", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("16位有符号整数", "V", "-10", "10", "Read-only"), 300, "abc", PlcWriteCheck::ReadOnly, ""},
      {ValuePoint("32-bit unsigned integer", "D", "0", "4294967295"), 500, "4294967295", PlcWriteCheck::Ok,
       "4294967295"},
      {ValuePoint("32-bit unsigned integer", "D", "0", "4294967295"), 500, "4294967296", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("32-bit signed integer", "D", "-9007199254740993", "9007199254740993"), 500, "9007199254740994",
       PlcWriteCheck::OutOfRange, ""},  // equal as doubles, not as integers
      // Floats compare whole values: 2.5 is above 2.00.
      {ValuePoint("浮点数", "V", "0.00", "2.00"), 300, "2.5", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("浮点数", "V", "0.00", "2.00"), 300, "1.5", PlcWriteCheck::Ok, PatternText(0x3FC00000)},
      {ValuePoint("浮点数", "V", "-100", "100"), 301, "0.1", PlcWriteCheck::Ok, PatternText(0x3DCCCCC0)},
      {ValuePoint("浮点数", "V", "-100", "100"), 301, "-0.5", PlcWriteCheck::Ok, "-1090519040"},
      {ValuePoint("Floating point number", "V", "-1", "1"), 303, "1e0", PlcWriteCheck::OutOfRange, ""},
      {ValuePoint("浮点数", "V", "-999999999999999999999999999999999999999999", "999999999999999999999999999999999999999999"),
       300, "500000000000000000000000000000000000000000", PlcWriteCheck::OutOfRange, ""},  // beyond the single range
      // Model 500 sends the decimal text; its transfer scales it.
      {ValuePoint("浮点数", "D", "0.00", "100.00"), 500, "12.34", PlcWriteCheck::Ok, "12.34"},
  };
  for (const Case& c : cases) {
    const PlcWriteValue w = PreparePlcWrite(c.point, c.typed, c.model);
    EXPECT_EQ(w.check, c.check) << c.typed.toStdString() << " " << c.point[F::kDataType].toStdString();
    // A refused value leaves the text empty, so nothing half prepared can be sent. An accepted
    // float is its pattern, except on model 500.
    EXPECT_EQ(w.text, c.text) << c.typed.toStdString();
  }
}

// The point's name goes into the out-of-range message, in both languages, so the user knows which
// value to enter again.
TEST(PreparePlcWrite, Messages) {
  EXPECT_EQ(PlcWriteMessage(PlcWriteCheck::OutOfRange, "Speed").zh, QStringLiteral("Speed 设置超限,请重新输入！"));
  EXPECT_EQ(PlcWriteMessage(PlcWriteCheck::OutOfRange, "Speed").en, QStringLiteral("Speed set overrun,Please re-enter!"));
  EXPECT_EQ(PlcWriteMessage(PlcWriteCheck::InputArea, "").zh, QStringLiteral(" I/AI区不支持写操作！"));
  EXPECT_EQ(PlcWriteMessage(PlcWriteCheck::EmptyValue, "").en, QStringLiteral("Please input numeric value!"));
}

}  // namespace
