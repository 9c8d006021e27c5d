// The alarm-record page's model: the read button's interlocks, the read off
// the UI thread with the lists refreshed before "更新完成！", a failed read
// changing nothing, and a page closed while its read hangs.
#include "MonitorTestSupport.h"

#include "monitor/model/AlarmRecordPage.h"

#include <QCoreApplication>
#include <QTimer>
#include "support/Utf8.h"

namespace {

using monitor::AlarmList;
using monitor::AlarmReadResult;
using monitor::AlarmRecordPage;
using monitortest::Read;
using ReqList = std::vector<monitortest::Request>;

class AlarmRecordPageTest : public monitortest::MonitorTest {
 protected:
  // Project() sets the globals before the page is built from the same product line and model.
  // Without a reader argument the fixture's own is used; the caption rows are empty, so row-based
  // fault texts read empty.
  void Open(uint8_t productLine, uint16_t model, monitor::IRegisterReader* reader = nullptr) {
    Project(productLine, model);
    page_ = std::make_unique<AlarmRecordPage>(productLine, model, QStringList(), reader ? *reader : reader_);
    // Counts the refreshes and keeps what the first cell showed at that moment, which tells
    // whether the new values were in place when the page announced them.
    page_->SetOnChanged([this] {
      ++changes_;
      shownAtChange_ = page_->cells().Cell(AlarmList::Recent, 0, 1);
    });
  }
  // Takes a fresh snapshot at each call, so a flag changed between two reads is seen by the
  // second.
  static runtime::Interlocks Facts() { return runtime::TakeInterlocks(); }

  std::unique_ptr<AlarmRecordPage> page_;
  int changes_ = 0;
  QString shownAtChange_;
};

TEST_F(AlarmRecordPageTest, AReadRunsOffTheUiThreadAndShowsTheListsBeforeItsMessage) {
  // The probe reports the refresh count as it stands when a message comes. The "1" expected below
  // therefore means that the lists had been refreshed before the box.
  monitortest::ProbingRecorder& rec = ProbeMessages([this] { return QString::number(changes_); });
  Open(0, 1);
  drive_.SetRegisters(0x02EE, std::vector<uint16_t>(30, 0));
  // Overwrites the first three of the 30 zero words: 6 shows as is, 123 as 12.3 and 65535 as -0.1.
  drive_.SetRegisters(0x02EE, {6, 123, 65535});
  ASSERT_TRUE(page_->Read(Facts()));
  EXPECT_TRUE(page_->reading());
  EXPECT_FALSE(page_->Read(Facts()));  // one read at a time
  page_->WaitForRead();
  EXPECT_FALSE(page_->reading());
  EXPECT_EQ(page_->lastResult(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), (ReqList{Read(0x02EE, 30)}));
  EXPECT_EQ(shownAtChange_, QStringLiteral("6"));
  EXPECT_EQ(page_->cells().Cell(AlarmList::Recent, 0, 2), QStringLiteral("12.3"));
  EXPECT_EQ(page_->cells().Cell(AlarmList::Recent, 0, 3), QStringLiteral("-0.1"));
  EXPECT_EQ(rec.texts(), QStringList{U("更新完成！")});
  EXPECT_EQ(rec.probes(), QStringList{QStringLiteral("1")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

// The conditions overlap on purpose. With fault and oscilloscope both set the fault speaks; once
// that is cleared, the running scan comes before the oscilloscope.
TEST_F(AlarmRecordPageTest, AnInterlockRefusesTheReadWithItsMessage) {
  Open(1, 100);
  g_DriveFault = 1;
  g_ScopeRunning = 1;
  EXPECT_FALSE(page_->Read(Facts()));
  EXPECT_FALSE(page_->reading());
  EXPECT_EQ(Texts(), QStringList{U("驱动器故障！")});
  g_DriveFault = 0;
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, true);
  EXPECT_FALSE(page_->Read(Facts()));
  EXPECT_EQ(Texts().last(), U("请先停止系统状态监控扫描！"));
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, false);
  EXPECT_FALSE(page_->Read(Facts()));
  EXPECT_EQ(Texts().last(), U("请先停止示波器！"));
  g_ScopeRunning = 0;
  EXPECT_EQ(link_.exchanges(), 0);
  EXPECT_EQ(changes_, 0);
  // A refused read is not a failed one: it sends nothing, refreshes nothing and leaves no result
  // behind.
  EXPECT_FALSE(page_->lastResult().has_value());
}

TEST_F(AlarmRecordPageTest, AFailedReadKeepsTheListsAndTheProject) {
  Open(1, 106);
  drive_.SetRegister(0x0746, 1);
  drive_.SetRegisters(0x0708, std::vector<uint16_t>(16, 3));
  drive_.SetRegisters(0x0747, std::vector<uint16_t>(23, 9));
  ASSERT_TRUE(page_->Read(Facts()));
  page_->WaitForRead();
  const monitor::AlarmCells before = page_->cells();
  ASSERT_EQ(before.Cell(AlarmList::Protection, 4, 1), QStringLiteral("9"));
  g_ProjectModified = 0;
  recorder_->Clear();
  // Fault code 3 maps to a caption row, empty here, while 4 reads "Not defined", so records let
  // through from the failed read would change the cells.
  drive_.SetRegisters(0x0708, std::vector<uint16_t>(16, 4));
  // Counts from now on, so 3 is the third exchange of this second read, after the version and the
  // records.
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);  // the F771 block
  ASSERT_TRUE(page_->Read(Facts()));
  page_->WaitForRead();
  EXPECT_EQ(page_->lastResult(), AlarmReadResult::CommError);
  EXPECT_TRUE(page_->cells() == before);
  EXPECT_EQ(Texts().last(), U("通讯错误，请检查！"));
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(AlarmRecordPageTest, ClosingThePageWhileItsReadHangsIsSafe) {
  Open(0, 0, &holdingReader_);
  // No register is set in this test, so the read needs zeros for an answer once it is let go.
  drive_.SetUnknownReadsAsZero(true);
  holding_.HoldNext();
  ASSERT_TRUE(page_->Read(Facts()));
  ASSERT_TRUE(holding_.AwaitHeld());
  // The release is queued on this thread and can run only when events are processed here, either
  // while the page is being destroyed or in the processEvents() call after it.
  QTimer::singleShot(0, [this] { holding_.Release(); });
  page_.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(changes_, 0);
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(g_ProjectModified.load(), 0);
  // The held read did go out after its release, and still neither a refresh, a message nor the
  // modified flag came of it.
  EXPECT_EQ(link_.exchanges(), 1);
}

}  // namespace
