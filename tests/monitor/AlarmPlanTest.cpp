// The alarm page's read over the fake drive: the exact requests of each
// layout and model, the cells they give, and reads that fail part-way.
#include "MonitorTestSupport.h"

#include "monitor/model/AlarmPlan.h"

#include <QStringList>

#include <array>
#include "support/Utf8.h"
#include "support/DirectExchanges.h"

// The tests of this program run the monitors' read plans and page models on
// their main thread themselves; the scans' workers are checked as they come.
VELMORA_TESTS_EXCHANGE_DIRECTLY();

namespace {

using monitor::AlarmCells;
using monitor::AlarmList;
using monitor::AlarmReadContext;
using monitor::AlarmReadResult;
using monitortest::Read;

// The "IIAR" rows as the language list would deliver them.
QStringList CaptionRows() {
  // Each row's text names its own index, so a cell reading "r110" proves that row 110 was looked
  // up. 134 rows reach past the highest row these tests expect, 110.
  QStringList rows;
  for (int i = 0; i < 134; ++i) rows << QStringLiteral("r%1").arg(i);
  return rows;
}

// Expected cells of one list row: columns 1.. in order.
struct RowCells {
  // A row counts from 0, but columns[0] stands for column 1; column 0 is not compared through this
  // struct.
  AlarmList list;
  int row;
  std::vector<const char*> columns;
};

// The int parameter is the protocol mode, so each TEST_P runs once per mode and must expect the
// same cells whichever mode carries the reads.
class AlarmPlanTest : public monitortest::MonitorTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Expected() reads this same global, so the requests are compared under the mode that was set
    // here.
    g_ProtocolMode = static_cast<uint8_t>(GetParam());
  }

  // Takes the globals as they are at the call, so Project() and any change of g_LanguageType must
  // come before Run(). The connected probe is left unset; the lost-connection test sets its own.
  AlarmReadContext Context() const {
    AlarmReadContext c;
    c.productLine = g_ProductLine.load();
    c.model = g_DeviceModelCode.load();
    c.language = g_LanguageType.load();
    c.captionRows = CaptionRows();
    return c;
  }

  // Results land in the fixture's cells_, which ExpectRows() then looks at; a second Run() in one
  // test would write over the same cells.
  AlarmReadResult Run(const AlarmReadContext& c) { return monitor::ReadAlarmRecords(reader_, c, cells_); }
  AlarmReadResult Run() { return Run(Context()); }

  // Checks just the cells that are named: a row with fewer columns than the list has leaves the
  // rest unchecked, as the caption-row tests do when they name the fault text alone.
  void ExpectRows(const std::vector<RowCells>& rows) {
    for (const RowCells& r : rows) {
      for (std::size_t i = 0; i < r.columns.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        EXPECT_EQ(cells_.Cell(r.list, r.row, column), U(r.columns[i]))
            << (r.list == AlarmList::Recent ? "recent" : "protection") << " row " << r.row << " column " << column;
      }
    }
  }

  // Pairs are start address and word count in sending order. The whole vector is compared with the
  // drive's log, so an extra, missing or reordered read fails as well.
  std::vector<monitortest::Request> Expected(std::initializer_list<std::pair<uint16_t, uint16_t>> reads) const {
    std::vector<monitortest::Request> v;
    for (const auto& [address, count] : reads) v.push_back(Read(address, count, g_ProtocolMode.load()));
    return v;
  }

  // F708-F723 of an inverter.
  void SetInverterRecords(uint16_t subVersion) {
    // The word at 0x0746 decides for model 100 whether a further block is read; the other inverter
    // models read it too, but their tests give it arbitrary values.
    drive_.SetRegister(0x0746, subVersion);
    // Words 0-2 hold the fault codes of the three records, words 3-11 three values for each
    // record, and words 12-15 the first four protection rows. In 0x0543 the low byte counts: 0x43
    // is 67, which reads as OC2. Tests that want other codes overwrite words 0-2 after this call.
    drive_.SetRegisters(0x0708, {0x0543, 0, 200, 5000, 3805, 65535, 1, 0, 7, 12345, 9999, 0, 11, 12, 13, 65535});
  }

  AlarmCells cells_;
};

// The servo layout needs no version, so the request list must hold the block alone, without
// 0x0746.
TEST_P(AlarmPlanTest, ServoReadsOneBlockWithoutTheVersion) {
  Project(0, 0);
  // Words 0-8 are three records of three values. Words 10-19 are alarm codes and words 20-29 the
  // numbers beside them, so protection row 2 joins word 22 (102) with the text of word 12 (37).
  drive_.SetRegisters(0x02EE, {12, 255, 32000, 65535, 1, 32001, 0, 0, 65535, 4242,
                               0, 1, 37, 38, 39, 65535, 8, 20, 2, 13,
                               100, 101, 102, 103, 104, 105, 106, 107, 108, 109});
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x02EE, 30}}));
  // The third value turns negative above 32000: 32000 gives 3200.0, while 32001 less 65536 is
  // -33535 and shows as -3353.5. The first value stays unsigned, so 65535 shows as it is.
  ExpectRows({
      {AlarmList::Recent, 0, {"12", "25.5", "3200.0"}},
      {AlarmList::Recent, 1, {"65535", "0.1", "-3353.5"}},
      {AlarmList::Recent, 2, {"0", "0.0", "-0.1"}},
      {AlarmList::Protection, 0, {"100", ""}},
      {AlarmList::Protection, 1, {"101", "过流(AL-01)"}},
      {AlarmList::Protection, 2, {"102", "总线断线保护(AL-37)"}},
      {AlarmList::Protection, 3, {"103", "未识别"}},
      {AlarmList::Protection, 4, {"104", "未识别"}},
      {AlarmList::Protection, 5, {"105", "未识别"}},
      {AlarmList::Protection, 6, {"106", "保留(AL-08)"}},
      {AlarmList::Protection, 7, {"107", "电机eerom未初始化(AL-20)"}},
      {AlarmList::Protection, 8, {"108", "过压(AL-02)"}},
      {AlarmList::Protection, 9, {"109", "主电路电源缺相(AL-13)"}},
  });
  // Word 9 shows nowhere.
  for (AlarmList list : {AlarmList::Recent, AlarmList::Protection}) {
    // Walks the full grid, column 0 included, for both lists. 4242 occurs nowhere else in the
    // block, so finding it would mean that word 9 had leaked into a cell.
    for (int row = 0; row < AlarmCells::kMaxProtectionRows; ++row) {
      for (int col = 0; col < AlarmCells::kMaxColumns; ++col) EXPECT_NE(cells_.Cell(list, row, col), QStringLiteral("4242"));
    }
  }
  EXPECT_EQ(Texts(), QStringList{U("更新完成！")});
  // A completed read marks the project as modified; the failure tests below expect the flag to
  // stay 0.
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_P(AlarmPlanTest, OtherInverterModelsReadTheVersionAndOneBlock) {
  Project(1, 101);
  // Set before Run(), because Context() copies the language. It selects both the fault texts and
  // the closing message.
  g_LanguageType = 1;
  SetInverterRecords(9000);
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x0746, 1}, {0x0708, 16}}));
  // The first value has two decimals, the second one, the third none: 5000, 3805 and 65535 give
  // 50.00, 380.5 and 65535. Code 0 gives an empty text, and 200, which has no table entry, gives
  // "Unidentified".
  ExpectRows({
      {AlarmList::Recent, 0, {"Sensor over current(OC2)", "50.00", "380.5", "65535"}},
      {AlarmList::Recent, 1, {"", "0.01", "0.0", "7"}},
      {AlarmList::Recent, 2, {"Unidentified", "123.45", "999.9", "0"}},
      {AlarmList::Protection, 0, {"11"}},
      {AlarmList::Protection, 1, {"12"}},
      {AlarmList::Protection, 2, {"13"}},
      {AlarmList::Protection, 3, {"65535"}},
  });
  // This model has four protection rows, 0 to 3, so the next one must stay empty.
  EXPECT_EQ(cells_.Cell(AlarmList::Protection, 4, 1), QString());
  EXPECT_EQ(Texts(), QStringList{U("Update completed!")});
}

TEST_P(AlarmPlanTest, Model100UpToVersion5321ReadsOneBlock) {
  Project(1, 100);
  // 5321 is the last version that takes the records from the first block; the next test starts at
  // 5322.
  SetInverterRecords(5321);
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x0746, 1}, {0x0708, 16}}));
  ExpectRows({{AlarmList::Recent, 0, {"霍尔过流(OC2)", "50.00", "380.5", "65535"}}});
}

TEST_P(AlarmPlanTest, Model100AboveVersion5321TakesTheRecordsFromTheSecondBlock) {
  Project(1, 100);
  SetInverterRecords(5322);
  // Here the codes sit in words 4-6 and the values in words 7-15. The leading 9999s would show up
  // in a cell if the records were taken from the block's start. Code 68 is the first one past the
  // built-in table.
  drive_.SetRegisters(0x1300, {9999, 9999, 9999, 9999, 2, 3, 68, 100, 200, 300, 400, 500, 600, 700, 800, 900});
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x0746, 1}, {0x0708, 16}, {0x1300, 16}}));
  // The records come from 0x1300, yet the protection rows still come from words 12-15 of the block
  // at 0x0708, so that block is read even when its records are not shown.
  ExpectRows({
      {AlarmList::Recent, 0, {"过电流(OC)", "1.00", "20.0", "300"}},
      {AlarmList::Recent, 1, {"过电压(OE)", "4.00", "50.0", "600"}},
      {AlarmList::Recent, 2, {"未识别", "7.00", "80.0", "900"}},
      {AlarmList::Protection, 0, {"11"}},
      {AlarmList::Protection, 3, {"65535"}},
  });
}

TEST_P(AlarmPlanTest, Model106TakesFaultTextsFromCaptionRowsAnd23ProtectionWords) {
  Project(1, 106);
  SetInverterRecords(1);
  // Replaces the three fault codes and leaves the other 13 words as SetInverterRecords() wrote
  // them, so it has to follow that call.
  drive_.SetRegisters(0x0708, {73, 4, 0});
  std::vector<uint16_t> protection;
  // The words count up from 1000, so a cell tells which word it came from: row 4 takes word 0, row
  // 15 word 11 and row 26 word 22.
  for (uint16_t i = 0; i < 23; ++i) protection.push_back(static_cast<uint16_t>(1000 + i));
  drive_.SetRegisters(0x0747, protection);
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x0746, 1}, {0x0708, 16}, {0x0747, 23}}));
  // Code 73 maps to caption row 110. Code 4 has no row and gives a fixed text, and code 0 leaves
  // the cell empty.
  ExpectRows({
      {AlarmList::Recent, 0, {"r110"}},
      {AlarmList::Recent, 1, {"Not defined"}},
      {AlarmList::Recent, 2, {""}},
      {AlarmList::Protection, 3, {"65535"}},
      {AlarmList::Protection, 4, {"1000"}},
      {AlarmList::Protection, 15, {"1011"}},
      {AlarmList::Protection, 26, {"1022"}},
  });
}

TEST_P(AlarmPlanTest, Model200TakesFaultTextsFromCaptionRowsAndF748) {
  Project(1, 200);
  SetInverterRecords(1);
  drive_.SetRegisters(0x0708, {105, 9, 1});
  // F748 is address 0x0730, as 48 is 0x30. Its single word becomes protection row 4, behind the
  // four of the first block.
  drive_.SetRegister(0x0730, 4321);
  ASSERT_EQ(Run(), AlarmReadResult::Done);
  EXPECT_EQ(Requests(), Expected({{0x0746, 1}, {0x0708, 16}, {0x0730, 1}}));
  ExpectRows({
      {AlarmList::Recent, 0, {"r43"}},
      {AlarmList::Recent, 1, {"r51"}},
      {AlarmList::Recent, 2, {"r18"}},
      {AlarmList::Protection, 4, {"4321"}},
  });
}

// Without this line none of the TEST_P cases above would run.
INSTANTIATE_TEST_SUITE_P(Protocols, AlarmPlanTest, ::testing::Values(0, 1, 2));

// Runs without a protocol parameter. The tests compare the cells after a broken-off read with a
// copy taken before it, or with a default-constructed grid when no read has succeeded yet.
class AlarmFailureTest : public monitortest::MonitorTest {
 protected:
  AlarmReadContext Context() const {
    AlarmReadContext c;
    c.productLine = g_ProductLine.load();
    c.model = g_DeviceModelCode.load();
    c.language = g_LanguageType.load();
    c.captionRows = CaptionRows();
    return c;
  }
  // A first complete read of model 106, then new values on the drive.
  void ReadOnceThenChange() {
    // Model 106 needs three exchanges (version, records, protection words), which leaves a block
    // still to fail after the first one has been answered.
    Project(1, 106);
    drive_.SetRegister(0x0746, 1);
    drive_.SetRegisters(0x0708, {1, 2, 3, 100, 200, 300, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    drive_.SetRegisters(0x0747, std::vector<uint16_t>(23, 5));
    ASSERT_EQ(monitor::ReadAlarmRecords(reader_, Context(), cells_), AlarmReadResult::Done);
    before_ = cells_;
    // Word 3, 100, shows as 1.00. This makes sure that before_ is a filled grid, since comparing
    // two empty ones would prove nothing.
    ASSERT_EQ(cells_.Cell(AlarmList::Recent, 0, 2), QStringLiteral("1.00"));
    // Each word differs from the first read's, so a value let through from a broken-off read would
    // break the comparison with before_.
    drive_.SetRegisters(0x0708, {5, 6, 7, 900, 900, 900, 900, 900, 900, 900, 900, 900, 70, 80, 90, 99});
    drive_.SetRegisters(0x0747, std::vector<uint16_t>(23, 77));
    // The requests, messages and modified flag of the first read are dropped, so what a test finds
    // afterwards belongs to its second read.
    drive_.ClearRequests();
    recorder_->Clear();
    g_ProjectModified = 0;
  }

  AlarmCells cells_;
  AlarmCells before_;
};

TEST_F(AlarmFailureTest, AFailingSecondBlockChangesNoCell) {
  ReadOnceThenChange();
  // FailAt counts from the link's first exchange. The first read used three, so adding 3 hits the
  // third exchange of the second read, the one for 0x0747.
  link_.FailAt(link_.exchanges() + 3, comm::LinkStatus::Refused);
  EXPECT_EQ(monitor::ReadAlarmRecords(reader_, Context(), cells_), AlarmReadResult::CommError);
  EXPECT_EQ(Requests(), (std::vector<monitortest::Request>{Read(0x0746, 1), Read(0x0708, 16)}));
  // The records block had already been answered with new values, so equality here means they were
  // held back until the whole read was in.
  EXPECT_TRUE(cells_ == before_);
  // The operation's own box first, then the page's.
  EXPECT_EQ(Texts(), (QStringList{U("通讯异常，请重试！"), U("通讯错误，请检查！")}));
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(AlarmFailureTest, AnExceptionInTheSecondBlockShowsOnlyThePagesMessage) {
  Project(1, 100);
  // 6000 is above 5321, which makes model 100 go on to the block at 0x1300.
  drive_.SetRegister(0x0746, 6000);
  drive_.SetRegisters(0x0708, std::vector<uint16_t>(16, 3));
  // 0x1300 is not on this drive: its read gets exception 2.
  EXPECT_EQ(monitor::ReadAlarmRecords(reader_, Context(), cells_), AlarmReadResult::CommError);
  EXPECT_EQ(Requests(), (std::vector<monitortest::Request>{Read(0x0746, 1), Read(0x0708, 16), Read(0x1300, 16)}));
  EXPECT_TRUE(cells_ == AlarmCells());
  // The drive did answer, if with an exception, so there is no link message ahead of the page's
  // own as there is for a refused or unreachable link.
  EXPECT_EQ(Texts(), QStringList{U("通讯错误，请检查！")});
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

TEST_F(AlarmFailureTest, AFailedVersionReadReadsNoBlock) {
  Project(1, 101);
  link_.FailAt(1, comm::LinkStatus::Unreachable);
  EXPECT_EQ(monitor::ReadAlarmRecords(reader_, Context(), cells_), AlarmReadResult::CommError);
  // The failed attempt counts as an exchange; a total of 1 shows there was neither a retry nor a
  // further block.
  EXPECT_EQ(link_.exchanges(), 1);
  EXPECT_EQ(Texts(), (QStringList{U("无法建立HTTP链接！"), U("通讯错误，请检查！")}));
  EXPECT_TRUE(cells_ == AlarmCells());
}

TEST_F(AlarmFailureTest, ALostConnectionBeforeTheSecondBlockChangesNoCell) {
  ReadOnceThenChange();
  AlarmReadContext c = Context();
  int probes = 0;
  // True on the first call, false from the second. Two requests still go out before the read gives
  // up, so the probe is not asked before each of them.
  c.connected = [&probes] { return ++probes < 2; };
  EXPECT_EQ(monitor::ReadAlarmRecords(reader_, c, cells_), AlarmReadResult::NotConnected);
  EXPECT_EQ(Requests(), (std::vector<monitortest::Request>{Read(0x0746, 1), Read(0x0708, 16)}));
  EXPECT_TRUE(cells_ == before_);
  EXPECT_EQ(Texts(), QStringList{U("请连接驱动器！")});
}

// With a language value other than 0 or 1 no box shows and the table texts
// keep what they showed; the numbers are replaced.
TEST_F(AlarmFailureTest, AnotherLanguageKeepsTableTexts) {
  Project(0, 1);
  std::vector<uint16_t> words(30, 0);
  // Word 0 is the first value of the newest record, and word 10 the alarm code whose text stands
  // in protection row 0.
  words[0] = 5;
  words[10] = 6;
  drive_.SetRegisters(0x02EE, words);
  ASSERT_EQ(monitor::ReadAlarmRecords(reader_, Context(), cells_), AlarmReadResult::Done);
  ASSERT_EQ(cells_.Cell(AlarmList::Protection, 0, 2), U("过载(AL-06)"));
  words[0] = 9;
  words[10] = 7;
  drive_.SetRegisters(0x02EE, words);
  recorder_->Clear();
  AlarmReadContext c = Context();
  c.language = 2;
  ASSERT_EQ(monitor::ReadAlarmRecords(reader_, c, cells_), AlarmReadResult::Done);
  // Code 7 has arrived, but for language 2 the text lookup gives no value, so the text of code 6
  // stays while the number beside it in the other list moves from 5 to 9.
  EXPECT_EQ(cells_.Cell(AlarmList::Protection, 0, 2), U("过载(AL-06)"));
  EXPECT_EQ(cells_.Cell(AlarmList::Recent, 0, 1), QStringLiteral("9"));
  EXPECT_TRUE(Texts().isEmpty());
}

TEST(AlarmShapes, ListShapesByLayoutAndModel) {
  using monitor::AlarmLayout;
  EXPECT_EQ(monitor::AlarmLayoutOf(0), AlarmLayout::Servo);
  EXPECT_EQ(monitor::AlarmLayoutOf(1), AlarmLayout::Inverter);
  EXPECT_EQ(monitor::AlarmLayoutOf(2), AlarmLayout::Servo);
  EXPECT_EQ(monitor::RecentColumns(AlarmLayout::Servo), 4);
  EXPECT_EQ(monitor::RecentColumns(AlarmLayout::Inverter), 5);
  EXPECT_EQ(monitor::ProtectionRows(AlarmLayout::Servo, 0), 10);
  EXPECT_EQ(monitor::ProtectionRows(AlarmLayout::Inverter, 100), 4);
  EXPECT_EQ(monitor::ProtectionRows(AlarmLayout::Inverter, 200), 5);
  EXPECT_EQ(monitor::ProtectionRows(AlarmLayout::Inverter, 106), 27);
  EXPECT_EQ(monitor::ProtectionColumns(AlarmLayout::Servo), 3);
  EXPECT_EQ(monitor::ProtectionColumns(AlarmLayout::Inverter), 2);
}

}  // namespace
