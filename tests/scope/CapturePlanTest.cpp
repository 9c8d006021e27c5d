// The triggered capture's drive operations: configuration and arming per
// family, ready poll, re-arm, the end writes, the readout transactions and
// the start's refusals.

#include "scope/core/CapturePlan.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include "support/HexBytes.h"

namespace {

using namespace scope;
using K = DriveStep::Kind;

// Builds an expected read or write. A step that is expected to be retried has to name its count,
// such as 5 for the inverter's arming write.
DriveStep Step(K kind, uint16_t address, uint16_t value, int tries = 1) {
  DriveStep s;
  s.kind = kind;
  s.address = address;
  s.value = value;
  s.tries = tries;
  return s;
}

// Builds an expected register block from hex text, two bytes to a register with the high byte
// first, so "04E2" is 1250.
DriveStep Block(uint16_t address, const char* hex) {
  DriveStep s;
  s.kind = K::Block;
  s.address = address;
  s.bytes = HexBytes(hex);
  return s;
}

TEST(CaptureStartPlan, Inverter) {
  TriggerSettings s;
  s.sampleTime = 125;
  s.objects = {0, 1, 16, 3};
  s.triggerObject = 2;
  s.triggerValue = -5;
  s.triggerMode = 1;
  const CapturePlan p = CaptureStartPlan(CaptureFamily::Inverter, s);
  ASSERT_TRUE(p.ok());
  // The eight words are the sample time times ten (125 gives 1250, 04E2), the four channel objects
  // unchanged, the trigger object, the trigger value in two's complement (-5 gives FFFB) and the
  // mode. Object 16 on channel 3 brings in the leading read of 0x0803.
  EXPECT_EQ(p.steps, (std::vector<DriveStep>{
                         Step(K::Read, 0x0803, 0),
                         Step(K::Write, 0x2100, 2),
                         Block(0x2102, "04E2 0000 0001 0010 0003 0002 FFFB 0001"),
                         Step(K::WriteQuiet, 0x210A, 1, 5),
                     }));
  // F803 only for an object above 15 on channels 1-3.
  s.objects = {0, 1, 2, 22};
  const CapturePlan q = CaptureStartPlan(CaptureFamily::Inverter, s);
  ASSERT_TRUE(q.ok());
  // Object 22 sits on channel 4 and does not count, so the plan opens with the 0x2100 write and
  // the block moves up to index 1.
  EXPECT_EQ(q.steps.front(), Step(K::Write, 0x2100, 2));
  EXPECT_EQ(q.steps[1].bytes.size(), 16u);
}

TEST(CaptureStartPlan, Servo) {
  TriggerSettings s;
  s.sampleTime = 10;
  s.objects = {3, 1, 2, 0};
  s.triggerObject = 0;
  s.triggerValue = 35;
  s.triggerMode = 2;
  s.speedUnit = 1;
  const CapturePlan p = CaptureStartPlan(CaptureFamily::Servo, s);
  ASSERT_TRUE(p.ok());
  // The servo block has nine words: channel objects go out one higher (3, 1, 2, 0 become 4, 2, 3,
  // 1), then a zero word, the sample time unscaled (10 is 000A), the trigger object plus one, the
  // value 35 as 0023 and the mode. Object 3 on channel 1 calls for the 0x005A write, which carries
  // speedUnit.
  EXPECT_EQ(p.steps, (std::vector<DriveStep>{
                         Step(K::Write, 0x005E, 1),
                         Block(0x0051, "0004 0002 0003 0001 0000 000A 0001 0023 0002"),
                         Step(K::Write, 0x005A, 1),
                         Step(K::Write, 0x005D, 0),
                     }));
  // No speed object on channels 1-3: no precision write.
  s.objects = {0, 1, 2, 4};
  const CapturePlan q = CaptureStartPlan(CaptureFamily::Servo, s);
  // speedUnit is still 1 here, so the channel objects decide whether 0x005A is written.
  ASSERT_EQ(q.steps.size(), 3u);
  EXPECT_EQ(q.steps[2], Step(K::Write, 0x005D, 0));
}

// One settings object is reused, and a refused field gets a valid value before the next field is
// tried, so a single error is pending at a time.
TEST(CaptureStartPlan, ValuesThatDoNotFitAreRefused) {
  TriggerSettings s;
  // The trigger value must fit a signed 16-bit register: 32768 and -32769 are one step outside,
  // -32768 is the lowest accepted.
  s.triggerValue = 32768;
  EXPECT_EQ(CaptureStartPlan(CaptureFamily::Inverter, s).error, CapturePlanError::TriggerValue);
  s.triggerValue = -32769;
  EXPECT_EQ(CaptureStartPlan(CaptureFamily::Servo, s).error, CapturePlanError::TriggerValue);
  s.triggerValue = -32768;
  EXPECT_TRUE(CaptureStartPlan(CaptureFamily::Servo, s).ok());
  s.sampleTime = 6554;  // x 10 beyond 16 bits
  EXPECT_EQ(CaptureStartPlan(CaptureFamily::Inverter, s).error, CapturePlanError::SampleTime);
  // The servo sends the time unscaled, so 6554 still fits there.
  EXPECT_TRUE(CaptureStartPlan(CaptureFamily::Servo, s).ok());
  s.sampleTime = 0;
  EXPECT_EQ(CaptureStartPlan(CaptureFamily::Servo, s).error, CapturePlanError::SampleTime);
  s.sampleTime = 10;
  s.triggerObject = 255;
  EXPECT_EQ(CaptureStartPlan(CaptureFamily::Servo, s).error, CapturePlanError::Object);
  // A refused plan carries no steps, so there is no partial configuration to send.
  EXPECT_TRUE(CaptureStartPlan(CaptureFamily::Servo, s).steps.empty());
}

TEST(CapturePlan, PollRearmAndEnds) {
  // The families signal in opposite senses: the inverter's register falls to 0 when a capture is
  // ready, the servo's rises to 1. Re-arming writes the opposite value back.
  EXPECT_EQ(CaptureReadyPoll(CaptureFamily::Inverter).address, 0x210A);
  EXPECT_EQ(CaptureReadyPoll(CaptureFamily::Inverter).readyValue, 0);
  EXPECT_EQ(CaptureReadyPoll(CaptureFamily::Servo).address, 0x005D);
  EXPECT_EQ(CaptureReadyPoll(CaptureFamily::Servo).readyValue, 1);
  EXPECT_EQ(CaptureRearm(CaptureFamily::Inverter), Step(K::WriteQuiet, 0x210A, 1, 5));
  EXPECT_EQ(CaptureRearm(CaptureFamily::Servo), Step(K::SerialRearm, 0x005D, 0, 5));
  EXPECT_EQ(CaptureFamilyOfProductLine(1), CaptureFamily::Inverter);
  EXPECT_EQ(CaptureFamilyOfProductLine(0), CaptureFamily::Servo);

  using V = std::vector<DriveStep>;
  // Writing 0 takes back the 2 that the start plan put into 0x2100.
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Inverter, CaptureEnd::StopContinuous, 100),
            (V{Step(K::WriteQuiet, 0x2100, 0, 5)}));
  EXPECT_TRUE(CaptureEndSteps(CaptureFamily::Inverter, CaptureEnd::StopSingle, 100).empty());
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Inverter, CaptureEnd::AbandonAfterReadout, 106),
            (V{Step(K::WriteQuiet, 0x2100, 0, 5)}));
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Servo, CaptureEnd::StopContinuous, 1),
            (V{Step(K::WriteQuiet, 0x005D, 1, 2), Step(K::WriteQuiet, 0x005E, 0, 3)}));
  // A single stop on model 2 writes the same registers as a continuous one, but 0x005E gets two
  // tries instead of three; model 200 gets no end writes.
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Servo, CaptureEnd::StopSingle, 2),
            (V{Step(K::WriteQuiet, 0x005D, 1, 2), Step(K::WriteQuiet, 0x005E, 0, 2)}));
  EXPECT_TRUE(CaptureEndSteps(CaptureFamily::Servo, CaptureEnd::StopSingle, 200).empty());
  // Abandoning after a readout puts one read of 0x005D ahead of the two end writes; a plain
  // abandon leaves it out.
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Servo, CaptureEnd::AbandonAfterReadout, 0),
            (V{Step(K::Read, 0x005D, 0), Step(K::WriteQuiet, 0x005D, 1, 2), Step(K::WriteQuiet, 0x005E, 0, 3)}));
  EXPECT_EQ(CaptureEndSteps(CaptureFamily::Servo, CaptureEnd::Abandon, 0).size(), 2u);
}

TEST(CaptureReadout, OnlyShownChannelsPerLink) {
  const std::array<bool, 4> second = {false, true, false, false};
  const auto ascii = CaptureReadoutPlan(CaptureFamily::Servo, 0, second);
  // 25 reads of 40 registers cover the channel's 1000 points, from address 12000 for channel 2.
  ASSERT_EQ(ascii.size(), 25u);
  EXPECT_EQ(ascii.front(), (ReadoutStep{ReadoutStep::Kind::Registers, 2, 12000, 40, 0, 0, 40}));
  EXPECT_EQ(ascii.back(), (ReadoutStep{ReadoutStep::Kind::Registers, 2, 12960, 40, 0, 960, 40}));
  EXPECT_EQ(CaptureReadoutPlan(CaptureFamily::Inverter, 0, second), ascii);
  const auto blocks = CaptureReadoutPlan(CaptureFamily::Inverter, 1, second);
  ASSERT_EQ(blocks.size(), 10u);
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(blocks[static_cast<std::size_t>(j)].kind, ReadoutStep::Kind::VendorBlock);
    // A channel takes ten blocks of 100 points, so channel 2 starts at block 11, after channel 1's
    // ten.
    EXPECT_EQ(blocks[static_cast<std::size_t>(j)].block, 11 + j);
    EXPECT_EQ(blocks[static_cast<std::size_t>(j)].firstPoint, 100 * j);
  }
  const auto rtu = CaptureReadoutPlan(CaptureFamily::Servo, 1, second);
  ASSERT_EQ(rtu.size(), 11u);
  EXPECT_EQ(rtu[1], (ReadoutStep{ReadoutStep::Kind::Registers, 2, 12095, 95, 0, 95, 95}));
  // The last read still asks for 95 registers, but only 50 are used, since 950 + 50 reaches 1000.
  // Summing the requested counts would give 1045.
  EXPECT_EQ(rtu.back(), (ReadoutStep{ReadoutStep::Kind::Registers, 2, 12950, 95, 0, 950, 50}));
  // Every point of a channel once.
  int points = 0;
  for (const ReadoutStep& r : rtu) points += r.words;
  EXPECT_EQ(points, 1000);
  EXPECT_EQ(CaptureReadoutPlan(CaptureFamily::Servo, 0, {true, true, true, true}).size(), 100u);
  EXPECT_TRUE(CaptureReadoutPlan(CaptureFamily::Servo, 2, {true, true, true, true}).empty());
}

// The state keeps its earlier faults while a stronger one is added, so each new text proves that
// its check comes before those already pending. The sequence runs from the weakest refusal to the
// strongest.
TEST(CaptureStart, RefusalsInOrder) {
  CaptureStartState s;
  EXPECT_FALSE(CaptureStartRefusal(s).has_value());
  s.driveConnected = false;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, QStringLiteral("请连接驱动器！"));
  s.anyChannelShown = false;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, QStringLiteral("请设置各通道的通道对象！"));
  s.protocol = 2;  // TCP: no serial readout
  const QString link = QStringLiteral("当前通讯设置无法满足示波器采样要求，请调到RTU模式、波特率57600！");
  EXPECT_EQ(CaptureStartRefusal(s)->zh, link);
  // Model 100 needs both RTU and 57600: first the baud rate alone is wrong, then the protocol
  // alone.
  s.protocol = 1;
  s.model = 100;
  s.baud = 38400;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, link);
  s.baud = 57600;
  s.protocol = 0;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, link);
  s.ioForce = true;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, QStringLiteral("请先退出IO强制模式！"));
  s.ioMonitor = true;
  EXPECT_EQ(CaptureStartRefusal(s)->en, "Please stop status monitoring!");
  s.statusMonitor = true;
  EXPECT_EQ(CaptureStartRefusal(s)->en, "Please stop system status monitoring!");
  s.jogOrHoming = true;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, QStringLiteral("请先停止其他操作！"));
  s.driveFault = true;
  EXPECT_EQ(CaptureStartRefusal(s)->zh, QStringLiteral("驱动器故障！"));
  CaptureStartState fast;
  fast.model = 100;
  fast.baud = 57600;
  EXPECT_FALSE(CaptureStartRefusal(fast).has_value());
}

}  // namespace
