// The simulated servo's multi-step position run: started by Po342 := 1
// only while enabled, one segment per read of Po100 moving the position
// counters by the segment's target, cycles counted by Po349 (0: without
// end), then Po100 reads 0; a forced STOP halts it with the drive still on;
// a fault or Po100 := 0 ends it.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

namespace multisteprun {
namespace {

using dstest::Make;
using dstest::Read;
using dstest::ReadMany;
using dstest::Write;
using dstest::WriteBlock;

int32_t Counter(drivesim::Drive& d) {
  const auto w = ReadMany(d, 0x038A, 2);
  return static_cast<int32_t>(static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 16);
}

// Two segments of +100 and -30 (segment byte 2), `cycles` cycles.
void TwoSegments(drivesim::Drive& d, uint16_t cycles) {
  ASSERT_EQ(WriteBlock(d, 348, {0x0200, cycles, 100, 0, 0xFFE2, 0xFFFF}), 0);
}

TEST(MultiStepRun, RunsItsSegmentsAndCyclesThenLeavesTheMode) {
  struct Case {
    uint16_t cycles;
    int pollsWhileOn;  // reads of Po100 answered 1 before the one that reads 0
  };
  for (const Case c : {Case{1, 1}, Case{3, 5}}) {
    auto d = Make(0);
    TwoSegments(*d, c.cycles);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    const int32_t start = Counter(*d);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    for (int i = 0; i < c.pollsWhileOn; ++i) EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1) << c.cycles << " poll " << i;
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0) << c.cycles << ": the run ended";
    EXPECT_EQ(Counter(*d) - start, 70 * c.cycles);
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0) << "and stays off";
  }
}

TEST(MultiStepRun, CycleCountZeroRunsWithoutEnd) {
  auto d = Make(2);
  TwoSegments(*d, 0);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  ASSERT_EQ(Write(*d, 342, 1), 0);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(Read(*d, 0x0064) & 0xFF, 1) << i;
}

TEST(MultiStepRun, StartsOnlyWhileEnabledAndEndsOnStopFaultOrServoOff) {
  // Not enabled: Po342 := 1 starts nothing.
  {
    auto d = Make(0);
    TwoSegments(*d, 1);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    const int32_t before = Counter(*d);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    EXPECT_EQ(Counter(*d), before);
  }
  // A forced STOP halts it; the drive stays on; a new start runs again.
  {
    auto d = Make(1);
    TwoSegments(*d, 1);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    ASSERT_EQ(Write(*d, 0x2779, 0x0200), 0);
    const int32_t halted = Counter(*d);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    EXPECT_EQ(Counter(*d), halted);
    ASSERT_EQ(Write(*d, 0x2779, 0), 0);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0);
  }
  // A fault ends it and disables.
  {
    auto d = Make(0);
    TwoSegments(*d, 0);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    d->SetAlarm(21);
    EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 0);
    const int32_t after = Counter(*d);
    d->SetAlarm(0);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    EXPECT_EQ(Counter(*d), after) << "the run does not come back with the servo";
  }
  // Po100 := 0 ends it.
  {
    auto d = Make(0);
    TwoSegments(*d, 0);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    ASSERT_EQ(Write(*d, 342, 1), 0);
    ASSERT_EQ(Write(*d, 0x0064, 0), 0);
    const int32_t off = Counter(*d);
    ASSERT_EQ(Write(*d, 0x0064, 1), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(*d, 0x0064) & 0xFF, 1);
    EXPECT_EQ(Counter(*d), off);
  }
}

}  // namespace
}  // namespace multisteprun
