// The parameter identification page over the fake drive: the start's
// refusals in their order, its writes by method, the reset of F800 after a
// failed start command, the read-back, upload and download; and the watch
// of a running identification on a clock moved by hand: the 5-s check, the
// polls from 32 s on, every way it ends.
#include "PageTestSupport.h"

#include "comm/RegisterOps.h"
#include "core/StopPath.h"
#include "pages/inverter/model/IdentificationWatch.h"
#include "project/ProjectStore.h"
#include "support/ManualClock.h"
#include "support/ServeUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::PageWatch;
using pages::SettingPage;
using pages::inverter::IdentificationWatch;
using project::FieldId;

constexpr int kIdentStart = 1800;
constexpr int kIdentReadBack = 1801;
const char* kIdentComm = "通讯错误，请检查！";

struct StartRefusal {
  const char* name;
  std::function<void(pages::LockFacts&)> facts;
  int runState;  // -1: the read fails
  std::vector<Request> requests;
  const char* message;
};
void PrintTo(const StartRefusal& c, std::ostream* os) { *os << c.name; }

// Each refusal with every later condition also holding: the first in the
// order is the one said.
const StartRefusal kRefusals[] = {
    {"a status scan first",
     [](pages::LockFacts& f) {
       f.statusMonitorRunning = true;
       f.scopeRunning = true;
       f.driveConnected = false;
       f.driveFault = true;
     },
     1, {}, "请先停止系统状态监控扫描！"},
    {"then the scope or trace",
     [](pages::LockFacts& f) {
       f.ioTraceRunning = true;
       f.driveConnected = false;
       f.driveFault = true;
     },
     1, {}, "请先停止示波器！"},
    {"then the connection with its own text",
     [](pages::LockFacts& f) {
       f.driveConnected = false;
       f.driveFault = true;
     },
     1, {}, "请连接驱动器！"},
    {"then the fault", [](pages::LockFacts& f) { f.driveFault = true; }, 1, {}, "驱动器故障！"},
    {"then a run state that cannot be read", nullptr, -1, {Read(0x1005)}, kIdentComm},
    {"then a drive that runs", nullptr, 2, {Read(0x1005)}, "驱动器无法进行参数辨识,请检查！"},
};

class IdentStartRefusalTest : public pagetest::PageTest, public ::testing::WithParamInterface<StartRefusal> {};

TEST_P(IdentStartRefusalTest, RefusedInOrderWithNothingWritten) {
  const StartRefusal& c = GetParam();
  NewProject(200);
  if (c.runState >= 0) drive_.SetRegister(0x1005, static_cast<uint16_t>(c.runState));
  auto page = Open("CSPIFormView");
  pages::LockFacts facts = Facts();
  if (c.facts) c.facts(facts);
  EXPECT_NE(page->Command(facts, kIdentStart), Outcome::Done);
  EXPECT_EQ(Requests(), c.requests) << pagetest::Describe(Requests());
  // The page's own message closes what was said (a refused read has the
  // register layer's report before it).
  ASSERT_FALSE(Texts().isEmpty());
  EXPECT_EQ(Texts().last(), U(c.message));
  EXPECT_EQ(Texts().size(), c.runState < 0 ? Texts().size() : 1);
  if (c.runState > 0 && !c.requests.empty()) {
    EXPECT_EQ(g_DriveRunState.load(), c.runState);
  }
}

INSTANTIATE_TEST_SUITE_P(Ident, IdentStartRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<StartRefusal>& i) { return "case" + std::to_string(i.index); });

class IdentPageTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewProject(200);
    drive_.SetUnknownReadsAsZero(true);
  }
};

TEST_F(IdentPageTest, StartWritesF800ByTheMethodThenTheStartCommand) {
  auto page = Open("CSPIFormView");
  EXPECT_EQ(page->Command(Facts(), kIdentStart), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005), Write(0x0800, 1), Write(0x2000, 1)}));
  EXPECT_TRUE(Texts().isEmpty());
  // The dynamic method: F800 2. The motor pages' F800 stays as it was.
  page->Select(1798, 1);
  EXPECT_EQ(project::GetInteger(FieldId::V363), 1u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  drive_.ClearRequests();
  EXPECT_EQ(page->Command(Facts(), kIdentStart), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005), Write(0x0800, 2), Write(0x2000, 1)}));
  EXPECT_EQ(project::GetInteger(FieldId::V104), 0u);
}

TEST_F(IdentPageTest, AFailedStartCommandPutsF800BackToZero) {
  drive_.RefuseWrites(0x2000, 4);
  auto page = Open("CSPIFormView");
  EXPECT_NE(page->Command(Facts(), kIdentStart), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005), Write(0x0800, 1), Write(0x2000, 1), Write(0x0800, 0)}));
  EXPECT_EQ(drive_.Register(0x0800), 0);
  // A refused F800 write says the page's communication error after the register layer's report.
  drive_.RefuseWrites(0x2000, 0);
  drive_.RefuseWrites(0x0800, 4);
  drive_.ClearRequests();
  recorder_->Clear();
  EXPECT_NE(page->Command(Facts(), kIdentStart), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005), Write(0x0800, 1)}));
  EXPECT_EQ(Texts().last(), U(kIdentComm));
}


// A write of the start that got no answer may have reached the drive: it
// is taken back as one that went out (the start command by the
// identification's stop first), and before any box of the failure is up.
// A write the drive refused with an exception set nothing.
TEST_F(IdentPageTest, AStartWriteWithoutAnAnswerIsTakenBackBeforeAnyBox) {
  struct Row {
    const char* name;
    int failingOperation;  // counted from the run-state read
    comm::LinkStatus status;
    std::vector<Request> writes;  // those the drive took, in order
    std::size_t boxes;
  };
  const Row rows[] = {
      {"F800 := 1 unanswered", 2, comm::LinkStatus::Unreadable, {Write(0x0800, 0)}, 2},
      {"the start command unanswered", 3, comm::LinkStatus::Unreadable,
       {Write(0x0800, 1), Write(0x2000, 3), Write(0x0800, 0)}, 1},
      {"F800 := 1 refused by the server", 2, comm::LinkStatus::Refused, {Write(0x0800, 0)}, 2},
  };
  auto page = Open("CSPIFormView");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Clear();
    link_.Reset();
    link_.FailNextAt(r.failingOperation, r.status);
    pagetest::BoxesWithWrites seen(drive_);
    EXPECT_NE(page->Command(Facts(), kIdentStart), Outcome::Done);
    std::vector<Request> writes;
    for (const Request& q : Requests()) {
      if (q.kind == Request::Kind::Write) writes.push_back(q);
    }
    EXPECT_EQ(pagetest::Describe(writes), pagetest::Describe(r.writes));
    EXPECT_EQ(drive_.Register(0x0800), 0);
    ASSERT_EQ(seen.boxes.size(), r.boxes);
    EXPECT_EQ(pagetest::Describe(seen.boxes.front().writesBefore), pagetest::Describe(r.writes))
        << "the take-back waited for the box " << seen.boxes.front().text.toStdString();
  }
}

TEST_F(IdentPageTest, ReadBackShowsTheFiveIdentifiedValuesAndMarksTheProject) {
  drive_.SetRegisters(0x080F, {115, 160, 30});
  drive_.SetRegisters(0x0907, {250, 7, 7, 98});
  auto page = Open("CSPIFormView");
  page->SetText(2073, "100");  // typed, not taken: the read-back leaves it
  g_ProjectModified = 0;
  EXPECT_EQ(page->Command(Facts(), kIdentReadBack), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x080F, 3), Read(0x0907, 4)}));
  EXPECT_EQ(Texts(), QStringList{U("参数辨识完成！")});
  EXPECT_EQ(page->Text(1790), "1.15");
  EXPECT_EQ(page->Text(1792), "160");
  EXPECT_EQ(page->Text(1794), "30");
  EXPECT_EQ(page->Text(1870), "2.50");
  EXPECT_EQ(page->Text(1872), "0.098");
  EXPECT_EQ(page->Text(2073), "100");
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // A read-back whose second read fails keeps nothing of the first.
  drive_.SetRegisters(0x080F, {200, 1, 1});
  drive_.ClearRequests();
  recorder_->Clear();
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);
  EXPECT_NE(page->Command(Facts(), kIdentReadBack), Outcome::Done);
  EXPECT_EQ(page->Text(1790), "1.15");
  EXPECT_DOUBLE_EQ(project::GetDouble(FieldId::V358), 1.15);
}

TEST_F(IdentPageTest, UploadAndDownloadPlans) {
  drive_.SetRegister(0x0704, 2);
  drive_.SetRegisters(0x0801, {75, 400, 123, 4, 1500, 3000, 0, 0, 0, 5000, 0, 0, 0, 0, 115, 100, 20});
  drive_.SetRegisters(0x0907, {245, 0, 0, 105});
  drive_.SetRegister(0x0B2A, 3);
  auto page = Open("CSPIFormView");
  EXPECT_EQ(page->Upload(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0704), Read(0x0801, 17), Read(0x0907, 4), Read(0x0B2A)}));
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(page->Text(2073), "7.5");
  EXPECT_EQ(page->Text(1782), "50.00");
  EXPECT_EQ(page->Selection(1874), 0);  // 2 shows entry 0 and is kept
  EXPECT_EQ(project::GetInteger(FieldId::V357), 2u);
  drive_.ClearRequests();
  drive_.SetRegister(0x1005, 0);
  recorder_->Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Done);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0801, 75), Write(0x0802, 400), Write(0x0803, 123),
                                              Write(0x0804, 4), Write(0x0805, 1500), Write(0x0806, 3000),
                                              Write(0x080A, 5000), Write(0x0B2A, 3), Write(0x0704, 2),
                                              Write(0x080F, 115), Write(0x0810, 100), Write(0x0811, 20),
                                              Write(0x0907, 245), Write(0x090A, 105), Read(0x1005)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  // A running drive: the stop-to-change message after a complete download.
  drive_.SetRegister(0x1005, 1);
  recorder_->Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::DriveEnabled);
  EXPECT_EQ(Texts().last(), U("下位机目前处于使能状态，若使下载内容中需“停机修改”参数生效，请停机再下载！"));
  // An empty edit refuses the download.
  page->SetText(1864, "");
  recorder_->Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("输入值不能为空!")});
}

struct IdentEntry {
  int id;
  const char* text;
  const char* shown;
  const char* message;  // nullptr: accepted
};
const IdentEntry kIdentEntries[] = {
    {2073, "0.35", "0.4", nullptr},
    {2073, "0.34", "20.0", "F801的输入值超限，请输入0.4～315.0的数据！"},
    {1783, "500", "380", "F802的输入值超限，请输入220～460的数据！"},
    {1783, "220", "220", nullptr},
    {1787, "101", "8", "F804的输入值超限，请输入2～100的数据！"},
    {1782, "600.00", "600.00", nullptr},
    {1782, "600.01", "126.66", "F810的输入值超限，请输入1.00～600.00的数据！"},
    {1789, "0", "1", "FB42的输入值超限，请输入1～20的数据！"},
    {1790, "0", "0.00", nullptr},
    {1872, "0.0004", "0.105", "F910的输入值超限，请输入0.001～65.000的数据！"},
    {1872, "abc", "0.105", "F910的输入值超限，请输入0.001～65.000的数据！"},
};

TEST_F(IdentPageTest, EntriesWithTheirOwnMessages) {
  for (const IdentEntry& c : kIdentEntries) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    NewProject(200);
    recorder_->Clear();
    auto page = Open("CSPIFormView");
    page->SetText(c.id, U(c.text));
    EXPECT_EQ(page->FocusLost() == pages::Pass::Refused, c.message != nullptr);
    EXPECT_EQ(page->Text(c.id), U(c.shown));
    if (c.message) {
      EXPECT_EQ(Texts(), QStringList{U(c.message)});
    }
  }
  // The English wording keeps the page's own spacing.
  g_LanguageType = 1;
  recorder_->Clear();
  auto page = Open("CSPIFormView");
  page->SetText(1785, "7000");
  page->FocusLost();
  EXPECT_EQ(Texts(), QStringList{"The Value of F803 is out of range,Data Range is:0.1～6500.0!"});
}

// --- the watch ---

class IdentWatchTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    drive_.SetUnknownReadsAsZero(true);
    drive_.SetRegister(0x0800, 1);  // identifying
    drive_.SetRegister(0x1005, 1);
  }
  // Moves the clock to `t` after the start, a second at a time, letting
  // each tick run and hand over.
  void RunTo(std::chrono::milliseconds t) {
    while (clock_.Now() - clock_.start() < t && !end_) {
      const std::size_t sleeps = clock_.sleeps();
      clock_.Advance(1000ms);
      // The next wait begins once the tick ran.
      QElapsedTimer guard;
      guard.start();
      while (clock_.sleeps() == sleeps && !end_ && guard.elapsed() < 60000) QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    }
  }
  void Start() {
    watch_.Start([this](PageWatch::End e) { end_ = e; });
    ASSERT_TRUE(clock_.AwaitSleep(1).has_value());
  }
  void WaitForEnd() {
    QElapsedTimer guard;
    guard.start();
    while (!end_ && guard.elapsed() < 60000) QCoreApplication::processEvents();
  }
  std::vector<Request> Writes() const {
    std::vector<Request> out;
    for (const Request& r : Requests()) {
      if (r.kind != Request::Kind::Read) out.push_back(r);
    }
    return out;
  }

  testsupport::ManualClock clock_;
  IdentificationWatch watch_{&link_, clock_};
  std::optional<PageWatch::End> end_;
  const std::vector<Request> kStopAndReset = {Write(0x2000, 3), Write(0x0800, 0)};
};

TEST_F(IdentWatchTest, CompletesAtTheFirstPollThatFindsF800AtZero) {
  Start();
  RunTo(4s);
  EXPECT_TRUE(Requests().empty());
  RunTo(5s);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005)}));
  drive_.SetRegister(0x0800, 0);  // finished within 30 s: seen at 32 s
  RunTo(31s);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_FALSE(end_);
  RunTo(32s);
  WaitForEnd();
  ASSERT_TRUE(end_);
  EXPECT_EQ(*end_, PageWatch::End::Completed);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x1005), Read(0x0800)}));
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(IdentWatchTest, PollsEveryTwoSecondsWhileTheDriveRuns) {
  Start();
  RunTo(40s);
  EXPECT_FALSE(end_);
  EXPECT_EQ(watch_.polls(), 5);  // 32, 34, 36, 38, 40
  drive_.SetRegister(0x0800, 0);
  RunTo(42s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Completed);
  EXPECT_TRUE(Writes().empty());
}

TEST_F(IdentWatchTest, AbortAtTheFiveSecondCheck) {
  drive_.SetRegister(0x1005, 3);
  Start();
  RunTo(5s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Aborted);
  EXPECT_EQ(Writes(), kStopAndReset);
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(IdentWatchTest, AbortWhilePollingByTheRunState) {
  Start();
  RunTo(34s);
  drive_.SetRegister(0x1005, 4);
  RunTo(36s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Aborted);
  EXPECT_EQ(Writes(), kStopAndReset);
}

TEST_F(IdentWatchTest, AFailedReadSaysCommunicationErrorAndStops) {
  Start();
  RunTo(32s);
  link_.FailNextAt(1, comm::LinkStatus::Unreachable);
  RunTo(34s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Aborted);
  EXPECT_EQ(Texts().last(), U(kIdentComm));
  EXPECT_EQ(Writes(), kStopAndReset);
}

TEST_F(IdentWatchTest, ConnectionLostEndsWithoutTheStopCommandInEnglishOutsideChinese) {
  g_LanguageType = 2;
  Start();
  RunTo(32s);
  g_DriveConnected = 0;
  RunTo(34s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::ConnectionLost);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(Texts(), QStringList{"Connect Servo drive please!"});
}

TEST_F(IdentWatchTest, CancelSendsTheStopCommandAndResetsF800) {
  Start();
  RunTo(10s);
  watch_.Cancel();
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Cancelled);
  EXPECT_EQ(Writes(), kStopAndReset);
  EXPECT_EQ(drive_.Register(0x0800), 0);
  watch_.Cancel();  // after the end: nothing
  QCoreApplication::processEvents();
  EXPECT_EQ(Writes().size(), 2u);
}

// Cancel and an abort are stops: their writes reach the drive, in order,
// also when the watch goes right after (its page or the program closing).
TEST_F(IdentWatchTest, ItsStopWritesReachTheDriveWhenTheWatchGoesRightAfter) {
  struct Case {
    const char* name;
    std::function<void(IdentificationWatch&)> stop;
  };
  const Case cases[] = {
      {"Cancel", [](IdentificationWatch& w) { w.Cancel(); }},
      {"abort at the check",
       [this](IdentificationWatch&) {
         drive_.SetRegister(0x1005, 3);
         clock_.Advance(IdentificationWatch::kCheckAt);
         ASSERT_TRUE(ServeUntil([&] { return !Requests().empty(); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x0800, 1);
    drive_.SetRegister(0x1005, 1);
    auto watch = std::make_unique<IdentificationWatch>(&link_, clock_);
    const std::size_t sleeps = clock_.sleeps();
    watch->Start([](PageWatch::End) {});
    ASSERT_TRUE(clock_.AwaitSleep(sleeps + 1).has_value());
    c.stop(*watch);
    watch.reset();
    drive::WaitForStops();
    EXPECT_EQ(Writes(), kStopAndReset) << pagetest::Describe(Requests());
    EXPECT_EQ(drive_.Register(0x0800), 0);
    Clear();
  }
}

// A Cancel whose control word the drive refused, or answered not at all,
// stopped nothing: no F800 := 0 follows it (the drive still identifies),
// the watch ends at once (its dialog does not wait for the failure's box)
// and the identification is still owed its stop. A stop press that reaches
// the drive afterwards is followed by F800 := 0; one the drive refuses
// stopped nothing either, and the page's close then sends the
// identification's own ending, the control word 3 and F800 := 0.
TEST_F(IdentWatchTest, AStopAfterAFailedCancelIsJudgedByWhatItDid) {
  const std::vector<Request> kEnding = {Write(0x2000, 3), Write(0x0800, 0)};
  const auto stopPress = [this](bool taken) {
    if (!taken) drive_.RefuseNextWrite(0x2000, 4);
    drive::StopPath toolbar;
    toolbar.Send({"stop", [this]() -> drive::StopDelivery {
                    comm::RegisterOps(link_).WriteRegister(0x20, 0x00, 0, 4);
                    return {};
                  }});
    toolbar.Flush();
  };
  struct Case {
    const char* name;
    bool refused;  // the Cancel's control word refused by the drive; else no reply
    std::function<void(IdentificationWatch&)> then;
    std::vector<Request> after;  // written after the failed Cancel
  };
  const Case cases[] = {
      {"refused, then a stop press the drive takes", true, [&](IdentificationWatch&) { stopPress(true); },
       {Write(0x2000, 4), Write(0x0800, 0)}},
      {"no reply, then a stop press the drive takes", false, [&](IdentificationWatch&) { stopPress(true); },
       {Write(0x2000, 4), Write(0x0800, 0)}},
      {"refused, then a stop press the drive refuses, then the close", true,
       [&](IdentificationWatch& w) {
         stopPress(false);
         drive::WaitForStops();
         EXPECT_TRUE(w.owed()) << "a refused stop press stopped nothing";
         w.Close();
       },
       {Write(0x2000, 4), Write(0x2000, 3), Write(0x0800, 0)}},
      {"no reply, then the close", false, [](IdentificationWatch& w) { w.Close(); }, kEnding},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive_.SetRegister(0x0800, 1);
    drive_.SetRegister(0x1005, 1);
    Clear();
    recorder_->Clear();
    auto watch = std::make_unique<IdentificationWatch>(&link_, clock_);
    std::optional<PageWatch::End> end;
    int boxesAtEnd = -1;
    const std::size_t sleeps = clock_.sleeps();
    watch->Start([&](PageWatch::End e) {
      end = e;
      boxesAtEnd = static_cast<int>(Texts().size());
    });
    ASSERT_TRUE(clock_.AwaitSleep(sleeps + 1).has_value());
    if (c.refused) drive_.RefuseNextWrite(0x2000, 4);
    else drive_.FailNext(comm::LinkStatus::NoReply);
    watch->Cancel();
    drive::WaitForStops();
    ASSERT_TRUE(ServeUntil([&] { return end.has_value(); }));
    EXPECT_EQ(*end, PageWatch::End::Cancelled);
    EXPECT_EQ(boxesAtEnd, 0) << "the watch waited for the failure's box";
    EXPECT_FALSE(Texts().isEmpty()) << "the failed write said nothing";
    EXPECT_EQ(pagetest::Describe(Writes()), pagetest::Describe({Write(0x2000, 3)})) << "F800 reset after a failed Cancel";
    EXPECT_TRUE(watch->owed());
    Clear();
    c.then(*watch);
    drive::WaitForStops();
    EXPECT_EQ(pagetest::Describe(Writes()), pagetest::Describe(c.after));
    EXPECT_FALSE(watch->owed());
    // Nothing is owed twice: the close after it writes nothing.
    watch->Close();
    drive::WaitForStops();
    EXPECT_EQ(Writes().size(), c.after.size());
    watch.reset();
  }
}

TEST_F(IdentWatchTest, TheFaultFlagShowsOneBoxAndPollingGoesOn) {
  Start();
  RunTo(31s);
  g_DriveFault = 1;
  RunTo(40s);
  EXPECT_EQ(Texts(), QStringList{U("驱动器故障！")});
  EXPECT_EQ(watch_.polls(), 5);
  EXPECT_FALSE(end_);
  // A faulted drive reports a run state above 2: the watch stops it.
  drive_.SetRegister(0x1005, 3);
  RunTo(42s);
  WaitForEnd();
  EXPECT_EQ(end_, PageWatch::End::Aborted);
  EXPECT_EQ(Writes(), kStopAndReset);
  EXPECT_EQ(Texts().size(), 1);
}

}  // namespace
