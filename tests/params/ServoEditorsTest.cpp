/*
 * Covers the logic behind the servo value editors, without any widgets. Typed numbers are checked
 * against limits given as text and turned into raw words. Option lists are computed as runs of row
 * numbers with one selected index. For composite values, a layout chosen by code and model
 * translates a raw value into list indices, and the matching result function translates indices
 * back into bytes or refuses them.
 */
#include "params/core/ServoEditors.h"

#include <gtest/gtest.h>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace servo_editors_test {
using namespace params::servo;

// The value is compared only when the expected check is Ok; the zeros in the other cases are
// fillers.
struct ServoEditorsNumberCase {
  const char16_t* text;
  const char* min;
  const char* max;
  int size;
  int signedFlag;
  NumberCheck check;
  uint32_t value;
};

TEST(ServoNumericEditor, ChecksTypedValues) {
  // With size 2 and the signed flag, a limit of 65036 means 65036 - 65536 = -500, so the range is
  // -500 to 500. Typing 65036 or -500 gives the same word, 0xFE0C. 65536 is refused rather than
  // wrapped to 0, which would lie inside the range. Without the flag the limits stay as written,
  // and 40000 fails. Only the long dash gives NotValid; empty or non-numeric text gives
  // OutOfRange.
  const ServoEditorsNumberCase cases[] = {
      {u"100", "65036", "500", 2, 1, NumberCheck::Ok, 100},
      {u"65036", "65036", "500", 2, 1, NumberCheck::Ok, 0xFE0C},
      {u"-500", "65036", "500", 2, 1, NumberCheck::Ok, 0xFE0C},
      {u"-501", "65036", "500", 2, 1, NumberCheck::OutOfRange, 0},
      {u"600", "65036", "500", 2, 1, NumberCheck::OutOfRange, 0},
      {u"65535", "65036", "500", 2, 1, NumberCheck::Ok, 0xFFFF},
      {u"65536", "65036", "500", 2, 1, NumberCheck::OutOfRange, 0},
      {u"4294967295", "65036", "500", 2, 1, NumberCheck::OutOfRange, 0},
      {u"40000", "65036", "500", 2, 0, NumberCheck::OutOfRange, 0},
      {u"-1", "0", "100", 2, 0, NumberCheck::OutOfRange, 0},
      {u"-1", "-100", "100", 4, 1, NumberCheck::Ok, 0xFFFFFFFF},
      {u"131072", "0", "2147483647", 4, 0, NumberCheck::Ok, 131072},
      {u"4294967296", "0", "99999999999", 4, 0, NumberCheck::OutOfRange, 0},
      {u"—", "0", "100", 2, 0, NumberCheck::NotValid, 0},
      {u"", "0", "100", 2, 0, NumberCheck::OutOfRange, 0},
      {u"abc", "0", "100", 2, 0, NumberCheck::OutOfRange, 0},
      {u"5x", "0", "100", 2, 0, NumberCheck::OutOfRange, 0},
      {u"-", "-10", "100", 2, 1, NumberCheck::OutOfRange, 0},
  };
  for (const auto& c : cases) {
    const NumberResult r = CheckNumber(QString::fromUtf16(c.text), QString::fromLatin1(c.min),
                                       QString::fromLatin1(c.max), c.size, c.signedFlag);
    EXPECT_EQ(r.check, c.check) << QString::fromUtf16(c.text).toStdString();
    if (c.check == NumberCheck::Ok) {
      EXPECT_EQ(r.value, c.value) << QString::fromUtf16(c.text).toStdString();
    }
  }
}

// The first row depends on more than the code: Po210 has a list when the second argument is 1 and
// none when it is 2. Callers must handle the empty result, which unknown codes give too.
TEST(ServoNumericEditor, OptionLists) {
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-06"), 1, 0), 3);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-07"), 1, 0), 171);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-09"), 2, 0), 240);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-15"), 0, 110), 45);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-15"), 2, 111), 216);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("Po004"), 1, 120), 223);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("Po210"), 1, 0), 168);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("Po210"), 2, 0), std::nullopt);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("So-49"), 0, 0), 166);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("Po429"), 0, 0), 136);
  EXPECT_EQ(OptionFirstRow(QStringLiteral("Po999"), 0, 0), std::nullopt);
  // min 1, max 4: five entries; 7 selects index 1.
  const OptionSetup s = OptionSetupFor(90, QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("7"));
  // Rows are counted from 0 up to the maximum, not from the minimum, so index 0 exists although it
  // lies below the minimum of 1. The value 7 is above 4 and falls back to the minimum.
  EXPECT_EQ(s.rows, (std::vector<int>{90, 91, 92, 93, 94}));
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(OptionSetupFor(90, "0", "4", "3").selected, 3);
  // A maximum of -1 leaves nothing to select, hence index -1.
  EXPECT_EQ(OptionSetupFor(90, "0", "-1", "0").selected, -1);
  // The list is capped at 1000 rows, so a huge maximum in a record cannot produce a list of the
  // same size.
  EXPECT_EQ(OptionSetupFor(90, "0", "70000", "0").rows.size(), 1000u);
}

TEST(ServoCompositeEditors, TwoParameter) {
  // Po348 with d 512: high 5 is index 3, low 12 is outside 0..1: index 0.
  const TwoParamLayout po348 = TwoParamLayoutFor(QStringLiteral("Po348"), 0);
  const TwoParamSelection s = TwoParamSelectionFor(po348, 0x050C);
  EXPECT_EQ(s.high, 3);
  EXPECT_EQ(s.low, 0);
  // Results are values, not indices: high index 3 turns back into 5.
  const auto b = TwoParamResult(po348, 3, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->high, 5);
  EXPECT_EQ(b->low, 1);
  // Index -1, which means no selection, is refused, and so is an index past the end of the list.
  EXPECT_EQ(TwoParamResult(po348, -1, 0), std::nullopt);
  EXPECT_EQ(TwoParamResult(po348, 7, 0), std::nullopt);
  // The same code has different ranges per model, so a layout must not be reused after the model
  // changes.
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("Po001"), 2).low.max, 1);
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("Po001"), 0).low.items.size(), 23u);
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("Po410"), 1).low.items.front().row, 128);
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("Po425"), 2).low.items.back().row, 230);
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("PL132"), 0).low.items[2].row, 110);
  EXPECT_EQ(TwoParamLayoutFor(QStringLiteral("PL165"), 0).high.items[1].row, 118);
  // An unknown code still gets a usable two-parameter layout, unlike the four-parameter case
  // below.
  const TwoParamLayout other = TwoParamLayoutFor(QStringLiteral("Po999"), 0);
  EXPECT_EQ(other.highLabel, 119);
  EXPECT_TRUE(TwoParamResult(other, 0, 0).has_value());
}

TEST(ServoCompositeEditors, FourParameter) {
  const FourParamLayout po119 = FourParamLayoutFor(QStringLiteral("Po119"), 0);
  // Indices run from the leftmost digit D to the rightmost digit A. The last digit of 0x1234 is 4,
  // which this layout does not offer, so it falls back to index 0 and the result below is 0x1230.
  EXPECT_EQ(FourParamSelectionFor(po119, 0x1234, 0), (std::array<int, 4>{1, 2, 3, 0}));
  const auto b = FourParamResult(po119, {1, 2, 3, 0}, 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->high, 0x12);
  EXPECT_EQ(b->low, 0x30);
  const FourParamLayout po119m2 = FourParamLayoutFor(QStringLiteral("Po119"), 2);
  // Model 2 splits the decimal digits instead of the hexadecimal ones: 1210 gives 1, 2, 1, 0, and
  // composing them again gives 1210, which is 0x04BA.
  EXPECT_EQ(FourParamSelectionFor(po119m2, 1210, 2), (std::array<int, 4>{1, 2, 1, 0}));
  const auto b2 = FourParamResult(po119m2, {1, 2, 1, 0}, 2);
  ASSERT_TRUE(b2);
  EXPECT_EQ(b2->high, 0x04);
  EXPECT_EQ(b2->low, 0xBA);
  EXPECT_EQ(FourParamResult(po119m2, {1, 2, 3, 0}, 2), std::nullopt);  // B is 0..2 on model 2
  // A code outside the table: empty lists, nothing selected, OK refused.
  const FourParamLayout other = FourParamLayoutFor(QStringLiteral("Po999"), 0);
  EXPECT_EQ(FourParamSelectionFor(other, 0, 0), (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(FourParamResult(other, {0, 0, 0, 0}, 0), std::nullopt);
  // Po300 and So-44 on model 2: digit D is one empty entry with an empty label.
  const FourParamLayout po300 = FourParamLayoutFor(QStringLiteral("Po300"), 2);
  EXPECT_TRUE(po300.emptyLabelD);
  EXPECT_EQ(po300.digits[0].items.size(), 1u);
  // With an empty second argument, the single entry of Po018 comes out as the literal text "Null".
  EXPECT_EQ(ComboTexts(FourParamLayoutFor(QStringLiteral("Po018"), 0).digits[0], {}), QStringList{"Null"});
  EXPECT_EQ(FourParamLayoutFor(QStringLiteral("PL120"), 0).digits[0].items.back().row, 139);
}

}  // namespace

}  // namespace servo_editors_test
