/*
 * Round-trips 16-bit addresses and data words through their text forms. The address functions turn
 * a number into a parameter code and back, with separate rules for servo and inverter. That code
 * then selects an entry in a ValueTable, built once from records and a model, which tells
 * ShowValue and ParseValue how to write and read the word. Where a text cannot carry its word,
 * ValueOfRow recovers it from the row. Full sweeps over the 16-bit range back up the chosen
 * examples.
 */
#include "params/core/StickTexts.h"

#include "nobra/Records.h"

#include <gtest/gtest.h>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace stick_texts_test {
using namespace params::stick;

TEST(StickCodes, ServoAddressesBothWays) {
  // The pairs sit on the edges of the address blocks. Ho codes come in groups of 50 that step by
  // 100 in the text: address 799 is 199 past 600, which is group 3 and number 49, so Ho349.
  const std::pair<uint16_t, const char16_t*> cases[] = {
      {0, u"Po000"},     {599, u"Po599"},    {600, u"Ho000"},   {649, u"Ho049"},    {650, u"Ho100"},
      {700, u"Ho200"},   {799, u"Ho349"},    {800, u"So-00"},   {848, u"So-48"},    {899, u"So-99"},
      {1000, u"PL000"},  {1199, u"PL199"},   {1200, u"ECAM000"}, {2999, u"ECAM1799"}, {3000, u"PLC000"},
      {4999, u"PLC1999"}};
  for (const auto& [address, text] : cases) {
    const QString code = QString::fromUtf16(text);
    EXPECT_EQ(ServoCodeText(address, 0), code);
    EXPECT_EQ(ServoAddressOf(code), address) << code.toStdString();
  }
  // 900 to 999 is a gap between the So and PL blocks, and 5000 is the first address after PLC.
  for (uint16_t a : {900, 999, 5000, 65535}) {
    EXPECT_EQ(ServoCodeText(a, 0), QStringLiteral("未识别"));
    EXPECT_EQ(ServoCodeText(a, 1), QStringLiteral("Unidentified"));
  }
  // Reading is strict, so that one address has one text. Ho050 falls between two groups, the
  // prefix is case-sensitive, and the digit count must match: So-5 is too short and Po0001 too
  // long. PL1000 must not spill over into the ECAM block.
  for (const char16_t* bad : {u"Ho050", u"未识别", u"Unidentified", u"So-5", u"PL1000", u"Po5x0", u"ECAM",
                              u"PLC", u"po001", u"Po0001", u"ECAM00"}) {
    EXPECT_EQ(ServoAddressOf(QString::fromUtf16(bad)), std::nullopt) << QString::fromUtf16(bad).toStdString();
  }
}

TEST(StickCodes, InverterAddressesBothWays) {
  // The high byte is the group and the low byte the number: 0x0105 is F105, and 0x0A22 is group a
  // with number 34. High byte 0x43 gives the H codes.
  EXPECT_EQ(InverterCodeText(0x0105, 100, 0, false, 0), QStringLiteral("F105"));
  EXPECT_EQ(InverterCodeText(0x0A22, 100, 0, false, 0), QStringLiteral("Fa34"));
  EXPECT_EQ(InverterCodeText(0x0A22, 100, 0, true, 0), QStringLiteral("FA34"));
  EXPECT_EQ(InverterCodeText(0x4305, 100, 0, false, 0), QStringLiteral("H005"));
  EXPECT_EQ(InverterCodeText(0x1205, 100, 0, false, 1), QStringLiteral("Unidentified"));
  // A low byte above 99 does not fit two digits, so the whole address is written in decimal: 256 +
  // 150 = 406.
  EXPECT_EQ(InverterCodeText(0x0196, 100, 0, false, 0), QStringLiteral("406"));
  EXPECT_EQ(InverterCodeText(0x0105, 103, 899, false, 0), QStringLiteral("F105"));
  // With 103 as the second argument, rows from 900 on use plain decimal padded to four digits, so
  // 0x0105 becomes 0261; row 899 still shows F105.
  EXPECT_EQ(InverterCodeText(0x0105, 103, 900, false, 0), QStringLiteral("0261"));
  // Reading needs the same second argument and row as writing, because they decide which form is
  // valid: 0261 is accepted for 104 at row 950, while 0105 is refused for 100 at row 0. Either
  // letter case of the group is read.
  EXPECT_EQ(InverterAddressOf(QStringLiteral("F105"), 100, 0), 0x0105);
  EXPECT_EQ(InverterAddressOf(QStringLiteral("Fa34"), 100, 0), 0x0A22);
  EXPECT_EQ(InverterAddressOf(QStringLiteral("FA34"), 100, 0), 0x0A22);
  EXPECT_EQ(InverterAddressOf(QStringLiteral("H009"), 104, 0), 0x4309);
  EXPECT_EQ(InverterAddressOf(QStringLiteral("406"), 100, 0), 0x0196);
  EXPECT_EQ(InverterAddressOf(QStringLiteral("0261"), 104, 950), 0x0105);
  for (const char16_t* bad : {u"未识别", u"Fg05", u"F1x5", u"F10", u"0105", u"G105", u"F105 ", u"99999"}) {
    EXPECT_EQ(InverterAddressOf(QString::fromUtf16(bad), 100, 0), std::nullopt)
        << QString::fromUtf16(bad).toStdString();
  }
  // Every address whose text is not "unidentified" reads back, on every row kind.
  for (uint32_t a = 0; a <= 0xFFFF; ++a) {
    // Row 0 exercises the code form and row 950 the decimal form, both with 104.
    for (int row : {0, 950}) {
      const QString t = InverterCodeText(static_cast<uint16_t>(a), 104, row, false, 0);
      if (t == QStringLiteral("未识别")) continue;
      ASSERT_EQ(InverterAddressOf(t, 104, row), a) << t.toStdString();
    }
    const QString s = ServoCodeText(static_cast<uint16_t>(a), 0);
    if (s != QStringLiteral("未识别")) {
      ASSERT_EQ(ServoAddressOf(s), a) << s.toStdString();
    }
  }
}

// Only the code and the minimum are filled in; the minimum carries the composite marker. Tests
// that need a signed record set signedFlag afterwards.
SPARA Servo(const char* code, const QString& minimum) {
  SPARA r;
  r.code = QString::fromLatin1(code);
  r.minimum = minimum;
  return r;
}
IPARA Inverter(const char* code, const char* decimals) {
  IPARA r;
  r.code = QString::fromLatin1(code);
  r.decimals = QString::fromLatin1(decimals);
  return r;
}

struct ValueCase {
  const char* code;
  uint16_t word;
  const char16_t* text;
};

TEST(StickValues, ServoTexts) {
  // The table is built without the dialog option, so Po100 shows 0xFFFF as 65535 in spite of its
  // negative minimum. Po555 has no record and is treated as a plain number.
  const ValueTable t = ValueTable::Servo(
      {Servo("Po001", QStringLiteral("两参数")), Servo("Po119", QStringLiteral("四参数")), Servo("Po100", "-100")}, 0);
  const ValueCase cases[] = {{"Po001", 0x0503, u"d 5 3"}, {"Po001", 0x0512, u"d 518"}, {"Po001", 0x0C22, u"d 1234"},
                             {"Po119", 0x1203, u"b1203"}, {"Po119", 0xA1F0, u"ba1f0"}, {"Po100", 0xFFFF, u"65535"},
                             {"Po555", 42, u"42"}};
  for (const auto& c : cases) {
    const StickValue v = ShowValue(c.word, QString::fromLatin1(c.code), t);
    EXPECT_EQ(v.text, QString::fromUtf16(c.text));
    EXPECT_TRUE(v.exact);
    EXPECT_EQ(ParseValue(v.text, QString::fromLatin1(c.code), t).word, c.word);
  }
  // Negative input is accepted even though the word is shown unsigned: -5 is stored as 65536 - 5 =
  // 65531. The accepted span therefore reaches below zero, and -32769 is just outside it.
  EXPECT_EQ(ParseValue(QStringLiteral("-5"), QStringLiteral("Po100"), t).word, 65531);
  EXPECT_EQ(ParseValue(QStringLiteral("70000"), QStringLiteral("Po100"), t).status, ValueStatus::OutOfRange);
  EXPECT_EQ(ParseValue(QStringLiteral("-32769"), QStringLiteral("Po100"), t).status, ValueStatus::OutOfRange);
  EXPECT_EQ(ParseValue(QStringLiteral("abc"), QStringLiteral("Po100"), t).status, ValueStatus::NotANumber);
  // There is no missing value here, so a lone hyphen is simply not a number, unlike in the servo
  // codec.
  EXPECT_EQ(ParseValue(QStringLiteral("-"), QStringLiteral("Po100"), t).status, ValueStatus::NotANumber);
  EXPECT_EQ(ParseValue(QStringLiteral("d 5x3"), QStringLiteral("Po001"), t).status, ValueStatus::NotANumber);
  const ValueTable m2 = ValueTable::Servo({Servo("Po119", QStringLiteral("Four-parameter"))}, 2);
  EXPECT_EQ(ShowValue(0x1234, QStringLiteral("Po119"), m2).text, QStringLiteral("b4660"));
  // A lossy two-parameter text keeps its word on the row.
  const StickValue lossy = ShowValue(0x0196, QStringLiteral("Po001"), t);
  EXPECT_FALSE(lossy.exact);
  // Read without the row, "d 1150" would turn into 11 and 50, a different word.
  EXPECT_EQ(ValueOfRow(lossy.text, lossy, QStringLiteral("Po001"), t).word, 0x0196);
}

// The dialog shows plain values of signed records signed; composites and
// unsigned records keep their texts, and every text reads back to its word.
TEST(StickValues, SignedServoValuesInTheDialog) {
  SPARA signedRecord = Servo("Po100", "-100");
  signedRecord.signedFlag = 1;
  SPARA twoParam = Servo("Po001", QStringLiteral("两参数"));
  // The signed flag is set on a composite record on purpose: Po001 must still show "d 5 3", so the
  // kind takes precedence over the sign.
  twoParam.signedFlag = 1;
  const std::vector<SPARA> records = {signedRecord, twoParam, Servo("Po200", "0")};
  // The third argument switches on signed display. It needs a record with the flag, so Po777,
  // which has none, stays at 65535.
  const ValueTable dialog = ValueTable::Servo(records, 0, true);
  const ValueTable page = ValueTable::Servo(records, 0);
  const ValueCase cases[] = {{"Po100", 0xFFFF, u"-1"},    {"Po100", 0x8000, u"-32768"}, {"Po100", 0x7FFF, u"32767"},
                             {"Po200", 0xFFFF, u"65535"}, {"Po001", 0x0503, u"d 5 3"},  {"Po777", 0xFFFF, u"65535"}};
  for (const auto& c : cases) {
    const QString code = QString::fromLatin1(c.code);
    const StickValue v = ShowValue(c.word, code, dialog);
    EXPECT_EQ(v.text, QString::fromUtf16(c.text)) << c.code;
    EXPECT_TRUE(v.exact);
    EXPECT_EQ(ParseValue(v.text, code, dialog).word, c.word) << c.code;
  }
  // The same records without the option keep the unsigned text.
  EXPECT_EQ(ShowValue(0xFFFF, QStringLiteral("Po100"), page).text, QStringLiteral("65535"));
}

TEST(StickValues, InverterTexts) {
  // Decimals come from the record where there is one: F112 has 2, so 29 is shown as 0.29. For
  // codes without a record, the built-in lists of model 200 apply, as with F519, where 1234
  // becomes 1.234. The lists are case-sensitive: Fa34 gets two decimals, FA34 none.
  const ValueTable t = ValueTable::Inverter({Inverter("F112", "2"), Inverter("F105", "2"), Inverter("F300", "0")}, 200);
  const ValueCase cases[] = {{"F112", 29, u"0.29"},   {"F105", 532, u"5.32"}, {"F300", 7, u"7"},
                             {"Fa34", 1234, u"12.34"}, {"F110", 55, u"5.5"},  {"F519", 1234, u"1.234"},
                             {"FA34", 1234, u"1234"},  {"Fa53", 1234, u"1234"}, {"Fa75", 5, u"0.05"}};
  for (const auto& c : cases) {
    const StickValue v = ShowValue(c.word, QString::fromLatin1(c.code), t);
    EXPECT_EQ(v.text, QString::fromUtf16(c.text)) << c.code;
    EXPECT_EQ(ParseValue(v.text, QString::fromLatin1(c.code), t).word, c.word) << c.code;
  }
  // Surplus digits are rounded, not cut off: 0.295 is 29.5 hundredths and is stored as 30.
  EXPECT_EQ(ParseValue(QStringLiteral("0.295"), QStringLiteral("F112"), t).word, 30);
  EXPECT_EQ(ParseValue(QStringLiteral("-5"), QStringLiteral("F300"), t).word, 65531);
  // The range is checked after scaling: 655.36 is 65536 hundredths, one more than a word can hold.
  EXPECT_EQ(ParseValue(QStringLiteral("655.36"), QStringLiteral("F112"), t).status, ValueStatus::OutOfRange);
  EXPECT_EQ(ParseValue(QStringLiteral("1,5"), QStringLiteral("F112"), t).status, ValueStatus::NotANumber);
  // Outside model 200 the lists do not apply.
  const ValueTable m100 = ValueTable::Inverter({}, 100);
  EXPECT_EQ(ShowValue(1234, QStringLiteral("Fa34"), m100).text, QStringLiteral("1234"));
  EXPECT_EQ(Model200ListDecimals(QStringLiteral("Fc37")), 3);
  // Counts how many codes have 0, 1, 2 or 3 decimals. The returned number is used directly as an
  // index, so it must stay within 0 to 3. The loops cover 15 groups of 100 codes; 54 + 145 + 39 =
  // 238 of them have decimals, and the other 1262 have none. Adding a code to a list or dropping
  // one changes these totals.
  int counts[4] = {};
  for (const char* group : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"})
    for (int n = 0; n <= 99; ++n)
      ++counts[Model200ListDecimals(QStringLiteral("F%1%2").arg(QLatin1String(group)).arg(n, 2, 10, QChar(u'0')))];
  EXPECT_EQ(counts[1], 54);
  EXPECT_EQ(counts[2], 145);
  EXPECT_EQ(counts[3], 39);
  EXPECT_EQ(Model200ListDecimals(QStringLiteral("Fb31")), 1);
}

// Every word of every kind reads back through its row.
TEST(StickValues, EveryWordThroughARow) {
  const ValueTable servo = ValueTable::Servo(
      {Servo("Po001", QStringLiteral("两参数")), Servo("Po119", QStringLiteral("四参数"))}, 2);
  // The inverter rows cover decimals from a record (F112, F113), decimals from the model 200 lists
  // (F110) and a code with neither (F999).
  const ValueTable inv = ValueTable::Inverter({Inverter("F112", "2"), Inverter("F113", "3")}, 200);
  const std::pair<const ValueTable*, const char*> rows[] = {
      {&servo, "Po001"}, {&servo, "Po119"}, {&servo, "Po100"}, {&inv, "F112"},
      {&inv, "F113"},    {&inv, "F110"},    {&inv, "F999"}};
  for (const auto& [table, code] : rows) {
    const QString c = QString::fromLatin1(code);
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
      const StickValue v = ShowValue(static_cast<uint16_t>(w), c, *table);
      // Going through the row has to succeed for lossy texts too, so status and word are checked
      // for each w; reading the text alone is required only when it is exact.
      const ParsedValue p = ValueOfRow(v.text, v, c, *table);
      ASSERT_EQ(p.status, ValueStatus::Ok) << code << " " << v.text.toStdString();
      ASSERT_EQ(p.word, w) << code;
      if (v.exact) {
        ASSERT_EQ(ParseValue(v.text, c, *table).word, w) << code;
      }
    }
  }
}

// An argument without a default, such as 5, gives an empty result, so callers must check it before
// using the version.
TEST(StickValues, DefaultVersions) {
  EXPECT_EQ(DefaultVersion(0), 111);
  EXPECT_EQ(DefaultVersion(2), 110);
  EXPECT_EQ(DefaultVersion(5), std::nullopt);
  EXPECT_EQ(DefaultVersion(104), 114);
  EXPECT_EQ(DefaultVersion(200), 134);
  EXPECT_EQ(DefaultVersion(150), 520);
}

}  // namespace

}  // namespace stick_texts_test
