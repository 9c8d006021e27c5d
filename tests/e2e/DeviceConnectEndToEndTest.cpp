// Device Connect while the cloud server waits on a drive that does not
// answer: the window goes on answering, the command stays disabled until the
// answer came, then its message shows and the command is enabled again; in
// both languages. The probe's answer times while the request is held are
// printed.
#include "e2e/support/ProgramTest.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace e2e {
namespace {

class DeviceConnectEndToEnd : public ProgramTest, public ::testing::WithParamInterface<int> {
 protected:
  // The held request is the stand-in's own fault, set from the test.
  bool CloudInProcess() const override { return true; }
};

TEST_P(DeviceConnectEndToEnd, TheWindowAnswersWhileTheDriveIsSilent) {
  StartProgram(GetParam(), 100, QStringLiteral("QX71"));
  ConnectThroughCloud(kDemoInverterPort);
  User& u = user();
  const QString command = QStringLiteral("33004");
  ASSERT_EQ(u.Property(command, QStringLiteral("enabled")), QStringLiteral("true"));

  // The next identification request waits at the server far longer than
  // any answer below may take: a window that waited with it would answer
  // none of them in that time. The answers are each bounded generously, so
  // that only a blocked window fails the bound, not a slow machine.
  constexpr int kHeldMs = 15000;
  constexpr qint64 kBlockedMs = 5000;
  cloud().HoldNext("orvan/scanPort", kHeldMs);
  const std::size_t mark = cloud().Mark();
  u.Click(command);
  ASSERT_EQ(cloud().WaitForLines(mark, 1).size(), 1u);

  std::vector<qint64> answersUs;
  for (int i = 0; i < 10; ++i) {
    QElapsedTimer t;
    t.start();
    const std::optional<QRect> where = u.Where(command);
    answersUs.push_back(t.nsecsElapsed() / 1000);
    ASSERT_TRUE(where.has_value());
  }
  // Still under way: disabled, no message, the one request still held.
  EXPECT_EQ(u.Property(command, QStringLiteral("enabled")), QStringLiteral("false"));
  EXPECT_FALSE(u.MessageShown().has_value());
  EXPECT_EQ(cloud().LinesSince(mark).size(), 1u);
  std::vector<qint64> sorted = answersUs;
  std::sort(sorted.begin(), sorted.end());
  std::printf("window answers while Device Connect waits (language %d): median %.1f ms, longest %.1f ms of %zu\n",
              GetParam(), sorted[sorted.size() / 2] / 1000.0, sorted.back() / 1000.0, sorted.size());
  EXPECT_LT(sorted.back() / 1000, kBlockedMs);

  cloud().ReleaseHeld();
  EXPECT_EQ(u.Answer(), Pick("设备连接成功！", "Device connection successfully!"));
  u.Wait(QStringLiteral("Device Connect enabled again"),
         [&] { return u.Property(command, QStringLiteral("enabled")) == QStringLiteral("true"); });
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceConnectEndToEnd, ::testing::Values(kChinese, kEnglish),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param == kChinese ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace e2e
