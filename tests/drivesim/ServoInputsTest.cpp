// A servo's digital input levels: the pattern set at its terminals, forced
// functions shown at the terminals they are assigned to by each terminal's
// logic, the pattern again after the release; a set pattern holds while
// the live values run.
#include "DriveTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace dstest;

TEST(ServoInputs, ForcedFunctionsShowAtTheirTerminalsByLogicUntilReleased) {
  const struct {
    const char* name;
    uint16_t assignment;  // register 0x0197 + terminal
    int terminal;
    uint16_t forceRegister, forceWord;
    uint16_t levels;
  } cases[] = {
      {"ESP on DI2, active high", 0x010C, 1, 0x2779, 0x1000, 0x07},
      {"F-INH on DI3, active low", 0x000E, 2, 0x2779, 0x4000, 0x01},
      {"function 20 on DI4", 0x0114, 3, 0x277A, 0x0010, 0x0D},
      {"function 32 on DI5", 0x0120, 4, 0x278A, 0x0001, 0x15},
      {"a function no terminal has", 0x0101, 5, 0x2779, 0x0004, 0x05},
  };
  for (int model : {0, 1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(model) + " " + c.name);
      auto d = Make(model);
      for (uint16_t k = 0; k < 8; ++k) d->SetRegister(static_cast<uint16_t>(0x0197 + k), 0x0100 | (40 + k));
      d->SetRegister(static_cast<uint16_t>(0x0197 + c.terminal), c.assignment);
      d->SetRegister(0x039B, 0x0005);  // DI1 and DI3 high at the terminals
      EXPECT_EQ(Read(*d, 0x039B), 0x0005);
      ASSERT_EQ(Write(*d, c.forceRegister, c.forceWord), 0);
      EXPECT_EQ(Read(*d, 0x039B), c.levels);
      for (uint16_t r : {0x2778, 0x2779, 0x277A, 0x278A}) ASSERT_EQ(Write(*d, r, 0), 0);
      EXPECT_EQ(Read(*d, 0x039B), 0x0005);
    }
  }
}

TEST(ServoInputs, ASetPatternHoldsWhileTheLiveValuesRun) {
  auto d = Make(0);
  d->SetLiveValues(true);
  ASSERT_EQ(Write(*d, 0x0064, 1), 0);
  // The live values move with each read of the status block.
  auto inputs = [&] { return ReadMany(*d, 0x0384, 26)[0x039B - 0x0384]; };
  std::set<uint16_t> rotating;
  for (int i = 0; i < 6; ++i) rotating.insert(inputs() & 0xFF);
  EXPECT_GT(rotating.size(), 1u);
  d->SetRegister(0x039B, 0x0012);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(inputs(), 0x0012);
}

}  // namespace
