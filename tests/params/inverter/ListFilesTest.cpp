// The inverter list page's Save command and list files: what the file of
// each mode holds, an import that marks rows and writes them into the
// image, a refused file that changes nothing, and a Save that reports
// success only after the project was saved.
#include "params/inverter/ListTestSupport.h"

#include "core/RuntimeFlags.h"
#include "core/SystemSettings.h"
#include "params/inverter/model/InverterListPage.h"
#include "params/list/model/ListFiles.h"
#include "params/list/model/ParFile.h"
#include "params/stick/model/StickFiles.h"
#include "platform/Profile.h"
#include "platform/Sheet.h"
#include "project/CORVANProject.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <string>

namespace {

using namespace listtest;
using params::inverter::InverterListPage;
using params::list::kCellGreen;
using params::list::kCellWhite;
using params::list::ParEntry;
using params::list::ParMode;

// The list files carry this tag, and a file with any other tag is refused, so the tests must build
// and read their files with the same one. The constant is UTF-16 text and is turned into a QString
// once, for ParBytes, ReadPar and LoadParFile.
const QString kTag = QString::fromUtf16(params::list::kInverterListTag);

// Shared base of the fixtures below. Its helpers give each test the same starting point: a loaded
// list of 16 rows in which every image word is 0 except that of F111.
class ListFilesTest : public ListTest {
 protected:
  // Each call writes the image anew before it opens a new page, so a test that calls it again gets
  // F111 back at 50.00 even after an import put 1234 there. The image must be set before Open,
  // because the rows take their shown values from it. The words hold scaled integers: with two
  // decimals, 5000 shows as 50.00.
  std::unique_ptr<InverterListPage> Page() {
    std::vector<std::optional<uint16_t>> words(16, uint16_t{0});
    words[2] = 5000;  // F111 50.00
    SetImage(Table(), words);
    auto page = std::make_unique<InverterListPage>(&drive_);
    page->Open(Table());
    return page;
  }
  // Rows are looked up by code because their positions are not fixed: a sheet import or a group
  // filter changes which rows the list has and where they stand.
  static int Row(InverterListPage& p, const char* code) { return p.list().RowOfCode(QString::fromLatin1(code)); }
};

// Only the ticked row goes into the Checked file, while the All file holds all 16 rows whether
// ticked or not. Both are read back through ReadPar, so writer and reader are tested as a pair.
TEST_F(ListFilesTest, TheFileOfAModeHoldsItsRows) {
  auto page = Page();
  page->list().SetChecked(Row(*page, "F113"), true);
  const params::list::ParContent checked = params::list::ReadPar(page->ListFileBytes(ParMode::Checked), kTag);
  ASSERT_TRUE(checked.ok());
  // The literal pins the number that the file stores for the Checked mode. Renumbering ParMode
  // would make files written earlier read as another mode, and this line would fail.
  EXPECT_EQ(checked.mode, 3);
  EXPECT_EQ(checked.entries, (std::vector<ParEntry>{{"F113", "0.00"}}));
  const params::list::ParContent all = params::list::ReadPar(page->ListFileBytes(ParMode::All), kTag);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.entries.size(), 16u);
}

// The three entries cover three outcomes. F111 differs from 50.00, so it turns green and counts as
// modified. F100 already shows 0, so it stays white. FB99 neither stops the import nor appears
// among the modified codes.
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
    // The text goes back into the image as a scaled integer: 12.34 with two decimals becomes 1234.
    // The import does this by itself, with no Save in between.
    EXPECT_EQ(ImageWord(2), 1234);
  }
}

TEST_F(ListFilesTest, ARefusedFileChangesNeitherTheListNorTheImage) {
  // Both entries differ from the values shown, 50.00 and 0. If an import applied entries while it
  // was still reading, a file found bad only at its end would already have changed the list or the
  // image.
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
    // This changes only the text in the list. The image still holds 5000 until Save writes the
    // rows into it.
    page->list().SetValueText(Row(*page, "F111"), QStringLiteral("20.00"));

    // A path that cannot be written: the project's own message, no success,
    // still modified, and the rows are in the image all the same.
    recorder_->Clear();
    // The flag is set by hand so that both results can be seen: a failed save has to leave it at
    // 1, and the successful one below has to clear it to 0.
    g_ProjectModified = 1;
    // Nothing creates the folder "missing", so the project file cannot be opened for writing
    // there.
    g_pProject->m_strPath = QString::fromStdString(dir.path()) + QStringLiteral("/missing/p.vpj");
    EXPECT_FALSE(page->Save());
    EXPECT_EQ(g_ProjectModified.load(), 1);
    for (const msg::Message& m : recorder_->messages()) EXPECT_NE(m.text, U("数据保存成功！"));
    // Save puts the rows into the image before it writes the project file, so 20.00 has become
    // 2000 although the save failed. A later Save therefore starts from an image that already
    // holds the edits.
    EXPECT_EQ(ImageWord(2), 2000);

    recorder_->Clear();
    g_pProject->m_strPath = QString::fromStdString(dir.file("p.vpj"));
    EXPECT_TRUE(page->Save());
    EXPECT_EQ(g_ProjectModified.load(), 0);
    // Exactly one message is expected, so the project's own save must not add a second one on
    // success.
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text,
              lang == 0 ? U("数据保存成功！") : QStringLiteral("Data save successfully!"));
    EXPECT_TRUE(QFile::exists(g_pProject->m_strPath));
  }
}

// Adds a temporary folder for exported files. GoogleTest builds a new fixture for each test, so
// tests do not see each other's files, but the loops inside one test share the folder and may
// overwrite what an earlier pass wrote.
class ListExportTest : public ListFilesTest {
 protected:
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  testsupport::TempDir dir_;
};

TEST_F(ListExportTest, ExportedFilesOfEveryModeReadBackWithWhiteCells) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    // The file type is chosen by the extension without regard to case, so PAR and XLS have to work
    // like their lower-case forms.
    for (const char* ext : {"par", "xls", "PAR", "XLS"}) {
      for (ParMode mode : {ParMode::Modified, ParMode::All, ParMode::Checked}) {
        auto page = Page();
        auto& l = page->list();
        // F111 is changed, listed as modified and ticked, so it belongs to the rows of all three
        // modes. That lets the same checks below hold for whichever mode wrote the file.
        l.SetValueText(Row(*page, "F111"), QStringLiteral("12.34"));
        l.SetValueColour(Row(*page, "F111"), kCellGreen);
        l.AddModified(QStringLiteral("F111"));
        l.SetChecked(Row(*page, "F111"), true);
        // The test does not make the folder "sub"; ExportList has to create it. The second
        // language pass writes to the same names, so an export must also be able to replace an
        // existing file.
        const QString path = Path((std::string("sub/x") + std::to_string(static_cast<int>(mode)) + "." + ext).c_str());
        recorder_->Clear();
        ASSERT_TRUE(page->ExportList(path, mode)) << ext;
        EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导出成功！") : QStringLiteral("Export success!"));
        EXPECT_TRUE(QFileInfo(path).isWritable());

        // Into a fresh page (F111 50.00): the exported value comes back
        // green, then the same file again leaves it white.
        auto other = Page();
        recorder_->Clear();
        ASSERT_TRUE(other->ImportList(path)) << ext << " " << static_cast<int>(mode);
        EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : QStringLiteral("Import success!"));
        EXPECT_EQ(other->list().Cell(Row(*other, "F111"), 3), "12.34");
        EXPECT_EQ(other->list().ValueColour(Row(*other, "F111")), kCellGreen);
        EXPECT_EQ(ImageWord(2), 1234);
        // The list now shows 12.34 already, so nothing differs the second time. Colours and
        // modified codes are worked out anew by each import and not added to the earlier ones,
        // which is why the green cell and the code F111 both go away.
        ASSERT_TRUE(other->ImportList(path));
        for (int row = 0; row < other->list().RowCount(); ++row)
          EXPECT_EQ(other->list().ValueColour(row), kCellWhite) << ext << " row " << row;
        EXPECT_TRUE(other->list().ModifiedCodes().isEmpty());
      }
    }
  }
}

// A sheet replaces the list by its rows: a three-row sheet leaves three
// rows, green where its value differs, and only those codes modified.
TEST_F(ListExportTest, ASheetReplacesTheListByItsRows) {
  auto page = Page();
  auto& l = page->list();
  for (const char* code : {"F100", "F111", "F113"}) l.SetChecked(Row(*page, code), true);
  // Only the text is set here, without colour or modified code. The Checked export goes by the
  // ticks alone, and the importing page works out the green cell itself from 12.34 against its own
  // 50.00.
  l.SetValueText(Row(*page, "F111"), QStringLiteral("12.34"));
  const QString path = Path("three.xls");
  ASSERT_TRUE(page->ExportList(path, ParMode::Checked));
  auto other = Page();
  // A code marked before the import and absent from the sheet. It has to be gone afterwards, which
  // shows that the import replaces the modified codes instead of adding to them.
  other->list().AddModified(QStringLiteral("F806"));
  ASSERT_TRUE(other->ImportList(path));
  const auto& o = other->list();
  ASSERT_EQ(o.RowCount(), 3);
  EXPECT_EQ(o.Code(0), "F100");
  EXPECT_EQ(o.Code(1), "F111");
  EXPECT_EQ(o.Code(2), "F113");
  EXPECT_EQ(o.Cell(0, 0), "1");
  // Column 0 is the row number and is counted within the sheet. F113 is the fifth row of the full
  // table but the third one here.
  EXPECT_EQ(o.Cell(2, 0), "3");
  EXPECT_EQ(o.ValueColour(0), kCellWhite);
  EXPECT_EQ(o.ValueColour(1), kCellGreen);
  EXPECT_EQ(o.ValueColour(2), kCellWhite);
  EXPECT_EQ(o.ModifiedCodes(), QStringList{QStringLiteral("F111")});
  EXPECT_EQ(ImageWord(2), 1234);
  // The group filter brings every row back.
  other->Refill();
  EXPECT_EQ(other->list().RowCount(), 16);
}

// A sheet's rows stand in sheet order with the sheet's own texts, numbered
// from 1: a code the table lacks and a code given twice included. A value
// that differs from the one the same code showed before the import turns
// green; a code the list did not show then stays plain, and the first row
// of a code decides. Codes the table holds go into the image.
TEST_F(ListExportTest, ASheetShowsItsOwnRowsInItsOrder) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    page->ShowGroup(1);  // F100 .. F153 shown; F806 is not
    const QString path = Path(lang == 0 ? "own-zh.xls" : "own-en.xls");
    // The first column holds numbers out of order and even an "x", to show that it is ignored. The
    // names and limits are also unlike the table's, so a cell filled from the table instead of the
    // sheet would be noticed.
    const std::vector<QStringList> rows = {
        {"7", "F806", "Sheet name", "2.000", "0.001", "9.999", "mOhm", "any"},
        {"x", "F999", "Unknown", "5", "", "", "", ""},
        {"3", "F111", "Top", "12.34", "1", "2", "Hz", "m"},
        {"4", "F111", "Top again", "50.00", "1", "2", "Hz", "m"},
        {"5", "F113", "Target", "50.00", "0.00", "650.00", "Hz", "m"},
    };
    ASSERT_TRUE(platform::WriteXls(
        path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"), page->SheetColumns(), rows)}));
    page->list().AddModified(QStringLiteral("F100"));
    recorder_->Clear();
    ASSERT_TRUE(page->ImportList(path));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : QStringLiteral("Import success!"));
    const auto& l = page->list();
    ASSERT_EQ(l.RowCount(), 5);
    for (int r = 0; r < 5; ++r) {
      SCOPED_TRACE(r);
      // Only the number column is made anew: the sheet's "7" becomes 1 and its "x" becomes 2. The
      // other seven columns must match the sheet's text exactly.
      EXPECT_EQ(l.Cell(r, 0), QString::number(r + 1));
      for (int c = 1; c < 8; ++c) EXPECT_EQ(l.Cell(r, c), rows[static_cast<std::size_t>(r)][c]) << "column " << c;
    }
    // F806 was not shown (white though it changed); F111's first row
    // differs from 50.00, its second does not; F113 was 0.00.
    EXPECT_EQ(l.ValueColour(0), kCellWhite);
    EXPECT_EQ(l.ValueColour(1), kCellWhite);
    EXPECT_EQ(l.ValueColour(2), kCellGreen);
    EXPECT_EQ(l.ValueColour(3), kCellWhite);
    EXPECT_EQ(l.ValueColour(4), kCellGreen);
    // F111 stands in two rows but is listed once. F100, marked before the import, is gone because
    // the sheet has no such row. F806 is missing too, since it had no shown value to differ from.
    EXPECT_EQ(l.ModifiedCodes(), (QStringList{QStringLiteral("F111"), QStringLiteral("F113")}));
    // F806 has three decimals, so 2.000 is stored as 2000. It reaches the image although the group
    // filter had hidden its row, so what is written depends on the table and not on the rows
    // shown.
    EXPECT_EQ(ImageWord(8), 2000) << "F806 written back with its record's decimals";
    EXPECT_EQ(ImageWord(4), 5000);
    // The unknown code is shown only; a .par export of the rows still
    // carries it as the sheet gave it.
    const auto entries = params::list::ParEntries(l, ParMode::All);
    // The export takes the rows as they stand after the import, so the repeated F111 counts twice
    // and the total is five, not four.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].code, "F999");
    EXPECT_EQ(entries[1].value, "5");
  }
}

TEST_F(ListExportTest, TheSheetHoldsTheListColumnsInTheLanguage) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    const QString path = Path(lang == 0 ? "zh.xls" : "en.xls");
    ASSERT_TRUE(page->ExportList(path, ParMode::All));
    platform::SheetBook book;
    ASSERT_TRUE(platform::SheetBook::Load(path, book));
    platform::SheetTable t;
    ASSERT_TRUE(book.Table(QStringLiteral("Parameters"), t));
    // The data row count leaves out the heading row, while t.rows includes it: rows[0] holds the
    // headings and rows[1] the first parameter.
    ASSERT_EQ(t.DataRowCount(), 16);
    EXPECT_EQ(t.rows[0], page->SheetColumns());
    EXPECT_EQ(t.rows[0][1], lang == 0 ? QStringLiteral("IPARA:11") : QStringLiteral("Parameters"));
    QStringList first;
    for (int c = 0; c < 8; ++c) first << page->list().Cell(0, c);
    EXPECT_EQ(t.rows[1], first);
  }
  // A sheet written in English does not read in Chinese: nothing changes.
  g_LanguageType = 0;
  // The file en.xls was left by the second pass of the loop above. The import looks for the
  // headings of the current language, so the same file that reads in English fails here.
  auto page = Page();
  recorder_->Clear();
  EXPECT_FALSE(page->ImportList(Path("en.xls")));
  EXPECT_TRUE(recorder_->last().text.startsWith(U("数据库错误!")));
  EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "50.00");
}

TEST_F(ListExportTest, RefusedExportsAndImportsShowTheirMessageAndChangeNothing) {
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("garbage.xls"), "not a workbook at all"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("short.par"), "\xFF\xFE\xFF\x0C"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("x.txt"), "F100"));
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    // The message depends on the extension as well as on the fault. A missing .par file is
    // reported as not existing, but a missing workbook gives the same database message as one that
    // cannot be read, and an unknown extension is refused by type although the file is there.
    struct Case {
      const char* file;
      const char* zh;
      const char* en;
    } imports[] = {
        {"missing.par", "目标文件不存在！\r\n请重新导入！", "The target file does not exist! \r\n Please import again!"},
        {"short.par", "文件格式错误，打开失败！", "Failed to open file format error!"},
        {"garbage.xls", "无法打开数据库!", "Cannot open database!"},
        {"missing.xlsx", "无法打开数据库!", "Cannot open database!"},
        {"x.txt", "不支持的文件类型，未导入数据！", "Unsupported file type; nothing was imported!"},
    };
    for (const Case& c : imports) {
      auto page = Page();
      recorder_->Clear();
      EXPECT_FALSE(page->ImportList(Path(c.file))) << c.file;
      ASSERT_EQ(recorder_->count(), 1u) << c.file;
      EXPECT_EQ(recorder_->last().text, lang == 0 ? U(c.zh) : U(c.en)) << c.file;
      EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "50.00");
      EXPECT_EQ(ImageWord(2), 5000);
    }

    // Nothing is modified or ticked on a fresh page, so the Modified and Checked modes have no
    // rows to export and are turned down, while All is allowed.
    auto page = Page();
    const struct {
      ParMode mode;
      const char* file;
      const char* zh;
      const char* en;
    } exports[] = {
        {ParMode::Modified, "m.par", "未发现已修改参数！注：已修改参数底色为绿色",
         "No modified parameters found! Note: the green background parameter has been modified"},
        {ParMode::Checked, "c.xls", "请选中需导出参数！", "Please select the required export parameters!"},
    };
    for (const auto& c : exports) {
      recorder_->Clear();
      // ExportAllowed shows the reason itself, so a caller that gets false need not add a message
      // of its own.
      EXPECT_FALSE(page->ExportAllowed(c.mode));
      EXPECT_EQ(recorder_->last().text, lang == 0 ? U(c.zh) : U(c.en));
    }
    EXPECT_TRUE(page->ExportAllowed(ParMode::All));
    recorder_->Clear();
    // The type is refused before anything is written, so no empty file is left behind.
    EXPECT_FALSE(page->ExportList(Path("x.csv"), ParMode::All));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("不支持的文件类型，未导出数据！")
                                                : QStringLiteral("Unsupported file type; nothing was exported!"));
    EXPECT_FALSE(QFile::exists(Path("x.csv")));
    recorder_->Clear();
    // A folder where the file's folder should be.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("plain"), "x"));
    // "plain" is an ordinary file, so no folder of that name can be made for y.par and the export
    // ends with the path message.
    EXPECT_FALSE(page->ExportList(Path("plain/y.par"), ParMode::All));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("文件路径错误！") : QStringLiteral("Wrong file path!"));
  }
}

TEST_F(ListExportTest, AnEmptyListExportsAParFileButNoSheet) {
  g_LanguageType = 0;
  // The page is built directly because Page() always opens the full table. An empty table still
  // counts as loaded. The two formats then differ: a sheet without rows is refused, while a .par
  // file without entries is written and reads back as valid.
  InverterListPage page(&drive_);
  std::vector<IPARA> none;
  page.Open(none);
  ASSERT_TRUE(page.loaded());
  recorder_->Clear();
  EXPECT_FALSE(page.ExportList(Path("e.xls"), ParMode::All));
  EXPECT_EQ(recorder_->last().text, U("导出数据为空!"));
  EXPECT_TRUE(page.ExportList(Path("e.par"), ParMode::All));
  const params::list::ParContent back = params::list::LoadParFile(Path("e.par"), kTag);
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back.entries.empty());
}

TEST_F(ListExportTest, TheProposedNameSkipsFilesThereAndFollowsModelLanguageAndMode) {
  for (const char* f : {"QX71参数表1.xls", "QX71参数表2.xls", "QX71参数表1.par"})
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file(f), "x"));
  const QString folder = QString::fromStdString(dir_.path());
  auto page = Page();
  // The run mode decides which type comes first in the filter, and numbers are tried for that type
  // only. Files 1 and 2 exist as .xls, so run mode 0 proposes 3; only file 1 exists as .par, so
  // run mode 1 proposes 2. Names in another language or for another model start at 1. Model 2
  // yields no model name, which leaves the leading space.
  struct Case {
    uint16_t model;
    uint8_t lang, run;
    const char* name;
    const char* filterStart;
  } cases[] = {
      {100, 0, 0, "QX71参数表3", "参数文件 (*.xls)|*.xls|参数文件 (*.par)"},
      {100, 0, 1, "QX71参数表2", "参数文件 (*.par)|*.par|参数文件 (*.xls)"},
      {100, 1, 0, "QX71 Parameter List1", "Parameter File (*.xls)|*.xls|Parameter File (*.par)"},
      {104, 0, 0, "RM44参数表1", "参数文件 (*.xls)"},
      {2, 1, 1, " Parameter List1", "Parameter File (*.par)"},
  };
  for (const Case& c : cases) {
    g_DeviceModelCode = c.model;
    g_LanguageType = c.lang;
    g_RunMode = c.run;
    EXPECT_EQ(page->ProposedExportName(folder), U(c.name)) << c.model << " " << int(c.lang) << int(c.run);
    EXPECT_TRUE(page->ExportFilter().startsWith(U(c.filterStart))) << page->ExportFilter().toStdString();
    EXPECT_TRUE(page->ExportFilter().endsWith(QStringLiteral("||")));
  }
  // The last case leaves the run mode at 1. It is a global that outlives the test, and it changes
  // which sheets an import accepts, so it is put back.
  g_RunMode = 0;
}

TEST_F(ListExportTest, TheFolderIsRememberedAndTheFoldersOfAPathAreMade) {
  platform::Profile profile(QStringLiteral("Velmora"), Path("profile.ini"));
  const QString entry = QStringLiteral("PARA_ProjectPath");
  EXPECT_TRUE(params::list::ListFolder(profile, entry).endsWith(QStringLiteral("/Velmora")));
  // Only the folder part of the path is stored: lists/a.par leaves "lists". Until something is
  // stored, ListFolder falls back to a default folder, as checked just above.
  ASSERT_TRUE(params::list::RememberListFolder(profile, entry, Path("lists/a.par")));
  EXPECT_EQ(params::list::ListFolder(profile, entry), Path("lists"));
  EXPECT_EQ(profile.GetProfileString(QStringLiteral("Vek_DefaultPath"), entry), Path("lists"));

  // The result tells whether the file itself exists, not whether the folders could be made. It is
  // false here although a/b has just been created, and true below once c.par has been written. A
  // caller must not take false for a failure.
  EXPECT_FALSE(params::list::CreatePathDirectories(Path("a/b/c.par")));
  EXPECT_TRUE(QFileInfo(Path("a/b")).isDir());
  EXPECT_FALSE(QFileInfo::exists(Path("a/b/c.par")));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("a/b/c.par"), "x"));
  EXPECT_TRUE(params::list::CreatePathDirectories(Path("a/b/c.par")));
}

}  // namespace

namespace {

class CompareTest : public ListFilesTest {
 protected:
  // A sheet "Parameters" of the list's rows with their values, changed as given.
  QString Sheet(const char* name, const std::function<void(std::vector<QStringList>&)>& change, int columns = 8) {
    // The sheet is built from a page of its own, and making that page sets the image back to its
    // starting words. Call this before a test changes an image value that it checks later.
    auto page = Page();
    std::vector<QStringList> rows;
    for (int r = 0; r < page->list().RowCount(); ++r) {
      QStringList cells;
      // With fewer than four columns the value column, number 3, is left out. That is how the
      // narrow sheet below is made.
      for (int c = 0; c < columns; ++c) cells << page->list().Cell(r, c);
      rows.push_back(cells);
    }
    change(rows);
    QStringList header;
    // The headings are made up on purpose. CompareWithSheet goes by column position, unlike an
    // import, which needs the headings of the current language.
    for (int c = 0; c < columns; ++c) header << QStringLiteral("C%1").arg(c);
    const QString path = QString::fromStdString(dir_.file(name));
    EXPECT_TRUE(platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("Parameters"), header, rows)}));
    return path;
  }
  // Copies the first n marks out of the global atomics into plain integers, so that a whole row
  // set can be compared at once.
  std::vector<int> Marks(int n) const {
    std::vector<int> m;
    for (int r = 0; r < n; ++r) m.push_back(g_RowMarks[static_cast<std::size_t>(r)].load());
    return m;
  }
  testsupport::TempDir dir_;
};

TEST_F(CompareTest, SheetValuesShowBesideTheListsAndDifferentRowsAreMarked) {
  // Values are compared as text, not as numbers: "50.0" differs from "50.00" and marks row 2. A
  // difference does not end the comparison, so all 16 rows are counted in each case.
  struct Case {
    const char* what;
    std::function<void(std::vector<QStringList>&)> change;
    int compared;
    std::vector<int> fives;  // rows marked 5
  } cases[] = {
      {"same", [](auto&) {}, 16, {}},
      {"one changed", [](auto& rows) { rows[2][3] = QStringLiteral("50.0"); }, 16, {2}},
      {"two changed", [](auto& rows) { rows[0][3] = QStringLiteral("1"); rows[15][3] = QStringLiteral("x"); }, 16,
       {0, 15}},
  };
  for (const Case& c : cases) {
    const QString path = Sheet("s.xls", c.change);
    auto page = Page();
    // The marks start at 9, which the comparison does not write: it sets 0 for equal rows and 5
    // for different ones. A row it skipped would keep the 9, as mark 16 just past the list has to.
    for (auto& m : g_RowMarks) m = 9;
    recorder_->Clear();
    EXPECT_EQ(page->CompareWithSheet(path), c.compared) << c.what;
    EXPECT_EQ(recorder_->count(), 0u) << c.what;
    std::vector<int> expected(16, 0);
    for (int r : c.fives) expected[static_cast<std::size_t>(r)] = 5;
    EXPECT_EQ(Marks(16), expected) << c.what;
    EXPECT_EQ(g_RowMarks[16].load(), 9) << c.what;
    // The sheet's value is shown in column 6, where the unit normally stands, and the list's own
    // value stays in column 3. Unlike an import, the comparison leaves the colours and the image
    // alone.
    EXPECT_EQ(page->list().Cell(2, 6), c.what == std::string("one changed") ? "50.0" : "50.00") << c.what;
    EXPECT_EQ(page->list().Cell(2, 3), "50.00");
    for (int r = 0; r < 16; ++r) EXPECT_EQ(page->list().ValueColour(r), kCellWhite);
    EXPECT_EQ(ImageWord(2), 5000);
    // The next fill shows the units again.
    page->Refill();
    EXPECT_EQ(page->list().Cell(2, 6), "Hz");
  }
}

TEST_F(CompareTest, TheFirstRowOutOfPlaceOrTooShortEndsIt) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    recorder_->Clear();
    // Row 3 of the sheet now holds F113 where the list has F112. The comparison stops there and
    // returns 3, the rows 0 to 2 that matched by code. The message names the sheet's code first,
    // then the list's.
    const QString swapped = Sheet("swapped.xls", [](auto& rows) { std::swap(rows[3], rows[4]); });
    EXPECT_EQ(page->CompareWithSheet(swapped), 3);
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入的功能码F113与功能码F112不相符")
                                                : QStringLiteral("Export Function NameF113 Not Match F112"));
    EXPECT_EQ(page->list().Cell(2, 6), "50.00");   // compared before
    EXPECT_EQ(page->list().Cell(4, 6), "Hz");      // after: as it was

    // The extra row repeats H005 after the list has ended, so there is no code to set against it
    // and the message ends with an empty one. The result is still 16, so the count alone does not
    // tell a full match from a sheet that is too long.
    const QString longer = Sheet("longer.xls", [](auto& rows) { rows.push_back(rows.back()); });
    recorder_->Clear();
    EXPECT_EQ(page->CompareWithSheet(longer), 16);
    EXPECT_EQ(recorder_->last().text,
              lang == 0 ? U("导入的功能码H005与功能码不相符") : QStringLiteral("Export Function NameH005 Not Match "));

    // Three columns end before the value column, so not even the first row can be compared and the
    // result is 0.
    const QString narrow = Sheet("narrow.xls", [](auto&) {}, 3);
    recorder_->Clear();
    EXPECT_EQ(page->CompareWithSheet(narrow), 0);
    EXPECT_EQ(recorder_->last().text,
              lang == 0 ? U("文件格式错误，打开失败！") : QStringLiteral("Failed to open file format error!"));

    // A missing workbook also gives 0 but shows no message, whereas ImportList reports one for the
    // same fault.
    recorder_->Clear();
    EXPECT_EQ(page->CompareWithSheet(QString::fromStdString(dir_.file("missing.xls"))), 0);
    EXPECT_EQ(recorder_->count(), 0u);
  }
}

}  // namespace

namespace {

class StickSheetImportTest : public ListFilesTest {
 protected:
  // The reset stands here and not at the end of the tests because TearDown also runs when an
  // ASSERT leaves a test early. Otherwise run mode 1 would carry over into the next test.
  void TearDown() override {
    g_RunMode = 0;
    ListFilesTest::TearDown();
  }
  // A copy stick's sheet of the rows, its second header word the model value.
  QString StickSheet(const char* name, uint16_t modelValue, uint8_t language) {
    const std::vector<stick::FileRow> rows = {{"F111", "12.34"}, {"F100", "0"}, {"FB99", "3"}};
    // Only the second word matters to these tests. The value 2500 is taken as model 100, 3600 as
    // RM44 (model 104) and 11000 as VT31-G.
    std::vector<uint16_t> header(10, 0);
    header[1] = modelValue;
    const QString path = QString::fromStdString(dir_.file(name));
    EXPECT_TRUE(stick::SaveStickSheet(path, rows, header, stick::SheetColumns(language).mid(0, 3), language).ok());
    return path;
  }
  testsupport::TempDir dir_;
};

TEST_F(StickSheetImportTest, ARunModeImportTakesACopyStickSheetOfItsModel) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    g_RunMode = 1;
    auto page = Page();  // model 100
    recorder_->Clear();
    // The ordinary import entry point is used; nothing tells it that this is a copy stick's sheet.
    // Once accepted, the entries follow the same rules as those of a list file: 12.34 turns green
    // and 0 stays white.
    ASSERT_TRUE(page->ImportList(StickSheet("stick.xls", 2500, lang)));
    EXPECT_EQ(recorder_->last().text, lang == 0 ? U("导入成功！") : QStringLiteral("Import success!"));
    EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "12.34");
    EXPECT_EQ(page->list().ValueColour(Row(*page, "F111")), kCellGreen);
    EXPECT_EQ(page->list().ValueColour(Row(*page, "F100")), kCellWhite);
    EXPECT_EQ(ImageWord(2), 1234);
  }
}

TEST_F(StickSheetImportTest, AnotherModelsSheetNamesItsModelAndOffersTheSwitch) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    g_RunMode = 1;
    auto page = Page();
    recorder_->Clear();
    // Answers are queued in the order of the boxes, so both must be given before the import
    // starts: OK closes the mismatch message, then No answers the question.
    recorder_->Answer(msg::kIdOk);  // the mismatch
    recorder_->Answer(msg::kIdNo);  // the question
    EXPECT_FALSE(page->ImportList(StickSheet("rm44.xls", 3600, lang)));
    ASSERT_EQ(recorder_->count(), 2u);
    EXPECT_EQ(recorder_->messages()[0].text,
              lang == 0 ? U("数据和工程类型不匹配！导入表格数据属于RM44,请选择相应工程进行匹配！")
                        : QStringLiteral("Data and project types do not match! Imported table data belongs to RM44, "
                                         "please choose the project to match!"));
    const msg::Message q = recorder_->last();
    EXPECT_EQ(q.text, lang == 0 ? U("工程类型自动切换到RM44?") : QStringLiteral("Project type auto switch to RM44?"));
    EXPECT_EQ(q.caption, lang == 0 ? U("工程切换") : QStringLiteral("Project Switch"));
    EXPECT_EQ(q.flags & msg::kButtonMask, msg::kYesNo);
    // No: nothing changes and nothing is pending.
    EXPECT_FALSE(page->TakeModelSwitch());
    EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "50.00");
    EXPECT_EQ(ImageWord(2), 5000);
    EXPECT_EQ(g_DeviceModelCode.load(), 100);
    // Yes: the switch and the sheet's values wait for the caller; this
    // page's rows and the image stay as they were.
    recorder_->Answer(msg::kIdOk);
    recorder_->Answer(msg::kIdYes);
    // The import returns false even after Yes, because nothing was imported yet. A caller has to
    // ask TakeModelSwitch after a false result to tell a pending switch from a plain refusal.
    EXPECT_FALSE(page->ImportList(StickSheet("rm44b.xls", 3600, lang)));
    const auto sw = page->TakeModelSwitch();
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->model, 104);
    EXPECT_EQ(sw->entries, (std::vector<ParEntry>{{"F111", "12.34"}, {"F100", "0"}, {"FB99", "3"}}));
    // Taking the switch also clears it, so the caller must keep the returned model and entries; a
    // second call gives nothing.
    EXPECT_FALSE(page->TakeModelSwitch()) << "taken once";
    EXPECT_EQ(ImageWord(2), 5000);
    // The page does not change the model code. Switching the project and loading the new table are
    // left to the caller, who then hands the entries to ApplyStickEntries.
    EXPECT_EQ(g_DeviceModelCode.load(), 100);
    // The values then go to a list of the new model.
    recorder_->Clear();
    // This step shows the success message and writes the image by itself. It is given no model
    // value, so it must be called only after the switch has been made.
    page->ApplyStickEntries(sw->entries);
    EXPECT_EQ(recorder_->texts(), QStringList{lang == 0 ? U("导入成功！") : QStringLiteral("Import success!")});
    EXPECT_EQ(ImageWord(2), 1234);
  }
  // A servo drive's sheet (11000: VT31-G) would load no table: the message only.
  {
    g_LanguageType = 0;
    auto servo = Page();
    // No answers are queued, since only one box is expected. The run mode is still 1 from the
    // loop, so the sheet is recognised and its model can be named.
    recorder_->Clear();
    EXPECT_FALSE(servo->ImportList(StickSheet("servo.xls", 11000, 0)));
    EXPECT_EQ(recorder_->texts(), QStringList{U("数据和工程类型不匹配！导入表格数据属于VT31-G,请选择相应工程进行匹配！")});
    EXPECT_FALSE(servo->TakeModelSwitch());
  }
  // In the project mode a copy stick's sheet is not read at all.
  g_LanguageType = 0;
  g_RunMode = 0;
  auto page = Page();
  recorder_->Clear();
  // The model value is the same 2500 that run mode 1 accepts, so the refusal comes from the run
  // mode alone. The file is treated as an ordinary list sheet and fails with the database error.
  EXPECT_FALSE(page->ImportList(StickSheet("stick0.xls", 2500, 0)));
  EXPECT_TRUE(recorder_->last().text.startsWith(U("数据库错误!")));
  EXPECT_EQ(page->list().Cell(Row(*page, "F111"), 3), "50.00");
}

}  // namespace
