// The servo batch runs on the fake drive: exact requests of uploads and
// downloads, 32-bit words, failures, the special codes, stop and restart,
// progress and messages.

#include "params/servo/ServoTestSupport.h"

#include "params/servo/model/ServoBatch.h"

#include <atomic>
#include "params/inverter/RecordingBatchView.h"
#include "support/Utf8.h"
#include "support/DirectExchanges.h"

using namespace servotest;
using listtest::Read;
using listtest::Write;
using params::list::RunEnd;
using params::servo::ServoBatch;
using params::servo::ServoBatchJob;
using params::servo::ServoEntry;

// The tests of this program run the servo list's batch jobs and page model
// on their main thread themselves; the dialogs run them on a worker.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using ServoBatchView = testsupport::RecordingBatchView;

// The job stays in a member after Run returns, so that a test can look at its ReadValues or start
// the same job again.
class ServoBatchTest : public ServoListTest {
 protected:
  params::list::RunResult Run(ServoBatch batch, ServoBatchView& view, std::atomic<bool>* stop = nullptr) {
    // Pauses are noted instead of waited for. The job gets the link that D() returns at this
    // moment, so Fresh has to come before Run.
    job_ = std::make_unique<ServoBatchJob>(std::move(batch), D(), [this](int ms) { pauses_.push_back(ms); });
    // Stands in when the test passes no stop flag. It lives until Run returns, which is as long as
    // the run needs it.
    std::atomic<bool> none{false};
    return job_->Run(view, stop ? *stop : none);
  }
  // A drive of its own for each case of a table.
  void Fresh() { own_ = std::make_unique<comm::FakeDriveLink>(); }
  // Gives the case's own drive once Fresh has been called, and the fixture's shared one before
  // that.
  comm::FakeDriveLink& D() { return own_ ? *own_ : drive_; }

  std::unique_ptr<comm::FakeDriveLink> own_;
  // Declared after own_, so it is destroyed first and the drive is still there while the job goes
  // away.
  std::unique_ptr<ServoBatchJob> job_;
  std::vector<int> pauses_;
};

TEST_F(ServoBatchTest, ProgressTruncatesTwice) {
  // Each case is done, total and expected percent. Fractions are dropped, not rounded: 6 of 7 is
  // 85.7 and gives 85, and 1 of 1000 gives 0. A total of 0 gives 0 instead of a division by zero.
  const int cases[][3] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {1, 7, 14}, {6, 7, 85}, {1, 1000, 0}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(params::servo::ServoProgress(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST_F(ServoBatchTest, UploadReadsEachRecordsRegistersAndCommitsAtTheEnd) {
  SetImage(Table(), {});
  D().SetRegister(0x0001, 7);
  D().SetRegister(0x012C, 0x5678);
  D().SetRegister(0x012D, 0x1234);
  ServoBatch b;
  // Po777 has neither slot nor address. It causes no request and is not listed as failed, but it
  // still counts in the total: two entries read out of three give 33 and 66, and the closing step
  // gives 100.
  b.entries = {Entry("Po001", 1, 0x0001), Entry("Po300", 7, 0x012C, true), Entry("Po777", -1, -1)};
  ServoBatchView view;
  const auto r = Run(b, view);
  EXPECT_EQ(D().Requests(), (std::vector<listtest::Request>{Read(0x0001), Read(0x012C), Read(0x012D)}))
      << listtest::Describe(D().Requests());
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.refreshList);
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(view.steps, (std::vector<int>{0, 33, 66, 100}));  // the unknown code takes no step
  // One pause of 800 ms is asked for in the whole run, not one for each entry.
  EXPECT_EQ(pauses_, std::vector<int>{800});
  EXPECT_EQ(ImageValue(1), 7u);
  EXPECT_EQ(ImageValue(7), 0x12345678u);
  // The marks go by slot: 1 and 7 were read, while slot 3 was not in the batch and stays 0.
  EXPECT_EQ(g_RowMarks[1].load(), 1);
  EXPECT_EQ(g_RowMarks[7].load(), 1);
  EXPECT_EQ(g_RowMarks[3].load(), 0);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
}

struct UploadFailureCase {
  const char* name;
  bool compare;
  // Which registers the drive is given: 0x012C, 0x012D and 0x0001. A register left out fails when
  // it is read.
  bool setLow, setHigh, setOther;
  const char* failed;       // joined with ","
  const char* message;      // "" none
  bool refresh;
};

TEST_F(ServoBatchTest, FailedReadsKeepTheWholeOldValueAndPickTheMessage) {
  const UploadFailureCase cases[] = {
      {"second word fails", false, true, false, true, "Po300",
       "部分功能码上载失败,底色已修改为黄色,请查看！", true},
      {"every read fails", false, false, false, false, "Po300,Po001", "通讯错误，请检查！", false},
      {"compare, some fail", true, true, false, true, "Po300", "", true},
      {"compare, all fail", true, false, false, false, "Po300,Po001", "通讯错误，请检查！", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetImage(Table(), {5, 0, 0, 0x0A0B0C0D});
    // A register set for one case would still answer in the next one, so each case needs a new
    // drive.
    Fresh();
    if (c.setLow) D().SetRegister(0x012C, 0x1111);
    if (c.setHigh) D().SetRegister(0x012D, 0x2222);
    if (c.setOther) D().SetRegister(0x0001, 9);
    // Texts() keeps growing over the cases. Only what comes after this count belongs to the
    // current one.
    const int before = static_cast<int>(Texts().size());
    ServoBatch b;
    b.compare = c.compare;
    b.entries = {Entry("Po300", 7, 0x012C, true), Entry("Po001", 1, 0x0001)};
    ServoBatchView view;
    const auto r = Run(b, view);
    EXPECT_EQ(r.failed.join(u','), U(c.failed));
    EXPECT_EQ(r.refreshList, c.refresh);
    EXPECT_EQ(ImageValue(7), 0x0A0B0C0Du);  // never torn
    // A compare run leaves the image alone: the 9 read for Po001 shows up in ReadValues and the
    // image keeps 5. A plain upload commits the 9 even though Po300 failed beside it.
    EXPECT_EQ(ImageValue(1), c.setOther && !c.compare ? 9u : 5u);
    const QStringList said = Texts().mid(before);
    if (*c.message) {
      EXPECT_EQ(said, QStringList{U(c.message)});
    } else {
      EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
    }
    if (c.compare && c.setOther) {
      // Only the entry that was read is in ReadValues; Po300, whose second word failed, adds
      // nothing.
      ASSERT_EQ(job_->ReadValues().size(), 1u);
      EXPECT_EQ(job_->ReadValues()[0].second, 9u);
    }
  }
}

TEST_F(ServoBatchTest, StopCommitsNothingAndARestartStartsWithoutOldFailures) {
  SetImage(Table(), {5});
  D().SetRegister(0x0001, 9);
  ServoBatch b;
  b.entries = {Entry("Po300", 7, 0x012C, true), Entry("Po001", 1, 0x0001), Entry("Po100", 3, 0x0064)};
  std::atomic<bool> stop{false};
  ServoBatchView view;
  view.onProgress = [&](int p) {
    // With three entries, 66 is reported after the second, so the stop takes effect before Po100
    // is read.
    if (p == 66) stop = true;
  };
  job_ = std::make_unique<ServoBatchJob>(b, D(), [](int) {});
  auto r = job_->Run(view, stop);
  EXPECT_EQ(r.end, RunEnd::Stopped);
  EXPECT_EQ(r.failed, QStringList{U("Po300")});
  // Po001 had already been read as 9. The image still holds 5 because values are committed only
  // when a run reaches its end.
  EXPECT_EQ(ImageValue(1), 5u);
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(D().Requests().size(), 2u);  // Po300's low word, Po001; nothing after the stop

  // Now every register of the batch answers, so a Po300 left in the failed list could only come
  // from the first run.
  D().SetRegister(0x012C, 1);
  D().SetRegister(0x012D, 0);
  D().SetRegister(0x0064, 0);
  stop = false;
  view.onProgress = nullptr;
  // The same job runs again from its first entry. It has to forget its earlier failures and read
  // Po300 anew: low word 1 and high word 0 give 1.
  r = job_->Run(view, stop);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(ImageValue(1), 9u);
  EXPECT_EQ(ImageValue(7), 1u);
}

TEST_F(ServoBatchTest, UploadChecksTheDriveTypeFirst) {
  // The connected model no longer fits the project. The run has to end as Closed before its first
  // request.
  g_ConnectedModelCode = 1;
  ServoBatch b;
  b.entries = {Entry("Po001", 1, 0x0001)};
  ServoBatchView view;
  const auto r = Run(b, view);
  EXPECT_EQ(r.end, RunEnd::Closed);
  EXPECT_EQ(D().RequestCount(), 0u);
  EXPECT_EQ(Texts(), QStringList{U("当前工程与驱动器类型不匹配！")});
}

TEST_F(ServoBatchTest, DownloadWritesPo505AndSo48FirstThenTableOrderLowWordFirst) {
  // Lets the read of register 0x0064 answer 0, which allows So-49 to be written.
  D().SetUnknownReadsAsZero(true);
  ServoBatch b;
  b.download = true;
  b.po505 = 0x0105;
  b.so48Selected = true;
  // Po001 is not a 32-bit entry, so only the low word of 0x00120007 is sent, which is 7. Po300 is
  // one, and 0xFFFE0003 goes out as 3 to 0x012C and then 0xFFFE to 0x012D.
  b.entries = {Entry("Po001", 1, 0x0001, false, 0x00120007), Entry("Po300", 7, 0x012C, true, 0xFFFE0003),
               Entry("Po505", 13, 0x01F9, false, 0x0105), Entry("So-48", 17, 0x0350, false, 0),
               Entry("So-49", 19, 0x0351, false, 1)};
  ServoBatchView view;
  const auto r = Run(b, view);
  // Po505 is written twice, first ahead of the table and again in its own place. So-48 goes out
  // only ahead of the table, as 1; its entry with 0 sends nothing. The read of 0x0064 comes
  // directly before So-49.
  EXPECT_EQ(D().Requests(),
            (std::vector<listtest::Request>{Write(0x01F9, 0x0105), Write(0x0350, 1), Write(0x0001, 7),
                                            Write(0x012C, 3), Write(0x012D, 0xFFFE), Write(0x01F9, 0x0105),
                                            Read(0x0064), Write(0x0351, 1)}))
      << listtest::Describe(D().Requests());
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.refreshList);
  // Five entries make steps of 20, and So-48 takes its step without a request in its place. The
  // last entry reaches 100 and the end of the run reports 100 once more.
  EXPECT_EQ(view.steps, (std::vector<int>{0, 20, 40, 60, 80, 100, 100}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功!")});
}

TEST_F(ServoBatchTest, DownloadRefusesSo49WhileTheServoIsEnabledAfterTheRecordsBeforeIt) {
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    g_LanguageType = lang;
    Fresh();
    D().SetUnknownReadsAsZero(true);
    // A 1 in this register makes the run refuse So-49.
    D().SetRegister(0x0064, 0x0001);
    ServoBatch b;
    b.download = true;
    b.entries = {Entry("Po001", 1, 0x0001, false, 2), Entry("So-49", 19, 0x0351, false, 1),
                 Entry("Po900", 21, 0x0384, false, 3)};
    ServoBatchView view;
    const auto r = Run(b, view);
    // The refusal does not undo Po001, which was written before it, and Po900 behind it is never
    // sent.
    EXPECT_EQ(D().Requests(), (std::vector<listtest::Request>{Write(0x0001, 2), Read(0x0064)}));
    EXPECT_EQ(r.end, RunEnd::Closed);
    EXPECT_FALSE(r.refreshList);
    // The messages of both languages gather in one list, so only the last one belongs to this
    // round.
    EXPECT_EQ(Texts().back(), lang == 0 ? U("S0-49 需要去使能后下载!") : U("S0-49 need to be able to download!"));
  }
}

TEST_F(ServoBatchTest, DownloadAbortsWithAMessageWhenPo505OrSo48OrTheStatusFails) {
  const char* names[] = {"Po505", "So-48", "status"};
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(names[which]);
    Fresh();
    D().SetUnknownReadsAsZero(true);
    ServoBatch b;
    b.download = true;
    if (which == 0) b.po505 = 1;
    if (which == 1) b.so48Selected = true;
    // So-49 stands first so that, in the third case, the read of the status is the very first
    // exchange and therefore the one that FailNext hits. In the other two cases the write of Po505
    // or So-48 comes first.
    b.entries = {Entry("So-49", 19, 0x0351, false, 1), Entry("Po001", 1, 0x0001, false, 2)};
    D().FailNext(comm::LinkStatus::Unreachable);
    const int before = static_cast<int>(Texts().size());
    ServoBatchView view;
    const auto r = Run(b, view);
    EXPECT_EQ(r.end, RunEnd::Closed);
    EXPECT_FALSE(r.refreshList);
    EXPECT_EQ(D().RequestCount(), 0u);  // the failed exchange reached no register; nothing after it
    // The message only has to be among the texts of this case; it need not be the only one.
    EXPECT_TRUE(Texts().mid(before).contains(U("通讯错误，请检查！"))) << Texts().join(u'|').toStdString();
  }
}

TEST_F(ServoBatchTest, FailedWritesAreListedAndTheSecondWordIsNotTriedAfterAFailedFirst) {
  D().SetUnknownReadsAsZero(true);
  D().RefuseWrites(0x012C, 4);
  ServoBatch b;
  b.download = true;
  b.entries = {Entry("Po300", 7, 0x012C, true, 0x00010002), Entry("Po001", 1, 0x0001, false, 2)};
  ServoBatchView view;
  const auto r = Run(b, view);
  // The low word of Po300 is refused, so 0x012D is never sent and the drive doesn't get a high
  // word without its low one. Unlike a failure of Po505, So-48 or the status, this does not end
  // the run: Po001 is still written.
  EXPECT_EQ(D().Requests(), (std::vector<listtest::Request>{Write(0x012C, 2), Write(0x0001, 2)}));
  EXPECT_EQ(r.failed, QStringList{U("Po300")});
  EXPECT_TRUE(r.refreshList);
  EXPECT_EQ(Texts().back(), U("部分功能码下载失败,底色已修改为黄色,请查看！"));
}

}  // namespace
