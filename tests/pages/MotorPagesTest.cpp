// The motor pages over the fake drive: the power class that picks the
// internal rows, FE00's two nibbles on both pages that hold them, the write
// plans by model and control mode, the encoder and pressure-PID entries
// and their round trips, and failures.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace {

using comm::LinkStatus;
using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::Pass;
using pages::SettingPage;
using project::FieldId;

// The texts a page is expected to report. Tests pass them through U() and compare them whole with
// Texts(), so a changed character or punctuation mark fails the comparison.
const char* kMotorDown = "参数下载成功！";
const char* kMotorDash = "输入值不能为-!";
const char* kMotorComm = "通讯错误，请检查！";
const char* kMotorEnabled = "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！";

// Control ids of one motor page.
struct MotorIds {
  const char* form;
  // The order of these members is the order of the positional values in kM1 and kM2. A member
  // moved or inserted here shifts the ids after it without a compile error.
  int control, measure, power, voltage, current, speed, frequency;
  int statorR, rotorR, leakageL, mutualL, noLoadI;
};
const MotorIds kM1{"CISMMPFormView1", 1617, 2011, 1509, 1519, 2035, 1511, 2053, 1618, 1619, 2051, 2056, 2055};
const MotorIds kM2{"CISMMPFormView2", 2060, 1709, 2064, 1707, 1711, 2066, 2062, 1713, 2070, 2068, 1717, 1715};

// The nine saved texts typed (low power class units).
void TypeNameplate(SettingPage& p, const MotorIds& m) {
  // The plans expect these texts as scaled integers: 7.5 goes out as 75, 30.3 as 303, 1.234 as
  // 1234, 2.5 as 2500, 3.21 as 321, 150.5 as 1505 and 10 as 100. The frequency is not typed, so
  // the 5000 in the plans is the value the page already holds.
  p.SetText(m.power, "7.5");
  p.SetText(m.voltage, "380");
  p.SetText(m.current, "30.3");
  p.SetText(m.speed, "1460");
  p.SetText(m.statorR, "1.234");
  p.SetText(m.rotorR, "2.5");
  p.SetText(m.leakageL, "3.21");
  p.SetText(m.mutualL, "150.5");
  p.SetText(m.noLoadI, "10");
}

// One download: the state to set up and the complete list of requests expected from it, compared
// in order. A correct set of writes in another sequence still fails.
struct MotorPlanCase {
  const char* name;
  const MotorIds* ids;
  uint16_t model;
  int controlIndex;  // -1: as the new project holds it
  int selection;     // motor selection (FE00 low nibble); -1: as it is
  std::vector<Request> requests;
};

void PrintTo(const MotorPlanCase& c, std::ostream* os) { *os << c.name; }

// The low byte of an address is the decimal parameter number in hex: F810 is 0x080A, F844 is
// 0x082C, FE11 is 0x0E0B. In the motor 2 rows the first word of the block joins two nibbles:
// control index 4 goes as 6 in the high one and selection 1 in the low one, giving 0x61. Index 3
// with selection 5 gives 0x35.
const MotorPlanCase kMotorPlans[] = {
    {"motor 1, V/F: F800-F803 as a block, eight single writes with F844", &kM1, 100, -1, -1,
     {Block(0x0800, {0, 75, 380, 303}), Write(0x0106, 2), Write(0x0805, 1460), Write(0x080A, 5000), Write(0x0806, 1234),
      Write(0x0807, 2500), Write(0x0808, 321), Write(0x0809, 1505), Write(0x082C, 100)}},
    {"motor 1, PMSM: index 4 goes as 6, seven single writes, the synchronous data", &kM1, 100, 4, -1,
     {Block(0x0800, {0, 75, 380, 303}), Write(0x0106, 6), Write(0x0805, 1460), Write(0x080A, 5000), Write(0x0846, 1000),
      Write(0x0847, 500), Write(0x0848, 700), Write(0x0849, 500)}},
    {"motor 1 on 101: the low class always, the reserved entry 1 kept as 1", &kM1, 101, 1, -1,
     {Block(0x0800, {0, 75, 380, 303}), Write(0x0106, 1), Write(0x0805, 1460), Write(0x080A, 5000), Write(0x0806, 1234),
      Write(0x0807, 2500), Write(0x0808, 321), Write(0x0809, 1505), Write(0x082C, 100)}},
    {"motor 1 on 107: the five nameplate registers alone", &kM1, 107, -1, -1,
     {Write(0x0801, 75), Write(0x0802, 380), Write(0x0803, 303), Write(0x0805, 1460), Write(0x080A, 5000)}},
    {"motor 2, PMSM with motor selection 1: FE00 0x0061", &kM2, 100, 4, 1,
     {Block(0x0E00, {0x61, 75, 380, 303}), Write(0x0800, 0), Write(0x0E05, 1460), Write(0x0E0A, 5000),
      Write(0x0E46, 1000), Write(0x0E47, 500), Write(0x0E48, 700), Write(0x0E49, 500)}},
    {"motor 2, V/F with selection 0: FE00 0x0020 and FE11", &kM2, 100, -1, -1,
     {Block(0x0E00, {0x20, 75, 380, 303}), Write(0x0800, 0), Write(0x0E05, 1460), Write(0x0E0A, 5000),
      Write(0x0E06, 1234), Write(0x0E07, 2500), Write(0x0E08, 321), Write(0x0E09, 1505), Write(0x0E0B, 100)}},
    {"motor 2 keeps a selection of 5 read from the drive", &kM2, 100, 3, 5,
     {Block(0x0E00, {0x35, 75, 380, 303}), Write(0x0800, 0), Write(0x0E05, 1460), Write(0x0E0A, 5000),
      Write(0x0E06, 1234), Write(0x0E07, 2500), Write(0x0E08, 321), Write(0x0E09, 1505), Write(0x0E0B, 100)}},
};

class MotorPlanTest : public pagetest::PageTest, public ::testing::WithParamInterface<MotorPlanCase> {};

TEST_P(MotorPlanTest, WritesByModelAndControlMode) {
  const MotorPlanCase& c = GetParam();
  NewProject(c.model);
  // The selection goes into the project before the page opens, because the motor 2 page has no
  // control set for it here; it reaches FE00 only through this field.
  if (c.selection >= 0) project::SetInteger(FieldId::V201, static_cast<uint64_t>(c.selection));
  auto page = Open(c.ids->form);
  TypeNameplate(*page, *c.ids);
  if (c.controlIndex >= 0) page->Select(c.ids->control, c.controlIndex);
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // Requests() is also printed by Describe on failure, since a mismatch in a long plan is hard to
  // place from the comparison alone.
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  EXPECT_EQ(Texts(), QStringList{U(kMotorDown)});
  // What was written is what the page shows.
  EXPECT_EQ(page->Text(c.ids->power), "7.5");
  // The saved texts of a motor are nine consecutive slots in the order TypeNameplate fills them.
  // Motor 1 starts at 28, so its stator resistance is 32 and its no-load current 36; motor 2
  // follows at 37.
  EXPECT_EQ(g_SavedPageTexts[c.ids == &kM1 ? 28 : 37], "7.5");
}

// Cases are named by index because the name texts hold spaces and punctuation, which GoogleTest
// does not accept in test names. PrintTo supplies the readable text in the output.
INSTANTIATE_TEST_SUITE_P(Motor, MotorPlanTest, ::testing::ValuesIn(kMotorPlans),
                         [](const ::testing::TestParamInfo<MotorPlanCase>& i) { return "case" + std::to_string(i.index); });

// The power class: which rows the four internal fields take, by model and
// the drive's rating, for display, hint, message, upload and download.
struct PowerClassCase {
  uint16_t model;
  double rating;
  bool low;
};
void PrintTo(const PowerClassCase& c, std::ostream* os) { *os << c.model << " at " << c.rating << " kW"; }

// For model 100 the rating decides, and 15.0 itself still belongs to the low class while 15.1 does
// not. Model 101 is low even at 30 kW, and 102 and 103 are high, 102 even at 1 kW.
const PowerClassCase kPowerClasses[] = {
    {100, 1.0, true}, {100, 15.0, true}, {100, 15.1, false}, {101, 30.0, true},
    {102, 1.0, false}, {102, 15.0, false}, {103, 16.0, false},
};

class MotorPowerClassTest : public pagetest::PageTest, public ::testing::WithParamInterface<PowerClassCase> {};

TEST_P(MotorPowerClassTest, UnitsFormatsRangesAndScales) {
  const PowerClassCase& c = GetParam();
  NewProject(c.model);
  g_DriveRatedPower = c.rating;
  // Registers not set below then read as zero instead of failing. This includes F106, which the
  // upload also reads.
  drive_.SetUnknownReadsAsZero(true);
  // F806 1234, F807 5, F808 1234, F809 1234 in the drive.
  drive_.SetRegisters(0x0800, {0, 75, 380, 303, 4, 1460, 1234, 5, 1234, 1234, 5000});
  drive_.SetRegister(0x082C, 100);
  auto page = Open("CISMMPFormView1");
  // Before any upload the value is still a dash, yet the hints already follow the class, so they
  // depend on the model and rating and not on drive data.
  EXPECT_EQ(page->Text(1618), "-");
  EXPECT_EQ(page->Hint(1618), c.low ? U("ohm （0.001～65.53）") : U("m ohm （0.1～6553）"));
  EXPECT_EQ(page->Hint(2051), c.low ? U("mH （0.01～655.3）") : U("mH （0.001～65.53）"));
  EXPECT_EQ(page->Hint(2056), c.low ? U("mH （0.1～6553）") : U("mH （0.01～655.3）"));

  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  // The raw count is the same in both classes and only the decimal places and unit differ: 1234 is
  // 1.234 ohm with three places or 123.4 m ohm with one. The inductances go the other way and gain
  // a decimal place in the high class.
  EXPECT_EQ(page->Text(1618), c.low ? "1.234" : "123.4");
  EXPECT_EQ(page->Text(1619), c.low ? "0.005" : "0.5");
  EXPECT_EQ(page->Text(2051), c.low ? "12.34" : "1.234");
  EXPECT_EQ(page->Text(2056), c.low ? "123.4" : "12.34");

  // 7000 lies above both upper bounds: the message names the class's.
  page->SetText(1619, "7000");
  // A refused entry is replaced by the last accepted text, here the uploaded raw 5, shown as 0.005
  // or 0.5.
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts().last(), c.low ? U("F807的输入值超限，请输入0.001～65.53的数据！")
                                  : U("F807的输入值超限，请输入0.1～6553的数据！"));
  EXPECT_EQ(page->Text(1619), c.low ? "0.005" : "0.5");
  // The upper bound itself is accepted. Both bounds scale to 65530, 65.53 times 1000 or 6553 times
  // 10, which still fits a 16-bit register.
  page->SetText(1619, c.low ? "65.53" : "6553");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);

  drive_.ClearRequests();
  ASSERT_EQ(page->Download(Facts()), Outcome::Done);
  const std::vector<Request> r = Requests();
  // The fixed indexes below need at least eight requests. Index 0 is the F800 block and 1 to 3 are
  // F106, F805 and F810, so F806 is at index 4.
  ASSERT_GE(r.size(), 8u);
  // F806-F809 are single writes 5-8, each at its class's scale.
  EXPECT_EQ(r[4], Write(0x0806, 1234));
  EXPECT_EQ(r[5], Write(0x0807, 65530));  // 65.53 ohm or 6553 m ohm
  EXPECT_EQ(r[6], Write(0x0808, 1234));
  EXPECT_EQ(r[7], Write(0x0809, 1234));
}

INSTANTIATE_TEST_SUITE_P(Motor, MotorPowerClassTest, ::testing::ValuesIn(kPowerClasses),
                         [](const ::testing::TestParamInfo<PowerClassCase>& i) { return "case" + std::to_string(i.index); });

class MotorPageTest : public pagetest::PageTest {};

TEST_F(MotorPageTest, ARatingChangedWhileOpenShowsTheValuesInTheNewClass) {
  g_DriveRatedPower = 1.0;
  auto page = Open("CISMMPFormView1");
  TypeNameplate(*page, kM1);
  // The focus loss commits the typed texts under the low class, so the rating change below acts on
  // accepted values.
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  EXPECT_EQ(page->Text(1618), "1.234");
  g_DriveRatedPower = 22.0;  // a Device Connect to a larger drive
  // FollowRules reports whether it changed anything: true on the first call after the rating
  // moved, false on the second because the page already matches.
  EXPECT_TRUE(page->FollowRules());
  EXPECT_FALSE(page->FollowRules());
  // The number is reformatted to the new class's decimals and not converted between units: 1.234
  // becomes 1.2, and the saved text follows. The download then scales it by 10 to the raw value
  // 12.
  EXPECT_EQ(page->Text(1618), "1.2");
  EXPECT_EQ(g_SavedPageTexts[32], "1.2");
  EXPECT_EQ(page->Hint(1618), U("m ohm （0.1～6553）"));
  ASSERT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests().at(4), Write(0x0806, 12));
  // A plan takes the rules first: back in the low class the page shows and
  // writes the value as ohm.
  g_DriveRatedPower = 15.0;
  drive_.ClearRequests();
  // FollowRules is not called here, so the download itself has to apply the rating. The decimals
  // dropped earlier do not return: 1.2 becomes 1.200 and goes out as 1200.
  ASSERT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(page->Text(1618), "1.200");
  EXPECT_EQ(Requests().at(4), Write(0x0806, 1200));
}

TEST_F(MotorPageTest, NoLoadCurrentIsBoundedByTheRatedCurrentOfTheSamePass) {
  auto page = Open("CISMMPFormView2");
  TypeNameplate(*page, kM2);
  // This replaces the typed 30.3 before any focus loss, so the only accepted current so far is the
  // new project's dash. The limit for FE11 must therefore come from the text entered in this same
  // pass; 12.0 equals it and is allowed.
  page->SetText(1711, "12.0");
  page->SetText(1715, "12.0");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  // One step above the rated current of 12.0 is refused, and the field returns to 12.0. The
  // message and the hint name FE03 as the limit rather than its present value.
  page->SetText(1715, "12.1");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts().last(), U("FE11的输入值超限，请输入0.1～FE03的数据！"));
  EXPECT_EQ(page->Text(1715), "12.0");
  EXPECT_EQ(page->Hint(1715), U("A （0.1～FE03）"));
  // Frequency bounds as the page words them.
  page->SetText(2062, "650.01");
  EXPECT_EQ(page->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts().last(), U("FE10的输入值超限，请输入1.00～650.00的数据！"));
  // A whole number within range is accepted and rewritten with two decimals.
  page->SetText(2062, "650");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  EXPECT_EQ(page->Text(2062), "650.00");
}

TEST_F(MotorPageTest, ControlModeShowsOneInternalGroupAndKeepsAnUnknownMode) {
  drive_.SetUnknownReadsAsZero(true);
  // The drive's 6 is the fifth list entry, index 4, the reverse of the download's mapping of index
  // 4 to 6.
  drive_.SetRegister(0x0106, 6);
  auto page = Open("CISMMPFormView1");
  EXPECT_TRUE(page->Visible(1618));
  EXPECT_FALSE(page->Visible(1525));
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(page->Selection(1617), 4);
  EXPECT_FALSE(page->Visible(1618));
  EXPECT_FALSE(page->Visible(1123));
  EXPECT_TRUE(page->Visible(1525));
  EXPECT_TRUE(page->Visible(1561));
  // 5 has no list entry of its own. The project field keeps the 5 so the drive's value is not
  // lost, while the list falls back to index 2 and the page shows the group with 1618 again.
  drive_.SetRegister(0x0106, 5);
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(project::GetInteger(FieldId::V103), 5u);
  EXPECT_EQ(page->Selection(1617), 2);
  EXPECT_TRUE(page->Visible(1618));
  // Every saved text was filled by the upload; the project is not marked.
  EXPECT_EQ(g_SavedPageTexts[36], "0.0");
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(MotorPageTest, ReservedEntryOnModels101To104) {
  for (uint16_t model : {101, 104, 100}) {
    NewProject(model);
    auto page = Open("CISMMPFormView1");
    EXPECT_EQ(page->Items(1617).at(1), model == 100 ? QString("ISMMP1:20") : U("1:保留")) << model;
    EXPECT_EQ(page->Items(1617).at(4), QString("ISMMP1:23"));
    // The page is opened again after the language changes, and the new list is read from that
    // page. The language goes back to 0 before the next model, whose first check expects the
    // Chinese text.
    g_LanguageType = 1;
    page = Open("CISMMPFormView1");
    EXPECT_EQ(page->Items(1617).at(1), model == 100 ? QString("ISMMP1:20") : QString("1:Reserved"));
    g_LanguageType = 0;
  }
}

TEST_F(MotorPageTest, Model107ShowsTheReducedPageAndRefusesUnseenNameplateData) {
  NewProject(107);
  auto page = Open("CISMMPFormView1");
  EXPECT_FALSE(page->Enabled(1617));
  EXPECT_FALSE(page->Visible(2011));
  EXPECT_FALSE(page->Visible(1121));
  EXPECT_FALSE(page->Visible(1618));
  EXPECT_FALSE(page->Visible(1525));
  // This control does not exist on the page at all, unlike the ones above, which exist but are
  // hidden or disabled.
  EXPECT_FALSE(page->Has(1122));
  // A new project's "-" is no value to write.
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U(kMotorDash)});
  EXPECT_TRUE(Requests().empty());
  drive_.SetUnknownReadsAsZero(true);
  drive_.SetRegisters(0x0800, {2, 110, 400, 251, 4, 2900, 1, 2, 3, 4, 5000});
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  // The upload reads F106 and the full block of eleven registers from F800, although the download
  // for this model writes only five of them.
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0106), Read(0x0800, 11)}));
  EXPECT_EQ(page->Text(1509), "11.0");
  // The field takes the block's first word, F800, which is 2 here.
  EXPECT_EQ(project::GetInteger(FieldId::V104), 2u);
}

TEST_F(MotorPageTest, UploadThatFailsHalfWayCommitsNothing) {
  drive_.SetRegister(0x0106, 6);  // the block after it is refused by the drive
  auto page = Open("CISMMPFormView1");
  EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
  EXPECT_EQ(Texts(), QStringList{U(kMotorComm)});
  // F106 was read successfully as 6, but the project still holds 2. Values are stored only after
  // every read has succeeded, so a partial upload cannot mix drive and project data.
  EXPECT_EQ(project::GetInteger(FieldId::V103), 2u);
  EXPECT_EQ(page->Selection(1617), 2);
  EXPECT_EQ(page->Text(1509), "-");
}

struct MotorFailCase {
  const char* name;
  uint16_t refused;  // register whose write the drive refuses
  int runState;      // 0x1005; -1 unreadable
  // The requests left once those at the refused address are removed, so the refused write itself
  // is not listed in a row.
  std::vector<Request> requests;
  std::vector<const char*> messages;
};
void PrintTo(const MotorFailCase& c, std::ostream* os) { *os << c.name; }

// After a failed write the download reads 0x1005 to choose its message. The nonzero states 1 and 2
// give the text about stopping the drive first, and 0 gives the plain communication error. The
// last row shows that earlier writes are not undone and the rest of the plan is dropped.
const MotorFailCase kMotorFails[] = {
    {"block refused, drive running", 0x0800, 1, {Read(0x1005)}, {kMotorEnabled}},
    {"block refused, drive stopped", 0x0800, 0, {Read(0x1005)}, {kMotorComm}},
    {"F805 refused: the writes before it stay, nothing after", 0x0805, 2,
     {Block(0x0800, {0, 75, 380, 303}), Write(0x0106, 2), Read(0x1005)}, {kMotorEnabled}},
};

class MotorFailTest : public pagetest::PageTest, public ::testing::WithParamInterface<MotorFailCase> {};

TEST_P(MotorFailTest, StopToChangeCheckAfterAFailedWrite) {
  const MotorFailCase& c = GetParam();
  drive_.SetRegister(0x1005, static_cast<uint16_t>(c.runState));
  drive_.RefuseWrites(c.refused, 4);
  auto page = Open("CISMMPFormView1");
  TypeNameplate(*page, kM1);
  EXPECT_NE(page->Download(Facts()), Outcome::Done);
  // A refused block write reaches the drive's log only as the refused request.
  std::vector<Request> seen = Requests();
  // The block starts at 0x0800, so this filter removes a refused block as well as a refused single
  // write.
  std::erase_if(seen, [&](const Request& r) { return r.address == c.refused; });
  EXPECT_EQ(seen, c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  // Only the end of the message list is compared, so other reports may come before the expected
  // one.
  EXPECT_EQ(Texts().mid(Texts().size() - expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Motor, MotorFailTest, ::testing::ValuesIn(kMotorFails),
                         [](const ::testing::TestParamInfo<MotorFailCase>& i) { return "case" + std::to_string(i.index); });

// FE00 from both pages: each upload takes both nibbles, each download
// writes both.
TEST_F(MotorPageTest, Fe00BothNibblesOnBothPages) {
  drive_.SetUnknownReadsAsZero(true);
  // High nibble 6 is list index 4 on the motor 2 page, and low nibble 1 goes to the selection
  // field.
  drive_.SetRegister(0x0E00, 0x0061);
  auto motor2 = Open("CISMMPFormView2");
  ASSERT_EQ(motor2->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(motor2->Selection(2060), 4);
  EXPECT_EQ(project::GetInteger(FieldId::V201), 1u);

  drive_.SetRegister(0x0E00, 0x0025);
  auto selection = Open("CISMSFormView");
  ASSERT_EQ(selection->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(project::GetInteger(FieldId::V201), 5u);
  EXPECT_EQ(project::GetInteger(FieldId::V128), 2u);
  // The drive's selection of 5 is kept in the project, but this list has only three entries and
  // shows the first.
  EXPECT_EQ(selection->Selection(1680), 0);
  drive_.ClearRequests();
  ASSERT_EQ(selection->Download(Facts()), Outcome::Done);
  // This page writes the entry it shows, so the low nibble becomes 0 and the 5 is not sent back.
  // The motor 2 page, which has no such list, keeps the 5. The high nibble stays 2.
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0E00, 0x0020)}));

  // The control mode is changed in the project, not on a page, to show that this page takes the
  // high nibble from there. Index 4 goes as 6 and entry 2 as 2, giving 0x0062.
  project::SetInteger(FieldId::V128, 4);
  selection = Open("CISMSFormView");
  selection->Select(1680, 2);
  drive_.ClearRequests();
  ASSERT_EQ(selection->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0E00, 0x0062)}));
  EXPECT_EQ(selection->Picture(2284), "Skin/Inverter/ISM1_CH.bmp");
  EXPECT_EQ(selection->Items(1680), (QStringList{"ISM:2", "ISM:3", "ISM:4"}));
}

// --- encoders ---

struct EncoderEntryCase {
  const char* text;
  bool accepted;
  const char* shown;  // after the focus loss
};
// 1000 is the value of a new project, so a refused entry goes back to it. An empty text also
// brings it back but counts as accepted, and leading zeros are dropped, so 0042 becomes 42.
const EncoderEntryCase kEncoderEntries[] = {
    {"1", true, "1"},      {"9999", true, "9999"}, {"0", false, "1000"}, {"10000", false, "1000"},
    {"-5", false, "1000"}, {"abc", false, "1000"}, {"0042", true, "42"}, {"", true, "1000"},
};

TEST_F(MotorPageTest, EncoderLineCountEntries) {
  for (const char* form : {"CISMEPFormView1", "CISMEPFormView2"}) {
    const bool one = std::string(form) == "CISMEPFormView1";
    const int edit = one ? 1635 : 1692;
    for (const EncoderEntryCase& c : kEncoderEntries) {
      SCOPED_TRACE(std::string(form) + " " + c.text);
      // Each entry starts from a new project; otherwise an accepted 9999 would be the text
      // restored by the next refused entry.
      NewProject(100);
      auto page = Open(form);
      page->SetText(edit, U(c.text));
      const auto pass = page->FocusLost();
      EXPECT_EQ(pass == Pass::Refused, !c.accepted);
      EXPECT_EQ(page->Text(edit), U(c.shown));
      if (!c.accepted) {
        EXPECT_EQ(page->focus(), edit);
        EXPECT_EQ(Texts().last(), one ? U("F851的输入值超限，请输入1～9999的数据！")
                                      : U("FE51的输入值超限，请输入1～9999的数据！"));
      }
    }
  }
}

TEST_F(MotorPageTest, EncoderRoundTripsAndTheSecondWriteFailing) {
  drive_.SetUnknownReadsAsZero(true);
  // The read covers FE51 to FE54 in one request. The line count is the first word and the 2 is the
  // last; the two 7s between them are not written back by the download.
  drive_.SetRegisters(0x0E33, {2048, 7, 7, 2});
  auto page = Open("CISMEPFormView2");
  EXPECT_EQ(page->Text(1692), "1000");
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0E33, 4)}));
  EXPECT_EQ(page->Text(1692), "2048");
  EXPECT_EQ(project::GetInteger(FieldId::V154), 2u);
  // The stored 2 has no matching entry, so the list shows index 0, and the download below writes
  // that 0 to FE54 rather than the stored value.
  EXPECT_EQ(page->Selection(1766), 0);
  drive_.ClearRequests();
  ASSERT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0E33, 2048), Write(0x0E36, 0)}));

  auto one = Open("CISMEPFormView1");
  one->Select(1627, 1);
  drive_.ClearRequests();
  drive_.SetRegister(0x1005, 3);
  // F854 is the second of the two writes. The first has already gone out, so F851 holds 1000
  // although the download fails.
  drive_.RefuseWrites(0x0836, 4);
  EXPECT_NE(one->Download(Facts()), Outcome::Done);
  EXPECT_EQ(drive_.Register(0x0833), 1000);
  EXPECT_EQ(Texts().last(), U(kMotorEnabled));
  pages::LockFacts offline = Facts();
  // Only the connection flag differs from the normal facts, so the outcome and the message come
  // from that alone.
  offline.driveConnected = false;
  EXPECT_EQ(one->Download(offline), Outcome::NotConnected);
  EXPECT_EQ(Texts().last(), U("请连接驱动器！"));
}

// --- pressure PID ---

struct PidEntryCase {
  int id;
  const char* text;
  const char* shown;    // after the focus loss
  const char* message;  // nullptr: accepted
};
// Fields take whole numbers from 0 to 9999, except 1759, which stops at 100 and starts at 0
// instead of a dash. A lone dash passes the focus loss, though a download refuses it, while -1 is
// a number below the range. An empty text restores the previous value without a message.
const PidEntryCase kPidEntries[] = {
    {1760, "0012", "12", nullptr},
    {1760, "9999", "9999", nullptr},
    {1760, "0", "0", nullptr},
    {1760, "-", "-", nullptr},
    {1341, "10000", "-", "F744的输入值超限，请输入0～9999的数据！"},
    {1760, "-1", "-", "F735的输入值超限，请输入0～9999的数据！"},
    {1343, "1.5", "-", "F746的输入值超限，请输入0～9999的数据！"},
    {1343, "12abc", "-", "F746的输入值超限，请输入0～9999的数据！"},
    {1759, "150", "0", "F760的输入值超限，请输入0～100的数据！"},
    {1759, "100", "100", nullptr},
    {1759, "", "0", nullptr},
    {1761, "", "-", nullptr},
};

TEST_F(MotorPageTest, PressurePidEntries) {
  for (const PidEntryCase& c : kPidEntries) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    NewProject(200);
    // The recorder is cleared for each entry because the message check below compares the whole
    // list, which would otherwise still hold earlier refusals.
    recorder_->Clear();
    auto page = Open("CSPLFormView");
    page->SetText(c.id, U(c.text));
    const auto pass = page->FocusLost();
    EXPECT_EQ(pass == Pass::Refused, c.message != nullptr);
    EXPECT_EQ(page->Text(c.id), U(c.shown));
    if (c.message) {
      EXPECT_EQ(Texts(), QStringList{U(c.message)});
      EXPECT_EQ(page->focus(), c.id);
    }
  }
}

TEST_F(MotorPageTest, PressurePidRefusesDashThenRoundTrips) {
  NewProject(200);
  drive_.SetUnknownReadsAsZero(true);
  auto page = Open("CSPLFormView");
  EXPECT_EQ(page->Text(1760), "-");
  EXPECT_EQ(page->Picture(1848), "Skin/Servo/SPL_CH.bmp");
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U(kMotorDash)});
  // F760 is read on its own before the block F735 to F746. The twelve block values are distinct,
  // so a field tied to the wrong register shows up in the writes below.
  drive_.SetRegister(0x073C, 7);
  drive_.SetRegisters(0x0723, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12345});
  ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x073C), Read(0x0723, 12)}));
  // This upload marks the project as modified, unlike the motor page's upload, which leaves the
  // flag at 0.
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The upload shows the drive's value unchecked, even above the 9999 allowed for typing.
  EXPECT_EQ(page->Text(1343), "12345");
  EXPECT_EQ(g_SavedPageTexts[91], "12345");
  // A value above 9999 read from the drive is refused by the download's own
  // check, without moving the focus.
  drive_.ClearRequests();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts().last(), U("F746的输入值超限，请输入0～9999的数据！"));
  EXPECT_EQ(page->focus(), 0);
  EXPECT_TRUE(Requests().empty());
  page->SetText(1343, "99");
  ASSERT_EQ(page->Download(Facts()), Outcome::Done);
  // All thirteen registers go out as single writes, F760 first, even though twelve of them are
  // consecutive and were read as one block.
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x073C, 7), Write(0x0723, 1), Write(0x0724, 2), Write(0x0725, 3),
                                              Write(0x0726, 4), Write(0x0727, 5), Write(0x0728, 6), Write(0x0729, 7),
                                              Write(0x072A, 8), Write(0x072B, 9), Write(0x072C, 10),
                                              Write(0x072D, 11), Write(0x072E, 99)}));
  // A refused write ends the download at once, with the register layer's own report only.
  drive_.ClearRequests();
  drive_.RefuseWrites(0x0725, 4);
  EXPECT_NE(page->Download(Facts()), Outcome::Done);
  // F760, F735, F736 and the refused F737 make four. A fifth request would mean the page went on
  // writing or read the run state at 0x1005, as the motor pages do after a failure.
  EXPECT_EQ(Requests().size(), 4u);
  EXPECT_NE(Texts().last(), U(kMotorDown));
}

}  // namespace
