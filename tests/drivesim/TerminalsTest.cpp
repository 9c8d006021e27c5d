// The inverters' terminal patterns: the words of each pattern on the
// drive's clock, the command text, and the terminal registers of a drive
// following the pattern on the wire until it is turned off.
#include "drivesim/Terminals.h"

#include "DriveTestSupport.h"
#include "drivesim/Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace drivesim;
using dstest::Make;
using dstest::Read;
using dstest::ReadMany;

TEST(Terminals, WordsFollowTheStepOfTheClock) {
  const TerminalSpec walk{TerminalPattern::Walk, 100};
  const TerminalSpec count{TerminalPattern::Count, 50};
  struct Case {
    TerminalSpec spec;
    double t;
    TerminalWords words;
  } cases[] = {
      {walk, 0, {0x01, 0x01}},
      {walk, 99.9, {0x01, 0x01}},
      {walk, 100, {0x02, 0x02}},
      {walk, 250, {0x04, 0x04}},
      {walk, 300, {0x08, 0x01}},    // step 3: the outputs start again
      {walk, 700, {0x80, 0x02}},    // step 7: OP8
      {walk, 800, {0x01, 0x04}},    // step 8: OP1 again, the third output
      {walk, 2400, {0x01, 0x01}},   // step 24: both start again together
      {count, 0, {0, 0}},
      {count, 50, {1, 1}},
      {count, 5 * 50, {5, 5}},
      {count, 255 * 50, {255, 7}},
      {count, 256 * 50, {0, 0}},
      {count, 1000 * 50 + 10, {1000 % 256, 0}},
      {walk, -5, {0x01, 0x01}},     // before the clock's start: step 0
      {walk, std::numeric_limits<double>::quiet_NaN(), {0x01, 0x01}},
      {count, std::numeric_limits<double>::infinity(), {0, 0}},
      {count, 1e300, {0, 0}},       // far beyond any run: a defined word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TerminalWordsAt(c.spec, c.t), c.words)
        << TerminalPatternName(c.spec.pattern) << " " << c.spec.periodMs << " at " << c.t;
  }
  // Whatever step such a time is, the words are ones the pattern makes.
  const TerminalWords far = TerminalWordsAt(walk, 1e300);
  EXPECT_EQ(__builtin_popcount(far.inputs), 1);
  EXPECT_EQ(__builtin_popcount(far.outputs), 1);
  EXPECT_LT(far.outputs, 8);
}

TEST(Terminals, CommandText) {
  EXPECT_EQ(ParseTerminalSpec("walk 200"), (TerminalSpec{TerminalPattern::Walk, 200}));
  EXPECT_EQ(ParseTerminalSpec("count 1.5"), (TerminalSpec{TerminalPattern::Count, 1.5}));
  for (const char* bad : {"", "walk", "walk 0", "walk -10", "walk 0.5", "walk nan", "walk inf", "march 100",
                          "walk 100 3", "count x"})
    EXPECT_FALSE(ParseTerminalSpec(bad).has_value()) << bad;
}

// On the wire: model 100 and model 200 (whose 0x100C carries the relay in
// bit 0) read the pattern's words on the drive's clock, single registers
// and a read across both; "terminals off" gives the registers back.
TEST(Terminals, InvertersReadThePatternUntilItIsTurnedOff) {
  for (int model : {100, 200}) {
    SCOPED_TRACE(model);
    auto d = Make(model);
    double now = 0;
    d->SetWaveClock([&now] { return now; });
    const uint16_t before = Read(*d, kInputTerminals);
    EXPECT_EQ(RunCommand(*d, "terminals walk 100"), "ok");
    EXPECT_EQ(Read(*d, kInputTerminals), 0x01);
    EXPECT_EQ(Read(*d, kOutputTerminals), 0x01);
    now = 350;
    EXPECT_EQ(Read(*d, kInputTerminals), 0x08);
    EXPECT_EQ(ReadMany(*d, kInputTerminals, 2), (std::vector<uint16_t>{0x08, 0x01}));
    EXPECT_EQ(d->Register(kOutputTerminals), 0x01) << "the direct view follows the pattern too";
    now = 720;
    EXPECT_EQ(ReadMany(*d, 0x1000, 0x20).at(0x0B), 0x80) << "a read of the whole status block";
    EXPECT_EQ(RunCommand(*d, "terminals count 10"), "ok");
    EXPECT_EQ(Read(*d, kInputTerminals), 72);
    EXPECT_EQ(Read(*d, kOutputTerminals), 0);
    EXPECT_EQ(RunCommand(*d, "terminals off"), "ok");
    EXPECT_EQ(Read(*d, kInputTerminals), before);
  }
}

TEST(Terminals, RefusedTextsAndFamiliesChangeNothing) {
  auto servo = Make(0);
  EXPECT_EQ(RunCommand(*servo, "terminals walk 100").rfind("error", 0), 0u);
  auto d = Make(100);
  const uint16_t before = Read(*d, kInputTerminals);
  for (const char* bad : {"terminals", "terminals walk", "terminals walk 0", "terminals hop 100", "terminals off 1"})
    EXPECT_EQ(RunCommand(*d, bad).rfind("error", 0), 0u) << bad;
  EXPECT_EQ(Read(*d, kInputTerminals), before);
}

}  // namespace
