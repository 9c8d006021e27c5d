/*
 * Checks the codec that turns 16-bit parameter words into decimal texts and back. Tables of cases
 * first pin down formatting, parsing and the choice of decimals separately. A chain test then
 * sends each of the 65536 words through ShowValue and ReadValue, so the three rules are also
 * tested together. The remaining tests cover a row without a value and the pressure units, whose
 * number also decides how many decimals a pressure row shows on model 104.
 */
#include "params/core/InverterCodec.h"

#include <gtest/gtest.h>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace inverter_codec_test {
using namespace params::inverter;

struct FormatCase {
  uint16_t word;
  int decimals;
  const char* text;
};

TEST(InverterCodec, FormatsWordsByDecimals) {
  // Words are formatted as unsigned numbers: 0xFF9C is 65436, so one decimal gives 6543.6 and not
  // -10.0. Small words are padded to one integer digit, as in 5 with three decimals, 0.005.
  // Decimals outside 0 to 3 leave the plain number.
  const FormatCase cases[] = {
      {1234, 0, "1234"},   {1234, 1, "123.4"}, {1234, 2, "12.34"}, {1234, 3, "1.234"}, {5, 0, "5"},
      {5, 1, "0.5"},       {5, 2, "0.05"},     {5, 3, "0.005"},    {7, 2, "0.07"},     {70, 3, "0.070"},
      {1234, 5, "1234"},   {1234, -1, "1234"}, {0xFFFF, 0, "65535"}, {0xFFFF, 1, "6553.5"},
      {0xFF9C, 1, "6543.6"}, {0, 3, "0.000"},  {1000, 3, "1.000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatWord(c.word, c.decimals), QString::fromLatin1(c.text)) << c.word;
}

struct ParseCase {
  const char16_t* text;
  int decimals;
  ParseStatus status;
  uint16_t word;
};

TEST(InverterCodec, ParsesTextsAndRefusesNonNumbers) {
  // Parsing accepts the signed and the unsigned reading of a word, so the scaled number may lie
  // between -32768 and 65535, and negatives are stored in two's complement: -5 becomes 65531. The
  // range counts after rounding. The 0.29 case catches binary arithmetic, where 0.29 * 100 is just
  // below 29 and would be cut to 28.
  const ParseCase cases[] = {
      {u"12.34", 2, ParseStatus::Ok, 1234},
      {u"0.29", 2, ParseStatus::Ok, 29},
      {u"3.456", 2, ParseStatus::Ok, 346},  // rounded half up
      {u"0.295", 2, ParseStatus::Ok, 30},
      {u"1.2344", 3, ParseStatus::Ok, 1234},
      {u"5", 2, ParseStatus::Ok, 500},
      {u" 7.5 ", 1, ParseStatus::Ok, 75},
      {u".5", 1, ParseStatus::Ok, 5},
      {u"6553.5", 1, ParseStatus::Ok, 65535},
      {u"-5", 0, ParseStatus::Ok, 65531},
      {u"-327.68", 2, ParseStatus::Ok, 0x8000},
      {u"007", 0, ParseStatus::Ok, 7},
      {u"1234", 7, ParseStatus::Ok, 1234},  // unknown decimals: the plain number
      {u"-", 1, ParseStatus::NoValue, 0},
      {u"—", 0, ParseStatus::NoValue, 0},
      {u"abc", 0, ParseStatus::NotANumber, 0},
      {u"", 1, ParseStatus::NotANumber, 0},
      {u"12a", 0, ParseStatus::NotANumber, 0},
      {u"1.2.3", 1, ParseStatus::NotANumber, 0},
      {u".", 2, ParseStatus::NotANumber, 0},
      {u"1 2", 0, ParseStatus::NotANumber, 0},
      {u"70000", 0, ParseStatus::OutOfRange, 0},
      {u"65536", 0, ParseStatus::OutOfRange, 0},
      {u"6553.6", 1, ParseStatus::OutOfRange, 0},
      {u"6553.55", 1, ParseStatus::OutOfRange, 0},  // rounds to 65536
      {u"-32769", 0, ParseStatus::OutOfRange, 0},
      {u"99999999999999999999999", 0, ParseStatus::OutOfRange, 0},
  };
  for (const auto& c : cases) {
    const ParsedWord p = ParseText(QString::fromUtf16(c.text), c.decimals);
    EXPECT_EQ(p.status, c.status) << QString::fromUtf16(c.text).toStdString();
    // The word is compared for Ok alone; the 0 in the other cases is only a filler.
    if (c.status == ParseStatus::Ok) {
      EXPECT_EQ(p.word, c.word) << QString::fromUtf16(c.text).toStdString();
    }
  }
}

struct DecimalsCase {
  const char* code;
  const char* record;
  uint16_t word;
  uint16_t model;
  // Pressure unit taken from the FA34 row; empty when that row is absent.
  std::optional<int> unit;
  double power;
  int decimals;
};

TEST(InverterCodec, DecimalsRule) {
  // The record's decimals are the fallback, and an unreadable record counts as 0. F105 goes by the
  // word itself, with 999 giving two decimals and 1000 giving three. F806 goes by model and rated
  // power: on model 100 the step lies between 15.0 and 15.5, on model 105 between 18.5 and 22.0.
  const DecimalsCase cases[] = {
      {"F100", "2", 5, 100, {}, 0, 2},
      {"F100", "x", 5, 100, {}, 0, 0},
      {"F105", "0", 532, 100, {}, 0, 2},
      {"F105", "0", 999, 100, {}, 0, 2},
      {"F105", "0", 1000, 100, {}, 0, 3},
      {"F105", "2", 5328, 200, {}, 0, 3},
      {"F806", "0", 0, 100, {}, 15.0, 3},
      {"F806", "0", 0, 100, {}, 15.5, 1},
      {"F807", "0", 0, 105, {}, 18.5, 3},
      {"FE06", "0", 0, 105, {}, 22.0, 1},
      {"F806", "0", 0, 101, {}, 90.0, 3},
      {"F806", "0", 0, 102, {}, 0.4, 1},
      {"F808", "0", 0, 100, {}, 15.0, 2},
      {"FE08", "0", 0, 100, {}, 30.0, 3},
      {"F809", "0", 0, 100, {}, 15.0, 1},
      {"F809", "0", 0, 102, {}, 15.0, 2},
      {"FA29", "3", 0, 104, 0, 0, 1},
      {"FA29", "3", 0, 104, 1, 0, 2},
      {"H005", "3", 0, 104, 2, 0, 1},
      {"FA03", "3", 0, 104, 3, 0, 0},
      {"FA03", "3", 0, 104, 7, 0, 3},   // unknown unit: the record's
      {"FA03", "3", 0, 104, {}, 0, 3},  // no FA34 row
      {"FA03", "3", 0, 100, 3, 0, 3},   // other models: the record's
      {"FA34", "0", 0, 104, 3, 0, 0},
  };
  for (const auto& c : cases) {
    DecimalsContext ctx{c.model, c.unit, c.power};
    EXPECT_EQ(DecimalsFor(QString::fromLatin1(c.code), QString::fromLatin1(c.record), c.word, ctx), c.decimals)
        << c.code << " model " << c.model << " power " << c.power;
  }
}

// Every word shown by a row and read back with the decimals the row keeps is
// the same word, also after the context that chose the decimals changed.
TEST(InverterCodec, EveryWordSurvivesShowAndRead) {
  // The decimals are picked from the first context and must stay with the text. If 1.234 were read
  // back with one decimal from the second context, the word would become 12 instead of 1234.
  struct Chain {
    const char* code;
    const char* record;
    DecimalsContext shown;
    DecimalsContext later;
  };
  std::vector<Chain> chains = {
      {"F105", "2", {100, {}, 0}, {100, {}, 0}},
      {"F806", "3", {100, {}, 7.5}, {100, {}, 22.0}},   // small drive, then a large one
      {"F806", "3", {105, {}, 22.0}, {105, {}, 11.0}},  // large, then small
      {"F808", "2", {102, {}, 1.0}, {101, {}, 1.0}},
  };
  // Units 0 to 3 use 1, 2, 1 and 0 decimals, so stepping to the next unit changes the decimals in
  // each of the four pairs.
  for (int unit = 0; unit <= 3; ++unit) chains.push_back({"FA29", "2", {104, unit, 0}, {104, (unit + 1) % 4, 0}});
  chains.push_back({"H009", "2", {104, 9, 0}, {104, 1, 0}});
  for (const Chain& c : chains) {
    const QString code = QString::fromLatin1(c.code);
    // The counter is wider than the word because a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would not end. ASSERT stops at the first bad word instead of printing thousands.
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
      const ValueText v = ShowValue(static_cast<uint16_t>(w), code, QString::fromLatin1(c.record), c.shown);
      ASSERT_TRUE(v.hasValue);
      const ParsedWord back = ReadValue(v);
      ASSERT_EQ(back.status, ParseStatus::Ok) << c.code << " " << v.text.toStdString();
      ASSERT_EQ(back.word, w) << c.code << " " << v.text.toStdString();
      // The next view of the row (context changed) shows the same word.
      const ValueText again = ShowValue(back.word, code, QString::fromLatin1(c.record), c.later);
      ASSERT_EQ(ReadValue(again).word, w) << c.code;
    }
  }
}

TEST(InverterCodec, NoValueRow) {
  const ValueText v = ShowValue(std::nullopt, QStringLiteral("F100"), QStringLiteral("1"), {});
  EXPECT_EQ(v.text, QStringLiteral("-"));
  EXPECT_FALSE(v.hasValue);
  // Reading the dash back reports NoValue, so an empty row can't turn into the word 0.
  EXPECT_EQ(ReadValue(v).status, ParseStatus::NoValue);
}

TEST(InverterCodec, PressureUnitsAndLimits) {
  EXPECT_EQ(PressureUnitOfText(QStringLiteral("2")), 2);
  EXPECT_EQ(PressureUnitOfText(QStringLiteral("4")), std::nullopt);
  EXPECT_EQ(PressureUnitOfText(QStringLiteral("x")), std::nullopt);
  EXPECT_EQ(PressureUnitOfWord(0xFFFF), std::nullopt);
  EXPECT_EQ(PressureUnitText(1), QStringLiteral("Mpa"));
  EXPECT_EQ(PressureUnitText(5), QString());
  // A limit is rounded half up to the decimals of the unit, so unit 2 turns 1.25 into 1.3. The
  // 1.005 case needs decimal digits rather than a double, which holds slightly less than 1.005 and
  // would round to 1.00.
  EXPECT_EQ(PressureLimitText(QStringLiteral("0.00"), 2), QStringLiteral("0.0"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("1.25"), 2), QStringLiteral("1.3"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("100.0"), 3), QStringLiteral("100"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("1.005"), 1), QStringLiteral("1.01"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("-0.05"), 1), QStringLiteral("-0.05"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("-12"), 3), QStringLiteral("-12"));
  EXPECT_EQ(PressureLimitText(QStringLiteral("1.0"), 9), QString());
  EXPECT_TRUE(IsPressureCode(QStringLiteral("H005")));
  // FA03 takes its decimals from the unit, as DecimalsRule shows, yet its limits don't count as
  // pressure limits; the two predicates must stay separate.
  EXPECT_FALSE(IsPressureLimitCode(QStringLiteral("FA03")));
  EXPECT_TRUE(IsPressureLimitCode(QStringLiteral("FA80")));
}

}  // namespace

}  // namespace inverter_codec_test
