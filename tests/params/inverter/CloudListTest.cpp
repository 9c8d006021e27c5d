// The list's batch runs end to end through the cloud tunnel against the
// cloud stand-in (in-process, loopback) with simulated inverters behind the
// demo DTU: the exact requests the stand-in received, the values committed
// and written, an acknowledged write, the model-200 run-state read, and a
// server that stops in the middle of a run.
#include "params/inverter/ListTestSupport.h"
#include "support/CommDlgTestSupport.h"

#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "cloudsim/Service.h"
#include "params/inverter/model/InverterBatch.h"
#include "params/inverter/model/IoPanel.h"

#include <array>
#include <functional>
#include <optional>

namespace {

using params::inverter::InverterBatch;
using params::inverter::InverterBatchJob;
using params::inverter::InverterEntry;
using params::list::RunEnd;

std::string ScanRead(int port, const char* address) {
  return "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
         "&isRead=true&dataType=10&isRtu=true&address=" + address + "&length=1";
}
std::string ScanWrite(int port, const char* address, const char* value) {
  return "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
         "&isRead=false&dataType=16&isRtu=true&address=" + address + "&length=" + value;
}

class CloudListView : public params::list::IBatchView {
 public:
  void SetProgress(int p) override {
    if (onProgress) onProgress(p);
  }
  void SetPaused() override {}
  std::function<void(int)> onProgress;
};

InverterEntry Entry(const char* code, int slot, std::optional<uint16_t> word = std::nullopt,
                    const char* mode = "随时修改") {
  InverterEntry e;
  e.code = QString::fromLatin1(code);
  e.slot = slot;
  e.word = word;
  e.mode = QString::fromUtf8(mode);
  return e;
}

class CloudListTest : public commdlgtest::CloudRegisterTest {
 protected:
  void Project(uint16_t model, int port) {
    commdlgtest::UseProject(model, port);
    g_ProductLine = 1;
    g_DriveConnected = 1;
    g_LanguageType = 0;
    listtest::SetImage(listtest::Table(), std::vector<std::optional<uint16_t>>(16, uint16_t{0}));
  }
  params::list::RunResult Run(InverterBatch b, CloudListView& view) {
    InverterBatchJob job(std::move(b), *tunnel_, [](int) {});
    std::atomic<bool> stop{false};
    return job.Run(view, stop);
  }
};

TEST_F(CloudListTest, UploadReadsEachCodeAndCommitsWhatTheDriveHolds) {
  Project(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegister(0x0100, 8);
  drive.SetRegister(0x010B, 5000);
  drive.SetRegister(0x0A22, 2);
  ClearLines();
  InverterBatch b;
  b.entries = {Entry("F100", 0), Entry("F111", 2), Entry("FA34", 12)};
  CloudListView view;
  const auto r = Run(b, view);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(1, "100"), ScanRead(1, "10B"), ScanRead(1, "A22")}));
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(listtest::ImageWord(2), uint16_t{5000});
  EXPECT_EQ(listtest::ImageWord(12), uint16_t{2});
}

TEST_F(CloudListTest, DownloadWritesEachValueSkipsReadOnlyAndTakesTheAcknowledge) {
  Project(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegisterException(0x010C, 0x010C, 5);  // acknowledged: counts as written
  ClearLines();
  InverterBatch b;
  b.download = true;
  b.entries = {Entry("F100", 0, 1234), Entry("F105", 1, 5, "只读"), Entry("F111", 2, 4000),
               Entry("F112", 3, 50)};
  CloudListView view;
  const auto r = Run(b, view);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(1, "100", "4D2"), ScanWrite(1, "10B", "FA0"),
                                               ScanWrite(1, "10C", "32")}));
  EXPECT_TRUE(r.failed.isEmpty());
  EXPECT_EQ(Texts(), QStringList{U("参数下载完成!")});
  EXPECT_EQ(drive.Register(0x0100), 1234);
  EXPECT_EQ(drive.Register(0x010B), 4000);
}

TEST_F(CloudListTest, Model200ReadsTheRunStateFirstAndARunningDriveGetsNothing) {
  AddPort(4, "VT17-Z");
  Project(200, 4);
  drivesim::Drive& drive = DriveAt(4, 200);
  drive.SetRegister(0x1005, 0);
  ClearLines();
  InverterBatch b;
  b.download = true;
  b.modelCode = 200;
  b.entries = {Entry("F100", 0, 7)};
  CloudListView view;
  EXPECT_EQ(Run(b, view).end, RunEnd::Completed);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(4, "1005"), ScanWrite(4, "100", "7")}));

  drive.SetRegister(0x1005, 1);
  ClearLines();
  ClearMessages();
  EXPECT_EQ(Run(b, view).end, RunEnd::Closed);
  EXPECT_EQ(Lines(), std::vector<std::string>{ScanRead(4, "1005")});
  EXPECT_EQ(Texts(), QStringList{U("驱动器正在运行,不允许下载！")});
}

TEST_F(CloudListTest, AServerStoppedInTheMiddleFailsTheRestAndCommitsOnlyWhatWasRead) {
  Project(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegister(0x0100, 8);
  drive.SetRegister(0x010B, 5000);
  drive.SetRegister(0x010C, 60);
  InverterBatch b;
  b.entries = {Entry("F100", 0), Entry("F111", 2), Entry("F112", 3)};
  CloudListView view;
  view.onProgress = [this](int p) {
    if (p == 33) server_->Stop();
  };
  const auto r = Run(b, view);
  EXPECT_EQ(r.end, RunEnd::Completed);
  EXPECT_EQ(r.failed, (QStringList{QStringLiteral("F111"), QStringLiteral("F112")}));
  EXPECT_TRUE(r.refreshList);
  EXPECT_EQ(listtest::ImageWord(0), uint16_t{8});
  EXPECT_EQ(listtest::ImageWord(2), uint16_t{0});
  EXPECT_TRUE(Texts().contains(U("部分功能码上载失败,底色已修改为黄色,请查看！")));
}

// A Stop in the middle of a download cuts its sequence: the writes after
// the one on the line are refused unsent, and the run ends quietly in
// either language (a refused request through the tunnel fails as an
// unreadable reply would, and the run as a download that partly failed).
TEST_F(CloudListTest, AStopCutsADownloadWhichThenEndsQuietly) {
  Project(100, 1);
  DriveAt(1, 100);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  for (uint8_t language : {0, 1}) {
    SCOPED_TRACE(int{language});
    g_LanguageType = language;
    ClearLines();
    ClearMessages();
    InverterBatch b;
    b.download = true;
    b.entries = {Entry("F100", 0, 1234), Entry("F111", 2, 4000), Entry("F112", 3, 50)};
    drive::Sequence sequence = owner.TryAcquire("batch transfer");
    ASSERT_TRUE(sequence);
    drive::Sequence stop;
    CloudListView view;
    view.onProgress = [&](int p) {
      if (p > 0 && !stop) stop = owner.Stop("stop");  // after the first write
    };
    params::list::RunResult r;
    sequence.Bind([&] { r = Run(b, view); })();
    ASSERT_TRUE(stop);
    stop.Release();
    sequence.Release();
    EXPECT_EQ(Lines(), std::vector<std::string>{ScanWrite(1, "100", "4D2")});
    EXPECT_EQ(r.failed, (QStringList{QStringLiteral("F111"), QStringLiteral("F112")}));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
}

// The run-mode panel follows what happens at the drive: inputs, outputs and
// analog values set at the drive behind the port (the stand-in's drive
// commands, as a test or a demo drives them) show on the next read, one
// request of twelve registers each time; model 200 wires its outputs in
// its own order.
TEST_F(CloudListTest, ThePanelFollowsTheDriveBehindThePort) {
  AddPort(4, "VT17-Z");
  cloudsim::Service& service = server_->service();
  comm::RegisterOps ops(*tunnel_);
  struct Case {
    int port;
    uint16_t model;
    const char* commands[4];
    std::array<bool, params::inverter::kLampCount> lamps;
    const char *ai1, *ao1, *ao2;
  };
  const Case cases[] = {
      {1, 100, {"set 0x100B 0x81", "set 0x100C 1", "set 0x100D 512", "set 0x1015 1000"},
       {true, false, false, false, false, false, false, true, true, false, false}, "512", "100.0", "0.0"},
      {1, 100, {"set 0x100B 0x06", "set 0x100C 4", "set 0x100D 7", "set 0x1016 255"},
       {false, true, true, false, false, false, false, false, false, false, true}, "7", "100.0", "25.5"},
      {4, 200, {"set 0x100B 0", "set 0x100C 6", "set 0x100D 0", "set 0x1015 0"},
       {false, false, false, false, false, false, false, false, true, true, false}, "0", "0.0", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands[0]);
    Project(c.model, c.port);
    for (const char* command : c.commands)
      ASSERT_EQ(service.DriveCommand("port " + std::to_string(c.port) + " " + command), "ok");
    ClearLines();
    const std::optional<params::inverter::IoPanelState> panel = params::inverter::ReadIoPanel(ops, c.model);
    ASSERT_TRUE(panel);
    EXPECT_EQ(Lines(), std::vector<std::string>{"GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(c.port) +
                                                "&isRead=true&dataType=10&isRtu=true&address=100B&length=12"});
    EXPECT_EQ(panel->lamps, c.lamps);
    EXPECT_EQ(panel->ai1, c.ai1);
    EXPECT_EQ(panel->ao1, c.ao1);
    EXPECT_EQ(panel->ao2, c.ao2);
  }
}

}  // namespace
