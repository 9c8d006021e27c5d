// The toolbar's Stop clicked under a message box, as a user clicks it on the
// screen: Device Connect's "connected" box is up, the Stop takes the click
// and its requests reach the cloud server while the box stays; its own
// message then comes over the box, and the box is still there after it.
#include "e2e/support/ProgramTest.h"
#include "support/CloudRequestLines.h"

#include <string>
#include <vector>

namespace e2e {
namespace {

class StopUnderABoxEndToEnd : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  bool CloudInProcess() const override { return true; }
};

TEST_P(StopUnderABoxEndToEnd, TheToolbarsStopUnderDeviceConnectsBox) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  const QString connect = QStringLiteral("33004");
  const QString runStop = QStringLiteral("32986");
  const QString connected = Pick("设备连接成功！", "Device connection successfully!");
  cloud().SetRegister(1, 0x0201, 3);  // F201: the drive takes a stop from the link

  u.Click(connect);
  ASSERT_EQ(u.WaitMessage().text, connected);
  const std::size_t mark = cloud().Mark();
  u.Click(runStop);
  const std::vector<std::string> lines = cloud().WaitForLines(mark, 2);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], testsupport::ScanRead(1, "201"));
  EXPECT_EQ(lines[1], testsupport::ScanWrite(1, "2000", "4"));
  // The Stop's message over the box, then the box itself, still up.
  EXPECT_EQ(u.Answer(), Pick("停机指令已发送！", "The Stop command has been sent!"));
  EXPECT_EQ(u.Answer(), connected);
  EXPECT_FALSE(u.MessageShown().has_value());
}

INSTANTIATE_TEST_SUITE_P(Languages, StopUnderABoxEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace e2e
