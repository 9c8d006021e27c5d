// The inverter runs of the batch transfer dialog on the fake drive: the
// exact requests, progress, the result messages, failures, stops, and what
// a run commits.
#include "params/inverter/ListTestSupport.h"

#include "params/inverter/model/InverterBatch.h"
#include "params/inverter/RecordingBatchView.h"
#include "support/DirectExchanges.h"

#include <functional>

// The tests of this program run the inverter lists' batch jobs and page
// models on their main thread themselves; the dialogs run them on a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using namespace listtest;
using params::inverter::InverterBatch;
using params::inverter::InverterBatchJob;
using params::inverter::InverterEntry;
using params::list::RunEnd;
using params::list::RunResult;

using View = testsupport::RecordingBatchView;

// An upload entry: slot is the index in the project image that receives the word read for this
// code.
InverterEntry Up(const char* code, int slot) {
  InverterEntry e;
  e.code = QString::fromLatin1(code);
  e.slot = slot;
  return e;
}

// A download entry. The word is what gets written, and nullopt stands for a row whose value is
// missing. The mode text decides whether the entry is written or skipped; the default is one that
// is written. The mark is an index into g_RowMarks.
InverterEntry Down(const char* code, int slot, std::optional<uint16_t> word, const char* mode = "随时修改",
                   int mark = -1) {
  InverterEntry e = Up(code, slot);
  e.word = word;
  e.mode = QString::fromUtf8(mode);
  e.mark = mark;
  return e;
}

class BatchJobTest : public ListTest {
 protected:
  // Takes the batch by value, so a test can run the same one twice. The stop flag lives on this
  // stack frame; stop_ lends it to the progress callbacks and is cleared before the frame goes,
  // which is why they test it for null.
  RunResult RunInverter(InverterBatch batch, View& view, bool stopNow = false) {
    // Pauses are recorded instead of slept, so a test can check their length without waiting.
    InverterBatchJob job(std::move(batch), drive_, [this](int ms) { pauses_.push_back(ms); });
    std::atomic<bool> stop{stopNow};
    stop_ = &stop;
    const RunResult r = job.Run(view, stop);
    stop_ = nullptr;
    return r;
  }
  std::vector<int> pauses_;
  std::atomic<bool>* stop_ = nullptr;
};

TEST_F(BatchJobTest, UploadReadsEachCodeInOrderAndCommitsAtTheEnd) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
  // A code's last two digits are decimal and form the low byte: 34 is 0x22, so FA34 is 0x0A22. H
  // codes lie under the high byte 0x43, which puts H005 at 0x4305.
  drive_.SetRegister(0x0105, 532);
  drive_.SetRegister(0x0A22, 2);
  drive_.SetRegister(0x4305, 77);
  InverterBatch b;
  b.entries = {Up("F105", 1), Up("FA34", 12), Up("H005", 15)};
  View view;
  view.onProgress = [](int p) {
    // Nothing reaches the image while the run goes on.
    if (p < 100) {
      EXPECT_EQ(ImageWord(1), uint16_t{0});
    }
  };
  const RunResult r = RunInverter(b, view);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0105), Read(0x0A22), Read(0x4305)})) << Describe(Requests());
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.refreshList);
  EXPECT_TRUE(r.failed.isEmpty());
  // The step is the whole-number quotient 100 / 3 = 33, added up per entry to 99; a closing report
  // then brings 100.
  EXPECT_EQ(view.steps, (std::vector<int>{0, 33, 66, 99, 100}));
  EXPECT_EQ(pauses_, std::vector<int>{800});
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(ImageWord(1), uint16_t{532});
  EXPECT_EQ(ImageWord(12), uint16_t{2});
  EXPECT_EQ(ImageWord(15), uint16_t{77});
}

struct FailureCase {
  const char* name;
  int failing;  // how many of the three reads fail (the first ones)
  // Expected refreshList: true as soon as at least one read succeeded.
  bool refresh;
  const char* message;
};

// The run's message follows the number of failed entries. Two failures out of three still refresh
// the list and ask the user to look at the yellow rows; three out of three count as a
// communication error and leave the list alone.
TEST_F(BatchJobTest, UploadWithNoneSomeOrAllFailed) {
  const FailureCase cases[] = {
      {"none", 0, true, "参数上载成功！"},
      {"some", 2, true, "部分功能码上载失败,底色已修改为黄色,请查看！"},
      {"all", 3, false, "通讯错误，请检查！"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_->Clear();
    SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
    drive_.SetRegister(0x0100, 1);
    drive_.SetRegister(0x010B, 2);
    drive_.SetRegister(0x010C, 3);
    if (c.failing > 0) drive_.ExceptionNext(2, c.failing);  // exception replies fail a read, 33 too
    InverterBatch b;
    b.entries = {Up("F100", 0), Up("F111", 2), Up("F112", 3)};
    View view;
    const RunResult r = RunInverter(b, view);
    EXPECT_EQ(r.refreshList, c.refresh);
    EXPECT_EQ(r.failed.size(), c.failing);
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    // Successful reads are committed; failed slots keep their value.
    EXPECT_EQ(ImageWord(0), c.failing >= 1 ? uint16_t{0} : uint16_t{1});
    // The exceptions hit the first reads, so with two failures F100 and F111 fail and F112 is
    // still read: slot 0 keeps 0 and slot 3 becomes 3.
    EXPECT_EQ(ImageWord(3), c.failing >= 3 ? uint16_t{0} : uint16_t{3});
  }
}

// The connection is tested before the first request, and the run ends as Closed, unlike a run
// whose reads were sent and failed.
TEST_F(BatchJobTest, UploadWithoutADriveClosesBeforeAnyRead) {
  g_DriveConnected = 0;
  InverterBatch b;
  b.entries = {Up("F100", 0)};
  View view;
  const RunResult r = RunInverter(b, view);
  EXPECT_EQ(r.end, RunEnd::Closed);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
}

// Words are held back until the run ends by itself, so the 1 already read for F100 is dropped by
// the stop. The second run has a new job, which keeps no position from the first and reads all
// three codes again.
TEST_F(BatchJobTest, AStoppedUploadCommitsNothingAndAnotherRunStartsFromTheFirstEntry) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
  drive_.SetRegister(0x0100, 1);
  drive_.SetRegister(0x010B, 2);
  drive_.SetRegister(0x010C, 3);
  InverterBatch b;
  b.entries = {Up("F100", 0), Up("F111", 2), Up("F112", 3)};
  View view;
  view.onProgress = [this](int p) {
    if (p == 33 && stop_) *stop_ = true;  // Stop pressed during the second read's turn
  };
  const RunResult stopped = RunInverter(b, view);
  EXPECT_EQ(stopped.end, RunEnd::Stopped);
  EXPECT_FALSE(stopped.refreshList);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(ImageWord(0), uint16_t{0});  // read, but not committed
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_GE(view.paused, 2);

  // The fake drive's request log outlives a run; left in place, the stopped run's read would stand
  // before the three expected below.
  drive_.ClearRequests();
  View again;
  const RunResult r = RunInverter(b, again);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0100), Read(0x010B), Read(0x010C)}));
  EXPECT_EQ(ImageWord(0), uint16_t{1});
}

// Five entries go in and two requests come out: the modes 只读, 厂家修改 and Read-only are skipped
// without a request, in Chinese or English. Skipped entries still move the progress on and do not
// keep the success message from appearing.
TEST_F(BatchJobTest, DownloadWritesTheWordsSkipsUnwrittenModesAndMarksTheRows) {
  SetImage(Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
  for (uint16_t a : {0x0100, 0x010B, 0x4305, 0x0A22}) drive_.SetRegister(a, 0);
  InverterBatch b;
  b.download = true;
  b.entries = {Down("F100", 0, 1234, "随时修改", 4), Down("F105", 1, 5, "只读", 5), Down("F111", 2, 5000, "停机修改", 6),
               Down("H005", 15, 1, "厂家修改", 7), Down("FA34", 12, 3, "Read-only", 8)};
  View view;
  const RunResult r = RunInverter(b, view);
  EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0100, 1234), Write(0x010B, 5000)})) << Describe(Requests());
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.refreshList);
  // Five entries give steps of 20, so the last entry reaches 100 by itself and the closing report
  // repeats it.
  EXPECT_EQ(view.steps, (std::vector<int>{0, 20, 40, 60, 80, 100, 100}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载完成!")});
  EXPECT_EQ(drive_.Register(0x010B), 5000);
  // The written F100 carries mark 4 and leaves 3 there; the skipped F105 leaves its mark 5 at 0.
  EXPECT_EQ(g_RowMarks[4].load(), 3);
  EXPECT_EQ(g_RowMarks[5].load(), 0);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // A written word also goes into the image, in place of the 0 set at the start, so project and
  // drive agree.
  EXPECT_EQ(ImageWord(2), uint16_t{5000});
}

TEST_F(BatchJobTest, DownloadCountsTheAcknowledgeAsSuccessAndOtherExceptionsAsFailures) {
  for (uint16_t a : {0x0100, 0x010B, 0x010C}) drive_.SetRegister(a, 0);
  drive_.RefuseWrites(0x0100, 5);  // result 33: written
  drive_.RefuseWrites(0x010B, 3);
  InverterBatch b;
  b.download = true;
  b.entries = {Down("F100", 0, 1), Down("F111", 2, 2), Down("F112", 3, 3)};
  View view;
  const RunResult r = RunInverter(b, view);
  EXPECT_EQ(r.failed, QStringList{QStringLiteral("F111")});
  EXPECT_TRUE(r.refreshList);
  EXPECT_EQ(Texts(), QStringList{U("部分功能码下载失败,底色已修改为黄色,请查看！")});

  recorder_->Clear();
  // The refusal of 0x010B from above is still in force, so these two make all three writes fail.
  // For F100 the acknowledge is replaced by a real refusal.
  drive_.RefuseWrites(0x0100, 3);
  drive_.RefuseWrites(0x010C, 3);
  const RunResult all = RunInverter(b, view);
  EXPECT_EQ(all.failed.size(), 3);
  EXPECT_FALSE(all.refreshList);
  EXPECT_EQ(Texts(), QStringList{U("通讯错误，请检查！")});
}

// The whole batch is checked before anything is sent, so the valid F100 in front of the bad entry
// is not written either. A missing word ends the run as Closed, an empty code as Halted under an
// error caption.
TEST_F(BatchJobTest, DownloadRefusesABadBatchBeforeTheFirstWrite) {
  drive_.SetRegister(0x0100, 0);
  InverterBatch b;
  b.download = true;
  b.entries = {Down("F100", 0, 1), Down("F111", 2, std::nullopt)};
  View view;
  RunResult r = RunInverter(b, view);
  EXPECT_EQ(r.end, RunEnd::Closed);
  EXPECT_FALSE(r.refreshList);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("此数据为无效数据!")});

  recorder_->Clear();
  b.entries = {Down("F100", 0, 1), Down("", 2, 2)};
  r = RunInverter(b, view);
  EXPECT_EQ(r.end, RunEnd::Halted);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Texts(), QStringList{U("功能码名称数据异常!")});
  EXPECT_EQ(recorder_->last().caption, U("错误"));
}

// With model code 200 the job reads 0x1005 first and writes when it holds 0. Both 0x0001 and
// 0x0302 count as running. A failed read refuses the download too, with a message of its own,
// because the state is then unknown.
TEST_F(BatchJobTest, Model200ReadsTheRunStateFirstAndRefusesWhileTheDriveRuns) {
  struct Case {
    const char* name;
    std::optional<uint16_t> state;  // nullopt: the read fails
    std::vector<Request> requests;
    const char* message;
  } cases[] = {
      {"stopped", 0, {Read(0x1005), Write(0x0100, 9)}, "参数下载完成!"},
      {"running", 0x0001, {Read(0x1005)}, "驱动器正在运行,不允许下载！"},
      {"running in reverse", 0x0302, {Read(0x1005)}, "驱动器正在运行,不允许下载！"},
      {"unreadable", std::nullopt, {Read(0x1005)}, "通讯错误！"},
  };
  NewProject(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_->Clear();
    drive_.ClearRequests();
    drive_.SetRegister(0x0100, 0);
    // Without a state the exception meets the next request, which is the read of 0x1005, so the
    // value left there by the previous case does not matter.
    if (c.state) drive_.SetRegister(0x1005, *c.state);
    else drive_.ExceptionNext(2);
    InverterBatch b;
    b.download = true;
    b.modelCode = 200;
    b.entries = {Down("F100", 0, 9)};
    View view;
    const RunResult r = RunInverter(b, view);
    EXPECT_EQ(Requests(), c.requests) << Describe(Requests());
    EXPECT_EQ(Texts(), QStringList{U(c.message)});
    // An empty optional is not equal to 0, so the unreadable case expects no refresh either.
    EXPECT_EQ(r.refreshList, c.state == uint16_t{0});
  }
}

// With two entries, 50 is reported between the two writes, and the stop set there keeps F111 from
// being sent. The first write has already reached the drive and is not taken back.
TEST_F(BatchJobTest, AStopSeenBeforeTheWriteWritesNothingMore) {
  for (uint16_t a : {0x0100, 0x010B}) drive_.SetRegister(a, 0);
  InverterBatch b;
  b.download = true;
  b.entries = {Down("F100", 0, 1), Down("F111", 2, 2)};
  View view;
  view.onProgress = [this](int p) {
    if (p == 50 && stop_) *stop_ = true;
  };
  const RunResult r = RunInverter(b, view);
  EXPECT_EQ(r.end, RunEnd::Stopped);
  EXPECT_EQ(Requests(), std::vector<Request>{Write(0x0100, 1)});
  EXPECT_TRUE(Texts().isEmpty());
}

}  // namespace
