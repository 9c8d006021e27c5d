// The user-defined list's download in broadcast mode on a real serial line:
// a simulated drive on a pseudo-terminal takes the unanswered broadcast
// writes of the checked rows; nothing else is sent.
#include "params/inverter/ListTestSupport.h"

#include "comm/SerialTransactions.h"
#include "params/inverter/model/UserListPage.h"
#include "project/ProjectNames.h"
#include "support/SerialDriveLine.h"

namespace {

using namespace listtest;

TEST_F(ListTest, UserListBroadcastsOnTheSerialLine) {
  testsupport::SerialDriveLine line(100, drivesim::Framing::Rtu);
  ASSERT_TRUE(line.Open());
  drivesim::Drive& drive = line.drive();
  comm::CDriveLink& link = line.link();
  // The product's pause after each broadcast keeps the frames apart on the
  // line.
  comm::SerialTransactions serial(link);

  params::inverter::UserListPage page(&link);
  page.Open(Table());
  page.SetBroadcastWriter([&serial](int a, int b, int c, int d) { return serial.SerialBroadcastWrite(a, b, c, d); });
  page.SetCell(0, 1, QStringLiteral("F113"));
  page.SetCell(0, 2, QStringLiteral("12.34"));
  page.SetChecked(0, true);
  page.SetCell(1, 1, QStringLiteral("0112"));
  page.SetCell(1, 2, QStringLiteral("0.6"));
  page.SetChecked(1, true);
  g_BroadcastMode = 1;
  auto t = page.PrepareDownload(Facts());
  ASSERT_TRUE(t);
  std::vector<int> reported;
  page.Run(*t, [&reported](const params::inverter::UserRowResult& r) { reported.push_back(r.row); });
  EXPECT_EQ(Texts(), QStringList{U("参数下载完成!")});
  EXPECT_TRUE(reported.empty()) << "no row is coloured";
  // A read behind the broadcasts on the same line: the drive has taken them.
  comm::RegisterOps ops(link);
  const comm::OpResult r = ops.ReadRegisters(0x01, 0x0D, 1);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.Value(0), 1234);
  EXPECT_EQ(drive.Register(0x010D), 1234);
  EXPECT_EQ(drive.Register(0x010C), 60);
  g_BroadcastMode = 0;
  link.Close();
}

}  // namespace
