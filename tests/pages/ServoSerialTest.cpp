// A servo page over the serial line: the simulated VT31 on a
// pseudo-terminal, the serial link as the page's register link, once with
// Modbus RTU and once with Modbus ASCII framing. The electronic gear's
// pairs are read as two-register reads and written low word first.
#include "PageTestSupport.h"

#include "project/ProjectStore.h"
#include "support/SerialDriveLine.h"

namespace servoserialtest {
namespace {

class ServoSerialTest : public pagetest::PageTest, public ::testing::WithParamInterface<drivesim::Framing> {};

TEST_P(ServoSerialTest, GearPairsOverTheLine) {
  NewProject(0);
  testsupport::SerialDriveLine line(0, GetParam());
  ASSERT_TRUE(line.Open());
  drivesim::Drive& drive = line.drive();
  comm::CDriveLink& link = line.link();
  drive.SetRegister(0x0158, 0x0001);
  drive.SetRegister(0x0159, 0x0002);
  drive.SetRegister(0x015A, 0x86A0);
  drive.SetRegister(0x015B, 0x0001);
  drive.SetRegister(0x0153, 1);

  pages::SettingPage page(*pages::FindPage("CSMSPREGFormView"), 0, &link);
  page.Open();
  EXPECT_EQ(page.Upload(pagetest::Facts()), pages::Outcome::Done);
  EXPECT_EQ(page.Text(1966), "131073");
  EXPECT_EQ(page.Text(1968), "100000");
  EXPECT_EQ(page.Selection(1367), 1);

  page.SetText(1966, "70000");
  page.SetText(1992, "12");
  EXPECT_EQ(page.Download(pagetest::Facts()), pages::Outcome::Done);
  EXPECT_EQ(Texts(), (QStringList{U("参数上载成功！"), U("参数下载成功！")}));
  EXPECT_EQ(drive.Register(0x0158), 0x1170);
  EXPECT_EQ(drive.Register(0x0159), 0x0001);
  EXPECT_EQ(drive.Register(0x0130), 12);
  EXPECT_EQ(project::GetInteger(project::FieldId::S115), 70000u);
  link.Close();
}

INSTANTIATE_TEST_SUITE_P(Servo, ServoSerialTest, ::testing::Values(drivesim::Framing::Rtu, drivesim::Framing::Ascii),
                         [](const ::testing::TestParamInfo<drivesim::Framing>& i) {
                           return i.param == drivesim::Framing::Ascii ? std::string("Ascii") : std::string("Rtu");
                         });

}  // namespace
}  // namespace servoserialtest
