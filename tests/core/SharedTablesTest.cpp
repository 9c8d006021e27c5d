/*
 * Pins the shared name and unit tables to known sizes and entries, then exercises the lookups
 * built on them. Model codes and display names are checked in both directions. The servo and unit
 * lookups are probed at a table's last entry and just past it, where the two kinds differ: a servo
 * name falls back to entry zero, a unit becomes an empty string.
 */
#include "core/SharedTables.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedTables, SizesAndPlaceholders) {
  EXPECT_EQ(g_ModelDisplayNames.size(), 17);
  EXPECT_EQ(g_ServoDiNames.size(), 34);
  EXPECT_EQ(g_ServoDiNamesModel2.size(), 36);
  EXPECT_EQ(g_ServoDoNames.size(), 15);
  EXPECT_EQ(g_ServoDoNamesModel2.size(), 14);
  EXPECT_EQ(g_ScopeUnits100.size(), 23);
  EXPECT_EQ(g_ScopeUnits106.size(), 23);
  EXPECT_EQ(g_ScopeUnitsServo.size(), 13);
  EXPECT_EQ(g_ScopeUnits200.size(), 7);
  EXPECT_EQ(g_ServoDiNames[15], QString(QChar(0x2013)));  // en dash in the DI tables
  EXPECT_EQ(g_ServoDiNamesModel2[9], QString(QChar(0x2013)));
  EXPECT_EQ(g_ServoDoNames[13], QStringLiteral("-"));     // ASCII hyphen in the DO tables
  EXPECT_EQ(g_ServoDiNamesModel2[35], QStringLiteral("SD-S0"));
  EXPECT_EQ(g_ProductName, QStringLiteral("Velmora"));
}

TEST(SharedTables, ModelNamesAndCodesBothWays) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{0, "VT31-G"}, {200, "VT17-Z"}, {100, "QX71"}, {105, "QX71-P"}, {101, "QB4L"}, {102, "QB4H"},
               {103, "RW18"}, {104, "RM44"},   {106, "RV90"}, {1, "VT31-E"},   {107, "QA2"},  {2, "VN26"},
               {300, "PK21"}, {301, "PK23"},   {302, "PK25"}, {303, "PK40"},   {500, "DVP"}};
  // The cases stand in table order, not code order, because case i is also compared with entry i:
  // code 200 is second.
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(g_ModelDisplayNames[i], QString(cases[i].name));
    EXPECT_EQ(ModelDisplayName(cases[i].code), QString(cases[i].name));
    EXPECT_EQ(ModelCodeOfName(cases[i].name), cases[i].code);
  }
  // An unknown name gives nullopt rather than 0, since 0 is the code of a real model.
  EXPECT_EQ(ModelDisplayName(999), QString());
  EXPECT_EQ(ModelCodeOfName("nope"), std::nullopt);
}

// Index 34 is one past the 34 names used for model 0, so it falls back, while model 2 has 36 names
// and still answers 35.
TEST(SharedTables, ServoIoNamesFallBackToEntryZero) {
  EXPECT_EQ(ServoDiName(0, 33), QStringLiteral("GEAR_SEL"));
  EXPECT_EQ(ServoDiName(0, 34), QStringLiteral("SON-I"));
  EXPECT_EQ(ServoDiName(2, 35), QStringLiteral("SD-S0"));
  EXPECT_EQ(ServoDiName(2, -1), QStringLiteral("SON-I"));
  EXPECT_EQ(ServoDoName(1, 14), QStringLiteral("CAM_AC"));
  EXPECT_EQ(ServoDoName(2, 14), QStringLiteral("S-RDY"));
  EXPECT_EQ(ServoDoName(2, 10), QStringLiteral("-"));
}

TEST(SharedTables, ScopeUnitsFollowTheModel) {
  EXPECT_EQ(ScopeUnit(101, 0), QString());  // models without a table show no unit
  EXPECT_EQ(ScopeUnit(107, 3), QString());
  // The literal is split because C is a hex digit and would otherwise be read as part of the \xB0
  // escape.
  EXPECT_EQ(ScopeUnit(100, 12), QString::fromUtf8("\xC2\xB0" "C"));
  EXPECT_EQ(ScopeUnit(106, 13), QString::fromUtf8("\xC2\xB0" "C"));
  EXPECT_EQ(ScopeUnit(106, 14), QStringLiteral("km/h"));
  EXPECT_EQ(ScopeUnit(1, 10), QStringLiteral("CU"));
  EXPECT_EQ(ScopeUnit(200, 2), QStringLiteral("Bar"));
  EXPECT_EQ(ScopeUnit(200, 7), QString());
}

}  // namespace
