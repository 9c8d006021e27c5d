// The servo drive's program memory on raw frames: broken load sequences of
// the built-in PLC program and the factory values are refused, end the load
// they belong to and leave what was stored before.
#include "DriveTestSupport.h"

#include "drivesim/ProgramMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dstest;
using drivesim::kFactoryMarkerWord;
using drivesim::kFactoryUnlockWord;

// The servo family's codes: a write not allowed now, a value out of range.
constexpr uint8_t kLocked = 1;
constexpr uint8_t kBadValue = 2;

constexpr uint16_t kStart = 0x04AF, kEnded = 0x0496, kCount = 0x0495;
constexpr uint16_t kProgram = 3000, kUnlock = 0x0350, kMarker = 0x157C, kValues = 5501;

// One write: a single register (function 6) or a block (function 16).
struct W {
  uint16_t address;
  std::vector<uint16_t> values;
  bool block = false;
};
W S(uint16_t a, uint16_t v) { return {a, {v}}; }
W B(uint16_t a, std::vector<uint16_t> v) { return {a, std::move(v), true}; }

uint8_t Send(drivesim::Drive& d, const W& w) {
  return w.block ? WriteBlock(d, w.address, w.values) : Write(d, w.address, w.values.front());
}

const std::vector<uint16_t> kOldProgram = {0x0000, 0x0001, 0x0116, 0xFFFF, 0x0005, 0x004B};
const std::vector<uint16_t> kOldValues = {0x1111, 0x2222, 0x3333};

// A drive holding kOldProgram and kOldValues, loaded by correct sequences.
std::unique_ptr<drivesim::Drive> Loaded(int model = 0) {
  auto d = Make(model);
  EXPECT_EQ(Write(*d, kStart, 1), 0);
  EXPECT_EQ(WriteBlock(*d, kProgram, kOldProgram), 0);
  EXPECT_EQ(Write(*d, kEnded, 1), 0);
  EXPECT_EQ(Write(*d, kCount, static_cast<uint16_t>(kOldProgram.size())), 0);
  EXPECT_EQ(Write(*d, kUnlock, kFactoryUnlockWord), 0);
  EXPECT_EQ(Write(*d, kMarker, kFactoryMarkerWord), 0);
  for (std::size_t i = 0; i < kOldValues.size(); ++i)
    EXPECT_EQ(Write(*d, static_cast<uint16_t>(kValues + i), kOldValues[i]), 0);
  EXPECT_EQ(d->StoredPlcProgram(), kOldProgram);
  EXPECT_EQ(d->StoredFactoryValues(), kOldValues);
  return d;
}

TEST(ProgramMemory, BrokenSequencesAreRefused) {
  struct Case {
    const char* what;
    std::vector<W> accepted;  // each answered normally
    W refused;
    uint8_t code;
  };
  const Case cases[] = {
      // Program.
      {"word without a start", {}, S(kProgram, 7), kLocked},
      {"block without a start", {}, B(kProgram, {1, 2, 3}), kLocked},
      {"first word not at 3000", {S(kStart, 1)}, S(kProgram + 1, 7), kLocked},
      {"a word skipped", {S(kStart, 1), S(kProgram, 7)}, S(kProgram + 2, 7), kLocked},
      {"a word repeated", {S(kStart, 1), S(kProgram, 7)}, S(kProgram, 7), kLocked},
      {"blocks overlapping", {S(kStart, 1), B(kProgram, {1, 2, 3})}, B(kProgram + 2, {3, 4}), kLocked},
      {"a word after the end", {S(kStart, 1), S(kProgram, 7), S(kEnded, 1)}, S(kProgram + 1, 7), kLocked},
      {"count before the end", {S(kStart, 1), S(kProgram, 7)}, S(kCount, 1), kLocked},
      {"count too small", {S(kStart, 1), B(kProgram, {1, 2}), S(kEnded, 1)}, S(kCount, 1), kBadValue},
      {"count too large", {S(kStart, 1), B(kProgram, {1, 2}), S(kEnded, 1)}, S(kCount, 3), kBadValue},
      {"count of an empty load", {S(kStart, 1), S(kEnded, 1)}, S(kCount, 1), kBadValue},
      {"count without a load", {}, S(kCount, 6), kLocked},
      {"count twice", {S(kStart, 1), B(kProgram, kOldProgram), S(kEnded, 1), S(kCount, 6)}, S(kCount, 6), kLocked},
      {"end without a start", {S(kEnded, 1)}, S(kCount, 0), kLocked},
      {"load ended by 0x04AF := 0", {S(kStart, 1), S(kProgram, 7), S(kStart, 0), S(kEnded, 1)}, S(kCount, 1),
       kLocked},
      {"load ended by 0x0496 := 0", {S(kStart, 1), S(kProgram, 7), S(kEnded, 0), S(kEnded, 1)}, S(kCount, 1),
       kLocked},
      {"a new start drops the words", {S(kStart, 1), S(kProgram, 7), S(kStart, 1), S(kEnded, 1)}, S(kCount, 1),
       kBadValue},
      {"count and end in one block, count first", {S(kStart, 1), S(kProgram, 7)}, B(kCount, {1, 1}), kLocked},
      // Factory values.
      {"value without unlock and marker", {}, S(kValues, 7), kLocked},
      {"value block without unlock and marker", {}, B(kValues, {7, 8}), kLocked},
      {"marker without unlock", {}, S(kMarker, kFactoryMarkerWord), kLocked},
      {"wrong unlock word", {S(kUnlock, 0x1234)}, S(kMarker, kFactoryMarkerWord), kLocked},
      {"unlock taken back", {S(kUnlock, kFactoryUnlockWord), S(kUnlock, 0)}, S(kMarker, kFactoryMarkerWord),
       kLocked},
      {"wrong marker word", {S(kUnlock, kFactoryUnlockWord)}, S(kMarker, kFactoryMarkerWord + 1), kBadValue},
      {"values without marker", {S(kUnlock, kFactoryUnlockWord)}, S(kValues, 7), kLocked},
      {"marker and values in one block without unlock", {}, B(kMarker, {kFactoryMarkerWord, 7}), kLocked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = Loaded();
    for (const W& w : c.accepted) ASSERT_EQ(Send(*d, w), 0) << w.address;
    const std::vector<uint16_t> before = ReadMany(*d, c.refused.address, static_cast<uint16_t>(c.refused.values.size()));
    EXPECT_EQ(Send(*d, c.refused), c.code);
    // A refused request is not carried out, not even in part.
    EXPECT_EQ(ReadMany(*d, c.refused.address, static_cast<uint16_t>(c.refused.values.size())), before);
    EXPECT_EQ(d->StoredPlcProgram(), kOldProgram);
    EXPECT_EQ(d->StoredFactoryValues(), kOldValues);
  }
}

TEST(ProgramMemory, ARefusedWriteEndsItsLoad) {
  auto d = Loaded();
  ASSERT_EQ(Write(*d, kStart, 1), 0);
  ASSERT_EQ(Write(*d, kProgram, 7), 0);
  EXPECT_EQ(Write(*d, kProgram + 2, 9), kLocked);
  // The words that would have continued it are refused as well.
  EXPECT_EQ(Write(*d, kProgram + 1, 8), kLocked);
  EXPECT_EQ(Write(*d, kEnded, 1), 0);
  EXPECT_EQ(Write(*d, kCount, 1), kLocked);
  // A wrong count ends the load too: the right one cannot follow.
  ASSERT_EQ(Write(*d, kStart, 1), 0);
  ASSERT_EQ(Write(*d, kProgram, 7), 0);
  ASSERT_EQ(Write(*d, kEnded, 1), 0);
  EXPECT_EQ(Write(*d, kCount, 2), kBadValue);
  EXPECT_EQ(Write(*d, kCount, 1), kLocked);
  EXPECT_EQ(d->StoredPlcProgram(), kOldProgram);

  // A value out of order closes the value area: the rest is refused.
  ASSERT_EQ(Write(*d, kUnlock, kFactoryUnlockWord), 0);
  ASSERT_EQ(Write(*d, kMarker, kFactoryMarkerWord), 0);
  ASSERT_EQ(Write(*d, kValues, 0xAAAA), 0);
  EXPECT_EQ(Write(*d, kValues + 2, 0xCCCC), kLocked);
  EXPECT_EQ(Write(*d, kValues + 1, 0xBBBB), kLocked);
  // Nothing closes a value load, so each value is kept as it arrives.
  EXPECT_EQ(d->StoredFactoryValues(), std::vector<uint16_t>{0xAAAA});
  // The unlock opens the area once: a second marker needs it again.
  EXPECT_EQ(Write(*d, kMarker, kFactoryMarkerWord), kLocked);

  // Afterwards a correct sequence is taken, in one block as well.
  ASSERT_EQ(WriteBlock(*d, kStart, {1}), 0);
  ASSERT_EQ(WriteBlock(*d, kProgram, {5, 6, 7}), 0);
  ASSERT_EQ(WriteBlock(*d, kEnded, {1}), 0);
  ASSERT_EQ(WriteBlock(*d, kCount, {3}), 0);
  EXPECT_EQ(d->StoredPlcProgram(), (std::vector<uint16_t>{5, 6, 7}));
  EXPECT_EQ(Read(*d, kCount), 3);
  ASSERT_EQ(Write(*d, kUnlock, kFactoryUnlockWord), 0);
  ASSERT_EQ(WriteBlock(*d, kMarker, {kFactoryMarkerWord, 0x0102, 0x0304}), 0);
  EXPECT_EQ(d->StoredFactoryValues(), (std::vector<uint16_t>{0x0102, 0x0304}));
}

TEST(ProgramMemory, OtherRegistersAndWritesBetweenTheStepsAreFree) {
  auto d = Loaded();
  // Parameter list downloads write PL174 and PL199 as ordinary values.
  EXPECT_EQ(Write(*d, kEnded, 1), 0);
  EXPECT_EQ(Write(*d, kStart, 0), 0);
  // A cam table between start and program words does not disturb the load.
  ASSERT_EQ(Write(*d, kStart, 1), 0);
  ASSERT_EQ(WriteBlock(*d, 0x04B0, {1, 2, 3, 4}), 0);
  ASSERT_EQ(WriteBlock(*d, kProgram, {9, 8}), 0);
  ASSERT_EQ(Write(*d, 0x0064, 0), 0);
  ASSERT_EQ(Write(*d, kEnded, 1), 0);
  ASSERT_EQ(Write(*d, kCount, 2), 0);
  EXPECT_EQ(d->StoredPlcProgram(), (std::vector<uint16_t>{9, 8}));
  // The factory values are untouched by a program load.
  EXPECT_EQ(d->StoredFactoryValues(), kOldValues);
}

TEST(ProgramMemory, GuardWordsOfTheDrive) {
  auto d = Make(1);
  d->SetFactoryGuardWords(0x5AA5, 0x1234);
  EXPECT_EQ(Write(*d, kUnlock, kFactoryUnlockWord), 0);
  EXPECT_EQ(Write(*d, kMarker, 0x1234), kLocked);
  EXPECT_EQ(Write(*d, kUnlock, 0x5AA5), 0);
  EXPECT_EQ(Write(*d, kMarker, kFactoryMarkerWord), kBadValue);
  EXPECT_EQ(Write(*d, kUnlock, 0x5AA5), 0);
  EXPECT_EQ(Write(*d, kMarker, 0x1234), 0);
  EXPECT_EQ(Write(*d, kValues, 0x0042), 0);
  EXPECT_EQ(d->StoredFactoryValues(), std::vector<uint16_t>{0x0042});
}

TEST(ProgramMemory, EveryServoModelHasItAndNoOtherDrive) {
  for (int model : {0, 1, 2}) {
    SCOPED_TRACE(model);
    auto d = Loaded(model);
    EXPECT_EQ(Write(*d, kProgram, 1), kLocked);
  }
  // On the other vendor's PLC 0x157D is the data register D1405.
  auto plc = Make(500);
  EXPECT_EQ(Write(*plc, kValues, 0x0042), 0);
  EXPECT_EQ(Read(*plc, kValues), 0x0042);
  EXPECT_TRUE(plc->StoredFactoryValues().empty());
  auto inverter = Make(100);
  EXPECT_EQ(Write(*inverter, kUnlock, 5), 0);  // F380
  EXPECT_TRUE(inverter->StoredPlcProgram().empty());
}

}  // namespace
