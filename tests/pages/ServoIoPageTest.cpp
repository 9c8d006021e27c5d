// The servo IO terminal page over the fake drive: the assignment lists per
// model, the upload's decoding, the download with and without the bracket
// word and a block failing inside it; the monitor and forcing panel on an
// injected clock: modes, flags, polls, force writes and every way out of
// forcing.
#include "PageTestSupport.h"
#include "support/TestGate.h"

#include "core/ServoOn.h"
#include "core/StopPath.h"
#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "project/ProjectStore.h"
#include "support/ManualClock.h"
#include "support/SerialDriveLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using pagetest::Block;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::servo::IoPanel;
namespace io = pages::servo::io;

// The en dash is what a state field shows for a code without a name. The tests compare against it
// by code point, so it cannot be mistaken for the plain "-" hyphen.
const QString kIoDash = QString(QChar(0x2013));

// Starts each test on a model 0 project over the fake drive. The manual clock belongs to the
// fixture, so a panel's polls run when the test moves time and not by themselves.
class ServoIoPageTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
  }
  // The project is replaced before the page opens, because the page takes its lists and its
  // visible terminals from the model. Callers check the result for null before they use it.
  std::unique_ptr<pages::SettingPage> OpenIo(uint16_t model) {
    NewServoProject(model);
    return Open("CSIOSetFormView");
  }
  // The signal name a state field shows (the panel's text for it).
  QString StateText(pages::SettingPage& page, int id) {
    // A temporary panel is enough here: no button is pressed on it, so it stays idle and shows the
    // assigned signal's name. A new one for each query picks up the assignment as it is now.
    IoPanel panel(page, clock_, [] { return pagetest::Facts(); });
    return panel.StatusText(id);
  }
  testsupport::ManualClock clock_;
};

// --- assignment ---

TEST_F(ServoIoPageTest, NewProjectsShowTheirModelsTerminalsItemsAndNames) {
  // The selections are item indexes in the order DI1 to DI8 and DO1 to DO5, and the names are what
  // the state fields must show for them.
  const struct {
    uint16_t model;
    int diItems, doItems;
    std::vector<int> diSelections, doSelections;
    std::vector<const char*> diNames, doNames;
    bool di6Shown, do5Shown, speedShown;
    const char* puls;  // nullptr: not on the page
  } cases[] = {
      {0, 34, 15, {0, 12, 14, 13, 1, 6, 4, 5}, {0, 2, 7, 9, 6},
       {"SON-I", "ESP", "F-INH", "R-INH", "AL-RST", "SD-DIR", "SD-S1", "SD-S2"}, {"S-RDY", "TGON", "BRAKE", "S-LT", "ALM"},
       true, true, true, "（PULS,/PULS）CN3-44,15"},
      // Model 1's DI7 and DI8 default to codes 34 and 35, which its list offers.
      {1, 36, 17, {22, 12, 14, 13, 1, 8, 34, 35}, {0, 2, 3, 5, 6},
       {"ORGP", "ESP", "F-INH", "R-INH", "AL-RST", "GAIN-SEL", "–", "–"}, {"S-RDY", "TGON", "V-CMP", "T-LT", "ALM"},
       true, true, false, nullptr},
      {2, 36, 14, {0, 12, 14, 13, 1, 6, 4, 5}, {0, 2, 7, 9, 6},
       {"SON-I", "ESP", "F-INH", "R-INH", "AL-RST", "SD-DIR", "SD-S1", "SD-S2"}, {"S-RDY", "TGON", "BRAKE", "S-LT", "ALM"},
       false, false, false, "（PULS,/PULS）CN3-20,7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    auto page = OpenIo(c.model);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Items(io::kDiFunctionIds[0]).size(), c.diItems);
    EXPECT_EQ(page->Items(io::kDoFunctionIds[0]).size(), c.doItems);
    EXPECT_EQ(page->Items(io::kDiLogicIds[0]).size(), 2);
    for (int k = 0; k < io::kDiCount; ++k) {
      EXPECT_EQ(page->Selection(io::kDiFunctionIds[k]), c.diSelections[k]) << "DI" << k + 1;
      // DI3 and DI4 default to logic item 0, the other inputs to item 1. In the download these
      // items are the high byte, so DI3 goes out as 0x000E and DI1 as 0x0100.
      EXPECT_EQ(page->Selection(io::kDiLogicIds[k]), k == 2 || k == 3 ? 0 : 1) << "DI" << k + 1;
      EXPECT_EQ(StateText(*page, io::kDiStateIds[k]), U(c.diNames[k])) << "DI" << k + 1;
    }
    for (int k = 0; k < io::kDoCount; ++k) {
      EXPECT_EQ(page->Selection(io::kDoFunctionIds[k]), c.doSelections[k]) << "DO" << k + 1;
      EXPECT_EQ(StateText(*page, io::kDoStateIds[k]), U(c.doNames[k])) << "DO" << k + 1;
    }
    // Index 5 is DI6, index 7 is DI8 and index 4 is DO5. Model 2 hides these controls but still
    // gives them default selections, which the loops above check for each model.
    EXPECT_EQ(page->Visible(io::kDiFunctionIds[5]), c.di6Shown);
    EXPECT_EQ(page->Visible(io::kDiLogicIds[7]), c.di6Shown);
    EXPECT_EQ(page->Visible(io::kDoFunctionIds[4]), c.do5Shown);
    EXPECT_EQ(page->Has(1126), c.di6Shown);
    EXPECT_EQ(page->Has(1115), c.speedShown);
    EXPECT_TRUE(page->Has(1117));
    EXPECT_EQ(page->Has(1562), c.puls != nullptr);
    if (c.puls) {
      EXPECT_EQ(page->Text(1562), U(c.puls));
    }
  }
}

TEST_F(ServoIoPageTest, UploadDecodesBytesAndKeepsWhatNoItemHas) {
  // Nineteen words reach from DI1 to DO5: words 0 to 7 are the eight inputs and words 14 to 18 the
  // five outputs. The low byte of a word is the function, the high byte the logic.
  std::vector<uint16_t> words(19, 0);
  words[0] = 0x0205;   // DI1: function 5, logic 2
  words[2] = 0x0205;   // DI3: the same; its default logic is item 0
  words[3] = 0x0128;   // DI4: function 40
  words[4] = 0x0022;   // DI5: function 34, which model 0's list lacks
  words[14] = 0x0107;  // DO1: function 7, logic 1
  drive_.SetRegisters(io::kDiRegister, words);
  auto page = Open("CSIOSetFormView");
  ASSERT_TRUE(page);
  Clear();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(io::kDiRegister, 19)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  // Both arrays keep the functions from index 0 and the logics from index 8, also the one for the
  // five outputs. Index 8 is therefore the logic of DI1 here and of DO1 two lines down.
  EXPECT_EQ(g_ServoDiAssign[0], 5);
  EXPECT_EQ(g_ServoDiAssign[8], 2);
  EXPECT_EQ(g_ServoDoAssign[0], 7);
  EXPECT_EQ(g_ServoDoAssign[8], 1);
  // Logic 2 is beyond the two items of the list, so each terminal shows its own default: item 1
  // for DI1 and item 0 for DI3. The stored value stays 2, and the download below depends on that.
  EXPECT_EQ(page->Selection(io::kDiLogicIds[0]), 1);
  EXPECT_EQ(page->Selection(io::kDiLogicIds[2]), 0);
  // Code 40: item 0 and its name; code 34, which model 0's list lacks: no
  // item and the dash of a code without a name.
  EXPECT_EQ(page->Selection(io::kDiFunctionIds[3]), 0);
  EXPECT_EQ(StateText(*page, io::kDiStateIds[3]), "SON-I");
  EXPECT_EQ(page->Selection(io::kDiFunctionIds[4]), -1);
  EXPECT_EQ(StateText(*page, io::kDiStateIds[4]), kIoDash);
  // An upload on this page changes the assignment but leaves the project unmarked.
  EXPECT_EQ(g_ProjectModified.load(), 0);

  // The download writes the logic 2 back and 0 for the codes no item has.
  Clear();
  // The bracket word does not read 1 here, so the download makes three requests: the read of that
  // word, the DI block and the DO block. The DI block is therefore at index 1.
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  const std::vector<Request> sent = Requests();
  ASSERT_EQ(sent.size(), 3u);
  // Function and logic are treated apart. DI4 came in as 0x0128, function 40 with logic 1; the
  // function becomes 0 and the logic stays, which gives 0x0100. DI5 came in as 0x0022 and goes out
  // as 0x0000.
  EXPECT_EQ(pagetest::Describe({sent[1]}),
            pagetest::Describe({Block(io::kDiRegister, {0x0205, 0x0000, 0x0205, 0x0100, 0x0000, 0x0000, 0x0000, 0x0000})}));
  // The replacement is stored as well as sent: after the download DI4's function in the project is
  // 0, no longer 40.
  EXPECT_EQ(g_ServoDiAssign[3], 0);
  EXPECT_EQ(g_ServoDiAssign[8], 2);
}

TEST_F(ServoIoPageTest, DownloadBracketsTheBlocksOnlyWhenTheWordReadsOne) {
  // Each word is logic times 256 plus function. DI2 with logic 1 and function 12 is 0x010C, and
  // DI4 with logic 0 and function 13 is 0x000D.
  const std::vector<uint16_t> di = {0x0100, 0x010C, 0x000E, 0x000D, 0x0101, 0x0106, 0x0104, 0x0105};
  const std::vector<uint16_t> dout = {0x0100, 0x0102, 0x0107, 0x0109, 0x0106};
  // The value 2 shows that the test is for exactly 1 and not for any nonzero word. With 1 the
  // download makes five requests, with 0 or 2 it makes three.
  for (uint16_t word : {uint16_t{1}, uint16_t{0}, uint16_t{2}}) {
    SCOPED_TRACE(word);
    for (uint16_t model : {uint16_t{0}, uint16_t{2}}) {
      auto page = OpenIo(model);
      ASSERT_TRUE(page);
      drive_.SetRegister(io::kBracketRegister, word);
      Clear();
      EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
      std::vector<Request> expected{Read(io::kBracketRegister)};
      // The bracket word is cleared before the first block and set to 1 again after the last one.
      // Comparing the whole request list proves this order as well as the values.
      if (word == 1) expected.push_back(Write(io::kBracketRegister, 0));
      // Every terminal is written, also those model 2 hides.
      expected.push_back(Block(io::kDiRegister, di));
      expected.push_back(Block(io::kDoRegister, dout));
      if (word == 1) expected.push_back(Write(io::kBracketRegister, 1));
      EXPECT_EQ(Requests(), expected);
      EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
      EXPECT_EQ(g_ProjectModified.load(), 0);
    }
  }
}

// The bracket's word goes back before any box of the failure is up.
TEST_F(ServoIoPageTest, AFailingBlockInsideTheBracketPutsTheWordBack) {
  auto page = Open("CSIOSetFormView");
  ASSERT_TRUE(page);
  // Request 1 reads the bracket word and request 2 writes 0 to it, so 3 and 4 are the first
  // requests that can fail with the word already cleared.
  for (int failing : {3, 4}) {  // the DI block, the DO block
    SCOPED_TRACE(failing);
    // The word must read 1 at the start of each pass. Otherwise the download would not clear it,
    // and there would be nothing to put back.
    drive_.SetRegister(io::kBracketRegister, 1);
    Clear();
    link_.FailNextAt(failing, comm::LinkStatus::Unreachable);
    // Notes for each message box which writes had reached the drive by then. A box can hold up the
    // code that shows it, so a put-back sent after the box would leave the drive waiting for the
    // user.
    pagetest::BoxesWithWrites seen(drive_);
    EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Failed);
    const std::vector<Request> sent = Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), Write(io::kBracketRegister, 1));
    EXPECT_EQ(drive_.Register(io::kBracketRegister), 1);
    ASSERT_FALSE(seen.boxes.empty());
    EXPECT_EQ(seen.boxes.back().text, U("通讯错误，请检查！"));
    for (const pagetest::BoxesWithWrites::Box& box : seen.boxes) {
      EXPECT_FALSE(box.text == U("参数下载成功！"));
      ASSERT_FALSE(box.writesBefore.empty());
      EXPECT_EQ(box.writesBefore.back(), Write(io::kBracketRegister, 1))
          << "the put-back waited for the box " << box.text.toStdString();
    }
    link_.Reset();
  }
}

TEST_F(ServoIoPageTest, TransfersRefuseInTheirOwnLockOrder) {
  auto page = Open("CSIOSetFormView");
  ASSERT_TRUE(page);
  // Where a case sets two locks, the expected message tells which one is checked first. With both
  // monitors running, for example, the upload names the status monitor and not the IO monitor.
  const struct {
    bool upload;
    void (*set)(pages::LockFacts&);
    const char* message;
  } cases[] = {
      {false, [](pages::LockFacts& f) { f.scopeRunning = true; f.driveFault = true; }, "驱动器故障！"},
      {true, [](pages::LockFacts& f) { f.ioMonitorRunning = true; f.statusMonitorRunning = true; },
       "请先停止系统状态监控扫描！"},
      {true, [](pages::LockFacts& f) { f.ioMonitorRunning = true; f.ioForceMode = true; }, "请先停止IO状态监控扫描！"},
      {false, [](pages::LockFacts& f) { f.ioForceMode = true; f.scopeRunning = true; }, "请先退出IO强制模式！"},
      {true, [](pages::LockFacts& f) { f.driveConnected = false; }, "请连接驱动器！"},
  };
  for (const auto& c : cases) {
    pages::LockFacts facts = pagetest::Facts();
    c.set(facts);
    Clear();
    EXPECT_NE(c.upload ? page->Upload(facts) : page->Download(facts), Outcome::Done) << c.message;
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    EXPECT_TRUE(Requests().empty()) << c.message;
  }
}

TEST_F(ServoIoPageTest, ChoosingAnotherItemMarksModifiedAndStoresModelOnesExtraOutputs) {
  auto page = OpenIo(1);
  ASSERT_TRUE(page);
  // Item 2 is DO2's default on model 1, so this choice changes nothing and must not mark the
  // project.
  page->Select(io::kDoFunctionIds[1], 2);  // the same item again
  EXPECT_EQ(g_ProjectModified.load(), 0);
  page->Select(io::kDoFunctionIds[1], 16);  // model 1's last DO item
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(g_ServoDoAssign[1], 16);
  EXPECT_EQ(StateText(*page, io::kDoStateIds[1]), kIoDash);
  page->Select(io::kDiLogicIds[2], 1);
  // Index 10 is the logic of DI3: the logics start at 8 and DI3 is the third input.
  EXPECT_EQ(g_ServoDiAssign[10], 1);
  Clear();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  ASSERT_EQ(Requests().size(), 3u);
  // Request 2 is the DO block and its value 1 is DO2. Logic 1 and function 16, which is 0x10, make
  // 0x0110, so the last item goes out although it has no name to show.
  EXPECT_EQ(Requests()[2].values[1], 0x0110);
}

// --- monitor and forcing ---

TEST(ServoIoPanelTables, MonitorPeriodFollowsTheLink) {
  // The period does not simply shrink as the baud rate grows. For protocol 1 it falls from 3000 ms
  // at 2400 baud to 1200 ms at 9600 and 57600, then rises to 1500 ms at 115200. Protocol 2 is
  // timed like protocol 0 at 9600 baud.
  const struct {
    int protocol, baud, ms;
  } cases[] = {
      {0, 1200, 5000}, {1, 2400, 3000}, {0, 4800, 3000}, {1, 4800, 2000}, {0, 9600, 1500},
      {1, 9600, 1200}, {1, 57600, 1200}, {1, 115200, 1500}, {0, 115200, 2000}, {2, 9600, 1500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pages::servo::IoMonitorPeriod(c.protocol, c.baud), std::chrono::milliseconds(c.ms))
        << c.protocol << " " << c.baud;
  }
}

TEST(ServoIoPanelTables, ReadingDecodesWordOrderSignsAndLevels) {
  // Words 0 and 1 are the position. Models 0 and 1 take the low word first, 2 * 65536 + 1 =
  // 131073; model 2 takes the high word first, 1 * 65536 + 2 = 65538. The torque in words 10 and
  // 11 is low word first on all three. The levels are the low bytes of words 13 and 15, so the
  // 0xAA and 0x77 above them must be dropped.
  std::array<uint16_t, 16> w{};
  w[0] = 0x0001;
  w[1] = 0x0002;
  w[8] = 0xFFFF;
  w[9] = 0xFFFF;
  w[10] = 0xFC18;  // -1000
  w[11] = 0xFFFF;
  w[13] = 0xAA05;
  w[15] = 0x7713;
  const struct {
    uint16_t model;
    int32_t position;
  } cases[] = {{0, 131073}, {1, 131073}, {2, 65538}};
  for (const auto& c : cases) {
    const pages::servo::IoReading r = pages::servo::DecodeIoReading(c.model, w);
    EXPECT_EQ(r.position, c.position) << c.model;
    EXPECT_EQ(r.speed, -1);
    EXPECT_EQ(r.torque, -1000);
    EXPECT_EQ(r.di, 0x05);
    EXPECT_EQ(r.doLevels, 0x13);
  }
}

// Adds a panel on an open page. The panel asks for the lock facts through a function that returns
// facts_, so a test can change a lock at any time and the next press sees it.
class ServoIoPanelTest : public ServoIoPageTest {
 protected:
  void SetUp() override {
    ServoIoPageTest::SetUp();
    facts_ = pagetest::Facts();
    page_ = Open("CSIOSetFormView");
    panel_ = std::make_unique<IoPanel>(*page_, clock_, [this] { return facts_; });
  }
  // The panel is built on the page, so it has to go first, and both go before the base class takes
  // down what they work on.
  void TearDown() override {
    panel_.reset();
    page_.reset();
    ServoIoPageTest::TearDown();
  }
  // The worker waits for its next poll `period` from now: a move of the
  // clock by `period` brings it.
  void AwaitArmed(std::chrono::milliseconds period) {
    // Moving the clock before the worker sleeps would make it count its period from the later
    // time, and the poll would not come. The loop therefore waits until the latest sleep ends
    // exactly at now plus the period, and handles Qt events meanwhile. The guard runs on real
    // time, so a poll that is not armed fails the test and does not hang it.
    QElapsedTimer guard;
    guard.start();
    while (guard.elapsed() < 60000) {
      const std::size_t n = clock_.sleeps();
      if (n > 0 && clock_.AwaitSleep(n) == clock_.Now() + period) return;
      QCoreApplication::processEvents();
    }
    ADD_FAILURE() << "the poll was never armed";
  }
  // The clock moved on by `by` once the worker waits for its poll: the
  // poll ran and what it brought was applied.
  void Advance(std::chrono::milliseconds by) {
    AwaitArmed(by);
    // The tick count is taken before the clock moves. Taken afterwards, it could already include
    // the poll, and the loop would wait out its full minute for another one.
    const int before = panel_->ticks();
    clock_.Advance(by);
    QElapsedTimer guard;
    guard.start();
    while (panel_->ticks() == before && guard.elapsed() < 60000) QCoreApplication::processEvents();
    panel_->Flush();
  }
  void Press(int id) {
    panel_->Pressed(id);
  }
  // The panel's worker busy with a job of the test's until `busy` opens.
  void KeepTheWorkerBusy(TestGate& busy) {
    // The job blocks the worker inside the gate, so whatever the test presses next stays queued
    // behind it. Waiting until the gate is entered makes sure the job is running and not itself
    // still queued. The caller must open the gate again, or the next flush cannot finish.
    ASSERT_TRUE(panel_->Post([&busy](comm::RegisterOps&) {
      busy.Enter();
      return platform::PeriodicResult{};
    }));
    ASSERT_TRUE(busy.AwaitEntered());
  }
  // Enters forcing and then drops the requests and texts of the start, so a test sees just what
  // its own clicks cause.
  void StartForcing() {
    Press(io::kForceButton);
    panel_->Flush();
    Clear();
  }
  // Reads are left out, so a poll that falls between the writes does not disturb a comparison with
  // the release.
  std::vector<Request> Writes() const {
    std::vector<Request> out;
    for (const Request& r : Requests()) {
      if (r.kind != Request::Kind::Read) out.push_back(r);
    }
    return out;
  }
  // The release in its order: the output mask first, then the three registers that hold the forced
  // input functions. Tests compare it as a sequence, so a changed order fails as much as a missing
  // write.
  const std::vector<Request> kRelease = {Write(0x2778, 0), Write(0x2779, 0), Write(0x277A, 0), Write(0x278A, 0)};

  pages::LockFacts facts_;
  std::unique_ptr<pages::SettingPage> page_;
  std::unique_ptr<IoPanel> panel_;
};

TEST_F(ServoIoPanelTest, MonitorPaintsLevelsAndEndsIdleWhenAReadFails) {
  // 0x0005 has bits 0 and 2 set, so DI1 and DI3 are painted high and DI2 low. The register is word
  // 13 of the block read from 0x038E.
  drive_.SetRegister(0x039B, 0x0005);
  drive_.SetRegister(0x0396, 0xFFFF);
  drive_.SetRegister(0x0397, 0xFFFF);
  g_ProtocolMode = 1;
  g_BaudRate = 9600;
  Clear();
  Press(io::kMonitorButton);
  // Flag, mode and buttons are checked before the flush: they change with the press itself and do
  // not wait for the first reading.
  EXPECT_EQ(g_IoMonitorRunning.load(), 1);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Monitoring);
  EXPECT_FALSE(panel_->monitorActive());
  EXPECT_TRUE(panel_->exitActive());
  EXPECT_EQ(panel_->period(), 1200ms);
  panel_->Flush();
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x038E, 16)}));
  EXPECT_EQ(panel_->StatusColour(io::kDiStateIds[0]), io::kHighColour);
  EXPECT_EQ(panel_->StatusColour(io::kDiStateIds[1]), io::kLowColour);
  EXPECT_EQ(panel_->StatusColour(io::kDiStateIds[2]), io::kHighColour);
  EXPECT_EQ(panel_->StatusColour(io::kDoStateIds[0]), io::kLowColour);
  EXPECT_EQ(panel_->StatusText(io::kSpeedCommandId), "-1");
  EXPECT_FALSE(panel_->ButtonShown(io::kDiForceIds[0]));

  // The next poll, a period later, fails: the monitor ends with its message.
  drive_.FailNext(comm::LinkStatus::Unreachable);
  Clear();
  AwaitArmed(1200ms);
  clock_.Advance(1200ms);
  // The failure ends the mode and shows a message, and the test needs both. It waits for one after
  // the other under a single time limit, handling events so that the worker's result can arrive.
  QElapsedTimer guard;
  guard.start();
  while (panel_->mode() != IoPanel::Mode::Idle && guard.elapsed() < 60000) QCoreApplication::processEvents();
  while (Texts().isEmpty() && guard.elapsed() < 60000) QCoreApplication::processEvents();
  EXPECT_EQ(g_IoMonitorRunning.load(), 0);
  EXPECT_TRUE(panel_->monitorActive());
  EXPECT_FALSE(panel_->exitActive());
  EXPECT_EQ(Texts(), QStringList{U("通讯错误，请检查！")});
  EXPECT_EQ(panel_->StatusColour(io::kDiStateIds[0]), io::kPanelColour);
}

TEST_F(ServoIoPanelTest, ModeButtonsRefuseInTheirOrder) {
  // The second case shows that a drive fault stops the monitor but not forcing. In the last one
  // the missing connection is reported ahead of the fault, so that check comes first.
  const struct {
    int button;
    void (*set)(pages::LockFacts&);
    const char* message;  // nullptr: the mode starts
  } cases[] = {
      {io::kMonitorButton, [](pages::LockFacts& f) { f.driveFault = true; f.scopeRunning = true; }, "驱动器故障！"},
      {io::kForceButton, [](pages::LockFacts& f) { f.driveFault = true; }, nullptr},
      {io::kForceButton, [](pages::LockFacts& f) { f.jogServoOn = true; f.homingServoOn = true; },
       "请关闭点动模块的'伺服ON'状态！"},
      {io::kMonitorButton, [](pages::LockFacts& f) { f.motorTuneServoOn = true; f.statusMonitorRunning = true; },
       "请先停止系统状态监控扫描！"},
      {io::kMonitorButton, [](pages::LockFacts& f) { f.driveConnected = false; f.driveFault = true; },
       "请连接驱动器！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "starts");
    facts_ = pagetest::Facts();
    c.set(facts_);
    Clear();
    Press(c.button);
    panel_->Flush();
    EXPECT_EQ(Texts(), c.message ? QStringList{U(c.message)} : QStringList{});
    EXPECT_EQ(panel_->mode(), c.message ? IoPanel::Mode::Idle : IoPanel::Mode::Forcing);
    if (!c.message) {
      Press(io::kExitButton);
      panel_->Flush();
    }
  }
}

TEST_F(ServoIoPanelTest, ForcingWritesOutputMasksAndFunctionSets) {
  drive_.SetRegister(0x039B, 0x0000);
  drive_.SetRegister(0x039D, 0x0000);
  // DI1 and DI3 share function 12, while DI2 has function 32, which lies in another register. The
  // clicks below rely on both.
  g_ServoDiAssign[0] = 12;
  g_ServoDiAssign[1] = 32;
  g_ServoDiAssign[2] = 12;
  StartForcing();
  EXPECT_EQ(g_IoForceMode.load(), 1);
  EXPECT_TRUE(panel_->ButtonShown(io::kDoForceIds[0]));
  // Output writes carry the whole mask: DO2 gives 0x02, DO1 added gives 0x03, and DO2 off again
  // leaves 0x01. Function 12 is bit 12, so 0x1000 in 0x2779, and 0x277A is written with it. The
  // last click turns DI1 off and so clears the bit it shares with DI3.
  const struct {
    int button;
    std::vector<Request> writes;
  } clicks[] = {
      {io::kDoForceIds[1], {Write(0x2778, 0x02)}},
      {io::kDoForceIds[0], {Write(0x2778, 0x03)}},
      {io::kDoForceIds[1], {Write(0x2778, 0x01)}},
      {io::kDiForceIds[0], {Write(0x2779, 0x1000), Write(0x277A, 0x0000)}},
      {io::kDiForceIds[1], {Write(0x278A, 0x0001)}},
      // Two inputs of one function share its bit: DI3 (state 0) sets it again.
      {io::kDiForceIds[2], {Write(0x2779, 0x1000), Write(0x277A, 0x0000)}},
      {io::kDiForceIds[0], {Write(0x2779, 0x0000), Write(0x277A, 0x0000)}},
  };
  for (const auto& c : clicks) {
    Clear();
    panel_->Pressed(c.button);
    panel_->Flush();
    EXPECT_EQ(Requests(), c.writes) << c.button;
  }
  EXPECT_EQ(panel_->doForceByte(), 0x01);
  EXPECT_EQ(panel_->StatusColour(io::kDoStateIds[0]), io::kHighColour);
  EXPECT_EQ(panel_->Buttons()[3].caption.zh, std::string("无效"));  // DO1 forced on
}

TEST_F(ServoIoPanelTest, EachFunctionIsForcedInTheRegisterOfItsRange) {
  // Model 1 offers codes 0-35 (34 and 35 are its DI7 and DI8 defaults).
  panel_.reset();
  // The old panel is gone before its page is replaced, and the project comes before the page,
  // which is built for the project's model.
  NewServoProject(1);
  page_ = Open("CSIOSetFormView");
  panel_ = std::make_unique<IoPanel>(*page_, clock_, [this] { return facts_; });
  // The codes sit on the edges of the registers: 0 to 15 are the bits of 0x2779, 16 to 31 those of
  // 0x277A, and from 32 on those of 0x278A. Code 34 is bit 2 there, so 0x0004. Below 32 both words
  // of the pair are written, also the one that is 0.
  const struct {
    uint8_t code;
    std::vector<Request> writes;
  } cases[] = {
      {0, {Write(0x2779, 0x0001), Write(0x277A, 0x0000)}},  {15, {Write(0x2779, 0x8000), Write(0x277A, 0x0000)}},
      {16, {Write(0x2779, 0x0000), Write(0x277A, 0x0001)}}, {31, {Write(0x2779, 0x0000), Write(0x277A, 0x8000)}},
      {32, {Write(0x278A, 0x0001)}},                        {34, {Write(0x278A, 0x0004)}},
      {35, {Write(0x278A, 0x0008)}},
  };
  for (const auto& c : cases) {
    g_ServoDiAssign[6] = c.code;
    StartForcing();
    panel_->Pressed(io::kDiForceIds[6]);
    panel_->Flush();
    EXPECT_EQ(Requests(), c.writes) << int(c.code);
    // Leaving forcing after each code empties the set of forced functions. Without it the bits
    // would add up, and code 15 would not be written as 0x8000 alone.
    Press(io::kExitButton);
    panel_->Flush();
  }
}

// Exit passes the force clicks still queued, which then write nothing: the
// release is the last word on the outputs.
TEST_F(ServoIoPanelTest, ExitPassesTheQueuedForceClicksAndTheyWriteNothing) {
  StartForcing();
  TestGate busy;
  KeepTheWorkerBusy(busy);
  // This click waits behind the busy job. If Exit did not pass it, a write of 0x01 to the output
  // mask would appear among the writes and the list would differ from the release.
  panel_->Pressed(io::kDoForceIds[0]);
  Press(io::kExitButton);
  busy.Open();
  panel_->Flush();
  EXPECT_EQ(Writes(), kRelease) << pagetest::Describe(Requests());
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Idle);
  EXPECT_EQ(g_IoForceMode.load(), 0);
  EXPECT_FALSE(panel_->Exchanging()) << "the passed click ended";
}

TEST_F(ServoIoPanelTest, ExitWithoutADriveKeepsTheModeAndItsFlag) {
  StartForcing();
  // Without a drive the release cannot be sent, so the mode and its flag must stay. Dropping them
  // would hide that the drive may still hold forced signals.
  facts_.driveConnected = false;
  Press(io::kExitButton);
  panel_->Flush();
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Forcing);
  EXPECT_EQ(g_IoForceMode.load(), 1);
  // A DO click without a drive says so and changes nothing.
  Clear();
  panel_->Pressed(io::kDoForceIds[0]);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
  // The click is refused before the state changes. A failed write differs: there the new state
  // shows first and is taken back later.
  EXPECT_EQ(panel_->doForce(0), 0);
  facts_.driveConnected = true;
  Clear();
  Press(io::kExitButton);
  panel_->Flush();
  EXPECT_EQ(Writes(), kRelease);
  EXPECT_EQ(g_IoForceMode.load(), 0);
}

TEST_F(ServoIoPanelTest, FunctionsOutsideTheModelsListAreNotForced) {
  // Such a click is ignored completely: no request, no forced state, and the stored code stays as
  // it was.
  for (uint8_t code : {uint8_t{33}, uint8_t{40}}) {
    g_ServoDiAssign[0] = code;
    StartForcing();
    panel_->Pressed(io::kDiForceIds[0]);
    panel_->Flush();
    EXPECT_TRUE(Requests().empty()) << int(code);
    EXPECT_EQ(panel_->diForce(0), 0);
    EXPECT_EQ(g_ServoDiAssign[0], code);
    Press(io::kExitButton);
    panel_->Flush();
  }
}

TEST_F(ServoIoPanelTest, FailedForceWritesAreUndone) {
  StartForcing();
  drive_.FailNext(comm::LinkStatus::Unreachable);
  panel_->Pressed(io::kDoForceIds[2]);
  EXPECT_EQ(panel_->doForce(2), 1);  // shown at once
  panel_->Flush();
  // The failed write takes back the button's state and the mask together. A bit left in the mask
  // would go out with the next click on another output.
  EXPECT_EQ(panel_->doForce(2), 0);
  EXPECT_EQ(panel_->doForceByte(), 0);
  // Function 5 would be bit 5 of the set. After the failed write both the input's state and the
  // set must be back at 0.
  g_ServoDiAssign[3] = 5;
  drive_.FailNext(comm::LinkStatus::Unreachable);
  panel_->Pressed(io::kDiForceIds[3]);
  panel_->Flush();
  EXPECT_EQ(panel_->diForce(3), 0);
  EXPECT_EQ(panel_->diForceSet(), 0u);
}

TEST_F(ServoIoPanelTest, EveryWayOutOfForcingReleasesAndStaysWhenTheReleaseFails) {
  // Exit.
  StartForcing();
  Press(io::kExitButton);
  panel_->Flush();
  EXPECT_EQ(Writes(), kRelease);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Idle);
  EXPECT_EQ(g_IoForceMode.load(), 0);

  // Exit whose release fails: forcing stays, Exit at hand.
  StartForcing();
  // The second write of the release fails, so the list below holds the first one alone: the
  // remaining registers are not tried. Forcing stays on, because inputs may still be forced in the
  // drive.
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);
  Press(io::kExitButton);
  panel_->Flush();
  EXPECT_EQ(Writes(), (std::vector<Request>{Write(0x2778, 0)}));
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Forcing);
  EXPECT_EQ(g_IoForceMode.load(), 1);
  EXPECT_TRUE(panel_->exitActive());
  link_.Reset();

  // The monitor starts only after the release.
  Clear();
  Press(io::kMonitorButton);
  panel_->Flush();
  EXPECT_EQ(Writes(), kRelease);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Monitoring);
  EXPECT_EQ(g_IoForceMode.load(), 0);
  EXPECT_EQ(g_IoMonitorRunning.load(), 1);
  panel_->Flush();
  Press(io::kExitButton);
  panel_->Flush();

  // The monitor's release fails: forcing stays.
  StartForcing();
  // Here the very first write of the release fails. The monitor must not start then, since its
  // flag would stand while outputs are still forced.
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  Press(io::kMonitorButton);
  panel_->Flush();
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Forcing);
  EXPECT_EQ(g_IoMonitorRunning.load(), 0);
  EXPECT_EQ(g_IoForceMode.load(), 1);
  link_.Reset();
}

TEST_F(ServoIoPanelTest, AFailedForcingPollReleasesOrStaysInForcing) {
  StartForcing();
  // One failure hits the poll alone. The release that follows gets through, so the panel ends idle
  // by itself after the message.
  drive_.FailNext(comm::LinkStatus::Unreachable);
  Advance(pages::servo::kForcingPeriod);
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().first(), U("通讯错误，请检查！"));
  EXPECT_EQ(Writes(), kRelease);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Idle);
  EXPECT_EQ(g_IoForceMode.load(), 0);

  StartForcing();
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);  // the poll
  // With the release failing too, the panel has to stay in forcing and keep Exit active, so that
  // the user can try the release again, as the end of the test does.
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);  // the release
  Advance(pages::servo::kForcingPeriod);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Forcing);
  EXPECT_EQ(g_IoForceMode.load(), 1);
  EXPECT_TRUE(panel_->exitActive());
  link_.Reset();
  Clear();
  Press(io::kExitButton);
  panel_->Flush();
  EXPECT_EQ(Writes(), kRelease);
  EXPECT_EQ(panel_->mode(), IoPanel::Mode::Idle);
}

TEST_F(ServoIoPanelTest, ForcingPollFollowsOutputLevels) {
  StartForcing();
  // 0x0011 has bits 0 and 4 set, so DO1 and DO5 take over the state on and DO2 stays off.
  // Following the levels makes the next click start from what the drive really outputs, and it
  // causes no write.
  drive_.SetRegister(0x039D, 0x0011);
  Advance(pages::servo::kForcingPeriod);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x039D)}));
  EXPECT_EQ(panel_->doForce(0), 1);
  EXPECT_EQ(panel_->doForce(4), 1);
  EXPECT_EQ(panel_->doForce(1), 0);
}

// Closing releases the forcing as a stop sent before the close waits for
// the panel's worker (busy with a job meanwhile): an ending that comes
// during that wait keeps the release not back.
TEST_F(ServoIoPanelTest, ClosingReleasesBeforeItWaitsForTheWorker) {
  StartForcing();
  TestGate busy;
  KeepTheWorkerBusy(busy);
  // Runs inside the close's wait for the worker.
  bool sentBeforeTheWait = false;
  // The timer fires once Close handles events while it waits. It notes whether the release is
  // under way or done, then opens the gate. If Close waited before sending, the note would be
  // false; without the opening, the worker would stay blocked.
  QTimer::singleShot(0, [&] {
    sentBeforeTheWait = drive::StopsUnderWay() || Writes() == kRelease;
    busy.Open();
  });
  panel_->Close();
  EXPECT_TRUE(sentBeforeTheWait) << "the release waited for the worker";
  EXPECT_EQ(Writes(), kRelease) << pagetest::Describe(Requests());
  EXPECT_EQ(g_IoForceMode.load(), 0);
}

TEST_F(ServoIoPanelTest, ClosingReleasesAndClearsBothFlagsEvenWhenTheReleaseFails) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    panel_ = std::make_unique<IoPanel>(*page_, clock_, [this] { return facts_; });
    StartForcing();
    // Closing differs from Exit when the release fails: both flags are cleared all the same, since
    // no panel is left to try again, and the message still tells the user.
    if (fails) link_.FailNextAt(1, comm::LinkStatus::Unreachable);
    panel_->Close();
    EXPECT_EQ(g_IoForceMode.load(), 0);
    EXPECT_EQ(g_IoMonitorRunning.load(), 0);
    if (fails) {
      EXPECT_TRUE(Texts().contains(U("通讯错误，请检查！")));
    } else {
      EXPECT_EQ(Writes(), kRelease);
    }
    link_.Reset();
  }
  // Closing while monitoring only stops the poll.
  panel_ = std::make_unique<IoPanel>(*page_, clock_, [this] { return facts_; });
  Press(io::kMonitorButton);
  panel_->Flush();
  Clear();
  panel_->Close();
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(g_IoMonitorRunning.load(), 0);
}

}  // namespace

// --- over the serial link ---

namespace {

// One serial setting with the monitor period expected for it.
struct IoLineCase {
  drivesim::Framing framing;
  int baud;
  std::chrono::milliseconds period;
};

class ServoIoSerialTest : public pagetest::PageTest, public ::testing::WithParamInterface<IoLineCase> {};

// The page on a simulated servo on a pseudo-terminal, the serial link its
// link: the upload, the monitor's period and reading, forced outputs and
// inputs reaching the drive and the release clearing them.
TEST_P(ServoIoSerialTest, TransfersMonitorAndForcingOnTheLine) {
  NewProject(0);
  testsupport::SerialDriveLine line(0, GetParam().framing, GetParam().baud);
  ASSERT_TRUE(line.Open());
  drivesim::Drive& drive = line.drive();
  drive.SetRegister(0x0198, 0x0105);  // DI2: SD-S2, active high
  drive.SetRegister(0x039B, 0x0001);  // DI1 high at the terminals
  // The torque is low word first: 0xFFF6 here and 0xFFFF in the next register make -10. The panel
  // shows this raw number of tenths of a percent.
  drive.SetRegister(0x0398, 0xFFF6);  // torque -1.0 %
  drive.SetRegister(0x0399, 0xFFFF);

  // The page is built directly on the line's link, so its requests travel through the real framing
  // to the simulated servo.
  pages::SettingPage page(*pages::FindPage("CSIOSetFormView"), 0, &line.link());
  page.Open();
  EXPECT_EQ(page.Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(g_ServoDiAssign[1], 5);
  // Index 9 is DI2's logic, from the high byte of 0x0105.
  EXPECT_EQ(g_ServoDiAssign[9], 1);

  testsupport::ManualClock clock;
  IoPanel panel(page, clock, [] { return pagetest::Facts(); });
  panel.Pressed(io::kMonitorButton);
  panel.Flush();
  EXPECT_EQ(panel.period(), GetParam().period);
  EXPECT_EQ(panel.diLevels(), 0x01);
  EXPECT_EQ(panel.StatusText(io::kTorqueCommandId), "-10");

  // Forcing from the monitor: DO2 on, then DI2's function (code 5).
  panel.Pressed(io::kForceButton);
  // The forcing press and these two clicks are queued without a flush between them, so this also
  // checks that they are carried out in the order pressed.
  panel.Pressed(io::kDoForceIds[1]);
  panel.Pressed(io::kDiForceIds[1]);
  panel.Flush();
  EXPECT_EQ(drive.Register(0x2778), 0x02);
  EXPECT_EQ(drive.Register(0x2779), 0x0020);
  // The drive reports the forced DO2 in its level register too, the one the forcing poll reads.
  // Function 5 above is bit 5, so 0x0020.
  EXPECT_EQ(drive.Register(0x039D) & 0x02, 0x02);
  // Starting the monitor releases: the outputs and inputs are the drive's own again.
  panel.Pressed(io::kMonitorButton);
  panel.Flush();
  EXPECT_EQ(panel.mode(), IoPanel::Mode::Monitoring);
  EXPECT_EQ(drive.Register(0x2779), 0);
  EXPECT_EQ(drive.Register(0x2778), 0);
  // After the release the monitor reads the terminals again, where DI1 alone is high.
  EXPECT_EQ(panel.diLevels(), 0x01);
  panel.Close();
}

// Both framings run at two baud rates. At these rates the period depends on the framing alone:
// 1200 ms for RTU and 1500 ms for ASCII.
INSTANTIATE_TEST_SUITE_P(
    Lines, ServoIoSerialTest,
    ::testing::Values(IoLineCase{drivesim::Framing::Rtu, 9600, 1200ms}, IoLineCase{drivesim::Framing::Ascii, 9600, 1500ms},
                      IoLineCase{drivesim::Framing::Rtu, 57600, 1200ms},
                      IoLineCase{drivesim::Framing::Ascii, 57600, 1500ms}));

}  // namespace
