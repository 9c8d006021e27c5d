/*
 * Checks how the default texts of the parameter tables become the stored image, which holds four
 * bytes and a code for each slot. The first half converts single texts: inverter defaults to
 * 16-bit words, servo defaults to 32-bit values whose form depends on size, minimum text and
 * model. The second half passes whole tables to FillImage, which clears the image, converts each
 * record and returns a list of issues for those it refuses. The last test copies an image into the
 * process-wide globals and back, then leaves them empty.
 */
#include "params/core/ParamTableLoad.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace paramimage;

struct InvCase {
  const char16_t* def;
  const char16_t* decimals;
  DefaultStatus status;
  uint16_t word;
};

// GoogleTest finds this overload through the type of its argument, so it has to stay in the
// namespace of InvCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const InvCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.def).toStdString() << " / " << QString::fromUtf16(c.decimals).toStdString();
}

class InverterDefaultTest : public ::testing::TestWithParam<InvCase> {};

TEST_P(InverterDefaultTest, ConvertsTheDefaultText) {
  const InvCase& c = GetParam();
  const InverterDefault d = ConvertInverterDefault(QString::fromUtf16(c.def), QString::fromUtf16(c.decimals));
  EXPECT_EQ(d.status, c.status);
  // A refused or missing default has no meaningful word, so only the status counts there.
  if (c.status == DefaultStatus::Value) {
    EXPECT_EQ(d.word, c.word);
  }
}

constexpr auto V = DefaultStatus::Value;
// Surplus digits are cut off, not rounded as in the codec's ParseText: 12.34 with one decimal
// gives 123 and 12.7 with none gives 12. Missing digits are filled with zeros, so 12.3 with two
// decimals gives 1230. The model-dependent texts are recognised before the decimals are judged,
// which is why a 7 there still ends in NoValue.
INSTANTIATE_TEST_SUITE_P(
    Examples, InverterDefaultTest,
    ::testing::Values(InvCase{u"12.34", u"1", V, 123}, InvCase{u"12.3", u"2", V, 1230}, InvCase{u"5", u"2", V, 500},
                      InvCase{u"50.00", u"2", V, 5000}, InvCase{u"0", u"0", V, 0}, InvCase{u"380", u"0", V, 380},
                      InvCase{u"1.2345", u"3", V, 1234}, InvCase{u"12.7", u"0", V, 12},
                      InvCase{u"6553.5", u"1", V, 65535}, InvCase{u"1.", u"2", V, 100},
                      InvCase{u"根据机型", u"1", DefaultStatus::NoValue, 0},
                      InvCase{u"Subject to inverter model", u"0", DefaultStatus::NoValue, 0},
                      InvCase{u"subject to model", u"7", DefaultStatus::NoValue, 0}));

// Texts the plain reading got wrong: a leading "." with more decimals than
// digits, and negative values (sign lost with a zero integer part, fraction
// added to a negative integer part, negative words split by truncating
// division).
INSTANTIATE_TEST_SUITE_P(
    Fixes, InverterDefaultTest,
    ::testing::Values(InvCase{u".5", u"2", V, 50}, InvCase{u".5", u"1", V, 5}, InvCase{u".25", u"2", V, 25},
                      InvCase{u".125", u"3", V, 125}, InvCase{u".05", u"3", V, 50}, InvCase{u"-.5", u"1", V, 0xFFFB},
                      InvCase{u"-1.5", u"1", V, 0xFFF1}, InvCase{u"-0.5", u"1", V, 0xFFFB},
                      InvCase{u"-5", u"0", V, 0xFFFB}, InvCase{u"-1", u"2", V, 0xFF9C},
                      InvCase{u"-327.68", u"2", V, 0x8000}, InvCase{u" 7.5", u"1", V, 75}));

INSTANTIATE_TEST_SUITE_P(
    Refused, InverterDefaultTest,
    ::testing::Values(InvCase{u"5", u"4", DefaultStatus::BadDecimals, 0}, InvCase{u"5", u"", DefaultStatus::BadDecimals, 0},
                      InvCase{u"5", u"-1", DefaultStatus::BadDecimals, 0},
                      InvCase{u"5", u"1.0", DefaultStatus::BadDecimals, 0},
                      InvCase{u"5", u" 1", DefaultStatus::BadDecimals, 0},
                      InvCase{u"70000", u"0", DefaultStatus::OutOfRange, 0},
                      InvCase{u"6553.6", u"1", DefaultStatus::OutOfRange, 0},
                      InvCase{u"-327.69", u"2", DefaultStatus::OutOfRange, 0},
                      InvCase{u"99999999999999999999", u"0", DefaultStatus::OutOfRange, 0},
                      InvCase{u"", u"1", DefaultStatus::BadText, 0}, InvCase{u"—", u"0", DefaultStatus::BadText, 0},
                      InvCase{u".", u"2", DefaultStatus::BadText, 0}, InvCase{u"x.5", u"1", DefaultStatus::BadText, 0},
                      InvCase{u".5", u"0", DefaultStatus::BadText, 0}));

struct ServoCase {
  const char16_t* def;
  // Also selects the format: the words for two or four parameters replace the number and mark a
  // default made of packed digits.
  const char16_t* minimum;
  int size;
  uint16_t model;
  DefaultStatus status;
  uint32_t value;
};

void PrintTo(const ServoCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.def).toStdString() << " / " << QString::fromUtf16(c.minimum).toStdString() << " / "
      << c.size << " / model " << c.model;
}

class ServoDefaultTest : public ::testing::TestWithParam<ServoCase> {};

TEST_P(ServoDefaultTest, ConvertsTheDefaultText) {
  const ServoCase& c = GetParam();
  const ServoDefault d =
      ConvertServoDefault(QString::fromUtf16(c.def), QString::fromUtf16(c.minimum), c.size, c.model);
  EXPECT_EQ(d.status, c.status);
  // NoValue is compared as well, because its marker is a real 32-bit value that gets written into
  // the slot.
  if (c.status == DefaultStatus::Value || c.status == DefaultStatus::NoValue) {
    EXPECT_EQ(d.value, c.value);
  }
}

// A two-byte negative stays in the low half, so -1 gives 0x0000FFFF, and with four bytes
// 0xFFFFFFFF. In the two-parameter form the first digit is the high byte and the rest is a decimal
// low byte: d 210 gives 2 and 10, 0x020A. The four-parameter digits are hexadecimal on models 0
// and 1 but one decimal number on model 2, where b0258 is 258, 0x0102. In d 1-5 the low part is
// -5, a number that doesn't fit a byte, hence OutOfRange and not BadText.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServoDefaultTest,
    ::testing::Values(
        ServoCase{u"-", u"0", 2, 0, DefaultStatus::NoValue, kServoNoValue},
        ServoCase{u"—", u"0", 4, 1, DefaultStatus::NoValue, kServoNoValue},
        ServoCase{u"-1", u"-100", 2, 0, V, 0x0000FFFF}, ServoCase{u"-1", u"-100", 4, 0, V, 0xFFFFFFFF},
        ServoCase{u"300", u"0", 2, 0, V, 300}, ServoCase{u"65535", u"0", 2, 0, V, 0xFFFF},
        ServoCase{u"-32768", u"-32768", 2, 0, V, 0x8000}, ServoCase{u"131072", u"0", 4, 0, V, 131072},
        ServoCase{u"4294967295", u"0", 4, 0, V, 0xFFFFFFFF}, ServoCase{u"-2147483648", u"0", 4, 0, V, 0x80000000},
        ServoCase{u"d 1 5", u"两参数", 2, 0, V, 0x0105}, ServoCase{u"d 210", u"Two-parameter", 2, 1, V, 0x020A},
        ServoCase{u"d 3 7", u"两参数", 2, 2, V, 0x0307},
        ServoCase{u"b0102", u"四参数", 2, 0, V, 0x0102}, ServoCase{u"b1234", u"Four-parameter", 2, 1, V, 0x1234},
        ServoCase{u"b00fF", u"四参数", 2, 0, V, 0x00FF}, ServoCase{u"b0258", u"四参数", 2, 2, V, 0x0102},
        ServoCase{u"b4660", u"Four-parameter", 2, 2, V, 0x1234},
        // Refused: out of the slot's width, or no number where one is needed.
        ServoCase{u"70000", u"0", 2, 0, DefaultStatus::OutOfRange, 0},
        ServoCase{u"-32769", u"0", 2, 0, DefaultStatus::OutOfRange, 0},
        ServoCase{u"4294967296", u"0", 4, 0, DefaultStatus::OutOfRange, 0},
        ServoCase{u"-2147483649", u"0", 4, 0, DefaultStatus::OutOfRange, 0},
        ServoCase{u"b65536", u"四参数", 2, 2, DefaultStatus::OutOfRange, 0},
        ServoCase{u"abc", u"0", 2, 0, DefaultStatus::BadText, 0},
        ServoCase{u"", u"0", 4, 0, DefaultStatus::BadText, 0},
        ServoCase{u"b12x4", u"四参数", 2, 0, DefaultStatus::BadText, 0},
        ServoCase{u"b12", u"四参数", 2, 0, DefaultStatus::BadText, 0},
        ServoCase{u"b", u"四参数", 2, 2, DefaultStatus::BadText, 0},
        ServoCase{u"d ", u"两参数", 2, 0, DefaultStatus::BadText, 0},
        ServoCase{u"d x12", u"两参数", 2, 0, DefaultStatus::BadText, 0},
        ServoCase{u"d 1-5", u"两参数", 2, 0, DefaultStatus::OutOfRange, 0}));

IPARA Ipara(int slot, const char* code, const QString& def, const char* decimals) {
  IPARA r;
  r.slot = slot;
  r.code = code;
  r.def = def;
  r.decimals = decimals;
  return r;
}

// The default minimum of 0 selects the plain number format; pass a format word for packed digits.
SPARA Spara(int slot, const char* code, const QString& def, int size, const QString& minimum = "0") {
  SPARA r;
  r.slot = slot;
  r.code = code;
  r.def = def;
  r.size = size;
  r.minimum = minimum;
  return r;
}

// Fills slots, codes and count with leftovers, so a test can tell a slot that was cleared from one
// that was never touched.
std::unique_ptr<ParamImage> Filled(uint32_t value) {
  auto img = std::make_unique<ParamImage>();
  for (int s = 0; s < kParamSlotCount; ++s) {
    img->SetValue(s, value);
    img->codes[s] = "x";
  }
  img->count = 77;
  return img;
}

TEST(FillImage, InverterClearsBytesZeroOneThreeAndWritesEachRecord) {
  // The four bytes differ, so the 0x22 in the expected values shows that byte 2 came through the
  // clearing.
  auto img = Filled(0x11223344);
  const std::vector<IPARA> t = {Ipara(0, "F100", "12.34", "1"), Ipara(2047, "FH99", QStringLiteral("根据机型"), "0"),
                                Ipara(5, "F105", "-2", "0")};
  EXPECT_TRUE(FillImage(t, *img).empty());
  EXPECT_EQ(img->count, 3);
  EXPECT_EQ(img->Value(0), 0x0022007Bu);     // byte 2 kept, 123 in bytes 1 and 0
  EXPECT_EQ(img->Value(2047), 0xFF22FFFFu);  // no value: bytes 3, 1, 0
  // Byte 3 is what sets a missing value apart from the valid word 0xFFFF, which has the same bytes
  // 1 and 0.
  EXPECT_TRUE(IsInverterNoValue(img->byte3[2047], img->byte1[2047], img->byte0[2047]));
  EXPECT_EQ(img->Value(5), 0x0022FFFEu);
  // Slot 1 has no record, yet its bytes and code are reset, so nothing remains from the table
  // loaded before.
  EXPECT_EQ(img->Value(1), 0x00220000u);
  EXPECT_EQ(img->codes[0], "F100");
  EXPECT_EQ(img->codes[2047], "FH99");
  EXPECT_EQ(img->codes[1], "");
}

TEST(FillImage, ServoClearsAllFourBytes) {
  auto img = Filled(0x11223344);
  const std::vector<SPARA> t = {Spara(0, "Po001", "-1", 2), Spara(1, "Po002", "-", 2), Spara(2, "Po003", "70000", 4),
                                Spara(3, "Po004", "b1234", 2, QStringLiteral("四参数"))};
  EXPECT_TRUE(FillImage(t, 0, *img).empty());
  EXPECT_EQ(img->Value(0), 0x0000FFFFu);  // a 16-bit -1 leaves bytes 3 and 2 at 0
  // The marker takes up all 32 bits although the record's size is 2.
  EXPECT_EQ(img->Value(1), kServoNoValue);
  EXPECT_EQ(img->Value(2), 70000u);
  EXPECT_EQ(img->Value(3), 0x1234u);
  EXPECT_EQ(img->Value(4), 0u);
  EXPECT_EQ(img->count, 4);
}

TEST(FillImage, RepeatedSlotOverwritesCodeAndValue) {
  auto img = std::make_unique<ParamImage>();
  // The later record wins as a whole. If byte 3 kept the 0xFF of the first one, the value 20 would
  // still read as missing.
  const std::vector<IPARA> inv = {Ipara(9, "F109", QStringLiteral("根据机型"), "1"), Ipara(9, "FA09", "2", "1")};
  FillImage(inv, *img);
  EXPECT_EQ(img->codes[9], "FA09");
  EXPECT_EQ(img->byte3[9], 0);  // the earlier no-value marker is gone too
  EXPECT_EQ(img->byte1[9] << 8 | img->byte0[9], 20);

  const std::vector<SPARA> servo = {Spara(4, "Po004", "-", 4), Spara(4, "So-04", "5", 2)};
  FillImage(servo, 0, *img);
  EXPECT_EQ(img->codes[4], "So-04");
  EXPECT_EQ(img->Value(4), 5u);
}

TEST(FillImage, BadRecordsAreReportedAndNeverWrittenOutOfBounds) {
  auto img = std::make_unique<ParamImage>();
  // The slots -1 and 2048 lie just outside the valid range, and INT32_MAX would expose an index
  // calculation that overflows. The next three have good slots but bad contents, and the last is
  // sound.
  const std::vector<IPARA> inv = {
      Ipara(-1, "F000", "1", "0"),    Ipara(2048, "F001", "1", "0"), Ipara(INT32_MAX, "F002", "1", "0"),
      Ipara(10, "F010", "1", "4"),    Ipara(11, "F011", "abc", "1"), Ipara(12, "F012", "99999", "1"),
      Ipara(13, "F013", "5", "0"),
  };
  const std::vector<ImageIssue> issues = FillImage(inv, *img);
  // ASSERT ends the test here, since the lines below index the vector and a shorter one would be
  // read past its end.
  ASSERT_EQ(issues.size(), 6u);
  EXPECT_EQ(issues[0].kind, ImageIssue::SlotOutOfRange);
  EXPECT_EQ(issues[0].slot, -1);
  EXPECT_EQ(issues[1].kind, ImageIssue::SlotOutOfRange);
  EXPECT_EQ(issues[2].kind, ImageIssue::SlotOutOfRange);
  EXPECT_EQ(issues[3].kind, ImageIssue::BadDecimals);
  EXPECT_EQ(issues[3].code, "F010");
  EXPECT_EQ(issues[4].kind, ImageIssue::BadText);
  EXPECT_EQ(issues[5].kind, ImageIssue::OutOfRange);
  // The index is the record's position in the table, not its slot: position 5 is F012 in slot 12.
  EXPECT_EQ(issues[5].index, 5);
  EXPECT_EQ(img->count, 7);  // the count is the table's
  // Refused defaults keep their code and a 0 value; the sound record is there.
  EXPECT_EQ(img->codes[10], "F010");
  EXPECT_EQ(img->Value(10), 0u);
  EXPECT_EQ(img->Value(12), 0u);
  EXPECT_EQ(img->Value(13), 5u);
  int codes = 0;
  for (const QString& c : img->codes) codes += !c.isEmpty();
  // Slots 10 to 13 have a code; the three records with bad slots left none anywhere.
  EXPECT_EQ(codes, 4);

  const std::vector<SPARA> servo = {Spara(-5, "Po", "1", 2), Spara(2048, "Po", "1", 2)};
  EXPECT_EQ(FillImage(servo, 0, *img).size(), 2u);
  // Both servo records are refused, so this also proves that the fill cleared the 5 left in slot
  // 13.
  for (int s = 0; s < kParamSlotCount; ++s) ASSERT_EQ(img->Value(s), 0u);
}

TEST(ParamImageGlobals, CaptureAndCommitRoundTrip) {
  auto img = std::make_unique<ParamImage>();
  // Four different bytes make a swap between the byte arrays visible.
  img->SetValue(100, 0xDEADBEEF);
  img->codes[100] = "F100";
  img->count = 1;
  CommitParamImage(*img);
  EXPECT_EQ(g_ParamImageByte3[100], 0xDE);
  EXPECT_EQ(g_ParamImageByte2[100], 0xAD);
  EXPECT_EQ(g_ParamImageByte1[100], 0xBE);
  EXPECT_EQ(g_ParamImageByte0[100], 0xEF);
  EXPECT_EQ(g_SlotCodes[100], "F100");
  EXPECT_EQ(g_ParamCount, 1);
  const ParamImage back = CaptureParamImage();
  EXPECT_EQ(back.Value(100), 0xDEADBEEFu);
  // The globals outlive this test, so an empty image is committed to keep later tests in the same
  // process from seeing slot 100.
  CommitParamImage(ParamImage{});
}

}  // namespace
