// The multi-step speed and multi-step position pages: the exact requests of
// their uploads and downloads per model and Po505 state, the validation
// with its two kinds of range message, empty entries refused instead of
// written as 0, change groups, the segment count offset by two in Po348's
// high byte (wrapping in 8 bits when read), and partial uploads that
// change nothing.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>
#include <string>

namespace multisteptest {
namespace {

using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

const char* kUp = "参数上载成功！";
const char* kDown = "参数下载成功！";
const char* kComm = "通讯错误，请检查！";
const char* kEmpty = "输入值不能为空!";
// A Download that refuses a signed speed uses this bare text; the same range refused on focus loss
// is prefixed with the register, such as "Po113 ".
const char* kSpeedCheck = "请输入-32000～32000的数据！";

// The head is taken by value, so a caller's vector is untouched and calls can be nested to chain
// runs of equal values.
std::vector<uint16_t> Repeat(std::vector<uint16_t> head, std::size_t n, uint16_t value) {
  head.insert(head.end(), n, value);
  return head;
}

// --- transfers ---

struct MultiStepTransfer {
  const char* name;
  const char* form;
  uint16_t model;
  // Written to the fake drive before the page is opened. An upload reads its values from here, and
  // Po505 decides whether a download is bracketed.
  std::vector<std::pair<uint16_t, uint16_t>> drive;  // registers set before
  // Applied to the opened page before the transfer; nullptr transfers the values the page opened
  // with.
  std::function<void(SettingPage&)> edit;
  bool upload;
  // Compared as a whole, so an extra, missing or reordered request fails the case.
  std::vector<Request> requests;
  std::vector<const char*> messages;
  Outcome outcome;
  // Checks on the page and the stored project after the transfer; nullptr when the requests and
  // messages say enough.
  std::function<void(SettingPage&)> after;
};

// Block C of the multi-step position download with the defaults: Po348
// (segment row 0 + 2, function 0), the cycle count, eight positions as
// pairs, eight intervals.
std::vector<uint16_t> DefaultBlockC() { return Repeat({0x0200, 0}, 24, 0); }
// Po310 to Po325, sixteen words that all default to 100.
std::vector<uint16_t> DefaultBlockA() { return Repeat({}, 16, 100); }
// Po330 to Po337 hold the eight speeds at 1000; the ninth word is Po338, the speed unit chosen in
// 2222.
std::vector<uint16_t> DefaultBlockB() { return Repeat(Repeat({}, 8, 1000), 1, 0); }

// A download first reads Po505. If its low byte is 1, it writes 0 before the parameters and 1
// after them. So 0x0301 is bracketed and ends as 1, while 0x0100 and 2 go without a bracket.
const MultiStepTransfer kMultiStepTransfers[] = {
    {"SmsModel1Download", "CSMSFormView", 1, {}, nullptr, false,
     {Read(505), Block(111, {100, 0, 1000, 2000, 3000}), Write(117, 300)}, {kDown}, Outcome::Done, nullptr},
    {"SmsModel2DownloadSignedAndSecondBlock", "CSMSFormView", 2, {},
     [](SettingPage& p) {
       // -32000 goes out in two's complement: 65536 - 32000 = 33536 = 0x8300, the third word of
       // the block at Po111, which is Po113.
       p.SetText(1318, U("-32000"));
       // This is the last word of the second block, Po155, and is sent as 0xFFFF.
       p.SetText(1325, U("-1"));
       p.SetText(1321, U("32000"));
       // The row and the value run opposite ways: row 0 stores 1, which is the second word of the
       // first block, Po112.
       p.Select(1952, 0);  // "启动"
     },
     false,
     {Read(505), Block(111, {100, 1, 0x8300, 2000, 3000}), Block(151, {32000, 0, 0, 0, 0xFFFF}), Write(117, 300)},
     {kDown}, Outcome::Done,
     [](SettingPage& p) {
       // The project keeps the raw 16-bit word without sign extension; the sign comes back when
       // the edit shows it, as the next check proves.
       EXPECT_EQ(project::GetInteger(FieldId::S51), 0x8300u);
       EXPECT_EQ(p.Text(1318), U("-32000"));
       EXPECT_EQ(project::GetInteger(FieldId::S56), 1u);
     }},
    {"SmsPo505BracketWhenItReadsOne", "CSMSFormView", 1, {{505, 1}}, nullptr, false,
     {Read(505), Write(505, 0), Block(111, {100, 0, 1000, 2000, 3000}), Write(117, 300), Write(505, 1)}, {kDown},
     Outcome::Done, nullptr},
    {"SmsBracketByTheLowByteAlone", "CSMSFormView", 1, {{505, 0x0301}}, nullptr, false,
     {Read(505), Write(505, 0), Block(111, {100, 0, 1000, 2000, 3000}), Write(117, 300), Write(505, 1)}, {kDown},
     Outcome::Done, nullptr},
    {"SmpNoBracketForAHighByteAlone", "CSMPFormView", 0, {{505, 0x0100}}, nullptr, false,
     {Read(505), Block(310, DefaultBlockA()), Block(330, DefaultBlockB()), Block(348, DefaultBlockC()),
      Write(0x0001, 0x0101), Write(119, 0x0100), Write(341, 0)},
     {kDown}, Outcome::Done, nullptr},
    {"SmsNoBracketWhenItReadsTwo", "CSMSFormView", 1, {{505, 2}}, nullptr, false,
     {Read(505), Block(111, {100, 0, 1000, 2000, 3000}), Write(117, 300)}, {kDown}, Outcome::Done, nullptr},
    {"SmsModel1UploadSixReads", "CSMSFormView", 1,
     {{113, 0xFFFF}, {114, 5}, {115, 6}, {111, 7}, {117, 8}, {112, 0x0101}}, nullptr, true,
     {Read(113), Read(114), Read(115), Read(111), Read(117), Read(112)}, {kUp}, Outcome::Done,
     [](SettingPage& p) {
       // Po113 was read as 0xFFFF and has to be shown as a signed 16-bit value.
       EXPECT_EQ(p.Text(1318), U("-1"));
       EXPECT_EQ(p.Text(1950), U("7"));
       // The low byte alone is the S-curve switch.
       EXPECT_EQ(p.Value(1952), 1);
       // Value 1 is shown by row 0, the reverse of the mapping used when selecting.
       EXPECT_EQ(p.Selection(1952), 0);
     }},
    {"SmsModel2UploadElevenReads", "CSMSFormView", 2, {{155, 33}}, nullptr, true,
     {Read(113), Read(114), Read(115), Read(151), Read(152), Read(153), Read(154), Read(155), Read(111), Read(117),
      Read(112)},
     {kUp}, Outcome::Done, [](SettingPage& p) { EXPECT_EQ(p.Text(1325), U("33")); }},
    {"SmpDownloadDefaults", "CSMPFormView", 0, {}, nullptr, false,
     {Read(505), Block(310, DefaultBlockA()), Block(330, DefaultBlockB()), Block(348, DefaultBlockC()),
      Write(0x0001, 0x0101), Write(119, 0x0100), Write(341, 0)},
     {kDown}, Outcome::Done, nullptr},
    {"SmpDownloadBracketSegmentsAndPairs", "CSMPFormView", 1, {{505, 1}},
     [](SettingPage& p) {
       // Row 6 is stored as 6 and sent as 6 + 2 = 8 in the high byte of Po348. With 2118 set to 1
       // in the low byte, the word is 0x0801.
       p.Select(2076, 6);  // 8 segments
       p.Select(2118, 1);
       // 2471 is the low byte of register 0x0001 and 2472 the high byte, so rows 10 and 0 give
       // 0x000A in place of the default 0x0101.
       p.Select(2471, 10);
       p.Select(2472, 0);
       p.Select(2119, 1);
       // Sent as the ninth word of the block at Po330, right after the eight speeds.
       p.Select(2222, 1);
       p.SetText(2077, U("30000"));
       // A position takes two registers; -1 fills both Po350 and Po351 with 0xFFFF.
       p.SetText(2078, U("-1"));
       // The low word goes first: 5 to Po364 and 1 to Po365.
       p.SetText(2085, U("65541"));  // 0x0001'0005
       p.SetText(2093, U("65535"));
       // 2094 and 2109 are the first and last words of the block at Po310, so an offset slip at
       // either end shows up.
       p.SetText(2094, U("1"));
       p.SetText(2109, U("32000"));
       p.SetText(2117, U("9"));
     },
     false,
     {Read(505), Write(505, 0),
      Block(310, {1, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 32000}),
      Block(330, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 65535, 1}),
      Block(348, {0x0801, 30000, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 9}),
      Write(0x0001, 0x000A), Write(119, 0x0100), Write(341, 1), Write(505, 1)},
     {kDown}, Outcome::Done,
     [](SettingPage&) {
       // The project holds the row, 6; the offset of two exists in the register value alone.
       EXPECT_EQ(project::GetInteger(FieldId::S5), 6u);
       // The stored integer is unsigned, so the negative position must be cast back to 32 signed
       // bits before comparing.
       EXPECT_EQ(static_cast<int32_t>(project::GetInteger(FieldId::S10)), -1);
     }},
    {"SmpUploadThreeReadsWrapsTheSegmentByte", "CSMPFormView", 0,
     {{310, 11}, {311, 12}, {325, 13}, {330, 14}, {337, 15}, {338, 1}, {341, 0x0201},
      {348, 0x0101}, {349, 7}, {350, 0xFFFE}, {351, 0xFFFF}, {364, 3}, {365, 2}, {366, 16}, {373, 17},
      {0x0001, 0x011E}},
     nullptr, true, {Read(310, 32), Read(348, 26), Read(0x0001, 1)}, {kUp}, Outcome::Done,
     [](SettingPage& p) {
       // The block at Po310 interleaves two groups of edits: 2094 comes from Po310, but 2102,
       // eight ids later, comes from Po311. Reading the ids in sequence would put 12 into the
       // wrong edit.
       EXPECT_EQ(p.Text(2094), U("11"));
       EXPECT_EQ(p.Text(2102), U("12"));
       EXPECT_EQ(p.Text(2109), U("13"));
       EXPECT_EQ(p.Text(2086), U("14"));
       EXPECT_EQ(p.Text(2093), U("15"));
       EXPECT_EQ(p.Text(2077), U("7"));
       // Low word 0xFFFE and high word 0xFFFF join to 0xFFFFFFFE, which is -2 as a signed 32-bit
       // value.
       EXPECT_EQ(p.Text(2078), U("-2"));
       // Po364 is 3 and Po365 is 2, so the position is 2 * 65536 + 3 = 131075. Swapped words would
       // give 196610.
       EXPECT_EQ(p.Text(2085), U("131075"));
       EXPECT_EQ(p.Text(2110), U("16"));
       EXPECT_EQ(p.Text(2117), U("17"));
       // Po338 and Po341 need no request of their own: the read of 32 registers from Po310 reaches
       // Po341.
       EXPECT_EQ(p.Value(2222), 1);
       EXPECT_EQ(p.Value(2119), 1);  // the low byte of Po341
       // High byte 1 minus 2 in eight bits: 255, shown as the first row.
       EXPECT_EQ(project::GetInteger(FieldId::S5), 255u);
       EXPECT_EQ(p.Selection(2076), 0);
       EXPECT_EQ(p.Value(2118), 1);
       // A control-mode byte no row has is kept as read and shows row 1.
       EXPECT_EQ(project::GetInteger(FieldId::S214), 30u);
       // The stored 30 is the low byte of 0x011E; its high byte gives the 1 expected in 2472.
       EXPECT_EQ(p.Selection(2471), 1);
       EXPECT_EQ(p.Value(2472), 1);
       EXPECT_EQ(g_ProjectModified.load(), 1);
     }},
};

class MultiStepTransferTest : public pagetest::PageTest,
                              public ::testing::WithParamInterface<MultiStepTransfer> {};

// Runs one table row: project, drive registers, page, edits, then a single transfer whose result,
// requests and messages are compared before the row's own checks.
TEST_P(MultiStepTransferTest, RequestsMessagesAndValues) {
  const MultiStepTransfer& c = GetParam();
  NewServoProject(c.model);
  for (const auto& [a, v] : c.drive) drive_.SetRegister(a, v);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  if (c.edit) c.edit(*page);
  // Cleared after the edits, because a selection can mark the project by itself; what the row's
  // checks see then comes from the transfer.
  g_ProjectModified = 0;
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, c.outcome);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  EXPECT_EQ(Texts(), expected);
  if (c.after) c.after(*page);
}

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(MultiStep, MultiStepTransferTest, ::testing::ValuesIn(kMultiStepTransfers),
                         [](const ::testing::TestParamInfo<MultiStepTransfer>& i) { return i.param.name; });

// --- failures: what was written stays, nothing after it is sent, and a
// partial upload changes nothing ---

struct MultiStepFailure {
  const char* name;
  const char* form;
  uint16_t model;
  bool upload;
  int failAt;  // the n-th operation fails on the link
  // The requests before the failing one. The failing one is not listed: with failAt 3, two are
  // expected.
  std::vector<Request> requests;
};

// Each failAt is a position in the model's full request sequence. In the position download, Po119
// is the sixth operation, after the Po505 read, three blocks and register 0x0001. Adding or moving
// a request means recounting these.
const MultiStepFailure kMultiStepFailures[] = {
    {"SmsPo505ReadFails", "CSMSFormView", 2, false, 1, {}},
    {"SmsSecondBlockFails", "CSMSFormView", 2, false, 3, {Read(505), Block(111, {100, 0, 1000, 2000, 3000})}},
    {"SmsUploadFailsAtPo111", "CSMSFormView", 2, true, 9,
     {Read(113), Read(114), Read(115), Read(151), Read(152), Read(153), Read(154), Read(155)}},
    {"SmpBlockBFails", "CSMPFormView", 0, false, 3, {Read(505), Block(310, DefaultBlockA())}},
    {"SmpPo119Fails", "CSMPFormView", 0, false, 6,
     {Read(505), Block(310, DefaultBlockA()), Block(330, DefaultBlockB()), Block(348, DefaultBlockC()),
      Write(0x0001, 0x0101)}},
    {"SmpUploadFailsAtTheLastRead", "CSMPFormView", 0, true, 3, {Read(310, 32), Read(348, 26)}},
};

class MultiStepFailureTest : public pagetest::PageTest, public ::testing::WithParamInterface<MultiStepFailure> {};

TEST_P(MultiStepFailureTest, StopsThereAndCommitsNothingRead) {
  const MultiStepFailure& c = GetParam();
  NewServoProject(c.model);
  // 7 differs from the defaults these pages open with, such as 100, 1000 and 2000, so a value
  // committed from a partial upload would show in the comparison with the snapshot.
  for (uint16_t a = 100; a < 400; ++a) drive_.SetRegister(a, 7);
  // With Po505 at 0 no bracket write is sent, which would otherwise shift the failAt positions.
  drive_.SetRegister(505, 0);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  // Taken after the page is opened, so that the comparison covers the transfer alone.
  const project::ProjectValues before = project::CaptureProject();
  link_.FailNextAt(c.failAt, comm::LinkStatus::Unreachable);
  g_ProjectModified = 0;
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, Outcome::Failed);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  // Must stop the test here, since back() on an empty list is undefined. The next check looks at
  // the last message and leaves room for others before it.
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().back(), U(kComm));
  // A download reads no values into the project, so the check for an unchanged project applies to
  // uploads.
  if (c.upload) {
    EXPECT_TRUE(project::CaptureProject() == before);
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(MultiStep, MultiStepFailureTest, ::testing::ValuesIn(kMultiStepFailures),
                         [](const ::testing::TestParamInfo<MultiStepFailure>& i) { return i.param.name; });

// --- focus-loss validation ---

struct MultiStepEntry {
  const char* form;
  uint16_t model;
  int id;
  const char* text;
  // For a refused or empty entry this is the value held before; for an accepted one it is the
  // normalised number, so "-007" becomes "-7".
  const char* shown;    // the edit's text afterwards
  const char* message;  // nullptr: none
};

// Limits are tried on both sides where it matters. Values too wide for their type must be refused
// before narrowing: -40000 cut to 16 bits would be 25536, and 99999999999 cut to 32 bits would be
// 1215752191, both within range. -2147483648 fits 32 bits yet is refused, as the range is
// symmetric.
const MultiStepEntry kMultiStepEntries[] = {
    {"CSMSFormView", 1, 1318, "-32000", "-32000", nullptr},
    {"CSMSFormView", 1, 1318, "-32001", "1000", "Po113 请输入-32000～32000的数据！"},
    {"CSMSFormView", 1, 1320, "32001", "3000", "Po115 请输入-32000～32000的数据！"},
    {"CSMSFormView", 2, 1324, "-40000", "0", "Po154 请输入-32000～32000的数据！"},
    {"CSMSFormView", 1, 1319, "-007", "-7", nullptr},
    {"CSMSFormView", 1, 1319, "abc", "2000", "Po114 请输入-32000～32000的数据！"},
    {"CSMSFormView", 1, 1950, "0", "100", "Po111的输入值超限，请输入1～15000的数据！"},
    {"CSMSFormView", 1, 1950, "15000", "15000", nullptr},
    {"CSMSFormView", 1, 1330, "30001", "300", "Po117的输入值超限，请输入0～30000的数据！"},
    {"CSMSFormView", 1, 1330, "00030000", "30000", nullptr},
    {"CSMSFormView", 1, 1319, "", "2000", nullptr},
    {"CSMPFormView", 0, 2078, "-007", "-7", nullptr},
    {"CSMPFormView", 0, 2078, "-2147483648", "0", "输入值超限，请输入-2147483647～2147483647的数据！"},
    {"CSMPFormView", 0, 2079, "-2147483647", "-2147483647", nullptr},
    {"CSMPFormView", 0, 2080, "2147483647", "2147483647", nullptr},
    {"CSMPFormView", 0, 2081, "99999999999", "0", "输入值超限，请输入-2147483647～2147483647的数据！"},
    {"CSMPFormView", 0, 2086, "0000", "1000", "输入值超限，请输入1～65535的数据！"},
    {"CSMPFormView", 0, 2087, "00012", "12", nullptr},
    {"CSMPFormView", 0, 2088, "65535", "65535", nullptr},
    {"CSMPFormView", 0, 2089, "65536", "1000", "输入值超限，请输入1～65535的数据！"},
    {"CSMPFormView", 0, 2094, "32000", "32000", nullptr},
    {"CSMPFormView", 0, 2105, "32001", "100", "输入值超限，请输入0～32000的数据！"},
    {"CSMPFormView", 0, 2117, "32001", "0", "输入值超限，请输入0～32000的数据！"},
    {"CSMPFormView", 0, 2077, "30001", "0", "输入值超限，请输入0～30000的数据！"},
    {"CSMPFormView", 0, 2077, "", "0", nullptr},
};

class MultiStepEntryTest : public pagetest::PageTest, public ::testing::WithParamInterface<MultiStepEntry> {};

TEST_P(MultiStepEntryTest, TakenOrRefusedWithTheFieldsMessage) {
  const MultiStepEntry& c = GetParam();
  NewServoProject(c.model);
  auto page = Open(c.form);
  ASSERT_TRUE(page);
  ExpectEntry(*page, c.id, c.text, c.shown, c.message);
  // A refused entry gets the focus back so that it can be corrected; where the focus goes after an
  // accepted one is not checked.
  if (c.message) {
    EXPECT_EQ(page->focus(), c.id);
  }
}

// The entries have no names, so tests are numbered by position; inserting a row renames those
// after it.
INSTANTIATE_TEST_SUITE_P(MultiStep, MultiStepEntryTest, ::testing::ValuesIn(kMultiStepEntries),
                         [](const ::testing::TestParamInfo<MultiStepEntry>& i) { return "case" + std::to_string(i.index); });

class MultiStepPageTest : public pagetest::PageTest {};

TEST_F(MultiStepPageTest, SpeedDownloadSaysTheRangeAloneAndRefusesEmptyEntries) {
  struct Case {
    uint16_t model;
    int id;
    const char* text;
    const char* message;
  };
  // On model 1 an empty or blank entry has its own text, while an emptied model-2 speed gets the
  // range text.
  const Case cases[] = {
      {1, 1950, "", kEmpty},
      {1, 1318, "", kEmpty},
      {1, 1330, " ", kEmpty},
      {1, 1318, "-32001", kSpeedCheck},
      {2, 1323, "40000", kSpeedCheck},
      // An emptied model-2 speed is refused with its range, never written as 0.
      {2, 1321, "", kSpeedCheck},
      {1, 1950, "15001", "Po111的输入值超限，请输入1～15000的数据！"},
  };
  for (const Case& c : cases) {
    NewServoProject(c.model);
    auto page = Open("CSMSFormView");
    ASSERT_TRUE(page);
    Clear();
    // The text is set without a focus loss, which would refill an empty edit or refuse a bad one,
    // so Download itself has to catch it.
    page->SetText(c.id, U(c.text));
    EXPECT_EQ(page->Download(Facts()), Outcome::Refused) << c.id << " " << c.text;
    EXPECT_EQ(Texts(), QStringList{U(c.message)}) << c.id << " " << c.text;
    // Validation comes before the first request: not even Po505 is read.
    EXPECT_TRUE(Requests().empty()) << pagetest::Describe(Requests());
  }
}

TEST_F(MultiStepPageTest, PositionDownloadRefusesEmptyEntriesWithTheirRange) {
  struct Case {
    int id;
    const char* message;
  };
  // One edit for each of the page's four ranges. Unlike the speed page, this one has no separate
  // text for an empty entry.
  const Case cases[] = {
      {2078, "输入值超限，请输入-2147483647～2147483647的数据！"},
      {2090, "输入值超限，请输入1～65535的数据！"},
      {2100, "输入值超限，请输入0～32000的数据！"},
      {2077, "输入值超限，请输入0～30000的数据！"},
  };
  for (const Case& c : cases) {
    NewServoProject(0);
    auto page = Open("CSMPFormView");
    ASSERT_TRUE(page);
    Clear();
    page->SetText(c.id, QString());
    EXPECT_EQ(page->Download(Facts()), Outcome::Refused) << c.id;
    EXPECT_EQ(Texts(), QStringList{U(c.message)}) << c.id;
    EXPECT_TRUE(Requests().empty()) << pagetest::Describe(Requests());
  }
}

TEST_F(MultiStepPageTest, ModelTwoSpeedsOnlyOnModelTwoAndTheirOwnChangeGroup) {
  NewServoProject(1);
  auto one = Open("CSMSFormView");
  ASSERT_TRUE(one);
  // On model 1 these controls are absent, not merely hidden, which is why Has is asked here and
  // Visible on model 2.
  for (int id : {1321, 1322, 1323, 1324, 1325, 1125, 1126, 1129, 1130, 1131}) EXPECT_FALSE(one->Has(id)) << id;
  EXPECT_TRUE(one->Has(1318));

  NewServoProject(2);
  auto page = Open("CSMSFormView");
  ASSERT_TRUE(page);
  for (int id : {1321, 1325, 1125, 1131}) EXPECT_TRUE(page->Visible(id)) << id;
  // Leaving an unchanged edit marks nothing; a change in either group does.
  g_ProjectModified = 0;
  page->FocusLost();
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // 1323 belongs to the model-2 speeds; 1950, changed further down, is in the other group.
  page->SetText(1323, U("5"));
  page->FocusLost();
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(project::GetInteger(FieldId::S223), 5u);
  g_ProjectModified = 0;
  // A second focus loss with the same text marks nothing, because the edit now equals the stored
  // value.
  page->FocusLost();
  EXPECT_EQ(g_ProjectModified.load(), 0);
  page->SetText(1950, U("200"));
  page->FocusLost();
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The radio pair: "启动" stores 1, "不启动" 0, each change marks the project.
  EXPECT_EQ(page->Items(1952), (QStringList{U("SMS:15"), U("SMS:16")}));
  g_ProjectModified = 0;
  // A selection is stored at once, without a focus loss.
  page->Select(1952, 0);
  EXPECT_EQ(project::GetInteger(FieldId::S56), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The shared values: what this page stores is what the speed-loop tab shows.
  auto ramp = Open("CSMSSRDTFormView");
  ASSERT_TRUE(ramp);
  // The 200 was entered in 1950 on the first page; the other page shows it in 1396 because both
  // use the same project value.
  EXPECT_EQ(ramp->Text(1396), "200");
}

TEST_F(MultiStepPageTest, EmptyEntryRefillsWithoutCheckingTheOthers) {
  NewServoProject(1);
  auto page = Open("CSMSFormView");
  ASSERT_TRUE(page);
  // Out of range on purpose: if the focus loss checked this edit as well, a message would appear.
  page->SetText(1318, U("99999"));
  page->SetText(1319, U(""));
  EXPECT_EQ(page->FocusLost(), pages::Pass::Refilled);
  EXPECT_EQ(page->Text(1319), U("2000"));
  EXPECT_TRUE(Texts().isEmpty());
  // Changes the project behind the page's back; the edit follows once ShowValues runs, again with
  // 0x8300 shown as -32000.
  project::SetInteger(FieldId::S52, 0x8300);
  page->ShowValues();
  EXPECT_EQ(page->Text(1319), U("-32000"));
}

TEST_F(MultiStepPageTest, SpeedUnitChangesTheEightSpeedTooltips) {
  NewServoProject(0);
  auto page = Open("CSMPFormView");
  ASSERT_TRUE(page);
  // The first and last of the eight speeds stand for the whole row, Po330 to Po337.
  EXPECT_EQ(page->Hint(2086), U("0.1r/min （1～65535） Po330"));
  EXPECT_EQ(page->Hint(2093), U("0.1r/min （1～65535） Po337"));
  g_ProjectModified = 0;
  page->Select(2222, 1);
  EXPECT_EQ(page->Hint(2086), U("0.01KHz （1～65535） Po330"));
  EXPECT_EQ(page->Hint(2093), U("0.01KHz （1～65535） Po337"));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // Positions, times and the cycle count do not depend on the speed unit, so their hints must keep
  // their own units after the switch.
  EXPECT_EQ(page->Hint(2078), U("N/A （-2147483647～2147483647） Po350"));
  EXPECT_EQ(page->Hint(2109), U("ms （0～32000） Po325"));
  EXPECT_EQ(page->Hint(2077), U("N/A （0～30000）(注:0代表持续循环)"));
}

}  // namespace
}  // namespace multisteptest
