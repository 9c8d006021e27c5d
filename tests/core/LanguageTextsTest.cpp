/*
 * Checks how language rows become the texts of a page. A fill takes the rows whose key matches,
 * keeps their list order, stops at the limit and pads with empty texts up to it. The first tests
 * hand in their own list; the later ones load the shared application list, fill the global
 * g_PageTexts from it and clear the list again. The rest covers the getter name for a product line
 * and language, the mapping of rows to toolbar tips, and the choice between two languages.
 */
#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace langtext;

// Ids count up from 1 in the order given.
std::vector<LCINFO> Rows(std::initializer_list<std::pair<const char*, const char*>> rows) {
  std::vector<LCINFO> v;
  int id = 1;
  for (auto [k, t] : rows) v.push_back(LCINFO{id++, QString::fromUtf8(k), QString::fromUtf8(t)});
  return v;
}

// The near misses differ from "System" in case, by a trailing space, by a cut and by an extra
// letter, so a trimmed, prefix or case-blind comparison would change the expected counts.
const std::vector<LCINFO> kList = Rows({{"System", "s0"}, {"ADDDEV", "a0"}, {"System", "s1"}, {"system", "lower"},
                                        {"System ", "space"}, {"Sys", "short"}, {"System", "s2"}, {"ADDDEV", "a1"},
                                        {"SystemX", "longer"}, {"System", "s3"}});

// found is the number of matches taken, not the length of texts: "ADDDEV" with limit 4 gives found
// 2 and four texts.
struct FillCase {
  const char* key;
  int limit;
  int found;
  QStringList texts;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.key << " limit " << c.limit; }

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, KeepsExactKeyMatchesInListOrderUpToTheLimit) {
  const FillCase& c = GetParam();
  // The stale entry shows that the fill replaces what out held instead of appending to it.
  QStringList out{"stale"};
  EXPECT_EQ(FillPageTexts(kList, c.key, c.limit, out), c.found);
  EXPECT_EQ(out, c.texts);
}

// A positive limit fixes the length of the result: limit 18 gives 4 matches and 14 empty texts.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillTest,
    ::testing::Values(FillCase{"System", 18, 4, {"s0", "s1", "s2", "s3", "", "", "", "", "", "", "", "", "", "", "",
                                                 "", "", ""}},
                      FillCase{"System", 2, 2, {"s0", "s1"}},            // stops at the limit
                      FillCase{"System", 0, 4, {"s0", "s1", "s2", "s3"}},  // no limit
                      FillCase{"system", 3, 1, {"lower", "", ""}},       // case matters
                      FillCase{"ADDDEV", 4, 2, {"a0", "a1", "", ""}},
                      FillCase{"NOPE", 3, 0, {"", "", ""}},              // missing rows give empty texts
                      FillCase{"NOPE", -1, 0, {}}, FillCase{"", 2, 0, {"", ""}}));

TEST(FillPageTexts, EmptyListGivesEmptyTexts) {
  QStringList out;
  EXPECT_EQ(FillPageTexts({}, "System", 18, out), 0);
  EXPECT_EQ(out.size(), 18);
  for (const QString& t : out) EXPECT_TRUE(t.isEmpty());
}

TEST(LanguageListGetter, InverterLineReadsTheInverterList) {
  EXPECT_EQ(LanguageListGetter(1, 0), "GetILCInfo_CH");
  EXPECT_EQ(LanguageListGetter(1, 1), "GetILCInfo_EG");
  for (uint8_t line : {0, 2, 7}) {
    EXPECT_EQ(LanguageListGetter(line, 0), "GetSLCInfo_CH");
    EXPECT_EQ(LanguageListGetter(line, 1), "GetSLCInfo_EG");
  }
  EXPECT_EQ(LanguageListGetter(1, 10), "");
}

TEST(SystemTexts, RowsMapToThePaneTitleAndTheToolbarButtons) {
  QStringList texts;
  // Each text carries its row number, so a tip that reads the wrong row shows which one it took.
  for (int i = 0; i < 18; ++i) texts << QStringLiteral("t%1").arg(i);
  const SystemTexts s = MapSystemTexts(texts);
  EXPECT_EQ(s.treePaneTitle, "t0");
  ASSERT_EQ(s.tips.size(), 16u);
  const int commands[16] = {32771, 32772, 32774, 32773, 33036, 33037, 33039, 57650,
                            57651, 33005, 32987, 32985, 33004, 32986, 33023, 32984};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(s.tips[i].row, i + 2);
    EXPECT_EQ(s.tips[i].command, commands[i]);
    // Tips 0 to 8 go to toolbar 129, 9 to 11 to 464, and 12 to 15 to 465.
    EXPECT_EQ(s.tips[i].toolbar, i < 9 ? 129 : i < 12 ? 464 : 465);
    EXPECT_EQ(s.tips[i].text, QStringLiteral("t%1").arg(i + 2));  // row 1 is skipped
  }
  // Three texts reach just tip 0, which reads row 2. Tip 15 would read row 17, past the end, and
  // gets an empty text.
  const SystemTexts few = MapSystemTexts(QStringList{"title", "unused", "new"});
  EXPECT_EQ(few.tips[0].text, "new");
  EXPECT_EQ(few.tips[15].text, "");
}

TEST(AppLanguageList, FillFromTheAppListAndAfterItIsDropped) {
  LanguageList& app = AppLanguageList();
  app.Set(kList);
  EXPECT_TRUE(app.loaded());
  EXPECT_EQ(FillPageTexts("ADDDEV", kAddDevRowLimit), 2);
  EXPECT_EQ(g_PageTexts, (QStringList{"a0", "a1", "", ""}));
  // The call leaves g_PageTexts empty, so texts of an earlier fill have to be copied before it.
  const SystemTexts s = ReadSystemTexts();
  EXPECT_EQ(s.rowsFound, 4);
  EXPECT_EQ(s.tips[0].text, "s2");
  EXPECT_TRUE(g_PageTexts.isEmpty());
  app.Clear();
  EXPECT_FALSE(app.loaded());
  // Without a list nothing matches, but the padding still applies.
  EXPECT_EQ(FillPageTexts("ADDDEV", 2), 0);
  EXPECT_EQ(g_PageTexts, (QStringList{"", ""}));
}

TEST(PageTexts, TheRowsOfAKeyPaddedToTheCount) {
  LanguageList& app = AppLanguageList();
  app.Set(kList);
  EXPECT_EQ(PageTexts("ADDDEV", 3), (QStringList{"a0", "a1", ""}));
  EXPECT_EQ(PageTexts("ADDDEV", 1), QStringList{"a0"});
  EXPECT_EQ(PageTexts("ADDDEV", 0), (QStringList{"a0", "a1"}));  // every row of the key
  EXPECT_EQ(g_PageTexts, (QStringList{"a0", "a1"}));           // the scratch array follows
  EXPECT_EQ(PageTexts("NOSUCHKEY", 2), (QStringList{"", ""}));
  app.Clear();
  EXPECT_EQ(PageTexts("ADDDEV", 2), (QStringList{"", ""}));
}

TEST(Pick, ChineseForZeroEnglishOtherwise) {
  const struct {
    uint8_t language;
    const char* text;
  } cases[] = {{0, "中"}, {1, "en"}, {2, "en"}, {10, "en"}, {255, "en"}};
  for (const auto& c : cases) EXPECT_EQ(Pick(c.language, "中", "en"), QString::fromUtf8(c.text)) << int(c.language);
  // The two-argument Pick reads this global, which goes back to 0 for the tests that follow.
  g_LanguageType = 0;
  EXPECT_EQ(Pick("中", "en"), QStringLiteral("中"));
  g_LanguageType = 1;
  EXPECT_EQ(Pick("中", "en"), QStringLiteral("en"));
  g_LanguageType = 0;
}

}  // namespace
