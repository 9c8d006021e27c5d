// The motor parameter tuning page over the fake drive: its values per
// model, the three upload reads, the download's write-enable word, single
// writes or blocks by model and So-25 last, and the range checks.
#include "PageTestSupport.h"

#include "comm/transfer/DriveConstants.h"
#include "pages/servo/model/ServoPages.h"
#include "pages/servo/model/TuningRuns.h"
#include "project/ProjectStore.h"

#include <string>

namespace {

using pagetest::Block;
using pagetest::Describe;
using pagetest::Facts;
using pagetest::Read;
using pagetest::Request;
using pagetest::Write;
using pages::Outcome;
using pages::SettingPage;
using project::FieldId;

constexpr int kSavedEdits[] = {1853, 1854, 1855, 1856, 1857, 1858, 1859, 1860, 1861, 1862, 2493, 1902, 2210};
constexpr uint16_t kEnable = comm::kDefaultParamWriteEnableWord;

class ServoTuningPageTest : public pagetest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    NewServoProject(0);
  }
  std::unique_ptr<SettingPage> OpenTuning() { return Open("CSPSFormView"); }
  // Every saved text typed with a value: Ho001 = 1, Ho002 = 2 ... by edit.
  static void FillSaved(SettingPage& p) {
    int k = 1;
    for (int id : kSavedEdits) p.SetText(id, QString::number(id == 2210 ? 131072 : k++));
  }
};

// A new project shows "-" in the thirteen saved texts and the defaults in
// Po009 and Po014; the download refuses before any request; Po015 and its
// caption are hidden on model 2 only.
TEST_F(ServoTuningPageTest, NewProjectShowsDashesAndRefusesTheDownload) {
  for (uint16_t model : {0, 1, 2}) {
    SCOPED_TRACE(model);
    NewServoProject(model);
    auto page = OpenTuning();
    ASSERT_TRUE(page);
    for (int id : kSavedEdits) EXPECT_EQ(page->Text(id), "-") << id;
    EXPECT_EQ(page->Text(2209), "100");
    EXPECT_EQ(page->Text(2211), "1000");
    EXPECT_EQ(page->Visible(2210), model != 2);
    EXPECT_EQ(page->Visible(1564), model != 2);
    EXPECT_EQ(page->Items(pages::servo::kTuneInertiaType), (QStringList{"SPS:4", "SPS:5", "SPS:6"}));
    EXPECT_EQ(page->Items(pages::servo::kTuneAngleMode).size(), 5);
    Clear();
    EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
    EXPECT_EQ(Texts(), QStringList{U("输入值不能为-!")});
    EXPECT_TRUE(Requests().empty());
  }
}

// Upload: three reads; Ho012, Ho016 and Ho018 are words on model 2 (Ho018
// signed) and pairs elsewhere; the inertia ratio comes with the second read;
// a Po008 no entry has shows item 0 and is kept as read.
TEST_F(ServoTuningPageTest, UploadDecodesWordsOrPairsByModel) {
  struct Case {
    uint16_t model;
    const char* ho012;
    const char* ho016;
    const char* ho018;
  };
  const Case cases[] = {
      {0, "131077", "65546", "-5"},
      {1, "131077", "65546", "-5"},
      {2, "5", "10", "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    NewServoProject(c.model);
    drive_.SetRegister(0x0259, 120);  // Ho001
    drive_.SetRegister(0x025C, 4);    // Ho004
    drive_.SetRegister(0x0263, 75);   // Ho011
    drive_.SetRegister(0x0264, 5);
    drive_.SetRegister(0x0265, 2);
    drive_.SetRegister(0x0268, 10);
    drive_.SetRegister(0x0269, 1);
    drive_.SetRegister(0x026A, 0xFFFB);
    drive_.SetRegister(0x026B, 0xFFFF);
    drive_.SetRegister(0x0008, 7);   // Po008: no such item
    drive_.SetRegister(0x0009, 300);
    drive_.SetRegister(0x000D, 250);  // the inertia ratio
    drive_.SetRegister(0x000E, 800);
    drive_.SetRegister(0x000F, 0x0000);
    drive_.SetRegister(0x0010, 0x0003);
    drive_.SetRegister(0x0339, 3);
    auto page = OpenTuning();
    Clear();
    ASSERT_EQ(page->Upload(Facts()), Outcome::Done);
    EXPECT_EQ(Describe(Requests()), Describe({Read(0x0259, 19), Read(0x0008, 9), Read(0x0339, 1)}));
    EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
    EXPECT_EQ(page->Text(1853), "120");
    EXPECT_EQ(page->Text(1856), "4");
    EXPECT_EQ(page->Text(1861), "75");
    EXPECT_EQ(page->Text(1862), c.ho012);
    EXPECT_EQ(page->Text(2493), c.ho016);
    EXPECT_EQ(page->Text(1902), c.ho018);
    EXPECT_EQ(page->Text(2209), "300");
    EXPECT_EQ(page->Text(2211), "800");
    EXPECT_EQ(page->Text(2210), "196608");
    EXPECT_EQ(page->Value(pages::servo::kTuneRatio), 250);
    EXPECT_EQ(page->Selection(pages::servo::kTuneInertiaType), 0);
    EXPECT_EQ(project::GetInteger(FieldId::S85), 7u);
    EXPECT_EQ(page->Selection(pages::servo::kTuneAngleMode), 3);
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

// A failed third read says so and commits nothing of the reads before it:
// the project keeps its values and the edits their texts.
TEST_F(ServoTuningPageTest, FailedThirdReadCommitsNothing) {
  drive_.SetRegister(0x0259, 99);
  auto page = OpenTuning();
  Clear();
  link_.FailNextAt(3, comm::LinkStatus::NoReply);
  EXPECT_NE(page->Upload(Facts()), Outcome::Done);
  EXPECT_TRUE(Texts().contains(U("通讯错误，请检查！")));
  EXPECT_FALSE(Texts().contains(U("参数上载成功！")));
  EXPECT_EQ(page->Text(1853), "-");
  EXPECT_EQ(project::GetInteger(FieldId::S86), 0u);
  EXPECT_EQ(g_ProjectModified.load(), 0);
}

// Download: the write-enable word first, then 17 single writes on model 2
// or six blocks elsewhere, So-25 last; the lists' choices are stored.
TEST_F(ServoTuningPageTest, DownloadWritesSinglesOrBlocksWithTheEnableWordFirst) {
  for (uint16_t model : {0, 1, 2}) {
    SCOPED_TRACE(model);
    NewServoProject(model);
    auto page = OpenTuning();
    FillSaved(*page);
    page->SetText(1902, QStringLiteral("-5"));
    page->Select(pages::servo::kTuneInertiaType, 2);
    page->Select(pages::servo::kTuneAngleMode, 4);
    Clear();
    ASSERT_EQ(page->Download(Facts()), Outcome::Done);
    std::vector<Request> expected{Write(0x0350, kEnable)};
    if (model == 2) {
      for (uint16_t a = 0x0259, v = 1; a <= 0x0260; ++a, ++v) expected.push_back(Write(a, v));
      const std::vector<Request> rest{Write(0x0263, 9),   Write(0x0264, 10), Write(0x0268, 11),
                                      Write(0x026A, 0xFFFB), Write(0x0008, 2),  Write(0x0009, 100),
                                      Write(0x000E, 1000), Write(0x000F, 0),  Write(0x0010, 2)};
      expected.insert(expected.end(), rest.begin(), rest.end());
    } else {
      const std::vector<Request> blocks{Block(0x0259, {1, 2, 3, 4, 5, 6, 7, 8}), Block(0x0263, {9, 10, 0}),
                                        Block(0x0268, {11, 0}),                  Block(0x026A, {0xFFFB, 0xFFFF}),
                                        Block(0x0008, {2, 100}),                 Block(0x000E, {1000, 0, 2})};
      expected.insert(expected.end(), blocks.begin(), blocks.end());
    }
    expected.push_back(Write(0x0339, 4));
    EXPECT_EQ(Describe(Requests()), Describe(expected));
    EXPECT_EQ(Texts(), QStringList{U("参数下载成功！")});
    EXPECT_EQ(project::GetInteger(FieldId::S85), 2u);
    EXPECT_EQ(project::GetInteger(FieldId::S84), 4u);
    EXPECT_EQ(g_ProjectModified.load(), 1);
  }
}

// A refused write-enable word ends the download before any value goes out.
TEST_F(ServoTuningPageTest, RefusedEnableWordWritesNothingElse) {
  auto page = OpenTuning();
  FillSaved(*page);
  Clear();
  link_.FailNextAt(1, comm::LinkStatus::NoReply);
  EXPECT_NE(page->Download(Facts()), Outcome::Done);
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(Texts().contains(U("通讯错误，请检查！")));
  EXPECT_FALSE(Texts().contains(U("参数下载成功！")));
}

// The ranges by model while editing: the model-2 words, the 32-bit bounds
// elsewhere (a text beyond them is refused, not clipped), Po015's floor.
TEST_F(ServoTuningPageTest, RangesFollowTheModel) {
  struct Case {
    uint16_t model;
    int id;
    const char* text;
    const char* message;  // nullptr: accepted
    const char* shown;    // after a refusal: the last accepted text
  };
  const Case cases[] = {
      {0, 1862, "2147483647", nullptr, nullptr},
      {0, 1862, "2147483648", "Ho012的输入值超限，请输入0～2147483647的数据！", "-"},
      {1, 1862, "3000000000", "Ho012的输入值超限，请输入0～2147483647的数据！", "-"},
      {2, 1862, "30001", "Ho012的输入值超限，请输入0～30000的数据！", "-"},
      {2, 2493, "32001", "Ho016的输入值超限，请输入0～32000的数据！", "-"},
      {0, 1902, "-2147483647", nullptr, nullptr},
      {0, 1902, "-2147483648", "Ho018的输入值超限，请输入-2147483647～2147483647的数据！", "-"},
      {2, 1902, "-30001", "Ho018的输入值超限，请输入-30000～30000的数据！", "-"},
      {0, 2210, "199", "Po015的输入值超限，请输入200～2147483647的数据！", "-"},
      {0, 2210, "200", nullptr, nullptr},
      {0, 1856, "0", "Ho004的输入值超限，请输入1～30的数据！", "-"},
      {0, 2209, "2001", "Po009的输入值超限，请输入10～2000的数据！", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + c.text);
    NewServoProject(c.model);
    auto page = OpenTuning();
    ExpectEntry(*page, c.id, c.text, c.message ? c.shown : c.text, c.message);
  }
}

// The download checks Po009, Po014 and Po015 before the motor data; a
// Po009 that is "-" reads as 0 and fails its range.
TEST_F(ServoTuningPageTest, DownloadChecksMotionValuesFirst) {
  auto page = OpenTuning();
  FillSaved(*page);
  page->SetText(1853, QStringLiteral("30001"));
  page->SetText(2209, QStringLiteral("-"));
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("Po009的输入值超限，请输入10～2000的数据！")});
  EXPECT_TRUE(Requests().empty());
  // Po009 passes and is stored although Po014 then fails; Ho001 is not reached.
  page->SetText(2209, QStringLiteral("500"));
  page->SetText(2211, QStringLiteral("100"));
  Clear();
  EXPECT_EQ(page->Download(Facts()), Outcome::Refused);
  EXPECT_EQ(Texts(), QStringList{U("Po014的输入值超限，请输入200～5000的数据！")});
  EXPECT_EQ(project::GetInteger(FieldId::S96), 500u);
  EXPECT_EQ(project::GetInteger(FieldId::S86), 0u);
}

// Without a drive the ratio read at opening is skipped; with one it is read.
TEST_F(ServoTuningPageTest, OpeningReadsTheRatioOnlyWithADrive) {
  drive_.SetRegister(0x000D, 180);
  auto page = OpenTuning();
  Clear();
  EXPECT_EQ(page->Prepare(Facts()), Outcome::Done);
  EXPECT_EQ(Describe(Requests()), Describe({Read(0x000D, 1)}));
  EXPECT_EQ(page->Value(pages::servo::kTuneRatio), 180);
  Clear();
  g_DriveConnected = 0;
  pages::LockFacts offline = Facts();
  offline.driveConnected = false;
  EXPECT_EQ(page->Prepare(offline), Outcome::Done);
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
