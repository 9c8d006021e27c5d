// The servo list's Upload, Compare and Download around the batch runs on
// the fake drive: interlocks in order, selections, colours, the comparison
// listing and the checks before the image changes.

#include "params/servo/ServoTestSupport.h"

#include "params/servo/model/ServoListPage.h"

#include <atomic>
#include "support/Utf8.h"

using namespace servotest;
using listtest::Read;
using listtest::Write;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::kCellYellow;
using params::list::ListFacts;
using params::servo::ServoListPage;

namespace {

// The job needs a view to report to. These tests look at its result only, so progress and pauses
// are dropped.
class NullView : public params::list::IBatchView {
 public:
  void SetProgress(int) override {}
  void SetPaused() override {}
};

class ServoTransferTest : public ServoListTest {
 protected:
  // The image must be filled before the page opens, because the page takes its values from it. A
  // failed assertion here ends this helper only, not the calling test.
  void Open(std::vector<std::optional<uint32_t>> values) {
    SetImage(Table(), values);
    page_ = std::make_unique<ServoListPage>(&drive_);
    ASSERT_TRUE(page_->Open(Table()));
  }
  void Check(std::initializer_list<const char*> codes) {
    for (const char* c : codes) page_->list().SetChecked(page_->list().RowOfCode(U(c)), true);
  }
  int Row(const char* code) const { return page_->list().RowOfCode(U(code)); }
  // Runs the plan's job to its end on the test's own thread. The stop flag is never raised, so the
  // result is that of a full run.
  params::list::RunResult RunJob(const params::servo::TransferPlan& plan) {
    NullView view;
    std::atomic<bool> stop{false};
    return plan.job->Run(view, stop);
  }
  // The page holds a pointer to the base fixture's drive. As a member of the derived class it is
  // destroyed before that drive.
  std::unique_ptr<ServoListPage> page_;
};

TEST_F(ServoTransferTest, InterlocksHoldInTheirOrderWithTheirTexts) {
  Open({});
  // A row is ticked so that the refusals below cannot come from an empty selection.
  Check({"Po001"});
  struct Case {
    void (*set)(ListFacts&);
    const char* zh;
    const char* en;
  };
  // All cases but the last break two conditions at once, the expected one and one that ranks
  // lower. The text that appears therefore proves the order: with no drive and a running scope,
  // the missing connection is named.
  const Case cases[] = {
      {[](ListFacts& f) { f.flags.driveConnected = false; f.flags.scopeRunning = true; }, "请连接驱动器！",
       "Please Connect With drive!"},
      {[](ListFacts& f) { f.flags.auxScopeRunning = true; f.flags.driveFault = true; }, "请先停止示波器！",
       "Please stop the oscilloscope first!"},
      {[](ListFacts& f) { f.flags.driveFault = true; f.flags.ioMonitorRunning = true; }, "驱动器故障！",
       "Mechanical malfunction!"},
      {[](ListFacts& f) { f.flags.ioMonitorRunning = true; f.flags.statusMonitorRunning = true; },
       "请先停止IO监控扫描！", "Please stop IO status monitoring!"},
      {[](ListFacts& f) { f.flags.statusMonitorRunning = true; f.flags.ioForceMode = true; },
       "请先停止系统状态监控扫描！", "Please stop system status monitoring!"},
      {[](ListFacts& f) { f.flags.ioForceMode = true; f.flags.homingRunning = true; }, "请先退出IO强制模式！",
       "Please exit the IO enforcement mode!"},
      {[](ListFacts& f) { f.flags.jogOrTuneRunning = true; }, "请先停止其他操作！", "Please stop other operation!"},
  };
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = lang;
    for (const Case& c : cases) {
      // Fresh facts for each case, so that no flag of the case before can trigger the refusal.
      ListFacts f = listtest::Facts();
      c.set(f);
      EXPECT_FALSE(page_->PrepareUpload(f));
      EXPECT_EQ(Texts().back(), U(lang == 0 ? c.zh : c.en));
      EXPECT_FALSE(page_->PrepareDownload(f));
      EXPECT_EQ(Texts().back(), U(lang == 0 ? c.zh : c.en));
    }
  }
  // Every refusal comes before the drive is asked anything.
  EXPECT_EQ(drive_.RequestCount(), 0u);
}

TEST_F(ServoTransferTest, EmptySelectionsSayWhatToSelect) {
  Open({});
  EXPECT_FALSE(page_->PrepareUpload(listtest::Facts()));
  EXPECT_FALSE(page_->PrepareUpload(listtest::Facts(), true));
  EXPECT_FALSE(page_->PrepareDownload(listtest::Facts()));
  // Something is selected now, but nothing that can be written, which has to give its own message
  // and not the one for an empty selection.
  Check({"Po900"});  // read only
  EXPECT_FALSE(page_->PrepareDownload(listtest::Facts()));
  EXPECT_EQ(Texts(), (QStringList{U("请选中需上载参数！"), U("请选中需比较参数！"), U("请选中需下载参数！"),
                                  U("只读参数不允许下载！")}));
}

TEST_F(ServoTransferTest, UploadColoursChangedSameAndFailedRows) {
  Open({5, 1, 0, 0x0A0B0C0D});
  // Po001 green from an earlier edit; its upload brings the same value.
  const auto edit = page_->BeginEdit(Row("Po001"));
  ASSERT_TRUE(edit);
  // The edit has also ticked Po001, which is why the Check that follows does not name it.
  page_->FinishEdit(*edit, 5);
  Check({"Po100", "Po300"});
  drive_.SetRegister(0x0001, 5);
  drive_.SetRegister(0x0064, 0);
  // Only the low word answers. A 32-bit value read by half must not be stored, so Po300 has to
  // keep its old one.
  drive_.SetRegister(0x012C, 0x1111);  // Po300's high word fails
  const auto plan = page_->PrepareUpload(listtest::Facts());
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->title, U("参数上载"));
  const auto result = RunJob(*plan);
  page_->FinishUpload(*plan, result);
  auto& l = page_->list();
  EXPECT_EQ(l.Cell(Row("Po001"), 3), U("5"));
  // The drive holds the same 5, so the list and the drive agree and the green mark goes.
  EXPECT_EQ(l.ValueColour(Row("Po001")), kCellWhite);
  EXPECT_EQ(l.Cell(Row("Po100"), 3), U("0"));
  EXPECT_EQ(l.ValueColour(Row("Po100")), kCellGreen);
  EXPECT_EQ(l.ValueColour(Row("Po300")), kCellYellow);
  EXPECT_EQ(l.Cell(Row("Po300"), 3), QString::number(0x0A0B0C0D));
  // Po001 leaves the modified codes together with its green mark, Po100 enters them because 1
  // became 0, and the failed Po300 is not among them.
  EXPECT_EQ(l.ModifiedCodes(), QStringList{U("Po100")});
  EXPECT_EQ(ImageValue(7), 0x0A0B0C0Du);
}

TEST_F(ServoTransferTest, CompareListsBothValuesAndChangesNothing) {
  Open({5, 1, 0xFFFE});
  Check({"Po001", "Po100", "Po200"});
  drive_.SetRegister(0x0001, 6);
  drive_.SetRegister(0x0064, 1);  // Po200 (0x00C8) does not answer
  const auto plan = page_->PrepareUpload(listtest::Facts(), true);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->title, U("参数比较"));
  EXPECT_TRUE(plan->compare);
  EXPECT_TRUE(plan->job->batch().compare);
  const auto result = RunJob(*plan);
  EXPECT_TRUE(Texts().isEmpty());
  // The same finishing call serves both plans. For a comparison it must leave the image, the texts
  // and the colours as they are, which the last three checks prove.
  page_->FinishUpload(*plan, result);
  const auto rows = page_->CompareRows(*plan, result);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].listText, U("5"));
  EXPECT_EQ(rows[0].driveText, U("6"));
  EXPECT_EQ(params::servo::VerdictText(rows[0], 0), U("不一致"));
  EXPECT_EQ(params::servo::VerdictText(rows[1], 1), U("Same"));
  // A row that was not read stays in the listing with an empty drive text, and its verdict is a
  // failed reading instead of a difference.
  EXPECT_TRUE(rows[2].readFailed);
  EXPECT_TRUE(rows[2].driveText.isEmpty());
  EXPECT_EQ(params::servo::VerdictText(rows[2], 0), U("读取失败"));
  EXPECT_EQ(params::servo::VerdictText(rows[2], 1), U("Read failed"));
  EXPECT_EQ(ImageValue(1), 5u);
  EXPECT_EQ(page_->list().Cell(0, 3), U("5"));
  EXPECT_EQ(page_->list().ValueColour(0), kCellWhite);
}

TEST_F(ServoTransferTest, DownloadChecksEveryRowBeforeTheImageChanges) {
  Open({5, 1, 0, std::nullopt});
  // Po001's new text is valid and its row comes before the bad one. Writing row by row while
  // checking would already have put the 8 into the image.
  page_->list().SetValueText(Row("Po001"), U("8"));
  Check({"Po001", "Po300"});  // Po300 shows "—"
  EXPECT_FALSE(page_->PrepareDownload(listtest::Facts()));
  EXPECT_EQ(Texts().back(), U("Po300 设定值无效！"));
  EXPECT_EQ(ImageValue(1), 5u);  // the earlier row did not reach the image

  page_->list().SetChecked(Row("Po300"), false);
  // A malformed text gets another message than the dash of a row without value above.
  page_->list().SetValueText(Row("Po100"), U("x1"));
  page_->list().SetChecked(Row("Po100"), true);
  g_LanguageType = 1;
  EXPECT_FALSE(page_->PrepareDownload(listtest::Facts()));
  EXPECT_EQ(Texts().back(), U("Po100Input value is invalid!"));
  EXPECT_EQ(ImageValue(1), 5u);
  // A refused download must not leave the download mark set.
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

TEST_F(ServoTransferTest, DownloadWritesTheImageInTableOrderAndMarksTheRows) {
  // The upper half 0x0012 of Po001 shows whether the download keeps the bytes that are not its
  // own. Po505 holds 0x0105 and So-49 holds 1.
  Open({0x00120005, 0, 0, 0, 0, 0, 0x0105, 0, 0, 1});
  auto& l = page_->list();
  // Ticked out of table order on purpose, and with the read-only Po900 among them, which must be
  // left out.
  Check({"So-49", "Po505", "Po001", "So-48", "Po900"});
  l.SetValueText(Row("Po001"), U("7"));
  drive_.SetUnknownReadsAsZero(true);
  drive_.RefuseWrites(0x0001, 4);
  const auto plan = page_->PrepareDownload(listtest::Facts());
  ASSERT_TRUE(plan);
  EXPECT_EQ(g_ParamDownloadMode.load(), 1);
  // Five rows are ticked, but Po900 does not count.
  EXPECT_EQ(g_TransferCount.load(), 4);
  EXPECT_EQ(ImageValue(1), 0x00120007u);  // bytes 1 and 0 only
  // The marks are indexed by slot: 1 is Po001 and 21 is Po900.
  EXPECT_EQ(g_RowMarks[1].load(), 1);
  EXPECT_EQ(g_RowMarks[21].load(), 0);  // read only
  const auto result = RunJob(*plan);
  // The requests are not one for each row. Po505's 0x01F9 is written ahead of Po001 and again in
  // its own place, 0x0350 receives 1 although So-48 holds 0, and Po100's register 0x0064 is read
  // before So-49 is written. The refused write to 0x0001 does not stop the rest.
  EXPECT_EQ(drive_.Requests(),
            (std::vector<listtest::Request>{Write(0x01F9, 0x0105), Write(0x0350, 1), Write(0x0001, 7),
                                            Write(0x01F9, 0x0105), Read(0x0064), Write(0x0351, 1)}))
      << listtest::Describe(drive_.Requests());
  page_->FinishDownload(*plan, result);
  // The refused row turns yellow while the written one stays white. So-49 loses its tick after the
  // run, whereas Po505 keeps it.
  EXPECT_EQ(l.ValueColour(Row("Po001")), kCellYellow);
  EXPECT_EQ(l.ValueColour(Row("Po505")), kCellWhite);
  EXPECT_FALSE(l.Checked(Row("So-49")));
  EXPECT_TRUE(l.Checked(Row("Po505")));
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

// A download mark left by another list goes when a page is made; a page
// that goes in the middle of its download takes its mark with it.
TEST_F(ServoTransferTest, APageClearsTheDownloadMarkWhenMadeAndWhenItGoes) {
  g_ParamDownloadMode = 1;
  // Open makes a new page, and that alone must clear the mark set above.
  Open({0, 0});
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
  Check({"Po001"});
  ASSERT_TRUE(page_->PrepareDownload(listtest::Facts()));
  ASSERT_EQ(g_ParamDownloadMode.load(), 1);
  // The job was prepared but neither run nor finished, so FinishDownload never cleared the mark
  // and the page's end has to do it.
  page_.reset();
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

}  // namespace
