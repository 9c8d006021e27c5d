/*
 * Checks the rules behind the inverter's parameter editors, without any window. An editor opens by
 * turning the stored text into a selection, a set of checked boxes or two digits, and OK turns the
 * user's choice back into a word; the tests follow both directions. Which list, layout or range
 * applies depends on the parameter code and the model, and in some cases on software version,
 * language, rated power, voltage class or the values of other rows. Numbers take a further path,
 * where NumericEditRange supplies limits and decimals of the kind CheckNumber tests a typed text
 * against.
 */
#include "params/core/InverterEditors.h"
#include "params/core/InverterRanges.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// The tests name the codec's parts unqualified; the directive stays inside
// this file's namespace.
namespace inverter_editors_test {
using namespace params::inverter;

struct NumberCase {
  const char16_t* text;
  int decimals;
  const char* min;
  const char* max;
  NumberCheck check;
  // The text and word expected after rounding; they are compared for Ok alone.
  const char16_t* accepted;
  uint16_t word;
};

TEST(InverterNumericEditor, ChecksTypedValues) {
  // The typed value is rounded before it is compared with the limits: at a maximum of 10.00,
  // 10.004 becomes 10.00 and passes, while 10.005 becomes 10.01 and is refused. A value inside the
  // limits must still fit the word, so 6553.6 with one decimal, 65536, fails below a maximum of
  // 7000. Unlike ParseText, a minus sign is not valid here even when the minimum is negative, and
  // a fraction is not valid with zero decimals. An accepted text is padded to its decimals, 5 to
  // 5.0, but keeps leading zeros.
  const NumberCase cases[] = {
      {u"3.456", 2, "0.00", "10.00", NumberCheck::Ok, u"3.46", 346},
      {u"10.004", 2, "0.00", "10.00", NumberCheck::Ok, u"10.00", 1000},
      {u"10.005", 2, "0.00", "10.00", NumberCheck::OutOfRange, u"", 0},
      {u"0.29", 2, "0.00", "10.00", NumberCheck::Ok, u"0.29", 29},
      {u"5", 1, "0.0", "10.0", NumberCheck::Ok, u"5.0", 50},
      {u".5", 1, "0.1", "6553", NumberCheck::Ok, u"0.5", 5},
      {u"0.04", 1, "0.1", "6553", NumberCheck::OutOfRange, u"", 0},
      {u"6553.6", 1, "0", "7000", NumberCheck::OutOfRange, u"", 0},  // beyond 16 bits
      {u"-1", 2, "-10", "10", NumberCheck::NotValid, u"", 0},
      {u"1,5", 1, "0", "10", NumberCheck::NotValid, u"", 0},
      {u"1.2.3", 1, "0", "10", NumberCheck::NotValid, u"", 0},
      {u".", 1, "0", "10", NumberCheck::NotValid, u"", 0},
      {u"007", 0, "0", "100", NumberCheck::Ok, u"007", 7},
      {u"100", 0, "0", "100", NumberCheck::Ok, u"100", 100},
      {u"101", 0, "0", "100", NumberCheck::OutOfRange, u"", 0},
      {u"1.5", 0, "0", "100", NumberCheck::NotValid, u"", 0},
      {u"99999999999", 0, "0", "99999999999", NumberCheck::OutOfRange, u"", 0},
      {u"", 0, "0", "1", NumberCheck::NotValid, u"", 0},
      {u"—", 1, "0", "1", NumberCheck::NotValid, u"", 0},
      {u"-", 0, "0", "1", NumberCheck::NotValid, u"", 0},
  };
  for (const auto& c : cases) {
    const NumberResult r = CheckNumber(QString::fromUtf16(c.text), c.decimals, QString::fromLatin1(c.min),
                                       QString::fromLatin1(c.max));
    EXPECT_EQ(r.check, c.check) << QString::fromUtf16(c.text).toStdString();
    if (c.check == NumberCheck::Ok) {
      EXPECT_EQ(r.text, QString::fromUtf16(c.accepted));
      EXPECT_EQ(r.word, c.word);
    }
  }
  EXPECT_TRUE(IsAlwaysReportedSlot(8));
  EXPECT_FALSE(IsAlwaysReportedSlot(2));
}

// Every entry of both catalogues, every model variant: max = min + entries -
// 1 (0..0 for an empty list) and every row inside the text list, past the
// caption and label rows.
TEST(InverterOptionCatalogue, EntriesAreConsistent) {
  for (uint16_t model : {uint16_t{100}, uint16_t{200}}) {
    const QStringList codes = OptionCatalogueCodes(model);
    // Without a lower bound on the number of codes, an empty catalogue would skip the loops below
    // and the test would pass without checking anything.
    EXPECT_GT(codes.size(), model == 200 ? 40 : 200);
    for (const QString& code : codes) {
      for (const OptionList& l : OptionVariants(code, model)) {
        // Empty lists are checked apart because the formula below would ask for a maximum of -1.
        if (l.items.empty()) {
          EXPECT_EQ(l.min, 0) << code.toStdString();
          EXPECT_EQ(l.max, 0) << code.toStdString();
          continue;
        }
        EXPECT_EQ(l.max, l.min + static_cast<int>(l.items.size()) - 1) << code.toStdString() << " model " << model;
        for (const OptionItem& it : l.items) {
          // An item either points to a row of the text list or, with a negative row, carries its
          // own fixed text. A fixed item without Chinese text would show as a blank entry.
          if (it.row >= 0) {
            EXPECT_GE(it.row, 2) << code.toStdString();
            EXPECT_LT(it.row, OptionTextRowCount(model)) << code.toStdString();
          } else {
            EXPECT_FALSE(it.zh.isEmpty()) << code.toStdString();
          }
        }
      }
    }
  }
}

// Row i holds the text "row" plus i, so an expected text tells directly which row an option was
// taken from.
QStringList NumberedTexts(int n) {
  QStringList t;
  for (int i = 0; i < n; ++i) t << QStringLiteral("row%1").arg(i);
  return t;
}

TEST(InverterOptionCatalogue, EditorCases) {
  const QStringList rows = NumberedTexts(1113);
  // F203 on model 107: rows with fixed reserve texts between them.
  const OptionList f203 = OptionListFor(QStringLiteral("F203"), 107, 0, 0);
  const QStringList texts = OptionTexts(f203, rows, 0);
  // The rows run on from 64 by option value, and a fixed text takes the place of its row: value 4
  // is row68, while rows 66, 67 and 70 don't appear.
  const QStringList want = {"row64", "row65", "2:保留", "3:保留", "row68", "row69", "6:保留",
                            "row71", "row72", "row73", "row74"};
  EXPECT_EQ(texts, want);
  // The last argument is the language, 0 for Chinese and 1 for English.
  EXPECT_EQ(OptionTexts(f203, rows, 1)[2], QStringLiteral("2:Reserve"));
  EXPECT_EQ(OptionSelection(f203, QStringLiteral("2")), 2);
  EXPECT_EQ(OptionValue(f203, 2), 2);

  // F106 on model 105: one entry standing for 2.
  const OptionList f106 = OptionListFor(QStringLiteral("F106"), 105, 0, 0);
  // List index and stored value differ by the list's minimum, here 2, so index 0 stands for the
  // value 2. The stored text 0 matches no entry and selects nothing, and OK without a selection
  // gives no value.
  ASSERT_EQ(f106.items.size(), 1u);
  EXPECT_EQ(OptionSelection(f106, QStringLiteral("2")), 0);
  EXPECT_EQ(OptionSelection(f106, QStringLiteral("0")), -1);
  EXPECT_EQ(OptionValue(f106, -1), std::nullopt);
  EXPECT_EQ(OptionValue(f106, 0), 2);

  // F139 (1..6); F901 (1..3) selects index min for a value outside.
  const OptionList f139 = OptionListFor(QStringLiteral("F139"), 100, 0, 0);
  // With a minimum of 1, the value 3 sits at index 2, and index 5 stores 6.
  EXPECT_EQ(OptionSelection(f139, QStringLiteral("3")), 2);
  EXPECT_EQ(OptionValue(f139, 5), 6);
  const OptionList f901 = OptionListFor(QStringLiteral("F901"), 100, 0, 0);
  // The fallback is the minimum used as an index, not the first entry: 9 selects index 1, which
  // stands for the value 2. Texts that are no number fall back the same way.
  EXPECT_EQ(OptionSelection(f901, QStringLiteral("9")), 1);
  EXPECT_EQ(OptionSelection(f901, QStringLiteral("—")), 1);
  EXPECT_EQ(OptionSelection(f139, QStringLiteral("abc")), 1);

  // An empty list (F314 on model 100) refuses OK; model 106 has its own.
  const OptionList f314 = OptionListFor(QStringLiteral("F314"), 100, 0, 0);
  EXPECT_TRUE(f314.items.empty());
  EXPECT_EQ(OptionValue(f314, -1), std::nullopt);
  // Index 0 must be refused too, or minimum plus index would store a 0 that the list never
  // offered.
  EXPECT_EQ(OptionValue(f314, 0), std::nullopt);
  EXPECT_EQ(OptionListFor(QStringLiteral("F314"), 106, 0, 0).min, 1);
  // A code outside the catalogue behaves like an empty list.
  EXPECT_TRUE(OptionListFor(QStringLiteral("F999"), 100, 0, 0).items.empty());

  // F657 in English on model 104: three fixed texts.
  const QStringList f657 = OptionTexts(OptionListFor(QStringLiteral("F657"), 104, 0, 1), rows, 1);
  EXPECT_EQ(f657.value(2), QStringLiteral("2:Reduce frequency quickly to stop the inverter"));
  EXPECT_EQ(OptionTexts(OptionListFor(QStringLiteral("F657"), 104, 0, 0), rows, 0).value(0), QStringLiteral("row351"));

  // F644: model 103 only with software version 114.
  EXPECT_EQ(OptionListFor(QStringLiteral("F644"), 103, 114, 0).max, 2);
  EXPECT_EQ(OptionListFor(QStringLiteral("F644"), 103, 113, 0).max, 6);
  EXPECT_EQ(OptionListFor(QStringLiteral("F644"), 104, 0, 0).max, 2);
  // FE12 on model 106 has two entries like F753 there.
  EXPECT_EQ(OptionListFor(QStringLiteral("FE12"), 106, 0, 0).items.size(), 2u);

  // Model 200 uses its own catalogue and texts.
  EXPECT_EQ(OptionTextKey(200), QStringLiteral("IPARASET2_VT17Z"));
  const OptionList vt = OptionListFor(QStringLiteral("F901"), 200, 0, 0);
  EXPECT_EQ(vt.min, 1);
  EXPECT_EQ(vt.items.front().row, 138);
  // A missing text row gives an empty text.
  EXPECT_EQ(OptionTexts(vt, NumberedTexts(10), 0), QStringList({QString(), QString()}));
}

TEST(InverterBitEditors, Layouts) {
  // Kind 3, model 100: 4097 checks bits 0 and 12; unchecking 12 stores 1.
  const BitLayout k3 = BitLayoutFor(3, QStringLiteral("F700"), 100);
  EXPECT_EQ(CheckedBitsAtOpening(k3, QStringLiteral("4097")), 0x1001u);
  EXPECT_EQ(ComposeBits(k3, 0x0001), 1);
  // A row without a value opens with no box checked.
  EXPECT_EQ(CheckedBitsAtOpening(k3, QStringLiteral("—")), 0u);
  EXPECT_FALSE(k3.noValueIsEdit);
  // Model 105 hides bits 10-12 and drops them.
  const BitLayout k3m105 = BitLayoutFor(3, QString(), 105);
  EXPECT_FALSE(k3m105.boxes[10].visible);
  EXPECT_EQ(k3m105.boxes[0].row, 19);
  // Opening and confirming without a change is not neutral on this model: 8191 has bits 0 to 12
  // set, and 1023 is stored.
  EXPECT_EQ(ComposeBits(k3m105, CheckedBitsAtOpening(k3m105, QStringLiteral("8191"))), 0x3FF);
  // The number in a fixed text is the weight of its bit, so box 6 shows 64.
  EXPECT_EQ(BitLayoutFor(3, QString(), 107).boxes[6].en, QStringLiteral("64:Reserve"));
  EXPECT_EQ(BitLayoutFor(3, QString(), 104).boxes[9].row, 15);

  // Kind 4, F340 on 101: bits 6-9 hidden, 6 and 7 kept; on 100 bits 8, 9 dropped.
  const BitLayout f340m101 = BitLayoutFor(4, QStringLiteral("F340"), 101);
  EXPECT_FALSE(f340m101.boxes[6].visible);
  // Visibility and the masks are separate settings. Bits 6 and 7 have hidden boxes here but
  // survive, while 256 and 512 are lost, so 1023 comes back as 255. A change to one setting needs
  // a look at the other.
  EXPECT_EQ(ComposeBits(f340m101, CheckedBitsAtOpening(f340m101, QStringLiteral("1023"))), 0xFF);
  const BitLayout f340m100 = BitLayoutFor(4, QStringLiteral("F340"), 100);
  EXPECT_FALSE(f340m100.boxes[8].visible);
  EXPECT_TRUE(f340m100.boxes[7].visible);
  EXPECT_EQ(ComposeBits(f340m100, CheckedBitsAtOpening(f340m100, QStringLiteral("1023"))), 0xFF);
  EXPECT_EQ(f340m100.labelRow, 32);
  // Model 200: F132 label row 11, F131 row 1, bit 9 hidden, never set nor read.
  const BitLayout f132m200 = BitLayoutFor(4, QStringLiteral("F132"), 200);
  EXPECT_EQ(f132m200.labelRow, 11);
  EXPECT_EQ(BitLayoutFor(4, QStringLiteral("F131"), 200).labelRow, 1);
  EXPECT_FALSE(f132m200.boxes[9].visible);
  // Bit 9 has to be missing from both masks; in the set mask it would check a box nobody can see.
  EXPECT_EQ(f132m200.setMask & 0x200u, 0u);
  EXPECT_EQ(f132m200.readMask & 0x200u, 0u);
  EXPECT_EQ(f132m200.boxes[8].row, 20);
  // Model 104, codes other than F340, reads all ten bits it shows.
  const BitLayout f131m104 = BitLayoutFor(4, QStringLiteral("F131"), 104);
  EXPECT_EQ(f131m104.readMask, 0x3FFu);
  EXPECT_EQ(ComposeBits(f131m104, CheckedBitsAtOpening(f131m104, QStringLiteral("1023"))), 1023);
  // On the same model F340 reads bits 0 to 5 alone, so the largest value it can store is 63.
  EXPECT_EQ(BitLayoutFor(4, QStringLiteral("F340"), 104).readMask, 0x3Fu);
  EXPECT_FALSE(BitLayoutFor(4, QStringLiteral("F132"), 101).boxes[8].visible);
  EXPECT_EQ(BitLayoutFor(4, QStringLiteral("F132"), 103).labelRow, 41);
  EXPECT_EQ(BitLayoutFor(4, QStringLiteral("F131"), 107).boxes[5].zh, QStringLiteral("32:保留"));
  EXPECT_EQ(BitLayoutFor(4, QStringLiteral("F131"), 105).boxes[0].row, 52);

  // Kind 5.
  const BitLayout f360 = BitLayoutFor(5, QStringLiteral("F360"), 107);
  EXPECT_EQ(f360.boxes[1].en, QStringLiteral("2:Reserve"));
  EXPECT_FALSE(f360.boxes[3].visible);
  // The hidden fourth box has the weight 8, so even when it is passed as checked the result is 7.
  EXPECT_EQ(ComposeBits(f360, 0xF), 7);
  EXPECT_EQ(ComposeBits(BitLayoutFor(5, QStringLiteral("FF09"), 100), 0xF), 15);
  // A code without a layout of its own still gets four usable bits.
  EXPECT_EQ(ComposeBits(BitLayoutFor(5, QStringLiteral("F999"), 100), 0xF), 15);
}

TEST(InverterDigitEditor, SplitsAndComposes) {
  const DigitLayout fe00 = DigitLayoutFor(QStringLiteral("FE00"));
  // The value is split into two hexadecimal digits, y times 16 plus x: 18 is 1 * 16 + 2 and 50 is
  // 3 * 16 + 2.
  EXPECT_EQ(DigitSelectionFor(fe00, QStringLiteral("18")).x, 2);
  EXPECT_EQ(DigitSelectionFor(fe00, QStringLiteral("18")).y, 1);
  EXPECT_EQ(DigitSelectionFor(fe00, QStringLiteral("50")).y, 3);
  EXPECT_EQ(DigitValue(fe00, 2, 3), 50);
  const DigitLayout f914 = DigitLayoutFor(QStringLiteral("F914"));
  // The same text opens F914 with x at 0, not 2, while y is read as before.
  EXPECT_EQ(DigitSelectionFor(f914, QStringLiteral("18")).x, 0);
  EXPECT_EQ(DigitSelectionFor(f914, QStringLiteral("18")).y, 1);
  // OK needs both digits chosen from their lists; a missing x or a y past the end gives no value.
  EXPECT_EQ(DigitValue(f914, -1, 0), std::nullopt);
  EXPECT_EQ(DigitValue(f914, 0, 2), std::nullopt);
  EXPECT_EQ(DigitLayoutFor(QStringLiteral("F000")).labelXRow, 16);
}

struct RangeCase {
  const char* code;
  uint16_t model;
  int cls;
  double power;
  std::optional<int> unit;
  const char* min;
  const char* max;
  int decimals;
};

TEST(InverterEditRange, LinkedFixedAndMotorRanges) {
  // Stands for the values other rows currently show. F424 is left out on purpose, so that a link
  // to a row that isn't shown can be tested.
  const QHash<QString, QString> shown = {{"F111", "50.00"}, {"F112", "5.00"}, {"F401", "0.50"},
                                         {"F407", "2.00"},  {"F113", "40.00"}, {"F402", "20.0"}};
  EditContext ctx;
  // The lookup holds the table by reference, so the table must live as long as the context uses
  // it. A missing code returns an empty optional, not an empty text, so the rule can keep the
  // record's own limit.
  ctx.shownText = [&shown](const QString& c) -> std::optional<QString> {
    if (shown.contains(c)) return shown.value(c);
    return std::nullopt;
  };
  // A linked limit is the other row's text as shown: F400 gets 20.0 from F402 although it has two
  // decimals itself. For F806 the decimals set the range, since a maximum of 65.53 with three
  // decimals and one of 6553 with one decimal both scale to 65530, which fits the word. The F153
  // maximum doesn't simply fall with power: in class 3 on model 100, 44.9 gives 10000, 45.0 gives
  // 6000 and 55.0 gives 8000.
  const RangeCase cases[] = {
      {"F113", 200, 3, 1, {}, "5.00", "50.00", 2},
      {"F403", 101, 3, 1, {}, "1.00", "own max", 2},
      {"F409", 101, 3, 1, {}, "2.00", "own max", 2},
      {"F403", 102, 3, 1, {}, "own min", "own max", 2},
      {"F400", 100, 3, 1, {}, "own min", "20.0", 2},
      {"F400", 106, 3, 1, {}, "own min", "own max", 2},   // not in model 106's rules
      {"F425", 100, 3, 1, {}, "own min", "50.00", 2},     // F424 not shown: own minimum
      {"FA09", 104, 3, 1, {}, "5.00", "50.00", 2},
      {"F806", 105, 3, 18.5, {}, "0.001", "65.53", 3},
      {"F806", 105, 3, 22.0, {}, "0.1", "6553", 1},
      {"F806", 100, 3, 15.0, {}, "0.001", "65.53", 3},
      {"F806", 100, 3, 15.5, {}, "0.1", "6553", 1},
      {"F153", 100, 3, 45.0, {}, "800", "6000", 2},
      {"F153", 100, 3, 44.9, {}, "800", "10000", 2},
      {"F153", 100, 3, 55.0, {}, "800", "8000", 2},
      {"F153", 101, 2, 55.0, {}, "800", "9000", 2},
      {"F153", 105, 3, 15.0, {}, "800", "10000", 2},
      {"F153", 100, 6, 1.0, {}, "800", "4000", 2},
      {"F153", 100, 9, 1.0, {}, "800", "2000", 2},
      {"F611", 103, 2, 1.0, {}, "320", "2000", 2},
      {"F732", 104, 4, 1.0, {}, "300", "1300", 2},
      {"FA03", 104, 3, 1.0, 2, "own min", "own max", 1},
      {"FA03", 104, 3, 1.0, 1, "own min", "own max", 2},
      {"FA03", 104, 3, 1.0, 3, "own min", "own max", 0},
  };
  for (const auto& c : cases) {
    // The context is reused, so each case sets these four fields again and nothing carries over
    // from the one before.
    ctx.modelCode = c.model;
    ctx.voltageClass = c.cls;
    ctx.ratedPower = c.power;
    ctx.pressureUnit = c.unit;
    // The placeholder limits are no numbers, so finding them in the result proves that no rule
    // replaced that side.
    const EditRange r = NumericEditRange(QString::fromLatin1(c.code), QStringLiteral("own min"),
                                         QStringLiteral("own max"), 2, ctx);
    EXPECT_EQ(r.minimum, QString::fromLatin1(c.min)) << c.code << " model " << c.model;
    EXPECT_EQ(r.maximum, QString::fromLatin1(c.max)) << c.code << " model " << c.model;
    EXPECT_EQ(r.decimals, c.decimals) << c.code << " model " << c.model;
  }
  // FA09's minimum floor of 0.1 on models 101, 102 and 104 only.
  const QHash<QString, QString> small = {{"F112", "0.05"}};
  ctx.shownText = [&small](const QString& c) -> std::optional<QString> {
    if (small.contains(c)) return small.value(c);
    return std::nullopt;
  };
  ctx.modelCode = 102;
  // F112 shows 0.05, so the floor lifts the minimum to 0.1 here, while model 100 below keeps the
  // linked text.
  EXPECT_EQ(NumericEditRange(QStringLiteral("FA09"), "0", "1", 2, ctx).minimum, QStringLiteral("0.1"));
  ctx.modelCode = 100;
  EXPECT_EQ(NumericEditRange(QStringLiteral("FA09"), "0", "1", 2, ctx).minimum, QStringLiteral("0.05"));
  EXPECT_TRUE(LinkedRuleFor(QStringLiteral("F510"), 100).has_value());
  EXPECT_FALSE(LinkedRuleFor(QStringLiteral("F519"), 100).has_value());
  // Whether a code has a linked rule can depend on the model: F157 has none on 100 and one on 105.
  EXPECT_FALSE(LinkedRuleFor(QStringLiteral("F157"), 100).has_value());
  EXPECT_TRUE(LinkedRuleFor(QStringLiteral("F157"), 105).has_value());
}

}  // namespace

}  // namespace inverter_editors_test
