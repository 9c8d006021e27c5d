// The PLC datum dialog's rules: zone lists, address ranges and hints, the
// checks at OK in their order, the limits it rewrites, duplicates, and the
// records made from a confirmed dialog.

#include "cloud/PlcDatum.h"
#include "core/RuntimeFlags.h"

#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace cloud;

// A datum the checks accept up to the point a case changes.
struct Datum {
  uint16_t model = 500;
  uint8_t type = kTypeU16;
  // Zones are places in the lists of the chosen model and count from 1; 0 means nothing is chosen.
  // The same number can stand for another area elsewhere: word zone 1 is D on 500 and AI on 303.
  uint8_t bitZone = 0, wordZone = 1;  // D
  uint8_t access = 1;
  // A place in the decimals list, not a digit count: 2 gives one digit, 3 gives two and 4 gives
  // three. With 0 nothing is chosen, which is refused for a float.
  uint8_t decimals = 0;
  const char* address = "100";
  const char* name = "speed";
  // Empty limits pass while access is 1, read only, because Validate then fills in the range of
  // the type.
  const char* min = "";
  const char* max = "";
};

PlcDatumModel Make(const Datum& d) {
  PlcDatumModel m;
  m.model = d.model;
  m.language = 0;
  // Init opens an add dialog with empty values, so it runs once model and language are set and
  // before the values of the case go in.
  m.Init(QStringList());
  m.v.dataType = d.type;
  m.v.bitZone = d.bitZone;
  m.v.wordZone = d.wordZone;
  m.v.access = d.access;
  m.v.decimals = d.decimals;
  m.v.address = QString::fromUtf8(d.address);
  m.v.name = QString::fromUtf8(d.name);
  m.v.min = QString::fromUtf8(d.min);
  m.v.max = QString::fromUtf8(d.max);
  return m;
}

// Validate compares with the global point list, so a point left over from another test could show
// up as a duplicate. The list is therefore emptied before and after each test, under its mutex.
class DatumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  void TearDown() override {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  msg::MessageRecorder rec;
};

struct CheckCase {
  const char* name;
  Datum d;
  const char* message;  // empty: accepted
  // The control to focus after a refusal; it is not looked at when the message is empty. One
  // refusal in the table uses 0, so an optional holding 0 still means refused, and only an empty
  // optional means accepted.
  int focus;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Checks : public DatumTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Checks, FirstFailingCheckDecides) {
  const CheckCase& c = GetParam();
  PlcDatumModel m = Make(c.d);
  const std::optional<int> focus = m.Validate();
  if (std::string(c.message).empty()) {
    EXPECT_FALSE(focus.has_value()) << rec.last().text.toStdString();
    EXPECT_EQ(rec.count(), 0u);
    return;
  }
  ASSERT_TRUE(focus.has_value());
  EXPECT_EQ(*focus, c.focus);
  // Exactly one message shows that Validate stops at the first failing check and does not go on to
  // report others.
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QString::fromUtf8(c.message));
}

Datum With(std::function<void(Datum&)> f) {
  Datum d;
  f(d);
  return d;
}

// A 32-bit value takes two words, so on D it must start at 11998 or lower, where a 16-bit one may
// use 11999. Address 70000 must not wrap at 16 bits: it would become 4464 and pass. 158 is refused
// as octal because of its digit 8. Word zone 2 of 500 takes 32-bit values only from 200 to 255,
// and on 303 that place takes one at 0 but not at 1. The upper float limit is compared by its
// integer part: with decimals 3, 10000000.99 passes and 10000001 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        CheckCase{"u16_d11999_read_only", With([](Datum& d) { d.address = "11999"; }), "", 0},
        CheckCase{"u16_d12000", With([](Datum& d) { d.address = "12000"; }), "数据地址的输入值超限，请输入0～11999的数据！",
                  kDatumAddressEdit},
        CheckCase{"s32_d11999", With([](Datum& d) { d.type = kTypeS32; d.address = "11999"; }),
                  "数据地址的输入值超限，请输入0～11998的数据！", kDatumAddressEdit},
        CheckCase{"word_c_32bit_199", With([](Datum& d) { d.type = kTypeU32; d.wordZone = 2; d.address = "199"; }),
                  "数据地址的输入值超限，请输入200～255的数据！", kDatumAddressEdit},
        CheckCase{"word_c_32bit_200", With([](Datum& d) { d.type = kTypeU32; d.wordZone = 2; d.address = "200"; }), "", 0},
        CheckCase{"d_70000", With([](Datum& d) { d.address = "70000"; }), "数据地址的输入值超限，请输入0～11999的数据！",
                  kDatumAddressEdit},
        CheckCase{"aq_32bit_0", With([](Datum& d) { d.model = 303; d.type = kTypeU32; d.wordZone = 2; d.address = "0"; }),
                  "", 0},
        CheckCase{"aq_32bit_1", With([](Datum& d) { d.model = 303; d.type = kTypeU32; d.wordZone = 2; d.address = "1"; }),
                  "不支持双字操作！", kDatumAddressEdit},
        CheckCase{"m300_bool_i_8",
                  With([](Datum& d) { d.model = 300; d.type = kTypeBool; d.bitZone = 1; d.wordZone = 0; d.address = "8"; }),
                  "数据地址的输入值超限，请输入0～7的数据！", kDatumAddressEdit},
        CheckCase{"m300_bool_i_7",
                  With([](Datum& d) { d.model = 300; d.type = kTypeBool; d.bitZone = 1; d.wordZone = 0; d.address = "7"; }),
                  "", 0},
        CheckCase{"m303_bool_m_158",
                  With([](Datum& d) { d.model = 303; d.type = kTypeBool; d.bitZone = 3; d.wordZone = 0; d.address = "158"; }),
                  "请输入有效地址！地址为八进制格式.", kDatumAddressEdit},
        CheckCase{"m500_bool_x_18",
                  With([](Datum& d) { d.type = kTypeBool; d.bitZone = 3; d.wordZone = 0; d.address = "18"; }),
                  "请输入有效地址！X/Y区地址为八进制格式.", kDatumAddressEdit},
        CheckCase{"m500_bool_c_rw",
                  With([](Datum& d) { d.type = kTypeBool; d.bitZone = 1; d.wordZone = 0; d.access = 2; d.min = "0"; d.max = "1"; }),
                  "", 0},
        CheckCase{"m500_bool_x_rw",
                  With([](Datum& d) { d.type = kTypeBool; d.bitZone = 3; d.wordZone = 0; d.access = 2; d.min = "0"; d.max = "1"; }),
                  "X地址区不支持写操作！", kDatumAccessBox},
        CheckCase{"no_type", With([](Datum& d) { d.type = 0; }), "请选择数据类型！", kDatumTypeBox},
        CheckCase{"no_access", With([](Datum& d) { d.access = 0; }), "请选择读写方式！", kDatumAccessBox},
        CheckCase{"no_word_zone", With([](Datum& d) { d.wordZone = 0; }), "请选择地址类型！", kDatumWordZoneBox},
        CheckCase{"no_bit_zone", With([](Datum& d) { d.type = kTypeBool; d.wordZone = 1; d.bitZone = 0; }),
                  "请选择地址类型！", kDatumBitZoneBox},
        CheckCase{"zone_i_rw", With([](Datum& d) { d.model = 301; d.type = kTypeBool; d.bitZone = 1; d.access = 2; }),
                  "I区不支持写操作！", kDatumAccessBox},
        CheckCase{"zone_ai_rw", With([](Datum& d) { d.model = 303; d.wordZone = 1; d.access = 2; }), "AI区不支持写操作！",
                  kDatumAccessBox},
        CheckCase{"float_not_v_303", With([](Datum& d) { d.model = 303; d.type = kTypeFloat; d.wordZone = 2; d.decimals = 2; }),
                  "浮点数只支持V区！", 0},
        CheckCase{"float_no_decimals", With([](Datum& d) { d.type = kTypeFloat; }), "请选择小数位数！", kDatumDecimalsBox},
        CheckCase{"no_address", With([](Datum& d) { d.address = ""; }), "请输入数据地址！", kDatumAddressEdit},
        CheckCase{"no_name", With([](Datum& d) { d.name = ""; }), "请输入数据名称！", kDatumNameEdit},
        CheckCase{"rw_no_min", With([](Datum& d) { d.access = 2; d.max = "5"; }), "请输入最小值！", kDatumMinEdit},
        CheckCase{"rw_no_max", With([](Datum& d) { d.access = 2; d.min = "5"; }), "请输入最大值！", kDatumMaxEdit},
        CheckCase{"rw_min_above_max", With([](Datum& d) { d.access = 2; d.min = "9"; d.max = "5"; }),
                  "最小值不能大于最大值！", kDatumMinEdit},
        CheckCase{"u16_above", With([](Datum& d) { d.access = 2; d.min = "0"; d.max = "65536"; }),
                  "16位无符号整数型设置区间为0～65535！", kDatumMinEdit},
        CheckCase{"s16_below", With([](Datum& d) { d.type = kTypeS16; d.access = 2; d.min = "-32769"; d.max = "0"; }),
                  "16位有符号整数型设置区间为-32768～32767！", kDatumMinEdit},
        CheckCase{"u32_full", With([](Datum& d) { d.type = kTypeU32; d.access = 2; d.min = "0"; d.max = "4294967295"; }), "", 0},
        CheckCase{"u32_negative", With([](Datum& d) { d.type = kTypeU32; d.access = 2; d.min = "-1"; d.max = "5"; }),
                  "32位无符号整数型设置区间为0～4294967295！", kDatumMinEdit},
        CheckCase{"s32_above", With([](Datum& d) { d.type = kTypeS32; d.access = 2; d.min = "0"; d.max = "2147483648"; }),
                  "32位有符号整数型设置区间为-2147483648～2147483647！", kDatumMinEdit},
        CheckCase{"bool_1_0", With([](Datum& d) { d.type = kTypeBool; d.bitZone = 1; d.access = 2; d.min = "0"; d.max = "1.0"; }),
                  "BOOL型数据设置区间为0～1！", kDatumMinEdit},
        CheckCase{"float2_above",
                  With([](Datum& d) { d.type = kTypeFloat; d.decimals = 3; d.access = 2; d.min = "0"; d.max = "10000001"; }),
                  "浮点型型设置区间为-10000000.00～10000000.00！", kDatumMinEdit},
        CheckCase{"float2_integer_part_limit",
                  With([](Datum& d) { d.type = kTypeFloat; d.decimals = 3; d.access = 2; d.min = "-5"; d.max = "10000000.99"; }),
                  "", 0},
        // A limit that is no number is out of range, never taken as 0.
        CheckCase{"not_a_number", With([](Datum& d) { d.access = 2; d.min = "-"; d.max = "5"; }),
                  "16位无符号整数型设置区间为0～65535！", kDatumMinEdit},
        CheckCase{"two_points", With([](Datum& d) { d.type = kTypeFloat; d.decimals = 2; d.access = 2; d.min = "1.2.3"; d.max = "5"; }),
                  "浮点型型设置区间为-100000000.0～100000000.0！", kDatumMinEdit}));

// For a read-only point the entered limits 3 and 4 are not kept: Validate overwrites them with the
// full range of the type.
TEST_F(DatumTest, ReadOnlyLimitsBecomeTheTypesRange) {
  const std::pair<uint8_t, std::pair<const char*, const char*>> cases[] = {
      {kTypeU16, {"0", "65535"}}, {kTypeS16, {"-32768", "32767"}}, {kTypeU32, {"0", "4294967295"}},
      {kTypeS32, {"-2147483648", "2147483647"}}};
  for (const auto& [type, limits] : cases) {
    const uint8_t t = type;
    PlcDatumModel m = Make(With([t](Datum& d) { d.type = t; d.min = "3"; d.max = "4"; }));
    ASSERT_FALSE(m.Validate().has_value()) << int(type);
    EXPECT_EQ(m.v.min, limits.first);
    EXPECT_EQ(m.v.max, limits.second);
  }
  PlcDatumModel f = Make(With([](Datum& d) { d.type = kTypeFloat; d.decimals = 4; }));
  ASSERT_FALSE(f.Validate().has_value());
  // Each further decimal costs one integer digit: the float limits 100000000.0, 10000000.00 and
  // 1000000.000 all have ten digits.
  EXPECT_EQ(f.v.min, "-1000000.000");
  EXPECT_EQ(f.v.max, "1000000.000");
}

TEST_F(DatumTest, LimitsAreRewritten) {
  PlcDatumModel f = Make(With([](Datum& d) { d.type = kTypeFloat; d.decimals = 3; d.access = 2; d.min = "-5"; d.max = "12.346"; }));
  ASSERT_FALSE(f.Validate().has_value());
  // Read-write limits keep their value but get the chosen number of decimals: -5 is padded to
  // -5.00 and 12.346 is rounded to 12.35.
  EXPECT_EQ(f.v.min, "-5.00");
  EXPECT_EQ(f.v.max, "12.35");
  PlcDatumModel i = Make(With([](Datum& d) { d.access = 2; d.min = "007"; d.max = "12.9"; }));
  ASSERT_FALSE(i.Validate().has_value());
  // Integer types lose leading zeros, and a fraction is cut off instead of rounded, so 12.9
  // becomes 12 and not 13.
  EXPECT_EQ(i.v.min, "7");
  EXPECT_EQ(i.v.max, "12");
  EXPECT_EQ(i.v.decimals, 0);
}

TEST_F(DatumTest, DuplicatesByNameFirstThenAddress) {
  {
    std::lock_guard lock(PlcItemsMutex());
    // In a DatumResult the type is followed by bit zone, access, word zone and decimals, so this
    // is a read-only point at D100. Language 1 stores its type as English text, while the checks
    // below run with language 0.
    g_PlcItems.push_back(CloudConfigRecord(DatumResult{kTypeU16, 0, 1, 1, 0, "100", "speed", "", "0", "65535", ""}, 500, 1));
    g_PlcItems.push_back(CloudConfigRecord(DatumResult{kTypeU16, 0, 1, 1, 0, "200", "torque", "", "0", "65535", ""}, 500, 0));
  }
  // One point with the same name and address: the name decides.
  PlcDatumModel both = Make(With([](Datum& d) { d.name = "speed"; d.address = "100"; }));
  // Name and address both match point 0; the name is compared first, so the focus goes to the name
  // field.
  EXPECT_EQ(both.Validate(), std::optional<int>(kDatumNameEdit));
  EXPECT_EQ(rec.last().text, QStringLiteral("数据名称已存在，请重新输入！"));
  // Points are looked at in list order: point 0's address before point 1's name.
  PlcDatumModel a = Make(With([](Datum& d) { d.name = "torque"; d.address = "100"; }));
  // Point 0 has another name but the same D100, so it ends the search before point 1, whose name
  // is torque, is reached. The match holds although the type of point 0 is stored in English.
  EXPECT_EQ(a.Validate(), std::optional<int>(kDatumAddressEdit));
  EXPECT_EQ(rec.last().text, QStringLiteral("数据地址已使用，请重新输入！"));
  PlcDatumModel b = Make(With([](Datum& d) { d.name = "speed"; d.address = "300"; }));
  EXPECT_EQ(b.Validate(), std::optional<int>(kDatumNameEdit));
  EXPECT_EQ(rec.last().text, QStringLiteral("数据名称已存在，请重新输入！"));
  // The address of a point made in the other language collides as well.
  PlcDatumModel c = Make(With([](Datum& d) { d.name = "new"; d.address = "200"; }));
  EXPECT_EQ(c.Validate(), std::optional<int>(kDatumAddressEdit));
  // Another zone or type is another address.
  PlcDatumModel e = Make(With([](Datum& d) { d.name = "new"; d.address = "200"; d.type = kTypeS16; }));
  EXPECT_FALSE(e.Validate().has_value());
}

TEST_F(DatumTest, EditModeOpensWithThePointAndSkipsItself) {
  {
    std::lock_guard lock(PlcItemsMutex());
    // A bool at bit zone 6 with access 2, stored in Chinese; the next point is a float stored in
    // English. Init has to turn the texts of both languages back into list places.
    g_PlcItems.push_back(MonitorRecord(DatumResult{kTypeBool, 6, 2, 0, 0, "10", "lamp", "", "0", "1", "r"}, 500, 0));
    g_PlcItems.push_back(MonitorRecord(DatumResult{kTypeFloat, 0, 1, 1, 3, "300", "temp", "℃", "-1.00", "2.00", ""}, 500, 1));
  }
  PlcDatumModel m;
  m.model = 500;
  m.editMode = true;
  m.editRow = 0;
  m.Init(QStringList());
  EXPECT_EQ(m.v.dataType, kTypeBool);
  EXPECT_EQ(m.v.bitZone, 6);  // M
  EXPECT_EQ(m.v.wordZone, 0);
  EXPECT_EQ(m.v.access, 2);
  // The datum had no unit; the monitor record stores N/A for that, and the dialog opens with the
  // stored text.
  EXPECT_EQ(m.v.unit, "N/A");
  EXPECT_EQ(m.v.remark, "r");
  EXPECT_FALSE(m.Validate().has_value());  // its own name and address are no duplicates

  PlcDatumModel f;
  f.model = 500;
  f.editMode = true;
  f.editRow = 1;
  f.Init(QStringList());
  EXPECT_EQ(f.v.dataType, kTypeFloat);
  EXPECT_EQ(f.v.wordZone, 1);
  EXPECT_EQ(f.v.decimals, 3);
  EXPECT_EQ(f.v.access, 1);

  // A stored area the model does not list opens with no zone; OK asks for it.
  PlcDatumModel other;
  other.model = 300;
  other.editMode = true;
  other.editRow = 0;
  other.Init(QStringList());
  // The area is found by its name in the list of the current model, so the M that was place 6 on
  // 500 opens as place 3 on 300.
  EXPECT_EQ(other.v.bitZone, 3);  // M is in the 300 list as well
  {
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems[0][_Struct_PLCARRAY::kArea] = "S";
  }
  PlcDatumModel gone;
  gone.model = 300;
  gone.editMode = true;
  gone.editRow = 0;
  gone.Init(QStringList());
  EXPECT_EQ(gone.v.bitZone, 0);
  EXPECT_EQ(gone.Validate(), std::optional<int>(kDatumBitZoneBox));

  // Add mode starts empty whatever row it is given.
  PlcDatumModel add;
  add.model = 500;
  add.editRow = 1;
  add.Init(QStringList());
  EXPECT_EQ(add.v.dataType, 0);
  EXPECT_TRUE(add.v.name.isEmpty());
}

TEST_F(DatumTest, HintsFollowTypeAndZone) {
  struct H {
    uint16_t model;
    uint8_t type, bit, word, language;
    const char* hint;
  };
  // The upper ends are written the way the zone is addressed: bit zone 3 on 500 ends at 377 octal,
  // which is 255, and a float on D ends at 11998 because it needs two words. The hint is empty for
  // a 32-bit value in word zone 2 of 303, and also when the zone or the type is not chosen.
  const H cases[] = {{500, kTypeBool, 5, 0, 0, "设置范围：0～1023"}, {500, kTypeBool, 3, 0, 1, "Set range: 0～377"},
                     {500, kTypeU16, 0, 1, 0, "设置范围：0～11999"}, {500, kTypeFloat, 0, 1, 0, "设置范围：0～11998"},
                     {302, kTypeBool, 1, 0, 0, "设置范围：0～27"},   {302, kTypeBool, 2, 0, 0, "设置范围：0～17"},
                     {303, kTypeU32, 0, 2, 0, ""},                   {303, kTypeU16, 0, 2, 0, "设置范围：0～31"},
                     {303, kTypeS32, 0, 3, 0, "设置范围：0～2559"},  {500, kTypeU16, 0, 0, 0, ""},
                     {500, kTypeNone, 0, 1, 0, ""}};
  for (const H& h : cases) {
    PlcDatumModel m;
    m.model = h.model;
    m.language = h.language;
    m.Init(QStringList());
    // The type goes in before the zone handlers run, because the hint is worked out from type and
    // zone together.
    m.v.dataType = h.type;
    m.OnBitZoneChange(h.bit);
    // This also runs for bool types, with 0: the handler of the unused zone must leave the hint of
    // the used one standing.
    m.OnWordZoneChange(h.word);
    EXPECT_EQ(m.addressHint, QString::fromUtf8(h.hint)) << h.model << " " << int(h.type);
  }
  // Another language leaves the tooltip as it was.
  PlcDatumModel m;
  m.model = 500;
  m.language = 7;
  m.addressHint = "old";
  m.Init(QStringList());
  m.v.dataType = kTypeU16;
  m.OnWordZoneChange(1);
  EXPECT_EQ(m.addressHint, "old");
}

TEST_F(DatumTest, SelectorsShownByType) {
  PlcDatumModel m;
  m.Init(QStringList());
  // One model serves all the types, so the answer must follow from the current type alone. The
  // flags come in three groups, zone, access and decimals, each closed by its stand-by, which is
  // shown exactly when no selector of that group is.
  auto vis = [&](uint8_t t) {
    m.v.dataType = t;
    const auto s = m.VisibleSelectors();
    return std::vector<bool>{s.bitZone, s.wordZone, s.zoneStandBy, s.access, s.accessStandBy, s.decimals, s.decimalsStandBy};
  };
  EXPECT_EQ(vis(kTypeNone), (std::vector<bool>{false, false, true, false, true, false, true}));
  EXPECT_EQ(vis(kTypeBool), (std::vector<bool>{true, false, false, true, false, false, true}));
  EXPECT_EQ(vis(kTypeS32), (std::vector<bool>{false, true, false, true, false, false, true}));
  EXPECT_EQ(vis(kTypeFloat), (std::vector<bool>{false, true, false, true, false, true, false}));
}

TEST(DatumRecords, MonitorAndCloudRules) {
  const DatumResult r{kTypeS32, 0, 2, 1, 0, "200", "pos", "", "-5", "5", "note"};
  const _Struct_PLCARRAY m = MonitorRecord(r, 500, 0);
  EXPECT_EQ(m.fields, (std::array<QString, 11>{"pos", QStringLiteral("32位有符号整数"), "200", "D", QStringLiteral("读写"),
                                               "N/A", "-5", "5", "0", "note", ""}));
  const _Struct_PLCARRAY c = CloudConfigRecord(r, 500, 1);
  EXPECT_EQ(c[_Struct_PLCARRAY::kDataType], "32-bit signed integer");
  EXPECT_EQ(c[_Struct_PLCARRAY::kAccess], "Read & write");
  // The cloud record leaves a missing unit empty where the monitor record writes N/A.
  EXPECT_EQ(c[_Struct_PLCARRAY::kUnit], "");
  // A bool takes its area from bit zone 6, M, although word zone 1 is set as well, and an access
  // of 0 is written as read only.
  const DatumResult b{kTypeBool, 6, 0, 1, 0, "10", "m", "x", "0", "1", ""};
  EXPECT_EQ(CloudConfigRecord(b, 500, 0)[_Struct_PLCARRAY::kArea], "M");
  EXPECT_EQ(CloudConfigRecord(b, 500, 0)[_Struct_PLCARRAY::kAccess], QStringLiteral("只读"));
  const DatumResult f{kTypeFloat, 0, 1, 3, 4, "1", "f", "", "0", "1", ""};
  EXPECT_EQ(CloudConfigRecord(f, 303, 0)[_Struct_PLCARRAY::kArea], "V");
  // Place 4 in the decimals list is stored as the digit count 3.
  EXPECT_EQ(CloudConfigRecord(f, 303, 0)[_Struct_PLCARRAY::kDecimals], "3");
}

TEST(DatumNumbers, IntegerPartAndNumberTexts) {
  EXPECT_EQ(IntegerPart("12.9"), 12);
  EXPECT_EQ(IntegerPart("-007"), -7);
  // A lone minus sign yields 0, which would lie inside the range of an integer type. A limit
  // therefore has to pass IsNumberText as well, or it would be accepted as a valid 0.
  EXPECT_EQ(IntegerPart("-"), 0);
  // Values beyond 64 bits stop at the nearest end instead of wrapping round into an allowed range.
  EXPECT_EQ(IntegerPart("99999999999999999999"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(IntegerPart("-99999999999999999999"), std::numeric_limits<int64_t>::min());
  for (const char* t : {"0", "-1", "1.5", "-0.25", "12."}) EXPECT_TRUE(IsNumberText(t)) << t;
  // Signs other than one leading minus, a second point and digits of other scripts are refused,
  // while a trailing point, as in the last text accepted above, is allowed.
  for (const char* t : {"", "-", ".", "1.2.3", "1-2", "--1", "+1", "١"}) EXPECT_FALSE(IsNumberText(QString::fromUtf8(t))) << t;
}

}  // namespace
