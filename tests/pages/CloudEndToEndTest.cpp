// Setting pages end to end: Upload and Download of real pages through the
// cloud tunnel against the cloud stand-in (in-process, loopback port chosen
// at run time) with simulated inverters behind the DTU's ports. Checks the
// exact requests the stand-in received, the texts shown after an upload
// against the simulated drive's registers, and the drive's registers after
// a download against the values typed.
#include "PageCloudTestSupport.h"
#include "PageTestSupport.h"
#include "support/CloudRequestLines.h"
#include "support/CommDlgTestSupport.h"

#include "comm/RegisterLink.h"
#include "core/DriveSequence.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::ScanRead;
using testsupport::ScanWrite;
using testsupport::WriteCodes;
using pages::Outcome;
using pages::SettingPage;

const char* kUp = "参数上载成功！";
const char* kDown = "参数下载成功！";

class CloudPageTest : public pagetest::CloudTunnelTest {
 protected:
  void Type(SettingPage& page, const std::vector<std::pair<int, const char*>>& texts) {
    for (const auto& [id, text] : texts) page.SetText(id, U(text));
    page.FocusLost();
  }
};

TEST_F(CloudPageTest, SpeedLoopGeneralLayoutUploadAndDownload) {
  NewCloudProject(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  const std::pair<uint16_t, uint16_t> regs[] = {{0x080D, 40},  {0x080E, 120}, {0x080F, 22},
                                                {0x0810, 90}, {0x0811, 600}, {0x0812, 1200}};
  for (const auto& [a, v] : regs) drive.SetRegister(a, v);
  auto page = Open("CIMSSRFormView");
  ASSERT_TRUE(page);

  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(1, "80D"), ScanRead(1, "80E"), ScanRead(1, "80F"),
                                               ScanRead(1, "810"), ScanRead(1, "811"), ScanRead(1, "812")}));
  EXPECT_EQ(Texts(), QStringList{U(kUp)});
  // KP as the register holds it; KI and the frequencies in hundredths.
  EXPECT_EQ(page->Text(1510), "40");
  EXPECT_EQ(page->Text(2036), "1.20");
  EXPECT_EQ(page->Text(2025), "22");
  EXPECT_EQ(page->Text(2023), "0.90");
  EXPECT_EQ(page->Text(2027), "6.00");
  EXPECT_EQ(page->Text(1487), "12.00");

  Type(*page, {{1510, "55"}, {2036, "0.57"}, {2025, "33"}, {2023, "2.5"}, {2027, "7"}, {1487, "15"}});
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // One block of six registers: 55, 57, 33, 250, 700, 1500.
  EXPECT_EQ(Lines(), std::vector<std::string>{WriteCodes(1, "080D", "0037,0039,0021,00FA,02BC,05DC")});
  EXPECT_EQ(Texts(), QStringList{U(kDown)});
  const std::pair<uint16_t, uint16_t> written[] = {{0x080D, 55},  {0x080E, 57},  {0x080F, 33},
                                                   {0x0810, 250}, {0x0811, 700}, {0x0812, 1500}};
  for (const auto& [a, v] : written) EXPECT_EQ(drive.Register(a), v) << std::hex << a;
  EXPECT_FALSE(page->busy());
}

TEST_F(CloudPageTest, OverloadTabUploadAndDownload) {
  NewCloudProject(100, 1);
  drivesim::Drive& drive = DriveAt(1, 100);
  drive.SetRegister(0x0704, 85);   // F704
  drive.SetRegister(0x0705, 90);   // F705
  drive.SetRegister(0x0706, 170);  // F706
  drive.SetRegister(0x0707, 60);   // F707
  auto page = Open("CIMSPTOLFormView");
  ASSERT_TRUE(page);

  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(1, "704"), ScanRead(1, "705"), ScanRead(1, "706"),
                                               ScanRead(1, "707")}));
  EXPECT_EQ(Texts(), QStringList{U(kUp)});
  EXPECT_EQ(page->Text(1464), "85");
  EXPECT_EQ(page->Text(1465), "90");
  EXPECT_EQ(page->Text(1466), "170");
  EXPECT_EQ(page->Text(2008), "60");

  Type(*page, {{1464, "70"}, {1466, "180"}, {1465, "75"}, {2008, "40"}});
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // F704, F705, F706, F707 in register order: 70, 75, 180, 40.
  EXPECT_EQ(Lines(), std::vector<std::string>{WriteCodes(1, "0704", "0046,004B,00B4,0028")});
  EXPECT_EQ(Texts(), QStringList{U(kDown)});
  EXPECT_EQ(drive.Register(0x0704), 70);
  EXPECT_EQ(drive.Register(0x0705), 75);
  EXPECT_EQ(drive.Register(0x0706), 180);
  EXPECT_EQ(drive.Register(0x0707), 40);
}

// A Download whose sequence a Stop cut short: its requests are refused
// unsent and it ends quietly, in either language, where each refused
// request through the tunnel would read as an unreadable reply ("Server
// data parsing error!") and the page would add its communication error.
// A server that really went still says so.
TEST_F(CloudPageTest, ADownloadCutByAStopSaysNothingWhileAServerGoneSpeaks) {
  AddPort(4, "VT17-Z");
  NewCloudProject(200, 4);
  drivesim::Drive& drive = DriveAt(4, 200);
  drive.SetRegister(0x0809, 2500);
  drive.SetRegister(0x080C, 30);
  drive.SetRegister(0x080D, 600);
  drive.SetRegister(0x080E, 70);
  auto page = Open("CIMSSRFormView");
  ASSERT_TRUE(page);
  ASSERT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  for (uint8_t language : {0, 1}) {
    SCOPED_TRACE(int{language});
    g_LanguageType = language;
    ClearLines();
    ClearMessages();
    drive::Sequence download = owner.TryAcquire("page transfer");
    ASSERT_TRUE(download);
    drive::Sequence stop = owner.Stop("stop");
    Outcome outcome = Outcome::Done;
    download.Bind([&] { outcome = page->Download(pagetest::Facts()); })();
    stop.Release();
    download.Release();
    EXPECT_EQ(outcome, Outcome::Failed);
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'|').toStdString();
  }
  server_->Stop();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Failed);
  EXPECT_FALSE(Texts().isEmpty());
}

TEST_F(CloudPageTest, SpeedLoopModel200SingleWritesAndRunState) {
  AddPort(4, "VT17-Z");
  NewCloudProject(200, 4);
  drivesim::Drive& drive = DriveAt(4, 200);
  drive.SetRegister(0x0809, 2500);  // F809
  drive.SetRegister(0x080C, 30);    // F812
  drive.SetRegister(0x080D, 600);   // F813
  drive.SetRegister(0x080E, 70);    // F814
  auto page = Open("CIMSSRFormView");
  ASSERT_TRUE(page);

  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(4, "809"), ScanRead(4, "80C"), ScanRead(4, "80D"),
                                               ScanRead(4, "80E")}));
  EXPECT_EQ(Texts(), QStringList{U(kUp)});
  EXPECT_EQ(page->Text(1515), "25.00");
  EXPECT_EQ(page->Text(2044), "30");
  EXPECT_EQ(page->Text(1489), "6.00");
  EXPECT_EQ(page->Text(2029), "0.70");

  Type(*page, {{1515, "30.5"}, {2044, "150"}, {1489, "7.25"}, {2029, "0.8"}});
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // 3050, 150, 725, 80 one register at a time, then the run state.
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(4, "809", "BEA"), ScanWrite(4, "80C", "96"),
                                               ScanWrite(4, "80D", "2D5"), ScanWrite(4, "80E", "50"),
                                               ScanRead(4, "1005")}));
  EXPECT_EQ(Texts(), QStringList{U(kDown)});
  EXPECT_EQ(drive.Register(0x0809), 3050);
  EXPECT_EQ(drive.Register(0x080C), 150);
  EXPECT_EQ(drive.Register(0x080D), 725);
  EXPECT_EQ(drive.Register(0x080E), 80);
}

// The electronic gear of the demo VT31 (model 0, port 2): the second ratio
// read as one two-register read each, written low word first by single
// writes; the ramp tab's four single writes.
TEST_F(CloudPageTest, ServoGearPairsAndRampThroughTheTunnel) {
  NewCloudProject(0, 2);
  drivesim::Drive& drive = DriveAt(2, 0);
  const std::pair<uint16_t, uint16_t> regs[] = {{0x0153, 2}, {0x0130, 3},      {0x0131, 4}, {0x0158, 1},
                                                {0x0159, 2}, {0x015A, 0x86A0}, {0x015B, 1}};
  for (const auto& [a, v] : regs) drive.SetRegister(a, v);
  auto page = Open("CSMSPREGFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(2, "153"), ScanRead(2, "130"), ScanRead(2, "131"),
                                               ScanRead(2, "158", 2), ScanRead(2, "15A", 2)}));
  EXPECT_EQ(page->Text(1966), "131073");
  EXPECT_EQ(page->Text(1968), "100000");
  EXPECT_EQ(page->Selection(1367), 2);

  Type(*page, {{1966, "70000"}});
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(2, "153", "2"), ScanWrite(2, "130", "3"),
                                               ScanWrite(2, "131", "4"), ScanWrite(2, "158", "1170"),
                                               ScanWrite(2, "159", "1"), ScanWrite(2, "15A", "86A0"),
                                               ScanWrite(2, "15B", "1")}));
  EXPECT_EQ(Texts(), QStringList{U(kDown)});
  EXPECT_EQ(drive.Register(0x0158), 0x1170);
  EXPECT_EQ(drive.Register(0x0159), 1);

  auto ramp = Open("CSMSSRDTFormView");
  Type(*ramp, {{1394, "1000"}, {1396, "300"}});
  ramp->Select(1397, 1);
  ClearLines();
  EXPECT_EQ(ramp->Download(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(2, "6D", "3E8"), ScanWrite(2, "6E", "C8"),
                                               ScanWrite(2, "6F", "12C"), ScanWrite(2, "70", "1")}));
  EXPECT_EQ(drive.Register(111), 300);
}

}  // namespace
