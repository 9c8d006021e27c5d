// Unit labels that show their value's unit and range: the control-mode
// page's nameplate labels, made from the bounds the edits check, in both
// languages, with no tooltip on the edits.
#include "PageTestSupport.h"

namespace {

class PagesUnitLabelTest : public pagetest::PageTest {};

TEST_F(PagesUnitLabelTest, NameplateLabelsShowTheRangesTheEditsCheck) {
  const struct {
    int edit;
    int label;
    const char* text;
    const char* outside;  // just past a bound: refused
  } cases[] = {
      {2014, 1125, "kW （0.1～1000.0）", "1000.1"}, {2016, 1126, "V （1～1300）", "1301"},
      {2019, 1127, "A （0.2～6553.5）", "0.1"},     {2020, 1129, "rpm（1～30000）", "30001"},
      {2024, 1130, "Hz （1.00～650.00）", "650.01"},
  };
  for (int language : {0, 1}) {
    g_LanguageType = language;
    auto page = Open("CIMSCFormView");
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(page->Text(c.label), U(c.text));
      EXPECT_TRUE(page->Visible(c.label));
      EXPECT_EQ(page->Hint(c.edit), QString());
    }
  }
  // The label's bounds are the ones checked: a text past one is refused.
  g_LanguageType = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outside);
    auto page = Open("CIMSCFormView");
    Clear();
    page->SetText(c.edit, U(c.outside));
    EXPECT_EQ(page->Download(pagetest::Facts()), pages::Outcome::Refused);
    EXPECT_EQ(Texts().size(), 1);
    EXPECT_TRUE(Requests().empty());
  }
}

// A label that names no value keeps the empty text it has (a group box).
TEST_F(PagesUnitLabelTest, AnEmptyLabelOfNoValueStaysEmpty) {
  auto page = Open("CIMSCFormView");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Text(1115), QString());
  EXPECT_EQ(page->Text(1118), QString());
}

}  // namespace
