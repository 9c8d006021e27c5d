/*
 * Pins down how a servo value becomes text and how that text becomes a value again. TypeOf derives
 * a Type from a record's fields, and the Type then steers Format, Show and Parse. Show also
 * reports whether its text is exact, meaning that Parse alone can recover the value. ValueOfRow
 * covers the other case: it takes the row made by Show and returns the stored value as long as the
 * text is unchanged. The sweep over 16-bit words ties these parts together.
 */
#include "params/core/ServoCodec.h"

#include "nobra/Records.h"

#include <gtest/gtest.h>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace servo_codec_test {
using namespace params::servo;

// The second member matters for the four-parameter kind: 0x1234 is b1234 in hexadecimal with 0,
// but b4660 in decimal with 2.
const Type U16{Kind::Unsigned16, 0}, S16{Kind::Signed16, 0}, V32{Kind::Value32, 0}, Two{Kind::TwoParam, 0},
    Four0{Kind::FourParam, 0}, Four2{Kind::FourParam, 2}, Dash{Kind::FixedDash, 0};

// The minimum text decides first: a two- or four-parameter marker, in either language, wins over
// size and sign. Otherwise size 4 gives the 32-bit kind, even with the signed flag set, and size 2
// depends on the flag.
TEST(ServoCodec, KindFromTheRecord) {
  EXPECT_EQ(TypeOf(QStringLiteral("Po001"), QStringLiteral("两参数"), 2, 0, 1).kind, Kind::TwoParam);
  EXPECT_EQ(TypeOf(QStringLiteral("So-14"), QStringLiteral("Two-parameter"), 2, 0, 0).kind, Kind::TwoParam);
  // So-14 becomes the fixed dash with the four-parameter marker, while the two-parameter marker
  // above leaves it an ordinary two-parameter value.
  EXPECT_EQ(TypeOf(QStringLiteral("So-14"), QStringLiteral("四参数"), 2, 0, 0).kind, Kind::FixedDash);
  EXPECT_EQ(TypeOf(QStringLiteral("Po119"), QStringLiteral("Four-parameter"), 4, 1, 2), Four2);
  EXPECT_EQ(TypeOf(QStringLiteral("Po200"), QStringLiteral("-100"), 4, 1, 0).kind, Kind::Value32);
  EXPECT_EQ(TypeOf(QStringLiteral("Po200"), QStringLiteral("-100"), 2, 1, 0).kind, Kind::Signed16);
  // A flag of 2 is nonzero yet gives the unsigned kind, so testing the flag for nonzero would
  // break this case.
  EXPECT_EQ(TypeOf(QStringLiteral("Po200"), QStringLiteral("0"), 2, 2, 0).kind, Kind::Unsigned16);
  SPARA r;
  r.code = QStringLiteral("Po300");
  r.minimum = QStringLiteral("四参数");
  r.size = 2;
  EXPECT_EQ(TypeOf(r, 0), Four0);
}

struct ShowCase {
  uint32_t value;
  Type type;
  uint8_t language;
  const char16_t* text;
};

// Texts of each kind and reading them back.
TEST(ServoCodec, ShowsAndReadsEveryKind) {
  // Two-parameter texts hold the high byte, then the low byte, with a space only before a
  // one-digit low part: 0x0105 is "d 1 5", 0x020A is "d 210". Reading takes the last two digits as
  // the low part, so "d 518" is 5 and 18, or 0x0512. Decimal four-parameter texts are padded to
  // four digits but may grow to five, as 65535 does.
  const ShowCase cases[] = {
      {0x8000, S16, 0, u"-32768"},     {0x8000, U16, 0, u"32768"},   {0xFFFE, S16, 0, u"-2"},
      {0xFFFE, U16, 0, u"65534"},      {0x7FFF, S16, 0, u"32767"},   {0xFFFFFFFF, V32, 0, u"-1"},
      {131072, V32, 0, u"131072"},     {0x0105, Two, 0, u"d 1 5"},   {0x020A, Two, 0, u"d 210"},
      {0x0307, Two, 1, u"d 3 7"},      {0x0C22, Two, 0, u"d 1234"},  {0x0503, Two, 0, u"d 5 3"},
      {0x0512, Two, 0, u"d 518"},      {0x0C05, Two, 0, u"d 12 5"},  {0x1234, Four0, 0, u"b1234"},
      {0x1234, Four2, 0, u"b4660"},    {0x0102, Four0, 0, u"b0102"}, {0x0102, Four2, 0, u"b0258"},
      {0xA1F0, Four0, 0, u"ba1f0"},    {0xFFFF, Four2, 0, u"b65535"}, {0, Four2, 0, u"b0000"},
  };
  for (const auto& c : cases) {
    const QString want = QString::fromUtf16(c.text);
    EXPECT_EQ(Format(c.value, c.type, c.language), want);
    const Parsed p = Parse(want, c.type);
    EXPECT_EQ(p.status, ParseStatus::Ok) << want.toStdString();
    EXPECT_EQ(p.value, c.value) << want.toStdString();
    EXPECT_TRUE(Show(c.value, c.type, c.language).exact) << want.toStdString();
  }
}

TEST(ServoCodec, NoValueAndTheFixedDash) {
  // The dash stands for a missing value in each kind, so it has to be recognised before number
  // parsing; a lone hyphen is accepted as well.
  for (const Type& t : {U16, S16, V32, Two, Four0, Four2, Dash}) {
    EXPECT_EQ(Format(kNoValue, t, 1), QStringLiteral("—"));
    EXPECT_EQ(Parse(QStringLiteral("—"), t).status, ParseStatus::NoValue);
    EXPECT_EQ(Parse(QStringLiteral("-"), t).value, kNoValue);
  }
  EXPECT_EQ(Format(0x8000, S16, 0, false), QStringLiteral("-32768"));
  // The fixed dash ignores its value, and its character depends on the language.
  EXPECT_EQ(Format(5, Dash, 0), QStringLiteral("—"));
  EXPECT_EQ(Format(5, Dash, 1), QStringLiteral("-"));
}

struct RefuseCase {
  const char16_t* text;
  Type type;
  ParseStatus status;
};

TEST(ServoCodec, RefusesTextsMalformedForTheirKind) {
  // Malformed means the shape is wrong, OutOfRange that the numbers do not fit. "d 1 15" is
  // malformed because 1 and 15 are written "d 115", while "d 256 0" has a good shape but a high
  // part above one byte.
  const RefuseCase cases[] = {
      {u"abc", U16, ParseStatus::Malformed},      {u"", S16, ParseStatus::Malformed},
      {u"12abc", U16, ParseStatus::Malformed},    {u"1.5", V32, ParseStatus::Malformed},
      {u"70000", U16, ParseStatus::OutOfRange},   {u"-32769", S16, ParseStatus::OutOfRange},
      {u"4294967296", V32, ParseStatus::OutOfRange}, {u"-2147483649", V32, ParseStatus::OutOfRange},
      {u"d x12", Two, ParseStatus::Malformed},    {u"d ", Two, ParseStatus::Malformed},
      {u"d1 5", Two, ParseStatus::Malformed},     {u"x 1 5", Two, ParseStatus::Malformed},
      {u"d 1 x", Two, ParseStatus::Malformed},    {u"d 1x5", Two, ParseStatus::Malformed},
      {u"d 1 15", Two, ParseStatus::Malformed},   {u"d 1234 5", Two, ParseStatus::Malformed},
      {u"d 256 0", Two, ParseStatus::OutOfRange}, {u"d 1-5", Two, ParseStatus::OutOfRange},
      {u"15", Two, ParseStatus::Malformed},       {u"b12x4", Four0, ParseStatus::Malformed},
      {u"b12", Four0, ParseStatus::Malformed},    {u"b12345", Four0, ParseStatus::Malformed},
      {u"1234", Four0, ParseStatus::Malformed},   {u"c1234", Four0, ParseStatus::Malformed},
      {u"b", Four2, ParseStatus::Malformed},      {u"b12a4", Four2, ParseStatus::Malformed},
      {u"b65536", Four2, ParseStatus::OutOfRange},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(QString::fromUtf16(c.text), c.type).status, c.status) << QString::fromUtf16(c.text).toStdString();
  }
  EXPECT_EQ(InvalidValueMessage(QStringLiteral("Po001"), 0), QStringLiteral("Po001输入值无效！"));
  EXPECT_EQ(InvalidValueMessage(QStringLiteral("Po001"), 1), QStringLiteral("Po001Input value is invalid!"));
}

// Every 16-bit word of each kind: the text reads back to the word whenever
// the codec calls it exact, and only lossy texts are not exact.
TEST(ServoCodec, EveryWordOfEachKind) {
  // V32 is left out because its range is too large to sweep; selected values follow below. ASSERT
  // ends the test at the first mismatch instead of reporting thousands.
  for (const Type& t : {U16, S16, Two, Four0, Four2, Dash}) {
    for (uint32_t w = 0; w <= 0xFFFF; ++w) {
      const RowValue r = Show(w, t, 0);
      // A low byte from 100 to 255 needs three digits and merges with the high part, and the fixed
      // dash does not show the word at all.
      const bool lossy = (t.kind == Kind::TwoParam && (w & 0xFF) > 99) || t.kind == Kind::FixedDash;
      ASSERT_EQ(r.exact, !lossy) << r.text.toStdString();
      if (r.exact) {
        ASSERT_EQ(Parse(r.text, t).value, w) << r.text.toStdString();
      }
      // A row always yields its own value while its text is unchanged.
      ASSERT_EQ(ValueOfRow(r.text, r, t).value, w);
    }
  }
  for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000001u, 0xFFFFFFFFu, 0x12345678u}) {
    const RowValue r = Show(v, V32, 0);
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(Parse(r.text, V32).value, v);
  }
}

TEST(ServoCodec, LossyTextsKeepTheirValue) {
  // Byte 0 above 99 runs into byte 1: "d 1150" is also the text of 11, 50.
  const RowValue r = Show(0x0196, Two, 0);
  EXPECT_EQ(r.text, QStringLiteral("d 1150"));
  EXPECT_FALSE(r.exact);
  // Parse sees only the text and reads 11 and 50, which is 0x0B32; ValueOfRow also has the row and
  // gives back 0x0196.
  EXPECT_EQ(Parse(r.text, Two).value, 0x0B32u);
  EXPECT_EQ(ValueOfRow(r.text, r, Two).value, 0x0196u);
  // A changed text is read by its kind, and refused when malformed.
  EXPECT_EQ(ValueOfRow(QStringLiteral("d 2 3"), r, Two).value, 0x0203u);
  EXPECT_EQ(ValueOfRow(QStringLiteral("d 2x3"), r, Two).status, ParseStatus::Malformed);
  // So-14 and bytes a 16-bit kind does not show.
  const RowValue dash = Show(42, Dash, 0);
  EXPECT_FALSE(dash.exact);
  EXPECT_EQ(ValueOfRow(QStringLiteral("—"), dash, Dash).value, 42u);
  // The text is "5", so reading it alone would lose the upper bits, 0x00010000. The row is
  // therefore marked not exact and keeps the full value.
  const RowValue wide = Show(0x00010005, U16, 0);
  EXPECT_FALSE(wide.exact);
  EXPECT_EQ(ValueOfRow(QStringLiteral("5"), wide, U16).value, 0x00010005u);
  // A missing value counts as exact, since its dash reads back as NoValue without help from the
  // row.
  const RowValue none = Show(kNoValue, S16, 0);
  EXPECT_TRUE(none.exact);
  EXPECT_EQ(ValueOfRow(QStringLiteral("—"), none, S16).status, ParseStatus::NoValue);
}

}  // namespace

}  // namespace servo_codec_test
