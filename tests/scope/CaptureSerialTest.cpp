// The triggered capture against simulated drives on a pseudo-terminal paced
// at 57600 baud, through the serial link: the configuration, the arm and the
// ready poll as register operations, the readout as serial scope
// transactions (RTU reads of 95 registers, the inverter's vendor blocks,
// ASCII reads of 40), and the capture in the store equal to the drive's
// capture memory decoded, point by point. A triggered capture has its
// trigger sample at the pre-trigger point 100: the trigger channel's wave
// crosses the trigger value between points 99 and 100.
#include "scope/model/CaptureRun.h"

#include "comm/RegisterOps.h"
#include "core/DeviceModels.h"
#include "platform/MessageService.h"
#include "scope/core/ScopeView.h"
#include "support/scoperun/PacedDriveLine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <string>

namespace {

using namespace scope;

constexpr int kLongMs = 30000;

class CaptureSerial : public ::testing::Test {
 protected:
  msg::MessageRecorder messages;
  testsupport::PacedDriveLine line;
  comm::CDriveLink& link = line.link;

  void SetUp() override { comm::SetPauseFunction([](int) {}); }
  void TearDown() override {
    line.Close();
    comm::SetPauseFunction(nullptr);
  }

  void Line(int model, drivesim::Framing framing, const std::function<void(drivesim::Drive&)>& prepare) {
    const std::string error = line.Open(model, framing, prepare);
    ASSERT_EQ(error, "");
    line.LongReplyWaits(kLongMs);
  }
};

TEST_F(CaptureSerial, DrawnCaptureEqualsTheDriveMemoryDecoded) {
  struct Case {
    const char* what;
    int model;
    drivesim::Framing framing;
    std::array<uint32_t, 4> objects;
    std::array<bool, 4> shown;
    uint8_t mode;           // 0 at once, 1 rising, 2 falling
    int triggerChannel;     // 1..4: its object triggers, its wave is a sine of +-1000 words
    int16_t value;          // the trigger value in words
    double periodMs;        // of the sine: about 200 sample times
  } cases[] = {
      {"servo RTU, channels 1 and 3, rising", 0, drivesim::Framing::Rtu, {0, 3, 5, 1}, {true, false, true, false}, 1,
       1, 300, 100.0},
      {"inverter RTU, channel 2: vendor blocks 11..20, falling", 100, drivesim::Framing::Rtu, {0, 1, 11, 2},
       {false, true, false, false}, 2, 2, -200, 10.0},
      {"inverter 106 ASCII, channels 1 and 4, rising", 106, drivesim::Framing::Ascii, {0, 1, 11, 3},
       {true, false, false, true}, 1, 1, 400, 10.0},
      {"servo ASCII, channel 2, at once", 1, drivesim::Framing::Ascii, {0, 6, 5, 1}, {false, true, false, false}, 0, 2,
       0, 100.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto tc = static_cast<std::size_t>(c.triggerChannel - 1);
    ASSERT_NO_FATAL_FAILURE(Line(c.model, c.framing, [&](drivesim::Drive& d) {
      d.SetStreamWave(static_cast<unsigned>(c.triggerChannel),
                      drivesim::WaveSpec{drivesim::WaveShape::Sine, 1000.0, 0.0, c.periodMs});
    }));
    drivesim::Drive* drive = line.drive.get();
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
    plan.trigger.triggerMode = c.mode;
    plan.trigger.triggerObject = static_cast<uint8_t>(c.objects[tc]);
    plan.trigger.triggerValue = c.value;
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
    if (c.mode != 0) {
      // The trigger sample is point 100: the wave crossed the value, as
      // decoded, between points 99 and 100 in the trigger's direction.
      const float level = DecodeWord(plan.family, static_cast<int>(c.objects[tc]), static_cast<uint16_t>(c.value),
                                     plan.decode);
      const auto v = store.Values(c.triggerChannel - 1);
      if (c.mode == 1) {
        EXPECT_LT(v[99], level);
        EXPECT_GE(v[100], level);
      } else {
        EXPECT_GT(v[99], level);
        EXPECT_LE(v[100], level);
      }
    }
    // A single servo capture ends with the capture switched off.
    if (c.model < 100) {
      EXPECT_EQ(drive->Register(0x005E), 0);
    }
  }
}

}  // namespace
