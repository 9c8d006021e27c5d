// The two curve pages over the fake drive: their validation (bounds,
// rounding, empties, code order, list fallbacks), the exact requests of
// their uploads and downloads, failures that commit nothing and send
// nothing after them, and the chart drawn at opening and on its buttons
// only, from the stored values.
#include "PageTestSupport.h"

#include "pages/engine/model/PageChart.h"
#include "project/ProjectStore.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using comm::LinkStatus;
using pages::Outcome;
using pages::Pass;
using pages::SettingPage;
using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using project::FieldId;

constexpr const char* kField = "IMWMCFormView";
constexpr const char* kTorque = "CITACFormView";
// Each group of 29 edits has consecutive ids, so kFb01 + 17 is FB18 and kFb01 + 28 is FB29. FB31
// comes right after FB29, at 2353, while FB61 starts a new range.
constexpr int kFb01 = 2324, kFb02 = 2325, kFb03 = 2326, kFb31 = 2353, kFb61 = 2419, kFb89 = 2447;
// These ids do not follow the codes: F401 is 2390 and F400 is 2392. Ids therefore cannot stand in
// for the code order in which the pass checks the edits.
constexpr int kF400 = 2392, kF401 = 2390, kF402 = 2391, kF404 = 2398, kF405 = 2405, kF473 = 2412;
constexpr int kF460 = 2385, kF461 = 2386;

class CurvePageTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // A new project for each test supplies the stored values that the tables expect back after a
    // refusal, such as 1.40 in FB01 and 5.00 in FB31.
    NewProject(106);
  }
  double Field(FieldId f) const { return project::GetDouble(f); }
};

// One round of typing followed by a single pass. A focus of 0 means that no edit was given the
// focus, which is the case whenever nothing is refused.
struct CurveEntryCase {
  const char* name;
  const char* form;
  std::vector<std::pair<int, const char*>> typed;
  std::vector<const char*> messages;
  std::vector<std::pair<int, const char*>> texts;  // edit texts after the pass
  int focus;
  bool modified;
  std::vector<std::pair<FieldId, double>> stored;  // project values after
};
void PrintTo(const CurveEntryCase& c, std::ostream* os) { *os << c.name; }

class CurveEntries : public CurvePageTest, public ::testing::WithParamInterface<CurveEntryCase> {};

TEST_P(CurveEntries, FocusLossPass) {
  const CurveEntryCase& c = GetParam();
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  // Typing changes only the text of the edit. Nothing reaches the project before the pass below,
  // which looks at all the edits together, in code order and not in the order typed here.
  for (const auto& [id, text] : c.typed) page->SetText(id, U(text));
  page->FocusLost();
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  for (const auto& [id, text] : c.texts) EXPECT_EQ(page->Text(id), U(text)) << id;
  EXPECT_EQ(page->focus(), c.focus);
  // The flag can stay clear although values were stored: when FB61 is refused, FB03 has already
  // been taken as 0.50, yet the project is not marked. A pass that takes a changed value and
  // refuses none sets it.
  EXPECT_EQ(g_ProjectModified.load() != 0, c.modified);
  for (const auto& [field, value] : c.stored) EXPECT_DOUBLE_EQ(Field(field), value) << project::Index(field);
}

const CurveEntryCase kEntryCases[] = {
    {"the bounds themselves are accepted",
     kField,
     {{kFb01, "3.00"}, {kFb31, "8.00"}},
     {},
     {{kFb01, "3.00"}, {kFb31, "8.00"}},
     0,
     true,
     {{FieldId::V370, 3.0}, {FieldId::V399, 8.0}}},
    {"3.01 in an excitation edit is refused with 0.00～3.00",
     kField,
     {{kFb01, "3.01"}},
     {"FB01的输入值超限，请输入0.00～3.00的数据！"},
     {{kFb01, "1.40"}},
     kFb01,
     false,
     {{FieldId::V370, 1.40}}},
    {"8.01 in a torque edit is refused with 0.00～8.00",
     kField,
     {{kFb31, "8.01"}},
     {"FB31的输入值超限，请输入0.00～8.00的数据！"},
     {{kFb31, "5.00"}},
     kFb31,
     false,
     {{FieldId::V399, 5.0}}},
    {"0.574 is stored as 0.57", kField, {{kFb02, "0.574"}}, {}, {{kFb02, "0.57"}}, 0, true, {{FieldId::V371, 0.57}}},
    {"the stored value typed again leaves the project unmodified",
     kField,
     {{kFb01, "1.4"}},
     {},
     {{kFb01, "1.40"}},
     0,
     false,
     {}},
    {"only the first empty edit in code order is refilled, nothing is taken",
     kField,
     {{kFb02, ""}, {kFb01, "2"}, {kFb89, ""}},
     {},
     {{kFb02, "1.30"}, {kFb01, "2"}, {kFb89, ""}},
     0,
     false,
     {{FieldId::V370, 1.40}}},
    {"a text that is not a number is refused",
     kField,
     {{kFb61, "1.2x"}},
     {"FB61的输入值超限，请输入0.00～8.00的数据！"},
     {{kFb61, "5.00"}},
     kFb61,
     false,
     {}},
    {"values before the refused one in code order are stored",
     kField,
     {{kFb61, "9"}, {kFb03, "0.5"}},
     {"FB61的输入值超限，请输入0.00～8.00的数据！"},
     {{kFb03, "0.50"}},
     kFb61,
     false,
     {{FieldId::V372, 0.5}}},
    {"F402 12 is refused after F400 and F401 are committed",
     kTorque,
     {{kF400, "0.2"}, {kF401, "0.3"}, {kF402, "12"}},
     {"F402的输入值超限，请输入0.00～10.00的数据！"},
     {{kF402, "10.00"}, {kF400, "0.20"}},
     kF402,
     false,
     {{FieldId::V459, 0.2}, {FieldId::V460, 0.3}}},
    {"0.005 in F401 rounds half up to 0.01",
     kTorque,
     {{kF401, "0.005"}},
     {},
     {{kF401, "0.01"}},
     0,
     true,
     {{FieldId::V460, 0.01}}},
    {"4.995 in F405 rounds to 5.00 and is refused",
     kTorque,
     {{kF405, "4.995"}},
     {"F405的输入值超限，请输入0.01～4.99的数据！"},
     {{kF405, "4.00"}},
     kF405,
     false,
     {}},
    {"0.004 in F405 rounds to 0.00 and is refused",
     kTorque,
     {{kF405, "0.004"}},
     {"F405的输入值超限，请输入0.01～4.99的数据！"},
     {{kF405, "4.00"}},
     kF405,
     false,
     {}},
    {"F404 keeps one decimal",
     kTorque,
     {{kF404, "10.1"}},
     {"F404的输入值超限，请输入0.0～10.0的数据！"},
     {{kF404, "1.0"}},
     kF404,
     false,
     {}},
    {"F404 9.96 shows as 10.0", kTorque, {{kF404, "9.96"}}, {}, {{kF404, "10.0"}}, 0, true, {{FieldId::V463, 10.0}}},
    {"an emptied torque edit gets its text back", kTorque, {{kF473, ""}}, {}, {{kF473, "0.90"}}, 0, false, {}},
};
INSTANTIATE_TEST_SUITE_P(Table, CurveEntries, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<CurveEntryCase>& info) {
                           // The framework allows only letters, digits and underscores in a
                           // generated test name. The case names hold spaces and points, so the
                           // index serves instead.
                           return std::to_string(info.index);
                         });

TEST_F(CurvePageTest, EnglishRangeMessageAndTipsCarryTheCodeAndRange) {
  g_LanguageType = 1;
  auto page = Open(kField);
  ASSERT_TRUE(page);
  // The hints of this page start with the code, those of the torque page below with the unit.
  // Brackets and the range sign stay full width in English too.
  EXPECT_EQ(page->Hint(kFb01), U("FB01 N/A （0.00～3.00）"));
  EXPECT_EQ(page->Hint(kFb31), U("FB31 N/A （0.00～8.00）"));
  EXPECT_EQ(page->Hint(kFb89), U("FB89 N/A （0.00～8.00）"));
  page->SetText(kFb01, "3.5");
  page->FocusLost();
  EXPECT_EQ(Texts(), QStringList{U("The Value of FB01 is out of range,Data Range is :0.00～3.00!")});
  auto torque = Open(kTorque);
  ASSERT_TRUE(torque);
  EXPECT_EQ(torque->Hint(kF404), U("N/A （0.0～10.0）"));
  EXPECT_EQ(torque->Hint(kF405), U("S （0.01～4.99）"));
}

TEST_F(CurvePageTest, CaptionsComeFromElevenAndThirtyOneRows) {
  auto page = Open(kField);
  ASSERT_TRUE(page);
  // Row 10 is taken: the third legend gets its text.
  EXPECT_EQ(page->Text(1114), "IMWMC:1");
  EXPECT_EQ(page->Text(1123), "IMWMC:10");
  // The labels of the 29 columns carry the same positions as the points of the chart, from 250 to
  // 7250 in steps of 250 over ids 3101 to 3129.
  EXPECT_EQ(page->Text(3101), "250");
  EXPECT_EQ(page->Text(3129), "7250");
  auto torque = Open(kTorque);
  ASSERT_TRUE(torque);
  EXPECT_EQ(torque->Text(1114), "ITAC:0");
  EXPECT_EQ(torque->Text(1571), "ITAC:28");
  // The last two of the 31 rows, 29 and 30, are the entries of the mode list.
  EXPECT_EQ(torque->Items(kF460), (QStringList{"ITAC:29", "ITAC:30"}));
}

TEST_F(CurvePageTest, ModeListsShowEntryOneOnlyForOneAndMarkChanges) {
  project::SetInteger(FieldId::V457, 2);  // as an upload may store it
  auto page = Open(kTorque);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Selection(kF460), 0);
  EXPECT_EQ(page->Selection(kF461), 0);
  page->Select(kF461, 0);
  EXPECT_EQ(g_ProjectModified.load(), 0) << "the value it already has";
  page->Select(kF461, 1);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(project::GetInteger(FieldId::V458), 1u);
  g_ProjectModified = 0;
  // The list already shows entry 0 here, but the project still holds 2. The choice is compared
  // with the stored value and not with the entry shown, so it stores 0 and counts as a change.
  page->Select(kF460, 0);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(project::GetInteger(FieldId::V457), 0u);
}

TEST_F(CurvePageTest, FieldWeakeningUploadReadsSixBlocksAndMarksNothing) {
  // Each register holds the number of its own code, so FBnn must show nn hundredths: 0x0B1F is 31
  // and FB31 shows 0.31. A block read or stored one place off would show at once.
  for (uint16_t a = 0x0B01; a <= 0x0B59; ++a) drive_.SetRegister(a, static_cast<uint16_t>(a - 0x0B00));
  drive_.SetRegister(0x0B12, 65535);  // FB18
  auto page = Open(kField);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  // Each group of 29 registers is read as 16 and then 13. The registers between the groups, 0x0B1E
  // and 0x0B3C, are left out of the reads.
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0B01, 16), Read(0x0B11, 13), Read(0x0B1F, 16), Read(0x0B2F, 13),
                                              Read(0x0B3D, 16), Read(0x0B4D, 13)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(page->Text(kFb01), "0.01");
  EXPECT_EQ(page->Text(kFb31), "0.31");
  EXPECT_EQ(page->Text(kFb89), "0.89");
  // An upload stores what the drive holds without a range check, although this edit accepts no
  // more than 3.00.
  EXPECT_EQ(page->Text(kFb01 + 17), "655.35");
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // Every later pass refuses the uploaded 655.35 and shows it again.
  page->FocusLost();
  EXPECT_EQ(page->Text(kFb01 + 17), "655.35");
  // The refusal puts back the stored value, which is itself out of range. The edit thus stays
  // refused on each pass until the user types a valid number.
  EXPECT_EQ(page->focus(), kFb01 + 17);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(CurvePageTest, FieldWeakeningDownloadWritesThreeBlocksEachWithItsStartWord) {
  auto page = Open(kField);
  ASSERT_TRUE(page);
  page->SetText(kFb02, "");  // restored and sent as stored
  // 0.29 x 100 is slightly below 29 in binary floating point, so cutting off the fraction would
  // send 28. The block must end in 29. This text also has had no focus loss: the download takes it
  // itself, and the empty FB02 does not stop it.
  page->SetText(kFb01 + 28, "0.29");
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  std::vector<uint16_t> exc = {140, 130, 120, 110, 100, 100, 100, 100, 100, 95, 93, 85, 78, 73, 69,
                               65,  62,  57,  59,  60,  73,  73,  73,  73,  73, 73, 73, 73, 29};
  std::vector<uint16_t> fwd = {500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 480, 460, 450, 420, 400,
                               370, 350, 300, 250, 200, 150, 100, 100, 100, 100, 100, 100, 100, 100};
  std::vector<uint16_t> rev = {500, 500, 500, 400, 300, 150, 100, 60, 40, 30, 30, 30, 30, 30, 30,
                               30,  30,  30,  30,  30,  30,  30,  30, 30, 30, 30, 30, 30, 30};
  // The start word of a group is the register just before its first value. It is written after its
  // block, and before the next block goes out.
  EXPECT_EQ(Requests(), (std::vector<Request>{Block(0x0B01, exc), Write(0x0B00, 1), Block(0x0B1F, fwd),
                                              Write(0x0B1E, 1), Block(0x0B3D, rev), Write(0x0B3C, 1)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(page->Text(kFb02), "1.30");
  EXPECT_EQ(drive_.Register(0x0B00), 1);
  EXPECT_EQ(drive_.Register(0x0B1E), 1);
  EXPECT_EQ(drive_.Register(0x0B3C), 1);
  // FB18 is at 0x0B00 + 18 = 0x0B12, and its 0.57 arrives as 57.
  EXPECT_EQ(drive_.Register(0x0B12), 57);
}

TEST_F(CurvePageTest, DownloadWithAnOutOfRangeValueWritesNothing) {
  auto page = Open(kField);
  ASSERT_TRUE(page);
  page->SetText(kFb61, "8.5");
  EXPECT_NE(page->Download(Facts()), Outcome::Done);
  // FB61 belongs to the third group, yet not even the first block goes out: the whole page is
  // checked before anything is sent.
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("FB61的输入值超限，请输入0.00～8.00的数据！")});
}

TEST_F(CurvePageTest, TorqueUploadAndDownloadTwoBlocks) {
  // Register 0x0400 + n holds F4nn in hundredths, except F404 and F410, which are in tenths: 25 at
  // index 4 is 2.5, and 30 at index 10 is 3.0.
  const std::vector<uint16_t> first = {20, 5, 950, 90, 25, 300, 10, 15, 900, 80, 30, 250};
  drive_.SetRegisters(0x0400, first);
  // This block starts at F460, so index 13 is F473. The first word has a high byte that is not
  // zero, to show that only the low byte, 2, is stored as the mode.
  std::vector<uint16_t> second = {0x0102, 1, 300, 40, 500, 60, 800, 85, 200, 45, 400, 65, 700, 95};
  drive_.SetRegisters(0x043C, second);
  auto page = Open(kTorque);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0400, 12), Read(0x043C, 14)}));
  EXPECT_EQ(page->Text(kF400), "0.20");
  EXPECT_EQ(page->Text(kF404), "2.5");
  EXPECT_EQ(page->Text(2399), "3.0");  // F410
  EXPECT_EQ(page->Text(kF473), "0.95");
  // The low byte, kept as read: 2 shows entry 0.
  EXPECT_EQ(project::GetInteger(FieldId::V457), 2u);
  EXPECT_EQ(page->Selection(kF460), 0);
  // F461 holds exactly 1, the one value for which the list shows entry 1.
  EXPECT_EQ(page->Selection(kF461), 1);
  EXPECT_EQ(g_ProjectModified.load(), 0);

  // Both recorders are emptied so that the checks below see the download alone.
  drive_.ClearRequests();
  recorder_->Clear();
  page->SetText(kF401, "0.29");
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  second[0] = 2;  // the mode byte as stored, high byte 0
  std::vector<uint16_t> written = first;
  written[1] = 29;
  // Apart from the edited F401 and the high byte of the mode, the words go back as they were read,
  // which proves that both scalings are exact inverses. This page writes no start words.
  EXPECT_EQ(Requests(), (std::vector<Request>{Block(0x0400, written), Block(0x043C, second)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
}

struct CurveFailure {
  const char* name;
  const char* form;
  bool upload;
  // Counted from 1 over the exchanges with the drive. The failing exchange does not appear among
  // the requests, so a failure at 3 leaves two requests in the list.
  int failAt;
  std::vector<Request> requests;
  std::vector<const char*> messages;
};
void PrintTo(const CurveFailure& c, std::ostream* os) { *os << c.name; }

class CurveFailures : public CurvePageTest, public ::testing::WithParamInterface<CurveFailure> {};

TEST_P(CurveFailures, NothingCommittedAndNothingSentAfter) {
  const CurveFailure& c = GetParam();
  // A 7 would show as 0.07 or 0.7, which differs from the values of a new project. A block
  // committed before the failure could therefore not go unnoticed.
  for (uint16_t a = 0x0B00; a <= 0x0B59; ++a) drive_.SetRegister(a, 7);
  for (uint16_t a = 0x0400; a <= 0x0449; ++a) drive_.SetRegister(a, 7);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  // Taken after the page is open and before the failing transfer. Stored values and shown texts
  // are kept apart, since an upload could change one without the other.
  const std::vector<double> before = [&] {
    std::vector<double> v;
    for (int id : page->ControlIds()) v.push_back(page->Value(id));
    return v;
  }();
  const std::vector<QString> textsBefore = [&] {
    std::vector<QString> t;
    for (int id : page->ControlIds()) t.push_back(page->Text(id));
    return t;
  }();
  // Set only after the page is open, directly before the transfer whose exchanges it is to count.
  link_.FailAt(c.failAt, LinkStatus::Unreachable);
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, Outcome::Failed);
  EXPECT_EQ(Requests(), c.requests);
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  // Walks in step with the ids, which the two snapshots were taken over in the same order.
  std::size_t k = 0;
  for (int id : page->ControlIds()) {
    EXPECT_EQ(page->Value(id), before[k]) << id;
    EXPECT_EQ(page->Text(id), textsBefore[k]) << id;
    ++k;
  }
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

const char* const kHttpText = "无法建立HTTP链接！";
const char* const kCommText = "通讯错误，请检查！";
// The excitation values of a new project in hundredths, from 1.40 to 0.73: the block that must
// have arrived when the start word after it fails.
const std::vector<uint16_t> kDefaultExcitation = {140, 130, 120, 110, 100, 100, 100, 100, 100, 95, 93, 85, 78, 73, 69,
                                                  65,  62,  57,  59,  60,  73,  73,  73,  73,  73, 73, 73, 73, 73};

// In a field download exchange 1 is the first block, 2 its start word and 3 the second block. With
// failure at 2 the drive has already received the first block, so what stays unchanged is the
// project and the page, not the drive.
const CurveFailure kFailures[] = {
    {"field upload fails in block 3: blocks 1 and 2 are not committed",
     kField,
     true,
     3,
     {Read(0x0B01, 16), Read(0x0B11, 13)},
     {kHttpText, kCommText}},
    {"field upload fails in block 6",
     kField,
     true,
     6,
     {Read(0x0B01, 16), Read(0x0B11, 13), Read(0x0B1F, 16), Read(0x0B2F, 13), Read(0x0B3D, 16)},
     {kHttpText, kCommText}},
    {"field download: the first start word fails, block 2 is not sent",
     kField,
     false,
     2,
     {Block(0x0B01, kDefaultExcitation)},
     {kHttpText, kCommText}},
    {"field download: block 1 fails", kField, false, 1, {}, {kHttpText, kCommText}},
    {"torque upload fails in block 2", kTorque, true, 2, {Read(0x0400, 12)}, {kHttpText, kCommText}},
    {"torque download: block 1 fails, no run state, no block 2", kTorque, false, 1, {}, {kHttpText, kCommText}},
};
INSTANTIATE_TEST_SUITE_P(Table, CurveFailures, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<CurveFailure>& info) { return std::to_string(info.index); });

TEST_F(CurvePageTest, ChartDrawsAtOpeningAndOnItsButtonsFromStoredValues) {
  auto page = Open(kField);
  ASSERT_TRUE(page);
  pages::PageChart chart(*page);
  ASSERT_TRUE(chart.Has());
  EXPECT_EQ(chart.model().caption(), U("系数"));
  // Opening makes both the set-up and the first drawing, so the baseline of the set-up is already
  // replaced by the three curves.
  chart.Open();
  EXPECT_EQ(chart.model().drawings(), 2);  // set-up and first drawing
  EXPECT_EQ(chart.model().SeriesCount(), 93);
  // A colour key shows its curve alone; a typed text not yet taken is not drawn.
  page->SetText(kFb01, "2.00");
  // This key selects the excitation curve, hence 31 series and the range up to 3.3. The 2.00 just
  // typed has not been through a pass, so point 1 is still at the stored 1.40.
  EXPECT_TRUE(chart.Pressed(2416));
  EXPECT_EQ(chart.model().SeriesCount(), 31);
  EXPECT_EQ(chart.model().SeriesAt(0)->points()[1].y, 1.40);
  EXPECT_EQ(chart.model().axis(chart::Axis::Vertical).max, 3.3);
  // An accepted edit and an upload change nothing in the chart until Update.
  page->FocusLost();
  for (uint16_t a = 0x0B01; a <= 0x0B59; ++a) drive_.SetRegister(a, 100);
  // FB31 gets a number of its own, so that the forward curve can be told from the excitation curve
  // once both have been redrawn.
  drive_.SetRegister(0x0B1F, 250);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  // The three are the set-up, the opening and the one key press. Neither the pass that stored 2.00
  // nor the upload that replaced it with 1.00 has added one.
  EXPECT_EQ(chart.model().drawings(), 3);
  EXPECT_EQ(chart.model().SeriesAt(0)->points()[1].y, 1.40);
  EXPECT_TRUE(chart.Pressed(2384));
  EXPECT_EQ(chart.model().SeriesCount(), 93);
  // Update draws the project as it is now, with the uploaded 1.00; the 2.00 accepted in between
  // never appears in the chart.
  EXPECT_EQ(chart.model().SeriesAt(0)->points()[1].y, 1.00);
  EXPECT_EQ(chart.model().SeriesAt(31)->points()[1].y, 2.50);
  // The third curve alone is at series 0, so only its colour tells it from the other two.
  EXPECT_TRUE(chart.Pressed(2418));
  EXPECT_EQ(chart.model().SeriesAt(0)->points()[0].colour, 0xFF00FFu);
  EXPECT_FALSE(chart.Pressed(2382)) << "Upload is no chart button";
}

TEST_F(CurvePageTest, TorqueChartFollowsTheStoredModes) {
  auto page = Open(kTorque);
  ASSERT_TRUE(page);
  pages::PageChart chart(*page);
  EXPECT_EQ(chart.model().caption(), U("设定"));
  chart.Open();
  // Both modes are 0 on a new project: two curves of one polyline and two markers each.
  EXPECT_EQ(chart.model().SeriesCount(), 6);
  page->Select(kF460, 1);
  EXPECT_EQ(chart.model().SeriesCount(), 6) << "a list change does not redraw";
  EXPECT_TRUE(chart.Pressed(2415));
  // F460 is now 1, so AI1 has 1 + 5 series and AI2 still has 1 + 2.
  EXPECT_EQ(chart.model().SeriesCount(), 9);
  EXPECT_EQ(chart.model().SeriesAt(0)->points().size(), 5u);
  EXPECT_TRUE(chart.Pressed(2449));
  // AI2 alone is still two-point and moves to series 0, where its blue identifies it.
  EXPECT_EQ(chart.model().SeriesCount(), 3);
  EXPECT_EQ(chart.model().SeriesAt(0)->points()[0].colour, 0xD27244u);
  EXPECT_TRUE(chart.Pressed(2448));
  // The same count as at opening, but here it is the five-point AI1 alone with its five markers.
  EXPECT_EQ(chart.model().SeriesCount(), 6);
}

}  // namespace
