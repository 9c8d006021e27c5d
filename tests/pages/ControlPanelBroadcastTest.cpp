// The control panel's and run control's commands in broadcast mode on a
// real serial line: a simulated drive on a pseudo-terminal carries out the
// unanswered station-0 writes (the command-source reads still go to the
// drive's own address); without a serial protocol a broadcast says it was
// not sent.
#include "PageTestSupport.h"

#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "comm/SerialTransactions.h"
#include "pages/inverter/model/ControlPanel.h"
#include "project/ProjectNames.h"
#include "support/SerialDriveLine.h"

namespace cpbroadcasttest {
namespace {

using namespace pages::inverter;

class ControlPanelBroadcastTest : public pagetest::PageTest {};

TEST_F(ControlPanelBroadcastTest, CommandsReachTheDriveOnThePseudoTerminal) {
  testsupport::SerialDriveLine line(100, drivesim::Framing::Rtu);
  ASSERT_TRUE(line.Open());
  drivesim::Drive& drive = line.drive();
  comm::CDriveLink& link = line.link();
  comm::SerialTransactions serial(link);
  auto writer = [&serial](uint16_t a, uint16_t w) { return serial.SerialBroadcastWrite(a >> 8, a & 0xFF, w >> 8, w & 0xFF); };
  ASSERT_EQ(comm::RegisterOps(link).WriteRegister(0x02, 0x00, 0, 3).code, 0);  // F200: the terminal may start it
  g_BroadcastMode = 1;

  pages::SettingPage panel(kControlPanelPage, 100, &link);
  panel.Open();
  panel.SetBroadcastWriter(writer);
  EXPECT_EQ(panel.Command(pagetest::Facts(), kCpForwardRun), pages::Outcome::Done);
  EXPECT_TRUE(Texts().isEmpty());
  // A read behind the broadcast on the same line: the drive has taken it.
  ASSERT_EQ(comm::RegisterOps(link).ReadRegisters(0x10, 0x05, 1).code, 0);
  EXPECT_EQ(drive.Register(0x1005) & 0xFF, 1);
  EXPECT_EQ(panel.Command(pagetest::Facts(), kCpDecelStop), pages::Outcome::Done);
  ASSERT_EQ(comm::RegisterOps(link).ReadRegisters(0x10, 0x05, 1).code, 0);
  EXPECT_EQ(drive.Register(0x1005) & 0xFF, 0);

  pages::SettingPage runControl(kRunControlPage, 100, &link);
  runControl.Open();
  runControl.SetBroadcastWriter(writer);
  EXPECT_EQ(runControl.Command(pagetest::Facts(), kRcDo1On), pages::Outcome::Done);
  ASSERT_EQ(comm::RegisterOps(link).ReadRegisters(0x10, 0x0C, 1).code, 0);
  EXPECT_EQ(drive.Register(0x100C) & 0x1, 1);
  g_BroadcastMode = 0;
  link.Close();
}

TEST_F(ControlPanelBroadcastTest, WithoutASerialProtocolTheBroadcastSaysItWasNotSent) {
  g_LanguageType = 1;
  g_ProtocolMode = 2;  // through the DTU: no serial line to broadcast on
  g_BroadcastMode = 1;
  pages::SettingPage page(kRunControlPage, 100, &link_);
  page.Open();
  EXPECT_EQ(page.Command(pagetest::Facts(), kRcDecelStop), pages::Outcome::Failed);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Not connected to serial port!")});
  EXPECT_TRUE(Requests().empty());
  g_BroadcastMode = 0;
}

// The project names a line that is not there: the broadcast opens nothing
// and sends nothing, and the open's own message is the one the user sees.
TEST_F(ControlPanelBroadcastTest, ALineThatWillNotOpenSaysSoOnce) {
  g_LanguageType = 1;
  g_ProtocolMode = 1;
  g_ComPortName.set(QStringLiteral("/dev/velmora-no-such-line"));
  g_BroadcastMode = 1;
  pages::SettingPage page(kRunControlPage, 100, &link_);
  page.Open();
  EXPECT_EQ(page.Command(pagetest::Facts(), kRcDecelStop), pages::Outcome::Failed);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Specified communication port does not exist!")});
  EXPECT_FALSE(comm::g_DriveLink.IsOpen());
  EXPECT_TRUE(Requests().empty());
  g_BroadcastMode = 0;
}

}  // namespace
}  // namespace cpbroadcasttest
