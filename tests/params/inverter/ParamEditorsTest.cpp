// The one-parameter editors without windows: what OK accepts, refuses and
// stores, that nothing changes before OK, and the numeric editor of a PLC
// project.
#include "params/inverter/ListTestSupport.h"

#include "params/inverter/model/ParamEditors.h"

namespace {

using namespace listtest;
using namespace params::inverter;

EditInput Input(const char* code, const char* value, bool hasValue = true, uint16_t model = 100) {
  EditInput in;
  in.code = QString::fromLatin1(code);
  in.name = QStringLiteral("name");
  in.valueText = QString::fromUtf8(value);
  in.hasValue = hasValue;
  in.word = hasValue ? static_cast<uint16_t>(QString::fromUtf8(value).remove(u'.').toUInt()) : 0;
  in.modelCode = model;
  in.slot = 5;
  return in;
}

class ParamEditorsTest : public ListTest {};

TEST_F(ParamEditorsTest, NumericOkAcceptsChangedTextsAlwaysReportedSlotsAndAnyValueForAnEmptyRow) {
  struct Case {
    const char* typed;
    const char* shown;
    bool hasValue;
    int slot;
    bool close, accepted;
    const char* text;
    uint16_t word;
    const char* message;
  } cases[] = {
      {"3.456", "1.00", true, 5, true, true, "3.46", 346, nullptr},
      {"1", "1.00", true, 5, true, false, "1.00", 100, nullptr},  // unchanged
      {"1", "1.00", true, 8, true, true, "1.00", 100, nullptr},   // slot 8 always reports
      {"1", "-", false, 5, true, true, "1.00", 100, nullptr},      // a value where there was none
      {"10.005", "1.00", true, 5, false, false, "", 0, "输入数据超限!"},
      {"-1", "1.00", true, 5, false, false, "", 0, "请输入有效数值！"},
      {"", "1.00", true, 5, false, false, "", 0, "请输入有效数值！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    recorder_->Clear();
    EditInput in = Input("F111", c.shown, c.hasValue);
    in.minimum = QStringLiteral("0.00");
    in.maximum = QStringLiteral("10.00");
    in.decimals = 2;
    in.slot = c.slot;
    const EditOutcome o = NumberEditor(in).Ok(QString::fromUtf8(c.typed));
    EXPECT_EQ(o.close, c.close);
    EXPECT_EQ(o.accepted, c.accepted);
    if (c.close) {
      EXPECT_EQ(o.text, QString::fromUtf8(c.text));
      EXPECT_EQ(o.word, c.word);
      EXPECT_EQ(o.decimals, 2);
    }
    EXPECT_EQ(Texts().value(0), c.message ? U(c.message) : QString());
  }
  EXPECT_EQ(recorder_->last().caption, U("提示"));
  recorder_->Clear();
  EditInput in = Input("F111", "1.00");
  in.minimum = QStringLiteral("0.00");
  in.maximum = QStringLiteral("10.00");
  in.decimals = 2;
  in.unit = QStringLiteral("Hz");
  NumberEditor(in).Ok(QStringLiteral("11"));
  EXPECT_EQ(recorder_->last().caption, U("错误"));
  EXPECT_EQ(NumberEditor(in).Hint(), U("Hz 0.00～10.00"));
  g_LanguageType = 1;
  in.language = 1;
  NumberEditor(in).Ok(QStringLiteral("11"));
  EXPECT_EQ(recorder_->last().text, QStringLiteral("The input value is out of range!"));
}

TEST_F(ParamEditorsTest, OptionOkStoresTheEntrysValueAndRefusesAnEmptyList) {
  // F139 (1..6): value 3 selects index 2; index 5 stores 6.
  OptionEditor f139(Input("F139", "3"));
  EXPECT_EQ(f139.Selection(), 2);
  EditOutcome o = f139.Ok(5);
  EXPECT_TRUE(o.close && o.accepted);
  EXPECT_EQ(o.word, 6);
  EXPECT_EQ(o.text, "6");
  EXPECT_EQ(o.write, SlotWrite::LowByte);
  EXPECT_FALSE(f139.Ok(2).accepted);  // the value it holds
  // A row without a value selects the entry of the minimum and any OK edits it.
  OptionEditor empty(Input("F139", "-", false));
  EXPECT_EQ(empty.Selection(), 1);
  EXPECT_TRUE(empty.Ok(1).accepted);
  // F314 on model 100 has no list: OK is refused with the range message.
  OptionEditor none(Input("F314", "0"));
  EXPECT_TRUE(none.Items(QStringList()).isEmpty());
  EXPECT_FALSE(none.Ok(-1).close);
  EXPECT_EQ(Texts(), QStringList{U("请按设定范围输入正确的数值！")});
  // Model 107's F203 lists fixed texts between rows; its texts come from its key.
  OptionEditor f203(Input("F203", "2", true, 107));
  EXPECT_EQ(f203.TextKey(), "IPARASET2_QX71");
  EXPECT_EQ(f203.Items(langtext::PageTexts(f203.TextKey(), f203.TextRows())).value(2), U("2:保留"));
  EXPECT_EQ(f203.Selection(), 2);
  EXPECT_EQ(f203.Ok(2).word, 2);
}

TEST_F(ParamEditorsTest, BitOkComposesTheVisibleBoxesAndKeepsHiddenOnes) {
  // CIParaSet4, F340 on model 101: bits 6-9 hidden, bits 6 and 7 read by OK.
  BitEditor f340(4, Input("F340", "192", true, 101));
  EXPECT_FALSE(f340.layout().boxes[6].visible);
  EXPECT_EQ(f340.CheckedAtOpening(), 192u);
  EditOutcome o = f340.Ok(0x1);  // box 0 checked, the visible others not
  EXPECT_EQ(o.word, 193);
  EXPECT_TRUE(o.accepted);
  EXPECT_FALSE(f340.Ok(0).accepted);  // 192 again: no edit
  // CIParaSet3 on model 105: bits 10-12 hidden and dropped.
  BitEditor kind3(3, Input("F131", "4097", true, 105));
  EXPECT_EQ(kind3.Ok(kind3.CheckedAtOpening()).word, 1);
  // CIParaSet3 on a row without value: nothing checked, no edit unless changed.
  BitEditor empty3(3, Input("F131", "-", false, 100));
  EXPECT_EQ(empty3.CheckedAtOpening(), 0u);
  EXPECT_FALSE(empty3.Ok(0).accepted);
  EXPECT_TRUE(empty3.Ok(2).accepted);
  // CIParaSet5 on a row without value: OK makes it a value, an edit.
  BitEditor empty5(5, Input("FF09", "-", false, 100));
  EXPECT_TRUE(empty5.Ok(0).accepted);
  // Fixed captions and rows.
  BitEditor f360(5, Input("F360", "0", true, 107));
  EXPECT_EQ(f360.BoxText(1, {}), U("2:保留"));
  EXPECT_EQ(f360.BoxText(0, langtext::PageTexts(QStringLiteral("IPARASET5"), 9)), "IPARASET5:6");
}

TEST_F(ParamEditorsTest, DigitOkChecksBothRangesAndStoresTheLowByte) {
  DigitEditor fe00(Input("FE00", "18"));
  EXPECT_EQ(fe00.Selection().x, 2);
  EXPECT_EQ(fe00.Selection().y, 1);
  EditOutcome o = fe00.Ok(2, 3);
  EXPECT_TRUE(o.close && o.accepted);
  EXPECT_EQ(o.word, 50);
  EXPECT_EQ(o.write, SlotWrite::LowByteOnly);
  EXPECT_FALSE(fe00.Ok(-1, 1).close);
  EXPECT_EQ(Texts(), QStringList{U("请按设定范围输入正确的数值！")});
  DigitEditor other(Input("F999", "0"));
  EXPECT_EQ(other.XItems({}), QStringList{QString()});
  DigitEditor empty(Input("FE00", "-", false));
  EXPECT_TRUE(empty.Ok(0, 0).accepted);
}

TEST_F(ParamEditorsTest, PlcNumbersAreTidiedCheckedAndFormatted) {
  struct Case {
    const char* typed;
    const char* decimals;
    const char* min;
    const char* max;
    NumberCheck check;
    const char* text;
  } cases[] = {
      {"-50", "", "-100", "100", NumberCheck::Ok, "-50"},
      {"--5", "0", "-100", "100", NumberCheck::Ok, "-5"},
      {"007", "0", "0", "100", NumberCheck::Ok, "7"},
      {"-1.25", "1", "-10", "10", NumberCheck::Ok, "-1.3"},
      {"1.234", "2", "0", "10", NumberCheck::Ok, "1.23"},
      {"101", "0", "-100", "100", NumberCheck::OutOfRange, ""},
      {"-", "0", "-100", "100", NumberCheck::Ok, "0"},  // a dash is taken as 0 here
      {"", "0", "-100", "100", NumberCheck::NotValid, ""},
      {"1.5", "0", "0", "10", NumberCheck::NotValid, ""},
      {"1a", "1", "0", "10", NumberCheck::NotValid, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const PlcNumberResult r = CheckPlcNumber(QString::fromUtf8(c.typed), QString::fromLatin1(c.decimals),
                                             QString::fromLatin1(c.min), QString::fromLatin1(c.max));
    EXPECT_EQ(r.check, c.check);
    if (c.check == NumberCheck::Ok) {
      EXPECT_EQ(r.text, QString::fromLatin1(c.text));
    }
  }
  EXPECT_EQ(CheckPlcNumber(QStringLiteral("1"), QString(), "0", "9").decimals, "0");
}

}  // namespace
