// Live behaviour where the program polls it: run state, servo on, jog,
// homing, identification runs and the oscilloscope stream (triggered
// capture: CaptureTest.cpp).
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

using namespace dstest;
using drivesim::kPollsToComplete;

// Registers hold negative values in two's complement, so the word 0xFFF6 comes back as -10.
int16_t Signed(uint16_t w) { return static_cast<int16_t>(w); }
// Joins two register words into one signed value; highFirst says which word carries the upper
// half. The shift is done on uint32_t, because a uint16_t would promote to int and a set top bit
// would reach its sign. Low word first, 0xFE0C and 0xFFFF give 0xFFFFFE0C, which is -500.
int32_t Pair(uint16_t first, uint16_t second, bool highFirst) {
  return static_cast<int32_t>(highFirst ? (uint32_t(first) << 16 | second) : (uint32_t(second) << 16 | first));
}

// --- inverters ---

TEST(InverterBehaviour, ControlWordSetsRunState) {
  // Commands go to 0x2000 in the order listed, after f202 has been written to 0x0202; state is the
  // low byte of 0x1005 expected after the last one.
  struct Case {
    std::vector<uint16_t> commands;
    uint16_t f202;
    uint16_t state;
  };
  // Command 8 is the one that depends on f202: with 2 it ends in state 1, with 1 in state 2. The
  // pair {5, 11} shows that 11 does not end what 5 started, while {10, 11} stops. A lone 9 on a
  // drive without a fault leaves it stopped.
  const Case cases[] = {
      {{1}, 2, 1},        {{2}, 2, 2},       {{8}, 2, 1},       {{8}, 1, 2},      {{1, 3}, 2, 0},
      {{2, 4}, 2, 0},     {{5}, 2, 1},       {{5, 6}, 2, 0},    {{10}, 2, 2},     {{10, 11}, 2, 0},
      {{5, 11}, 2, 1},    {{9}, 2, 0},
  };
  for (const auto& c : cases) {
    // A new drive for each row, so no run state or f202 value carries over from the row before.
    auto d = Make(103);
    ASSERT_EQ(Write(*d, 0x0202, c.f202), 0);
    for (uint16_t cmd : c.commands) ASSERT_EQ(Write(*d, 0x2000, cmd), 0);
    EXPECT_EQ(Read(*d, 0x1005) & 0xFF, c.state) << "after " << c.commands.back();
  }
}

// Live values are not switched on here, so the output frequency jumps to the target on the first
// read and back to 0 right after the stop, with no ramp in between.
TEST(InverterBehaviour, StatusBlockFollowsRunState) {
  auto d = Make(100);
  auto block = ReadMany(*d, 0x1000, 32);
  ASSERT_EQ(block.size(), 32u);
  EXPECT_EQ(block[0], 0) << "no output frequency while stopped";
  EXPECT_EQ(block[4], 540) << "bus voltage";
  ASSERT_EQ(Write(*d, 0x010D, 4000), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  block = ReadMany(*d, 0x1000, 32);
  EXPECT_EQ(block[0], 4000) << "output frequency = target";
  EXPECT_GT(block[1], 0);
  EXPECT_GT(block[0x15], 0) << "motor speed";
  ASSERT_EQ(Write(*d, 0x2000, 3), 0);
  EXPECT_EQ(Read(*d, 0x1000), 0);
  EXPECT_EQ(ReadMany(*d, 0x1310, 4).size(), 4u);
  EXPECT_EQ(Read(*d, 0x100B), 0x05) << "the input terminals answer with their sample states";
  EXPECT_EQ(ReadMany(*d, 0x031F, 3), (std::vector<uint16_t>{512, 256, 128})) << "analog-input monitors";
}

TEST(InverterBehaviour, AJogRunsAtTheJogFrequency) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x010D, 4000), 0);
  ASSERT_EQ(Write(*d, 0x0118, 600), 0);
  ASSERT_EQ(Write(*d, 0x2000, 5), 0);
  EXPECT_EQ(Read(*d, 0x1000), 600) << "F124 while jogging";
  ASSERT_EQ(Write(*d, 0x2000, 6), 0);
  EXPECT_EQ(Read(*d, 0x1000), 0);
  // Running after a jog must take its frequency from 0x010D again; this would show a jog frequency
  // that stuck after the jog ended.
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  EXPECT_EQ(Read(*d, 0x1000), 4000) << "F113 when running";
}

TEST(InverterBehaviour, OutputWritesSetTheOutputTerminalsByTheModelsBits) {
  // The masks are bits of the terminal word 0x100C. Model 200 has the relay in bit 0 and the two
  // digital outputs above it; the other two have the outputs first and the relay in bit 2.
  const struct {
    int model;
    uint16_t do1, do2, rly;
  } models[] = {{100, 0x1, 0x2, 0x4}, {104, 0x1, 0x2, 0x4}, {200, 0x2, 0x4, 0x1}};
  for (const auto& m : models) {
    SCOPED_TRACE(m.model);
    auto d = Make(m.model);
    // All three outputs are cleared first, so the checks below do not depend on the levels a new
    // drive starts with.
    for (uint16_t a : {0x2005, 0x2006, 0x2007}) ASSERT_EQ(Write(*d, a, 0), 0);
    EXPECT_EQ(Read(*d, 0x100C) & 0x7, 0);
    ASSERT_EQ(Write(*d, 0x2005, 1), 0);
    EXPECT_EQ(Read(*d, 0x100C) & 0x7, m.do1);
    // The relay is set before the second output, so a swap of 0x2006 and 0x2007 would show. The
    // low three bits go 1, 5, 6 on models 100 and 104, and 2, 3, 5 on model 200.
    ASSERT_EQ(Write(*d, 0x2007, 1), 0);
    EXPECT_EQ(Read(*d, 0x100C) & 0x7, m.do1 | m.rly);
    ASSERT_EQ(Write(*d, 0x2006, 1), 0);
    ASSERT_EQ(Write(*d, 0x2005, 0), 0);
    EXPECT_EQ(Read(*d, 0x100C) & 0x7, m.do2 | m.rly);
  }
}

TEST(InverterBehaviour, FaultStopsTheDriveUntilReset) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  d->SetAlarm(7);
  EXPECT_GT(Read(*d, 0x1005) & 0xFF, 2) << "fault state";
  EXPECT_EQ(Read(*d, 0x0708) & 0xFF, 7) << "alarm record";
  EXPECT_EQ(Read(*d, 0x1000), 0);
  // The run command is still answered without an error; only the run state shows that it had no
  // effect. A caller cannot tell a faulted drive from the write's result.
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  EXPECT_GT(Read(*d, 0x1005) & 0xFF, 2) << "a faulted drive does not run";
  ASSERT_EQ(Write(*d, 0x2000, 9), 0);
  EXPECT_EQ(Read(*d, 0x1005) & 0xFF, 0);
  // SetAlarm(0) ends the fault without the reset command 9, and it adds no record: the history
  // below is 9, 7 and then an empty slot.
  d->SetAlarm(9);
  d->SetAlarm(0);
  EXPECT_EQ(Read(*d, 0x1005) & 0xFF, 0);
  EXPECT_EQ(ReadMany(*d, 0x0708, 3), (std::vector<uint16_t>{9, 7, 0}));
}

// Writing 0x0800 chooses the identification and the run command starts it. Each read of 0x0800
// then counts as one poll, and the read that reaches kPollsToComplete returns 0, stops the drive
// and finds the motor values filled in.
TEST(InverterBehaviour, ParameterIdentificationCompletesAfterPolls) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x0800, 2), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  EXPECT_EQ(Read(*d, 0x1005) & 0xFF, 1) << "running while identifying";
  // Starting at 1 makes this loop one poll short of completion, so the read after it is the
  // finishing one. The reads of 0x1005 in between must not count as polls, or the run would end
  // inside the loop.
  for (unsigned i = 1; i < kPollsToComplete; ++i) {
    EXPECT_NE(Read(*d, 0x0800) & 0xFF, 0) << "poll " << i;
    EXPECT_LE(Read(*d, 0x1005) & 0xFF, 2);
  }
  EXPECT_EQ(Read(*d, 0x0800) & 0xFF, 0) << "finished";
  EXPECT_EQ(Read(*d, 0x1005) & 0xFF, 0);
  const auto motor = ReadMany(*d, 0x080F, 3);
  const auto more = ReadMany(*d, 0x0907, 4);
  for (uint16_t v : motor) EXPECT_GT(v, 0);
  for (uint16_t v : more) EXPECT_GT(v, 0);
}

// The stop command cancels the run but leaves the request in 0x0800, so the register reads 1 for
// three times the usual number of polls and the result at 0x080F stays 0.
TEST(InverterBehaviour, StoppedIdentificationNeverCompletes) {
  auto d = Make(104);
  ASSERT_EQ(Write(*d, 0x0800, 1), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  ASSERT_EQ(Write(*d, 0x2000, 3), 0);
  for (unsigned i = 0; i < 3 * kPollsToComplete; ++i) EXPECT_EQ(Read(*d, 0x0800), 1);
  EXPECT_EQ(Read(*d, 0x080F), 0);
}

TEST(InverterBehaviour, TickAdvancesWithoutPolls) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x0800, 1), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  // No read request is sent after the run command, so the ticks alone have to bring the
  // identification to its end: one tick does the work of one poll.
  d->Tick(kPollsToComplete);
  EXPECT_EQ(d->Register(0x0800), 0);
}

// --- servos ---

TEST(ServoBehaviour, ServoOnJogAndServoOff) {
  // Model 0 sends the low word of a pair first and model 2 the high word, so both orders of the
  // speed pair are covered.
  for (int model : {0, 2}) {
    SCOPED_TRACE(model);
    const bool highFirst = model == 2;
    auto d = Make(model);
    EXPECT_EQ(Read(*d, 0x0229), 0);
    EXPECT_EQ(Read(*d, 0x03B0) & 0x0002, 0);
    // The write is accepted although the servo is off; the missing rotation bit is the only sign
    // that nothing moved.
    ASSERT_EQ(Write(*d, 0x0063, 6), 0);
    EXPECT_EQ(Read(*d, 0x03B0) & 0x0004, 0) << "no jog before servo on";
    ASSERT_EQ(Write(*d, 0x0063, 9), 0);
    EXPECT_EQ(Read(*d, 0x0229) & 0xFF, 1) << "jog mode";
    EXPECT_NE(Read(*d, 0x03B0) & 0x0002, 0) << "enabled";
    // The jog speed is set before the move: command 6 then turns at +500, 7 at -500, and 0 stands
    // still with the mode kept. Command 2 leaves the mode and disables the servo.
    ASSERT_EQ(Write(*d, 0x032D, 500), 0);
    ASSERT_EQ(Write(*d, 0x0063, 6), 0);
    auto speed = ReadMany(*d, 0x0388, 2);
    EXPECT_EQ(Pair(speed[0], speed[1], highFirst), 500);
    EXPECT_NE(Read(*d, 0x03B0) & 0x0004, 0) << "rotating";
    ASSERT_EQ(Write(*d, 0x0063, 7), 0);
    speed = ReadMany(*d, 0x0388, 2);
    EXPECT_EQ(Pair(speed[0], speed[1], highFirst), -500);
    ASSERT_EQ(Write(*d, 0x0063, 0), 0);
    speed = ReadMany(*d, 0x0388, 2);
    EXPECT_EQ(Pair(speed[0], speed[1], highFirst), 0);
    ASSERT_EQ(Write(*d, 0x0063, 2), 0);
    EXPECT_EQ(Read(*d, 0x0229), 0);
    EXPECT_EQ(Read(*d, 0x03B0) & 0x0002, 0);
  }
}

TEST(ServoBehaviour, StatusBlocksAnswerAsTheStatusPageReadsThem) {
  auto d = Make(1);
  EXPECT_EQ(ReadMany(*d, 0x0384, 26).size(), 26u);
  EXPECT_EQ(ReadMany(*d, 0x03A8, 20).size(), 20u);
  EXPECT_EQ(ReadMany(*d, 0x02EE, 30).size(), 30u);
  EXPECT_EQ(ReadMany(*d, 0x0197, 19).size(), 19u);
  const auto bus = ReadMany(*d, 0x0386, 2);
  EXPECT_EQ(Pair(bus[0], bus[1], false), 310);
}

TEST(ServoBehaviour, HomingCompletesAfterPollsOnlyWhenEnabled) {
  auto d = Make(0);
  // Homing asked for while disabled is accepted but does not start, so twice the usual number of
  // polls must not set the complete bit 0x1000.
  ASSERT_EQ(Write(*d, 0x007D, 3), 0);
  for (unsigned i = 0; i < 2 * kPollsToComplete; ++i) EXPECT_EQ(Read(*d, 0x03B0) & 0x1000, 0) << "not enabled";
  ASSERT_EQ(Write(*d, 0x0004, 1), 0);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
  ASSERT_EQ(Write(*d, 0x007D, 3), 0);
  // Reads of 0x03B0 are the polls here. The loop makes all but the last of them, and the next read
  // completes the homing. That read is kept in a variable so that the complete bit and the fault
  // bit are judged from the same poll.
  for (unsigned i = 1; i < kPollsToComplete; ++i) EXPECT_EQ(Read(*d, 0x03B0) & 0x1000, 0) << "poll " << i;
  const uint16_t done = Read(*d, 0x03B0);
  EXPECT_NE(done & 0x1000, 0) << "homing complete";
  EXPECT_EQ(done & 0x0040, 0);
  EXPECT_NE(Read(*d, 0x03B0) & 0x1000, 0) << "stays complete";
  EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1) << "the servo stays on";
}

TEST(ServoBehaviour, FaultDuringHomingShowsBitSixAndDisables) {
  auto d = Make(1);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  ASSERT_EQ(Write(*d, 0x007D, 3), 0);
  // One poll puts the homing under way before the alarm comes. The loop below then polls for twice
  // the usual length, so a homing that went on in spite of the fault would show its complete bit.
  Read(*d, 0x03B0);
  d->SetAlarm(21);
  for (unsigned i = 0; i < 2 * kPollsToComplete; ++i) {
    const uint16_t st = Read(*d, 0x03B0);
    EXPECT_NE(st & 0x0040, 0);
    EXPECT_EQ(st & 0x1000, 0);
  }
  EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0);
  EXPECT_EQ(Read(*d, 0x02EE), 21) << "latest fault in the alarm record";
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0) << "a drive in fault does not enable";
}

TEST(ServoBehaviour, ForcedEspDisablesAndStopReleasesMotion) {
  auto d = Make(0);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  ASSERT_EQ(Write(*d, 0x2779, 0x1000), 0);
  EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0) << "the main frame's stop poll ends";
  // The forced emergency stop is released before servo on is sent, so that the drive can be
  // enabled for the second half of the test.
  ASSERT_EQ(Write(*d, 0x2779, 0), 0);
  ASSERT_EQ(Write(*d, 0x0063, 9), 0);
  ASSERT_EQ(Write(*d, 0x0063, 6), 0);
  // Unlike 0x1000, which disables the servo, 0x0200 only ends the motion: the rotation bit clears
  // while 0x0229 still reports the mode.
  ASSERT_EQ(Write(*d, 0x2779, 0x0200), 0);
  EXPECT_EQ(Read(*d, 0x03B0) & 0x0004, 0) << "STOP halts motion";
  EXPECT_EQ(Read(*d, 0x0229), 1) << "but keeps the mode";
  ASSERT_EQ(Write(*d, 0x2778, 0x05), 0);
  EXPECT_EQ(Read(*d, 0x039D) & 0xFF, 0x05) << "forced DO levels";
}

// Here the mode word 0x0229 is what counts the polls. It reads 1 until the last of them, then 0,
// and 0x0339 goes from the requested 2 to 0 as the sign of success.
TEST(ServoBehaviour, AngleIdentificationLeavesTheModeWhenDone) {
  auto d = Make(0);
  ASSERT_EQ(Write(*d, 0x0339, 2), 0);
  ASSERT_EQ(Write(*d, 0x0063, 9), 0);
  for (unsigned i = 1; i < kPollsToComplete; ++i) EXPECT_EQ(Read(*d, 0x0229), 1) << "poll " << i;
  EXPECT_EQ(Read(*d, 0x0229), 0) << "left the mode";
  EXPECT_EQ(Read(*d, 0x0339), 0) << "success";
}

TEST(ServoBehaviour, InertiaMovesBringTheRatioToTheLoad) {
  auto d = Make(0);
  ASSERT_EQ(Write(*d, 0x0008, 1), 0);
  ASSERT_EQ(Write(*d, 0x0063, 9), 0);
  uint16_t last = Read(*d, 0x000D);
  // Moves alternate between 6 and 7, and the ratio may not fall after any of them. Since it never
  // falls and ends at 300, no reading on the way can have gone above 300.
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(Write(*d, 0x0063, i % 2 ? 7 : 6), 0);
    const uint16_t now = Read(*d, 0x000D);
    EXPECT_GE(now, last);
    last = now;
  }
  EXPECT_EQ(last, 300);
  EXPECT_EQ(Read(*d, 0x0229), 1) << "the inertia run stays in its mode";
}

// The motor tuning page's blocks answer on every servo model: its three
// reads, the write-enable word, its six blocks and So-25.
TEST(ServoBehaviour, MotorTuningBlocksAnswerOnEveryServoModel) {
  for (int model : {0, 1, 2}) {
    SCOPED_TRACE(model);
    auto d = Make(model);
    EXPECT_EQ(ReadMany(*d, 0x0259, 19).size(), 19u);
    const std::vector<uint16_t> ident = ReadMany(*d, 0x0008, 9);
    ASSERT_EQ(ident.size(), 9u);
    EXPECT_EQ(ReadMany(*d, 0x0339, 1).size(), 1u);
    // The enable word is written before the blocks. The blocks are then filled from what was just
    // read, so the motor values and words 0x000E to 0x0010, which are ident[6] to ident[8], keep
    // their contents.
    EXPECT_EQ(Write(*d, 0x0350, 1), 0);
    const std::vector<uint16_t> motor = ReadMany(*d, 0x0259, 8);
    EXPECT_EQ(WriteBlock(*d, 0x0259, motor), 0);
    EXPECT_EQ(WriteBlock(*d, 0x0008, {1, ident[1]}), 0);
    EXPECT_EQ(WriteBlock(*d, 0x000E, {ident[6], ident[7], ident[8]}), 0);
    EXPECT_EQ(Write(*d, 0x0339, 1), 0);
  }
}

// A commanded move lasts while its command keeps coming: an inertia run's
// move stands once none came for longer than its hold time, a jog once two
// keep-alive periods (1300 ms) passed without one, so a lost release shows.
TEST(ServoBehaviour, CommandedMoveLapsesWhenItsCommandStopsComing) {
  // holdMs is the longest time a move may last after its latest command; the move must still run
  // at exactly that time and stand one millisecond later.
  struct Case {
    const char* name;
    uint16_t inertiaType;
    double holdMs;
  };
  const Case cases[] = {{"inertia run", 1, 3000}, {"jog", 0, 2 * 1300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The drive's clock reads this variable by reference, so the test moves time by assignment
    // instead of sleeping. It is declared before the drive and therefore outlives it.
    double now = 0;
    auto d = Make(0);
    d->SetWaveClock([&now] { return now; });
    ASSERT_EQ(Write(*d, 0x032D, 500), 0);  // jog speed, 0.1 r/min
    auto rotating = [&] { return (Read(*d, 0x03B0) & 0x0004) != 0; };
    auto speed = [&] { return static_cast<int16_t>(Read(*d, 0x0388)); };
    ASSERT_EQ(Write(*d, 0x0008, c.inertiaType), 0);
    ASSERT_EQ(Write(*d, 0x0063, 9), 0);
    ASSERT_EQ(Write(*d, 0x0063, 6), 0);
    // For the jog the command comes at 0 and again at 2500 ms. It still turns at 5100 and stands
    // at 5101. Had the second command not renewed the hold, the move would have ended soon after
    // 2600.
    now = c.holdMs - 100;
    EXPECT_TRUE(rotating());
    ASSERT_EQ(Write(*d, 0x0063, 6), 0);  // the command came again: held anew
    const double last = now;
    now = last + c.holdMs;
    EXPECT_TRUE(rotating());
    EXPECT_EQ(speed(), 500);
    now = last + c.holdMs + 1;
    EXPECT_FALSE(rotating());
    EXPECT_EQ(speed(), 0) << "the motor stands";
    EXPECT_EQ(Read(*d, 0x0229), 1) << "the lapse keeps the mode";
    // A new command moves it again, the other way.
    ASSERT_EQ(Write(*d, 0x0063, 7), 0);
    EXPECT_TRUE(rotating());
    EXPECT_EQ(speed(), -500);
  }
}

// A jog kept alive every 1300 ms turns for as long as the keep-alive comes;
// a stop ends it at once, and no lapse comes after the stop.
TEST(ServoBehaviour, JogKeptAliveTurnsUntilStopped) {
  double now = 0;
  auto d = Make(0);
  d->SetWaveClock([&now] { return now; });
  auto rotating = [&] { return (Read(*d, 0x03B0) & 0x0004) != 0; };
  ASSERT_EQ(Write(*d, 0x0063, 9), 0);
  ASSERT_EQ(Write(*d, 0x0063, 7), 0);
  for (int k = 1; k <= 20; ++k) {
    // Motion is checked before the command is sent again, so each check rests on the command from
    // 1300 ms earlier. Twenty rounds make 26 seconds, ten times the 2600 ms hold.
    now = 1300.0 * k;
    ASSERT_TRUE(rotating()) << "keep-alive " << k;
    ASSERT_EQ(Write(*d, 0x0063, 7), 0);
  }
  ASSERT_EQ(Write(*d, 0x0063, 0), 0);
  EXPECT_FALSE(rotating());
  ASSERT_EQ(Write(*d, 0x0063, 6), 0);
  now += 1000;
  EXPECT_TRUE(rotating()) << "a stale hold does not lapse a new jog";
}

// --- oscilloscope ---

TEST(Scope, ServoStreamGivesAFreshSampleEveryPoll) {
  auto d = Make(0);
  ASSERT_EQ(Write(*d, 0x0051, 1), 0);
  ASSERT_EQ(Write(*d, 0x0052, 4), 0);
  ASSERT_EQ(Write(*d, 0x005E, 3), 0);
  // A Modbus read of four words at 0x2AF8. The reply is address, function, byte count, eight data
  // bytes and two CRC bytes, 13 in all; the samples start at byte 3 with the high byte first.
  const auto req = Rtu(Bytes({1, 3, 0x2A, 0xF8, 0, 4}));
  std::set<std::vector<uint8_t>> seen;
  for (int i = 0; i < 10; ++i) {
    auto r = d->Answer(req.data(), req.size(), drivesim::Framing::Rtu);
    ASSERT_EQ(r.size(), 13u) << "the stream reader takes exactly 13 bytes";
    ASSERT_TRUE(RtuFrameChecks(r.data(), r.size()));
    for (int k = 0; k < 4; ++k) {
      const int16_t v = Signed(static_cast<uint16_t>(r[3 + 2 * k] << 8 | r[4 + 2 * k]));
      EXPECT_LE(std::abs(v), 32000) << "above 32000 would read as negative";
    }
    // Whole replies go into the set, so equal ones collapse. More than five different replies out
    // of ten are required, which leaves room for a waveform that repeats a few samples.
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 5u) << "the samples move";
  ASSERT_EQ(Write(*d, 0x005E, 0), 0);
  const auto still = ReadMany(*d, 0x2AF8, 4);
  EXPECT_EQ(ReadMany(*d, 0x2AF8, 4), still) << "without the stream: capture memory";
}

TEST(Scope, InverterStreamAndItsStop) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x2100, 2), 0);
  ASSERT_EQ(WriteBlock(*d, 0x2102, {50, 0, 1, 2, 3, 0, 0, 0}), 0);
  // On model 100 the channel block at 0x2102 is written before 0x2101 is set to 1. Model 106 below
  // takes the mode, the start word and the channels in one block from 0x2100.
  ASSERT_EQ(Write(*d, 0x2101, 1), 0);
  std::set<std::vector<uint16_t>> seen;
  for (int i = 0; i < 8; ++i) seen.insert(ReadMany(*d, 0x1300, 4));
  EXPECT_GT(seen.size(), 4u);
  ASSERT_EQ(Write(*d, 0x2100, 0), 0);
  EXPECT_EQ(ReadMany(*d, 0x1300, 4), (std::vector<uint16_t>{0, 0, 0, 0})) << "the alarm block again";
  auto d106 = Make(106);
  ASSERT_EQ(WriteBlock(*d106, 0x2100, {2, 1, 50, 4, 5, 6, 7, 0, 0, 0}), 0);
  EXPECT_NE(ReadMany(*d106, 0x1300, 4), ReadMany(*d106, 0x1300, 4));
}

TEST(Scope, Model200LongAndShortFrames) {
  auto d = Make(200);
  // No start command is sent: model 200 streams on plain reads. With five bytes around the data,
  // 36 words give 77 bytes and 4 words give 13.
  const auto longReq = Rtu(Bytes({1, 3, 0x10, 0x00, 0, 36}));
  const auto shortReq = Rtu(Bytes({1, 3, 0x10, 0x20, 0, 4}));
  auto a = d->Answer(longReq.data(), longReq.size(), drivesim::Framing::Rtu);
  auto b = d->Answer(shortReq.data(), shortReq.size(), drivesim::Framing::Rtu);
  auto c = d->Answer(shortReq.data(), shortReq.size(), drivesim::Framing::Rtu);
  EXPECT_EQ(a.size(), 77u);
  EXPECT_EQ(b.size(), 13u);
  EXPECT_NE(b, c);
  // Pressures are unsigned tenths of a bar.
  EXPECT_LT(ReplyValue(b.data(), 0), 32000);
}

// Each thread writes and reads back its own register from 0x0A00 up, so a wrong value means that
// requests got mixed. The direct SetRegister calls and the ticks run against them on the same
// drive.
TEST(Concurrency, OneDriveServesManyThreads) {
  auto d = Make(100);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        auto p = MakeRequestPayload(1, kFnWriteSingle, static_cast<uint16_t>(0x0A00 + t), static_cast<uint16_t>(i));
        auto r = d->AnswerPayload({p.begin(), p.end()});
        // Payloads carry no CRC: a single write is echoed in 6 bytes, and a one-word read answers
        // with 5. In the read check the size is tested first, so ReplyValue only looks at a reply
        // of the right length.
        if (r.size() != 6) ++bad;
        auto q = MakeRequestPayload(1, kFnReadHolding, static_cast<uint16_t>(0x0A00 + t), 1);
        auto v = d->AnswerPayload({q.begin(), q.end()});
        if (v.size() != 5 || ReplyValue(v.data(), 0) != i) ++bad;
        d->SetRegister(0x1310, static_cast<uint16_t>(i));
        d->Tick();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  // Only the write and the read count as requests, 4 x 500 x 2 = 4000. SetRegister and Tick must
  // not raise the count, and a lost increment between threads would show here.
  EXPECT_EQ(d->RequestCount(), 4u * 500u * 2u);
}

}  // namespace

// --- live values ---

TEST(LiveValues, InverterRampsToTargetAndBackWhileTemperaturesAndInputsMove) {
  for (int model : {100, 106}) {
    SCOPED_TRACE(model);
    auto d = Make(model);
    d->SetLiveValues(true);
    ASSERT_EQ(Write(*d, 0x010D, 4000), 0);  // F113 40.00 Hz
    ASSERT_EQ(Write(*d, 0x2000, 1), 0);
    std::vector<uint16_t> freqs;
    std::set<uint16_t> temps, ai1, bus;
    for (int i = 0; i < 12; ++i) {
      // One block read gives every value from the same moment and moves the live values on by one
      // step, so the twelve passes are twelve steps of the ramp.
      const auto block = ReadMany(*d, 0x1000, 24);
      ASSERT_EQ(block.size(), 24u);
      freqs.push_back(block[0]);
      temps.insert(block[7]);
      ai1.insert(block[0x0D]);
      bus.insert(block[4]);
      EXPECT_EQ(block[5] & 0xFF, 1) << "the run state stays";
    }
    EXPECT_GT(freqs.front(), 0);
    EXPECT_LT(freqs.front(), 4000) << "the output starts below the target";
    for (std::size_t i = 1; i < freqs.size(); ++i) EXPECT_GE(freqs[i], freqs[i - 1]) << "rising at read " << i;
    EXPECT_EQ(freqs.back(), 4000) << "the ramp ends at F113";
    EXPECT_GT(temps.size(), 1u);
    EXPECT_GT(ai1.size(), 1u);
    EXPECT_GT(bus.size(), 1u);
    ASSERT_EQ(Write(*d, 0x2000, 3), 0);
    uint16_t f = 4000;
    // The loop ends early once the output is at 0, and twelve reads are the limit for getting
    // there. Each reading may repeat the one before but not exceed it.
    for (int i = 0; i < 12 && f > 0; ++i) {
      const uint16_t now = ReadMany(*d, 0x1000, 24)[0];
      EXPECT_LE(now, f);
      f = now;
    }
    EXPECT_EQ(f, 0) << "stopped, the output ramps back to 0";
  }
}

TEST(LiveValues, EnabledServoTurnsAndItsCountersMove) {
  for (int model : {0, 2}) {
    SCOPED_TRACE(model);
    auto d = Make(model);
    d->SetLiveValues(true);
    auto first = ReadMany(*d, 0x0384, 26);
    EXPECT_EQ(Pair(first[4], first[5], model == 2), 0) << "a disabled servo stands still";
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);  // Po100: enabled
    std::set<int32_t> currents, positions;
    std::set<uint16_t> inputs;
    for (int i = 0; i < 8; ++i) {
      const auto b = ReadMany(*d, 0x0384, 26);
      currents.insert(Pair(b[0], b[1], model == 2));
      EXPECT_GE(Pair(b[4], b[5], model == 2), 10000) << "about 1000 r/min in 0.1 r/min";
      positions.insert(Pair(b[6], b[7], model == 2));
      // The input word lies at index 0x17 of the 26-word block, so it comes from the same read as
      // the current, speed and position.
      inputs.insert(b[0x039B - 0x0384] & 0xFF);
      EXPECT_TRUE(Read(*d, 0x03B0) & 0x02) << "enabled bit";
    }
    EXPECT_GT(currents.size(), 1u);
    // As many different positions as reads means that no two reads returned the same one; the
    // current and the inputs need only change at least once.
    EXPECT_EQ(positions.size(), 8u) << "the position moves every read";
    EXPECT_GT(inputs.size(), 1u);
    d->SetAlarm(5);
    const auto b = ReadMany(*d, 0x0384, 26);
    EXPECT_EQ(Pair(b[4], b[5], model == 2), 0) << "a fault stops it";
  }
}

TEST(LiveValues, TickMovesTheValuesAsReadsDo) {
  auto d = Make(100);
  d->SetLiveValues(true);
  ASSERT_EQ(Write(*d, 0x010D, 5000), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  // Taken right after the run command, where the output must not have reached the target yet;
  // otherwise the ticks below would prove nothing.
  const uint16_t before = d->Register(0x1000);
  d->Tick(20);
  EXPECT_NE(before, 5000);
  EXPECT_EQ(d->Register(0x1000), 5000);
}

// Live values are off unless switched on, so an enabled servo and an idle inverter must both
// answer two equal reads in a row.
TEST(LiveValues, StayStillWhenOff) {
  auto d = Make(0);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  const auto a = ReadMany(*d, 0x0384, 26);
  EXPECT_EQ(ReadMany(*d, 0x0384, 26), a);
  auto inv = Make(106);
  const auto s = ReadMany(*inv, 0x1000, 24);
  EXPECT_EQ(ReadMany(*inv, 0x1000, 24), s);
}

namespace {

// The high-speed counters' count and capture values move on every read
// that covers them, one counter into the negative, and refuse writes.
TEST(LiveValues, HighSpeedCounterValuesMoveBetweenReadsAndRefuseWrites) {
  auto d = Make(0);
  d->SetLiveValues(true);
  std::set<int32_t> counts1, counts2, captures1;
  bool negative = false;
  for (int i = 0; i < 6; ++i) {
    const auto b = ReadMany(*d, 0x044C, 22);
    // Offsets count from 0x044C with the low word first: words 6 and 7 are the first count at
    // 0x0452, 8 and 9 its capture, 16 and 17 the second count at 0x045C. The words are widened to
    // uint32_t before the shift so that a negative count keeps its sign bit.
    const auto count1 = static_cast<int32_t>(uint32_t{b[6]} | uint32_t{b[7]} << 16);
    const auto count2 = static_cast<int32_t>(uint32_t{b[16]} | uint32_t{b[17]} << 16);
    counts1.insert(count1);
    counts2.insert(count2);
    captures1.insert(static_cast<int32_t>(uint32_t{b[8]} | uint32_t{b[9]} << 16));
    negative = negative || count2 < 0;
  }
  EXPECT_EQ(counts1.size(), 6u);
  EXPECT_EQ(counts2.size(), 6u);
  EXPECT_GT(captures1.size(), 1u);
  EXPECT_TRUE(negative);
  // Both addresses lie inside the block read above, 0x0452 at word 6 and 0x045F at word 19, so the
  // refusal is checked for each counter's part of it.
  EXPECT_NE(Write(*d, 0x0452, 5), 0);
  EXPECT_NE(Write(*d, 0x045F, 5), 0);
  // Off, the values stay.
  auto still = Make(0);
  const auto a = ReadMany(*still, 0x0452, 4);
  EXPECT_EQ(ReadMany(*still, 0x0452, 4), a);
}

}  // namespace
