// Servo pages over the serial link: a simulated servo on a pseudo-terminal
// is the drive, the serial link the active register link, once in RTU and
// once in ASCII framing. The overtravel download reaches the drive's
// registers and its upload shows them again.
#include "PageTestSupport.h"

#include "comm/CommSettings.h"
#include "comm/SerialLink.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "pages/servo/ServoPages.h"
#include "project/ProjectStore.h"

#include <string>

namespace {

using pages::Outcome;

constexpr int kSerialLongMs = 30000;

class ServoSerialPageTest : public pagetest::PageTest,
                            public ::testing::WithParamInterface<drivesim::Framing> {};

TEST_P(ServoSerialPageTest, OvertravelDownloadAndUploadOnTheLine) {
  project::ProjectValues v = project::CaptureProject();
  project::ApplyProjectDefaults(v);
  v.productLine = 0;
  v.modelCode = 0;
  project::ApplyModelPreset(v, devmodel::PresetForModel(0, false));
  project::CommitProject(v);
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_ConnectedModelCode = 0;

  const bool ascii = GetParam() == drivesim::Framing::Ascii;
  auto drive = drivesim::MakeDrive(0, 1);
  drivesim::LineSettings settings;
  settings.framing = GetParam();
  settings.baud = 115200;
  drivesim::PtyServer server(*drive, settings);
  std::string error;
  ASSERT_TRUE(server.Open(&error)) << error;
  server.Start();
  g_BaudRate = 115200;
  g_StationAddress = 1;
  g_ProtocolMode = ascii ? 0 : 1;
  g_ComPortName.set(QString::fromStdString(server.slavePath()));
  comm::CDriveLink link;
  // Replies that must come get long waits on a busy machine.
  link.SetReplyWaitAdjust([](comm::ReplyWait w) {
    w.firstByteMs = kSerialLongMs;
    w.totalMs = 2 * kSerialLongMs;
    return w;
  });
  ASSERT_TRUE(link.Open()) << link.LastError().toStdString();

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
  EXPECT_EQ(drive->Register(0x008C), 0x1170);
  EXPECT_EQ(drive->Register(0x008D), 0x0001);
  EXPECT_EQ(drive->Register(0x008F), 123456789 & 0xFFFF);
  EXPECT_EQ(drive->Register(0x0090), 123456789 >> 16);
  EXPECT_EQ(drive->Register(0x00CF), 250);
  EXPECT_EQ(drive->Register(0x0347), 2);

  // Changed on the drive, the upload shows it.
  drive->SetRegister(0x008C, 0x0002);
  drive->SetRegister(0x008D, 0x0003);
  recorder_->Clear();
  EXPECT_EQ(page.Upload(pagetest::Facts()), Outcome::Done);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(page.Text(2003), "196610");
  EXPECT_EQ(page.Text(2005), "123456789");
  link.Close();
  server.Stop();
}

INSTANTIATE_TEST_SUITE_P(Framings, ServoSerialPageTest,
                         ::testing::Values(drivesim::Framing::Rtu, drivesim::Framing::Ascii));

}  // namespace
