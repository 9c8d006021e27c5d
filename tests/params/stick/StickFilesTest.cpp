// The copy stick's files: .par bytes exactly as the stick's file format has them,
// round trips, files cut or garbled at any point, the sheet in both
// languages, the extension rules and the proposed export names.
#include "params/stick/model/StickFiles.h"

#include "platform/Archive.h"
#include "platform/Sheet.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace stick;

// Checks the two file forms of the copy stick's list, the .par archive and the .xls sheet, byte by
// byte or cell by cell as well as by round trip. Both carry rows of code and value plus header
// words of 16 bits, and both loaders return a FileContent with a status, the rows and an optional
// header. A file that is refused gives no rows and no header, so a caller never gets half a file.
// The last tests cover what surrounds the files: choice by extension, the messages for a status,
// and the proposed export names.
std::vector<FileRow> EmptyFileRows(int n) { return std::vector<FileRow>(static_cast<std::size_t>(n)); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Takes plain ints, so expected bytes can be written without a cast for each.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> out;
  for (int x : b) out.push_back(static_cast<uint8_t>(x));
  return out;
}

// The size adds up as 10 bytes for the text "UDC", 4 for the row count, 100 rows of two empty
// texts at 4 bytes each (800), and 4 for the number of header words: 818.
TEST(StickPar, AFreshPageIs818Bytes) {
  const std::vector<uint8_t> bytes = StickParBytes(EmptyFileRows(100), {});
  ASSERT_EQ(bytes.size(), 818u);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 14);
  // A text is the marker FF FE FF, a length in characters, then two bytes per character with the
  // low byte first. "UDC" takes 4 + 6 = 10 bytes, and the row count 100 follows.
  EXPECT_EQ(head, Bytes({0xFF, 0xFE, 0xFF, 0x03, 0x55, 0x00, 0x44, 0x00, 0x43, 0x00, 100, 0, 0, 0}));
  // Steps over the 200 empty texts, from byte 14 up to 814, where the count of header words
  // begins.
  for (std::size_t k = 14; k < 814; k += 4)
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin() + k, bytes.begin() + k + 4), Bytes({0xFF, 0xFE, 0xFF, 0x00})) << k;
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), Bytes({0, 0, 0, 0}));
}

TEST(StickPar, ARowAndTenWords) {
  const std::vector<uint16_t> header = {3, 2500, 7, 0, 0, 0, 0, 0, 0, 0xBEEF};
  const std::vector<uint8_t> bytes = StickParBytes({{QStringLiteral("F001"), QStringLiteral("50")}}, header);
  // "F001" takes 4 + 8 = 12 bytes and "50" takes 4 + 4 = 8, so the row is 20 bytes long and ends
  // at 34.
  const std::vector<uint8_t> row(bytes.begin() + 14, bytes.begin() + 14 + 20);
  EXPECT_EQ(row, Bytes({0xFF, 0xFE, 0xFF, 0x04, 0x46, 0x00, 0x30, 0x00, 0x30, 0x00,
                        0x31, 0x00, 0xFF, 0xFE, 0xFF, 0x02, 0x35, 0x00, 0x30, 0x00}));
  // The count 10 in four bytes, then the first word, 3, in two.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 34, bytes.begin() + 40), Bytes({10, 0, 0, 0, 3, 0}));
  // The last word, 0xBEEF, is also stored low byte first.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 2, bytes.end()), Bytes({0xEF, 0xBE}));
  const FileContent back = ReadStickPar(bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.rows, (std::vector<FileRow>{{QStringLiteral("F001"), QStringLiteral("50")}}));
  EXPECT_EQ(back.header, header);
}

TEST(StickPar, RoundTripOfChineseAndLongTexts) {
  // The lengths are chosen to outgrow the short forms: 300 does not fit into one length byte and
  // 70000 does not fit into 16 bits. The Chinese text and the empty one must survive as well.
  const std::vector<FileRow> rows = {{QStringLiteral("未识别"), QStringLiteral("d 1234")},
                                     {QString(300, u'x'), QString()},
                                     {QStringLiteral("Po001"), QString(70000, u'9')}};
  const FileContent back = ReadStickPar(StickParBytes(rows, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.rows, rows);
}

// Another number of header words leaves the image's words alone.
TEST(StickPar, OnlyTenHeaderWordsAreTaken) {
  // 9 and 11 lie on either side of the one count that is accepted. The file still loads and keeps
  // its row; just the header stays unset, which differs from a header of zeros.
  for (std::size_t m : {0u, 2u, 9u, 11u}) {
    const FileContent r =
        ReadStickPar(StickParBytes({{QStringLiteral("F100"), QStringLiteral("1")}}, std::vector<uint16_t>(m, 7)));
    ASSERT_TRUE(r.ok()) << m;
    EXPECT_FALSE(r.header.has_value()) << m;
    EXPECT_EQ(r.rows.size(), 1u);
  }
}

TEST(StickPar, NarrowTextsAreRead) {
  platform::ArchiveWriter w;
  // The same layout with one byte per character and no marker: length 3 and "UDC", one row, length
  // 4 and "F105", length 2 and "50", then a count of no header words.
  const uint8_t tag[] = {3, 'U', 'D', 'C', 1, 0, 0, 0, 4, 'F', '1', '0', '5', 2, '5', '0', 0, 0, 0, 0};
  w.WriteBytes(tag, sizeof tag);
  const FileContent r = ReadStickPar(w.bytes());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.rows, (std::vector<FileRow>{{QStringLiteral("F105"), QStringLiteral("50")}}));
}

TEST(StickPar, EveryCutAndBadTagRefusesTheWholeFile) {
  const std::vector<uint8_t> good =
      StickParBytes({{QStringLiteral("F105"), QStringLiteral("50")}, {QStringLiteral("F106"), QStringLiteral("1")}},
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Tries each length from empty to one byte short of the whole file; none may give a part of the
  // rows.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const FileContent r = ReadStickPar(std::span<const uint8_t>(good.data(), n));
    EXPECT_FALSE(r.ok()) << n;
    EXPECT_TRUE(r.rows.empty()) << n;
    EXPECT_FALSE(r.header.has_value()) << n;
    // The first 10 bytes are the "UDC" text. A cut inside it leaves a file that cannot be
    // recognised; a later cut leaves a known file that ends too early.
    EXPECT_EQ(r.status, n < 10 ? FileStatus::WrongFormat : FileStatus::Truncated) << n;
  }
  std::vector<uint8_t> other = good;
  // Byte 4 is the low byte of the U, after the marker and the length.
  other[4] = 'X';
  EXPECT_EQ(ReadStickPar(other).status, FileStatus::WrongFormat);
  // A row count beyond every file, and one beyond the bytes there are.
  platform::ArchiveWriter w;
  w.WriteText(QStringLiteral("UDC"));
  // This count is refused for its size, before the missing rows matter.
  w.WriteDword(0xFFFFFFFFu);
  EXPECT_EQ(ReadStickPar(w.bytes()).status, FileStatus::TooMany);
  platform::ArchiveWriter w2;
  w2.WriteText(QStringLiteral("UDC"));
  // 5000 is an acceptable count, but just four bytes follow, so the reader runs out of data.
  w2.WriteDword(5000);
  w2.WriteDword(0);
  EXPECT_EQ(ReadStickPar(w2.bytes()).status, FileStatus::Truncated);
  platform::ArchiveWriter w3;
  w3.WriteText(QStringLiteral("UDC"));
  w3.WriteDword(0);
  // No rows, then a huge number of header words with nothing behind it: this count is also held
  // against the bytes there are.
  w3.WriteDword(0x7FFFFFFFu);
  EXPECT_EQ(ReadStickPar(w3.bytes()).status, FileStatus::Truncated);
}

TEST(StickPar, FilesOnDisk) {
  testsupport::TempDir dir;
  const QString path = Q(dir.file("sub/stick.par"));
  const std::vector<FileRow> rows = {{QStringLiteral("Po001"), QStringLiteral("d 5 3")}};
  ASSERT_TRUE(SaveStickParFile(path, rows, {}).ok());
  const FileContent back = LoadStickParFile(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.rows, rows);
  EXPECT_EQ(LoadStickParFile(Q(dir.file("missing.par"))).status, FileStatus::NoFile);
  // A folder in place of the file exists but cannot be read, so it gets another status than a
  // missing file.
  EXPECT_EQ(LoadStickParFile(Q(dir.path())).status, FileStatus::Unreadable);
  // A folder where the file's folder should be.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("plain"), "x"));
  EXPECT_EQ(SaveStickParFile(Q(dir.file("plain/stick.par")), rows, {}).status, FileStatus::BadPath);
}

// ---- sheets ------------------------------------------------------------------

class StickSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing sheet service shows
    // up as this one message.
    ASSERT_FALSE(platform::GetExcelDriverName().isEmpty()) << "no sheet service";
  }
  // The first three column names; the fourth column, for the header words, is not among the
  // headings the caller passes in.
  static QStringList Headings(uint8_t language) { return SheetColumns(language).mid(0, 3); }
  // Codes count up from F100 with two padded digits and values in steps of three, so F101 has 3
  // and F111 has 33; a shifted row would show.
  static std::vector<FileRow> Rows(int n) {
    std::vector<FileRow> rows;
    for (int i = 0; i < n; ++i)
      rows.push_back({QStringLiteral("F1%1").arg(i, 2, 10, QChar(u'0')), QString::number(i * 3)});
    return rows;
  }
  // Reads the cells through the sheet library and not through LoadStickSheet, so saving is checked
  // apart from loading. EXPECT is used because a function that returns a value cannot hold an
  // ASSERT.
  static platform::SheetTable Read(const QString& path, const QString& table) {
    platform::SheetBook book;
    EXPECT_TRUE(platform::SheetBook::Load(path, book).ok());
    platform::SheetTable t;
    EXPECT_TRUE(book.Table(table, t).ok()) << table.toStdString();
    return t;
  }
  testsupport::TempDir dir_;
};

TEST_F(StickSheetTest, HeaderWordsGoIntoTheFourthColumnOfTheFirstTenRows) {
  const std::vector<uint16_t> ten = {3, 2500, 20, 30, 40, 50, 60, 70, 80, 65535};
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    const QString path = Q(dir_.file(lang ? "en.xls" : "zh.xls"));
    // Twelve rows, two more than there are header words, so the rows past the tenth are covered
    // too.
    ASSERT_TRUE(SaveStickSheet(path, Rows(12), ten, Headings(lang), lang).ok());
    const platform::SheetTable t = Read(path, SheetTableName(lang) + u'$');
    ASSERT_EQ(t.DataRowCount(), 12);
    // rows[0] holds the headings, so rows[n] is the nth record and DataRowCount() does not count
    // the headings.
    EXPECT_EQ(t.rows[0], SheetColumns(lang));
    EXPECT_EQ(t.rows[1],
              (QStringList{QStringLiteral("1"), QStringLiteral("F100"), QStringLiteral("0"), QStringLiteral("3")}));
    EXPECT_EQ(t.rows[10].value(3), QStringLiteral("65535"));
    // Records 11 and 12 have no header word and get "0" in the fourth column.
    EXPECT_EQ(t.rows[11].value(3), QStringLiteral("0"));
    EXPECT_EQ(t.rows[12].value(3), QStringLiteral("0"));
    const FileContent back = LoadStickSheet(path, lang);
    ASSERT_TRUE(back.ok()) << back.detail.toStdString();
    EXPECT_EQ(back.rows, Rows(12));
    // Loading takes the words from the first ten records alone; the zeros of records 11 and 12 do
    // not lengthen the header.
    EXPECT_EQ(back.header, ten);
  }
  // Nine header words: "0" in every row.
  const QString nine = Q(dir_.file("nine.xls"));
  // With nine words none of the fives is written, not even in the first rows: the sheet takes ten
  // words or none.
  ASSERT_TRUE(SaveStickSheet(nine, Rows(3), std::vector<uint16_t>(9, 5), Headings(0), 0).ok());
  const platform::SheetTable t = Read(nine, QStringLiteral("参数表$"));
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(t.rows[static_cast<std::size_t>(r)].value(3), QStringLiteral("0"));
}

TEST_F(StickSheetTest, ASheetOfSevenRecordsGivesSevenWords) {
  const QString path = Q(dir_.file("seven.xls"));
  // Written with the sheet library directly, because SaveStickSheet would not put header words
  // into a sheet this short.
  ASSERT_TRUE(
      platform::WriteXls(path, {platform::SheetContent::FromTexts(QStringLiteral("ParameterList"), SheetColumns(1),
                                                                  {{"1", "Po001", "d 5 3", "7"},
                                                                   {"2", "Po002", "1", "-1"},
                                                                   {"3", "Po003", "2", "0"},
                                                                   {"4", "Po004", "3", "0"},
                                                                   {"5", "Po005", "4", "0"},
                                                                   {"6", "Po006", "5", "0"},
                                                                   {"7", "Po007", "6", "0"}})})
          .ok());
  // Read in either language.
  for (uint8_t lang : {uint8_t{1}, uint8_t{0}}) {
    const FileContent r = LoadStickSheet(path, lang);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.rows.size(), 7u);
    EXPECT_EQ(r.rows[0], (FileRow{QStringLiteral("Po001"), QStringLiteral("d 5 3")}));
    // One word per record when there are fewer than ten. The "-1" of the second record becomes
    // 65535, its 16-bit form. A caller must not count on ten words from a sheet.
    EXPECT_EQ(r.header, (std::vector<uint16_t>{7, 65535, 0, 0, 0, 0, 0}));
  }
}

TEST_F(StickSheetTest, BadSheetsChangeNothing) {
  const QString noTable = Q(dir_.file("other.xls"));
  ASSERT_TRUE(
      platform::WriteXls(noTable, {platform::SheetContent::FromTexts(QStringLiteral("Sheet1"), {"a"}, {{"1"}})}).ok());
  // A readable workbook without the expected table.
  EXPECT_EQ(LoadStickSheet(noTable, 0).status, FileStatus::SheetError);
  const QString noColumn = Q(dir_.file("cols.xls"));
  // The table has the right name but just three columns, so there is none to take header words
  // from.
  ASSERT_TRUE(
      platform::WriteXls(noColumn, {platform::SheetContent::FromTexts(
                                       QStringLiteral("参数表"), {"序号", "功能码", "数值"}, {{"1", "F100", "1"}})})
          .ok());
  EXPECT_EQ(LoadStickSheet(noColumn, 0).status, FileStatus::SheetError);
  // The x in the fourth column is not a number. Code and value of that row are fine, but the whole
  // sheet is refused and no rows come back.
  const QString badWord = Q(dir_.file("word.xls"));
  ASSERT_TRUE(platform::WriteXls(badWord, {platform::SheetContent::FromTexts(QStringLiteral("参数表"), SheetColumns(0),
                                                                             {{"1", "F100", "1", "x"}})})
                  .ok());
  const FileContent bad = LoadStickSheet(badWord, 0);
  EXPECT_EQ(bad.status, FileStatus::SheetError);
  EXPECT_TRUE(bad.rows.empty());
  EXPECT_EQ(ImportMessage(bad).zh, QStringLiteral("数据库错误! 参数 1"));
  const QString garbage = Q(dir_.file("garbage.xls"));
  // 600 equal bytes are no workbook, which gives the same status as the missing file below.
  ASSERT_TRUE(testsupport::WriteFileBytes(garbage.toStdString(), std::string(600, '\x07')));
  EXPECT_EQ(LoadStickSheet(garbage, 0).status, FileStatus::NoSheet);
  EXPECT_EQ(LoadStickSheet(Q(dir_.file("none.xls")), 0).status, FileStatus::NoSheet);
  EXPECT_EQ(SaveStickSheet(Q(dir_.file("empty.xls")), {}, {}, Headings(0), 0).status, FileStatus::EmptyList);
  // The empty list is refused without leaving a file behind.
  EXPECT_FALSE(QFile::exists(Q(dir_.file("empty.xls"))));
}

// ---- extensions, messages, names ---------------------------------------------

TEST_F(StickSheetTest, ExtensionsCompareExactly) {
  const std::vector<FileRow> rows = {{QStringLiteral("F100"), QStringLiteral("1")}};
  const QString upper = Q(dir_.file("list.XLS"));
  // Export refuses the capital extension and creates nothing.
  EXPECT_EQ(ExportStickFile(upper, rows, {}, Headings(0), 0).status, FileStatus::UnknownExtension);
  EXPECT_FALSE(QFile::exists(upper));
  // SaveStickSheet does not look at the extension, so it can make the file that the import below
  // needs.
  ASSERT_TRUE(SaveStickSheet(upper, rows, {}, Headings(0), 0).ok());
  // Import does take ".XLS", though export refused it; ".Par" and a name with no extension are
  // refused.
  EXPECT_TRUE(ImportStickFile(upper, 0).ok());
  EXPECT_EQ(ImportStickFile(Q(dir_.file("list.Par")), 0).status, FileStatus::UnknownExtension);
  EXPECT_EQ(ImportStickFile(Q(dir_.file("list")), 0).status, FileStatus::UnknownExtension);
  ASSERT_TRUE(ExportStickFile(Q(dir_.file("a.par")), rows, {}, Headings(0), 0).ok());
  EXPECT_EQ(ImportStickFile(Q(dir_.file("a.par")), 0).rows, rows);
}

TEST(StickFileTexts, MessagesInBothLanguages) {
  // The message depends on the status, so one object is reused and just that field changes.
  FileContent r;
  r.status = FileStatus::NoFile;
  const msg::Bilingual noFile = ImportMessage(r);
  EXPECT_EQ(noFile.zh, QStringLiteral("目标文件不存在！\r\n请重新导入！"));
  EXPECT_EQ(noFile.en, QStringLiteral("Target file does not exit, import data again!"));
  EXPECT_EQ(noFile.zhCaption, QStringLiteral("错误"));
  EXPECT_EQ(noFile.zhFlags, 0x2010u);
  r.status = FileStatus::WrongFormat;
  EXPECT_EQ(ImportMessage(r).zh, QStringLiteral("文件格式错误，打开失败！"));
  EXPECT_EQ(ImportMessage(r).en, QStringLiteral("Failed to open file format error!"));
  r.status = FileStatus::Ok;
  EXPECT_EQ(ImportMessage(r).en, QStringLiteral("Import success!"));
  EXPECT_EQ(ExportMessage(r).zh, QStringLiteral("导出成功！"));
  EXPECT_EQ(ExportMessage(r).en, QStringLiteral("Data export successfully!"));
  r.status = FileStatus::WriteFailed;
  EXPECT_EQ(ExportMessage(r).zhCaption, QStringLiteral("系统错误"));
  r.status = FileStatus::NoSheetService;
  EXPECT_EQ(ExportMessage(r).en, QStringLiteral("No Excel software!\nPlease install Excel software firstly!"));
  // The same status reads differently on import and on export, so the two functions cannot stand
  // in for each other.
  EXPECT_EQ(ImportMessage(r).en, QStringLiteral("Execl drive not installed!"));
  r.status = FileStatus::UnknownExtension;
  // An unknown extension has an empty text, so a caller has no message to show for it.
  EXPECT_TRUE(ImportMessage(r).zh.isEmpty());
  EXPECT_TRUE(ExportMessage(r).zh.isEmpty());
}

TEST(StickFileTexts, ProposedNamesTakeTheSmallestFreeNumber) {
  // For .xls the numbers 1, 2 and 4 are taken, and 3 is taken for .par alone. The gap at 3 is
  // therefore free for .xls, and .par starts at 1.
  const QStringList present = {QStringLiteral("RM44拷贝U盘参数表1.xls"), QStringLiteral("RM44拷贝U盘参数表2.xls"),
                               QStringLiteral("RM44拷贝U盘参数表4.xls"), QStringLiteral("RM44拷贝U盘参数表3.par")};
  // Gets a whole file name with its extension, while the proposed name comes back without one.
  auto exists = [&present](const QString& name) { return present.contains(name); };
  EXPECT_EQ(ProposedExportName(QStringLiteral("RM44"), 0, QStringLiteral("xls"), exists),
            QStringLiteral("RM44拷贝U盘参数表3"));
  EXPECT_EQ(ProposedExportName(QStringLiteral("RM44"), 0, QStringLiteral("par"), exists),
            QStringLiteral("RM44拷贝U盘参数表1"));
  // An empty device name leaves out the prefix, and no file in the list has that shorter name, so
  // the number is 1.
  EXPECT_EQ(ProposedExportName(QString(), 0, QStringLiteral("xls"), exists), QStringLiteral("拷贝U盘参数表1"));
  EXPECT_EQ(ProposedExportName(QStringLiteral("VN26"), 1, QStringLiteral("xls"), exists),
            QStringLiteral("VN26 Copy Stick Parameter List1"));
  // The flag decides which type comes first in the filter, .par for true and .xls for false; the
  // language changes just the wording.
  EXPECT_EQ(FileFilter(true, 0), QStringLiteral("参数文件 (*.par)|*.par|参数文件 (*.xls)|*.xls||"));
  EXPECT_EQ(FileFilter(false, 1), QStringLiteral("Parameter File (*.xls)|*.xls|Parameter File (*.par)|*.par||"));
}

}  // namespace
