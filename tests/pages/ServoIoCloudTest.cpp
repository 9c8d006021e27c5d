// The servo IO terminal page through the cloud tunnel against the cloud
// stand-in with the model-2 servo behind the demo DTU's port 32: the exact
// requests of the bracketed download and of the monitor, forcing and its
// release as the stand-in logged them, and the drive's registers after.
#include "PageCloudTestSupport.h"
#include "PageTestSupport.h"
#include "support/CloudRequestLines.h"
#include "support/ManualClock.h"

#include "pages/servo/model/IoPanel.h"
#include "pages/servo/model/IoTerminal.h"
#include "project/ProjectStore.h"

#include <string>
#include <vector>

namespace {

using testsupport::ScanRead;
using testsupport::ScanWrite;
using testsupport::WriteCodes;

class ServoIoCloudTest : public pagetest::CloudTunnelTest {};

TEST_F(ServoIoCloudTest, Model2DownloadMonitorForcingAndReleaseRequests) {
  NewCloudProject(2, 32);
  drivesim::Drive& drive = DriveAt(32, 2);
  drive.SetRegister(0x01F9, 1);
  drive.SetRegister(0x039B, 0x0004);  // DI3 high at the terminals
  auto page = Open("CSIOSetFormView");
  ASSERT_TRUE(page);
  ClearLines();
  EXPECT_EQ(page->Download(pagetest::Facts()), pages::Outcome::Done);
  // Every terminal, also the four model 2 hides.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         ScanRead(32, "1F9"), ScanWrite(32, "1F9", "0"),
                         WriteCodes(32, "0197", "0100,010C,000E,000D,0101,0106,0104,0105"),
                         WriteCodes(32, "01A5", "0100,0102,0107,0109,0106"), ScanWrite(32, "1F9", "1")}));
  EXPECT_EQ(drive.Register(0x0198), 0x010C);
  EXPECT_EQ(drive.Register(0x01F9), 1);

  testsupport::ManualClock clock;
  pages::servo::IoPanel panel(*page, clock, [] { return pagetest::Facts(); });
  ClearLines();
  panel.Pressed(pages::servo::io::kMonitorButton);
  panel.Flush();
  EXPECT_EQ(panel.period(), std::chrono::milliseconds(1200));  // RTU at the port's 9600 baud
  EXPECT_EQ(panel.diLevels(), 0x04);
  // Forcing from the monitor: DI1's function (SON-I, code 0), then DO1.
  panel.Pressed(pages::servo::io::kForceButton);
  panel.Pressed(pages::servo::io::kDiForceIds[0]);
  panel.Pressed(pages::servo::io::kDoForceIds[0]);
  panel.Flush();
  panel.Pressed(pages::servo::io::kExitButton);
  panel.Flush();
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         ScanRead(32, "38E", 16), ScanWrite(32, "2779", "1"), ScanWrite(32, "277A", "0"),
                         ScanWrite(32, "2778", "1"), ScanWrite(32, "2778", "0"), ScanWrite(32, "2779", "0"),
                         ScanWrite(32, "277A", "0"), ScanWrite(32, "278A", "0")}));
  EXPECT_EQ(panel.mode(), pages::servo::IoPanel::Mode::Idle);
  EXPECT_EQ(drive.Register(0x2778), 0);
  EXPECT_EQ(drive.Register(0x2779), 0);
}

}  // namespace
