// The IO-terminal tabs beyond the transfer tables: bounds chained within
// one checking pass, the range messages in both languages, the output
// percentages, list positions and function numbers, the drive's rating at
// opening and what a failed upload leaves.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace {

using comm::LinkStatus;
using pagetest::Block;
using pagetest::Facts;
using pagetest::Request;
using pages::Outcome;
using pages::Pass;
using pages::SettingPage;

// --- bounds chained within one pass ---

using Typed = std::vector<std::pair<int, const char*>>;

// One case is a series of checking passes on a single page. Fields left out of texts and stored
// are not compared, so a row names just the values its rule is about.
struct Chain {
  const char* name;
  const char* form;
  uint16_t model;
  std::function<void()> setup;     // project values before the page opens
  // Splitting texts over passes matters: a value typed in an earlier pass is already stored when
  // the next pass checks a bound against it, while values typed together are checked and stored
  // one after another.
  std::vector<Typed> passes;       // each pass: the texts typed, then a focus loss
  Pass last;                       // result of the last pass
  const char* message;             // nullptr: none
  std::vector<std::pair<int, const char*>> texts;  // edit texts after
  std::vector<std::pair<project::FieldId, double>> stored;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// failing parameter instead of a dump of the struct's bytes.
void PrintTo(const Chain& c, std::ostream* os) { *os << c.name; }

using project::FieldId;

// A pass checks the fields in a fixed order, stores each accepted value at once and stops at the
// first refusal. In the first row F402 is stored as 5.00; the next pass checks F400 6.00 against
// that 5.00, refuses it and puts back 0.01, while the typed 8.00 stays in its edit, unstored. In
// the second row F400 6.00 is stored first, so F402 5.50 falls below its new floor and returns to
// 10.00. Reordering the checks changes which message and which stored values these rows see.
const Chain kChains[] = {
    {"F400 is checked against the F402 stored before the pass", "CIIOSetAIFormView", 100, nullptr,
     {{{1518, "5.00"}}, {{2050, "6.00"}, {1518, "8.00"}}}, Pass::Refused, "F400的输入值超限，请输入0～F402的数据！",
     {{2050, "0.01"}, {1518, "8.00"}}, {{FieldId::V59, 5.0}}},
    {"F402 is checked against the F400 just stored", "CIIOSetAIFormView", 100, nullptr,
     {{{2050, "6.00"}, {1518, "5.50"}}}, Pass::Refused, "F402的输入值超限，请输入F400～10.00的数据！",
     {{2050, "6.00"}, {1518, "10.00"}}, {{FieldId::V57, 6.0}, {FieldId::V59, 10.0}}},
    {"F403 below Max(1.00, new F401 1.50) is refused", "CIIOSetAIFormView", 100, nullptr,
     {{{2031, "1.50"}, {2033, "1.20"}}}, Pass::Refused, "F403的输入值超限，请输入Max(1.00,F401)～2.00的数据！",
     {{2031, "1.50"}, {2033, "2.00"}}, {{FieldId::V58, 1.5}, {FieldId::V60, 2.0}}},
    {"F401 0.50: F403 1.00 is accepted", "CIIOSetAIFormView", 100, nullptr, {{{2031, "0.50"}, {2033, "1.00"}}},
     Pass::Accepted, nullptr, {{2033, "1.00"}}, {{FieldId::V60, 1.0}}},
    {"F401 0.50: F403 0.90 is refused, the floor is 1.00", "CIIOSetAIFormView", 100, nullptr,
     {{{2031, "0.50"}, {2033, "0.90"}}}, Pass::Refused, "F403的输入值超限，请输入Max(1.00,F401)～2.00的数据！",
     {{2033, "2.00"}}, {{FieldId::V58, 0.5}}},
    {"F413 is bounded by F415, not by 2.00", "CIIOSetAIFormView", 100, nullptr,
     {{{2058, "1.60"}}, {{2048, "1.80"}}}, Pass::Refused, "F413的输入值超限，请输入0～F415的数据！", {{2048, "1.00"}},
     {{FieldId::V72, 1.6}, {FieldId::V70, 1.0}}},
    {"F407 1.80 passes; F409 1.50 then fails in the same pass", "CIIOSetAIFormView", 100, nullptr,
     {{{2041, "1.50"}}, {{2038, "1.80"}}}, Pass::Refused, "F409的输入值超限，请输入Max(1.00,F407)～2.00的数据！",
     {{2038, "1.80"}, {2041, "1.50"}}, {{FieldId::V64, 1.8}, {FieldId::V66, 1.5}}},
    {"a value equal to its bound is accepted", "CIIOSetAIFormView", 100, nullptr,
     {{{2050, "10.00"}, {2048, "2.00"}, {2058, "2.00"}}}, Pass::Accepted, nullptr, {{2050, "10.00"}},
     {{FieldId::V57, 10.0}, {FieldId::V70, 2.0}}},
    {"107: hidden AI2 is not checked", "CIIOSetAIFormView", 107,
     [] { project::SetDouble(FieldId::V63, 20.0); }, {{{2031, "1.10"}}}, Pass::Accepted, nullptr, {{2031, "1.10"}},
     {{FieldId::V63, 20.0}, {FieldId::V58, 1.1}}},
    {"F424 is checked against the F425 stored before the pass", "CIIOSetAOFormView", 100, nullptr,
     {{{1532, "60.00"}, {1622, "70.00"}}}, Pass::Refused, "F424的输入值超限，请输入0～F425的数据！",
     {{1532, "0.05"}, {1622, "70.00"}}, {{FieldId::V78, 50.0}}},
    {"F425 is checked against the F424 just stored", "CIIOSetAOFormView", 100, nullptr,
     {{{1532, "20.00"}, {1622, "10.00"}}}, Pass::Refused, "F425的输入值超限，请输入F424～F111的数据！",
     {{1532, "20.00"}, {1622, "50.00"}}, {{FieldId::V77, 20.0}}},
    {"F425 above F111 is refused", "CIIOSetAOFormView", 100, nullptr, {{{1622, "60.00"}}}, Pass::Refused,
     "F425的输入值超限，请输入F424～F111的数据！", {{1622, "50.00"}}, {}},
    {"F429 follows a raised F111", "CIIOSetAOFormView", 100, [] { project::SetDouble(FieldId::V172, 80.0); },
     {{{1537, "70.00"}}}, Pass::Accepted, nullptr, {{1537, "70.00"}}, {{FieldId::V83, 70.0}}},
    {"F428 against F429 after a lowered F429 of an earlier pass", "CIIOSetAOFormView", 100, nullptr,
     {{{1537, "10.00"}}, {{1536, "10.01"}}}, Pass::Refused, "F428的输入值超限，请输入0～F429的数据！",
     {{1536, "0.05"}}, {{FieldId::V83, 10.0}}},
    {"F426 120 accepted, F430 121 refused", "CIIOSetAOFormView", 100, nullptr, {{{1534, "120"}, {1535, "121"}}},
     Pass::Refused, "F430的输入值超限，请输入0～120的数据！", {{1534, "120"}, {1535, "100"}}, {}},
    {"a compensation typed negative is refused", "CIIOSetAOFormView", 100, nullptr, {{{1534, "-1"}}}, Pass::Refused,
     "F426的输入值超限，请输入0～120的数据！", {{1534, "100"}}, {}},
    {"the shown AO1 percentage is checked", "CIIOSetAOFormView", 100,
     [] { project::SetInteger(FieldId::V75, 7); }, {{{2309, "100.1"}}}, Pass::Refused,
     "AO1输出百分比的输入值超限，请输入0～100.0的数据！", {{2309, "0.0"}}, {}},
};

class PagesChainedBoundsTest : public pagetest::PageTest, public ::testing::WithParamInterface<Chain> {};

// The texts of one pass are all typed before the single focus loss, so the order in which a row
// lists them does not decide the result; the page's own checking order does.
TEST_P(PagesChainedBoundsTest, EarlierBoundsNewLaterBoundsOld) {
  const Chain& c = GetParam();
  NewProject(c.model);
  // Runs after the new project exists and before the page opens, so the page fills its edits from
  // the changed values, such as an F111 of 80.0.
  if (c.setup) c.setup();
  auto page = Open(c.form);
  // Stays empty until a pass has run. An empty optional equals no Pass value, so a row without
  // passes fails instead of slipping through.
  std::optional<Pass> result;
  for (const Typed& pass : c.passes) {
    for (const auto& [id, text] : pass) page->SetText(id, U(text));
    // Only the last result is kept. An unexpected refusal in an earlier pass still shows, because
    // its message would be an extra entry in the list compared below.
    result = page->FocusLost();
  }
  EXPECT_EQ(result, c.last);
  EXPECT_EQ(Texts(), c.message ? QStringList{U(c.message)} : QStringList{});
  // The edits and the project are compared separately, since after a refusal a typed text can
  // remain in an edit that the pass never reached, as with 8.00 against a stored 5.0.
  for (const auto& [id, text] : c.texts) {
    EXPECT_EQ(page->Text(id), U(text)) << id;
  }
  for (const auto& [field, value] : c.stored) {
    // The tolerance absorbs binary rounding of decimal inputs such as 1.1; the field's key is
    // printed to tell which entry failed.
    EXPECT_NEAR(project::GetDouble(field), value, 1e-9) << project::Def(field).key;
  }
}

// Test names may hold only letters, digits and underscores, so the index stands in for the
// descriptive name. Inserting a row in the middle of the table renumbers the cases after it.
INSTANTIATE_TEST_SUITE_P(Pages, PagesChainedBoundsTest, ::testing::ValuesIn(kChains),
                         [](const ::testing::TestParamInfo<Chain>& i) { return "case" + std::to_string(i.index); });

// --- messages, percentages, lists ---

class PagesIoTerminalTest : public pagetest::PageTest {};

// The blank stands after the colon in the first three messages and before it in the last two. The
// comparison is exact, so unifying the texts would fail here.
TEST_F(PagesIoTerminalTest, EnglishMessagesPlaceTheBlankByKind) {
  g_LanguageType = 1;
  auto page = Open("CIIOSetAIFormView");
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {1507, "10.1", "The Value of F404 is out of range,Data Range is: 0.0～10.0!"},
      {2034, "0", "The Value of F405 is out of range,Data Range is: 0.01～10.00!"},
      {1524, "11", "The Value of F417 is out of range,Data Range is: 0.01～10.00!"},
      {2031, "2.01", "The Value of F401 is out of range,Data Range is :0～2.00!"},
      {2058, "0.5", "The Value of F415 is out of range,Data Range is :Max(1.00,F413)～2.00!"},
  };
  // All rows share one page. This works because a refused edit gets its former value back, so it
  // does not stop the next pass before the row's own field. F415 0.5 is refused whatever F413
  // holds, as the floor is at least 1.00.
  for (const auto& c : cases) {
    page->SetText(c.id, U(c.text));
    EXPECT_EQ(page->FocusLost(), Pass::Refused) << c.id;
    EXPECT_EQ(Texts().last(), U(c.message));
  }
  EXPECT_EQ(page->Hint(2033), U("N/A （Max（1.00,F401）～2.00）"));
  auto ao = Open("CIIOSetAOFormView");
  // The signal is changed in the project behind the page's back; opening the page again makes it
  // take up signal 7, which shows the AO2 percentage. A hidden percentage would not be checked and
  // 101 would pass.
  project::SetInteger(FieldId::V80, 7);
  ao->Open();
  ao->SetText(2310, "101");
  EXPECT_EQ(ao->FocusLost(), Pass::Refused);
  EXPECT_EQ(Texts().last(), U("The Value of AO2 out percent is out of range,Data Range is :0～100.0!"));
  EXPECT_EQ(ao->Items(1531), (QStringList{U("0: 0～5V"), U("1: 0～10V/0～20mA"), U("2: 4～20mA")}));
  NewProject(102);
  ao = Open("CIIOSetAOFormView");
  EXPECT_EQ(ao->Items(1538).at(5), "5:Reserved");
}

// Visibility is tied to signal 7 of the list, and the label 1126 goes with the edit 2309.
// Selections are stored immediately, without a focus loss or a download.
TEST_F(PagesIoTerminalTest, PercentageFieldFollowsTheSignal) {
  auto page = Open("CIIOSetAOFormView");
  EXPECT_FALSE(page->Visible(2309));
  EXPECT_FALSE(page->Visible(1126));
  page->Select(1530, 7);
  EXPECT_TRUE(page->Visible(2309));
  EXPECT_TRUE(page->Visible(1126));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  page->Select(1530, 3);
  EXPECT_FALSE(page->Visible(2309));
  // Clearing the flag first makes the next check meaningful: selecting 3 again must not mark the
  // project as modified.
  g_ProjectModified = 0;
  page->Select(1530, 3);  // the number already stored
  EXPECT_EQ(g_ProjectModified.load(), 0);
  page->Select(1530, -1);  // no selection: signal 0
  EXPECT_EQ(project::GetInteger(FieldId::V75), 0u);
  // A different valid position is selected first, so the 1 found afterwards can only come from the
  // fallback and not from a value that was there already.
  page->Select(1531, 0);
  page->Select(1531, 5);  // past the entries: range 1
  EXPECT_EQ(project::GetInteger(FieldId::V76), 1u);
  // Same preparation as above: 1 is stored first so that the fallback to 0 is a visible change.
  page->Select(1539, 1);
  page->Select(1539, -1);
  EXPECT_EQ(project::GetInteger(FieldId::V81), 0u);
  page->Select(1538, -1);  // AO2's signal shows 1 for unknown numbers but stores 0
  EXPECT_EQ(project::GetInteger(FieldId::V80), 0u);
  // Numbers without a list entry are written straight to the project, as a selection could not
  // produce them. After reopening, 11 shows as position 1, range 3 as 1 and 2 as 0.
  project::SetInteger(FieldId::V80, 11);
  project::SetInteger(FieldId::V76, 3);
  project::SetInteger(FieldId::V81, 2);
  page->Open();
  EXPECT_EQ(page->Selection(1538), 1);
  EXPECT_EQ(page->Selection(1531), 1);
  EXPECT_EQ(page->Selection(1539), 0);
}

// A hidden percentage holding a value out of range neither stops the
// download nor goes to the drive.
TEST_F(PagesIoTerminalTest, HiddenPercentageIsNeitherCheckedNorWritten) {
  // 150.0 lies above the limit of 100.0, so the value would stop any pass that looked at it.
  project::SetDouble(FieldId::V368, 150.0);
  auto page = Open("CIIOSetAOFormView");
  EXPECT_EQ(page->FocusLost(), Pass::Accepted);
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // Exactly one block goes out, so nothing carries the 150. The values are scaled: 0.05 becomes 5
  // and 50.00 becomes 5000, while the compensation 100 is sent as it is.
  EXPECT_EQ(Requests(), (std::vector<Request>{Block(0x0417, {1, 5, 5000, 100, 0, 5, 5000, 100, 0, 1})}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  // Showing the field is enough to make the same stored value count. The download runs the checks
  // itself, refuses, and leaves the focus on the offending edit.
  page->Select(1530, 7);
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts().last(), U("AO1输出百分比的输入值超限，请输入0～100.0的数据！"));
  EXPECT_EQ(page->focus(), 2309);
}

// The number is what the control must yield once the position is selected. Positions of -1 or past
// the last entry are deliberate and lead to a fallback number that differs between controls.
struct Position {
  const char* form;
  int id;
  int position;
  unsigned number;
};

// Position and number part company where numbers are skipped: input position 38 is 38 but 39 is 49
// and 40 is 51; output position 32 is 32 but 33 is 35. Position 50 is already past the 50 input
// entries, and 44 past the 44 output entries.
TEST_F(PagesIoTerminalTest, ListPositionsStandForFunctionNumbers) {
  const Position cases[] = {
      {"CIIOSetDIFormView", 1550, 0, 0},   {"CIIOSetDIFormView", 1550, 38, 38},
      {"CIIOSetDIFormView", 1550, 39, 49}, {"CIIOSetDIFormView", 1550, 40, 51},
      {"CIIOSetDIFormView", 1550, 41, 53}, {"CIIOSetDIFormView", 1550, 49, 61},
      {"CIIOSetDIFormView", 1550, 50, 11}, {"CIIOSetDIFormView", 1551, -1, 9},
      {"CIIOSetDIFormView", 2280, 50, 0},  {"CIIOSetDOFormView", 1555, 32, 32},
      {"CIIOSetDOFormView", 1555, 33, 35}, {"CIIOSetDOFormView", 1555, 43, 45},
      {"CIIOSetDOFormView", 1555, 44, 14}, {"CIIOSetDOFormView", 2281, -1, 5},
      {"CIIOSetDOFormView", 2282, 44, 5},
  };
  for (const Position& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.id) + " position " + std::to_string(c.position));
    auto page = Open(c.form);
    page->Select(c.id, c.position);
    EXPECT_EQ(page->Value(c.id), static_cast<double>(c.number));
    // The number shows at its position again.
    page->Open();
    // For a position outside the list the fallback number was stored, and it is small enough to be
    // its own position: position 50 of control 1550 stores 11 and shows again at 11.
    EXPECT_EQ(page->Selection(c.id), c.position >= 0 && c.position < static_cast<int>(page->Items(c.id).size())
                                         ? c.position
                                         : static_cast<int>(c.number));
  }
}

// The blocks of one form lie end to end: the input blocks start at 18, 68, 118 and 168, 50 apart,
// and the output blocks at 8, 52, 96, 140 and 184, 44 apart. A wrong start or length would
// therefore show entries of another model's block.
TEST_F(PagesIoTerminalTest, OptionBlocksByModel) {
  const struct {
    const char* form;
    uint16_t model;
    const char* first;
    int count;
  } cases[] = {
      {"CIIOSetDIFormView", 100, "IIOSETDI:18", 50},  {"CIIOSetDIFormView", 105, "IIOSETDI:18", 50},
      {"CIIOSetDIFormView", 200, "IIOSETDI:18", 50},  {"CIIOSetDIFormView", 101, "IIOSETDI:68", 50},
      {"CIIOSetDIFormView", 102, "IIOSETDI:68", 50},  {"CIIOSetDIFormView", 103, "IIOSETDI:118", 50},
      {"CIIOSetDIFormView", 107, "IIOSETDI:168", 50}, {"CIIOSetDOFormView", 106, "IIOSETDO:8", 44},
      {"CIIOSetDOFormView", 102, "IIOSETDO:52", 44},  {"CIIOSetDOFormView", 103, "IIOSETDO:96", 44},
      {"CIIOSetDOFormView", 107, "IIOSETDO:140", 44}, {"CIIOSetDOFormView", 104, "IIOSETDO:184", 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.model));
    NewProject(c.model);
    auto page = Open(c.form);
    const int list = std::string(c.form) == "CIIOSetDIFormView" ? 1550 : 1625;
    // This has to stop the test, since front() on an empty list is undefined.
    ASSERT_EQ(page->Items(list).size(), c.count);
    EXPECT_EQ(page->Items(list).front(), U(c.first));
  }
}

// --- the drive's rating at opening ---

TEST_F(PagesIoTerminalTest, RatingAtOpeningEnablesDi7AndDi8OnModel100) {
  // The scale of the power register depends on the model: 300 reads as 30.0 on model 100, but 2200
  // as 22.0 on model 101. The threshold of 30.0 applies to model 100 alone, with 30.0 itself
  // included; 101 at 22.0 and 105 at 1.0 keep both inputs enabled.
  const struct {
    uint16_t model;
    uint16_t f103;
    bool enabled;
    const char* text;
  } cases[] = {
      {100, 300, true, "30.0"},  {100, 299, false, "29.9"}, {100, 1100, true, "110.0"},
      {101, 2200, true, "22.0"}, {105, 10, true, "1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.f103));
    NewProject(c.model);
    drive_.SetRegisters(0x0103, {c.f103, 4, 120});
    auto page = Open("CIIOSetDIFormView");
    // Drops whatever was requested up to here, so the comparison below sees the requests of
    // Prepare alone.
    drive_.ClearRequests();
    EXPECT_EQ(page->Prepare(pages::LockFacts{}), Outcome::Done);
    EXPECT_EQ(Requests(), (std::vector<Request>{pagetest::Read(0x0103, 3)}));
    // 1623 and 1541 must switch together, while 1553 stays enabled at every rating in the table.
    EXPECT_EQ(page->Enabled(1623), c.enabled);
    EXPECT_EQ(page->Enabled(1541), c.enabled);
    EXPECT_TRUE(page->Enabled(1553));
    EXPECT_EQ(g_DriveRatedPowerText, U(c.text));
    EXPECT_EQ(g_DriveVoltageClass.load(), 4);
  }
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(PagesIoTerminalTest, AFailedRatingReadKeepsTheOlderRating) {
  // The older rating is recognisable and above the threshold of 30.0, so the inputs stay enabled
  // only if the failed read overwrites nothing.
  g_DriveRatedPower = 45.0;
  g_DriveVoltageClass = 20;
  link_.FailNextAt(1, LinkStatus::Unreachable);
  auto page = Open("CIIOSetDIFormView");
  EXPECT_EQ(page->Prepare(pages::LockFacts{}), Outcome::Failed);
  EXPECT_DOUBLE_EQ(g_DriveRatedPower.load(), 45.0);
  EXPECT_EQ(g_DriveVoltageClass.load(), 20);
  EXPECT_TRUE(page->Enabled(1623));
  EXPECT_EQ(Texts(), QStringList{U("无法建立HTTP链接！")});
  // The page works all the same.
  drive_.SetUnknownReadsAsZero(true);
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // Only the global changes here and the page is not reopened, so Enabled has to consult the
  // current rating on each call.
  g_DriveRatedPower = 22.0;
  EXPECT_FALSE(page->Enabled(1623));
}

// --- staged uploads ---

TEST_F(PagesIoTerminalTest, AFailedUploadLeavesEveryTabAsItWas) {
  // In each row at least one read succeeds before the failing one. Its values must be held back
  // until the whole upload is through, or the tab would show a mix of drive and project.
  const struct {
    const char* form;
    uint16_t model;
    int failing;  // operation that fails
    int id;       // a control whose value the earlier reads carried
    project::FieldId field;
  } cases[] = {
      {"CIIOSetAIFormView", 100, 3, 2031, FieldId::V58},
      {"CIIOSetDIFormView", 100, 3, 1550, FieldId::V86},
      {"CIIOSetDIFormView", 100, 2, 1550, FieldId::V86},
      {"CIIOSetDOFormView", 100, 2, 2281, FieldId::V100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " failing " + std::to_string(c.failing));
    NewProject(c.model);
    // The registers are given values that differ from the new project's, otherwise an upload that
    // wrongly kept its early reads would go unnoticed.
    drive_.SetRegisters(0x0400, std::vector<uint16_t>(18, 150));
    drive_.SetRegisters(0x0310, std::vector<uint16_t>(8, 20));
    drive_.SetRegister(0x0300, 20);
    drive_.SetUnknownReadsAsZero(true);
    auto page = Open(c.form);
    // Number, text and selection are all recorded, because a partial upload could alter what is
    // shown without altering the value, or the reverse.
    const double before = page->Value(c.id);
    const QString text = page->Text(c.id);
    const int selection = page->Selection(c.id);
    link_.Reset();
    link_.FailNextAt(c.failing, LinkStatus::Unreachable);
    EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
    EXPECT_EQ(page->Value(c.id), before);
    EXPECT_EQ(page->Text(c.id), text);
    EXPECT_EQ(page->Selection(c.id), selection);
    EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
    link_.Reset();
    // The counter-check: the same upload over a working link must change the value. It shows that
    // the equality after the failure came from discarded reads and not from a drive that agreed
    // with the project.
    EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
    EXPECT_NE(page->Value(c.id), before);
  }
  // Taking values over from the drive does not count as an edit, so the flag is still 0 after the
  // uploads.
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

}  // namespace
