// The status engine over the fake drive: both pages' requests and decoded
// values, word orders, lamps, the failure rules, visibility and the
// inverter page's period.
#include "MonitorTestSupport.h"

#include "monitor/model/StatusEngine.h"

#include <algorithm>
#include "support/Utf8.h"

namespace {

using monitor::Lamp;
using monitor::RefreshResult;
using monitor::StatusRefresher;
using monitortest::Read;
using ReqList = std::vector<monitortest::Request>;

// --- inverter page ----------------------------------------------------------

class InverterStatusTest : public monitortest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Must follow the base set-up, which selects model 100.
    Project(1, 106);
    // The index is the offset from 0x1000, and 24 words fill exactly the first block that the page
    // reads.
    std::vector<uint16_t> a(24, 0);
    a[0x00] = 5000;    // output frequency
    a[0x01] = 380;     // output voltage
    a[0x02] = 12;      // output current
    a[0x04] = 540;     // bus voltage
    // The high byte is set on purpose: taken whole, 0x0301 would not be run state 1.
    a[0x05] = 0x0301;  // run state: low byte 1
    a[0x07] = 45;      // drive temperature
    a[0x0D] = 0;       // AI1
    a[0x0E] = 2048;    // AI2
    a[0x0F] = 4095;    // AI3
    // Shown as 65535, so the speed is read as unsigned; a signed reading would give -1.
    a[0x17] = 0xFFFF;  // output speed
    drive_.SetRegisters(0x1000, a);
    drive_.SetRegisters(0x1310, {60, 359, 88, 12345});
  }

  // Collects the lamps in the column order of the run state table below. The ids have a gap at
  // 1832, so they are listed and not counted through.
  std::vector<Lamp> Lamps(const StatusRefresher& r) const {
    std::vector<Lamp> v;
    for (int id : {1828, 1829, 1830, 1831, 1833, 1834}) v.push_back(r.LampState(id));
    return v;
  }

  // GoogleTest builds a new fixture for each test, so texts, lamps and failure count start fresh.
  StatusRefresher refresher_{monitor::InverterStatusPage(), 106};
};

TEST_F(InverterStatusTest, OneRefreshReadsBothBlocksAndShowsEveryValue) {
  ASSERT_EQ(refresher_.Refresh(reader_), RefreshResult::Shown);
  EXPECT_EQ(Requests(), (ReqList{Read(0x1000, 24), Read(0x1310, 4)}));
  // The frequency has two implied decimals, so 5000 shows as 50.00, and the three analog inputs
  // are scaled to 10.00 at 4095. The other values appear as plain integers.
  const std::pair<int, const char*> expected[] = {
      {2462, "50.00"}, {2450, "65535"}, {2451, "380"}, {2452, "12"},   {2453, "540"},  {2454, "45"},    {2455, "60"},
      {2456, "0.00"},  {2457, "5.00"},  {2458, "10.00"}, {2459, "359"}, {2460, "88"}, {2461, "12345"},
  };
  for (const auto& [edit, text] : expected) EXPECT_EQ(refresher_.Text(edit), U(text)) << edit;
  // Guards against an edit being filled that is not in the list above.
  EXPECT_EQ(refresher_.texts().size(), 13u);
  // Run state 1: running forward.
  EXPECT_EQ(Lamps(refresher_), (std::vector<Lamp>{Lamp::On, Lamp::Off, Lamp::On, Lamp::Off, Lamp::Off, Lamp::Off}));
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(InverterStatusTest, LampsFollowTheRunState) {
  // Only the low byte counts: 0xFF01 is forward and 0x0100 is stopped. 0 is stopped, 1 forward, 2
  // reverse; 3 and 200 (0x00C8) both stand for a fault, which also shows the stop lamp. One
  // refresher goes through the rows, so each must also clear the lamps of the row before.
  const struct {
    uint16_t word;
    std::vector<Lamp> lamps;  // run, stop, forward, reverse, fault, comm. fault
  } cases[] = {
      {0x0000, {Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Off, Lamp::Off}},
      {0xFF01, {Lamp::On, Lamp::Off, Lamp::On, Lamp::Off, Lamp::Off, Lamp::Off}},
      {0x0002, {Lamp::On, Lamp::Off, Lamp::Off, Lamp::On, Lamp::Off, Lamp::Off}},
      {0x0003, {Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Alarm, Lamp::Off}},
      {0x00C8, {Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Alarm, Lamp::Off}},
      {0x0100, {Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Off, Lamp::Off}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    drive_.SetRegister(0x1005, c.word);
    ASSERT_EQ(refresher_.Refresh(reader_), RefreshResult::Shown);
    EXPECT_EQ(Lamps(refresher_), c.lamps);
  }
}

TEST_F(InverterStatusTest, AFailedSecondBlockShowsNoneOfThatRefresh) {
  ASSERT_EQ(refresher_.Refresh(reader_), RefreshResult::Shown);
  drive_.SetRegister(0x1000, 6000);
  drive_.SetRegister(0x1005, 2);
  drive_.ClearRequests();
  // The first refresh used exchanges 1 and 2, so 4 is the second block of the next one. Its first
  // block does deliver the new 6000 and run state 2.
  link_.FailAt(4, comm::LinkStatus::Refused);
  EXPECT_EQ(refresher_.Refresh(reader_), RefreshResult::CommError);
  // The failed exchange is answered by the link before it reaches the drive, so the drive sees one
  // request while the link counts four.
  EXPECT_EQ(Requests(), (ReqList{Read(0x1000, 24)}));
  EXPECT_EQ(link_.exchanges(), 4);
  // The old frequency stays, as the first block's 6000 is dropped with the rest of the refresh.
  // The lamps do change: they fall back to stopped with the communication alarm and do not show
  // the reverse run that was read.
  EXPECT_EQ(refresher_.Text(2462), QStringLiteral("50.00"));
  EXPECT_EQ(Lamps(refresher_), (std::vector<Lamp>{Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Off, Lamp::Alarm}));
  // The quiet read shows nothing; the page shows the stop message.
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(monitor::RefreshStopMessage(RefreshResult::CommError).zh, U("通讯错误，请检查！"));
  EXPECT_EQ(monitor::RefreshStopMessage(RefreshResult::CommError).en, U("Communication Error!"));
}

TEST_F(InverterStatusTest, TheFirstFailedBlockStopsAtOnce) {
  link_.FailAt(1, comm::LinkStatus::Unreachable);
  EXPECT_EQ(refresher_.Refresh(reader_), RefreshResult::CommError);
  EXPECT_EQ(link_.exchanges(), 1);
  // This page stops on its first failure. The count is back at 0 because reaching the limit starts
  // it again, as the failure rule test below shows.
  EXPECT_EQ(refresher_.failureCount(), 0);
  EXPECT_EQ(refresher_.Text(2462), QString());
}

TEST_F(InverterStatusTest, NotConnectedReadsNothing) {
  EXPECT_EQ(refresher_.Refresh(reader_, [] { return false; }), RefreshResult::NotConnected);
  // The connection is tested ahead of the first block, so nothing goes out, yet the lamps end up
  // as after a failed read.
  EXPECT_EQ(link_.exchanges(), 0);
  EXPECT_EQ(Lamps(refresher_), (std::vector<Lamp>{Lamp::Off, Lamp::Stopped, Lamp::Off, Lamp::Off, Lamp::Off, Lamp::Alarm}));
  EXPECT_EQ(monitor::RefreshStopMessage(RefreshResult::NotConnected).zh, U("请连接驱动器！"));
}

TEST(StatusDecoding, AnalogScaling) {
  // The scale is raw * 10 / 4095 with two decimals and no upper clamp. The last row settles the
  // divisor: 65535 gives 160.04 with 4095, but 4096 would give 160.00. Both divisors agree on the
  // other rows.
  const std::pair<uint16_t, const char*> cases[] = {
      {0, "0.00"}, {1, "0.00"}, {2048, "5.00"}, {4095, "10.00"}, {4096, "10.00"}, {65535, "160.04"},
  };
  for (const auto& [raw, text] : cases) EXPECT_EQ(monitor::AnalogText(raw), QString::fromLatin1(text)) << raw;
}

TEST(StatusDecoding, InverterPeriodByProtocolAndBaudRate) {
  // Protocol 0 gets a longer period than protocol 1 at the same rate, and protocol 2 is treated
  // like 1. The period does not simply fall with the rate: 115200 is slower than 57600. A rate of
  // 300 gives 1500 with protocol 1, not the 3000 of 1200.
  const struct {
    uint8_t protocol;
    uint32_t baud;
    int ms;
  } cases[] = {
      {0, 1200, 5000},  {1, 1200, 3000},  {0, 2400, 5000},  {1, 2400, 3000},  {0, 4800, 3000},
      {1, 4800, 2000},  {0, 9600, 1500},  {1, 9600, 1200},  {0, 19200, 1500}, {1, 38400, 1200},
      {0, 57600, 1500}, {1, 57600, 1200}, {0, 115200, 2000}, {1, 115200, 1500}, {1, 300, 1500},
      {2, 9600, 1200},  {2, 1200, 3000},  {2, 115200, 1500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(monitor::InverterRefreshPeriodMs(c.protocol, c.baud), c.ms) << int(c.protocol) << " " << c.baud;
  }
}

// --- servo page ---------------------------------------------------------------

class ServoStatusTest : public monitortest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // The tests set just the registers they look at; the rest of each block must still read, as 0.
    drive_.SetUnknownReadsAsZero(true);
  }
  // Must come first in a test: it creates the refresher, and Refresh() and Text() use that pointer
  // without a check.
  void Servo(uint16_t model) {
    Project(0, model);
    refresher_ = std::make_unique<StatusRefresher>(monitor::ServoStatusPage(), model);
  }
  RefreshResult Refresh() { return refresher_->Refresh(reader_); }
  QString Text(int edit) const { return refresher_->Text(edit); }

  std::unique_ptr<StatusRefresher> refresher_;
};

TEST_F(ServoStatusTest, Model0ReadsLowWordFirst) {
  Servo(0);
  // Each pair is a signed 32 bit value with the low word first. 0x0064 is 100, shown as 10.0 with
  // one implied decimal; 0xFFF6 with 0xFFFF is -10; 0x0000 with 0x0001 is 65536.
  drive_.SetRegisters(0x0384, {0x0064, 0x0000,      // current
                               0xFFF6, 0xFFFF,      // bus voltage
                               0x3A98, 0x0000,      // motor speed
                               0x0005, 0x0000,      // relative single turn
                               0x0000, 0x0001,      // relative turns
                               0xFFFF, 0xFFFF,      // commanded position
                               0x0010, 0x0000});    // pulse deviation
  drive_.SetRegisters(0x0396, {0xFFFE, 0xFFFF, 0x0100, 0x0000});
  // These two pairs have the high word first even on model 0: 0x0001, 0x0000 is 65536 and 0xFFFF,
  // 0xFFFE is -2. Low word first would give 1 and -65537.
  drive_.SetRegisters(0x03A8, {0x0001, 0x0000, 0xFFFF, 0xFFFE});
  drive_.SetRegisters(0x03B8, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  // The blocks end at 0x039D and 0x03BB, so the second one just takes in the four position words
  // from 0x03B8.
  EXPECT_EQ(Requests(), (ReqList{Read(0x0384, 26), Read(0x03A8, 20)}));
  const std::pair<int, const char*> expected[] = {
      {2155, "10.0"}, {2156, "-10"}, {2157, "1500.0"}, {2469, "5"},  {2468, "65536"}, {2158, "-1"},
      {2159, "16"},   {2160, "-2"},  {2161, "256"},    {2467, "65536"}, {2470, "-2"}, {2162, "-1"},
  };
  for (const auto& [edit, text] : expected) EXPECT_EQ(Text(edit), U(text)) << edit;
  EXPECT_EQ(refresher_->texts().size(), 12u);
}

TEST_F(ServoStatusTest, Model2ReadsHighWordFirstInTheFirstPairs) {
  Servo(2);
  // The words are swapped against model 0: 0x0000, 0x0064 is again 100. 0x038E is the sixth pair,
  // the commanded position, where 0x0001, 0x0000 makes 65536.
  drive_.SetRegisters(0x0384, {0x0000, 0x0064});
  drive_.SetRegisters(0x038E, {0x0001, 0x0000});
  // The analog pairs keep the low word first on every model.
  drive_.SetRegisters(0x0396, {0xFFFE, 0xFFFF});
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  EXPECT_EQ(Text(2155), QStringLiteral("10.0"));
  EXPECT_EQ(Text(2158), QStringLiteral("65536"));
  EXPECT_EQ(Text(2160), QStringLiteral("-2"));
}

TEST_F(ServoStatusTest, ActualPositionIsOneSigned64BitValueLowestWordFirst) {
  Servo(0);
  // Word 2 counts in units of 2^32, hence 4294967296 for a 1 there. The last two rows are the
  // limits of a signed 64 bit value; the upper one would not survive a detour through a double.
  const struct {
    std::vector<uint16_t> words;
    const char* text;
  } cases[] = {
      {{0x0001, 0, 0, 0}, "1"},
      {{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, "-1"},
      {{0, 0, 0x0001, 0}, "4294967296"},
      {{0, 0, 0, 0x8000}, "-9223372036854775808"},
      {{0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF}, "9223372036854775807"},
  };
  for (const auto& c : cases) {
    drive_.SetRegisters(0x03B8, c.words);
    ASSERT_EQ(Refresh(), RefreshResult::Shown);
    EXPECT_EQ(Text(2162), QString::fromLatin1(c.text));
  }
}

TEST_F(ServoStatusTest, TerminalAndStateLampsAndTheDriveFaultFlag) {
  Servo(0);
  drive_.SetRegister(0x039B, 0xFFA5);  // DI1, DI3, DI6, DI8 (high byte ignored)
  drive_.SetRegister(0x039D, 0x0011);  // DO1, ALM
  drive_.SetRegister(0x03B0, 0x0045);  // ready, rotation, alarm
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  // In bit order, 0xA5 sets bits 0, 2, 5 and 7. The ids of two inputs are crossed: bit 5 (DI6)
  // drives 2170 and bit 6 (DI7) drives 2169. 0x0011 sets bits 0 and 4, lamps 2172 and 2176. 0x0045
  // sets bits 0, 2 and 6, lamps 2177, 2179 and the alarm 2183.
  const std::pair<int, Lamp> lamps[] = {
      {2164, Lamp::BarOn},  {2165, Lamp::BarOff}, {2166, Lamp::BarOn},  {2167, Lamp::BarOff}, {2168, Lamp::BarOff},
      {2170, Lamp::BarOn},  {2169, Lamp::BarOff}, {2171, Lamp::BarOn},  {2172, Lamp::BarOn},  {2173, Lamp::BarOff},
      {2174, Lamp::BarOff}, {2175, Lamp::BarOff}, {2176, Lamp::BarOn},  {2177, Lamp::On},     {2178, Lamp::Off},
      {2179, Lamp::On},     {2180, Lamp::Off},    {2181, Lamp::Off},    {2182, Lamp::Off},    {2183, Lamp::Alarm},
      {2184, Lamp::Off},
  };
  for (const auto& [id, lamp] : lamps) EXPECT_EQ(refresher_->LampState(id), lamp) << id;
  // 8 inputs, 5 outputs, 7 state lamps and the communication lamp 2184.
  EXPECT_EQ(refresher_->lamps().size(), 21u);
  EXPECT_EQ(g_DriveFault.load(), 1);
  EXPECT_EQ(monitor::LampBitmap(refresher_->LampState(2183)), 732);
  EXPECT_EQ(monitor::LampBitmap(refresher_->LampState(2176)), 727);

  // The flag follows the alarm bit on every refresh.
  drive_.SetRegister(0x03B0, 0x003E);
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  EXPECT_EQ(g_DriveFault.load(), 0);
  EXPECT_EQ(refresher_->LampState(2183), Lamp::Off);
  EXPECT_EQ(refresher_->LampState(2177), Lamp::Off);
  EXPECT_EQ(refresher_->LampState(2182), Lamp::On);
}

TEST_F(ServoStatusTest, FiveFailedBlockReadsGoOnTheSixthStops) {
  Servo(0);
  drive_.SetRegister(0x0384, 0x0064);
  drive_.SetRegister(0x03B0, 0x0040);
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  ASSERT_EQ(g_DriveFault.load(), 1);
  // New values that a read getting through would show: 200 would appear as 20.0, and the cleared
  // alarm bit would reset the fault flag.
  drive_.SetRegister(0x0384, 0x00C8);
  drive_.SetRegister(0x03B0, 0x0000);
  // Exchanges 1 and 2 were the good refresh. Six failures follow, two in each of the next three
  // refreshes; blocks are counted, not refreshes.
  for (int i = 3; i <= 8; ++i) link_.FailAt(i, comm::LinkStatus::Refused);

  EXPECT_EQ(Refresh(), RefreshResult::Shown);
  EXPECT_EQ(refresher_->failureCount(), 2);
  EXPECT_EQ(Refresh(), RefreshResult::Shown);
  EXPECT_EQ(refresher_->failureCount(), 4);
  // The tolerated refreshes keep the values, the alarm and the flag.
  EXPECT_EQ(Text(2155), QStringLiteral("10.0"));
  EXPECT_EQ(refresher_->LampState(2183), Lamp::Alarm);
  EXPECT_EQ(refresher_->LampState(2184), Lamp::Off);
  EXPECT_EQ(g_DriveFault.load(), 1);

  // Exchange 7 is the fifth failure and is tolerated; exchange 8 is the sixth and stops the scan.
  // The count then starts again at 0, the state lamps go off and the communication lamp shows the
  // alarm.
  EXPECT_EQ(Refresh(), RefreshResult::CommError);
  EXPECT_EQ(link_.exchanges(), 8);
  EXPECT_EQ(refresher_->failureCount(), 0);
  for (int id = 2177; id <= 2183; ++id) EXPECT_EQ(refresher_->LampState(id), Lamp::Off) << id;
  EXPECT_EQ(refresher_->LampState(2184), Lamp::Alarm);
  EXPECT_EQ(g_DriveFault.load(), 1);  // a stopped scan leaves the flag
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(ServoStatusTest, ASuccessfulReadStartsTheCountAgain) {
  Servo(0);
  for (int i = 1; i <= 5; ++i) link_.FailAt(i, comm::LinkStatus::CheckFailed);
  // Exchange 6 succeeds in between and clears the count. Without that, this would be the sixth
  // failure and the last refresh would stop.
  link_.FailAt(7, comm::LinkStatus::CheckFailed);
  drive_.SetRegister(0x03A8, 0x0000);
  // The low word of a pair with the high word first, so edit 2467 shows 7.
  drive_.SetRegister(0x03A9, 0x0007);
  EXPECT_EQ(Refresh(), RefreshResult::Shown);  // 1, 2
  EXPECT_EQ(Refresh(), RefreshResult::Shown);  // 3, 4
  EXPECT_EQ(Refresh(), RefreshResult::Shown);  // 5, then block 2 read
  EXPECT_EQ(refresher_->failureCount(), 0);
  EXPECT_EQ(Text(2467), QStringLiteral("7"));
  EXPECT_EQ(Text(2155), QString());  // block 1 never came
  EXPECT_EQ(Refresh(), RefreshResult::Shown);  // 7 fails, 8 read
  EXPECT_EQ(refresher_->failureCount(), 0);
}

TEST_F(ServoStatusTest, AFailedBlockKeepsItsValuesWhileTheOtherIsShown) {
  Servo(0);
  drive_.SetRegister(0x0384, 0x0064);
  drive_.SetRegister(0x03A8 + 1, 3);
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  drive_.SetRegister(0x0384, 0x00C8);
  drive_.SetRegister(0x03A8 + 1, 4);
  // The first block of the second refresh. Unlike the inverter page, which drops a whole refresh,
  // this page shows the block that did arrive and keeps the old 10.0 for the other.
  link_.FailAt(3, comm::LinkStatus::Refused);
  ASSERT_EQ(Refresh(), RefreshResult::Shown);
  EXPECT_EQ(Text(2155), QStringLiteral("10.0"));
  EXPECT_EQ(Text(2467), QStringLiteral("4"));
}

TEST_F(ServoStatusTest, TheConnectionIsTestedBeforeEachBlock) {
  Servo(0);
  int probes = 0;
  // Set beforehand to show that a lost connection does not clear the flag: the block with the
  // alarm bit is not read, so there is nothing to derive it from.
  g_DriveFault = 1;
  // True for the first block, false for the second, so exactly one request goes out.
  EXPECT_EQ(refresher_->Refresh(reader_, [&probes] { return ++probes < 2; }), RefreshResult::NotConnected);
  EXPECT_EQ(Requests(), (ReqList{Read(0x0384, 26)}));
  for (int id = 2177; id <= 2183; ++id) EXPECT_EQ(refresher_->LampState(id), Lamp::Off) << id;
  EXPECT_EQ(refresher_->LampState(2184), Lamp::Alarm);
  EXPECT_EQ(g_DriveFault.load(), 1);
}

TEST(StatusFailureRule, StopsAtTheLimitAndStartsAgain) {
  monitor::FailureRule six(6);
  // OnFailure() returns true on the failure that reaches the limit and sets the count back to 0 in
  // the same call.
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(six.OnFailure()) << i;
  EXPECT_TRUE(six.OnFailure());
  EXPECT_EQ(six.count(), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(six.OnFailure());
  // A success forgets the five failures before it, so ten failures in all pass here without a
  // stop.
  six.OnSuccess();
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(six.OnFailure());
  EXPECT_TRUE(six.OnFailure());

  monitor::FailureRule first(1);
  // With a limit of 1 each failure stops, since the count starts again every time.
  EXPECT_TRUE(first.OnFailure());
  EXPECT_TRUE(first.OnFailure());
}

// --- visibility and captions ---------------------------------------------------

TEST(StatusVisibility, ServoControlsHiddenByModel) {
  const monitor::StatusPageSpec& s = monitor::ServoStatusPage();
  // The order of the hidden controls is not part of what is tested, so a sorted copy is compared.
  auto sorted = [](std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(monitor::HiddenControls(s, 0)), (std::vector<int>{1576, 2463}));
  EXPECT_EQ(sorted(monitor::HiddenControls(s, 1)), (std::vector<int>{1570, 1571, 1574, 1575, 2160, 2161}));
  // Hiding does not stop decoding: edit 2160 is hidden on this model, yet the word order test
  // above still reads its text on model 2.
  EXPECT_EQ(sorted(monitor::HiddenControls(s, 2)),
            (std::vector<int>{1127, 1570, 1571, 1572, 1573, 1574, 1575, 1576, 1579, 1580, 1581, 1582, 1583, 1584, 1585,
                              1587, 1588, 1729, 2160, 2161, 2162, 2169, 2170, 2171, 2176, 2197, 2463, 2467, 2470}));
  // A model without a rule hides nothing.
  EXPECT_TRUE(monitor::HiddenControls(s, 5).empty());
  EXPECT_TRUE(monitor::ControlVisible(s, 2463, 1));
  EXPECT_FALSE(monitor::ControlVisible(s, 2463, 0));
  EXPECT_TRUE(monitor::ControlVisible(s, 2164, 2));  // DI1 stays
  EXPECT_TRUE(monitor::HiddenControls(monitor::InverterStatusPage(), 106).empty());
}

TEST(StatusCaptions, RowsOfThePageKeys) {
  auto rowOf = [](const monitor::StatusPageSpec& s, int control) {
    for (const monitor::CaptionRef& c : s.captions) {
      if (c.controlId == control) return c.row;
    }
    // No expected row is -1, so a control missing from the captions fails the comparison.
    return -1;
  };
  const monitor::StatusPageSpec& iss = monitor::InverterStatusPage();
  EXPECT_EQ(iss.pageKey, QStringLiteral("ISS"));
  EXPECT_EQ(iss.captionRows, 21);
  // 1114 and 1115 share row 0. The ids have gaps but the rows do not: 1127 is followed by 1129 in
  // rows 12 and 13, and 1132 by 1561 in rows 16 and 17. Row 20 is the last of the 21.
  const std::pair<int, int> issRows[] = {{1114, 0}, {1115, 0}, {1116, 1}, {1117, 2}, {1127, 12},
                                         {1129, 13}, {1130, 14}, {1131, 15}, {1132, 16}, {1561, 17}, {1564, 20}};
  for (const auto& [control, row] : issRows) EXPECT_EQ(rowOf(iss, control), row) << control;

  const monitor::StatusPageSpec& sss = monitor::ServoStatusPage();
  EXPECT_EQ(sss.pageKey, QStringLiteral("SSS"));
  // 1115 has a row of its own here, so the later controls listed for both pages sit one row
  // further down than on the inverter page: 1127 is row 13, not 12. The pairs lie around the gaps,
  // such as 1574 and 1576 in rows 31 and 32.
  const std::pair<int, int> sssRows[] = {{1114, 0},  {1115, 1},  {1116, 2},  {1123, 9},  {1124, 10}, {1125, 11},
                                         {1126, 12}, {1127, 13}, {1129, 14}, {1132, 17}, {1561, 18}, {1564, 21},
                                         {1565, 22}, {1572, 29}, {1573, 30}, {1574, 31}, {1576, 32}, {1577, 33},
                                         {1580, 36}, {1589, 37}};
  for (const auto& [control, row] : sssRows) EXPECT_EQ(rowOf(sss, control), row) << control;
}

}  // namespace
