// The servo gain adjustment page over the fake drive: its rigidity list per
// model, its three plans and their exact requests, and its mixed edits.
#include "PageTestSupport.h"

#include "pages/servo/model/ServoPages.h"
#include "project/ProjectStore.h"

#include <string>

namespace {

using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

constexpr int kGainUploadButton = 2136;
constexpr int kRigidityButton = 2137;
constexpr int kGainButton = 2138;
constexpr int kRigidity = 2139;

class ServoGainTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
  }
  std::unique_ptr<SettingPage> OpenGain() { return Open("CSGAFormView"); }
  // Every saved text of the page typed with a valid value.
  static void FillSavedTexts(SettingPage& p) {
    for (int id : {2122, 2123, 2125, 2126, 2127, 2128}) p.SetText(id, QStringLiteral("100"));
  }
};

// A new project: "-" in the six saved texts, the defaults elsewhere, "6".
TEST_F(ServoGainTest, NewProjectShowsDashesDefaultsAndLevelSix) {
  auto page = OpenGain();
  ASSERT_TRUE(page);
  for (int id : {2122, 2123, 2125, 2126, 2127, 2128}) EXPECT_EQ(page->Text(id), "-") << id;
  const std::pair<int, const char*> defaults[] = {{2131, "200"}, {2132, "600"}, {2133, "500"},
                                                  {2120, "240"}, {2121, "1250"}, {2134, "0"},
                                                  {2135, "100"}, {2129, "0"},    {2124, "1000"}};
  for (const auto& [id, text] : defaults) EXPECT_EQ(page->Text(id), text) << id;
  EXPECT_EQ(page->Selection(kRigidity), 5);
  EXPECT_EQ(page->Items(kRigidity).value(5), "6");
  EXPECT_EQ(page->Text(1114), "SGA:0");
  EXPECT_EQ(page->Text(1561), "SGA:18");
}

// The rigidity list per model: thirty numbers, nineteen on model 2; a
// level no entry of the model has shows "6" or, a level of the longer list
// only, nothing; the rigidity download then stores and writes 6.
TEST_F(ServoGainTest, RigidityListPerModel) {
  struct Case {
    uint16_t model;
    uint8_t stored;
    int items;
    int selection;
  };
  const Case cases[] = {{0, 30, 30, 29}, {1, 1, 30, 0}, {0, 0, 30, 5}, {1, 31, 30, 5}, {2, 19, 19, 18},
                        {2, 25, 19, -1}, {2, 31, 19, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.stored));
    NewServoProject(c.model);
    project::SetInteger(FieldId::S178, c.stored);
    auto page = OpenGain();
    ASSERT_TRUE(page);
    const QStringList items = page->Items(kRigidity);
    ASSERT_EQ(items.size(), c.items);
    for (int k = 0; k < c.items; ++k) EXPECT_EQ(items[k], QString::number(k + 1));
    EXPECT_EQ(page->Selection(kRigidity), c.selection);
    EXPECT_EQ(project::GetInteger(FieldId::S178), c.stored);
    if (c.selection == c.stored - 1) continue;
    Clear();
    EXPECT_EQ(page->Download(Facts(), kRigidityButton), Outcome::Done);
    EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe({Write(0x000A, 6), Write(0x0063, 11)}));
    EXPECT_EQ(project::GetInteger(FieldId::S178), 6u);
  }
}

// Choosing "12" stores 12 and marks the project; the rigidity download
// writes the level, then the command word, and says one success.
TEST_F(ServoGainTest, RigidityDownloadWritesLevelThenCommand) {
  auto page = OpenGain();
  ASSERT_TRUE(page);
  page->Select(kRigidity, 11);
  EXPECT_EQ(project::GetInteger(FieldId::S178), 12u);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // A "-" in a saved text does not stop the rigidity download.
  Clear();
  EXPECT_EQ(page->Download(Facts(), kRigidityButton), Outcome::Done);
  EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe({Write(0x000A, 12), Write(0x0063, 11)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  // A failed command write says the communication error.
  Clear();
  link_.FailNextAt(2, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Download(Facts(), kRigidityButton), Outcome::Failed);
  EXPECT_TRUE(Texts().contains(U("通讯错误，请检查！")));
}

// Upload: five block reads, the dashes replaced, the project marked.
TEST_F(ServoGainTest, UploadReadsFiveBlocksAndMarksModified) {
  drive_.SetRegisters(0x000A, {0x0107, 9, 9, 350});
  drive_.SetRegisters(0x0065, {700, 600, 300, 1400, 25, 26, 27, 28});
  drive_.SetRegisters(0x00C8, {1500, 1600});
  drive_.SetRegisters(0x012D, {3000, 3100, 40});
  drive_.SetRegister(0x0146, 2000);
  auto page = OpenGain();
  ASSERT_TRUE(page);
  Clear();
  EXPECT_EQ(page->Upload(Facts(), kGainUploadButton), Outcome::Done);
  EXPECT_EQ(pagetest::Describe(Requests()), pagetest::Describe({Read(0x000A, 4), Read(0x0065, 8), Read(0x00C8, 2),
                                                                Read(0x012D, 3), Read(0x0146, 1)}));
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  EXPECT_EQ(g_ProjectModified.load(), 1);
  EXPECT_EQ(page->Selection(kRigidity), 6);  // the low byte, 7
  const std::pair<int, const char*> shown[] = {
      {2131, "350"}, {2132, "700"}, {2133, "600"},  {2120, "300"},  {2121, "1400"}, {2122, "25"},  {2123, "26"},
      {2134, "27"},  {2135, "28"},  {2125, "1500"}, {2126, "1600"}, {2127, "3000"}, {2128, "3100"}, {2129, "40"},
      {2124, "2000"}};
  for (const auto& [id, text] : shown) EXPECT_EQ(page->Text(id), text) << id;
  EXPECT_EQ(g_SavedPageTexts[110], "3000");
  // The shared values are the speed-loop and position pages' too.
  EXPECT_EQ(project::GetInteger(FieldId::S136), 25u);
  EXPECT_EQ(project::GetInteger(FieldId::S127), 2000u);
}

// A failed block read commits nothing.
TEST_F(ServoGainTest, FailedBlockReadCommitsNothing) {
  drive_.SetRegisters(0x000A, {3, 0, 0, 350});
  auto page = OpenGain();
  ASSERT_TRUE(page);
  Clear();
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Upload(Facts()), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_EQ(project::GetInteger(FieldId::S179), 200u);
  EXPECT_EQ(project::GetInteger(FieldId::S178), 6u);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

// The gain download: refused while a saved text is "-", else fifteen
// single writes in the page's order; on model 2 Po107 and Po108 are not
// checked but written as stored.
TEST_F(ServoGainTest, GainDownload) {
  auto page = OpenGain();
  ASSERT_TRUE(page);
  Clear();
  EXPECT_EQ(page->Download(Facts(), kGainButton), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("输入值不能为-!")});
  EXPECT_TRUE(Requests().empty());

  FillSavedTexts(*page);
  page->SetText(2131, QStringLiteral("30000"));
  page->SetText(2124, QStringLiteral("32000"));
  Clear();
  EXPECT_EQ(page->Download(Facts(), kGainButton), Outcome::Done);
  EXPECT_EQ(pagetest::Describe(Requests()),
            pagetest::Describe({Write(0x000D, 30000), Write(0x0065, 600), Write(0x0066, 500), Write(0x0067, 240),
                                Write(0x0068, 1250), Write(0x0069, 100), Write(0x006A, 100), Write(0x006B, 0),
                                Write(0x006C, 100), Write(0x00C8, 100), Write(0x00C9, 100), Write(0x012D, 100),
                                Write(0x012E, 100), Write(0x012F, 0), Write(0x0146, 32000)}));
  EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
  EXPECT_EQ(g_ProjectModified.load(), 1);

  NewServoProject(2);
  project::SetInteger(FieldId::S134, 77);
  page = OpenGain();
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->Visible(2134));
  EXPECT_FALSE(page->Visible(2135));
  EXPECT_FALSE(page->Has(1125));
  FillSavedTexts(*page);
  page->SetText(2134, QStringLiteral("5000"));  // hidden: never checked
  Clear();
  EXPECT_EQ(page->Download(Facts(), kGainButton), Outcome::Done);
  ASSERT_EQ(Requests().size(), 15u);
  EXPECT_EQ(Requests()[7], Write(0x006B, 77));
}

// A failed gain write ends the download without a message of the page.
TEST_F(ServoGainTest, FailedGainWriteIsLeftToTheWrite) {
  auto page = OpenGain();
  ASSERT_TRUE(page);
  FillSavedTexts(*page);
  Clear();
  link_.FailNextAt(3, comm::LinkStatus::Unreachable);
  EXPECT_EQ(page->Download(Facts(), kGainButton), Outcome::Failed);
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_FALSE(Texts().contains(U("通讯错误，请检查！")));
  EXPECT_FALSE(Texts().contains(U("参数下载成功！")));
}

struct GainRangeCase {
  int id;
  const char* text;
  const char* shown;
  const char* message;  // nullptr: accepted
};
const GainRangeCase kGainRangeCases[] = {
    {2131, "0", "200", "Po013的输入值超限，请输入1～30000的数据！"},
    {2131, "1", "1", nullptr},
    {2131, "30000", "30000", nullptr},
    {2132, "0", "0", nullptr},
    {2132, "0050", "50", nullptr},
    {2133, "10001", "500", "Po102的输入值超限，请输入0～10000的数据！"},
    {2125, "9", "-", "Po200的输入值超限，请输入10～3000的数据！"},
    {2126, "3001", "-", "Po201的输入值超限，请输入10～3000的数据！"},
    {2125, "0050", "50", nullptr},
    {2125, "0", "-", "Po200的输入值超限，请输入10～3000的数据！"},
    {2124, "32000", "32000", nullptr},
    {2124, "32001", "1000", "Po326的输入值超限，请输入1～32000的数据！"},
    {2129, "1001", "0", "Po303的输入值超限，请输入0～1000的数据！"},
    {2129, "12345678901234567890", "0", "Po303的输入值超限，请输入0～1000的数据！"},
};

TEST_F(ServoGainTest, FocusLossValidation) {
  for (const GainRangeCase& c : kGainRangeCases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
    NewServoProject(0);
    auto page = OpenGain();
    ASSERT_TRUE(page);
    ExpectEntry(*page, c.id, c.text, c.shown, c.message);
  }
}

}  // namespace
