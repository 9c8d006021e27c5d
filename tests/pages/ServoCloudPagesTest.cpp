// Servo setting pages end to end through the cloud tunnel against the cloud
// stand-in (in-process, loopback port chosen at run time) with simulated
// servos behind the DTU's ports 2 (model 0), 10 (model 1) and 32 (model 2):
// the exact requests the stand-in logged and the drive's registers after.
#include "PageCloudTestSupport.h"
#include "PageTestSupport.h"
#include "support/CloudRequestLines.h"
#include "support/CommDlgTestSupport.h"

#include "comm/RegisterLink.h"
#include "project/ProjectStore.h"

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::ScanRead;
using testsupport::ScanWrite;
using testsupport::WriteCodes;
using pages::Outcome;
using pages::SettingPage;

// Uploads and downloads servo pages through the cloud tunnel and checks both ends: the request
// lines that arrived, and the registers or page texts that resulted. A test creates the project
// for a model and port, takes the drive behind that port, opens the page and clears the lines
// before each transfer, so that earlier traffic is not compared. Single registers and their values
// appear in the lines as hexadecimal without leading zeros, block writes as four-digit codes.
class ServoCloudPageTest : public pagetest::CloudTunnelTest {};

TEST_F(ServoCloudPageTest, OvertravelOnModel0ElevenSingleWritesAndPairReads) {
  NewCloudProject(0, 2);
  drivesim::Drive& drive = DriveAt(2, 0);
  // The pair at 0x008C holds the low word first: 0x0002 in the high word and 0x0001 in the low
  // word give 2 * 65536 + 1 = 131073, the text expected below.
  drive.SetRegister(0x008C, 0x0001);
  drive.SetRegister(0x008D, 0x0002);
  drive.SetRegister(0x00CF, 150);
  auto page = Open("CSMSPTSPFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  // The order is the page's own and not that of the addresses. A 32-bit pair is read in one
  // request of two registers, whereas the download writes its two words one by one.
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(2, "331"), ScanRead(2, "332"), ScanRead(2, "D8"),
                                               ScanRead(2, "347"), ScanRead(2, "CF"), ScanRead(2, "8E"),
                                               ScanRead(2, "91"), ScanRead(2, "8C", 2), ScanRead(2, "8F", 2)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(page->Text(2003), "131073");

  page->Select(1458, 0);
  page->Select(1446, 2);
  page->SetText(1459, U("300"));
  // 70000 is 0x11170, written as 1170 to 8C and 1 to 8D. The 2147483647 below is 0x7FFFFFFF,
  // written as FFFF and 7FFF.
  page->SetText(2003, U("70000"));
  page->SetText(2005, U("2147483647"));
  page->FocusLost();
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // The test sets no value for these two registers. It takes what the drive holds after the
  // download and checks that the lines carried the same values.
  const std::uint16_t turns142 = drive.Register(0x008E), turns145 = drive.Register(0x0091);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         ScanWrite(2, "331", "0"), ScanWrite(2, "332", "1"), ScanWrite(2, "D8", "1"),
                         ScanWrite(2, "347", "2"), ScanWrite(2, "CF", "12C"),
                         ScanWrite(2, "8E", QString::number(turns142, 16).toUpper().toStdString().c_str()),
                         ScanWrite(2, "91", QString::number(turns145, 16).toUpper().toStdString().c_str()),
                         ScanWrite(2, "8C", "1170"), ScanWrite(2, "8D", "1"), ScanWrite(2, "8F", "FFFF"),
                         ScanWrite(2, "90", "7FFF")}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(drive.Register(0x0331), 0);
  EXPECT_EQ(drive.Register(0x0347), 2);
  EXPECT_EQ(drive.Register(0x00CF), 300);
  EXPECT_EQ(drive.Register(0x008C), 0x1170);
  EXPECT_EQ(drive.Register(0x008D), 1);
  EXPECT_EQ(drive.Register(0x0090), 0x7FFF);
}

TEST_F(ServoCloudPageTest, GainOnModel1BlockReadsAndBothDownloads) {
  AddPort(10, "VT31-E");
  NewCloudProject(1, 10);
  drivesim::Drive& drive = DriveAt(10, 1);
  drive.SetRegister(0x000A, 12);
  drive.SetRegister(0x00C8, 1500);
  drive.SetRegister(0x012D, 2500);
  auto page = Open("CSGAFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(10, "A", 4), ScanRead(10, "65", 8), ScanRead(10, "C8", 2),
                                               ScanRead(10, "12D", 3), ScanRead(10, "146", 1)}));
  // The list index is one less than the register value: 12 is item 11, and item 19 is written
  // below as 20, hexadecimal 14.
  EXPECT_EQ(page->Selection(2139), 11);
  EXPECT_EQ(page->Text(2125), "1500");
  EXPECT_EQ(page->Text(2127), "2500");

  page->Select(2139, 19);
  ClearLines();
  ClearMessages();
  // The second argument picks one of the page's two downloads. This one writes two registers and
  // leaves the gains alone.
  EXPECT_EQ(page->Download(pagetest::Facts(), 2137), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(10, "A", "14"), ScanWrite(10, "63", "B")}));
  EXPECT_EQ(drive.Register(0x000A), 20);
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});

  page->SetText(2132, U("700"));
  page->SetText(2128, U("3000"));
  page->FocusLost();
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts(), 2138), Outcome::Done);
  // Stops the test before the fixed indexes below could run past the end of the list.
  ASSERT_EQ(Lines().size(), 15u);
  // Two of the fifteen lines stand for the changed edits: 700 is 2BC and 3000 is BB8.
  EXPECT_EQ(Lines()[1], ScanWrite(10, "65", "2BC"));
  EXPECT_EQ(Lines()[12], ScanWrite(10, "12E", "BB8"));
  EXPECT_EQ(drive.Register(0x0065), 700);
  EXPECT_EQ(drive.Register(0x012E), 3000);
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
}

TEST_F(ServoCloudPageTest, BrakeOnModel2RegisterOrder) {
  AddPort(32, "VN26");
  NewCloudProject(2, 32);
  drivesim::Drive& drive = DriveAt(32, 2);
  auto page = Open("CSMSPTBOFormView");
  ASSERT_TRUE(page);
  page->SetText(1452, U("25"));
  page->SetText(1453, U("1500"));
  page->SetText(1451, U("40"));
  page->FocusLost();
  ClearLines();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // The writes follow the addresses and not the order in which the edits were filled: 25 is 19, 40
  // is 28 and 1500 is 5DC.
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanWrite(32, "322", "19"), ScanWrite(32, "323", "28"),
                                               ScanWrite(32, "330", "5DC")}));
  EXPECT_EQ(drive.Register(0x0322), 25);
  EXPECT_EQ(drive.Register(0x0323), 40);
  EXPECT_EQ(drive.Register(0x0330), 1500);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(32, "322"), ScanRead(32, "323"), ScanRead(32, "330")}));
}

// The counter page against a live servo: the count and capture texts move
// between uploads; the download writes Po300 alone and three blocks.
TEST_F(ServoCloudPageTest, CounterOnModel0LiveCountsAndBlockWrites) {
  NewCloudProject(0, 2);
  drivesim::Drive& drive = DriveAt(2, 0);
  // Must be on before the uploads, since the test needs the count to differ from one upload to the
  // next.
  drive.SetLiveValues(true);
  auto page = Open("CSHSCFormView");
  ASSERT_TRUE(page);
  std::set<QString> counts;
  for (int i = 0; i < 3; ++i) {
    ClearLines();
    EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
    // The 22 registers from 44C reach to 461, so one request fetches settings, counts and captures
    // together.
    EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(2, "44C", 22), ScanRead(2, "12C", 1)}));
    counts.insert(page->Text(2226));
  }
  // A set drops duplicates, so a size of 3 proves that the three uploads showed three different
  // texts.
  EXPECT_EQ(counts.size(), 3u);
  EXPECT_TRUE(page->Text(2226).startsWith(QLatin1Char('-')));

  page->SetText(2256, U("-1"));
  page->SetText(2257, U("70000"));
  page->FocusLost();
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // The uploads took these words from the drive, so the expected codes come from the project
  // fields. They are padded to four digits for the block lines, while Po300 goes out as a single
  // write without padding.
  const std::string pl100 = QString::asprintf("%04X", project::GetInteger(project::FieldId::S198)).toStdString();
  const std::string pl101 = QString::asprintf("%04X", project::GetInteger(project::FieldId::S199)).toStdString();
  const std::string pl110 = QString::asprintf("%04X", project::GetInteger(project::FieldId::S200)).toStdString();
  const std::string pl111 = QString::asprintf("%04X", project::GetInteger(project::FieldId::S201)).toStdString();
  const std::string po300 = QString::number(project::GetInteger(project::FieldId::S197), 16).toUpper().toStdString();
  // The blocks cover 044C to 0451, 0456 to 045B and 0460 to 0461. The gaps between them are the
  // count and capture registers, which the download must not touch. The text -1 becomes FFFF,FFFF
  // and 70000 becomes 1170,0001, low word first.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         ScanWrite(2, "12C", po300.c_str()),
                         WriteCodes(2, "044C", (pl100 + "," + pl101 + ",FFFF,FFFF,1170,0001").c_str()),
                         WriteCodes(2, "0456", (pl110 + "," + pl111 + ",0000,0000,0000,0000").c_str()),
                         WriteCodes(2, "0460", "0000,0000")}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(drive.Register(0x044E), 0xFFFF);
  EXPECT_EQ(drive.Register(0x0450), 0x1170);
}

}  // namespace
