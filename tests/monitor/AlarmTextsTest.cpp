// The built-in alarm and fault texts: lookups at the table edges in both
// languages, the reserved slots, and the caption-row maps of models 106
// and 200.
#include "monitor/model/AlarmTexts.h"

#include <gtest/gtest.h>

#include <set>
#include "support/Utf8.h"

namespace {

using monitor::InverterFaultText;
using monitor::ModelFaultRef;
using monitor::ServoAlarmText;

// The code is an int so that one struct serves both tables; the tests narrow it to the width each
// lookup takes, 16 bits for servo alarms and 8 for inverter faults.
struct Case {
  int code;
  const char* zh;
  const char* en;
};

// Code 0 must give a text that is present but empty. 37 is the last code with its own text, and
// from 38 up to the largest word the answer is the same "unidentified".
TEST(AlarmTexts, ServoCodesAtTheEdges) {
  const Case cases[] = {
      {0, "", ""},
      {1, "过流(AL-01)", "Overcurrent(AL-01)"},
      {2, "过压(AL-02)", "Overvlotage(AL-02)"},
      {8, "保留(AL-08)", "Reserved(AL-08)"},
      {20, "电机eerom未初始化(AL-20)", "Uninitialized of E2ROM(AL-20)"},
      {36, "参数拷贝错误(AL-36)", "Parameter copy error(AL-36)"},
      {37, "总线断线保护(AL-37)", "Bus line break protection(AL-37)"},
      {38, "未识别", "Unidentified"},
      {39, "未识别", "Unidentified"},
      {1000, "未识别", "Unidentified"},
      {65535, "未识别", "Unidentified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<uint16_t>(c.code);
    EXPECT_EQ(ServoAlarmText(code, 0), U(c.zh));
    EXPECT_EQ(ServoAlarmText(code, 1), U(c.en));
  }
}

// The table ends at 67, so 68 is the first unidentified code and 255 the largest a byte can hold.
// Codes inside the table may read "Reserved", which is a different answer from unidentified.
TEST(AlarmTexts, InverterCodesAtTheEdges) {
  const Case cases[] = {
      {0, "", ""},
      {1, "密码错误(Err1/Err0)", "Wrong password(Err1/Err0)"},
      {25, "保留", "Reserved"},
      {26, "接地保护(GP)", "Groud  protection(GP)"},
      {27, "编码器故障(PG)", "Encoder fault(PG)"},
      {32, "PMSM失调故障(PCE)", "PMSM distuning fault(PCE)"},
      {35, "PTC过热保护(OH1)", "PTC overheat protection(OH1)"},
      {45, "通信超时故障(CE)", "Communication timeout error(CE)"},
      {47, "EEPROM读写故障(EEEP)", "EEPROM read/write fault(EEEP)"},
      {50, "oPEn故障(oPEn)", "oPEn Err(oPEn)"},
      {53, "面板断线故障", "Keypad disconnection protection"},
      {67, "霍尔过流(OC2)", "Sensor over current(OC2)"},
      {68, "未识别", "Unidentified"},
      {69, "未识别", "Unidentified"},
      {200, "未识别", "Unidentified"},
      {255, "未识别", "Unidentified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto code = static_cast<uint8_t>(c.code);
    EXPECT_EQ(InverterFaultText(code, 0), U(c.zh));
    EXPECT_EQ(InverterFaultText(code, 1), U(c.en));
  }
}

// Exactly the slots the drives reserve read "保留" / "Reserved", so no text
// has slipped by a slot.
TEST(AlarmTexts, ReservedInverterSlotsAreExactlyTheDrivesReservedCodes) {
  std::set<int> reserved = {25, 28, 29, 30, 31, 33, 34, 36, 37, 38, 39, 40, 41, 46, 48};
  // Adds 54 to 66 to the 15 single codes, 28 reserved slots in total.
  for (int c = 54; c <= 66; ++c) reserved.insert(c);
  for (int code = 0; code < monitor::kInverterFaultSlots; ++code) {
    SCOPED_TRACE(code);
    const bool isReserved = reserved.count(code) != 0;
    // Comparing the two booleans checks both directions: a reserved slot must carry the reserved
    // text, and another slot must not. The dereference relies on languages 0 and 1 giving a value
    // for each slot.
    EXPECT_EQ(*InverterFaultText(static_cast<uint8_t>(code), 0) == U("保留"), isReserved);
    EXPECT_EQ(*InverterFaultText(static_cast<uint8_t>(code), 1) == U("Reserved"), isReserved);
  }
}

// Every servo text of codes 1-37 ends with its display code in both tables.
TEST(AlarmTexts, ServoTextsCarryTheirDisplayCode) {
  for (int code = 1; code <= 37; ++code) {
    // Pads the code to two digits with zeros: 6 gives "(AL-06)" and 37 gives "(AL-37)". A text
    // that had moved to a neighbouring slot would end with the wrong number.
    const QString suffix = QStringLiteral("(AL-%1)").arg(code, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(ServoAlarmText(static_cast<uint16_t>(code), 0)->endsWith(suffix)) << code;
    EXPECT_TRUE(ServoAlarmText(static_cast<uint16_t>(code), 1)->endsWith(suffix)) << code;
  }
}

TEST(AlarmTexts, LanguageSwitchBetweenLookupsAndOtherLanguages) {
  EXPECT_EQ(ServoAlarmText(6, 0), U("过载(AL-06)"));
  EXPECT_EQ(ServoAlarmText(6, 1), U("Overload(AL-06)"));
  EXPECT_EQ(InverterFaultText(2, 0), U("过电流(OC)"));
  EXPECT_EQ(InverterFaultText(2, 1), U("Over current(OC)"));
  // An unsupported language gives no value at all, unlike code 0, which gives an empty text. The
  // alarm read depends on the difference: without a value it leaves the text already in the table.
  EXPECT_FALSE(ServoAlarmText(6, 2).has_value());
  EXPECT_FALSE(InverterFaultText(2, 255).has_value());
}

// A row of -1 fills the place for kinds that have no row; the loops compare the row for Kind::Row
// alone.
struct RowCase {
  int code;
  ModelFaultRef::Kind kind;
  int row;
};

// The cases sit at the ends of the mapped runs: 1 to 8 give rows 18 to 25, 13 to 16 rows 28 to 31,
// 55 to 60 rows 32 to 37, and 100 to 112 rows 38 to 50. Codes beside the runs, such as 9, 54 and
// 113, share row 51, and 0 is empty.
TEST(AlarmTexts, Model200ByteToRowMap) {
  using K = ModelFaultRef::Kind;
  const RowCase cases[] = {
      {0, K::Empty, -1},  {1, K::Row, 18},   {8, K::Row, 25},   {9, K::Row, 51},   {10, K::Row, 26},
      {11, K::Row, 27},   {12, K::Row, 51},  {13, K::Row, 28},  {16, K::Row, 31},  {17, K::Row, 51},
      {54, K::Row, 51},   {55, K::Row, 32},  {60, K::Row, 37},  {61, K::Row, 51},  {99, K::Row, 51},
      {100, K::Row, 38},  {105, K::Row, 43}, {112, K::Row, 50}, {113, K::Row, 51}, {255, K::Row, 51},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.code);
    const ModelFaultRef ref = monitor::Model200FaultRef(static_cast<uint8_t>(c.code));
    EXPECT_EQ(ref.kind, c.kind);
    if (c.kind == K::Row) {
      EXPECT_EQ(ref.row, c.row);
    }
  }
}

// Unlike model 200, codes in the gaps get NotDefined and no shared row. The rows run on across the
// gaps, so 3 gives row 84 and 5 gives row 85, and the offset changes from run to run: 35 to 38
// give rows 99 to 102, 70 to 73 rows 107 to 110.
TEST(AlarmTexts, Model106ByteToRowMap) {
  using K = ModelFaultRef::Kind;
  const RowCase cases[] = {
      {0, K::Empty, -1},       {1, K::Row, 82},         {3, K::Row, 84},   {4, K::NotDefined, -1},
      {5, K::Row, 85},         {8, K::Row, 88},         {9, K::NotDefined, -1}, {10, K::Row, 89},
      {11, K::NotDefined, -1}, {12, K::Row, 90},        {18, K::Row, 96},  {19, K::NotDefined, -1},
      {26, K::Row, 97},        {27, K::Row, 98},        {35, K::Row, 99},  {38, K::Row, 102},
      {41, K::Row, 103},       {43, K::Row, 105},       {44, K::NotDefined, -1}, {47, K::Row, 106},
      {70, K::Row, 107},       {73, K::Row, 110},       {74, K::NotDefined, -1}, {255, K::NotDefined, -1},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.code);
    const ModelFaultRef ref = monitor::Model106FaultRef(static_cast<uint8_t>(c.code));
    EXPECT_EQ(ref.kind, c.kind);
    if (c.kind == K::Row) {
      EXPECT_EQ(ref.row, c.row);
    }
  }
}

// Joins the two steps: the code is mapped to a row for the model, then the text is taken from the
// delivered list. Codes 0 and 4 of the cases below need no row, so their texts do not depend on
// the list.
TEST(AlarmTexts, ModelFaultTextsComeFromCaptionRows) {
  QStringList rows;
  // Each text carries its own index, so "row43" shows that code 105 reached row 43 and not a
  // neighbour.
  for (int i = 0; i < 134; ++i) rows << QStringLiteral("row%1").arg(i);
  EXPECT_EQ(monitor::ModelFaultText(200, 105, rows), QStringLiteral("row43"));
  EXPECT_EQ(monitor::ModelFaultText(200, 9, rows), QStringLiteral("row51"));
  EXPECT_EQ(monitor::ModelFaultText(200, 0, rows), QString());
  EXPECT_EQ(monitor::ModelFaultText(106, 73, rows), QStringLiteral("row110"));
  EXPECT_EQ(monitor::ModelFaultText(106, 4, rows), QStringLiteral("Not defined"));
  // A row the language list did not deliver reads empty.
  EXPECT_EQ(monitor::ModelFaultText(106, 73, rows.mid(0, 100)), QString());
}

}  // namespace
