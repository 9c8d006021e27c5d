// The inverter list page's Save command and list files: what the file of
// each mode holds, an import that marks rows and writes them into the
// image, a refused file that changes nothing, and a Save that reports
// success only after the project was saved.
#include "params/inverter/ListTestSupport.h"

#include "params/inverter/InverterListPage.h"
#include "params/list/ParFile.h"
#include "project/CORVANProject.h"
#include "support/TempDir.h"

#include <QFile>

namespace {

using namespace listtest;
using params::inverter::InverterListPage;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::ParEntry;
using params::list::ParMode;

const QString kTag = QString::fromUtf16(params::list::kInverterListTag);

class ListFilesTest : public ListTest {
 protected:
  std::unique_ptr<InverterListPage> Page() {
    std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
    words[2] = 5000;  // F111 50.00
    SetImage(Table(), words);
    auto page = std::make_unique<InverterListPage>(&drive_);
    page->Open(Table());
    return page;
  }
  static int Row(InverterListPage& p, const char* code) { return p.list().RowOfCode(QString::fromLatin1(code)); }
};

TEST_F(ListFilesTest, TheFileOfAModeHoldsItsRows) {
  auto page = Page();
  page->list().SetChecked(Row(*page, "F113"), true);
  const params::list::ParContent checked = params::list::ReadPar(page->ListFileBytes(ParMode::Checked), kTag);
  ASSERT_TRUE(checked.ok());
  EXPECT_EQ(checked.mode, 3);
  EXPECT_EQ(checked.entries, (std::vector<ParEntry>{{"F113", "0.00"}}));
  const params::list::ParContent all = params::list::ReadPar(page->ListFileBytes(ParMode::All), kTag);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.entries.size(), 16u);
}

TEST_F(ListFilesTest, AnImportMarksTheRowsAndWritesThemIntoTheImage) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    recorder_->Clear();
    auto page = Page();
    const std::vector<ParEntry> entries = {{"F111", "12.34"}, {"F100", "0"}, {"FB99", "1"}};
    ASSERT_TRUE(page->ImportListFile(params::list::ParBytes(kTag, ParMode::All, entries)));
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : QStringLiteral("Import success!"));
    EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "12.34");
    EXPECT_EQ(page->list().ValueColour(Row(*page, "F111")), kCellGreen);
    EXPECT_EQ(page->list().ValueColour(Row(*page, "F100")), kCellWhite);
    EXPECT_EQ(page->list().ModifiedCodes(), QStringList{"F111"});
    EXPECT_EQ(ImageWord(2), 1234);
  }
}

TEST_F(ListFilesTest, ARefusedFileChangesNeitherTheListNorTheImage) {
  const std::vector<uint8_t> good = params::list::ParBytes(kTag, ParMode::All, {{"F111", "12.34"}, {"F100", "7"}});
  const std::vector<std::vector<uint8_t>> bad = {
      std::vector<uint8_t>(good.begin(), good.end() - 2),                       // short
      params::list::ParBytes(QStringLiteral("ServoList"), ParMode::All, {{"F111", "12.34"}}),  // another tag
  };
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    for (const auto& bytes : bad) {
      recorder_->Clear();
      auto page = Page();
      EXPECT_FALSE(page->ImportListFile(bytes));
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->last().text,
                lang == 0 ? U("文件格式错误，打开失败！") : QStringLiteral("Failed to open file format error!"));
      EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "50.00");
      EXPECT_EQ(page->list().Cell(Row(*page, "F100"), 3), "0");
      EXPECT_TRUE(page->list().ModifiedCodes().isEmpty());
      EXPECT_EQ(ImageWord(2), 5000);
      EXPECT_EQ(ImageWord(0), 0);
    }
  }
}

TEST_F(ListFilesTest, SaveReportsSuccessOnlyAfterTheProjectWasSaved) {
  testsupport::TempDir dir;
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    page->list().SetValueText(Row(*page, "F111"), QStringLiteral("20.00"));

    // A path that cannot be written: the project's own message, no success,
    // still modified, and the rows are in the image all the same.
    recorder_->Clear();
    g_ProjectModified = 1;
    g_pProject->m_strPath = QString::fromStdString(dir.path()) + QStringLiteral("/missing/p.vpj");
    EXPECT_FALSE(page->Save());
    EXPECT_EQ(g_ProjectModified.load(), 1);
    for (const msg::Message& m : recorder_->messages()) EXPECT_NE(m.text, U("数据保存成功！"));
    EXPECT_EQ(ImageWord(2), 2000);

    recorder_->Clear();
    g_pProject->m_strPath = QString::fromStdString(dir.file("p.vpj"));
    EXPECT_TRUE(page->Save());
    EXPECT_EQ(g_ProjectModified.load(), 0);
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text,
              lang == 0 ? U("数据保存成功！") : QStringLiteral("Data save successfully!"));
    EXPECT_TRUE(QFile::exists(g_pProject->m_strPath));
  }
}

}  // namespace
