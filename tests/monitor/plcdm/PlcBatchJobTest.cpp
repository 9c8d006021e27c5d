// The runs of the batch transfer dialog for a PLC project, over a port the
// tests answer: what a run reads and writes, the points it changes, the
// row marks, the result messages, stops and refusals.
#include "monitor/plcdm/model/PlcBatch.h"

#include "core/AppGlobals.h"
#include "core/PlcItems.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "params/inverter/RecordingBatchView.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace {

using monitor::PlcBatch;
using monitor::PlcBatchJob;
using monitor::PlcPort;
using params::list::RunEnd;
using params::list::RunResult;

using PlcRunView = testsupport::RecordingBatchView;

// Drives PlcBatchJob with lambdas as its port, so each test decides the reply to a request and
// notes which points were asked for. The fixture fills g_PlcItems with a writable 32-bit unsigned
// point, a writable 16-bit signed one and a read-only BOOL, all holding "old". A test lists point
// indices as text in a PlcBatch, runs the job against a recording view and a stop flag, then
// compares the result, the points and the messages. The flags and the list are process-wide, so
// they are reset both before and after a test.
class PlcBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::ResetRuntimeState();
    g_LanguageType = 0;
    g_DriveConnected = 1;
    recorder_ = std::make_unique<msg::MessageRecorder>();
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
    auto point = [](const char* type, const char* access) {
      _Struct_PLCARRAY p;
      p[_Struct_PLCARRAY::kDataType] = QString::fromUtf8(type);
      p[_Struct_PLCARRAY::kAccess] = QString::fromUtf8(access);
      p[_Struct_PLCARRAY::kCurrentValue] = QStringLiteral("old");
      return p;
    };
    g_PlcItems = {point("32位无符号整数", "读写"), point("16位有符号整数", "读写"), point("BOOL", "只读")};
  }
  // The inner block gives the mutex back before the recorder goes and the runtime state is reset,
  // so neither happens under the lock.
  void TearDown() override {
    {
      std::lock_guard lock(PlcItemsMutex());
      g_PlcItems.clear();
    }
    recorder_.reset();
    runtime::ResetRuntimeState();
    g_ProjectModified = 0;
  }
  QStringList Texts() const { return recorder_->texts(); }
  // Builds a successful reply, code 0. The length is taken from r.reply because payload has
  // already been moved from.
  static comm::OpResult Reply(std::vector<uint8_t> payload) {
    comm::OpResult r;
    r.code = 0;
    r.reply = std::move(payload);
    r.payloadLen = r.reply.size();
    return r;
  }
  static QString Value(int i) {
    std::lock_guard lock(PlcItemsMutex());
    return g_PlcItems[static_cast<std::size_t>(i)][_Struct_PLCARRAY::kCurrentValue];
  }

  std::unique_ptr<msg::MessageRecorder> recorder_;
};

TEST_F(PlcBatchTest, UploadDecodesEachPointAndTreatsABadIndexAsAFailure) {
  std::vector<int> read;
  PlcPort port;
  port.read = [&read](int index) {
    read.push_back(index);
    if (index == 0) return Reply({1, 3, 4, 0x00, 0x01, 0x00, 0x02});  // 32-bit unsigned, low word first
    return Reply({1, 3, 2, 0xFF, 0xFE});                              // 16-bit signed
  };
  PlcBatch b;
  b.modelCode = 301;
  // "7" lies past the three points and "x" is no number. Both must land in the failed list without
  // the port being called.
  b.entries = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("x")};
  PlcBatchJob job(b, port, [](int) {});
  PlcRunView view;
  std::atomic<bool> stop{false};
  const RunResult r = job.Run(view, stop);
  EXPECT_EQ(read, (std::vector<int>{0, 1}));
  EXPECT_EQ(r.failed, (QStringList{QStringLiteral("7"), QStringLiteral("x")}));
  EXPECT_TRUE(r.refreshList);
  // The low word 0x0001 and the high word 0x0002 give 2 * 65536 + 1 = 131073.
  EXPECT_EQ(Value(0), QStringLiteral("131073"));
  // 0xFFFE as a signed 16-bit number is 65534 - 65536 = -2.
  EXPECT_EQ(Value(1), QStringLiteral("-2"));
  EXPECT_EQ(Texts(), QStringList{U("部分数据读取失败,底色已修改为黄色,请查看！")});
}

TEST_F(PlcBatchTest, AStoppedUploadLeavesThePointsAsTheyWere) {
  PlcPort port;
  port.read = [](int) { return Reply({1, 3, 2, 0x00, 0x05}); };
  PlcBatch b;
  b.modelCode = 301;
  b.entries = {QStringLiteral("1"), QStringLiteral("0")};
  PlcBatchJob job(b, port, [](int) {});
  PlcRunView view;
  std::atomic<bool> stop{false};
  // Raising the flag from the progress callback puts the stop midway through the two entries
  // without relying on timing.
  view.onProgress = [&stop](int p) {
    if (p == 50) stop = true;
  };
  EXPECT_EQ(job.Run(view, stop).end, RunEnd::Stopped);
  EXPECT_EQ(Value(1), QStringLiteral("old"));
}

TEST_F(PlcBatchTest, DownloadSkipsReadOnlyPointsAndCountsTheAcknowledgeAsWritten) {
  std::vector<int> written;
  PlcPort port;
  port.write = [&written](int index) {
    written.push_back(index);
    // Code 33 for point 0 has to count as written, while code 2 for point 1 puts that entry in the
    // failed list.
    return index == 0 ? 33 : 2;
  };
  PlcBatch b;
  b.download = true;
  b.modelCode = 301;
  b.entries = {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1")};
  // Marks pair with entries by position: "0" has mark 10, "2" has 11 and "1" has 12. The checks
  // below expect 3 for the written point and 0 for the failed one.
  b.marks = {10, 11, 12};
  PlcBatchJob job(b, port, [](int) {});
  PlcRunView view;
  std::atomic<bool> stop{false};
  const RunResult r = job.Run(view, stop);
  EXPECT_EQ(written, (std::vector<int>{0, 1}));
  EXPECT_EQ(r.failed, QStringList{QStringLiteral("1")});
  EXPECT_EQ(g_RowMarks[10].load(), 3);
  EXPECT_EQ(g_RowMarks[12].load(), 0);
  EXPECT_EQ(Texts(), QStringList{U("部分数据设置失败,底色已修改为黄色,请查看！")});
}

TEST_F(PlcBatchTest, UploadWithoutAConnectionAndADownloadWithAnEmptyEntryEndAtOnce) {
  PlcPort port;
  int calls = 0;
  port.read = [&calls](int) {
    ++calls;
    return Reply({1, 3, 2, 0, 0});
  };
  port.write = [&calls](int) { return ++calls, 0; };
  g_DriveConnected = 0;
  PlcBatch up;
  up.entries = {QStringLiteral("0")};
  PlcRunView view;
  std::atomic<bool> stop{false};
  EXPECT_EQ(PlcBatchJob(up, port, [](int) {}).Run(view, stop).end, RunEnd::Closed);
  EXPECT_EQ(Texts(), QStringList{U("请连接PLC！")});
  recorder_->Clear();
  PlcBatch down;
  down.download = true;
  down.entries = {QStringLiteral("0"), QString()};
  // The connection flag is still 0 here, yet the message is about the data. The valid entry "0"
  // ahead of the empty one is not written either.
  EXPECT_EQ(PlcBatchJob(down, port, [](int) {}).Run(view, stop).end, RunEnd::Halted);
  EXPECT_EQ(Texts(), QStringList{U("数据异常!")});
  EXPECT_EQ(calls, 0);
}

}  // namespace
