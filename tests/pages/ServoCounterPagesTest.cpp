// The servo gantry synchronisation, high-speed counter and interrupt
// fixed-length pages over the fake drive: 32-bit pairs, digit lists, signed
// values, the read-only count and capture texts, their exact requests; and
// the values of the pages through a project file written and read back.
#include "PageTestSupport.h"

#include "pages/servo/model/ServoPages.h"
#include "platform/Archive.h"
#include "project/ProjectFile.h"
#include "project/ProjectStore.h"

#include <string>

namespace {

using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

// Moves values between registers, page and project in both directions: an upload turns register
// words into texts, list selections and project fields, and a download turns them back into writes
// whose order is compared. SetUp starts from a new project for model 0, and the fixed-length and
// round-trip fixtures inherit it. Project fields and g_ProjectModified are global, so a test
// presets them before the step that depends on them. Clear comes after the preparation, and a link
// failure is set up after Clear, right before the transfer.
class ServoCounterTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
  }
  // Renders the requests as one string, so a single comparison covers their kind, address, values
  // and order.
  std::string Sent() const { return pagetest::Describe(Requests()); }
};

// --- gantry ---

TEST_F(ServoCounterTest, GantryDownloadWritesSevenSingleRegistersPairsLowWordFirst) {
  auto page = Open("CLMSyncFormView");
  ASSERT_TRUE(page);
  page->SetText(1345, QStringLiteral("30000"));
  page->SetText(1347, QStringLiteral("65535"));
  // 70000 is 0x11170, so 0x1170 goes to 0x0180 and 1 to 0x0181.
  page->SetText(1348, QStringLiteral("70000"));
  page->SetText(1349, QStringLiteral("2147483647"));
  page->Select(1346, 1);
  g_ProjectModified = 0;
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Sent(), pagetest::Describe({Write(0x017D, 30000), Write(0x017E, 1), Write(0x017F, 65535),
                                        Write(0x0180, 0x1170), Write(0x0181, 1), Write(0x0182, 0xFFFF),
                                        Write(0x0183, 0x7FFF)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  // The download also stores the edits in the project, the 32-bit value undivided.
  EXPECT_EQ(project::GetInteger(FieldId::S75), 70000u);

  // A failed fifth write leaves Po384's low word written, its high word not.
  Clear();
  // Writes are counted from 1: the four up to 0x0180 arrive, the one to 0x0181 fails, and the rest
  // are not sent.
  link_.FailNextAt(5, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Download(Facts()), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 4u);
  // The register operation's own message, then the page's.
  EXPECT_EQ(Texts().back(), U("通讯错误，请检查！"));
}

TEST_F(ServoCounterTest, GantryUploadReadsPairsAndKeepsAnUnlistedSource) {
  drive_.SetRegister(0x017D, 1200);
  drive_.SetRegister(0x017E, 0x0102);  // low byte 2: no item has it
  drive_.SetRegister(0x017F, 300);
  drive_.SetRegister(0x0180, 10);
  drive_.SetRegister(0x0182, 0x86A0);
  // With 0x86A0 in the low word this makes 0x000186A0, which is 100000.
  drive_.SetRegister(0x0183, 0x0001);
  auto page = Open("CLMSyncFormView");
  ASSERT_TRUE(page);
  Clear();
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Sent(), pagetest::Describe({Read(0x017D), Read(0x017E), Read(0x017F), Read(0x0180, 2),
                                        Read(0x0182, 2)}));
  EXPECT_EQ(page->Text(1349), "100000");
  EXPECT_EQ(page->Text(1345), "1200");
  // The project keeps the byte the drive sent, although the list shows item 0 because no item
  // stands for 2.
  EXPECT_EQ(project::GetInteger(FieldId::S77), 2u);
  EXPECT_EQ(page->Selection(1346), 0);
  // An upload on this page leaves the modified mark alone, unlike the counter page, where it sets
  // the mark.
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // No selection stores and writes 1.
  page->Select(1346, -1);
  g_ProjectModified = 0;
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests().at(1), Write(0x017E, 1));
  EXPECT_EQ(project::GetInteger(FieldId::S77), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

// Three locked calls leave three messages in call order. In English the upload and the download
// each have their own text. The language is looked up at the time of the call, so the open page
// follows the change to Chinese.
TEST_F(ServoCounterTest, GantryFaultTextsAndCounterLink) {
  auto page = Open("CLMSyncFormView");
  ASSERT_TRUE(page);
  pages::LockFacts fault = Facts();
  fault.driveFault = true;
  g_LanguageType = 1;
  EXPECT_EQ(page->Upload(fault), Outcome::Locked);
  EXPECT_EQ(page->Download(fault), Outcome::Locked);
  g_LanguageType = 0;
  EXPECT_EQ(page->Download(fault), Outcome::Locked);
  EXPECT_EQ(Texts(), (QStringList{U("Mechanical malfunction!"), U("Servo drive failure!"), U("驱动器故障！")}));
  const pages::PageDescriptor& spec = page->spec();
  ASSERT_EQ(spec.links.size(), 1u);
  EXPECT_EQ(spec.links[0].id, 2260);
  EXPECT_EQ(spec.links[0].kind, 91);
  // The link's kind has to equal the flag kind of the page it opens; both sides are checked so
  // that neither is changed alone.
  EXPECT_EQ(pages::FindPage("CSHSCFormView")->openFlagKind, 91);
}

// shown is the text left in the edit after the entry, and a null message means that the entry is
// accepted silently.
struct GantryRangeCase {
  int id;
  const char* text;
  const char* shown;
  const char* message;
};
// Rejected rows show the stored value that the test sets, 1000 or 10, and not the nearest limit.
// The rows sit on both sides of a bound, such as 65535 and 65536. The twenty-digit number does not
// fit even into 64 bits and must still be rejected, and 00070 loses its leading zeros.
const GantryRangeCase kGantryRangeCases[] = {
    {1347, "9", "1000", "Po383的输入值超限，请输入10～65535的数据！"},
    {1347, "10", "10", nullptr},
    {1347, "65535", "65535", nullptr},
    {1347, "65536", "1000", "Po383的输入值超限，请输入10～65535的数据！"},
    {1345, "0", "1000", "Po381的输入值超限，请输入1～30000的数据！"},
    {1348, "2147483647", "2147483647", nullptr},
    {1348, "2147483648", "10", "Po384的输入值超限，请输入1～2147483647的数据！"},
    {1348, "99999999999999999999", "10", "Po384的输入值超限，请输入1～2147483647的数据！"},
    {1349, "00070", "70", nullptr},
};

TEST_F(ServoCounterTest, GantryValidation) {
  for (const GantryRangeCase& c : kGantryRangeCases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    // Set before the page is opened, because these are the values a rejected entry falls back to.
    // The page is opened anew for each row, so no row sees the text of the one before.
    project::SetInteger(FieldId::S73, 1000);
    project::SetInteger(FieldId::S74, 1000);
    project::SetInteger(FieldId::S75, 10);
    auto page = Open("CLMSyncFormView");
    ASSERT_TRUE(page);
    ExpectEntry(*page, c.id, c.text, c.shown, c.message);
  }
  // An empty edit refuses the download.
  auto page = Open("CLMSyncFormView");
  page->SetText(1348, QString());
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("输入值不能为空!")});
}

// --- high-speed counter ---

// Digit list ids of PL120 A-D, Po300 A-D, PL100 A-D, PL101 A-D.
constexpr int kPl120[] = {2229, 2230, 2231, 2232};
// Element 0 is digit A, the lowest hexadecimal digit of the register, and element 3 is digit D,
// the highest. Item 1 in element 3 therefore stands for 0x1000.
constexpr int kPo300[] = {2233, 2234, 2235, 2236};
constexpr int kPl100[] = {2237, 2238, 2239, 2240};
constexpr int kPl101[] = {2245, 2246, 2247, 2248};

// The selections match the words that a download of a new project sends: PL100 is 0x0010, so digit
// B is 1; PL101 is 0x0100, so digit C is 1; Po300 is 0x1000, so digit D is 1.
TEST_F(ServoCounterTest, CounterNewProjectDigits) {
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Selection(kPl100[1]), 1);
  EXPECT_EQ(page->Selection(2242), 1);
  EXPECT_EQ(page->Selection(kPl101[2]), 1);
  EXPECT_EQ(page->Selection(2251), 1);
  EXPECT_EQ(page->Selection(kPo300[3]), 1);
  for (int id : {2253, kPl120[0], kPl120[1], kPl100[0], kPl101[0], kPo300[0]}) EXPECT_EQ(page->Selection(id), 0) << id;
  EXPECT_EQ(page->Items(kPl120[3]).size(), 9);
  EXPECT_EQ(page->Items(kPl101[0]), page->Items(kPl101[1]));  // shared rows
  EXPECT_EQ(page->Hint(2225), U("N/A （-2147483647～+2147483647）"));
  EXPECT_EQ(page->Text(1114), "SHSC:0");
  EXPECT_EQ(page->Text(1582), "SHSC:39");
}

TEST_F(ServoCounterTest, CounterUploadDigitsCountsAndModifiedMark) {
  // Element i is the register 0x044C + i, so element 20 is PL120 at 0x0460. A 32-bit value takes
  // two elements, low word first.
  std::vector<uint16_t> block(22, 0);
  block[0] = 0x0031;  // PL100: B 3 (beyond), A 1
  block[1] = 0x0900;  // PL101: C 9 (beyond)
  block[2] = 0x0000;  // PL102 = 65536
  block[3] = 0x0001;
  block[6] = 0xFFFF;  // PL106 = -1
  block[7] = 0xFFFF;
  block[8] = 0x0005;  // PL108 = 5
  block[16] = 0x0000;  // PL116 = -2147483648
  block[17] = 0x8000;
  block[20] = 0x1234;  // PL120
  block[21] = 0x0305;  // PL121: low byte 5
  drive_.SetRegisters(0x044C, block);
  drive_.SetRegister(0x012C, 0x7000);  // Po300.D 7 (beyond)
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  Clear();
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Sent(), pagetest::Describe({Read(0x044C, 22), Read(0x012C, 1)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(page->Text(2256), "65536");
  EXPECT_EQ(page->Text(2225), "-1");
  // The count and capture texts are also kept in this global array, so they outlive the page
  // object.
  EXPECT_EQ(g_SavedPageTexts[112], "-1");
  EXPECT_EQ(g_SavedPageTexts[113], "5");
  EXPECT_EQ(g_SavedPageTexts[114], "-2147483648");
  // PL120 0x1234: A 4 beyond its three items shows item 0; B 3, C 2, D 1.
  EXPECT_EQ(page->Selection(kPl120[0]), 0);
  EXPECT_EQ(page->Selection(kPl120[1]), 3);
  EXPECT_EQ(page->Selection(kPl120[2]), 2);
  EXPECT_EQ(page->Selection(kPl120[3]), 1);
  // The digit 7 has no item, so the list stays at item 1 from the new project. The next two lines
  // show the same for digit 3 of PL100.B and digit 9 of PL101.C.
  EXPECT_EQ(page->Selection(kPo300[3]), 1);
  EXPECT_EQ(page->Selection(kPl100[1]), 1);
  EXPECT_EQ(page->Selection(kPl101[2]), 1);
  EXPECT_EQ(page->Selection(2253), 0);
  // Of 0x0305 the low byte is stored. The value 5 is kept although list 2253 shows item 0.
  EXPECT_EQ(project::GetInteger(FieldId::S195), 5u);
  // Item 5 of PL120.B: 0x1254, digit A stays 4.
  page->Select(kPl120[1], 5);
  // A selection replaces its own digit in the stored word and leaves the other three: 0x1234
  // becomes 0x1254. Building the word from the four lists instead would lose the 4 in digit A.
  EXPECT_EQ(project::GetInteger(FieldId::S196), 0x1254u);
}

TEST_F(ServoCounterTest, CounterDownloadWritesPo300ThenThreeBlocks) {
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  page->SetText(2256, QStringLiteral("-1"));
  page->SetText(2257, QStringLiteral("70000"));
  // In two's complement this is 0x80000001, sent as 0x0001 and then 0x8000.
  page->SetText(2224, QStringLiteral("-2147483647"));
  // A lone minus sign counts as 0: two zero words are sent, and the edit shows 0 afterwards.
  page->SetText(2223, QStringLiteral("-"));
  page->Select(2253, 1);
  // Item 4 of digit C gives 0x0400, the first word of the last block. Item 1 of list 2253 is the
  // 0x0001 behind it.
  page->Select(kPl120[2], 4);
  g_ProjectModified = 0;
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Sent(), pagetest::Describe({Write(0x012C, 0x1000),
                                        Block(0x044C, {0x0010, 0x0100, 0xFFFF, 0xFFFF, 0x1170, 0x0001}),
                                        Block(0x0456, {0x0010, 0x0100, 0x0001, 0x8000, 0x0000, 0x0000}),
                                        Block(0x0460, {0x0400, 0x0001})}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(page->Text(2223), "0");
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // The count and capture registers are never written.
  for (const Request& r : Requests()) {
    if (r.kind != Request::Kind::Block) continue;
    // Walks through the registers a block covers, since a block that starts below the forbidden
    // ranges could still reach into them. Single writes are skipped above; the one that occurs
    // goes to 0x012C.
    for (uint16_t a = r.address; a < r.address + r.values.size(); ++a) {
      EXPECT_FALSE((a >= 0x0452 && a <= 0x0455) || (a >= 0x045C && a <= 0x045F)) << a;
    }
  }
}

TEST_F(ServoCounterTest, CounterEmptiedValueIsRefilledAndWrittenAsStored) {
  // Project fields are unsigned, so -5 is stored as 0xFFFFFFFB. The page shows it as signed and
  // sends it as 0xFFFB and 0xFFFF.
  project::SetInteger(FieldId::S203, static_cast<uint32_t>(-5));
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Text(2257), "-5");
  page->SetText(2257, QString());
  Clear();
  // There is no FocusLost before this call, so the download itself has to refill the empty edit.
  // The gantry page refuses to download in the same situation.
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(page->Text(2257), "-5");
  ASSERT_EQ(Requests().size(), 4u);
  // Request 0 is the single write of Po300 and request 1 the block at 0x044C, whose words 4 and 5
  // are the pair at 0x0450.
  EXPECT_EQ(Requests()[1].values[4], 0xFFFB);
  EXPECT_EQ(Requests()[1].values[5], 0xFFFF);
}

TEST_F(ServoCounterTest, CounterFailuresCommitNothingOrStopTheBlocks) {
  // Differs from the new project's 0x0010, so a value committed too early would show up in the
  // check of S198.
  drive_.SetRegisters(0x044C, {0x0011});
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  Clear();
  // The block read succeeds and the read of Po300 fails. Values are committed after both reads, so
  // a failure cannot leave the project half updated.
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
  EXPECT_EQ(Texts().back(), U("通讯错误，请检查！"));
  EXPECT_EQ(project::GetInteger(FieldId::S198), 0x0010u);  // the first read is not committed
  EXPECT_EQ(g_ProjectModified.load(), 0);

  Clear();
  // Po300 and the first block have arrived when the third write fails. They are not taken back,
  // and the last block is not sent.
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Download(Facts()), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Texts().back(), U("通讯错误，请检查！"));
}

struct CounterRangeCase {
  const char* text;
  const char* shown;
  bool accepted;
};
// The range is symmetric, so -2147483648 is rejected when typed, although an upload can show it in
// a capture text. The input is tidied before the check: -0050 becomes -50, --7 becomes -7 and a
// lone minus sign becomes 0, all without a message.
const CounterRangeCase kCounterRangeCases[] = {
    {"-2147483647", "-2147483647", true}, {"2147483647", "2147483647", true}, {"-2147483648", "0", false},
    {"2147483648", "0", false},           {"12345678901234567890", "0", false}, {"-", "0", true},
    {"-0050", "-50", true},               {"--7", "-7", true},
};

TEST_F(ServoCounterTest, CounterSignedValidation) {
  for (const CounterRangeCase& c : kCounterRangeCases) {
    SCOPED_TRACE(c.text);
    project::SetInteger(FieldId::S204, 0);
    auto page = Open("CSHSCFormView");
    ASSERT_TRUE(page);
    Clear();
    page->SetText(2224, U(c.text));
    page->FocusLost();
    EXPECT_EQ(page->Text(2224), U(c.shown));
    // Rejection is judged by the message as well as by the text, since 0 is shown both for a
    // rejected entry and for the accepted lone minus sign.
    EXPECT_EQ(Texts(), c.accepted ? QStringList{}
                                  : QStringList{U("PL112的输入值超限，请输入-2147483647～2147483647的数据！")});
  }
}

}  // namespace

namespace {

// --- interrupt fixed length ---

class ServoFixedLengthTest : public ServoCounterTest {};

// One register carries two settings, the mode in its high byte and the enable in its low byte:
// 0x0100 is mode 1 with enable 0. With 0x0201 the mode list shows item 0, while the project keeps
// the byte 2.
TEST_F(ServoFixedLengthTest, NewProjectAndTwoBytesOfOneRegister) {
  auto page = Open("CSILFormView");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Text(1352), "100");
  EXPECT_EQ(page->Text(1353), "100");
  EXPECT_EQ(page->Text(1951), "1000");
  EXPECT_EQ(page->Text(1328), "0");
  EXPECT_EQ(page->Selection(1354), 0);
  EXPECT_EQ(page->Selection(1293), 0);
  EXPECT_EQ(page->Text(1114), "SIL:0");

  struct Case {
    uint16_t po388;
    int mode, enable;
    uint8_t modeByte;
  };
  for (const Case& c : {Case{0x0100, 1, 0, 1}, Case{0x0201, 0, 1, 2}}) {
    drive_.SetRegister(0x0184, c.po388);
    Clear();
    EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
    EXPECT_EQ(Sent(), pagetest::Describe({Read(0x0136), Read(0x0137), Read(0x014A), Read(0x015E, 2), Read(0x0184)}));
    EXPECT_EQ(page->Selection(1354), c.mode);
    EXPECT_EQ(page->Selection(1293), c.enable);
    EXPECT_EQ(project::GetInteger(FieldId::S82), c.modeByte);
    EXPECT_EQ(g_ProjectModified.load(), 0);
  }
  // The download writes the selected items: mode 0, enable 1.
  page->SetText(1951, QStringLiteral("1"));
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // The mode comes from the selected item and not from the stored byte 2, so 0x0001 is sent and
  // not 0x0201.
  EXPECT_EQ(Requests().back(), Write(0x0184, 0x0001));
}

TEST_F(ServoFixedLengthTest, DownloadWritesSixRegistersTargetLowWordFirst) {
  auto page = Open("CSILFormView");
  ASSERT_TRUE(page);
  page->SetText(1352, QStringLiteral("32000"));
  page->SetText(1353, QStringLiteral("0"));
  page->SetText(1951, QStringLiteral("65535"));
  page->SetText(1328, QStringLiteral("-1"));
  page->Select(1354, 1);
  page->Select(1293, 1);
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  // The signed target -1 fills both words with 0xFFFF, and mode 1 with enable 1 combine to 0x0101.
  EXPECT_EQ(Sent(), pagetest::Describe({Write(0x0136, 32000), Write(0x0137, 0), Write(0x014A, 65535),
                                        Write(0x015E, 0xFFFF), Write(0x015F, 0xFFFF), Write(0x0184, 0x0101)}));
  page->SetText(1328, QStringLiteral("70000"));
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests()[3], Write(0x015E, 0x1170));
  EXPECT_EQ(Requests()[4], Write(0x015F, 0x0001));
  // An empty edit refuses; a failed write stops there.
  page->SetText(1353, QString());
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("输入值不能为空!")});
  page->SetText(1353, QStringLiteral("5"));
  Clear();
  // The three writes before the target arrive; the failing fourth is its low word, so the target
  // pair stays untouched.
  link_.FailNextAt(4, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Download(Facts()), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(Texts().back(), U("通讯错误，请检查！"));
}

struct FixedLengthRangeCase {
  int id;
  const char* text;
  const char* shown;
  const char* message;
};
// A lone minus sign is 0 in the signed edit 1328 but is rejected in 1353, whose range starts at 0.
// Rejected rows show the stored value again.
const FixedLengthRangeCase kFixedLengthRangeCases[] = {
    {1352, "32000", "32000", nullptr},
    {1352, "32001", "100", "Po310的输入值超限，请输入0～32000的数据！"},
    {1951, "0", "1000", "Po330的输入值超限，请输入1～65535的数据！"},
    {1951, "1", "1", nullptr},
    {1951, "65535", "65535", nullptr},
    {1951, "65536", "1000", "Po330的输入值超限，请输入1～65535的数据！"},
    {1328, "-2147483647", "-2147483647", nullptr},
    {1328, "-2147483648", "0", "Po350的输入值超限，请输入-2147483647～2147483647的数据！"},
    {1328, "12345678901234567890", "0", "Po350的输入值超限，请输入-2147483647～2147483647的数据！"},
    {1328, "-", "0", nullptr},
    {1353, "-", "100", "Po311的输入值超限，请输入0～32000的数据！"},
};

TEST_F(ServoFixedLengthTest, Validation) {
  for (const FixedLengthRangeCase& c : kFixedLengthRangeCases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    // The same numbers as in a new project, set again for each row so that a value stored by an
    // earlier row cannot become the fallback.
    project::SetInteger(FieldId::S78, 100);
    project::SetInteger(FieldId::S80, 1000);
    project::SetInteger(FieldId::S81, 0);
    auto page = Open("CSILFormView");
    ASSERT_TRUE(page);
    ExpectEntry(*page, c.id, c.text, c.shown, c.message);
  }
}

}  // namespace

namespace {

// --- the project file ---

class ServoProjectRoundTripTest : public ServoCounterTest {};

// What the pages took from the drive is saved with the project and shown
// again when the file is read back: the count texts, the saved texts of
// the gain and braking-resistor pages, the digits, the pairs.
TEST_F(ServoProjectRoundTripTest, PageValuesSurviveSaveAndOpen) {
  std::vector<uint16_t> block(22, 0);
  block[0] = 0x0031;
  block[2] = 0xFFFE;  // PL102 = -2
  block[3] = 0xFFFF;
  block[16] = 0x0000;  // PL116 = -2147483648
  block[17] = 0x8000;
  block[20] = 0x1234;
  drive_.SetRegisters(0x044C, block);
  drive_.SetRegisters(0x00C8, {1500, 1600});
  drive_.SetRegister(0x0324, 47);
  drive_.SetRegisters(0x0180, {0x1170, 1});
  // The first text of a visit has a second use: after the reset it must not be shown. It therefore
  // has to differ from what a new project shows, while the later texts, such as the 0 of 2127,
  // need not.
  struct Visit {
    const char* form;
    std::vector<std::pair<int, const char*>> texts;
  };
  const Visit visits[] = {
      {"CSHSCFormView", {{2256, "-2"}, {2226, "-2147483648"}}},
      {"CSGAFormView", {{2125, "1500"}, {2126, "1600"}, {2127, "0"}}},
      {"CSMSPTRBFormView", {{1449, "47"}}},
      {"CLMSyncFormView", {{1348, "70000"}}},
  };
  for (const Visit& visit : visits) {
    auto page = Open(visit.form);
    ASSERT_TRUE(page);
    // The page object is gone after each pass, so whatever is to be saved must have left it during
    // the upload.
    ASSERT_EQ(page->Upload(Facts()), Outcome::Done) << visit.form;
  }
  platform::ArchiveWriter w;
  // The project is written to memory and not to disk. This has to happen before SetUp below
  // replaces the values.
  project::WriteProject(project::CaptureProject(), w);

  // A new project, then the file read back.
  SetUp();
  for (const Visit& visit : visits) {
    auto page = Open(visit.form);
    EXPECT_NE(page->Text(visit.texts.front().first), U(visit.texts.front().second)) << visit.form;
  }
  // Starts from the new project's values with the defaults applied. ReadProject then fills v, and
  // the pages see the result once CommitProject has stored it, which is why the status is checked
  // in between.
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  platform::ArchiveReader r(w.bytes());
  ASSERT_EQ(project::ReadProject(r, v).status, project::ReadStatus::Ok);
  project::CommitProject(v);
  for (const Visit& visit : visits) {
    SCOPED_TRACE(visit.form);
    auto page = Open(visit.form);
    ASSERT_TRUE(page);
    for (const auto& [id, text] : visit.texts) EXPECT_EQ(page->Text(id), U(text)) << id;
  }
  auto counter = Open("CSHSCFormView");
  EXPECT_EQ(counter->Selection(kPl120[1]), 3);
  EXPECT_EQ(counter->Selection(kPl120[0]), 0);  // digit 4 beyond the list, kept
  // The whole word survives, including the digit 4 that the list cannot show. Saving the
  // selections instead would have given 0x1230.
  EXPECT_EQ(project::GetInteger(FieldId::S196), 0x1234u);
}

}  // namespace
