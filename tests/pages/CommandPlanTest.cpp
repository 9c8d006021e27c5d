// Command buttons over a small page: plans started by their own buttons
// with reads into page variables (own failure texts), rules over the
// variables, constant words, steps taken only while a variable holds a
// value (the bracket around a write), broadcast writes, own done texts,
// lock texts of a step, a plan and the page, the endings told apart and a
// page hook that shows them on a lamp.
#include "PageTestSupport.h"

#include "comm/ResultCodes.h"
#include "project/ProjectNames.h"

#include <array>

namespace {

using namespace pages;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Write;
using pagetest::Describe;

// kCommands holds a plan for each of these buttons except kNoPlan; pressing 99 finds no plan and
// has to end as Outcome::Failed with Ending::OtherFailure, sending nothing.
constexpr int kBracket = 11, kRule = 12, kLocked = 13, kBroadcast = 14, kNoPlan = 99;
constexpr int kLamp = 3001, kLampValue = 3002;
// Indexes into the page's variables, not registers: ReadVariable(505, kPo505) fills slot 0 and
// ReadVariable(0x1005, kState) fills slot 1. The two must stay different.
constexpr int kPo505 = 0, kState = 1;

// Judges the value the last ReadVariable stored and reads nothing from the drive itself, so the
// read of 0x1005 has to stand before the RefuseIf that uses it. Any value but 0 counts as running.
bool Running(const PageEnv& env) { return env.variables[kState] != 0; }

constexpr Text2 kReadFails{"读取Po505失败！", "Po505 read failed!"};
constexpr Text2 kBracketDone{"设定完成！", "Set!"};
constexpr Text2 kRunning{"运行中，不能设定！", "Running, not set!"};
constexpr Text2 kStepFault{"步骤故障", "step's fault text"};
constexpr Text2 kPlanScope{"计划示波器", "plan's scope text"};
constexpr Text2 kPageMonitor{"页面监视", "page's monitor text"};

// Po505 to 0 before the write of 0x0100, back to 1 after, only when it read 1.
constexpr Step kBracketSteps[] = {
    Do(Op::Connected),
    ReadVariable(505, kPo505).FailingWith(kReadFails),
    WriteWord(Io::Reported, 505, 0).WhileVariable(kPo505, 1),
    WriteWord(Io::Reported, 0x0100, 7),
    WriteWord(Io::Reported, 505, 1).WhileVariable(kPo505, 1),
    Do(Op::Done),
};
// The order carries the rule: read the state, judge it, then write. With 0x1005 at 1 the plan ends
// after the read and 0x0101 is not written; with 0 the write of 3 follows.
constexpr Step kRuleSteps[] = {
    ReadVariable(0x1005, kState),
    RefuseIf(Running, kRunning),
    WriteWord(Io::Reported, 0x0101, 3),
};
// The three tables overlap on purpose, so each lock shows which level wins: Fault is in the step's
// and the plan's table and must give the step's text, Scope is in the plan's and the page's and
// must give the plan's, and Monitoring is found only in the page's.
constexpr LockText kStepTexts[] = {{Lock::Fault, kStepFault}};
constexpr LockText kPlanTexts[] = {{Lock::Fault, Text2{"计划故障", "plan's fault text"}}, {Lock::Scope, kPlanScope}};
constexpr LockText kPageTexts[] = {{Lock::Scope, Text2{"页面示波器", "page's scope text"}},
                                   {Lock::Monitoring, kPageMonitor}};
// The lock check stands first, so a locked press ends before the connection is asked for and
// before a request goes out.
constexpr Step kLockedSteps[] = {
    Locks(kServoPageLocks).Texts(kStepTexts),
    Do(Op::Connected),
    WriteWord(Io::Reported, 0x0102, 1),
};
constexpr Step kBroadcastSteps[] = {WriteWord(Io::Broadcast, 0x2000, 5)};
// Only the bracket plan has a done text, so the others succeed without a message. The empty braces
// in the kLocked row fill the done text's place, so that kPlanTexts lands in the lock texts.
constexpr Plan kCommands[] = {
    {kBracket, kBracketSteps, kBracketDone},
    {kRule, kRuleSteps},
    {kLocked, kLockedSteps, {}, kPlanTexts},
    {kBroadcast, kBroadcastSteps},
};

// The lamp shows bit 0 while the last command wrote, bit 1 after an
// exception of the drive.
constexpr LampSpec kLamps[] = {{kLamp, kLampValue, 0, -1, -1}};
// Turns the ending into the lamp's value: 1 sets bit 0 and lights kLamp, 2 sets only bit 1 and
// leaves it dark, 0 clears both. The value goes through the page's access pair and so ends up in
// CommandPage::lampBits.
void ShowEnding(SettingPage& page, int, Ending ending) {
  page.SetValue(kLampValue, ending == Ending::Written ? 1 : ending == Ending::DriveException ? 2 : 0);
}
constexpr PageHooks kHooks{.ended = ShowEnding};

// A page with the storage its descriptor is filled from. The page is declared last, so it is
// destroyed first, while spec, access and lampBits still exist.
struct CommandPage {
  double lampBits = 0;
  // Entry 0 is the one that Accessed(0) below refers to; the page reads and writes the lamp's
  // value through this pair instead of a register.
  std::array<Access, 1> access{{{[this] { return lampBits; }, [this](double v) { lampBits = v; }}}};
  std::array<ValueSpec, 1> values{Shown(kLampValue, "", {}, 0, {}).Accessed(0)};
  PageDescriptor spec;
  std::vector<std::pair<uint16_t, uint16_t>> broadcasts;
  std::unique_ptr<SettingPage> page;

  // The descriptor is filled completely before the page is built from it, and the broadcast writer
  // is in place before the page opens.
  explicit CommandPage(comm::IRegisterLink* link) {
    spec.formClass = "CCommandTestFormView";
    spec.values = values;
    spec.commands = kCommands;
    spec.lockTexts = kPageTexts;
    spec.lamps = kLamps;
    spec.hooks = &kHooks;
    spec.access = access;
    page = std::make_unique<SettingPage>(spec, 100, link);
    // Notes the address and word instead of sending them. The returned 0 counts as success: the
    // broadcast case expects Ending::Written.
    page->SetBroadcastWriter([this](uint16_t a, uint16_t w) {
      broadcasts.emplace_back(a, w);
      return 0;
    });
    page->Open();
  }
  // The lambdas hold this object's address, so a copy would go on writing into the original's
  // lampBits and broadcasts.
  CommandPage(const CommandPage&) = delete;
  CommandPage& operator=(const CommandPage&) = delete;
};

class PagesCommandTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_LanguageType = 1;
    drive_.SetUnknownReadsAsZero(true);
  }
};

// One press: what the drive holds, what is disturbed, and what must come out. The defaults
// describe a quiet drive with Po505 at 1, so a row names only what differs.
struct CommandCase {
  const char* name;
  int button;
  uint16_t po505 = 1;  // what Po505 reads
  uint16_t state = 0;  // what the run state reads
  std::function<void(comm::FakeDriveLink&, pagetest::FailingLink&)> drive = nullptr;
  std::function<void(LockFacts&)> facts = nullptr;
  bool broadcastMode = false;
  std::vector<pagetest::Request> requests;
  QStringList messages;  // English; empty strings: any text
  Outcome outcome;
  Ending ending;
  std::vector<std::pair<uint16_t, uint16_t>> broadcasts = {};
};

// Each row presses one button on a new page and compares outcome, ending, requests, messages,
// broadcasts and lamp. With Po505 at 1 the bracket sends read 505, 505=0, 0x0100=7, 505=1; with 0
// both conditional writes drop out and two requests remain.
TEST_F(PagesCommandTest, StepsAndEndings) {
  const CommandCase cases[] = {
      {"the bracket is taken when Po505 read 1", kBracket, 1, 0, nullptr, nullptr, false,
       {Read(505), Write(505, 0), Write(0x0100, 7), Write(505, 1)}, {"Set!"}, Outcome::Done, Ending::Written},
      {"no bracket when Po505 read 0", kBracket, 0, 0, nullptr, nullptr, false, {Read(505), Write(0x0100, 7)},
       {"Set!"}, Outcome::Done, Ending::Written},
      {"a failed variable read says the step's own text", kBracket, 1, 0,
       [](comm::FakeDriveLink&, pagetest::FailingLink& l) { l.FailNextAt(1, comm::LinkStatus::Unreachable); },
       nullptr, false, {}, {"", "Po505 read failed!"}, Outcome::Failed, Ending::ReadFailed},
      {"a drive exception inside the bracket ends the plan", kBracket, 1, 0,
       [](comm::FakeDriveLink& d, pagetest::FailingLink&) { d.RefuseWrites(0x0100, 4); }, nullptr, false,
       {Read(505), Write(505, 0), Write(0x0100, 7)}, {""}, Outcome::Failed, Ending::DriveException},
      {"the rule refuses while the drive runs", kRule, 1, 1, nullptr, nullptr, false, {Read(0x1005)},
       {"Running, not set!"}, Outcome::Locked, Ending::Refused},
      {"the rule lets a stopped drive through", kRule, 1, 0, nullptr, nullptr, false,
       {Read(0x1005), Write(0x0101, 3)}, {}, Outcome::Done, Ending::Written},
      {"the step's lock text before the plan's", kLocked, 1, 0, nullptr, [](LockFacts& f) { f.driveFault = true; },
       false, {}, {"step's fault text"}, Outcome::Locked, Ending::Refused},
      {"the plan's lock text before the page's", kLocked, 1, 0, nullptr, [](LockFacts& f) { f.scopeRunning = true; },
       false, {}, {"plan's scope text"}, Outcome::Locked, Ending::Refused},
      {"the page's lock text", kLocked, 1, 0, nullptr, [](LockFacts& f) { f.ioMonitorRunning = true; }, false, {},
       {"page's monitor text"}, Outcome::Locked, Ending::Refused},
      {"not connected", kLocked, 1, 0, nullptr, [](LockFacts& f) { f.driveConnected = false; }, false, {}, {""},
       Outcome::NotConnected, Ending::NotConnected},
      {"a broadcast write in broadcast mode goes to station 0", kBroadcast, 1, 0, nullptr, nullptr, true, {}, {},
       Outcome::Done, Ending::Written, {{0x2000, 5}}},
      {"without broadcast mode the write is addressed", kBroadcast, 1, 0, nullptr, nullptr, false,
       {Write(0x2000, 5)}, {}, Outcome::Done, Ending::Written},
      {"a button without a plan", kNoPlan, 1, 0, nullptr, nullptr, false, {}, {}, Outcome::Failed,
       Ending::OtherFailure},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the page is built, so the expected requests also show that opening the page
    // sends nothing.
    drive_.ClearRequests();
    drive_.SetRegister(505, c.po505);
    drive_.SetRegister(0x1005, c.state);
    link_.Reset();
    // The old recorder is destroyed before the new one is built; assigning alone would let the two
    // overlap for a moment.
    recorder_.reset();
    recorder_ = std::make_unique<msg::MessageRecorder>();
    // Runs after link_.Reset(), which would otherwise come after the arming of the row's failure.
    if (c.drive) c.drive(drive_, link_);
    g_BroadcastMode = c.broadcastMode ? 1 : 0;
    LockFacts facts = Facts();
    if (c.facts) c.facts(facts);
    CommandPage p(&link_);
    p.lampBits = 0;
    EXPECT_EQ(p.page->Command(facts, c.button), c.outcome);
    EXPECT_EQ(p.page->ending(), c.ending);
    EXPECT_EQ(Describe(Requests()), Describe(c.requests));
    const QStringList texts = Texts();
    // A wrong count ends the test here, before the loop indexes c.messages. An empty expected text
    // still demands a message, as with the failed read, where another text comes before the step's
    // own.
    ASSERT_EQ(texts.size(), c.messages.size()) << texts.join(QStringLiteral(" | ")).toStdString();
    for (int i = 0; i < texts.size(); ++i) {
      if (!c.messages[i].isEmpty()) {
        EXPECT_EQ(texts[i], c.messages[i]);
      }
    }
    EXPECT_EQ(p.broadcasts, c.broadcasts);
    // The page's hook shows the ending on its lamp.
    EXPECT_EQ(p.page->LampOn(kLamp), c.ending == Ending::Written);
    EXPECT_EQ(p.lampBits, c.ending == Ending::Written ? 1 : c.ending == Ending::DriveException ? 2 : 0);
    // The drive is shared by the rows, so the exception code set on 0x0100 is put back to 0 before
    // the next one.
    drive_.RefuseWrites(0x0100, 0);
  }
}

}  // namespace
