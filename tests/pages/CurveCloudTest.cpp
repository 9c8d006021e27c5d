// The curve pages through the cloud tunnel against the cloud stand-in's
// demo model-106 drive (port 5): the exact requests of one upload and one
// download of each page, the values shown after the upload, and the words
// the drive holds after the download.
#include "PageCloudTestSupport.h"
#include "PageTestSupport.h"
#include "support/CloudRequestLines.h"
#include "support/CommDlgTestSupport.h"

#include "comm/RegisterLink.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using pages::Outcome;
using pages::SettingPage;
using testsupport::ScanRead;
using testsupport::WriteCodes;

class CurveCloudTest : public pagetest::CloudTunnelTest {
 protected:
  void SetUp() override {
    CloudTunnelTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone. Without this check the
    // port and the project would be set up on a failed base.
    if (HasFatalFailure()) return;
    AddPort(5, "RV90");
    NewCloudProject(106, 5);
  }
};

// Words as the block write lists them: "0046,004B".
std::string CurveWords(const std::vector<uint16_t>& words) {
  // Four upper-case hex digits for each word, with commas between them and none at the end; no
  // words give an empty string. For example, 70 and 75 give 0046,004B.
  std::string out;
  for (uint16_t w : words) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", w);
    if (!out.empty()) out += ',';
    out += buf;
  }
  return out;
}

TEST_F(CurveCloudTest, FieldWeakeningUploadAndDownload) {
  drivesim::Drive& drive = DriveAt(5, 106);
  // Each register holds 200 plus its offset, so a shown value tells where it came from. Parameter
  // numbers are decimal and addresses hex: FB59 is 0x0B3B, holds 259 and shows as 2.59.
  for (uint16_t a = 0x0B00; a <= 0x0B59; ++a) drive.SetRegister(a, static_cast<uint16_t>(200 + a - 0x0B00));
  auto page = Open("IMWMCFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  // Three curves of 29 words, each read as 16 and then 13. The registers just before them, 0x0B00,
  // 0x0B1E and 0x0B3C, are not read.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{ScanRead(5, "B01", 16), ScanRead(5, "B11", 13), ScanRead(5, "B1F", 16),
                                      ScanRead(5, "B2F", 13), ScanRead(5, "B3D", 16), ScanRead(5, "B4D", 13)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(page->Text(2324), "2.01");  // FB01
  EXPECT_EQ(page->Text(2381), "2.59");  // FB59
  EXPECT_EQ(page->Text(2447), "2.89");  // FB89
  EXPECT_EQ(g_ProjectModified.load(), 0);

  // In binary floating point 0.57 times 100 comes out just below 57, so the conversion has to
  // round; cutting off would send 56.
  page->SetText(2324, "0.57");
  page->SetText(2447, "7.5");
  page->FocusLost();
  ClearLines();
  ClearMessages();
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // The expected words by decimal parameter number, FB01 to FB29, FB31 to FB59 and FB61 to FB89.
  // The two edits then replace the first word of b1 and the last of b3.
  std::vector<uint16_t> b1, b2, b3;
  for (int i = 1; i <= 29; ++i) b1.push_back(static_cast<uint16_t>(200 + i));
  for (int i = 31; i <= 59; ++i) b2.push_back(static_cast<uint16_t>(200 + i));
  for (int i = 61; i <= 89; ++i) b3.push_back(static_cast<uint16_t>(200 + i));
  b1[0] = 57;
  b3[28] = 750;
  // Each curve goes out as one block, followed by a 1 written to the register just before it.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         WriteCodes(5, "0B01", CurveWords(b1).c_str()), testsupport::ScanWrite(5, "B00", "1"),
                         WriteCodes(5, "0B1F", CurveWords(b2).c_str()), testsupport::ScanWrite(5, "B1E", "1"),
                         WriteCodes(5, "0B3D", CurveWords(b3).c_str()), testsupport::ScanWrite(5, "B3C", "1")}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(drive.Register(0x0B00), 1);
  EXPECT_EQ(drive.Register(0x0B1E), 1);
  EXPECT_EQ(drive.Register(0x0B3C), 1);
  EXPECT_EQ(drive.Register(0x0B01), 57);
  EXPECT_EQ(drive.Register(0x0B59), 750);
}

TEST_F(CurveCloudTest, TorqueInputUploadAndDownload) {
  drivesim::Drive& drive = DriveAt(5, 106);
  // F400 to F411 from 0x0400; the second array is F460 to F473 from 0x043C. F404 holds 25 and
  // shows as 2.5, while F473 holds 95 and shows as 0.95.
  const uint16_t first[12] = {20, 5, 950, 90, 25, 300, 10, 15, 900, 80, 30, 250};
  for (uint16_t i = 0; i < 12; ++i) drive.SetRegister(static_cast<uint16_t>(0x0400 + i), first[i]);
  const uint16_t second[14] = {1, 0, 300, 40, 500, 60, 800, 85, 200, 45, 400, 65, 700, 95};
  for (uint16_t i = 0; i < 14; ++i) drive.SetRegister(static_cast<uint16_t>(0x043C + i), second[i]);
  auto page = Open("CITACFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Lines(), (std::vector<std::string>{ScanRead(5, "400", 12), ScanRead(5, "43C", 14)}));
  EXPECT_EQ(page->Text(2398), "2.5");   // F404
  EXPECT_EQ(page->Text(2412), "0.95");  // F473
  EXPECT_EQ(page->Selection(2385), 1);
  EXPECT_EQ(page->Selection(2386), 0);

  page->SetText(2390, "0.29");  // F401
  page->Select(2386, 1);
  ClearLines();
  ClearMessages();
  // No FocusLost comes before this, so the download itself has to take in the typed 0.29. It goes
  // out as 29, or 001D.
  EXPECT_EQ(page->Download(pagetest::Facts()), Outcome::Done);
  // Apart from 001D and the second word of the second block, changed from 0 to 1 by the selection,
  // the words are those the upload read.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         WriteCodes(5, "0400", "0014,001D,03B6,005A,0019,012C,000A,000F,0384,0050,001E,00FA"),
                         WriteCodes(5, "043C", "0001,0001,012C,0028,01F4,003C,0320,0055,00C8,002D,0190,0041,02BC,005F"),
                     }));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(drive.Register(0x0401), 29);
  EXPECT_EQ(drive.Register(0x043D), 1);
}

}  // namespace
