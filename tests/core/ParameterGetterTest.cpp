/*
 * Checks which parameter table is chosen for a drive. The choice depends on product line, model
 * code, software version, sub-version and language, and yields a getter name with its record kind,
 * or nothing if no table fits. Two case lists pin single decisions, a sweep compares the names
 * reached with the database's own getter table, and the last test uses the overload that takes the
 * five values from the globals.
 */
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/ParameterGetter.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct GetterCase {
  uint8_t line;
  uint16_t code, version, sub;
  uint8_t language;
  const char* want;  // nullptr: no table
};

// gtest calls this to show a case by its values. The casts keep the uint8_t fields from being
// printed as characters.
void PrintTo(const GetterCase& c, std::ostream* os) {
  *os << int(c.line) << "/" << c.code << "/" << c.version << "/" << c.sub << "/" << int(c.language);
}

class SelectGetter : public ::testing::TestWithParam<GetterCase> {};

TEST_P(SelectGetter, PicksTheTableOfTheRule) {
  const GetterCase& c = GetParam();
  const auto g = SelectParameterGetter(c.line, c.code, c.version, c.sub, c.language);
  if (!c.want) {
    // The message is evaluated only when the check fails, which is just when g holds a value to
    // read.
    EXPECT_FALSE(g.has_value()) << g->name.toStdString();
    return;
  }
  // Ends the test on an empty result, since the lines below read through g.
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->name.toStdString(), c.want);
  EXPECT_EQ(g->kind, c.line == 1 ? nobra::RecordKind::Ipara : nobra::RecordKind::Spara);
}

// Model 100 has the finest rule. Versions 516 and 517 have their own tables, and 520 to 531 share
// the _520 one whatever the sub-version. From 532 on the sub-version decides: 533 with 5327 still
// gives _520, 532 with 5328 gives the plain table. Versions 515 and 519 also get the plain one.
// For model 104, version 112 has its own table, while 111, 113 and 119 use _114, and 120 starts
// the plain one.
INSTANTIATE_TEST_SUITE_P(
    Inverter, SelectGetter,
    ::testing::Values(
        GetterCase{1, 100, 517, 0, 0, "GetIparaInfo_QX71_517"}, GetterCase{1, 100, 516, 9999, 0, "GetIparaInfo_QX71_516"},
        GetterCase{1, 100, 520, 0, 0, "GetIparaInfo_QX71_520"}, GetterCase{1, 100, 531, 9999, 0, "GetIparaInfo_QX71_520"},
        GetterCase{1, 100, 530, 6000, 0, "GetIparaInfo_QX71_520"}, GetterCase{1, 100, 533, 6000, 0, "GetIparaInfo_QX71"},
        GetterCase{1, 100, 533, 5327, 0, "GetIparaInfo_QX71_520"}, GetterCase{1, 100, 532, 5328, 0, "GetIparaInfo_QX71"},
        GetterCase{1, 100, 519, 65535, 0, "GetIparaInfo_QX71"}, GetterCase{1, 100, 515, 5328, 1, "GetIparaInfo_QX71_EG"},
        GetterCase{1, 100, 517, 0, 1, "GetIparaInfo_QX71_EG_517"}, GetterCase{1, 100, 516, 0, 1, "GetIparaInfo_QX71_EG_516"},
        GetterCase{1, 100, 525, 0, 1, "GetIparaInfo_QX71_EG_520"}, GetterCase{1, 101, 300, 3000, 0, "GetIparaInfo_QB4L"},
        GetterCase{1, 101, 0, 0, 1, "GetIparaInfo_QB4L_EG"}, GetterCase{1, 102, 520, 5200, 0, "GetIparaInfo_QB4H"},
        GetterCase{1, 102, 520, 5200, 1, "GetIparaInfo_QB4H_EG"}, GetterCase{1, 103, 114, 0, 0, "GetIparaInfo_RW18_114"},
        GetterCase{1, 103, 120, 0, 0, "GetIparaInfo_RW18"}, GetterCase{1, 103, 114, 0, 1, "GetIparaInfo_RW18_EG_114"},
        GetterCase{1, 103, 115, 0, 1, "GetIparaInfo_RW18_EG"}, GetterCase{1, 104, 112, 0, 0, "GetIparaInfo_RM44_112"},
        GetterCase{1, 104, 119, 0, 0, "GetIparaInfo_RM44_114"}, GetterCase{1, 104, 120, 0, 0, "GetIparaInfo_RM44"},
        GetterCase{1, 104, 114, 1140, 0, "GetIparaInfo_RM44_114"}, GetterCase{1, 104, 111, 0, 0, "GetIparaInfo_RM44_114"},
        GetterCase{1, 104, 112, 0, 1, "GetIparaInfo_RM44_EG_112"}, GetterCase{1, 104, 113, 0, 1, "GetIparaInfo_RM44_EG_114"},
        GetterCase{1, 104, 65535, 0, 1, "GetIparaInfo_RM44_EG"}, GetterCase{1, 105, 110, 1100, 0, "GetIparaInfo_QX71P"},
        GetterCase{1, 105, 110, 1100, 1, "GetIparaInfo_QX71P_EG"}, GetterCase{1, 106, 100, 0, 0, "GetIparaInfo_RV90"},
        GetterCase{1, 106, 100, 0, 1, "GetIparaInfo_RV90_EG"}, GetterCase{1, 107, 100, 0, 0, "GetIparaInfo_QA2"},
        GetterCase{1, 107, 100, 0, 1, "GetIparaInfo_QA2_EG"}, GetterCase{1, 200, 134, 0, 0, "GetParaInfo_VT17Z"},
        GetterCase{1, 200, 134, 0, 1, "GetParaInfo_VT17Z_EG"}, GetterCase{1, 108, 520, 5328, 0, nullptr},
        GetterCase{1, 199, 520, 5328, 0, nullptr}, GetterCase{1, 201, 520, 5328, 1, nullptr},
        GetterCase{1, 100, 532, 5328, 2, nullptr}, GetterCase{1, 100, 532, 5328, 10, nullptr}));

// For model 0 version 111 is the boundary: 110 gets the plain table, 111 and above the _111 one.
INSTANTIATE_TEST_SUITE_P(
    ServoAndOthers, SelectGetter,
    ::testing::Values(GetterCase{0, 0, 111, 0, 0, "GetSparaInfo_111"}, GetterCase{0, 0, 520, 5328, 0, "GetSparaInfo_111"},
                      GetterCase{0, 0, 110, 0, 0, "GetSparaInfo"}, GetterCase{0, 0, 0, 0, 1, "GetSparaInfo_EG"},
                      GetterCase{0, 0, 111, 0, 1, "GetSparaInfo_EG_111"}, GetterCase{0, 1, 104, 0, 0, "GetParaInfo_VT31E"},
                      GetterCase{0, 1, 104, 0, 1, "GetParaInfo_VT31E_EG"}, GetterCase{0, 2, 110, 0, 0, "GetParaInfo_VN26"},
                      GetterCase{0, 2, 110, 0, 1, "GetParaInfo_VN26_EG"}, GetterCase{0, 3, 111, 0, 0, nullptr},
                      GetterCase{0, 0, 111, 0, 2, nullptr}, GetterCase{2, 300, 520, 5328, 0, nullptr},
                      GetterCase{2, 303, 520, 5328, 0, nullptr}, GetterCase{2, 500, 520, 5328, 0, nullptr},
                      // A model code that is not of the product line has no table.
                      GetterCase{1, 0, 111, 0, 0, nullptr}, GetterCase{0, 100, 532, 5328, 0, nullptr},
                      GetterCase{2, 0, 111, 0, 0, nullptr}));

// Every getter of the database's getter table is reached by some drive, and
// the rule never names a getter outside it.
TEST(SelectGetterCoverage, RuleReachesExactlyTheGetterTable) {
  std::set<std::string> reached;
  // The values sit on both sides of the rule's boundaries, such as 531 and 532 or sub-versions
  // 5327 and 5328. A getter chosen only for other values would look unreached until they are added
  // here.
  const uint16_t codes[] = {0, 1, 2, 3, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 300, 500};
  const uint16_t versions[] = {0, 104, 110, 111, 112, 113, 114, 119, 120, 516, 517, 519, 520, 531, 532, 65535};
  const uint16_t subs[] = {0, 5327, 5328, 65535};
  for (uint8_t line = 0; line < 3; ++line)
    for (uint16_t code : codes)
      for (uint16_t v : versions)
        for (uint16_t s : subs)
          for (uint8_t lang = 0; lang < 3; ++lang)
            if (auto g = SelectParameterGetter(line, code, v, s, lang)) {
              // The kind given by the rule must agree with the one the database holds for that
              // name.
              EXPECT_EQ(nobra::ParameterGetterKind(g->name), g->kind) << g->name.toStdString();
              reached.insert(g->name.toStdString());
            }
  std::set<std::string> all;
  for (const auto& g : nobra::ParameterGetterNames()) all.insert(g.name);
  // Equality works both ways: a table no drive can reach fails, and so does a chosen name the
  // database does not list.
  EXPECT_EQ(reached, all);
}

TEST(SelectGetterGlobals, ReadsTheOpenProjectsSettings) {
  // Version 516 with language 1 leads to a name that differs from the one for all zeros, so a
  // global that was not read would show.
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  g_DriveSoftwareVersion = 516;
  g_DriveSoftwareSubVersion = 0;
  g_LanguageType = 1;
  const auto g = SelectParameterGetter();
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->name, "GetIparaInfo_QX71_EG_516");
  // The globals outlive the test, so they return to 0 for the ones that follow; the sub-version is
  // 0 already.
  g_ProductLine = 0;
  g_DeviceModelCode = 0;
  g_DriveSoftwareVersion = 0;
  g_LanguageType = 0;
}

}  // namespace
