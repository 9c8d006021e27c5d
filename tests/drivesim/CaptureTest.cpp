// Triggered capture of the simulated drives: sample time, channel and
// trigger objects, trigger modes and value, the trigger at the pre-trigger
// point, completion on the drive's clock, the ready value until re-armed,
// the readouts, stops, and faults aimed at capture requests.
#include "DriveTestSupport.h"
#include "drivesim/Commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace dstest;
using drivesim::CaptureRequest;
using drivesim::CaptureState;
using drivesim::kCapturePoints;
using drivesim::kCapturePreTrigger;
using drivesim::WaveShape;
using drivesim::WaveSpec;

// A drive on a clock the test moves.
struct Rig {
  // Once the lambda is installed, the drive's time is whatever `now` holds, so nothing advances
  // until a test assigns it. The lambda captures `this`, which ties the drive to this one Rig
  // object and its address.
  explicit Rig(int model) : model(model), d(Make(model)) {
    d->SetWaveClock([this] { return now; });
  }
  // The unique_ptr already rules out copying, but this declaration also suppresses the implicit
  // move. A moved Rig would leave the drive's clock reading `now` in the old object.
  Rig(const Rig&) = delete;
  // Model numbers below 100 select the servo register map here, as with 0, 1 and 2. The tests use
  // 100 and 106 for inverters.
  bool servo() const { return model < 100; }
  int model;
  // Milliseconds; sample periods are kept in µs and divided by 1000.0 before they are added to it.
  // It is declared before `d`, so the drive is destroyed first and its clock never outlives the
  // value it reads.
  double now = 0;
  std::unique_ptr<drivesim::Drive> d;
};

// What the program sends: objects 0-based, the sample time in the family's
// unit (servo 100 µs, inverter 10 µs), trigger object, value and mode.
struct Config {
  std::array<unsigned, 4> objects{};
  // The same number means different times: 10 is 1 ms on a servo but 100 µs on an inverter.
  unsigned time = 10;
  // An object number like those in `objects`, not a channel number. It may name an object that no
  // channel shows.
  unsigned trigger = 0;
  int16_t value = 0;
  // 0 triggers at once on arming, 1 on a rising crossing of `value`, 2 on a falling one, 3 on
  // either. With an unknown mode such as 7 the capture keeps waiting.
  unsigned mode = 0;
};

// Configuration and arming as the program writes them.
void Configure(Rig& r, const Config& s) {
  // Registers are unsigned, so a negative trigger value travels as its two's complement: -300
  // becomes 0xFED4.
  const auto value = static_cast<uint16_t>(s.value);
  if (r.servo()) {
    // Writing 0 to this register ends a capture, so it is set to 1 before the setup block. A
    // failed ASSERT here returns from Configure only; the calling test carries on.
    ASSERT_EQ(Write(*r.d, 0x005E, 1), 0);
    // Nine registers, 0x0051 to 0x0059: four objects, a 0, the sample time at 0x0056, the trigger
    // object, the value and the mode. The servo counts objects from 1, hence the + 1 on the
    // channels and on the trigger alike; shifting only one of them would trigger on a neighbouring
    // object.
    ASSERT_EQ(WriteBlock(*r.d, 0x0051,
                         {uint16_t(s.objects[0] + 1), uint16_t(s.objects[1] + 1), uint16_t(s.objects[2] + 1),
                          uint16_t(s.objects[3] + 1), 0, uint16_t(s.time), uint16_t(s.trigger + 1), value,
                          uint16_t(s.mode)}),
              0);
  } else {
    ASSERT_EQ(Write(*r.d, 0x2100, 2), 0);
    // Eight registers, 0x2102 to 0x2109, stopping just short of 0x210A, which arms. Objects go out
    // 0-based here. The time is converted to µs, so 125 is sent as 1250; above 6553 the product
    // would no longer fit the 16-bit register.
    ASSERT_EQ(WriteBlock(*r.d, 0x2102,
                         {uint16_t(s.time * 10), uint16_t(s.objects[0]), uint16_t(s.objects[1]), uint16_t(s.objects[2]),
                          uint16_t(s.objects[3]), uint16_t(s.trigger), value, uint16_t(s.mode)}),
              0);
  }
}

// The families use opposite values: 0 arms a servo, while 1 arms an inverter. The result is the
// write's code, 0 when accepted, so callers can assert on it. Set `now` first, because the samples
// are counted from the clock at this write.
uint8_t Arm(Rig& r) { return r.servo() ? Write(*r.d, 0x005D, 0) : Write(*r.d, 0x210A, 1); }

// The ready poll: servo 0x005D reads 1, inverter 0x210A reads 0 (low byte).
bool Ready(Rig& r) {
  // True does not prove that a capture completed. A servo stopped by 0x005D := 1 and a stopped
  // inverter give the same reading, so tests of stops check Capture().state and the completed
  // count as well.
  return r.servo() ? Read(*r.d, 0x005D) == 1 : (Read(*r.d, 0x210A) & 0xFF) == 0;
}

// A sample time of 0 counts as the family's smallest: 100 µs on a servo,
// 1 µs on an inverter (whose register holds µs).
uint32_t PeriodUs(const Rig& r, unsigned time) { return r.servo() ? 100u * std::max(1u, time) : std::max(1u, 10u * time); }

// Channel 1..4 as the program reads it on RTU: a servo in 11 reads of 95
// registers (50 taken of the last), an inverter in 10 blocks of the maker's
// function.
std::vector<uint16_t> ReadChannel(Rig& r, unsigned ch) {
  // An empty or short result means a failed read, so callers check for kCapturePoints before
  // indexing.
  std::vector<uint16_t> out;
  if (r.servo()) {
    for (unsigned j = 0; j < 11; ++j) {
      // Channels lie 1000 registers apart from 11000. The last read starts at offset 950 and runs
      // 45 registers beyond the channel; for channel 4 it covers 14950 to 15044, past the end of
      // the capture memory, and the drive must still answer it in full.
      const auto part = ReadMany(*r.d, static_cast<uint16_t>(11000 + 1000 * (ch - 1) + 95 * j), 95);
      if (part.size() != 95u) return {};
      // Ten full reads and 50 registers of the eleventh make 10 * 95 + 50 = 1000 points. Taking
      // the whole last read would append 45 words that are not this channel's.
      out.insert(out.end(), part.begin(), part.begin() + (j < 10 ? 95 : 50));
    }
    return out;
  }
  for (unsigned j = 0; j < 10; ++j) {
    // Blocks are numbered from 1 across all channels, ten to a channel: channel 2 with j = 3 gives
    // block 14, its points 300 to 399.
    const unsigned n = 10 * (ch - 1) + j + 1;
    // A good reply is 5 header bytes and 200 data bytes. An exception reply is far shorter and is
    // caught by the size test before byte 1 is looked at. ADD_FAILURE is used because the fatal
    // ASSERT macros cannot return from a function that has a result.
    const auto reply = Exchange(*r.d, Bytes({1, 0x47, 0x25, 0x10, 0, int(n)}));
    if (!reply || reply->size() != 205u || (*reply)[1] != 0x47) {
      ADD_FAILURE() << "block " << n;
      return {};
    }
    // Each point is two bytes, high byte first, starting after the header: point 0 is in bytes 5
    // and 6, point 99 in bytes 203 and 204.
    for (unsigned i = 0; i < 100; ++i)
      out.push_back(static_cast<uint16_t>((*reply)[5 + 2 * i] << 8 | (*reply)[6 + 2 * i]));
  }
  return out;
}

// --- the expected capture, from the generators ---

// The word channel `ch` (0..3) shows at `t`: its own generator, or its
// object's wave.
uint16_t Expected(const std::array<std::optional<WaveSpec>, 4>& gens, const Config& s, unsigned ch, double t) {
  // `gens` is indexed from 0 while SetStreamWave counts channels from 1, so gens[0] mirrors
  // generator 1. A test must set both alike or the expectation describes another wave.
  return gens[ch] ? drivesim::WaveWord(*gens[ch], t) : drivesim::WaveWord(drivesim::ObjectWave(s.objects[ch], ch), t);
}

// The trigger watches what the channel shows, including that channel's own generator, and not the
// bare object wave. The cast to signed matters: as a raw word -300 would compare as 65236.
int16_t TriggerSample(const std::array<std::optional<WaveSpec>, 4>& gens, const Config& s, double t) {
  // Ascending order decides between duplicates: with objects {0, 7, 1, 7} and trigger 7, the
  // second channel is the source and the fourth is ignored.
  for (unsigned ch = 0; ch < 4; ++ch)
    if (s.objects[ch] == s.trigger) return static_cast<int16_t>(Expected(gens, s, ch, t));
  // No channel shows the object, so no generator applies and its plain wave is taken, with 0 as
  // the channel argument.
  return static_cast<int16_t>(drivesim::WaveWord(drivesim::ObjectWave(s.trigger, 0), t));
}

// Strict on the old sample and inclusive on the new one, so reaching the value counts once. For a
// value of 500, 499 then 500 is a rising crossing, but 500 then 501 is not, nor is resting at 500.
// Modes other than 1 to 3 give false.
bool Crossed(unsigned mode, int value, int before, int after) {
  const bool up = before < value && after >= value;
  const bool down = before > value && after <= value;
  return (mode == 1 && up) || (mode == 2 && down) || (mode == 3 && (up || down));
}

// The index (from the arming) of the first sample at or after a crossing,
// counted once the pre-trigger points are there.
std::optional<uint64_t> FirstTrigger(const std::array<std::optional<WaveSpec>, 4>& gens, const Config& s, double t0,
                                     uint32_t periodUs) {
  // Sample 0 serves only as the first "before" value; it cannot trigger by itself, even if it
  // already lies beyond the trigger value.
  int previous = TriggerSample(gens, s, t0);
  // The bound ends the search for a wave that does not cross. Each time is computed from the index
  // instead of being summed up, so rounding errors do not accumulate over many samples.
  for (uint64_t i = 1; i < 2000000; ++i) {
    const int v = TriggerSample(gens, s, t0 + static_cast<double>(i) * periodUs / 1000.0);
    // A crossing before index kCapturePreTrigger is passed over, but `previous` still moves on, so
    // the next crossing is judged against its direct neighbour. The condition also guarantees that
    // a caller can subtract kCapturePreTrigger from the result without wrapping below zero.
    if (i >= kCapturePreTrigger && Crossed(s.mode, s.value, previous, v)) return i;
    previous = v;
  }
  return std::nullopt;
}

// --- tests ---

TEST(CaptureTiming, ImmediateCaptureSamplesEverySampleTimeFromTheArming) {
  struct Case {
    int model;
    unsigned time;   // family unit
    unsigned speed;
    double doneMs;   // after the arming
  };
  // doneMs is 1000 sample periods divided by the speed. Servo time 3 is 300 µs, giving 300 ms;
  // inverter time 125 is 1250 µs, giving 1250 ms, or 125 ms at speed 10. The two rows with time 0
  // pin the smallest periods, 100 µs and 1 µs.
  const Case cases[] = {
      {0, 10, 1, 1000.0}, {0, 3, 1, 300.0},   {2, 3200, 1, 320000.0}, {0, 10, 4, 250.0},
      {100, 125, 1, 1250.0}, {106, 3200, 1, 32000.0}, {100, 125, 10, 125.0},
      {0, 0, 1, 100.0},   {100, 0, 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " time " << c.time << " speed " << c.speed);
    Rig r(c.model);
    std::array<std::optional<WaveSpec>, 4> gens;
    gens[0] = WaveSpec{WaveShape::Ramp, 1000, 0, 97.0};
    r.d->SetStreamWave(1, gens[0]);
    r.d->SetCaptureSpeed(c.speed);
    // The value is out of reach: an immediate capture does not look at it.
    const Config s{{7, 1, 2, 5}, c.time, 1, 32000, 0};
    Configure(r, s);
    const double t0 = 1234.5;
    // The clock is moved before arming, and t0 is not zero, so points counted from clock zero
    // instead of from the arming would not match.
    r.now = t0;
    ASSERT_EQ(Arm(r), 0);
    // Point 999 is taken 999 periods after the arming, but ready comes only after 1000. The 0.01
    // ms margin tests that edge from below.
    r.now = t0 + c.doneMs - 0.01;
    EXPECT_FALSE(Ready(r)) << "before the last sample time";
    EXPECT_EQ(r.d->Capture().state, CaptureState::Triggered);
    r.now = t0 + c.doneMs;
    EXPECT_TRUE(Ready(r)) << "1000 sample times after the arming";
    // Jumping far ahead after two polls shows that neither reading the register nor elapsed time
    // clears the ready value.
    r.now += 1e6;
    EXPECT_TRUE(Ready(r)) << "ready stays until re-armed";
    EXPECT_EQ(r.d->Capture().state, CaptureState::Ready);
    const uint32_t periodUs = PeriodUs(r, c.time);
    for (unsigned ch = 1; ch <= 4; ++ch) {
      const auto points = ReadChannel(r, ch);
      ASSERT_EQ(points.size(), kCapturePoints);
      unsigned wrong = 0;
      // The speed is left out of the expected times on purpose: it shortens the wait, not the
      // spacing of the samples. At speed 4 the servo is ready after 250 ms, yet point 999 is the
      // wave at t0 + 999 ms. Mismatches are counted so that a wrong channel gives one failure and
      // not a thousand.
      for (unsigned i = 0; i < kCapturePoints; ++i)
        if (points[i] != Expected(gens, s, ch - 1, t0 + static_cast<double>(i) * periodUs / 1000.0)) ++wrong;
      EXPECT_EQ(wrong, 0u) << "channel " << ch << ": point i sampled at arming + i sample times";
    }
  }
}

TEST(CaptureTiming, ASpeedChangeKeepsTheTimeAlreadyRun) {
  Rig r(0);
  Configure(r, Config{{0, 1, 2, 3}, 10, 0, 0, 0});
  ASSERT_EQ(Arm(r), 0);
  r.now = 400;  // 400 of the 1000 ms run
  EXPECT_FALSE(Ready(r));
  // The new speed applies only from here on: 400 ms are done and the remaining 600 take 600 / 4 =
  // 150 ms, so ready is due at 550. Applied to the whole run it would give 250 ms, already past.
  r.d->SetCaptureSpeed(4);
  r.now = 549.99;
  EXPECT_FALSE(Ready(r));
  r.now = 550;  // the other 600 ms at 4 times the speed
  EXPECT_TRUE(Ready(r));
}

TEST(CaptureTrigger, TheCrossingLandsAtThePreTriggerPoint) {
  const WaveSpec sine{WaveShape::Sine, 1000, 0, 37.0};
  const WaveSpec square{WaveShape::Square, 800, 100, 23.0};
  struct Case {
    const char* what;
    int model;
    Config setup;
    std::optional<WaveSpec> gen1;  // channel 1's own generator
    unsigned speed;
  };
  // In each setup the braces hold the four objects, then time, trigger object, value and mode.
  // Every wave must cross its value once the pre-trigger points exist, or the has_value() check
  // below fails.
  const Case cases[] = {
      // The trigger object on channel 1, which has a generator of its own.
      {"servo rising, ch1 sine", 0, {{4, 1, 2, 5}, 10, 4, 250, 1}, sine, 1},
      {"servo falling, ch1 sine", 0, {{4, 1, 2, 5}, 10, 4, 250, 2}, sine, 1},
      {"servo both, ch1 square", 1, {{4, 1, 2, 5}, 7, 4, -300, 3}, square, 1},
      {"inverter rising, ch1 sine", 100, {{9, 1, 2, 5}, 125, 9, -400, 1}, sine, 1},
      {"inverter falling, ch1 square", 100, {{9, 1, 2, 5}, 200, 9, 500, 2}, square, 1},
      {"inverter both, ch1 sine", 106, {{9, 1, 2, 5}, 125, 9, 0, 3}, sine, 8},
      // The trigger object on channel 3, its object's wave.
      {"servo rising, ch3 object", 0, {{0, 1, 6, 5}, 10, 6, 300, 1}, std::nullopt, 1},
      {"servo falling, ch3 object", 2, {{0, 1, 6, 5}, 25, 6, -500, 2}, std::nullopt, 1},
      {"inverter both, ch3 object", 100, {{0, 1, 12, 5}, 150, 12, 200, 3}, std::nullopt, 1},
      {"inverter rising, ch3 object", 100, {{0, 1, 12, 5}, 300, 12, 0, 1}, std::nullopt, 5},
      // The same object on channels 2 and 4: the first of them triggers.
      {"servo rising, object on ch2 and ch4", 0, {{0, 7, 1, 7}, 10, 7, 600, 1}, std::nullopt, 1},
      // The trigger object on no channel.
      {"servo rising, object not shown", 0, {{0, 1, 2, 5}, 10, 8, 700, 1}, std::nullopt, 1},
      {"inverter falling, object not shown", 100, {{0, 1, 2, 5}, 125, 11, -100, 2}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(c.model);
    std::array<std::optional<WaveSpec>, 4> gens;
    gens[0] = c.gen1;
    if (c.gen1) r.d->SetStreamWave(1, c.gen1);
    r.d->SetCaptureSpeed(c.speed);
    Configure(r, c.setup);
    const double t0 = 5000.25;
    r.now = t0;
    ASSERT_EQ(Arm(r), 0);
    const uint32_t periodUs = PeriodUs(r, c.setup.time);
    // The expected trigger is worked out from the generators alone, before the drive is polled, so
    // it is independent of the drive's own search.
    const auto k = FirstTrigger(gens, c.setup, t0, periodUs);
    ASSERT_TRUE(k.has_value()) << "the case's wave crosses its value";
    // The window opens kCapturePreTrigger samples before the trigger, and that one start index
    // applies to all four channels.
    const uint64_t first = *k - kCapturePreTrigger;
    // A trigger at sample 250 with a 1 ms period makes `first` 150, so the capture is complete 150
    // + 1000 = 1150 ms after the arming, or after 230 ms at speed 5. Dividing the whole span is
    // right only because the speed stays the same from arming to completion.
    const double doneMs = t0 + static_cast<double>(first + kCapturePoints) * periodUs / 1000.0 / c.speed;
    r.now = doneMs - 0.01;
    EXPECT_FALSE(Ready(r)) << "the last point is not sampled yet";
    r.now = doneMs;
    ASSERT_TRUE(Ready(r)) << "complete at the last point's sample time";
    std::array<std::vector<uint16_t>, 4> points;
    for (unsigned ch = 1; ch <= 4; ++ch) {
      points[ch - 1] = ReadChannel(r, ch);
      ASSERT_EQ(points[ch - 1].size(), kCapturePoints);
      unsigned wrong = 0;
      for (unsigned j = 0; j < kCapturePoints; ++j)
        if (points[ch - 1][j] != Expected(gens, c.setup, ch - 1, t0 + static_cast<double>(first + j) * periodUs / 1000.0))
          ++wrong;
      EXPECT_EQ(wrong, 0u) << "channel " << ch << ": the window around the trigger";
    }
    // A second check that uses only the points read back: samples 99 and 100 of the triggering
    // channel must straddle the value. When no channel shows the trigger object, nothing is
    // compared here.
    for (unsigned ch = 0; ch < 4; ++ch) {
      if (c.setup.objects[ch] != c.setup.trigger) continue;
      const int before = static_cast<int16_t>(points[ch][kCapturePreTrigger - 1]);
      const int at = static_cast<int16_t>(points[ch][kCapturePreTrigger]);
      EXPECT_TRUE(Crossed(c.setup.mode, c.setup.value, before, at))
          << "channel " << ch + 1 << ": " << before << " then " << at << " around " << c.setup.value;
      break;  // the first channel showing the object triggers
    }
  }
}

TEST(CaptureTrigger, NoCompletionWithoutACrossing) {
  struct Case {
    const char* what;
    Config setup;
    WaveSpec gen1;
  };
  // The near misses matter: a constant 499 is one short of 500, and a constant 900 has no sample
  // below the value to rise from. The square wave crosses 0 all the time, so only its unknown mode
  // 7 keeps it from triggering.
  const Case cases[] = {
      {"rising, stays below", {{3, 1, 2, 5}, 100, 3, 500, 1}, {WaveShape::Constant, 0, 499, 100}},
      {"rising, starts and stays above", {{3, 1, 2, 5}, 100, 3, 500, 1}, {WaveShape::Constant, 0, 900, 100}},
      {"falling, a ramp falls past the value only outside it",
       {{3, 1, 2, 5}, 100, 3, -2000, 2},
       {WaveShape::Ramp, 1000, 0, 50}},
      {"both, never reached", {{3, 1, 2, 5}, 100, 3, 5000, 3}, {WaveShape::Sine, 1000, 0, 50}},
      {"unknown mode", {{3, 1, 2, 5}, 100, 3, 0, 7}, {WaveShape::Square, 1000, 0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(0);
    r.d->SetStreamWave(1, c.gen1);
    Configure(r, c.setup);
    ASSERT_EQ(Arm(r), 0);
    bool ready = false;
    // Time 100 is a sample every 10 ms, so each step of a minute spans 6000 samples between two
    // polls. The loop stops early if the drive ever reports ready.
    for (int minute = 1; minute <= 60 && !ready; ++minute) {
      r.now = minute * 60000.0;
      ready = Ready(r);
    }
    EXPECT_FALSE(ready) << "an hour without a trigger";
    EXPECT_EQ(r.d->Capture().state, CaptureState::Waiting);
  }
}

TEST(CaptureTrigger, AWaveThatStartsCrossingTriggersWithThePointsSampledBefore) {
  Rig r(0);
  r.d->SetStreamWave(1, WaveSpec{WaveShape::Constant, 0, 0, 100});
  Configure(r, Config{{3, 1, 2, 5}, 100, 3, 500, 1});  // a sample every 10 ms
  ASSERT_EQ(Arm(r), 0);
  // The constant 0 stays below 500, so the drive waits with its pre-trigger points long since
  // available.
  for (int minute = 1; minute < 60; ++minute) {
    r.now = minute * 60000.0;
    ASSERT_FALSE(Ready(r));
  }
  // This poll comes just before the wave is changed, so that the samples taken so far belong to
  // the old wave. The new square wave would give -1000 at 3599990 ms, so pre-trigger points worked
  // out from it afterwards would not be 0.
  r.now = 3599999.5;  // samples up to 3599990 ms taken, all 0
  ASSERT_FALSE(Ready(r));
  // From 3600000 ms on: +1000 for 250 ms, -1000 for 250 ms.
  r.d->SetStreamWave(1, WaveSpec{WaveShape::Square, 1000, 0, 500});
  // The trigger is point 100 of 1000, which leaves 900 periods of 10 ms: 3600000 + 9000 = 3609000
  // ms.
  r.now = 3608999.99;
  EXPECT_FALSE(Ready(r)) << "the trigger at the sample of 3600000 ms: 900 more to go";
  r.now = 3609000;
  ASSERT_TRUE(Ready(r));
  const auto points = ReadChannel(r, 1);
  ASSERT_EQ(points.size(), kCapturePoints);
  // Had the drive recomputed these points from the current generator, they would show the square
  // wave's +1000 and -1000.
  EXPECT_EQ(std::vector<uint16_t>(points.begin(), points.begin() + kCapturePreTrigger),
            std::vector<uint16_t>(kCapturePreTrigger, 0))
      << "the pre-trigger points as they were sampled";
  EXPECT_EQ(points[kCapturePreTrigger], 1000);
  // Point 24 after the trigger lies 240 ms into the square wave, still in its upper half; point
  // 25, at 250 ms, is the first of the lower half. Together they pin the sample spacing around the
  // edge.
  EXPECT_EQ(points[kCapturePreTrigger + 24], 1000);
  EXPECT_EQ(points[kCapturePreTrigger + 25], static_cast<uint16_t>(-1000));
}

TEST(CaptureFlow, ServoReadoutReArmAndStop) {
  Rig r(0);
  Configure(r, Config{{0, 1, 2, 3}, 10, 0, 100, 1});
  ASSERT_EQ(Arm(r), 0);
  EXPECT_EQ(Read(*r.d, 0x005D), 0) << "armed";
  r.now = 10000;
  EXPECT_EQ(Read(*r.d, 0x005D), 1) << "capture complete";
  // Polling twice shows that the read does not consume the ready value.
  EXPECT_EQ(Read(*r.d, 0x005D), 1) << "ready stays until re-armed";
  const auto first = ReadChannel(r, 1);
  ASSERT_EQ(first.size(), kCapturePoints);
  // The last read of a servo readout asks for 14950 to 15044, beyond the 4000 points. If it were
  // refused, the readout of channel 4 could not finish.
  EXPECT_EQ(ReadMany(*r.d, 14950, 95).size(), 95u) << "the readout of channel 4 reads past the memory";
  // Samples are spaced 1 ms from the arming, so the shift of 0.4 ms moves the new grid. Re-armed
  // in step with the first capture, a repeating wave could give the same points again, and the
  // comparison below would prove nothing.
  r.now = 10000.4;  // off the grid of the first capture's samples
  // The serial re-arm is the same write, as a plain function-6 frame.
  ASSERT_EQ(Write(*r.d, 0x005D, 0), 0);
  EXPECT_EQ(Read(*r.d, 0x005D), 0) << "re-armed";
  // Re-arming does not clear or overwrite the memory at once, so a readout made while the drive
  // waits still gets the previous capture.
  EXPECT_EQ(ReadChannel(r, 1), first) << "the memory keeps the last capture meanwhile";
  r.now = 20000;
  EXPECT_EQ(Read(*r.d, 0x005D), 1);
  EXPECT_NE(ReadChannel(r, 1), first) << "a new capture";
  EXPECT_EQ(r.d->Capture().completed, 2u);
}

TEST(CaptureFlow, InverterBlocksMatchTheMemory) {
  Rig r(100);
  Configure(r, Config{{0, 3, 7, 12}, 125, 3, 0, 3});
  ASSERT_EQ(Arm(r), 0);
  EXPECT_EQ(Read(*r.d, 0x210A) & 0xFF, 1) << "armed";
  r.now = 10000;
  EXPECT_EQ(Read(*r.d, 0x210A) & 0xFF, 0) << "capture complete";
  // Block 14 = channel 2, points 300-399.
  const auto reply = Exchange(*r.d, Bytes({1, 0x47, 0x25, 0x10, 0x00, 14}));
  ASSERT_TRUE(reply.has_value());
  ASSERT_EQ(reply->size(), 205u);
  // The header is slave 1, function 0x47, the block number 0x000E = 14 and the byte count 0xC8 =
  // 200.
  EXPECT_EQ(Hex({reply->begin(), reply->begin() + 5}), "01 47 00 0E C8");
  // Block 14 starts at 11000 + 13 * 100 = 12300. Plain register reads must show the same words as
  // the block function, since both are views of one memory.
  const auto memory = ReadMany(*r.d, 12300, 100);
  ASSERT_EQ(memory.size(), 100u);
  for (unsigned i = 0; i < 100; ++i)
    EXPECT_EQ(static_cast<uint16_t>((*reply)[5 + 2 * i] << 8 | (*reply)[6 + 2 * i]), memory[i]) << i;
  r.now = 10000.3;  // off the grid of the first capture's samples
  ASSERT_EQ(Write(*r.d, 0x210A, 1), 0);
  r.now = 20000;
  EXPECT_EQ(Read(*r.d, 0x210A) & 0xFF, 0);
  EXPECT_NE(ReadMany(*r.d, 12300, 100), memory) << "re-armed: the next capture";
}

// The ready register alone cannot prove a stop, as some stops leave it at the very value that
// means ready. The state and the completed count settle it.
TEST(CaptureFlow, StopsEndTheCapture) {
  struct Case {
    const char* what;
    int model;
    uint16_t address;  // 0: an alarm
    uint16_t value;
    uint16_t readyRegister;
    uint16_t readsAfter;  // the ready register after the stop
  };
  const Case cases[] = {
      {"servo 0x005D := 1", 0, 0x005D, 1, 0x005D, 1},
      {"servo 0x005E := 0", 0, 0x005E, 0, 0x005D, 0},
      {"servo alarm", 1, 0, 0, 0x005D, 0},
      {"inverter 0x2100 := 0", 100, 0x2100, 0, 0x210A, 0},
      {"inverter 0x210A := 0", 106, 0x210A, 0, 0x210A, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(c.model);
    // Mode 0 triggers at once. Left alone, the capture would complete after 1000 ms on the servo
    // and after 100 ms on the inverter, so the stop at 50 ms falls inside both runs.
    Configure(r, Config{{0, 1, 2, 3}, 10, 0, 0, 0});
    ASSERT_EQ(Arm(r), 0);
    r.now = 50;
    EXPECT_EQ(r.d->Capture().state, CaptureState::Triggered);
    // Address 0 marks the alarm case, where the capture is ended by the drive's state and not by a
    // write.
    if (c.address == 0) r.d->SetAlarm(5);
    else ASSERT_EQ(Write(*r.d, c.address, c.value), 0);
    // Far beyond either completion time, so a capture that had merely been delayed would show up
    // as completed.
    r.now = 100000;
    EXPECT_EQ(Read(*r.d, c.readyRegister) & 0xFF, c.readsAfter);
    const auto status = r.d->Capture();
    EXPECT_EQ(status.state, CaptureState::Idle);
    EXPECT_EQ(status.completed, 0u) << "nothing completes after a stop";
  }
}

// --- faults aimed at capture requests ---

std::vector<uint8_t> ReadRequest(uint16_t address, uint16_t count) {
  // The payload is for slave 1 and carries no check; Rtu() frames it where a test needs the raw
  // frame.
  auto p = MakeRequestPayload(1, kFnReadHolding, address, count);
  return {p.begin(), p.end()};
}
std::vector<uint8_t> WriteRequest(uint16_t address, uint16_t value) {
  auto p = MakeRequestPayload(1, kFnWriteSingle, address, value);
  return {p.begin(), p.end()};
}

TEST(CaptureFaults, AimedAtOneKindOfRequest) {
  struct Case {
    const char* what;
    int model;
    CaptureRequest on;
    drivesim::FaultMode mode;
    std::vector<uint8_t> aimed;
    std::vector<uint8_t> other;  // a capture request of another kind, answered meanwhile
  };
  using M = drivesim::FaultMode;
  // The arming word is the second of the two registers, so an arm has to be recognised anywhere in
  // a block write and not just by the start address. The wider read 0x0058 to 0x005D tests the
  // same for polls.
  const std::vector<uint8_t> servoBlockWrite = Bytes({1, 0x10, 0x00, 0x5C, 0, 2, 4, 0, 0, 0, 0});  // 0x005C-0x005D := 0
  const Case cases[] = {
      {"servo poll", 0, CaptureRequest::Poll, M::NoAnswer, ReadRequest(0x005D, 1), ReadRequest(11000, 95)},
      {"servo poll in a wider read", 0, CaptureRequest::Poll, M::Exception, ReadRequest(0x0058, 6), ReadRequest(14950, 95)},
      {"servo block", 0, CaptureRequest::Block, M::NoAnswer, ReadRequest(11950, 95), ReadRequest(0x005D, 1)},
      {"servo block past the memory", 0, CaptureRequest::Block, M::BadCheck, ReadRequest(14950, 95), ReadRequest(0x005D, 1)},
      {"servo arm", 0, CaptureRequest::Arm, M::NoAnswer, WriteRequest(0x005D, 0), ReadRequest(0x005D, 1)},
      {"servo arm in a block write", 0, CaptureRequest::Arm, M::Exception, servoBlockWrite, ReadRequest(11000, 40)},
      {"inverter poll", 100, CaptureRequest::Poll, M::NoAnswer, ReadRequest(0x210A, 1), Bytes({1, 0x47, 0x25, 0x10, 0, 1})},
      {"inverter block 0x47", 100, CaptureRequest::Block, M::NoAnswer, Bytes({1, 0x47, 0x25, 0x10, 0, 40}), ReadRequest(0x210A, 1)},
      {"inverter block function 3", 106, CaptureRequest::Block, M::Exception, ReadRequest(12000, 40), ReadRequest(0x210A, 1)},
      {"inverter arm", 100, CaptureRequest::Arm, M::NoAnswer, WriteRequest(0x210A, 1), ReadRequest(0x210A, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(c.model);
    drivesim::Fault f;
    f.mode = c.mode;
    f.exceptionCode = 4;
    // Two faulted requests, matching the loop below; the third one after it must get a normal
    // answer.
    f.count = 2;
    r.d->SetCaptureFault(c.on, f);
    for (int i = 0; i < 2; ++i) {
      const auto frame = Rtu(c.aimed);
      // Answer is called directly, because the test needs the raw reply, including one whose check
      // is wrong.
      const auto reply = r.d->Answer(frame.data(), frame.size(), drivesim::Framing::Rtu);
      if (c.mode == M::NoAnswer) {
        EXPECT_TRUE(reply.empty()) << "aimed request " << i + 1;
      } else if (c.mode == M::Exception) {
        // Slave, function with the top bit set, exception code and two check bytes make five. For
        // the block write, 0x10 comes back as 0x90.
        ASSERT_EQ(reply.size(), 5u) << Hex(reply);
        EXPECT_EQ(reply[1], c.aimed[1] | 0x80);
        EXPECT_EQ(reply[2], 4);
      } else {
        EXPECT_FALSE(RtuFrameChecks(reply.data(), reply.size())) << "a bad check";
      }
      // Sent between the aimed requests, it shows that other kinds neither meet the fault nor use
      // up its count.
      const auto other = Exchange(*r.d, c.other);
      ASSERT_TRUE(other.has_value()) << "another kind of request is answered";
      EXPECT_EQ((*other)[1], c.other[1]) << Hex(*other);
    }
    const auto after = Exchange(*r.d, c.aimed);
    ASSERT_TRUE(after.has_value()) << "the fault ends after its count";
    EXPECT_EQ((*after)[1], c.aimed[1]) << Hex(*after);
  }
}

TEST(CaptureFaults, AFailedArmArmsNothingAndStopsAreNotArms) {
  Rig r(0);
  Configure(r, Config{{0, 1, 2, 3}, 10, 0, 0, 0});
  // A first capture is completed without faults, so that there is a ready state for the stop below
  // to end.
  ASSERT_EQ(Arm(r), 0);
  r.now = 1000;
  ASSERT_TRUE(Ready(r));
  drivesim::Fault f;
  f.mode = drivesim::FaultMode::NoAnswer;
  f.count = 5;
  r.d->SetCaptureFault(CaptureRequest::Arm, f);
  // These two writes must go through while the fault is pending and must not be counted: exactly
  // five arms go unanswered after them.
  EXPECT_EQ(Write(*r.d, 0x005E, 1), 0) << "not an arm";
  EXPECT_EQ(Write(*r.d, 0x005D, 1), 0) << "a stop is not an arm";
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Exchange(*r.d, WriteRequest(0x005D, 0)).has_value()) << "re-arm " << i + 1;
  EXPECT_EQ(r.d->Capture().state, CaptureState::Idle) << "stopped, and no re-arm carried out";
  // Still the 1 left by the stop; a re-arm that had been carried out silently would have made it
  // 0.
  EXPECT_EQ(Read(*r.d, 0x005D), 1);
  ASSERT_EQ(Arm(r), 0) << "the sixth arm is answered";
  EXPECT_EQ(r.d->Capture().state, CaptureState::Triggered) << "armed, immediate";
  // A count of 0 removes an aimed fault.
  r.d->SetCaptureFault(CaptureRequest::Poll, f);
  // The poll fault was just set with a count of 5, so the answered poll below shows that the zero
  // count cleared it.
  f.count = 0;
  r.d->SetCaptureFault(CaptureRequest::Poll, f);
  EXPECT_TRUE(Exchange(*r.d, ReadRequest(0x005D, 1)).has_value());
}

TEST(CaptureCommands, CaptureCommandsReachTheDrive) {
  Rig r(100);
  // The answer gives the state and the number of completed captures.
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture"), "ok idle 0");
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture speed 10"), "ok");
  Configure(r, Config{{0, 1, 2, 3}, 125, 0, 0, 0});
  ASSERT_EQ(Arm(r), 0);
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture"), "ok triggered 0");
  r.now = 125;  // 1250 ms at 10 times the speed
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture"), "ok ready 1");
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture fault block 2 exception:6"), "ok");
  for (int i = 0; i < 2; ++i) {
    const auto reply = Exchange(*r.d, Bytes({1, 0x47, 0x25, 0x10, 0, 3}));
    ASSERT_TRUE(reply.has_value());
    // Slave 1, function 0x47 with the top bit set, and the exception code 6 from the command.
    EXPECT_EQ(Hex(*reply), "01 C7 06");
  }
  // The third request is past the count of 2. If there were no reply at all, the empty vector
  // would make this fail on its size instead of reading an empty optional.
  EXPECT_EQ(Exchange(*r.d, Bytes({1, 0x47, 0x25, 0x10, 0, 3})).value_or(std::vector<uint8_t>{}).size(), 205u);
  EXPECT_EQ(drivesim::RunCommand(*r.d, "capture fault poll 1"), "ok");
  EXPECT_FALSE(Exchange(*r.d, ReadRequest(0x210A, 1)).has_value()) << "no answer by default";
  EXPECT_TRUE(Exchange(*r.d, ReadRequest(0x210A, 1)).has_value());
  // Covers missing, non-numeric, zero and negative arguments, an unknown kind of request, trailing
  // words and an unknown subcommand.
  const char* bad[] = {"capture speed 0",        "capture speed",          "capture speed x",
                       "capture fault",          "capture fault rearm 1",  "capture fault poll -1",
                       "capture fault poll 1 x", "capture fault poll 1 noanswer 2", "capture now"};
  // rfind with position 0 looks only at the start of the answer, so this checks the prefix and
  // leaves the rest of the message free.
  for (const char* line : bad) EXPECT_EQ(drivesim::RunCommand(*r.d, line).rfind("error capture", 0), 0u) << line;
}

}  // namespace
