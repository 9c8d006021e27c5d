/*
 * Checks how typed entries become drive requests and how read words become text. ResolveEntry
 * turns a typed code into a register address with its decimals, ScaleUserValue turns typed text
 * into a 16-bit word, and FormatUserValue goes the other way, from word to text. The resolver gets
 * its parameter table through a callback, so the tests hand it Lookup over a small constant map.
 * No drive and no changing state take part, so the tests can run in any order.
 */
#include "params/core/UserEntries.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace user_entries_test {
using namespace params::inverter;

// The table's codes and their decimals.
const std::map<QString, QString> kTable = {
    {QStringLiteral("F105"), QStringLiteral("2")}, {QStringLiteral("FA34"), QStringLiteral("0")},
    {QStringLiteral("F806"), QStringLiteral("3")}, {QStringLiteral("F001"), QStringLiteral("1")},
    {QStringLiteral("FE00"), QStringLiteral("x")}};

// The match is exact and case-sensitive, so Fa34 misses although FA34 is present. The result is
// the decimals text, and nullopt tells the resolver that the table lacks the code.
std::optional<QString> Lookup(const QString& code) {
  const auto it = kTable.find(code);
  if (it == kTable.end()) return std::nullopt;
  return it->second;
}

// In a refused row the loop checks the refusal and moves on, so decimals and code are left empty
// there. An accepted register row expects an empty code, because the entry named an address and no
// table code.
struct EntryCase {
  const char16_t* entry;
  EntryUse use;
  int address;  // -1: refused
  const char16_t* decimals;
  const char16_t* code;
};

// A status or control register is typed as its whole hexadecimal address, so 101c gives 0x101C. A
// code is split instead: the group digit gives the high byte and the last two digits, read as
// decimal, the low byte.
TEST(UserEntries, ResolvesEntries) {
  constexpr auto U = EntryUse::Upload;
  constexpr auto D = EntryUse::Download;
  const EntryCase cases[] = {
      // One code in four spellings, for either direction.
      {u"105", U, 0x0105, u"2", u"F105"}, {u"F105", D, 0x0105, u"2", u"F105"},
      {u"f105", U, 0x0105, u"2", u"F105"}, {u"0105", D, 0x0105, u"2", u"F105"},
      // A group letter: capitals after "0" (low byte 34 decimal); "a34" and "fa34" name Fa34, which is not
      // in the table.
      {u"0a34", D, 0x0A22, u"0", u"FA34"}, {u"0A34", U, 0x0A22, u"0", u"FA34"}, {u"A34", U, 0x0A22, u"0", u"FA34"},
      {u"a34", D, -1, u"", u""}, {u"fa34", D, -1, u"", u""},
      {u"001", U, 0x0001, u"1", u"F001"}, {u"806", U, 0x0806, u"3", u"F806"},
      {u"E00", U, 0x0E00, u"x", u"FE00"},
      // Not in the table, wrong length, wrong characters, H.
      {u"106", U, -1, u"", u""}, {u"10500", U, -1, u"", u""}, {u"", U, -1, u"", u""}, {u"10", U, -1, u"", u""},
      {u"H005", D, -1, u"", u""}, {u"h05", U, -1, u"", u""}, {u"1G5", U, -1, u"", u""}, {u"F1 5", U, -1, u"", u""},
      // Status registers in uploads only, with their decimals.
      {u"1000", U, 0x1000, u"2", u""}, {u"1001", U, 0x1001, u"0", u""}, {u"1002", U, 0x1002, u"1", u""},
      {u"1005", U, 0x1005, u"0", u""}, {u"101C", U, 0x101C, u"0", u""}, {u"101a", U, 0x101A, u"0", u""},
      {u"101b", U, 0x101B, u"0", u""}, {u"101c", U, 0x101C, u"0", u""}, {u"100a", U, -1, u"", u""},
      {u"101D", U, -1, u"", u""}, {u"1000", D, -1, u"", u""},
      // Control registers in downloads only.
      {u"2000", D, 0x2000, u"0", u""}, {u"2007", D, 0x2007, u"0", u""}, {u"2008", D, -1, u"", u""},
      {u"2000", U, -1, u"", u""}, {u"3000", U, -1, u"", u""}, {u"A000", D, -1, u"", u""},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.entry).toStdString());
    const auto t = ResolveEntry(QString::fromUtf16(c.entry), c.use, Lookup);
    if (c.address < 0) {
      EXPECT_FALSE(t);
      continue;
    }
    // ASSERT and not EXPECT, because the lines below dereference t and must not be reached when it
    // is empty.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->address, c.address);
    EXPECT_EQ(t->decimals, QString::fromUtf16(c.decimals));
    EXPECT_EQ(t->code, QString::fromUtf16(c.code));
  }
  // The braces pass an empty lookup, which the resolver has to accept: 105 is refused, while the
  // control register 2001 needs no table.
  EXPECT_FALSE(ResolveEntry(QStringLiteral("105"), EntryUse::Upload, {})) << "no table: only registers resolve";
  EXPECT_TRUE(ResolveEntry(QStringLiteral("2001"), EntryUse::Download, {}));
}

// The word is compared in refused rows as well, and has to be 0 there.
struct ScaleCase {
  const char16_t* text;
  const char16_t* decimals;
  UserValueStatus status;
  uint16_t word;
};

// Surplus digits are cut, not rounded: 12.349 with two decimals gives 1234. The size limit applies
// after scaling, so 655.36 with two decimals is refused because 65536 no longer fits 16 bits.
TEST(UserEntries, ScalesDownloadValues) {
  using S = UserValueStatus;
  const ScaleCase cases[] = {
      {u"12.3", u"2", S::Ok, 1230},       {u"12.345", u"2", S::Ok, 1234},  {u"12.349", u"2", S::Ok, 1234},
      {u"12", u"3", S::Ok, 12000},        {u"7.9", u"0", S::Ok, 7},        {u"1", u"0", S::Ok, 1},
      {u"65535", u"0", S::Ok, 65535},     {u"65536", u"0", S::TooLarge, 0}, {u"70000", u"0", S::TooLarge, 0},
      {u"655.36", u"2", S::TooLarge, 0}, {u"99999999999999999999999", u"0", S::TooLarge, 0},
      {u"12a", u"2", S::InvalidText, 0}, {u"-5", u"0", S::InvalidText, 0}, {u"", u"0", S::InvalidText, 0},
      {u" 5", u"0", S::InvalidText, 0},  {u"1.2.3", u"1", S::InvalidText, 0}, {u".", u"1", S::InvalidText, 0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    const UserValue v = ScaleUserValue(QString::fromUtf16(c.text), QString::fromUtf16(c.decimals));
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.word, c.word);
  }
}

// The decimals place the point and zeros fill the gap, so 5 with three decimals gives 0.005.
TEST(UserEntries, FormatsReadValues) {
  EXPECT_EQ(FormatUserValue(1205, QStringLiteral("2")), "12.05");
  EXPECT_EQ(FormatUserValue(5, QStringLiteral("3")), "0.005");
  EXPECT_EQ(FormatUserValue(1205, QStringLiteral("1")), "120.5");
  EXPECT_EQ(FormatUserValue(65535, QStringLiteral("0")), "65535");
  EXPECT_EQ(FormatUserValue(5, QStringLiteral("x")), "") << "other decimals show nothing";
  EXPECT_EQ(FormatUserValue(5, QStringLiteral("4")), "");
  EXPECT_EQ(FormatUserValue(5, QString()), "");
}

}  // namespace

}  // namespace user_entries_test
