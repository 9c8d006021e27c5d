// The servo list's batch runs end to end through the cloud tunnel against
// the cloud stand-in (in-process, loopback) with a simulated servo behind
// the demo DTU's port 2: the exact requests the stand-in received, the
// values committed and written, and a server that stops in the middle.
#include "params/servo/ServoTestSupport.h"
#include "support/CommDlgTestSupport.h"

#include "core/RuntimeFlags.h"
#include "params/servo/model/ServoBatch.h"

#include <functional>
#include "support/Utf8.h"

namespace {

using params::list::RunEnd;
using params::servo::ServoBatch;
using params::servo::ServoBatchJob;
using params::servo::ServoEntry;

std::string ScanRead(const char* address) {
  return std::string("GET /orvan/scanPort dtuId=20240001&portId=2&isRead=true&dataType=10&isRtu=true&address=") +
         address + "&length=1";
}

class View : public params::list::IBatchView {
 public:
  void SetProgress(int p) override {
    // A test that sets no callback leaves onProgress empty, and calling an empty std::function
    // throws.
    if (onProgress) onProgress(p);
  }
  void SetPaused() override {}
  std::function<void(int)> onProgress;
};

class CloudServoListTest : public commdlgtest::CloudRegisterTest {
 protected:
  void SetUp() override {
    CloudRegisterTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so this one has to stop by
    // itself before it goes on.
    if (HasFatalFailure()) return;
    commdlgtest::UseProject(0, 2);
    g_ProductLine = 0;
    g_DriveConnected = 1;
    g_LanguageType = 0;
    // The values go to the first rows of the table: 5 to Po001 (slot 1) and 0x0A0B0C0D to Po300
    // (slot 7), the old value a failed read must keep.
    servotest::SetImage(servotest::Table(), {5, 0, 0, 0x0A0B0C0D});
  }
  params::list::RunResult Run(ServoBatch b, View& view) {
    // The pause callback does nothing, so the runs don't wait.
    ServoBatchJob job(std::move(b), *tunnel_, [](int) {});
    std::atomic<bool> stop{false};
    return job.Run(view, stop);
  }
};

TEST_F(CloudServoListTest, UploadReadsBothWordsOfA32BitParameterAndCommits) {
  drivesim::Drive& drive = DriveAt(2, 0);
  drive.SetRegister(0x0001, 8);
  drive.SetRegister(0x012C, 0x5678);
  drive.SetRegister(0x012D, 0x1234);
  ClearLines();
  ServoBatch b;
  b.entries = {servotest::Entry("Po001", 1, 0x0001), servotest::Entry("Po300", 7, 0x012C, true)};
  View view;
  const auto r = Run(b, view);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead("1"), ScanRead("12C"), ScanRead("12D")}));
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(servotest::ImageValue(1), 8u);
  // The word at 0x012D is the high half: 0x1234 << 16 | 0x5678 gives 0x12345678.
  EXPECT_EQ(servotest::ImageValue(7), 0x12345678u);
}

TEST_F(CloudServoListTest, DownloadWritesTheSpecialCodesFirstAndTheWordsLowFirst) {
  drivesim::Drive& drive = DriveAt(2, 0);
  // Register 0x0064 is read before So-49 is written, and the 0 here lets that write through.
  drive.SetRegister(0x0064, 0);
  ClearLines();
  ServoBatch b;
  b.download = true;
  b.po505 = 0x0102;
  b.so48Selected = true;
  b.entries = {servotest::Entry("Po300", 7, 0x012C, true, 0x00020003), servotest::Entry("So-48", 17, 0x0350, false, 0),
               servotest::Entry("So-49", 19, 0x0351, false, 1)};
  View view;
  const auto r = Run(b, view);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.failed.isEmpty()) << r.failed.join(u',').toStdString();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  // Three entries make six requests: Po505's value, So-48, Po300's two words, the read of 0x0064,
  // then So-49. The closing "&" keeps a longer address from matching.
  const char* order[] = {"address=1F9&", "address=350&", "address=12C&", "address=12D&", "address=64&",
                         "address=351&"};
  for (std::size_t k = 0; k < lines.size(); ++k) EXPECT_NE(lines[k].find(order[k]), std::string::npos) << lines[k];
  EXPECT_EQ(lines[4], ScanRead("64"));
  EXPECT_EQ(drive.Register(0x01F9), 0x0102);
  // The entry for So-48 holds 0, yet 1 arrives: so48Selected causes the early write, and no second
  // request for 0x0350 follows.
  EXPECT_EQ(drive.Register(0x0350), 1);
  EXPECT_EQ(drive.Register(0x012C), 3);
  EXPECT_EQ(drive.Register(0x012D), 2);
  EXPECT_EQ(drive.Register(0x0351), 1);
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功!")});
}

TEST_F(CloudServoListTest, AServerStoppedInTheMiddleKeepsTheWholeOldValues) {
  drivesim::Drive& drive = DriveAt(2, 0);
  drive.SetRegister(0x0001, 8);
  drive.SetRegister(0x012C, 0x5678);
  drive.SetRegister(0x012D, 0x1234);
  ServoBatch b;
  b.entries = {servotest::Entry("Po001", 1, 0x0001), servotest::Entry("Po300", 7, 0x012C, true)};
  View view;
  view.onProgress = [this](int p) {
    // With two entries, progress reads 50 after the first, so the server goes away once Po001 is
    // read and before Po300 is asked for.
    if (p == 50) server_->Stop();
  };
  const auto r = Run(b, view);
  // A lost server doesn't change how the run ends: it completes, lists Po300 as failed and still
  // commits the 8 read for Po001.
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.failed, QStringList{U("Po300")});
  EXPECT_TRUE(r.refreshList);
  EXPECT_EQ(servotest::ImageValue(1), 8u);
  EXPECT_EQ(servotest::ImageValue(7), 0x0A0B0C0Du);
}

}  // namespace
