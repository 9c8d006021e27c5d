// The triggered capture against simulated drives on a pseudo-terminal paced
// at 57600 baud, through the serial link: the configuration, the arm and the
// ready poll as register operations, the readout as serial scope
// transactions (RTU reads of 95 registers, the inverter's vendor blocks,
// ASCII reads of 40), and the capture in the store equal to the drive's
// capture memory decoded, point by point.
#include "scope/page/CaptureRun.h"

#include "comm/CommSettings.h"
#include "comm/RegisterOps.h"
#include "comm/SerialLink.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "drivesim/Drive.h"
#include "drivesim/PtyServer.h"
#include "platform/MessageService.h"
#include "project/ProjectNames.h"
#include "scope/core/ScopeView.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

using namespace scope;

constexpr int kLongMs = 30000;

class CaptureSerial : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  std::unique_ptr<drivesim::Drive> drive;
  std::unique_ptr<drivesim::PtyServer> server;
  comm::CDriveLink link;

  void SetUp() override { comm::SetPauseFunction([](int) {}); }
  void TearDown() override {
    link.Close();
    comm::SetPauseFunction(nullptr);
  }

  void Line(int model, drivesim::Framing framing) {
    link.Close();
    server.reset();
    g_LanguageType = 0;
    g_DeviceModelCode = static_cast<uint16_t>(model);
    g_ConnectedModelCode = static_cast<uint16_t>(model);
    g_ProductLine = model >= 100 ? 1 : 0;
    g_DriveConnected = 1;
    g_ProtocolMode = framing == drivesim::Framing::Rtu ? 1 : 0;
    g_BaudRate = 57600;
    g_ParityIndex = 0;
    g_DataBits = 8;
    g_StopBits = 1;
    g_StationAddress = 1;
    drive = drivesim::MakeDrive(model, 1);
    drivesim::LineSettings s;
    s.framing = framing;
    s.baud = 57600;
    s.pace = true;
    server = std::make_unique<drivesim::PtyServer>(*drive, s);
    std::string error;
    ASSERT_TRUE(server->Open(&error)) << error;
    server->Start();
    g_ComPortName.set(QString::fromStdString(server->slavePath()));
    ASSERT_TRUE(link.Open()) << link.LastError().toStdString();
    // Replies that must come get long waits: a busy machine cannot turn
    // them into time-outs.
    link.SetReplyWaitAdjust([](comm::ReplyWait w) {
      w.firstByteMs = kLongMs;
      w.totalMs = 2 * kLongMs;
      w.gapMs = kLongMs;
      return w;
    });
  }
};

TEST_F(CaptureSerial, DrawnCaptureEqualsTheDriveMemoryDecoded) {
  struct Case {
    const char* what;
    int model;
    drivesim::Framing framing;
    std::array<uint32_t, 4> objects;
    std::array<bool, 4> shown;
  } cases[] = {
      {"servo RTU, channels 1 and 3", 0, drivesim::Framing::Rtu, {0, 3, 5, 1}, {true, false, true, false}},
      {"inverter RTU, channel 2: vendor blocks 11..20", 100, drivesim::Framing::Rtu, {0, 1, 11, 2},
       {false, true, false, false}},
      {"servo ASCII, channel 2", 1, drivesim::Framing::Ascii, {0, 6, 5, 1}, {false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Line(c.model, c.framing);
    SampleStore store(3000);
    CaptureRun run(store);
    DriveLinkScopeSerial serial(link);
    CaptureRunPlan plan;
    plan.model = static_cast<uint16_t>(c.model);
    plan.family = FamilyOfModel(c.model);
    plan.productLine = g_ProductLine.load();
    plan.kind = CaptureKind::Single;
    plan.shown = c.shown;
    plan.protocol = g_ProtocolMode.load();
    plan.trigger.objects = c.objects;
    plan.trigger.sampleTime = 5;
    plan.trigger.triggerMode = 0;  // at once
    plan.layout = SweepLayout{kCapturePoints, kPlotLeft, kPlotRight};
    store.Reset({}, kPlotLeft);
    CaptureRunEnd end = CaptureRunEnd::NotStarted;
    ASSERT_TRUE(run.Start(plan, link, serial, {}, [&](CaptureRunEnd e) { end = e; }));
    run.Join();
    ASSERT_EQ(end, CaptureRunEnd::Finished) << messages.texts().join(' ').toStdString();
    ASSERT_EQ(store.Count(), kCapturePoints - 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();

    for (int k = 0; k < 4; ++k) {
      const auto values = store.Values(k);
      for (int i = 0; i < kCapturePoints; ++i) {
        const uint16_t word = drive->Register(static_cast<uint16_t>(11000 + 1000 * k + i));
        const float want = c.shown[static_cast<std::size_t>(k)]
                               ? DecodeWord(plan.family, static_cast<int>(c.objects[static_cast<std::size_t>(k)]),
                                            word, plan.decode)
                               : 0.0f;
        ASSERT_FLOAT_EQ(values[static_cast<std::size_t>(i)], want) << "channel " << k + 1 << " point " << i;
        ASSERT_EQ(run.LastWords()[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                  c.shown[static_cast<std::size_t>(k)] ? word : 0)
            << "channel " << k + 1 << " point " << i;
      }
    }
    // The drive's capture memory is not all one value: the comparison saw a
    // waveform.
    const std::size_t k = c.shown[0] ? 0 : 1;
    const auto values = store.Values(static_cast<int>(k));
    EXPECT_NE(*std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    // A single servo capture ends with the capture switched off.
    if (c.model < 100) {
      EXPECT_EQ(drive->Register(0x005E), 0);
    }
  }
}

}  // namespace
