// The servo list's files: Save, the list file (byte layout, narrow texts,
// refused files that change nothing), the sheet both ways in both
// languages, the proposed names and the export's replace and mode rules.
#include "params/servo/ServoTestSupport.h"

#include "core/LanguageTexts.h"
#include "params/list/model/ParFile.h"
#include "params/servo/model/ServoFiles.h"
#include "params/servo/model/ServoListPage.h"
#include "platform/Sheet.h"
#include "project/CORVANProject.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <string>
#include "support/Utf8.h"

namespace {

using namespace servotest;
using params::list::ParMode;
using params::servo::ServoListPage;

// The headings in column order, 0 to 9. SetUp finds them by the number in the text, less 11.
const char* const kZhNames[] = {"索引", "功能码", "功能定义", "数值", "单位", "控制模式", "最小值", "最大值", "默认值", "生效方式"};

class ServoFilesTest : public ServoListTest {
 protected:
  void SetUp() override {
    ServoListTest::SetUp();
    // The list's headings as the parameter database holds them.
    std::vector<LCINFO> rows = langtext::AppLanguageList().rows();
    // Works on a copy of the rows and puts the whole list back at the end.
    for (LCINFO& r : rows)
      if (r.key == u"SPARA" && r.text.startsWith(u"SPARA:")) {
        // The number behind "SPARA:" picks the heading: 11 gives the first name and 20 the tenth.
        // Text that is not a number turns into 0 and falls outside the range.
        const int i = r.text.mid(6).toInt();
        if (i >= 11 && i <= 20) r.text = U(kZhNames[i - 11]);
      }
    langtext::AppLanguageList().Set(rows);
  }
  // Po001 7, Po100 1, Po505 d 1 2; the others 0.
  std::unique_ptr<ServoListPage> Page(std::vector<SPARA> table = Table()) {
    // Starts with 0 for every row, so a test only has to know the three rows set below.
    std::vector<std::optional<uint32_t>> values(table.size(), uint32_t{0});
    values[0] = 7;
    values[1] = 1;
    // Row 6 is Po505, which shows its two bytes apart: 0x0102 reads "d 1 2".
    values[6] = 0x0102;
    // Comes before Open for two reasons: the page has its values from the image, and the table is
    // moved away in that call.
    SetImage(table, values);
    auto page = std::make_unique<ServoListPage>(&drive_);
    page->Open(std::move(table));
    return page;
  }
  // The texts of the value column, column 3, for the rows shown now. After ShowGroup that can be
  // fewer than the table has.
  static QStringList Values(const ServoListPage& p) {
    QStringList out;
    for (int r = 0; r < p.list().RowCount(); ++r) out << p.list().Cell(r, 3);
    return out;
  }
  // Takes the image's value for every row of the table, shown or not, so that a test can prove an
  // import left all of them alone.
  std::vector<uint32_t> Image() const {
    std::vector<uint32_t> out;
    for (const SPARA& r : Table()) out.push_back(ImageValue(r.slot));
    return out;
  }
  QString Path(const char* name) const { return QString::fromStdString(dir_.file(name)); }
  // Language 0 is Chinese; the tests use 1 for English.
  QString Said(uint8_t lang, const char* zh, const char* en) const { return lang == 0 ? U(zh) : U(en); }
  testsupport::TempDir dir_;
};

// The archive's wide text: FF FE FF, one length byte, UTF-16LE.
std::string Wide(const char16_t* s) {
  const std::u16string t(s);
  // The length counts UTF-16 units, not bytes: u"7" becomes FF FE FF 01 37 00. It has a single
  // byte here, so this helper is for short texts only.
  std::string out = {'\xFF', '\xFE', '\xFF', static_cast<char>(t.size())};
  for (char16_t c : t) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}
// The narrow form has no mark in front, just a length byte and the characters: "9" becomes 01 39.
std::string Narrow(const char* s) { return std::string(1, static_cast<char>(std::strlen(s))) + s; }
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(ServoFilesTest, TheListFileOfAThreeRowListIsByteExact) {
  auto page = Page();
  // The file holds the rows shown and nothing else, so this group keeps it to three values behind
  // the tag.
  page->ShowGroup(0);  // FC: Po001, Po100, Po505
  ASSERT_EQ(Values(*page), (QStringList{"7", "1", "d 1 2"}));
  const std::string expected = Wide(u"ServoList") + Wide(u"7") + Wide(u"1") + Wide(u"d 1 2");
  EXPECT_EQ(params::servo::ListFileBytes(*page), Bytes(expected));
  // Checks the helper itself against fixed bytes: "ServoList" has 9 letters, hence the 09.
  EXPECT_EQ(expected.substr(0, 4), std::string("\xFF\xFE\xFF\x09", 4));
}

TEST_F(ServoFilesTest, ANarrowFileIsReadIntoTheRowsAndTheImage) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    page->ShowGroup(0);
    // Marks a row beforehand, so that the empty list of modified codes at the end shows that the
    // import cleared it.
    page->list().AddModified(QStringLiteral("Po001"));
    recorder_->Clear();
    // The file carries no codes. Its texts go to the shown rows by position, one for each, so
    // three must follow the tag.
    ASSERT_TRUE(params::servo::ImportListFile(*page, Bytes(Narrow("ServoList") + Narrow("9") + Narrow("0") +
                                                             Narrow("d 3 4"))));
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text, Said(lang, "导入成功！", "Import success!"));
    EXPECT_EQ(Values(*page), (QStringList{"9", "0", "d 3 4"}));
    EXPECT_EQ(ImageValue(1), 9u);
    EXPECT_EQ(ImageValue(3), 0u);
    // "d 3 4" packs to 0x0304, with the first number in the high byte. Only the low 16 bits are
    // compared.
    EXPECT_EQ(ImageValue(13) & 0xFFFF, 0x0304u);
    EXPECT_TRUE(page->list().ModifiedCodes().isEmpty());
  }
}

TEST_F(ServoFilesTest, ARefusedListFileChangesNothing) {
  const std::string tag = Wide(u"ServoList");
  // The format cases break the tag, the number of texts or the end of the file. In "cut in a text"
  // 7 of 14 bytes remain: the mark, a length of 5 and one and a half letters. The last case is
  // well formed, but "abc" is no value for Po100, so its message names that code. The good "9" for
  // Po001 must not be taken either.
  struct Case {
    const char* what;
    std::string bytes;
    const char* zh;
    const char* en;
  } cases[] = {
      {"letter case", Wide(u"servoList") + Wide(u"9") + Wide(u"0") + Wide(u"d 3 4"), "文件格式错误，打开失败！",
       "Failed to open file format error!"},
      {"another tag", Wide(u"InverterList") + Wide(u"9") + Wide(u"0") + Wide(u"d 3 4"), "文件格式错误，打开失败！",
       "Failed to open file format error!"},
      {"short", tag + Wide(u"9") + Wide(u"0"), "文件格式错误，打开失败！", "Failed to open file format error!"},
      {"cut in a text", tag + Wide(u"9") + Wide(u"0") + Wide(u"d 3 4").substr(0, 7), "文件格式错误，打开失败！",
       "Failed to open file format error!"},
      {"long", tag + Wide(u"9") + Wide(u"0") + Wide(u"d 3 4") + Wide(u"5"), "文件格式错误，打开失败！",
       "Failed to open file format error!"},
      {"a byte more", tag + Wide(u"9") + Wide(u"0") + Wide(u"d 3 4") + "x", "文件格式错误，打开失败！",
       "Failed to open file format error!"},
      {"empty", "", "文件格式错误，打开失败！", "Failed to open file format error!"},
      {"not a value of its row", tag + Wide(u"9") + Wide(u"abc") + Wide(u"d 3 4"), "Po100输入值无效！",
       "Po100Input value is invalid!"},
  };
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    for (const Case& c : cases) {
      auto page = Page();
      page->ShowGroup(0);
      page->list().AddModified(QStringLiteral("Po001"));
      // The state to compare with afterwards. Values shows only the group's rows, while this
      // covers the whole table.
      const std::vector<uint32_t> image = Image();
      recorder_->Clear();
      EXPECT_FALSE(params::servo::ImportListFile(*page, Bytes(c.bytes))) << c.what;
      // One refusal gives one message, whatever is wrong with the file.
      ASSERT_EQ(recorder_->count(), 1u) << c.what;
      EXPECT_EQ(recorder_->last().text, Said(lang, c.zh, c.en)) << c.what;
      EXPECT_EQ(Values(*page), (QStringList{"7", "1", "d 1 2"})) << c.what;
      EXPECT_EQ(Image(), image) << c.what;
      // Only an import that succeeds clears the marks; a refused one has to leave them.
      EXPECT_EQ(page->list().ModifiedCodes(), QStringList{"Po001"}) << c.what;
    }
  }
}

TEST_F(ServoFilesTest, ParFilesGoOutAndComeBackThroughTheirPaths) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    // Row 0 now differs from the 7 that Page puts in the image, so the export is seen to take the
    // text in the list.
    page->list().SetValueText(0, QStringLiteral("10"));
    // The folder "deep" is not there in the first round, so the export has to create it. The two
    // spellings show that the case of the extension doesn't matter.
    const QString path = Path(lang == 0 ? "deep/zh.PAR" : "deep/en.par");
    recorder_->Clear();
    ASSERT_TRUE(params::servo::ExportList(*page, path, ParMode::All));
    EXPECT_EQ(recorder_->last().text, Said(lang, "导出成功！", "Export success!"));
    EXPECT_TRUE(QFileInfo(path).isWritable());
    const QStringList exported = Values(*page);

    // Page sets the image back to 7, so the 10 expected below can only come from the file.
    auto other = Page();
    ASSERT_TRUE(params::servo::ImportList(*other, path));
    EXPECT_EQ(Values(*other), exported);
    EXPECT_EQ(ImageValue(1), 10u);

    // Modified and checked rows go to sheets only.
    for (ParMode mode : {ParMode::Modified, ParMode::Checked}) {
      // Gives both modes a row to export. The refusal is then due to the file type and not to an
      // empty choice.
      other->list().AddModified(QStringLiteral("Po001"));
      other->list().SetChecked(0, true);
      recorder_->Clear();
      EXPECT_FALSE(params::servo::ExportList(*other, Path("m.par"), mode));
      EXPECT_EQ(recorder_->last().text, Said(lang, "生成文件失败！", "Generated files failed!"));
      EXPECT_FALSE(QFile::exists(Path("m.par")));
    }
    recorder_->Clear();
    EXPECT_FALSE(params::servo::ImportList(*other, Path("missing.par")));
    EXPECT_EQ(recorder_->last().text, Said(lang, "目标文件不存在！\r\n请重新导入！",
                                           "The target file does not exist! \r\n Please import again!"));
    EXPECT_EQ(recorder_->last().caption, lang == 0 ? U("错误") : U("Remind"));
    EXPECT_EQ(recorder_->last().flags, 0x2010u);
  }
}

TEST_F(ServoFilesTest, SheetsRoundTripInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    std::vector<SPARA> table = Table();
    // The apostrophe has to come through the sheet unchanged.
    table[1].name = QStringLiteral("Revert to Mfr's value");
    auto page = Page(table);
    page->list().SetValueText(0, QStringLiteral("10"));
    const QString path = Path(lang == 0 ? "zh.xls" : "en.xls");
    recorder_->Clear();
    ASSERT_TRUE(params::servo::ExportList(*page, path, ParMode::All));
    EXPECT_EQ(recorder_->last().text, Said(lang, "导出成功！", "Export success!"));
    EXPECT_TRUE(QFileInfo(path).isWritable());

    platform::SheetBook book;
    ASSERT_TRUE(platform::SheetBook::Load(path, book));
    platform::SheetTable t;
    ASSERT_TRUE(book.Table(QStringLiteral("Servo Parameters"), t));
    // Row 0 of the sheet holds the headings, so row 1 of the list is found in t.rows[2]. The count
    // covers the data rows alone.
    ASSERT_EQ(t.DataRowCount(), 11);
    EXPECT_EQ(t.rows[0], params::servo::SheetImportColumns(lang));
    EXPECT_EQ(t.rows[0][9], lang == 0 ? U("生效方式") : U("Effective_Mode"));
    QStringList second;
    for (int c = 0; c < 10; ++c) second << page->list().Cell(1, c);
    EXPECT_EQ(t.rows[2], second);
    EXPECT_EQ(t.rows[2][2], U("Revert to Mfr's value"));
    EXPECT_EQ(t.rows[1][3], U("10"));

    // Into a fresh page showing one group: every row comes back.
    auto other = Page(table);
    // A list file fills only the rows shown, but a sheet carries codes and brings back the whole
    // table even when one group is on view.
    other->ShowGroup(3);
    other->list().AddModified(QStringLiteral("Po100"));
    recorder_->Clear();
    ASSERT_TRUE(params::servo::ImportList(*other, path));
    EXPECT_EQ(recorder_->last().text, Said(lang, "导入成功！", "Import success!"));
    EXPECT_EQ(Values(*other), Values(*page));
    EXPECT_EQ(ImageValue(1), 10u);
    EXPECT_TRUE(other->list().ModifiedCodes().isEmpty());
  }
  // A sheet written in English does not read in Chinese: nothing changes.
  g_LanguageType = 0;
  // The last round left en.xls with English headings. In Chinese the import looks for other
  // headings and must refuse the file.
  auto page = Page();
  const std::vector<uint32_t> image = Image();
  recorder_->Clear();
  EXPECT_FALSE(params::servo::ImportList(*page, Path("en.xls")));
  ASSERT_EQ(recorder_->count(), 1u);
  // Only the start of this message is checked; what follows it is left open.
  EXPECT_TRUE(recorder_->last().text.startsWith(U("数据库错误!"))) << recorder_->last().text.toStdString();
  EXPECT_EQ(Values(*page)[0], U("7"));
  EXPECT_EQ(Image(), image);
}

TEST_F(ServoFilesTest, ASheetWithAValueItsRowCannotTakeChangesNothing) {
  g_LanguageType = 1;
  // Po200 holds text that is not a number and is the row reported. The unknown Po999 before it
  // does not stop the import, and the good 5 for Po001 must not be kept when a later row fails.
  std::vector<QStringList> rows = {
      {"1", "Po001", "n", "5", "", "", "", "", "", ""},
      {"2", "Po999", "unknown code", "5", "", "", "", "", "", ""},
      {"3", "Po200", "n", "not a number", "", "", "", "", "", ""},
  };
  ASSERT_TRUE(platform::WriteXls(Path("bad.xls"), {platform::SheetContent::FromTexts(
                                                       QStringLiteral("Servo Parameters"),
                                                       params::servo::SheetImportColumns(1), rows)}));
  auto page = Page();
  const std::vector<uint32_t> image = Image();
  recorder_->Clear();
  EXPECT_FALSE(params::servo::ImportList(*page, Path("bad.xls")));
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->last().text, U("Po200Input value is invalid!"));
  EXPECT_EQ(Values(*page)[0], U("7"));
  EXPECT_EQ(Image(), image);

  // Without the bad row the sheet's rows replace the list in sheet order,
  // numbered from 1, each showing the sheet's own fields in columns 1-9; the
  // unknown code is shown too, but never reaches the image.
  rows.pop_back();
  // Goes in front, so the sheet's order differs from the table's. Its own number 9 must give way
  // to 1. The value -70000 lies far outside the -9 and 9 in its limit columns and is still taken,
  // so those fields are only shown.
  rows.insert(rows.begin(), QStringList{"9", "Po300", "n", "-70000", "u", "PST", "-9", "9", "0", "m"});
  ASSERT_TRUE(platform::WriteXls(Path("ok.xls"), {platform::SheetContent::FromTexts(
                                                      QStringLiteral("Servo Parameters"),
                                                      params::servo::SheetImportColumns(1), rows)}));
  page->list().AddModified(QStringLiteral("Po100"));
  EXPECT_TRUE(params::servo::ImportList(*page, Path("ok.xls")));
  ASSERT_EQ(page->list().RowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(page->list().Cell(r, 0), QString::number(r + 1));
    for (int c = 1; c < 10; ++c) EXPECT_EQ(page->list().Cell(r, c), rows[static_cast<std::size_t>(r)][c]) << c;
  }
  EXPECT_EQ(page->list().Code(2), U("Po999"));
  EXPECT_EQ(Values(*page), (QStringList{"-70000", "5", "5"}));
  // A negative value is kept as its two's complement: -70000 becomes 0xFFFEEE90.
  EXPECT_EQ(ImageValue(7), static_cast<uint32_t>(-70000));
  EXPECT_EQ(ImageValue(1), 5u);
  EXPECT_EQ(ImageValue(3), 1u);  // Po100, not in the sheet, keeps its value
  EXPECT_TRUE(page->list().ModifiedCodes().isEmpty());
  // The next fill shows the group again.
  page->ShowGroup(params::servo::kAllGroups);
  // Filling by group builds the rows from the table again: Po999 is gone, all 11 rows are back and
  // Po001 shows the 5 now in the image.
  EXPECT_EQ(page->list().RowCount(), 11);
  EXPECT_EQ(Values(*page)[0], U("5"));
}

TEST_F(ServoFilesTest, RepeatedExportsProposeNumberedNames) {
  const QString folder = QString::fromStdString(dir_.path());
  struct Case {
    uint16_t model;
    uint8_t lang;
    // The name without its number, chosen by model code and language. Code 7 has no model name of
    // its own and gets the plain title.
    const char* base;
  } cases[] = {{0, 0, "VT31-G参数表"}, {1, 1, "VT31-E Parameter List"}, {2, 0, "VN26参数表"},
               {100, 0, "QX71参数表"},  {200, 1, "VT17-Z Parameter List"}, {7, 0, "参数表"}};
  for (const Case& c : cases) {
    g_DeviceModelCode = c.model;
    g_LanguageType = c.lang;
    auto page = Page();
    for (int n = 1; n <= 3; ++n) {
      // The proposal depends on what is in the folder: while "VT31-G参数表1.xls" exists, the next
      // name ends in 2. Every case has a different base, so each one starts at 1 again.
      const QString name = params::servo::ProposedExportName(folder);
      EXPECT_EQ(name, U(c.base) + QString::number(n));
      // The file really has to be written, or the next turn would be offered the same number.
      ASSERT_TRUE(params::servo::ExportList(*page, QDir(folder).filePath(name + QStringLiteral(".xls")), ParMode::All));
    }
  }
  // Sets the global back, so the last case's code does not reach later tests.
  g_DeviceModelCode = 0;
}

TEST_F(ServoFilesTest, AFileIsReplacedButAFolderAtItsPathIsNot) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("old.xls"), "old"));
    // A read-only file at the path must not stop the export from replacing it.
    QFile(Path("old.xls")).setPermissions(QFileDevice::ReadOwner);
    ASSERT_TRUE(params::servo::ExportList(*page, Path("old.xls"), ParMode::All));
    platform::SheetBook book;
    EXPECT_TRUE(platform::SheetBook::Load(Path("old.xls"), book));

    // Both folders are still there in the second round; mkpath also returns true for a folder that
    // exists.
    ASSERT_TRUE(QDir().mkpath(Path("taken.xls")));
    ASSERT_TRUE(QDir().mkpath(Path("taken.par")));
    for (const char* name : {"taken.xls", "taken.par"}) {
      recorder_->Clear();
      EXPECT_FALSE(params::servo::ExportList(*page, Path(name), ParMode::All));
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->last().text, Said(lang, "覆盖文件时出错！", "Overlay file failure!"));
      // The export must neither remove the folder nor put a file in its place.
      EXPECT_TRUE(QFileInfo(Path(name)).isDir());
    }
  }
}

TEST_F(ServoFilesTest, ASheetThatCannotBeWrittenIsNoSuccess) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    // Longer than a sheet cell holds.
    page->list().SetValueText(0, QString(9000, u'9'));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir_.file("kept.xls"), "old"));
    recorder_->Clear();
    EXPECT_FALSE(params::servo::ExportList(*page, Path("kept.xls"), ParMode::All));
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text, Said(lang, "生成文件失败！", "Generated files failed!"));
    // The failed export must leave the earlier file as it was, byte for byte, so the old contents
    // can't be given up before the new sheet is complete.
    EXPECT_EQ(testsupport::ReadFileBytes(dir_.file("kept.xls")), "old");
  }
}

TEST_F(ServoFilesTest, ModeChecksAndEmptyListsShowTheirMessages) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    recorder_->Clear();
    // A new page has no modified and no checked rows, so both modes are refused, each with its own
    // message. All needs no such rows and passes silently.
    EXPECT_FALSE(params::servo::ExportAllowed(*page, ParMode::Modified));
    EXPECT_EQ(recorder_->last().text, Said(lang, "未发现已修改参数！注：已修改参数底色为绿色",
                                           "No modified parameters found! Note: the green background parameter has been modified"));
    EXPECT_FALSE(params::servo::ExportAllowed(*page, ParMode::Checked));
    EXPECT_EQ(recorder_->last().text, Said(lang, "请选中需导出参数！", "Please select the required export parameters!"));
    recorder_->Clear();
    EXPECT_TRUE(params::servo::ExportAllowed(*page, ParMode::All));
    EXPECT_EQ(recorder_->count(), 0u);

    // Modified and checked rows, in list order.
    page->list().AddModified(QStringLiteral("Po300"));
    page->list().AddModified(QStringLiteral("Po001"));
    // Row 2 is Po200, which is not marked as modified, so a mix-up of the two modes would show in
    // the codes.
    page->list().SetChecked(2, true);
    for (auto [mode, codes] : {std::pair{ParMode::Modified, QStringList{"Po001", "Po300"}},
                               std::pair{ParMode::Checked, QStringList{"Po200"}}}) {
      // Both modes write to the same path, so the second export replaces the first and only its
      // own rows may be found.
      const QString path = Path("rows.xls");
      ASSERT_TRUE(params::servo::ExportList(*page, path, mode));
      platform::SheetBook book;
      platform::SheetTable t;
      ASSERT_TRUE(platform::SheetBook::Load(path, book));
      ASSERT_TRUE(book.Table(QStringLiteral("Servo Parameters"), t));
      QStringList got;
      // Starts at 1 to pass over the headings; column 1 holds the code.
      for (int r = 1; r < static_cast<int>(t.rows.size()); ++r) got << t.rows[static_cast<std::size_t>(r)][1];
      EXPECT_EQ(got, codes);
    }

    ServoListPage empty(&drive_);
    empty.Open(std::vector<SPARA>{});
    recorder_->Clear();
    // Here ExportList itself finds that there is nothing to write. It reports that and leaves no
    // file behind.
    EXPECT_FALSE(params::servo::ExportList(empty, Path("empty.xls"), ParMode::All));
    EXPECT_EQ(recorder_->last().text, Said(lang, "导出数据为空!", "Export data is null!"));
    EXPECT_FALSE(QFile::exists(Path("empty.xls")));
  }
}

TEST_F(ServoFilesTest, SaveReportsSuccessOnlyAfterTheProjectWasSaved) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    auto page = Page();
    page->list().SetValueText(0, QStringLiteral("4"));
    recorder_->Clear();
    g_ProjectModified = 0;
    // The folder "missing" does not exist, so the project can't be written there and SaveList has
    // to return false.
    g_pProject->m_strPath = Path("missing/p.vpj");
    EXPECT_FALSE(params::servo::SaveList(*page));
    for (const msg::Message& m : recorder_->messages()) {
      // Other messages may appear when the save fails, but the success text must not, in either
      // language.
      EXPECT_NE(m.text, U("数据保存成功！"));
      EXPECT_NE(m.text, U("Data save successfully!"));
    }
    // The list's values reach the image before the project is written, so the 4 stays there
    // although the save failed.
    EXPECT_EQ(ImageValue(1), 4u);

    recorder_->Clear();
    g_pProject->m_strPath = Path("p.vpj");
    EXPECT_TRUE(params::servo::SaveList(*page));
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->last().text, Said(lang, "数据保存成功！", "Data save successfully!"));
    // The flag was cleared before the first save and reads 1 here, even though the project has
    // just been saved with success.
    EXPECT_EQ(g_ProjectModified.load(), 1);
    EXPECT_TRUE(QFile::exists(Path("p.vpj")));
  }
}

}  // namespace
