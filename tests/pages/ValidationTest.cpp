// Entries of the pages: the validation pass on focus loss and the checks of
// Download, with the exact range messages, refills, focus and the modified
// mark.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using pagetest::Facts;
using pages::Outcome;
using pages::Pass;
using pages::SettingPage;

// Picks the entry point a table row drives: the page's FocusLost(), or its Download() with the
// facts from Facts(). Both validate the entries, but they can differ on the same input: control
// mode takes a 0 in edit 2016 on focus loss and refuses it at Download.
enum class ValidationAction { FocusLost, Download };

// One row of the table. The model makes the project, the form is opened on it, the typed texts are
// entered, the action runs once, and the remaining fields are what must hold afterwards.
struct ValidationCase {
  // Printed for the reader through PrintTo; the registered test name uses the row's index instead.
  const char* name;
  const char* form;
  // Set before the page opens, because bounds depend on it: 110 in F706 is taken on model 101 and
  // refused on 100, where the range is 120～190.
  uint16_t model;
  // Entered in this order with no validation in between, so one pass sees them together. The order
  // typed is not the order checked: a row that types 1465 before 1466 still has F706, edit 1466,
  // reported first.
  std::vector<std::pair<int, const char*>> typed;
  ValidationAction action;
  // The complete list of messages shown, in order. An empty list demands silence, and a single
  // entry also proves that checking stopped at the first refusal.
  std::vector<const char*> messages;
  // Compared for the listed ids and no others. A row may list an edit it did not type, to show
  // that a neighbour kept its text, such as the \"-\" in 1641.
  std::vector<std::pair<int, const char*>> texts;  // edit texts after
  // The id the page reports as focused. An accepted pass expects 0 and a refused focus loss
  // expects the refused edit. Refusals at Download expect 0 as well, except the F812 row of the
  // speed loop on model 200, which expects 2044.
  int focus;
  // Expected state of the project's modified mark. A pass that ends refused expects false even if
  // an earlier entry was stored, as in the row where F118 is taken and F150 is then refused.
  bool modified;
  // Optional extra checks, nullptr for none. They run after the common ones, so a hook may act on
  // the page again, and add messages, without disturbing what was already compared.
  std::function<void(SettingPage&, comm::FakeDriveLink&)> after;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidationCase. A failure then shows the row's name instead of a dump of the struct's bytes.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

const ValidationCase kValidationCases[] = {
    {"F706 110 on 101 is accepted", "CIMSPTOLFormView", 101, {{1466, "110"}}, ValidationAction::FocusLost, {},
     {{1466, "110"}}, 0, true, nullptr},
    {"F706 110 on 100 is refused with 120～190", "CIMSPTOLFormView", 100, {{1466, "110"}}, ValidationAction::FocusLost,
     {"F706的输入值超限，请输入120～190的数据！"}, {{1466, "150"}}, 1466, false, nullptr},
    {"two out of range: only the first in edit order is reported", "CIMSPTOLFormView", 100,
     {{1465, "10"}, {1466, "10"}}, ValidationAction::FocusLost, {"F706的输入值超限，请输入120～190的数据！"},
     {{1466, "150"}, {1465, "10"}}, 1466, false, nullptr},
    {"an emptied edit is refilled and nothing else is taken", "CIMSPTOLFormView", 100, {{1464, ""}, {1465, "70"}},
     ValidationAction::FocusLost, {}, {{1464, "80"}, {1465, "70"}}, 0, false,
     [](SettingPage&, comm::FakeDriveLink&) { EXPECT_EQ(project::GetInteger(project::FieldId::V3), 80u); }},
    {"Download after a refill validates again and writes what is shown", "CIMSPTOLFormView", 100,
     {{1464, ""}, {1465, "70"}}, ValidationAction::Download, {"参数下载成功！"}, {{1464, "80"}, {1465, "70"}}, 0, true,
     [](SettingPage&, comm::FakeDriveLink& d) {
       // One block starting at 0x0704 and no other request. The 80 is the refilled text of 1464,
       // the 70 was typed into 1465, and 150 is the untouched F706 at 0x0706. Had the refill ended
       // the Download, nothing would have been written.
       EXPECT_EQ(d.Requests(), (std::vector<pagetest::Request>{pagetest::Block(0x0704, {80, 70, 150, 100})}));
     }},
    {"a decimal is rounded half up before the range check", "CIMSPTZCDFormView", 100, {{1484, "0.15"}},
     ValidationAction::FocusLost, {}, {{1484, "0.2"}}, 0, true, nullptr},
    {"a text that is not a number is refused", "CIMSPTZCDFormView", 100, {{2012, "12a"}}, ValidationAction::FocusLost,
     {"F754的输入值超限，请输入0～200的数据！"}, {{2012, "5"}}, 2012, false, nullptr},
    {"an integer is checked before it is narrowed", "CIMSPTOPFormView", 100, {{2028, "70000"}}, ValidationAction::FocusLost,
     {"F729的输入值超限，请输入1～3000的数据！"}, {{2028, "5"}}, 2028, false, nullptr},
    {"F738 message and F742 bounds", "CIMSPTOPFormView", 100, {{1467, "3.01"}}, ValidationAction::FocusLost,
     {"F738的输入值超限，请输入0.50～3.00的数据！"}, {{1467, "2.50"}}, 1467, false, nullptr},
    {"phase loss on 101 refuses 60.1 with one decimal", "CIMSPTPLFormView", 101, {{1470, "60.1"}},
     ValidationAction::FocusLost, {"F728的输入值超限，请输入0.1～60.0的数据！"}, {{1470, "0.5"}}, 1470, false, nullptr},
    {"overheat F730 message", "CIMSPTOHFormView", 100, {{2009, "0"}}, ValidationAction::FocusLost,
     {"F730的输入值超限，请输入0.1～60.0的数据！"}, {{2009, "5.0"}}, 2009, false, nullptr},
    {"free stop F701 message", "CIMSPTSWFormView", 100, {{1480, "61"}}, ValidationAction::FocusLost,
     {"F701的输入值超限，请输入0～60.0的数据！"}, {{1480, "0.0"}}, 1480, false, nullptr},
    {"speed loop 101: 12 stores 1200", "CIMSSRFormView", 101, {{1510, "12"}}, ValidationAction::FocusLost, {},
     {{1510, "12.00"}}, 0, true,
     [](SettingPage&, comm::FakeDriveLink&) { EXPECT_EQ(project::GetInteger(project::FieldId::V38), 1200u); }},
    {"speed loop 101: 20.01 refused", "CIMSSRFormView", 101, {{1510, "20.01"}}, ValidationAction::FocusLost,
     {"F813的输入值超限，请输入0.00～20.00的数据！"}, {{1510, "15.00"}}, 1510, false, nullptr},
    {"speed loop 100: 5.5 stores 6", "CIMSSRFormView", 100, {{1510, "5.5"}}, ValidationAction::FocusLost, {}, {{1510, "6"}}, 0,
     true, nullptr},
    {"speed loop 100: \"-\" in F813 is refused", "CIMSSRFormView", 100, {{1510, "-"}}, ValidationAction::FocusLost,
     {"F813的输入值超限，请输入1～100的数据！"}, {{1510, "30"}}, 1510, false, nullptr},
    {"speed loop: \"-\" kept in a saved-text edit while editing", "CIMSSRFormView", 100, {{2036, "0.7"}},
     ValidationAction::FocusLost, {}, {{2036, "0.70"}, {2025, "-"}}, 0, true,
     [](SettingPage&, comm::FakeDriveLink&) { EXPECT_EQ(g_SavedPageTexts[23], "-"); }},
    {"speed loop: F817 above F818", "CIMSSRFormView", 100, {{2027, "12"}}, ValidationAction::FocusLost,
     {"F817的输入值超限，请输入0～F818的数据！"}, {{2027, "5.00"}}, 2027, false, nullptr},
    {"speed loop: F818 above F111", "CIMSSRFormView", 100, {{1487, "60"}}, ValidationAction::FocusLost,
     {"F818的输入值超限,请输入F817～F111的数据！"}, {{1487, "10.00"}}, 1487, false, nullptr},
    {"speed loop: emptied F814 gets its last accepted text", "CIMSSRFormView", 100, {{2036, ""}, {2027, "99"}},
     ValidationAction::FocusLost, {}, {{2036, "0.50"}, {2027, "99"}}, 0, false, nullptr},
    {"speed loop: Download after refilling F813 takes the typed F817", "CIMSSRFormView", 100,
     {{1510, ""}, {2025, "25"}, {2027, "6"}}, ValidationAction::Download, {"参数下载成功！"}, {{1510, "30"}, {2027, "6.00"}}, 0,
     true,
     [](SettingPage&, comm::FakeDriveLink& d) {
       // The registers follow the parameter numbers from F813 at 0x080D, so F817 is the fifth
       // value. The 30 is the refilled F813 and the 25 was typed. F814, F817 and F818 travel in
       // hundredths: 0.50 as 50, 6.00 as 600 and 10.00 as 1000.
       EXPECT_EQ(d.Requests(), (std::vector<pagetest::Request>{pagetest::Block(0x080D, {30, 50, 25, 100, 600, 1000})}));
     }},
    {"speed loop 200: Download checks F812 too", "CIMSSRFormView", 200,
     {{1515, "25"}, {1489, "5"}, {2029, "0.6"}, {2044, "300"}}, ValidationAction::Download,
     {"F812的输入值超限，请输入1～200的数据！"}, {{2044, "20"}}, 2044, false,
     [](SettingPage&, comm::FakeDriveLink& d) { EXPECT_EQ(d.RequestCount(), 0u); }},
    {"speed loop 200: \"-\" refused at Download", "CIMSSRFormView", 200, {{1515, "25"}, {2029, "0.6"}},
     ValidationAction::Download, {"输入值不能为-!"}, {{1489, "-"}}, 0, false, nullptr},
    {"torque reference: empty 1494 refused at Download", "CIMSTCTGFormView", 100, {{1494, ""}}, ValidationAction::Download,
     {"输入值不能为空!"}, {{1494, ""}}, 0, false, nullptr},
    {"torque reference: empty FC09 refused like 1494", "CIMSTCTGFormView", 100, {{2013, " "}}, ValidationAction::Download,
     {"输入值不能为空!"}, {}, 0, false,
     [](SettingPage&, comm::FakeDriveLink& d) { EXPECT_EQ(d.RequestCount(), 0u); }},
    {"torque reference: FC07 out of range at Download, focus kept", "CIMSTCTGFormView", 100, {{1494, "3.5"}},
     ValidationAction::Download, {"FC07的输入值超限，请输入0～3.000的数据！"}, {{1494, "3.000"}}, 0, false, nullptr},
    {"torque reference 200: FA23", "CIMSTCTGFormView", 200, {{1494, "3.6"}}, ValidationAction::FocusLost,
     {"FA23的输入值超限，请输入0.00～3.50的数据！"}, {{1494, "2.10"}}, 1494, false, nullptr},
    {"torque reference: FC09 on focus loss", "CIMSTCTGFormView", 100, {{2013, "300.1"}}, ValidationAction::FocusLost,
     {"FC09的输入值超限，请输入0～300.0的数据！"}, {{2013, "100.0"}}, 2013, false, nullptr},
    {"FC17 accepts 50.0", "CIMSTCDMGFormView", 100, {{2015, "50.0"}}, ValidationAction::FocusLost, {}, {{2015, "50.0"}}, 0,
     true, nullptr},
    {"FC17 refuses 50.05", "CIMSTCDMGFormView", 100, {{2015, "50.05"}}, ValidationAction::FocusLost,
     {"FC17的输入值超限，请输入0～50.0的数据！"}, {{2015, "10.0"}}, 2015, false, nullptr},
    {"FC15 refuses 0.6", "CIMSTCDMGFormView", 100, {{1498, "0.6"}}, ValidationAction::FocusLost,
     {"FC15的输入值超限，请输入0～0.500的数据！"}, {{1498, "0.500"}}, 1498, false, nullptr},
    {"FC16, FC29, FC30, FC34, FC35 messages", "CIMSTCDMGFormView", 100, {{1499, "100.1"}}, ValidationAction::FocusLost,
     {"FC16的输入值超限，请输入0～100.0的数据！"}, {}, 1499, false, nullptr},
    {"FC29", "CIMSTCETLFormView", 100, {{1503, "3.001"}}, ValidationAction::FocusLost,
     {"FC29的输入值超限，请输入0～3.000的数据！"}, {}, 1503, false, nullptr},
    {"FC35", "CIMSTCRTLFormView", 100, {{2032, "-1"}}, ValidationAction::FocusLost, {"FC35的输入值超限，请输入0～300.0的数据！"},
     {}, 2032, false, nullptr},
    {"control mode: no focus-loss check", "CIMSCFormView", 100, {{2016, "0"}}, ValidationAction::FocusLost, {}, {{2016, "0"}},
     0, false, nullptr},
    {"control mode: F802 0 refused at Download, focus kept", "CIMSCFormView", 100, {{2016, "0"}}, ValidationAction::Download,
     {"F802的输入值超限，请输入1～1300的数据！"}, {{2016, "380"}}, 0, false, nullptr},
    {"control mode: first of two bad values reported", "CIMSCFormView", 100, {{2014, "0"}, {2016, "0"}},
     ValidationAction::Download, {"F801的输入值超限，请输入0.1～1000.0的数据！"}, {{2014, "15"}, {2016, "0"}}, 0, false,
     nullptr},
    {"control mode: F805 30001", "CIMSCFormView", 100, {{2020, "30001"}}, ValidationAction::Download,
     {"F805的输入值超限，请输入1～30000的数据！"}, {{2020, "1460"}}, 0, false, nullptr},
    {"control mode: F810 650.01 names 1.0～650.0", "CIMSCFormView", 100, {{2024, "650.01"}}, ValidationAction::Download,
     {"F810的输入值超限，请输入1.0～650.0的数据！"}, {{2024, "50"}}, 0, false, nullptr},
    {"control mode: F803 0.1", "CIMSCFormView", 100, {{2019, "0.1"}}, ValidationAction::Download,
     {"F803的输入值超限，请输入0.2～6553.5的数据！"}, {{2019, "30.3"}}, 0, false, nullptr},
    {"control mode: F802 not a whole number", "CIMSCFormView", 100, {{2016, "12.5"}}, ValidationAction::Download,
     {"F802的输入值超限，请输入1～1300的数据！"}, {{2016, "380"}}, 0, false, nullptr},
    // Values taken as typed are compared as typed: no tolerance lets a text
    // beyond a bound through (nor writes it as the bound).
    {"control mode: F801 1000.00004 beyond 1000.0", "CIMSCFormView", 100, {{2014, "1000.00004"}},
     ValidationAction::Download, {"F801的输入值超限，请输入0.1～1000.0的数据！"}, {{2014, "15"}}, 0, false,
     [](SettingPage&, comm::FakeDriveLink& d) { EXPECT_EQ(d.RequestCount(), 0u); }},
    {"control mode: F803 0.19996 below 0.2", "CIMSCFormView", 100, {{2019, "0.19996"}}, ValidationAction::Download,
     {"F803的输入值超限，请输入0.2～6553.5的数据！"}, {{2019, "30.3"}}, 0, false, nullptr},
    {"control mode: F810 650.000004 beyond 650.0", "CIMSCFormView", 100, {{2024, "650.000004"}},
     ValidationAction::Download, {"F810的输入值超限，请输入1.0～650.0的数据！"}, {{2024, "50"}}, 0, false, nullptr},
    {"control mode: F803 6553.5 and F810 650 at their bounds", "CIMSCFormView", 100, {{2019, "6553.5"}, {2024, "650"}},
     ValidationAction::Download, {"参数下载成功！"}, {{2019, "6553.5"}, {2024, "650"}}, 0, true, nullptr},
    // Acceleration and deceleration: time texts keep "-" until a value is taken.
    {"F114 0.04 refused, the text back to \"-\"", "CIBPDTFormView", 100, {{1639, "0.04"}}, ValidationAction::FocusLost,
     {"F114的输入值超限，请输入0.1～3000.0的数据！"}, {{1639, "-"}}, 1639, false, nullptr},
    {"F114 0.05 becomes 0.1 and its saved text", "CIBPDTFormView", 100, {{1639, "0.05"}}, ValidationAction::FocusLost, {},
     {{1639, "0.1"}, {1641, "-"}}, 0, true,
     [](SettingPage&, comm::FakeDriveLink&) { EXPECT_EQ(g_SavedPageTexts[100], "0.1"); }},
    {"F304 50.05 rounds to 50.1 and is refused", "CIBPDTFormView", 100, {{1630, "50.05"}}, ValidationAction::FocusLost,
     {"F304的输入值超限，请输入2.0～50.0的数据！"}, {{1630, "30.0"}}, 1630, false, nullptr},
    {"F305 50.04 becomes 50.0", "CIBPDTFormView", 100, {{32776, "50.04"}}, ValidationAction::FocusLost, {}, {{32776, "50.0"}},
     0, true, nullptr},
    // Start parameters: the chained bounds 0 <= F112 <= F113 <= F111 <= 650 and F140 <= ... <= F150 <= F118.
    {"F111 below F113", "CIBPSPFormView", 100, {{1560, "49.99"}}, ValidationAction::FocusLost,
     {"F111的输入值超限，请输入F113～650.0的数据！"}, {{1560, "50.00"}}, 1560, false, nullptr},
    {"F111 above 650", "CIBPSPFormView", 100, {{1560, "650.01"}}, ValidationAction::FocusLost,
     {"F111的输入值超限，请输入F113～650.0的数据！"}, {{1560, "50.00"}}, 1560, false, nullptr},
    {"F111 raised and F113 raised past the old F111 in one pass", "CIBPSPFormView", 100,
     {{1560, "60"}, {1644, "55"}}, ValidationAction::FocusLost, {}, {{1560, "60.00"}, {1644, "55.00"}}, 0, true, nullptr},
    {"F112 above F113", "CIBPSPFormView", 100, {{1629, "50.01"}}, ValidationAction::FocusLost,
     {"F112的输入值超限，请输入0.00～F113的数据！"}, {{1629, "0.50"}}, 1629, false, nullptr},
    {"F113 above F111", "CIBPSPFormView", 100, {{1644, "50.01"}}, ValidationAction::FocusLost,
     {"F113的输入值超限，请输入F112～F111的数据！"}, {{1644, "50.00"}}, 1644, false, nullptr},
    {"F144 above the stored F146 is refused though F146 is raised after it", "CIBPSPFormView", 100,
     {{2057, "25"}, {1600, "30"}}, ValidationAction::FocusLost, {"F144的输入值超限，请输入F142～F146的数据！"},
     {{2057, "10.00"}, {1600, "30"}}, 2057, false, nullptr},
    {"lowering the curve from F140 upward passes in one pass", "CIBPSPFormView", 100,
     {{1527, "0.5"}, {1521, "2"}, {2057, "3"}}, ValidationAction::FocusLost, {}, {{1527, "0.50"}, {1521, "2.00"}, {2057, "3.00"}},
     0, true, nullptr},
    {"F118 lowered below F150: F118 taken, F150 refused", "CIBPSPFormView", 100, {{1631, "35"}}, ValidationAction::FocusLost,
     {"F150的输入值超限，请输入F148～F118的数据！"}, {{1631, "35.00"}, {1529, "40.00"}}, 1529, false,
     [](SettingPage& p, comm::FakeDriveLink&) {
       // F118 is checked before F150 and stays stored although the pass ends refused. A refusal
       // stops the pass but does not undo what it has taken.
       EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V175), 35.0);
       // F150 still holds 40.00 against the new limit of 35.00, so validating again at Download
       // meets the same refusal.
       EXPECT_EQ(p.Download(Facts()), Outcome::Refused);  // until F150 <= F118
     }},
    {"F110: the Chinese message has a blank before 的", "CIBPSPFormView", 100, {{1646, "1000"}}, ValidationAction::FocusLost,
     {"F110的输入值超限，请输入0.0～999.9 的数据！"}, {{1646, "0.0"}}, 1646, false, nullptr},
    {"F615 0 refused", "CIBPSPFormView", 100, {{1648, "0"}}, ValidationAction::FocusLost, {"F615的输入值超限，请输入1～100的数据！"},
     {{1648, "20"}}, 1648, false, nullptr},
    {"F601 0.19 refused", "CIBPSPFormView", 100, {{1649, "0.19"}}, ValidationAction::FocusLost,
     {"F601的输入值超限，请输入0.20～50.00的数据！"}, {{1649, "1.00"}}, 1649, false, nullptr},
    {"F602 16 refused on 107", "CIBPSPFormView", 107, {{1650, "16"}}, ValidationAction::FocusLost,
     {"F602的输入值超限，请输入0～15的数据！"}, {{1650, "5"}}, 1650, false, nullptr},
    {"F603 251 refused on 100", "CIBPSPFormView", 100, {{2489, "251"}}, ValidationAction::FocusLost,
     {"F603的输入值超限，请输入0～250的数据！"}, {{2489, "100"}}, 2489, false, nullptr},
    {"F641 and F138 keep \"-\" while other entries are taken", "CIBPSPFormView", 100, {{2039, "30"}},
     ValidationAction::FocusLost, {}, {{2017, "-"}, {1621, "-"}, {2039, "30"}}, 0, true, nullptr},
    {"F138 21 refused, the text back to \"-\"", "CIBPSPFormView", 100, {{1621, "21"}}, ValidationAction::FocusLost,
     {"F138的输入值超限，请输入1～20的数据！"}, {{1621, "-"}}, 1621, false, nullptr},
    // Command and frequency sources.
    {"F124 below F112", "CICSFormView", 100, {{1683, "0.49"}}, ValidationAction::FocusLost,
     {"F124的输入值超限，请输入F112～F111的数据！"}, {{1683, "5.00"}}, 1683, false, nullptr},
    {"F124 equal to F111 taken", "CICSFormView", 100, {{1683, "50"}}, ValidationAction::FocusLost, {}, {{1683, "50.00"}}, 0,
     true, nullptr},
    {"F125 3000.1 refused, the text back to \"-\"", "CICSFormView", 100, {{1332, "3000.1"}}, ValidationAction::FocusLost,
     {"F125的输入值超限，请输入0.1～3000.0的数据！"}, {{1332, "-"}}, 1332, false, nullptr},
    {"F126 0 refused", "CICSFormView", 100, {{1333, "0"}}, ValidationAction::FocusLost,
     {"F126的输入值超限，请输入0.1～3000.0的数据！"}, {{1333, "-"}}, 1333, false, nullptr},
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one PageTest already provides.
class PagesValidationTest : public pagetest::PageTest, public ::testing::WithParamInterface<ValidationCase> {};

// Runs one row from a fresh project to the final checks. The results of FocusLost and Download are
// not looked at here; acceptance or refusal shows in the messages, the focus and the mark, and the
// tests of PagesEditTest check the returned values.
TEST_P(PagesValidationTest, MessagesTextsFocusAndMark) {
  const ValidationCase& c = GetParam();
  // Must come before Open, since the page takes its bounds, lists and labels from the model of the
  // project it is opened on.
  NewProject(c.model);
  drive_.SetUnknownReadsAsZero(true);
  auto page = Open(c.form);
  // No focus loss between the texts, so a row can test entries that bound each other, such as F111
  // raised to 60 together with F113 raised to 55.
  for (const auto& [id, text] : c.typed) page->SetText(id, U(text));
  if (c.action == ValidationAction::FocusLost) {
    page->FocusLost();
  } else {
    page->Download(Facts());
  }
  // Built as a whole list so that the comparison also fails on an extra message, a missing one or
  // a wrong order.
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  for (const auto& [id, text] : c.texts) {
    // The id is added to the failure text because a row can compare several edits.
    EXPECT_EQ(page->Text(id), U(text)) << id;
  }
  EXPECT_EQ(page->focus(), c.focus);
  EXPECT_EQ(g_ProjectModified.load(), c.modified ? 1 : 0);
  // Kept last: the F118 row's hook calls Download again, which would change the messages and
  // perhaps the focus checked above.
  if (c.after) c.after(*page, drive_);
}

// Test names may hold letters, digits and underscores, and the row names have blanks, colons and
// quotes, so the index is used: the first row runs as case0.
INSTANTIATE_TEST_SUITE_P(Pages, PagesValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const ::testing::TestParamInfo<ValidationCase>& i) { return "case" + std::to_string(i.index); });

// Fixture without a parameter, for tests that take a page through several steps or look at
// returned values, lists and labels.
class PagesEditTest : public pagetest::PageTest {};

// The same entry as the Chinese F818 row: 60 lies above F111, which is 50.00 in a new project. The
// language is set before the page opens and the message must follow it.
TEST_F(PagesEditTest, EnglishRangeMessage) {
  g_LanguageType = 1;
  auto page = Open("CIMSSRFormView");
  page->SetText(1487, "60");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts(), QStringList{"The Value of F818 is out of range,Data Range is :F817～F111!"});
}

// A selection is stored at once, without a focus loss, and the mark depends on whether the stored
// number changes, not on whether something was selected.
TEST_F(PagesEditTest, ListChangesMarkOnlyRealChangesAndUseTheFallback) {
  auto page = Open("CIMSPTPLFormView");
  page->Select(1469, 1);  // already 1
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // The fallback equals the stored 1, so nothing changes and the mark stays clear.
  page->Select(1469, -1);  // no selection: F724 falls back to 1
  EXPECT_EQ(project::GetInteger(project::FieldId::V5), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  page->Select(2000, 1);
  EXPECT_EQ(project::GetInteger(project::FieldId::V6), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // Cleared by hand so that the mark seen below can come from the next selection alone.
  g_ProjectModified = 0;
  // The stored value goes from 1 to the fallback 0, which is a real change and therefore marks the
  // project. The list itself must show the fallback too.
  page->Select(2000, 7);  // past the entries: F727 falls back to 0
  EXPECT_EQ(project::GetInteger(project::FieldId::V6), 0u);
  EXPECT_EQ(page->Selection(2000), 0);
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// A reserved entry keeps its place in the list, with its position as prefix, so the numbers of the
// entries after it do not shift.
TEST_F(PagesEditTest, ReservedEntriesByModelAndLanguage) {
  NewProject(101);
  g_LanguageType = 1;
  auto page = Open("CIMSTCETLFormView");
  // Position 4 would take row 8 of the language section. On model 101 that row is replaced by the
  // reserved text, and position 5 goes on with row 9.
  EXPECT_EQ(page->Items(1502),
            (QStringList{"IMSTCETL:4", "IMSTCETL:5", "IMSTCETL:6", "IMSTCETL:7", "4:Reserved", "IMSTCETL:9"}));
  // The open page keeps the model it was built for, so a new model or language needs a new project
  // and another Open.
  NewProject(104);
  g_LanguageType = 0;
  page = Open("CIMSTCTGFormView");
  EXPECT_EQ(page->Items(1493).at(3), "3:保留");
  EXPECT_EQ(page->Text(1114), "IMSTCTG:1");
  EXPECT_FALSE(page->Has(1117));
}

// Tells apart a control that the page lacks on a model, where Has is false, from one that exists
// but is hidden, where Has is true and Visible is false.
TEST_F(PagesEditTest, LabelsFollowTheModel) {
  NewProject(200);
  auto page = Open("CIMSSRFormView");
  EXPECT_EQ(page->Text(1114), "IMSSR:0");
  EXPECT_EQ(page->Text(1115), "IMSSR:7");
  EXPECT_EQ(page->Text(1118), "IMSSR:10");
  EXPECT_FALSE(page->Has(1119));
  NewProject(107);
  page = Open("CIMSPTOPFormView");
  EXPECT_FALSE(page->Has(1114));
  EXPECT_FALSE(page->Visible(2022));
  // 2022 is present though hidden on model 107, unlike 1114, which is absent there.
  EXPECT_TRUE(page->Has(2022));
  EXPECT_FALSE(page->Visible(1490));
  EXPECT_EQ(page->Text(1116), "IMSPTOP:3");
  // A language list with fewer rows than the page reads gives empty texts.
  langtext::AppLanguageList().Set({});
  // Opened again because the texts are taken from the language list when the page is made.
  page = Open("CIMSPTOPFormView");
  EXPECT_EQ(page->Text(1116), "");
  // The number of entries does not depend on the language rows: five remain even with an empty
  // list.
  EXPECT_EQ(page->Items(1476).size(), 5);
}

// Showing a message can itself make an edit lose focus. The presenter below imitates that by
// calling FocusLost while the first pass is still waiting for its message to return.
TEST_F(PagesEditTest, TheGuardDropsAValidationStartedByItsOwnMessage) {
  auto page = Open("CIMSPTZCDFormView");
  // Stands in for the message box and re-enters the page from inside Present.
  struct Reentering : msg::IMessagePresenter {
    // Not owned; it has to be set before a message can arrive, as Present uses it without a check.
    pages::SettingPage* page = nullptr;
    int nested = 0;
    int Present(const msg::Message&) override {
      // FocusLost returns an empty optional when the guard drops the call, so a value here means
      // that a nested pass really ran.
      if (page->FocusLost().has_value()) ++nested;
      return msg::kIdOk;
    }
  } presenter;
  presenter.page = page.get();
  msg::SetPresenter(&presenter);
  page->SetText(2012, "999");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  // Put back before the local presenter goes out of scope; otherwise later messages would go
  // through a dangling pointer.
  msg::SetPresenter(recorder_.get());
  EXPECT_EQ(presenter.nested, 0);
}

// Entries shown only with a stop mode, a source selection or a stage type.
TEST_F(PagesEditTest, StopAndFrequencySourceCheckTheirGroupsOnlyWhenShown) {
  auto stop = Open("CIBPSDPFormView");
  stop->SetText(1653, "0.194");
  EXPECT_EQ(stop->FocusLost(), Pass::Accepted);  // hidden: not checked
  // Shows the group without touching the text, so the same 0.194 that just passed is now refused:
  // it rounds to 0.19, below 0.20.
  stop->Select(1675, 2);
  EXPECT_TRUE(stop->Visible(1115));
  EXPECT_EQ(stop->FocusLost(), Pass::Refused);
  // Rounds half up to 0.20, exactly the lower bound, and is taken.
  stop->SetText(1653, "0.195");
  EXPECT_EQ(stop->FocusLost(), Pass::Accepted);
  EXPECT_EQ(stop->Text(1653), "0.20");
  stop->SetText(1672, "101");
  EXPECT_EQ(stop->FocusLost(), Pass::Refused);
  stop->Select(1675, 0);
  EXPECT_FALSE(stop->Visible(1121));
  // Model 107 limits F603 to 15, so 16 is just past the bound and the hint has to name the same
  // range.
  NewProject(107);
  stop = Open("CIBPSDPFormView");
  stop->Select(1675, 2);
  stop->SetText(1672, "16");
  EXPECT_EQ(stop->FocusLost(), Pass::Refused);
  EXPECT_EQ(stop->Hint(1672), "%（0～15）");
  NewProject(101);
  stop = Open("CIBPSDPFormView");
  EXPECT_EQ(stop->Items(1675).size(), 2);
  EXPECT_EQ(stop->Items(1676).size(), 4);
  // One text for each refusal above, in order: F601 at 0.194, F603 at 101 and F603 at 16 on model
  // 107. The accepted passes added none.
  EXPECT_EQ(Texts(), (QStringList{"F601的输入值超限，请输入0.20～50.00的数据！", "F603的输入值超限，请输入0～100的数据！",
                                  "F603的输入值超限，请输入0～15的数据！"}));

  NewProject(100);
  auto source = Open("CIFSFormView");
  // One past the upper bound of F206, yet accepted while the source selection keeps the edit
  // hidden.
  source->SetText(1691, "101");
  EXPECT_EQ(source->FocusLost(), Pass::Accepted);
  // Entry 8 shows the edit, and the 101 typed earlier is now checked and refused. The steps below
  // try -1 below the range and 100 on its upper bound.
  source->Select(1655, 8);
  EXPECT_TRUE(source->Visible(1123));
  EXPECT_EQ(source->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts().last(), U("F206的输入值超限，请输入0～100的数据！"));
  source->SetText(1691, "-1");
  EXPECT_EQ(source->FocusLost(), Pass::Refused);
  source->SetText(1691, "100");
  EXPECT_EQ(source->FocusLost(), Pass::Accepted);
  source->Select(1655, 0);
  EXPECT_FALSE(source->Visible(1691));
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// The lists of the basic-parameter, multi-step and source pages on every
// inverter model: how many entries, and which entries a model reserves.
TEST_F(PagesEditTest, ListEntriesOfEveryModel) {
  struct Entry {
    // Counted from 0, as QStringList::at does, so position 2 of a list of three is its last entry.
    int position;
    const char* text;
  };
  // Hides the ValidationCase of the table above inside this test. A row holds for each model it
  // names, and lists just the entries that tell the models apart.
  struct ValidationCase {
    const char* form;
    int id;
    std::vector<uint16_t> models;
    int count;
    std::vector<Entry> entries;
  };
  const std::vector<uint16_t> all = {100, 101, 102, 103, 104, 105, 106, 107, 200};
  const ValidationCase cases[] = {
      {"CIBPDTFormView", 1632, {100, 101, 102, 103, 104, 105, 106, 200}, 2, {}},  // F119
      {"CIBPDTFormView", 1632, {107}, 3, {{2, "2:0～目标频率"}}},
      {"CIBPSPFormView", 1483, {100, 101, 102, 103, 104, 105, 106, 200}, 5, {}},  // F137
      {"CIBPSPFormView", 1483, {107}, 3, {{2, "IBPSP:49"}}},
      {"CIBPSDPFormView", 1675, {100, 103, 104, 105, 106, 107, 200}, 3, {{2, "IBPSDP:10"}}},  // F209
      {"CIBPSDPFormView", 1675, {101, 102}, 2, {{1, "IBPSDP:9"}}},
      {"CIBPSDPFormView", 1676, all, 4, {{3, "IBPSDP:14"}}},  // F600
      {"CICSFormView", 1677, {100, 103, 104, 107}, 5, {{4, "ICS:26"}}},  // F202
      {"CICSFormView", 1677, {101, 102, 105, 106, 200}, 3, {{2, "ICS:24"}}},
      {"CIFSFormView", 1655, {100, 103, 105, 106, 107, 200}, 9, {{7, "IFS:16"}, {8, "8:Y*(F111+X)/F111"}}},  // F207
      {"CIFSFormView", 1655, {101, 102, 104}, 7, {{6, "IFS:15"}}},
      // F203: 2 reserved on 107, 3 on 101, 102, 107, 6 on 103, 104, 107.
      {"CIFSFormView", 1688, {100, 105, 106, 200}, 11, {{2, "IFS:19"}, {3, "IFS:20"}, {6, "IFS:23"}}},
      {"CIFSFormView", 1688, {101, 102}, 11, {{2, "IFS:19"}, {3, "3:保留"}, {6, "IFS:23"}}},
      {"CIFSFormView", 1688, {103, 104}, 11, {{2, "IFS:19"}, {3, "IFS:20"}, {6, "6:保留"}}},
      {"CIFSFormView", 1688, {107}, 11, {{2, "2:保留"}, {3, "3:保留"}, {6, "6:保留"}}},
      // F204: 2 and 6 reserved on 107, 3 on 101, 102, 107.
      {"CIFSFormView", 1689, {100, 103, 104, 105, 106, 200}, 7, {{2, "IFS:30"}, {3, "IFS:31"}, {6, "IFS:34"}}},
      {"CIFSFormView", 1689, {101, 102}, 7, {{2, "IFS:30"}, {3, "3:保留"}, {6, "IFS:34"}}},
      {"CIFSFormView", 1689, {107}, 7, {{2, "2:保留"}, {3, "3:保留"}, {6, "6:保留"}}},
      // The multi-step page's F203 reserves as the frequency source's.
      {"CIMSFormView", 1701, {100, 105, 106, 200}, 11, {{2, "IMS:25"}, {3, "IMS:26"}, {6, "IMS:29"}}},
      {"CIMSFormView", 1701, {101, 102}, 11, {{3, "3:保留"}, {6, "IMS:29"}}},
      {"CIMSFormView", 1701, {103, 104}, 11, {{3, "IMS:26"}, {6, "6:保留"}}},
      {"CIMSFormView", 1701, {107}, 11, {{2, "2:保留"}, {3, "3:保留"}, {6, "6:保留"}}},
  };
  for (const ValidationCase& c : cases) {
    for (uint16_t model : c.models) {
      // Names form, list and model, since one row covers several models and the line number alone
      // would not say which one failed.
      SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.id) + " model " + std::to_string(model));
      NewProject(model);
      auto page = Open(c.form);
      const QStringList items = page->Items(c.id);
      // ASSERT rather than EXPECT, because at() below must not be called with a position past the
      // end of a shorter list. A wrong count therefore ends the whole test.
      ASSERT_EQ(items.size(), c.count);
      for (const Entry& e : c.entries) EXPECT_EQ(items.at(e.position), U(e.text)) << e.position;
    }
  }
  // Opening these pages on the listed models must not show a message.
  EXPECT_TRUE(Texts().isEmpty());
}

// The multi-step page: stages shown by the stage type and the quantity,
// the automatic cycle, and each quantity's range and message.
TEST_F(PagesEditTest, MultiStepStagesAndTheirRanges) {
  auto page = Open("CIMSFormView");
  // Edit ids of stages 1 to 15, with their labels in the same order below. The ids are not
  // consecutive, so they have to be listed.
  const int stage[15] = {1693, 1767, 1695, 1771, 1706, 2061, 1708, 2063, 1710, 2065, 1712, 2067, 1714, 2069, 1716};
  const int label[15] = {1122, 1123, 1124, 1125, 1126, 1127, 1129, 1130, 1131, 1132, 1561, 1562, 1563, 1564, 1565};
  // Counts the visible stages and checks on the way that an edit and its label are shown or hidden
  // together. It captures page by reference and so keeps working after the page is opened again
  // further down.
  auto shownStages = [&] {
    int n = 0;
    for (int k = 0; k < 15; ++k) {
      EXPECT_EQ(page->Visible(stage[k]), page->Visible(label[k])) << k;
      n += page->Visible(stage[k]) ? 1 : 0;
    }
    return n;
  };
  const struct {
    int type;
    // Indexed by quantity minus 1. With type 1 the quantities 1 to 4 have fifteen stages, and 5
    // and 6 have eight.
    int counts[6];
    bool cycle;
  } types[] = {{0, {3, 3, 3, 3, 3, 3}, false}, {1, {15, 15, 15, 15, 8, 8}, false}, {2, {8, 8, 8, 8, 8, 8}, true}};
  for (const auto& t : types) {
    page->Select(1702, t.type);
    for (int q = 1; q <= 6; ++q) {
      page->SetView(q);
      EXPECT_EQ(shownStages(), t.counts[q - 1]) << "type " << t.type << " quantity " << q;
    }
    // The automatic cycle's whole group: frame, title, captions, values.
    for (int id : {1566, 1118, 1119, 1120, 1121, 1703, 1765, 1686}) EXPECT_EQ(page->Visible(id), t.cycle) << id;
  }
  // Stored before the page is opened again, because the stage type is read from the project at
  // that point. The stored 7 must show as selection 1.
  project::SetInteger(project::FieldId::V214, 7);  // a drive's 7 counts as fifteen stages
  page = Open("CIMSFormView");
  EXPECT_EQ(page->Selection(1702), 1);
  EXPECT_EQ(shownStages(), 15);
  // Leaves eight stages and the automatic cycle shown for the entries below, which need 1703 and
  // 1765 visible and stage 15, edit 1716, hidden.
  page->Select(1702, 2);

  struct Entry {
    int view;
    int id;
    const char* text;
    const char* message;  // nullptr: taken
    const char* shown;
  };
  // The rows run in order on one page and build on each other. 3000.1 in 1695 falls back to the
  // 0.1 taken just before, and 1703 keeps 7 until 8.4 rounds to 8, while 8.5 would become 9. For
  // the direction 0.96 is taken as 1, but 0.5 is near neither value and is refused.
  const Entry entries[] = {
      {1, 1693, "0.5", nullptr, "0.50"},  // F112 itself
      {1, 1693, "0.49", "第1段的输入值超限，请输入F112～F111的数据！", "0.50"},
      {1, 1716, "50", nullptr, "50"},  // hidden with eight stages: not checked, kept as typed
      {1, 1767, "50.01", "第2段的输入值超限，请输入F112～F111的数据！", "10.00"},
      {2, 1695, "0.04", "第3段的输入值超限，请输入0.1～3000的数据！", "-"},
      {2, 1695, "0.05", nullptr, "0.1"},
      {2, 1695, "3000.1", "第3段的输入值超限，请输入0.1～3000的数据！", "0.1"},
      {3, 1693, "3000", nullptr, "3000.0"},
      {4, 1771, "0.5", "第4段的输入值超限，请输入0、1的数据！", "0"},
      {4, 1771, "0.96", nullptr, "1"},
      {5, 1706, "0", "第5段的输入值超限，请输入0.1～3000的数据！", "1.0"},
      {6, 1706, "0", nullptr, "0.0"},
      {6, 1706, "3000.1", "第5段的输入值超限，请输入0～3000的数据！", "0.0"},
      {1, 1703, "1", "F501的输入值超限，请输入2～8的数据！", "7"},
      {1, 1703, "9", "F501的输入值超限，请输入2～8的数据！", "7"},
      {1, 1703, "8.5", "F501的输入值超限，请输入2～8的数据！", "7"},
      {1, 1703, "8.4", nullptr, "8"},
      {1, 1765, "10000", "F502的输入值超限，请输入0～9999的数据！", "0"},
      {1, 1765, "0", nullptr, "0"},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(std::string(e.text) + " in " + std::to_string(e.id));
    // The same edit serves a different quantity in each view, with its own range and message, so
    // the view has to be chosen before the text is entered.
    page->SetView(e.view);
    // Leaves the recorder with the messages of this entry alone.
    recorder_->Clear();
    page->SetText(e.id, U(e.text));
    EXPECT_EQ(page->FocusLost(), e.message ? Pass::Refused : Pass::Accepted);
    EXPECT_EQ(Texts(), e.message ? QStringList{U(e.message)} : QStringList{});
    EXPECT_EQ(page->Text(e.id), U(e.shown));
  }
  // The saved texts run by quantity and then by stage: from slot 50 for quantity 2, stage 3 is
  // slot 52, and stage 1 of quantity 3 comes fifteen slots later at 65. Slot 53 belongs to stage 4
  // of quantity 2, which was not entered and keeps \"-\".
  EXPECT_EQ(g_SavedPageTexts[52], "0.1");
  EXPECT_EQ(g_SavedPageTexts[53], "-");
  EXPECT_EQ(g_SavedPageTexts[65], "3000.0");
  EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V266), 1.0);  // direction of stage 4
  // Re-entering a stage's value marks nothing.
  g_ProjectModified = 0;
  // The last entries used view 1, where 1771 is a frequency; view 4 makes it the direction again,
  // which is already 1.
  page->SetView(4);
  page->SetText(1771, "1");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

// The stage frequencies are bounded by the drive's F111 and F112, read when
// the page opens on a connected drive; a failed read leaves the stored ones.
TEST_F(PagesEditTest, MultiStepReadsTheFrequencyLimitsWhenItOpens) {
  // Two registers in hundredths from 0x010B: F111 as 6000, which is 60.00, and F112 as 200, which
  // is 2.00.
  drive_.SetRegisters(0x010B, {6000, 200});
  auto page = Open("CIMSFormView");
  // Default facts stand for a drive that is not connected: Prepare still reports Done but sends no
  // request.
  pages::LockFacts off;
  EXPECT_EQ(page->Prepare(off), pages::Outcome::Done);
  EXPECT_EQ(drive_.RequestCount(), 0u);
  EXPECT_EQ(page->Prepare(Facts()), pages::Outcome::Done);
  // Both limits come from a single read of two registers, and the earlier call without a
  // connection has added nothing.
  EXPECT_EQ(drive_.Requests(), (std::vector<pagetest::Request>{pagetest::Read(0x010B, 2)}));
  EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V172), 60.0);
  EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V173), 2.0);
  // The hint follows the limits just read, so the user sees the same range that the stage check
  // uses.
  EXPECT_EQ(page->Hint(1693), "Hz（2.00～60.00）");
  EXPECT_EQ(Texts(), QStringList{});
  drive_.ExceptionNext(2);
  EXPECT_EQ(page->Prepare(Facts()), pages::Outcome::Failed);
  EXPECT_EQ(Texts(), QStringList{});  // an exception reply to a read shows nothing; the page adds nothing
  // The failed read must not overwrite F111: it keeps the 60.0 from the read before.
  EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V172), 60.0);
}

}  // namespace
