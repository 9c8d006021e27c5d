// The simulated drives' fault histories: a raised alarm recorded whole with
// the live values before it, the older records moving down, the counters
// and the model copies, and a record loaded without raising the alarm.
#include "DriveTestSupport.h"

#include "drivesim/AlarmRecords.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dstest::Make;
using dstest::Read;
using dstest::ReadMany;
using dstest::Write;
using Words = std::vector<uint16_t>;

TEST(AlarmRecords, ServoKeepsThreeRecordsAndTheTenLatestCodes) {
  auto d = Make(0);
  d->SetRegister(0x0384, 123);     // current, 0.1 A (low word first)
  d->SetRegister(0x0385, 0);
  d->SetRegister(0x0388, 0xFFF6);  // speed -1.0 r/min
  d->SetRegister(0x0389, 0xFFFF);
  d->SetAlarm(6);
  EXPECT_NE(Read(*d, 0x03B0) & 0x40, 0) << "status bit 6";
  d->SetAlarm(0);
  EXPECT_EQ(Read(*d, 0x03B0) & 0x40, 0);
  for (uint16_t code : {10, 12}) d->SetAlarm(code);
  const Words block = ReadMany(*d, 0x02EE, 30);
  EXPECT_EQ(Words(block.begin(), block.begin() + 9), (Words{12, 123, 0, 10, 123, 0, 6, 123, 0xFFF6}))
      << "newest first; a disabled drive stands still";
  EXPECT_EQ(Words(block.begin() + 10, block.begin() + 14), (Words{12, 10, 6, 0}));
  EXPECT_EQ(Words(block.begin() + 20, block.begin() + 24), (Words{12, 10, 6, 0}));
  // Eleven faults: the oldest leaves the list of ten.
  for (uint16_t code = 20; code < 28; ++code) d->SetAlarm(code);
  const Words codes = ReadMany(*d, 0x02EE + 10, 10);
  EXPECT_EQ(codes, (Words{27, 26, 25, 24, 23, 22, 21, 20, 12, 10}));
}

TEST(AlarmRecords, Model2TakesTheLowWordOfItsHighFirstPairs) {
  auto d = Make(2);
  d->SetRegister(0x0384, 0);
  d->SetRegister(0x0385, 55);
  d->SetAlarm(3);
  EXPECT_EQ(ReadMany(*d, 0x02EE, 2), (Words{3, 55}));
}

TEST(AlarmRecords, InvertersRecordFrequencyCurrentAndBusVoltage) {
  struct Case {
    int model;
    uint16_t counter;       // address of the counter the fault counts in, 0: none
    uint16_t extraCounter;  // the model's own counter, 0: none
  } cases[] = {{101, 0x0708 + 12, 0}, {106, 0x0708 + 12, 0x0749}, {200, 0x0708 + 12, 0x0730}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    auto d = Make(c.model);
    ASSERT_EQ(Write(*d, 0x010D, 4000), 0);  // F113
    ASSERT_EQ(Write(*d, 0x2000, 1), 0);     // run
    const uint16_t volts = Read(*d, 0x1004);
    d->SetAlarm(2);  // over current
    EXPECT_GT(Read(*d, 0x1005) & 0xFF, 2) << "fault state";
    ASSERT_EQ(Write(*d, 0x2000, 9), 0);     // fault reset
    d->SetAlarm(0x0306);                    // under voltage (low byte 6)
    const Words f708 = ReadMany(*d, 0x0708, 16);
    EXPECT_EQ(Words(f708.begin(), f708.begin() + 3), (Words{6, 2, 0}));
    EXPECT_EQ(Words(f708.begin() + 6, f708.begin() + 9), (Words{4000, 50, volts})) << "the running record";
    EXPECT_EQ(f708[3], 0) << "stopped at the second fault";
    EXPECT_EQ(f708[12], 1);
    EXPECT_EQ(f708[14], 1);
    if (c.extraCounter) {
      EXPECT_EQ(Read(*d, c.extraCounter), 2);
    }
  }
}

TEST(AlarmRecords, Model100CopiesTheRecordsAfterItsStreamWords) {
  auto d = Make(100);
  ASSERT_EQ(Write(*d, 0x010D, 2500), 0);
  ASSERT_EQ(Write(*d, 0x2000, 1), 0);
  d->SetAlarm(7);
  ASSERT_EQ(Write(*d, 0x2000, 9), 0);
  d->SetAlarm(3);
  const Words copy = ReadMany(*d, 0x1300, 16);
  const Words f708 = ReadMany(*d, 0x0708, 12);
  EXPECT_EQ(Words(copy.begin() + 4, copy.begin() + 7), (Words{3, 7, 0}));
  EXPECT_EQ(Words(copy.begin() + 7, copy.end()), Words(f708.begin() + 3, f708.end()));
  EXPECT_EQ(copy[10], 2500);
  EXPECT_EQ(Words(copy.begin(), copy.begin() + 4), (Words{0, 0, 0, 0}));
  EXPECT_EQ(Read(*d, 0x0746), 5328) << "F770 above 5321: the page reads the copy";
}

TEST(AlarmRecords, ALoadedRecordLeavesTheFaultState) {
  auto d = Make(0);
  drivesim::LoadAlarmRecord(*d, {9, {100, 200, 0}});
  EXPECT_EQ(ReadMany(*d, 0x02EE, 3), (Words{9, 100, 200}));
  EXPECT_EQ(Read(*d, 0x03B0) & 0x40, 0) << "no alarm raised";
  // The stdin command does the same, and refuses what it cannot take.
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"record 12 5 65535", "ok"},  {"record 0", "error record CODE [V1 [V2 [V3]]]"},
      {"record", "error record CODE [V1 [V2 [V3]]]"}, {"record 3 65536", "error record CODE [V1 [V2 [V3]]]"},
      {"record x", "error record CODE [V1 [V2 [V3]]]"}, {"record 1 2 3 4 5", "error record CODE [V1 [V2 [V3]]]"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::istringstream in(c.line);
    for (std::string t; in >> t;) words.push_back(t);
    EXPECT_EQ(drivesim::AlarmRecordCommand(*d, words), std::optional<std::string>(c.answer)) << c.line;
  }
  EXPECT_EQ(drivesim::AlarmRecordCommand(*d, {"alarm", "3"}), std::nullopt);
  EXPECT_EQ(ReadMany(*d, 0x02EE, 6), (Words{12, 5, 65535, 9, 100, 200}));
  // A PLC keeps no fault history.
  auto plc = Make(301);
  EXPECT_TRUE(drivesim::AlarmRecordWrites(301, {5, {}}, [&](uint16_t a) { return plc->Register(a); }).empty());
}

}  // namespace
