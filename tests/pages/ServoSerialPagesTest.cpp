// Servo pages over the serial link: a simulated servo on a pseudo-terminal
// is the drive, the serial link the active register link, once in RTU and
// once in ASCII framing. The overtravel download reaches the drive's
// registers and its upload shows them again.
#include "PageTestSupport.h"

#include "pages/servo/model/ServoPages.h"
#include "support/SerialDriveLine.h"

#include <string>

namespace {

using pages::Outcome;

class ServoSerialPageTest : public pagetest::PageTest,
                            public ::testing::WithParamInterface<drivesim::Framing> {};

TEST_P(ServoSerialPageTest, OvertravelDownloadAndUploadOnTheLine) {
  NewProject(0);
  testsupport::SerialDriveLine line(0, GetParam());
  ASSERT_TRUE(line.Open());
  drivesim::Drive& drive = line.drive();
  comm::CDriveLink& link = line.link();

  const pages::PageDescriptor* spec = pages::FindPage("CSMSPTSPFormView");
  ASSERT_NE(spec, nullptr);
  pages::SettingPage page(*spec, 0, &link);
  page.Open();
  page.SetText(2003, QStringLiteral("70000"));
  page.SetText(2005, QStringLiteral("123456789"));
  page.SetText(1459, QStringLiteral("250"));
  page.Select(1446, 2);
  page.FocusLost();
  EXPECT_EQ(page.Download(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(drive.Register(0x008C), 0x1170);
  EXPECT_EQ(drive.Register(0x008D), 0x0001);
  EXPECT_EQ(drive.Register(0x008F), 123456789 & 0xFFFF);
  EXPECT_EQ(drive.Register(0x0090), 123456789 >> 16);
  EXPECT_EQ(drive.Register(0x00CF), 250);
  EXPECT_EQ(drive.Register(0x0347), 2);

  // Changed on the drive, the upload shows it.
  drive.SetRegister(0x008C, 0x0002);
  drive.SetRegister(0x008D, 0x0003);
  recorder_->Clear();
  EXPECT_EQ(page.Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(page.Text(2003), "196610");
  EXPECT_EQ(page.Text(2005), "123456789");
}

INSTANTIATE_TEST_SUITE_P(Framings, ServoSerialPageTest,
                         ::testing::Values(drivesim::Framing::Rtu, drivesim::Framing::Ascii));

}  // namespace
