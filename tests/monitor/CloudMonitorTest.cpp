// The alarm-record and status page models through the cloud tunnel against
// the cloud stand-in (in-process, loopback port) with simulated drives
// behind the DTU's ports: faults raised in the stand-in read back with
// their texts and values, the exact requests in the stand-in's log, and a
// status scan of a model-106 drive following Run and Stop.
#include "support/CommDlgTestSupport.h"
#include "support/ManualScanClock.h"

#include "comm/RegisterLink.h"
#include "monitor/model/AlarmRecordPage.h"
#include "monitor/model/AlarmTexts.h"
#include "monitor/model/SystemStatusPage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <string>
#include <vector>
#include "support/Utf8.h"
#include "support/ServeUntil.h"

namespace {

using monitor::AlarmList;
using monitor::AlarmRecordPage;
using monitor::Lamp;

// Builds the log line expected for one read. The address is hexadecimal with no prefix and no
// leading zero, so 0x02EE is passed as "2EE"; the length is the number of registers.
std::string ScanRead(int port, const char* address, int length) {
  return "GET /orvan/scanPort dtuId=20240001&portId=" + std::to_string(port) +
         "&isRead=true&dataType=10&isRtu=true&address=" + address + "&length=" + std::to_string(length);
}

class CloudMonitorTest : public commdlgtest::CloudRegisterTest {
 protected:
  void SetUp() override {
    CloudRegisterTest::SetUp();
    // A fatal failure in the base SetUp() returns from that function alone, so it has to be
    // checked here before the tunnel is put to use.
    if (HasFatalFailure()) return;
    UseTunnelAsLink();
  }
  void Connect(uint16_t model, int port) {
    commdlgtest::UseProject(model, port);
    // The alarm read is refused while no drive is connected, so this flag has to be set before the
    // page's button is tried.
    g_DriveConnected = 1;
  }
  // Reads the alarm records as the page's button does and waits for the end.
  std::unique_ptr<AlarmRecordPage> ReadAlarms() {
    // The page is built from the globals and rows_, so Connect() and any filling of rows_ must
    // come before this call.
    auto page = std::make_unique<AlarmRecordPage>(g_ProductLine.load(), g_DeviceModelCode.load(), rows_, reader_);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(page->Read(runtime::TakeInterlocks()));
    page->WaitForRead();
    return page;
  }

  monitor::ActiveRegisterReader reader_;
  QStringList rows_;
};

TEST_F(CloudMonitorTest, ServoFaultsReadBackWithTheirTexts) {
  Connect(0, 2);
  drivesim::Drive& drive = DriveAt(2, 0);
  // This word becomes the 8.5 in the second column of the newest record.
  drive.SetRegister(0x0384, 85);  // 8.5 A
  drive.SetAlarm(1);
  drive.SetAlarm(0);
  // The newest alarm is shown first, so 37 is expected in row 0 and the earlier 1 in row 1 of both
  // lists.
  drive.SetAlarm(37);
  // Empties the log after the setup, so the lines compared below are those of the page's read.
  ClearLines();
  auto page = ReadAlarms();
  EXPECT_EQ(page->lastResult(), monitor::AlarmReadResult::Done);
  EXPECT_EQ(Lines(), std::vector<std::string>{ScanRead(2, "2EE", 30)});
  const monitor::AlarmCells& c = page->cells();
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 1), QStringLiteral("37"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 2), QStringLiteral("8.5"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 1, 1), QStringLiteral("1"));
  EXPECT_EQ(c.Cell(AlarmList::Protection, 0, 2), U("总线断线保护(AL-37)"));
  EXPECT_EQ(c.Cell(AlarmList::Protection, 1, 2), U("过流(AL-01)"));
  EXPECT_EQ(c.Cell(AlarmList::Protection, 1, 1), QStringLiteral("1"));
  EXPECT_EQ(Texts(), QStringList{U("更新完成！")});
}

TEST_F(CloudMonitorTest, Model100ReadsItsRecordCopyAfterTheVersion) {
  Connect(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  // These three words come back as the values of the record: 5000 as 50.00, 12 as 12.0 and 540
  // unchanged. The second column shows tenths, so the record itself must hold 120 for the 12 set
  // here.
  drive.SetRegister(0x1000, 5000);
  drive.SetRegister(0x1002, 12);
  drive.SetRegister(0x1004, 540);
  drive.SetAlarm(2);
  ClearLines();
  auto page = ReadAlarms();
  EXPECT_EQ(page->lastResult(), monitor::AlarmReadResult::Done);
  // The third line shows that the simulated drive reports a version above 5321; up to that version
  // the read would end after the block at 0x0708.
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(1, "746", 1), ScanRead(1, "708", 16),
                                               ScanRead(1, "1300", 16)}));
  const monitor::AlarmCells& c = page->cells();
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 1), U("过电流(OC)"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 2), QStringLiteral("50.00"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 3), QStringLiteral("12.0"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 4), QStringLiteral("540"));
  EXPECT_EQ(c.Cell(AlarmList::Protection, 0, 1), QStringLiteral("1"));  // over-current trips
}

TEST_F(CloudMonitorTest, Model106TakesItsFaultTextsFromThePageRows) {
  AddPort(4, "RV90");
  Connect(106, 4);
  // Has to come before ReadAlarms(), which hands the rows to the page. Fault 73 is then expected
  // as "row 110", while fault 4 has no row and gives its fixed text.
  for (int i = 0; i < 134; ++i) rows_ << QStringLiteral("row %1").arg(i);
  drivesim::Drive& drive = DriveAt(4, 106);
  drive.SetAlarm(73);
  drive.SetAlarm(0);
  drive.SetAlarm(4);
  ClearLines();
  auto page = ReadAlarms();
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(4, "746", 1), ScanRead(4, "708", 16),
                                               ScanRead(4, "747", 23)}));
  const monitor::AlarmCells& c = page->cells();
  EXPECT_EQ(c.Cell(AlarmList::Recent, 0, 1), U("Not defined"));
  EXPECT_EQ(c.Cell(AlarmList::Recent, 1, 1), QStringLiteral("row 110"));
  // Rows 0 to 3 come from the block at 0x0708, so row 6 is the third word of the block at 0x0747,
  // address 0x0749. It stands at 2 after the two faults raised above.
  EXPECT_EQ(c.Cell(AlarmList::Protection, 6, 1), QStringLiteral("2"));  // every fault counted
}

TEST_F(CloudMonitorTest, Model106StatusLampsFollowRunAndStop) {
  AddPort(4, "RV90");
  Connect(106, 4);
  g_BaudRate = 9600;
  drivesim::Drive& drive = DriveAt(4, 106);
  drive.SetRegister(0x010D, 3000);  // F113
  // The scan sleeps on this clock, so a further pass starts when the test advances it and not by
  // real time. The page is declared later and is therefore destroyed before the clock.
  testsupport::ManualScanClock clock;
  monitor::SystemStatusPage page(monitor::StatusPageKind::Inverter, 106, reader_, clock);
  ClearLines();
  ASSERT_EQ(page.Scan(runtime::TakeInterlocks()), monitor::SystemStatusPage::ScanOutcome::Started);
  // Once the scan sleeps for the first time its first pass has done its reads, so the log holds
  // exactly that one pass when it is compared below.
  ASSERT_TRUE(clock.AwaitSleep(1));
  // The lamps are waited for while this thread goes on serving; a plain check right after the
  // sleep could come before the page has taken in the pass.
  ASSERT_TRUE(ServeUntil([&] { return page.LampState(1829) == Lamp::Stopped; }));
  EXPECT_EQ(page.LampState(1828), Lamp::Off);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(4, "1000", 24), ScanRead(4, "1310", 4)}));
  // Run, as the main frame's Run writes it.
  comm::RegisterOps ops(comm::ActiveRegisterLink());
  // The first two bytes are the address, 0x2000, and the last two the value: 1 sets the drive
  // running, and the 3 written further down stops it.
  ASSERT_TRUE(ops.WriteRegisterQuiet(0x20, 0x00, 0x00, 0x01).ok());
  // Moves the clock on so that the sleeping scan wakes and reads again. The write has to come
  // first, or that pass would still find the drive stopped.
  clock.Advance(std::chrono::milliseconds(1200));
  ASSERT_TRUE(ServeUntil([&] { return page.LampState(1828) == Lamp::On; }));
  EXPECT_EQ(page.LampState(1830), Lamp::On);
  // The 3000 put into F113 shows as 30.00 while the drive runs, and the same field goes back to
  // 0.00 after the stop.
  EXPECT_EQ(page.Text(2462), QStringLiteral("30.00"));
  ASSERT_TRUE(ops.WriteRegisterQuiet(0x20, 0x00, 0x00, 0x03).ok());
  clock.Advance(std::chrono::milliseconds(1200));
  ASSERT_TRUE(ServeUntil([&] { return page.LampState(1829) == Lamp::Stopped; }));
  EXPECT_EQ(page.Text(2462), QStringLiteral("0.00"));
  page.StopScan();
  // Neither the scan nor the two quiet writes may have shown a box; on failure the texts that did
  // appear are printed.
  EXPECT_TRUE(Texts().isEmpty()) << Texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
