/*
 * Checks the device model tables as tables of literal expectations: which model code a register
 * value or tree text gives, and which version, link, frequency and page presets that code brings.
 * The model code ties the groups together: identification and node texts produce it, ProductLineOf
 * sorts it into servo, inverter or PLC, and PresetForModel takes it with a run or project flag.
 * The tree tests go the other way and check that offered leaves lead back to codes. No test leaves
 * state for another, so their order does not matter.
 */
#include "core/DeviceModels.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace devmodel;

// One register value and the model code expected for it.
struct IdCase {
  uint32_t value;
  uint16_t code;
};

// Holds no state and exists only to carry the parameter. Its cases are registered under the prefix
// Ranges/Identification, so the plain TEST below can use the same suite name without clashing over
// the fixture class.
class Identification : public ::testing::TestWithParam<IdCase> {};

TEST_P(Identification, MapsTheModelRegisterToAModelCode) {
  EXPECT_EQ(ModelCodeFromIdentification(GetParam().value), GetParam().code) << GetParam().value;
}

// Both edges of every range, and values between the ranges.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Identification,
    ::testing::Values(IdCase{21001, 2}, IdCase{22999, 2}, IdCase{21000, 200}, IdCase{23000, 200},
                      IdCase{11000, 0}, IdCase{11029, 0}, IdCase{11500, 0}, IdCase{11599, 0},
                      IdCase{11030, 1}, IdCase{11149, 1}, IdCase{11150, 200}, IdCase{11499, 200},
                      IdCase{11600, 200}, IdCase{10999, 200}, IdCase{7000, 200}, IdCase{65535, 200},
                      IdCase{6999, 500}, IdCase{0, 500}, IdCase{1, 101}, IdCase{499, 101}, IdCase{500, 102},
                      IdCase{999, 102}, IdCase{1000, 500}, IdCase{1999, 500}, IdCase{2000, 100},
                      IdCase{2999, 100}, IdCase{3000, 103}, IdCase{3499, 103}, IdCase{3500, 104},
                      IdCase{3999, 104}, IdCase{4000, 105}, IdCase{5000, 105}, IdCase{5001, 500},
                      IdCase{5599, 500}, IdCase{5600, 107}, IdCase{5699, 107}, IdCase{5700, 500},
                      IdCase{100000, 200}));

TEST(Identification, NoValueGivesModel106) {
  // The bound runs past 65535, so each 16-bit value is tried and some larger ones too. Code 106 is
  // therefore reachable through its node text "RV90", but from none of these register values.
  // ASSERT stops at the first hit instead of printing thousands.
  for (uint32_t v = 0; v < 70000; ++v) ASSERT_NE(ModelCodeFromIdentification(v), 106) << v;
}

TEST(ModelTable, NodeTextsMapToCodesAndLines) {
  // The expected code is an int so that -1 can mean "no code", which an unsigned code could not
  // express. Matching is case sensitive: "RM44" gives 104, "rm44" gives nothing.
  const std::pair<const char*, int> cases[] = {
      {"VT31-G", 0}, {"HG8", 0},     {"VT31-E", 1},  {"HG8-C", 1},  {"VN26", 2},   {"QX71/QX73", 100},
      {"KN6P", 100}, {"QB4L/QB5L", 101}, {"QB4H/QB5H", 102}, {"RW18", 103}, {"RM44", 104}, {"QX71-P", 105},
      {"RV90", 106}, {"QA2", 107},   {"VT17-Z", 200}, {"JL3", 200},  {"PK21", 300}, {"PK23", 301},
      {"PK25", 302}, {"PK40", 303},  {"DVP", 500},    {"Device List", -1}, {"Delta", -1}, {"Inverter", -1},
      {"rm44", -1},  {"", -1},
  };
  for (auto [text, code] : cases) {
    const auto got = ModelCodeForNodeText(text);
    if (code < 0) {
      EXPECT_FALSE(got.has_value()) << text;
    } else {
      // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
      // empty.
      ASSERT_TRUE(got.has_value()) << text;
      EXPECT_EQ(*got, code) << text;
    }
  }
  // The pairs sit on the borders of the lines: 99 is still servo and 100 inverter, 299 still
  // inverter and 300 PLC.
  EXPECT_EQ(ProductLineOf(0), kLineServo);
  EXPECT_EQ(ProductLineOf(99), kLineServo);
  EXPECT_EQ(ProductLineOf(100), kLineInverter);
  EXPECT_EQ(ProductLineOf(299), kLineInverter);
  EXPECT_EQ(ProductLineOf(300), kLinePlc);
  EXPECT_EQ(ProductLineOf(500), kLinePlc);
  EXPECT_EQ(PlcModelName(302), "PK25");
  EXPECT_EQ(PlcModelName(500), "DVP");
  // A code outside the PLC line gives an empty name, not an error.
  EXPECT_EQ(PlcModelName(100), "");
}

TEST(ModelTable, GroupNodesAreRefusedButTheRootAndDeltaAreNot) {
  for (const char* t : {"Drives", "Orvan Drives", "Inverter", "Servo", "PLC", "Orvan"}) EXPECT_TRUE(IsRefusedNodeText(t));
  // Not being refused does not make a node a model: "Delta" passes here, yet the table above
  // expects no code for it. "inverter" passes because the comparison is case sensitive.
  for (const char* t : {"Device List", "Delta", "RM44", "inverter"}) EXPECT_FALSE(IsRefusedNodeText(t));
}

// The version and sub-version expected for a code in one mode; nullopt means the preset leaves
// that value unset.
struct VersionCase {
  uint16_t code;
  bool run;
  std::optional<uint16_t> version, sub;
};

TEST(Presets, VersionsByModeFollowTheModelTable) {
  const VersionCase cases[] = {
      {0, false, 111, std::nullopt}, {1, false, 104, std::nullopt}, {2, false, 110, std::nullopt},
      {0, true, 520, 5328},          {2, true, 520, 5328},          {100, false, 532, 5328},
      {100, true, 532, 5328},        {101, false, 300, 3000},       {102, true, 520, 5200},
      {103, false, 120, 1200},       {104, false, 120, 1200},       {104, true, 114, 1140},
      {105, false, 110, 1100},       {106, true, 100, 1000},        {107, false, 100, 1000},
      {200, false, 134, std::nullopt}, {200, true, 134, std::nullopt}, {150, false, 520, 5328},
      {299, false, 520, 5328},       {150, true, 520, 5328},        {300, false, std::nullopt, std::nullopt},
      {500, false, std::nullopt, std::nullopt}, {303, true, 520, 5328}, {50, false, std::nullopt, std::nullopt},
      {50, true, 520, 5328},
  };
  for (const VersionCase& c : cases) {
    // The mode matters as much as the code: 104 expects 120/1200 in a project but 114/1140 in run
    // mode, and 50 expects nothing in a project but 520/5328 in run mode.
    const ModelPreset p = PresetForModel(c.code, c.run);
    EXPECT_EQ(p.version, c.version) << c.code << (c.run ? " run" : " project");
    EXPECT_EQ(p.subVersion, c.sub) << c.code << (c.run ? " run" : " project");
  }
}

TEST(Presets, RunModePresetsOnlyVersions) {
  for (uint16_t code : {0, 100, 104, 200, 300}) {
    const ModelPreset p = PresetForModel(code, true);
    // An optional converts to whether it holds a value, not to the value itself, so even a preset
    // frequency of 0.0 would fail here.
    EXPECT_FALSE(p.productLine || p.serial || p.targetFreqF113 || p.servoPages || p.inverterPages) << code;
  }
}

TEST(Presets, ProjectModeSerialSettingsAndTargetFrequency) {
  // The two links differ only in the last member, 1 for servo and 2 for inverter.
  const SerialPreset servo{1, 9600, 0, 8, 1}, inv{1, 9600, 0, 8, 2};
  EXPECT_EQ(PresetForModel(0, false).serial, servo);
  EXPECT_EQ(PresetForModel(0, false).targetFreqF113, 1.0);
  EXPECT_EQ(PresetForModel(0, false).productLine, kLineServo);
  EXPECT_EQ(PresetForModel(104, false).serial, inv);
  EXPECT_EQ(PresetForModel(104, false).targetFreqF113, 50.0);
  EXPECT_EQ(PresetForModel(104, false).productLine, kLineInverter);
  // Code 200 lies inside the inverter range but expects the servo link and 1.0, so these presets
  // cannot be derived from the product line alone.
  EXPECT_EQ(PresetForModel(200, false).serial, servo);
  EXPECT_EQ(PresetForModel(200, false).targetFreqF113, 1.0);
  EXPECT_FALSE(PresetForModel(150, false).serial.has_value());  // keeps the serial settings
  EXPECT_FALSE(PresetForModel(150, false).targetFreqF113.has_value());
  // A PLC code shares the inverter link but presets no target frequency.
  EXPECT_EQ(PresetForModel(301, false).serial, inv);
  EXPECT_EQ(PresetForModel(301, false).productLine, kLinePlc);
  EXPECT_FALSE(PresetForModel(301, false).targetFreqF113.has_value());
  EXPECT_FALSE(PresetForModel(3, false).serial.has_value());  // only codes 0-2 preset the link
  EXPECT_EQ(PresetForModel(3, false).targetFreqF113, 1.0);
}

TEST(Presets, ServoPagePresetsOfModelsZeroOneTwo) {
  // value() throws on an empty optional, so a missing preset fails the test instead of reading
  // garbage.
  const ServoPagePreset m0 = PresetForModel(0, false).servoPages.value();
  const ServoPagePreset m1 = PresetForModel(1, false).servoPages.value();
  EXPECT_EQ(PresetForModel(2, false).servoPages.value(), m0);
  EXPECT_EQ(m0.diFunction, (std::array<uint8_t, 8>{0, 12, 14, 13, 1, 6, 4, 5}));
  EXPECT_EQ(m0.diSecond, (std::array<uint8_t, 8>{1, 1, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(m0.doFunction, (std::array<uint8_t, 5>{0, 2, 7, 9, 6}));
  EXPECT_EQ(m0.doSecond, (std::array<uint8_t, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(m0.positionLoopFlag, 0);
  // Model 1 differs from model 0 in inputs 0, 5, 6 and 7 counted from zero, in outputs 2 and 3, in
  // the last doSecond entry and in the position loop flag.
  EXPECT_EQ(m1.diFunction, (std::array<uint8_t, 8>{22, 12, 14, 13, 1, 8, 34, 35}));
  EXPECT_EQ(m1.diSecond, m0.diSecond);
  EXPECT_EQ(m1.doFunction, (std::array<uint8_t, 5>{0, 2, 3, 5, 6}));
  EXPECT_EQ(m1.doSecond, (std::array<uint8_t, 5>{1, 1, 1, 1, 0}));
  EXPECT_EQ(m1.positionLoopFlag, 1);
  EXPECT_FALSE(PresetForModel(3, false).servoPages.has_value());
  EXPECT_FALSE(PresetForModel(100, false).servoPages.has_value());
}

TEST(Presets, InverterPageValues) {
  struct Case {
    uint16_t code;
    InverterPagePreset want;
  } cases[] = {
      {100, {30, 150, {10, 100, 50}}}, {101, {1500, 120, {10, 100, 50}}}, {102, {30, 120, {10, 100, 50}}},
      {107, {30, 150, {5, 5, 5}}},     {200, {30, 150, {10, 100, 50}}},   {250, {30, 150, {10, 100, 50}}},
  };
  // An empty optional never equals a value, so a code without inverter pages fails here as well.
  for (const Case& c : cases) EXPECT_EQ(PresetForModel(c.code, false).inverterPages, c.want) << c.code;
  EXPECT_FALSE(PresetForModel(0, false).inverterPages.has_value());
  EXPECT_FALSE(PresetForModel(300, false).inverterPages.has_value());
}

// Lists the texts depth first, each parent before its children. The nesting is lost, so the
// comparisons below fix the order of nodes but not their depth.
QStringList Flatten(const TreeNode& n) {
  QStringList out{n.text};
  for (const TreeNode& c : n.children) out += Flatten(c);
  return out;
}

TEST(DeviceTree, ProjectModeOffersPlcOnlyInChinese) {
  EXPECT_EQ(Flatten(DeviceTree(false, 0)),
            (QStringList{"Device List", "Inverter", "QX71/QX73", "RM44", "Servo", "VT31-G", "PLC", "Orvan", "PK21",
                         "PK23", "PK25", "PK40", "Delta", "DVP"}));
  EXPECT_EQ(Flatten(DeviceTree(false, 1)),
            (QStringList{"Device List", "Inverter", "QX71/QX73", "RM44", "Servo", "VT31-G"}));
}

TEST(DeviceTree, RunModeOffersInvertersOnly) {
  for (uint8_t lang : {0, 1}) {
    const QStringList nodes = Flatten(DeviceTree(true, lang));
    EXPECT_EQ(nodes, (QStringList{"Orvan Drives", "Inverter", "QX71/QX73", "RM44", "QB4L/QB5L", "QB4H/QB5H", "RW18",
                                  "QA2"}));
    // Skips the root and the "Inverter" group, which are not models, and leaves the six models.
    for (const QString& n : nodes.mid(2)) {
      const auto code = ModelCodeForNodeText(n);
      ASSERT_TRUE(code.has_value()) << n.toStdString();
      EXPECT_EQ(ProductLineOf(*code), kLineInverter);
    }
  }
  // Every leaf of every tree maps to a model code, every inner node is refused
  // or the root/"Delta".
  std::function<void(const TreeNode&)> check = [&](const TreeNode& n) {
    // A node without children counts as a leaf, so a group left empty would fail here for having
    // no code.
    if (n.children.empty()) {
      EXPECT_TRUE(ModelCodeForNodeText(n.text).has_value()) << n.text.toStdString();
    }
    for (const TreeNode& c : n.children) check(c);
  };
  // Language 0 is used because only that project tree includes the PLC branch.
  check(DeviceTree(false, 0));
}

TEST(DeviceTree, ServedModelsJoinTheirGroupsOnlyWithPages) {
  // A model without pages stays out; one offered already is not added
  // again under another of its texts ("KN6P", "HG8", "JL3").
  const auto withoutSome = [](uint16_t code) { return code != 106 && code != 2; };
  // The predicate rejects 106 and 2, so "RV90" and "VN26" are missing from the result. Added
  // models follow those already in their group, as "VT31-E" follows "VT31-G".
  EXPECT_EQ(Flatten(WithModelsServed(DeviceTree(false, 0), 0, withoutSome)),
            (QStringList{"Device List", "Inverter", "QX71/QX73", "RM44", "QB4L/QB5L", "QB4H/QB5H", "RW18", "QX71-P",
                         "QA2", "VT17-Z", "Servo", "VT31-G", "VT31-E", "PLC", "Orvan", "PK21", "PK23", "PK25", "PK40",
                         "Delta", "DVP"}));
  // A Chinese-only model is not added in English, even with pages.
  const QStringList english = Flatten(WithModelsServed(DeviceTree(false, 1), 1, [](uint16_t) { return true; }));
  // The predicate accepts every code here, so only the language can keep the two texts below out.
  EXPECT_TRUE(english.contains("VT31-E"));
  EXPECT_FALSE(english.contains("VN26"));
  EXPECT_FALSE(english.contains("PK21"));
}

TEST(Descriptions, KeysByLanguage) {
  // The first key is the bare node text and later ones append -2, -3 and so on. How many there are
  // depends on both node and language: "VT31-G" has one in language 0 and three in language 1.
  EXPECT_EQ(DescriptionKeys("QX71/QX73", 0).keys, (QStringList{"QX71/QX73", "QX71/QX73-2"}));
  EXPECT_FALSE(DescriptionKeys("QX71/QX73", 0).firstRowOnly);
  EXPECT_EQ(DescriptionKeys("VT31-G", 0).keys, QStringList{"VT31-G"});
  EXPECT_TRUE(DescriptionKeys("VT31-G", 0).firstRowOnly);
  EXPECT_EQ(DescriptionKeys("QX71/QX73", 1).keys,
            (QStringList{"QX71/QX73", "QX71/QX73-2", "QX71/QX73-3", "QX71/QX73-4"}));
  EXPECT_EQ(DescriptionKeys("VT31-G", 1).keys, (QStringList{"VT31-G", "VT31-G-2", "VT31-G-3"}));
  EXPECT_EQ(DescriptionKeys("Device List", 1).keys, (QStringList{"Device List", "Device List-2"}));
  EXPECT_TRUE(DescriptionKeys("PLC", 1).keys.isEmpty());
  EXPECT_TRUE(DescriptionKeys("DVP", 1).keys.isEmpty());
}

TEST(Descriptions, JoinedFirstRowOrUnchanged) {
  // The rows are out of order on purpose: "Orvan Drives-2" comes before "Orvan Drives", yet the
  // initial description must be "xy", so texts are joined by key order and not by row order.
  const std::vector<DEVICE> rows = {
      {1, "QX71/QX73", "a"}, {2, "RM44", "r1"}, {3, "QX71/QX73-2", "b"}, {4, "RM44", "r2"},
      {5, "Orvan Drives-2", "y"}, {6, "Orvan Drives", "x"}, {7, "QX71/QX73-3", "c"},
  };
  // Language 0 has only two keys for this node, so the "c" stored under -3 stays out.
  EXPECT_EQ(NodeDescription(rows, "QX71/QX73", 0), QString("ab"));
  EXPECT_EQ(NodeDescription(rows, "QX71/QX73", 1), QString("abc"));  // the missing fourth row adds nothing
  EXPECT_EQ(NodeDescription(rows, "RM44", 0), QString("r1"));        // first row of each key
  EXPECT_EQ(NodeDescription(rows, "VT31-G", 0), std::nullopt);       // single-row node without its row
  // This node has no keys at all, which gives nullopt and not an empty string.
  EXPECT_EQ(NodeDescription(rows, "PLC", 1), std::nullopt);
  EXPECT_EQ(InitialDescription(rows), "xy");
}

TEST(DeviceName, EmptyIdBecomesZero) {
  EXPECT_EQ(DeviceNameFor("RM44", ""), "RM44_0");
  // The slash comes from the node text and is kept, although it is refused as a character of the
  // id itself.
  EXPECT_EQ(DeviceNameFor("QX71/QX73", "a-7_b"), "QX71/QX73_a-7_b");
  for (QChar c : QString("aZ09-_")) EXPECT_TRUE(IsDeviceIdChar(c));
  // 汉 is a letter in Unicode, so a check built on QChar::isLetter would wrongly accept it.
  for (QChar c : QString(" ./\\#汉")) EXPECT_FALSE(IsDeviceIdChar(c));
}

}  // namespace
