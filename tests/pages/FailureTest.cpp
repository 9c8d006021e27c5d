// Failing reads and writes of the plans: the messages in order, the run
// state after a failed write, and uploads that commit nothing unless every
// read succeeded.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"

#include <functional>

namespace {

using comm::LinkStatus;
using pagetest::Block;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;

// An operation that fails as unreachable adds this message first, and the page's own message, if
// it has one, follows. Two unreachable operations in a row give it twice, as in the case whose run
// state can't be read.
const char* kHttp = "无法建立HTTP链接！";
const char* kComm = "通讯错误，请检查！";
// Expected where a write failed and register 0x1005 then read nonzero (1 or 2 in the cases). Where
// it read 0 or could not be read, the plans that ask for the run state end with kComm instead.
const char* kEnabled = "下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！";

// One scripted failure and everything that must follow from it. The two kinds of failure leave
// different traces: an unreachable operation is missing from requests, while a write the drive
// refuses is listed there, because it did arrive.
struct Case {
  const char* name;
  const char* form;
  uint16_t model;
  bool upload;
  // Counts from 1 over reads and writes alike, a block being one operation. The AI download whose
  // block fails has 2 here because its read of 0x0746 is operation 1.
  int failAt;                  // operation failing unreachable (0 none; -1: unknown registers refused)
  uint16_t refusedWrite;       // register whose writes get exception 4 (0 none)
  // With -1 the register is just not set, which does not make it unreadable: unknown registers
  // read as zero unless failAt is -1. A case that needs the run-state read to fail must make that
  // operation fail too.
  int runState;                // register 0x1005; -1 unset
  // Runs on the opened page before the transfer; with nullptr the page is transferred just as it
  // opened.
  std::function<void(SettingPage&)> edit;
  std::vector<Request> requests;
  // The complete list, in order. An empty list means that the failure must show nothing at all,
  // yet the outcome is still Failed.
  std::vector<const char*> messages;
  int driveRunState;           // g_DriveRunState after; -1 not checked
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The position in this table becomes the test's name, so a case inserted in the middle renumbers
// those after it. Append new cases if the existing names are used in filters.
const Case kCases[] = {
    {"upload: third read fails", "CIMSPTOLFormView", 100, true, 3, 0, -1, nullptr,
     {Read(0x0704), Read(0x0705)}, {kHttp, kComm}, -1},
    {"upload: first read refused by the drive shows only the page's message", "CIMSPTZCDFormView", 100, true, -1, 0, -1,
     nullptr, {Read(0x0737)}, {kComm}, -1},
    {"block write fails, drive enabled", "CIMSPTOLFormView", 100, false, 1, 0, 1, nullptr, {Read(0x1005)},
     {kHttp, kEnabled}, 1},
    {"block write fails, drive stopped", "CIMSPTOLFormView", 100, false, 1, 0, 0, nullptr, {Read(0x1005)},
     {kHttp, kComm}, 0},
    {"block write fails, run state unreadable", "CIMSPTOLFormView", 100, false, 1, 0, -1, nullptr, {},
     {kHttp, kHttp, kComm}, -1},
    {"second quiet write refused: no box of the register layer, then the run state", "CIMSPTOHFormView", 100, false,
     0, 0x071A, 2, nullptr, {Write(0x072F, 1), Write(0x071A, 1), Read(0x1005)}, {kEnabled}, 2},
    {"other protections: second block fails, run state 0", "CIMSPTOPFormView", 100, false, 2, 0, 0, nullptr,
     {Block(0x0725, {1, 250}), Read(0x1005)}, {kHttp, kComm}, 0},
    {"free stop: a refused reported write ends without a page message", "CIMSPTSWFormView", 100, false, 0, 0x0700,
     1, nullptr, {Write(0x0700, 0)}, {"系统锁定!"}, -1},
    {"speed loop general: block failure is a plain communication error", "CIMSSRFormView", 100, false, 1, 0, 1,
     [](SettingPage& p) { p.SetText(2025, "20"); }, {}, {kHttp, kComm}, -1},
    {"speed loop 200: reported write failure ends silently", "CIMSSRFormView", 200, false, 0, 0x080C, 1,
     [](SettingPage& p) {
       // The edits go out times 100: "25" becomes 2500 at 0x0809, "5" 500 at 0x080D and "0.6" 60
       // at 0x080E. The 20 at 0x080C is not edited here. Its refusal stops the plan, so 500 and 60
       // are not sent.
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
     },
     {Write(0x0809, 2500), Write(0x080C, 20)}, {"从机设备故障!"}, -1},
    {"speed loop 200: run state unreadable after success", "CIMSSRFormView", 200, false, 5, 0, -1,
     [](SettingPage& p) {
       // The same edits, but here all four writes succeed. Operation 5 is the run-state read after
       // them, so the upload of values is complete and the outcome is still Failed.
       p.SetText(1515, "25");
       p.SetText(1489, "5");
       p.SetText(2029, "0.6");
     },
     {Write(0x0809, 2500), Write(0x080C, 20), Write(0x080D, 500), Write(0x080E, 60)}, {kHttp, "通讯错误！"}, -1},
    {"torque reference: FC07 write fails, run state 1", "CIMSTCTGFormView", 100, false, 0, 0x0C07, 1, nullptr,
     {Write(0x0C06, 0), Write(0x0C07, 3000), Read(0x1005)}, {kEnabled}, 1},
    {"torque reference 200: FA23 quiet write fails, FC06 not written", "CIMSTCTGFormView", 200, false, 0, 0x0A17, 1,
     nullptr, {Write(0x0A17, 210)}, {}, -1},
    {"AI upload: the F770 read fails before the connection check", "CIIOSetAIFormView", 100, true, 1, 0, -1, nullptr,
     {}, {kHttp, kComm}, -1},
    {"AI upload: monitor read fails", "CIIOSetAIFormView", 100, true, 3, 0, -1, nullptr,
     {Read(0x0746), Read(0x0400, 18)}, {kHttp, kComm}, -1},
    {"AI download: the F770 read fails, nothing written", "CIIOSetAIFormView", 100, false, 1, 0, 1, nullptr, {},
     {kHttp, kComm}, -1},
    {"AI download: block fails, plain error without run state", "CIIOSetAIFormView", 100, false, 2, 0, 1, nullptr,
     {Read(0x0746)}, {kHttp, kComm}, -1},
    {"AO download: block fails, no percentage, no run state", "CIIOSetAOFormView", 100, false, 1, 0, 1,
     [](SettingPage& p) { p.Select(1530, 7); }, {}, {kHttp, kComm}, -1},
    {"AO download: a refused AO1 percentage ends silently before AO2's", "CIIOSetAOFormView", 100, false, 0, 0x2002, 1,
     [](SettingPage& p) {
       // The two selections are the last two words of the block, 7 and 7. Signal 7 also brings up
       // a percentage of its own, hence the write to 0x2002 after the block; its refusal ends the
       // plan before AO2's percentage is sent.
       p.Select(1530, 7);
       p.Select(1538, 7);
     },
     {Block(0x0417, {1, 5, 5000, 100, 0, 5, 5000, 100, 7, 7}), Write(0x2002, 0)}, {"系统锁定!"}, -1},
    {"AO upload fails", "CIIOSetAOFormView", 100, true, 1, 0, -1, nullptr, {}, {kHttp, kComm}, -1},
    {"DI upload: state read fails", "CIIOSetDIFormView", 100, true, 2, 0, -1, nullptr, {Read(0x0310, 8)},
     {kHttp, kComm}, -1},
    {"DI upload: DIA-DID read fails", "CIIOSetDIFormView", 107, true, 3, 0, -1, nullptr,
     {Read(0x0310, 8), Read(0x100B)}, {kHttp, kComm}, -1},
    {"DI download: second block fails, the first stays written", "CIIOSetDIFormView", 100, false, 2, 0, 1, nullptr,
     {Block(0x0310, {11, 9, 15, 16, 7, 8, 0, 0})}, {kHttp, kComm}, -1},
    {"DI download: first block fails, no run state", "CIIOSetDIFormView", 102, false, 1, 0, 1, nullptr, {},
     {kHttp, kComm}, -1},
    {"DO upload: relay read fails", "CIIOSetDOFormView", 100, true, 2, 0, -1, nullptr, {Read(0x0300, 3)},
     {kHttp, kComm}, -1},
    {"DO download: first block fails, no second block, no run state", "CIIOSetDOFormView", 100, false, 1, 0, 1,
     nullptr, {}, {kHttp, kComm}, -1},
    {"DO download: relay block fails", "CIIOSetDOFormView", 107, false, 2, 0, 1, nullptr, {Block(0x0300, {1, 14, 5})},
     {kHttp, kComm}, -1},
    {"ramp: second block fails, drive enabled", "CIBPDTFormView", 100, false, 2, 0, 1,
     [](SettingPage& p) {
       // Four times of "10" go out in tenths, as the four words of 100 in the first block. That
       // block stays written when the second one fails.
       for (int id : {1639, 1641, 1636, 1642}) p.SetText(id, "10");
     },
     {Block(0x010E, {100, 100, 100, 100}), Read(0x1005)}, {kHttp, kEnabled}, 1},
    {"start 107: the quiet F118 write refused, drive enabled", "CIBPSPFormView", 107, false, 0, 0x0112, 1,
     [](SettingPage& p) { p.SetText(1644, "20"); },
     {Block(0x0109, {0, 0, 5000, 50, 2000}), Block(0x0600, {0, 100, 5, 5, 50, 50}),
      Block(0x0125, {0, 5, 1, 100, 0, 500, 13, 1000, 24, 2000, 45, 3000, 63, 4000, 81}), Write(0x0112, 5000),
      Read(0x1005)},
     {kEnabled}, 1},
    {"start upload: the third block fails", "CIBPSPFormView", 100, true, 3, 0, -1, nullptr,
     {Read(0x0109, 10), Read(0x0125, 15)}, {kHttp, kComm}, -1},
    {"stop: F603 write refused, drive stopped", "CIBPSDPFormView", 100, false, 0, 0x0603, 0,
     [](SettingPage& p) { p.Select(1675, 2); }, {Write(0x0209, 2), Write(0x0603, 10), Read(0x1005)}, {kComm}, 0},
    {"multi-step: the second block fails, drive enabled", "CIMSFormView", 100, false, 3, 0, 2,
     [](SettingPage& p) {
       // Selection 0 is the three-stage choice and becomes the first word of the block at 0x0500,
       // so three times per view are enough.
       p.Select(1702, 0);
       for (int view : {2, 3}) {
         // Views 2 and 3 show different quantities in the same three edits. Each round therefore
         // commits its texts with FocusLost before the next SetView gives the controls another
         // meaning.
         p.SetView(view);
         for (int id : {1693, 1767, 1695}) p.SetText(id, "1");
         p.FocusLost();
       }
     },
     {Write(0x0203, 0), Block(0x0500, {0, 7, 0, 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 500, 1000, 1500}),
      Read(0x1005)},
     {kHttp, kEnabled}, 2},
    {"multi-step upload: the fourth read fails", "CIMSFormView", 100, true, 4, 0, -1, nullptr,
     {Read(0x0203), Read(0x0500, 20), Read(0x0514, 20)}, {kHttp, kComm}, -1},
    {"command source: the second block fails, drive stopped", "CICSFormView", 100, false, 2, 0, 0,
     [](SettingPage& p) {
       p.SetText(1332, "20");
       p.SetText(1333, "20");
     },
     {Block(0x0200, {4, 4, 0}), Read(0x1005)}, {kHttp, kComm}, 0},
    {"frequency source: the F204 write refused, drive enabled", "CIFSFormView", 100, false, 0, 0x0204, 2,
     [](SettingPage& p) { p.Select(1655, 1); }, {Write(0x0207, 1), Write(0x0203, 0), Write(0x0204, 0), Read(0x1005)},
     {kEnabled}, 2},
};

class PagesFailureTest : public pagetest::PageTest, public ::testing::WithParamInterface<Case> {};

TEST_P(PagesFailureTest, MessagesInOrder) {
  const Case& c = GetParam();
  NewProject(c.model);
  // Only failAt -1 turns this off, so that a read of a register nobody set is refused by the drive
  // itself. That differs from an unreachable link, which would add kHttp to the messages.
  drive_.SetUnknownReadsAsZero(c.failAt >= 0);
  if (c.runState >= 0) drive_.SetRegister(0x1005, static_cast<uint16_t>(c.runState));
  if (c.failAt > 0) link_.FailAt(c.failAt, LinkStatus::Unreachable);
  // When the first operation is a block write, the second is the run-state read, and this makes it
  // fail as well. Uploads with failAt 1 also come through here, but they stop at their first
  // failed read and never reach operation 2.
  if (c.failAt == 1 && c.runState < 0) link_.FailAt(2, LinkStatus::Unreachable);
  if (c.refusedWrite != 0) drive_.RefuseWrites(c.refusedWrite, 4);
  // Changes the text shown for the same exception 4: the model 200 case expects "从机设备故障!", the
  // model 100 cases "系统锁定!".
  drive_.SetLongExceptions(c.model == 200);
  // Starts from a value no case expects, so an expected 0 can only come from the run state read
  // during this transfer and not from an earlier test.
  g_DriveRunState = -1;
  auto page = Open(c.form);
  if (c.edit) c.edit(*page);
  const Outcome o = c.upload ? page->Upload(Facts()) : page->Download(Facts());
  EXPECT_EQ(o, Outcome::Failed);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  QStringList expected;
  for (const char* m : c.messages) expected << U(m);
  // Compares whole lists, so an extra, missing or swapped message box fails the case.
  EXPECT_EQ(Texts(), expected);
  if (c.driveRunState >= 0) {
    EXPECT_EQ(g_DriveRunState.load(), c.driveRunState);
  }
}

// Parameterized test names may hold only letters, digits and underscores, which the case names do
// not keep to; hence the index.
INSTANTIATE_TEST_SUITE_P(Pages, PagesFailureTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

class PagesStagedUploadTest : public pagetest::PageTest {};

// A failed upload leaves values, texts, saved texts and the modified flag as
// they were; the same upload completed commits all of them.
TEST_F(PagesStagedUploadTest, AFailedUploadCommitsNothing) {
  // Fills 0x080D to 0x0812 with values unlike the project's. V38 holds 30 against 40 here and V40
  // holds 20 against 22, so a value committed too early shows up in the checks below.
  drive_.SetRegisters(0x080D, {40, 120, 22, 90, 600, 1200});
  auto page = Open("CIMSSRFormView");
  const QStringList before = {page->Text(1510), page->Text(2036), page->Text(2025), page->Text(2023)};
  // Moves the failure through the first six operations. In the later rounds several reads have
  // already succeeded, and their values must still be held back.
  for (int failing = 1; failing <= 6; ++failing) {
    SCOPED_TRACE(failing);
    link_.Reset();
    link_.FailNextAt(failing, LinkStatus::Unreachable);
    EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
    EXPECT_EQ(QStringList({page->Text(1510), page->Text(2036), page->Text(2025), page->Text(2023)}), before);
    EXPECT_EQ(project::GetInteger(project::FieldId::V38), 30u);
    EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V39), 0.5);
    EXPECT_EQ(project::GetInteger(project::FieldId::V40), 20u);
    // The saved text is still "-", not the text of the value, so even rewriting it with the
    // unchanged value would be noticed.
    EXPECT_EQ(g_SavedPageTexts[23], "-");
    EXPECT_EQ(g_ProjectModified.load(), 0);
    // Messages pile up over the rounds because nothing clears them here, so only the last one
    // belongs to this round.
    EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
  }
  link_.Reset();
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(project::GetInteger(project::FieldId::V38), 40u);
  EXPECT_EQ(g_SavedPageTexts[23], "22");
  // 1200 from the last register, shown with two decimals.
  EXPECT_EQ(page->Text(1487), "12.00");
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// A multi-step upload failing at any read keeps every time text "-" and
// every stage value; the complete one replaces all thirty texts.
TEST_F(PagesStagedUploadTest, AFailedMultiStepUploadKeepsTheTimeTexts) {
  // Every register not set below reads as 0, so the complete upload can finish with only two
  // registers given.
  drive_.SetUnknownReadsAsZero(true);
  drive_.SetRegister(0x0500, 0);
  // 0x0513 is the last of the twenty registers read from 0x0500 on. Its 55 is in tenths and
  // becomes the "5.5" expected in saved text 50.
  drive_.SetRegister(0x0513, 55);
  auto page = Open("CIMSFormView");
  // From the third round on, the block with both registers set above has already been read, yet
  // V214 must stay 1 and the texts "-".
  for (int failing = 1; failing <= 6; ++failing) {
    SCOPED_TRACE(failing);
    link_.Reset();
    link_.FailNextAt(failing, LinkStatus::Unreachable);
    EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
    EXPECT_EQ(project::GetInteger(project::FieldId::V214), 1u);
    EXPECT_DOUBLE_EQ(project::GetDouble(project::FieldId::V233), 20.0);
    EXPECT_EQ(g_SavedPageTexts[50], "-");
    EXPECT_EQ(g_SavedPageTexts[79], "-");
  }
  link_.Reset();
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(g_SavedPageTexts[50], "5.5");
  // The last of the thirty texts, 50 to 79. Its register was not set and reads 0, so "0.0" instead
  // of "-" shows that the upload replaced the texts to the end.
  EXPECT_EQ(g_SavedPageTexts[79], "0.0");
  EXPECT_FALSE(page->Visible(1771));  // three stages now
}

}  // namespace
