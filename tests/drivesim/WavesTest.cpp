// The oscilloscope stream's wave generators: the shapes and their limits,
// the command text, the drive's clock that never stands still, and the
// stream words of each family following the generators and the servo's
// speed precision.
#include "drivesim/Waves.h"

#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace drivesim;
using dstest::Make;
using dstest::ReadMany;
using dstest::Write;

TEST(Waves, ShapesAndLimits) {
  struct Case {
    WaveSpec w;
    double t;
    int32_t value;
  } cases[] = {
      {{WaveShape::Sine, 1000, 0, 400}, 0, 0},
      {{WaveShape::Sine, 1000, 0, 400}, 100, 1000},
      {{WaveShape::Sine, 1000, 50, 400}, 300, -950},
      {{WaveShape::Sine, 1000, 0, 400}, 500, 1000},  // one period later
      {{WaveShape::Square, 300, 10, 100}, 0, 310},
      {{WaveShape::Square, 300, 10, 100}, 49.9, 310},
      {{WaveShape::Square, 300, 10, 100}, 50, -290},
      {{WaveShape::Ramp, 1000, 0, 200}, 0, -1000},
      {{WaveShape::Ramp, 1000, 0, 200}, 100, 0},
      {{WaveShape::Ramp, 1000, 0, 200}, 150, 500},
      {{WaveShape::Constant, 999, 32000, 100}, 7, 32000},
      {{WaveShape::Constant, 0, 32768, 100}, 7, 32768},
      {{WaveShape::Constant, 0, 70000, 100}, 7, 65535},
      {{WaveShape::Constant, 0, -40000, 100}, 7, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(WaveValue(c.w, c.t), c.value) << WaveShapeName(c.w.shape) << " " << c.t;
  EXPECT_EQ(WaveWord({WaveShape::Constant, 0, 32768, 100}, 0), 0x8000);
  EXPECT_EQ(WaveWord({WaveShape::Constant, 0, -1, 100}, 0), 0xFFFF);
  EXPECT_EQ(WaveWord({WaveShape::Constant, 0, 32000, 100}, 0), 32000);
  // A period so short that the time over it overflows gives a defined
  // value (the start of a period), not a NaN cast to an integer.
  EXPECT_EQ(WaveValue({WaveShape::Sine, 1000, 7, 1e-320}, 1e10), 7);
  EXPECT_EQ(WaveValue({WaveShape::Ramp, 1000, 7, 1e-320}, 1e10), -993);
}

TEST(Waves, CommandText) {
  const auto w = ParseWaveSpec("square 1200 -50 400");
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(*w, (WaveSpec{WaveShape::Square, 1200, -50, 400}));
  for (const char* bad : {"", "square", "triangle 1 2 3", "sine 1 2", "sine 1 2 0", "sine 1 2 -5", "sine a 2 3",
                          "sine 1 2 3 4", "sine nan 0 10", "sine 1 2 0.5", "sine 1 2 1e-320"})
    EXPECT_FALSE(ParseWaveSpec(bad).has_value()) << bad;
}

TEST(Waves, TheClockNeverStandsStill) {
  WaveClock clock;
  double now = 100;
  clock.SetSource([&now] { return now; });
  EXPECT_EQ(clock.NextSampleMs(), 100);
  EXPECT_EQ(clock.NextSampleMs(), 101) << "a sample at least 1 ms after the last";
  now = 130;
  EXPECT_EQ(clock.NextSampleMs(), 130);
}

// The servo's stream words on the drive's clock: each channel the wave of
// its object, a speed object in 0.1 rpm while 0x005A is 0 and in 1 rpm
// while it is 1, a channel's own generator instead when one is set.
TEST(Waves, ServoStreamFollowsTheClockAndTheGenerators) {
  auto d = Make(0);
  double now = 0;
  d->SetWaveClock([&now] { return now; });
  ASSERT_EQ(Write(*d, 0x0051, 1), 0);  // object 0
  ASSERT_EQ(Write(*d, 0x0052, 4), 0);  // object 3, a speed
  ASSERT_EQ(Write(*d, 0x0053, 6), 0);  // object 5
  ASSERT_EQ(Write(*d, 0x0054, 5), 0);  // object 4, a speed
  ASSERT_EQ(Write(*d, 0x005A, 0), 0);
  ASSERT_EQ(Write(*d, 0x005E, 3), 0);
  for (int n = 1; n <= 30; ++n) {
    now = 20.0 * n;
    const std::vector<uint16_t> w = ReadMany(*d, 0x2AF8, 4);
    EXPECT_EQ(w[0], static_cast<uint16_t>(WaveValue(ObjectWave(0, 0), now)));
    EXPECT_EQ(w[1], static_cast<uint16_t>(10 * WaveValue(ObjectWave(3, 1), now)));
    EXPECT_EQ(w[2], static_cast<uint16_t>(WaveValue(ObjectWave(5, 2), now)));
    EXPECT_EQ(w[3], static_cast<uint16_t>(10 * WaveValue(ObjectWave(4, 3), now)));
  }
  ASSERT_EQ(Write(*d, 0x005A, 1), 0);
  now = 1234;
  EXPECT_EQ(ReadMany(*d, 0x2AF8, 4)[1], static_cast<uint16_t>(WaveValue(ObjectWave(3, 1), now)));
  d->SetStreamWave(2, WaveSpec{WaveShape::Constant, 0, 32768, 100});
  d->SetStreamWave(3, WaveSpec{WaveShape::Square, 32000, 0, 100});
  now = 2000;
  std::vector<uint16_t> w = ReadMany(*d, 0x2AF8, 4);
  EXPECT_EQ(w[1], 0x8000);
  EXPECT_EQ(w[2], 32000);
  now = 2060;
  EXPECT_EQ(ReadMany(*d, 0x2AF8, 4)[2], static_cast<uint16_t>(-32000));
  d->SetStreamWave(2, std::nullopt);
  now = 2100;
  EXPECT_EQ(ReadMany(*d, 0x2AF8, 4)[1], static_cast<uint16_t>(WaveValue(ObjectWave(3, 1), now)));
}

TEST(Waves, InverterStreamFollowsItsGenerators) {
  auto d = Make(106);
  double now = 0;
  d->SetWaveClock([&now] { return now; });
  ASSERT_EQ(dstest::WriteBlock(*d, 0x2100, {2, 1, 50, 4, 5, 6, 7, 0, 0, 0}), 0);
  d->SetStreamWave(4, WaveSpec{WaveShape::Ramp, 1000, 0, 1000});
  for (int n = 1; n <= 5; ++n) {
    now = 100.0 * n;
    const std::vector<uint16_t> w = ReadMany(*d, 0x1300, 4);
    EXPECT_EQ(w[0], static_cast<uint16_t>(WaveValue(ObjectWave(4, 0), now)));
    EXPECT_EQ(w[3], static_cast<uint16_t>(WaveValue(WaveSpec{WaveShape::Ramp, 1000, 0, 1000}, now)));
  }
}

// Model 200: the short frame moves pressures and speeds; the long frame
// also the bus voltage, the pump speed and the 32-bit current.
TEST(Waves, Model200LongFrameObjectsMove) {
  auto d = Make(200);
  double now = 0;
  d->SetWaveClock([&now] { return now; });
  std::set<std::vector<uint16_t>> longObjects;
  for (int n = 1; n <= 12; ++n) {
    now = 35.0 * n;
    const std::vector<uint16_t> all = ReadMany(*d, 0x1000, 36);
    longObjects.insert({all[0x04], all[0x17], all[0x1A], all[0x1B]});
    EXPECT_EQ(all[0x20], static_cast<uint16_t>(WaveValue(WaveSpec{WaveShape::Sine, 100, 500, 900}, now)));
  }
  EXPECT_GT(longObjects.size(), 10u);
  const uint16_t voltage = ReadMany(*d, 0x1000, 36)[0x04];
  now += 100;
  ReadMany(*d, 0x1020, 4);
  EXPECT_EQ(ReadMany(*d, 0x1004, 1)[0], voltage) << "the short frame leaves the long frame's objects";
  d->SetStreamWave(1, WaveSpec{WaveShape::Constant, 0, 777, 100});
  EXPECT_EQ(ReadMany(*d, 0x1020, 4)[0], 777);
}

}  // namespace
