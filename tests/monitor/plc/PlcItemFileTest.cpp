// The point list's files: .par bytes (hand-assembled, narrow form, wrong tag,
// truncation), files on disk, the spreadsheet in both languages, the import
// and export dispatch, and the export's default name.

#include "monitor/plcdm/core/PlcItemFile.h"

#include "core/PlcItems.h"
#include "platform/Sheet.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

using namespace monitor;
using F = _Struct_PLCARRAY;

// The blanks only group the bytes for the reader. fromHex skips characters that are not hex digits
// without any error, so a typing slip in a literal shows up as a wrong byte sequence and not as a
// failure here.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  const QByteArray bytes = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
  out.assign(bytes.begin(), bytes.end());
  return out;
}

// Takes the nine file columns in order, with name first, type third, address fourth, access fifth,
// minimum seventh, maximum eighth and remark last. The address text is split into area and number,
// and the decimals are derived, as they have no column.
_Struct_PLCARRAY MakePoint(const QStringList& columns) { return PlcPointFromRow(columns); }

// In the wide form a text is the mark FF FE FF, a length counted in characters, and UTF-16 units
// with the low byte first: 29 6E is U+6E29. The row count is four bytes, also low byte first.
TEST(PlcPar, GoldenBytesOfOnePoint) {
  const _Struct_PLCARRAY p =
      MakePoint({QStringLiteral("温度"), "12", "BOOL", "V100", QStringLiteral("读写"), "N/A", "0", "1", ""});
  const std::vector<uint8_t> expected = Hex(
      "FF FE FF 07 50 00 4C 00 43 00 4C 00 69 00 73 00 74 00"  // "PLCList"
      "01 00 00 00"                                            // one row
      "FF FE FF 02 29 6E A6 5E"                                // 温度
      "FF FE FF 02 31 00 32 00"                                // 12
      "FF FE FF 04 42 00 4F 00 4F 00 4C 00"                    // BOOL
      "FF FE FF 04 56 00 31 00 30 00 30 00"                    // V100
      "FF FE FF 02 FB 8B 99 51"                                // 读写
      "FF FE FF 03 4E 00 2F 00 41 00"                          // N/A
      "FF FE FF 01 30 00"                                      // 0
      "FF FE FF 01 31 00"                                      // 1
      "FF FE FF 00");                                          // empty remark
  // The writer is held to the hand-made bytes and the reader is fed the same bytes, so a mistake
  // shared by both would still be noticed.
  EXPECT_EQ(PlcParBytes({p}), expected);
  const PlcFileResult r = ReadPlcPar(expected);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.points.size(), 1u);
  EXPECT_EQ(r.points[0], p);
  // V100 is one text in the file but two fields in memory, V and 100.
  EXPECT_EQ(r.points[0][F::kArea], "V");
  EXPECT_EQ(r.points[0][F::kAddress], "100");
  // Decimals belong to floats; a BOOL point has an empty text there.
  EXPECT_EQ(r.points[0][F::kDecimals], "");
}

// The narrow form has no mark, and its length counts bytes: 温度 is two characters but has the
// length 04. A lone 00 is an empty text, so the row still has its nine columns.
TEST(PlcPar, NarrowTextsAreCodePage936) {
  const std::vector<uint8_t> bytes = Hex(
      "07 50 4C 43 4C 69 73 74"  // "PLCList"
      "01 00 00 00"
      "04 CE C2 B6 C8"           // 温度
      "00"
      "06 B8 A1 B5 E3 CA FD"     // 浮点数
      "04 41 49 31 32"           // AI12
      "00 00"
      "04 2D 31 2E 35"           // -1.5
      "03 32 2E 35"              // 2.5
      "01 78");
  const PlcFileResult r = ReadPlcPar(bytes);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.points.size(), 1u);
  const _Struct_PLCARRAY& p = r.points[0];
  EXPECT_EQ(p[F::kName], QStringLiteral("温度"));
  EXPECT_EQ(p[F::kDataType], QStringLiteral("浮点数"));
  // The area may be longer than one letter: AI12 splits where the digits begin.
  EXPECT_EQ(p[F::kArea], "AI");
  EXPECT_EQ(p[F::kAddress], "12");
  EXPECT_EQ(p[F::kMinimum], "-1.5");
  EXPECT_EQ(p[F::kRemark], "x");
  EXPECT_EQ(p[F::kDecimals], "1");  // a float takes its minimum's digits
}

// The digits after the point in the minimum are counted and capped at three, so 1.23456 gives 3.
// No point or an empty minimum gives 0, and a type that is not a float gives an empty text
// whatever its minimum looks like.
TEST(PlcPar, DecimalsOfImportedPoints) {
  struct Case {
    const char* type;
    const char* min;
    const char* decimals;
  };
  const Case cases[] = {
      {"浮点数", "0.00", "2"},   {"Floating point number", "-10", "0"}, {"浮点数", "1.23456", "3"},
      {"浮点数", "", "0"},       {"16位有符号整数", "0.00", ""},        {"BOOL", "0", ""},
  };
  for (const Case& c : cases) {
    const _Struct_PLCARRAY p = MakePoint({"n", "", QString::fromUtf8(c.type), "D1", "", "", c.min, "", ""});
    EXPECT_EQ(p[F::kDecimals], c.decimals) << c.type << " " << c.min;
  }
}

TEST(PlcPar, RefusedFilesGiveNothing) {
  const _Struct_PLCARRAY p =
      MakePoint({QStringLiteral("温度"), "12", "BOOL", "V100", QStringLiteral("读写"), "N/A", "0", "1", "r"});
  // Two points, so a cut exactly after the first one is refused as well: the row count still
  // promises a second.
  const std::vector<uint8_t> good = PlcParBytes({p, p});
  // Every cut inside the file is refused.
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Shows the reader just the first n bytes of the same buffer. A refused file must hand back no
    // points at all, not the rows read before the cut.
    const PlcFileResult r = ReadPlcPar(std::span<const uint8_t>(good.data(), n));
    EXPECT_FALSE(r.ok()) << n;
    EXPECT_TRUE(r.points.empty());
    EXPECT_TRUE(r.status == PlcFileStatus::Truncated || r.status == PlcFileStatus::WrongFormat) << n;
  }
  struct Case {
    const char* hex;
    PlcFileStatus status;
  };
  // The count is judged before the rows. 12 27 00 00 is 0x2712 = 10002 and too many although no
  // row follows, while 10001 is accepted as a count and fails only for want of data. A negative
  // count is a format error, not a large number.
  const Case cases[] = {
      {"FF FE FF 07 50 00 4C 00 43 00 4C 00 49 00 53 00 54 00 00 00 00 00", PlcFileStatus::WrongFormat},  // PLCLIST
      {"07 50 4C 43 4C 69 73 74 FF FF FF FF", PlcFileStatus::WrongFormat},                               // N = -1
      {"07 50 4C 43 4C 69 73 74 12 27 00 00", PlcFileStatus::TooMany},                                   // 10002
      {"07 50 4C 43 4C 69 73 74 11 27 00 00 00 00", PlcFileStatus::Truncated},                           // 10001, 2 bytes
      {"07 50 4C 43 4C 69 73 74 FF FF FF 7F", PlcFileStatus::TooMany},
      {"04 50 4C 43 4C", PlcFileStatus::WrongFormat},
      {"", PlcFileStatus::WrongFormat},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadPlcPar(Hex(c.hex)).status, c.status) << c.hex;
  // An empty list and a trailing byte are read.
  EXPECT_TRUE(ReadPlcPar(Hex("07 50 4C 43 4C 69 73 74 00 00 00 00 00")).ok());
}

// The list is as long as the limit allows, and the comma in the remark needs no quoting because
// texts carry their length.
TEST(PlcPar, LargestListRoundTripsOnDisk) {
  testsupport::TempDir dir;
  std::vector<_Struct_PLCARRAY> points;
  for (std::size_t i = 0; i < kMaxPlcPoints; ++i)
    points.push_back(MakePoint({QStringLiteral("点%1").arg(i), QString::number(i), "32-bit signed integer",
                                QStringLiteral("D%1").arg(i), "Read & write", "", "-5", "5", "x,y"}));
  const QString path = QString::fromStdString(dir.file("sub/dir/list.par"));
  // The column headings are left empty, as they matter only to the spreadsheet form.
  ASSERT_TRUE(ExportPlcItems(path, points, {}).ok());  // makes the folders
  const PlcFileResult r = ImportPlcItems(path);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.points, points);
  EXPECT_EQ(PlcImportMessage(r).zh, QStringLiteral("导入成功！"));
}

TEST(PlcPar, FileFailures) {
  testsupport::TempDir dir;
  const QString missing = QString::fromStdString(dir.file("none.par"));
  const PlcFileResult r = ImportPlcItems(missing);
  EXPECT_EQ(r.status, PlcFileStatus::NoFile);
  EXPECT_EQ(PlcImportMessage(r).zh, QStringLiteral("目标文件不存在！\r\n请重新导入！"));
  EXPECT_EQ(PlcImportMessage(r).zhCaption, QStringLiteral("错误"));
  EXPECT_EQ(PlcImportMessage(r).zhFlags, 0x2010u);
  // A folder with the right extension exists but cannot be read as a file, so it must give a
  // different status from a path where nothing exists.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("folder.par"))));
  EXPECT_EQ(ImportPlcItems(QString::fromStdString(dir.file("folder.par"))).status, PlcFileStatus::Unreadable);
  // Upper-case extensions count; others import and export nothing.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("a.PAR"), std::string("\x07PLCList\0\0\0\0", 12)));
  EXPECT_TRUE(ImportPlcItems(QString::fromStdString(dir.file("a.PAR"))).ok());
  // There is no a.txt, yet the answer is not NoFile: the extension is judged before the disk is
  // looked at.
  EXPECT_EQ(ImportPlcItems(QString::fromStdString(dir.file("a.txt"))).status, PlcFileStatus::UnknownExtension);
  const _Struct_PLCARRAY p = MakePoint({"n", "", "BOOL", "M1", "", "", "0", "1", ""});
  EXPECT_EQ(ExportPlcItems(QString::fromStdString(dir.file("b.csv")), {p}, {}).status,
            PlcFileStatus::UnknownExtension);
  // A refused export must not leave an empty file behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("b.csv"))));
  // A folder that cannot be made under a plain file.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("plain"), "x"));
  EXPECT_EQ(ExportPlcItems(QString::fromStdString(dir.file("plain/x.par")), {p}, {}).status, PlcFileStatus::BadPath);
}

// One Chinese float row and one English integer row. The float's minimum has two digits after the
// point, so the decimals come out as 2 again after an import, and the remark brings a comma and
// quotes into a cell.
std::vector<_Struct_PLCARRAY> SheetPoints() {
  return {
      MakePoint({QStringLiteral("温度"), "1.50", QStringLiteral("浮点数"), "V10", QStringLiteral("读写"), "C",
                 "-10.00", "100.00", QStringLiteral("备注, 'quoted'")}),
      MakePoint({"Count", "", "16-bit unsigned integer", "AI3", "Read-only", "N/A", "0", "65535", ""}),
  };
}

// The import is not told the language, so it has to recognise the headings of both.
TEST(PlcSheet, RoundTripInBothLanguages) {
  testsupport::TempDir dir;
  for (uint8_t language : {0, 1}) {
    const QString path = QString::fromStdString(dir.file("list" + std::to_string(language) + ".xls"));
    const PlcFileResult w = ExportPlcItems(path, SheetPoints(), PlcSheetColumns(language));
    ASSERT_TRUE(w.ok()) << w.detail.toStdString();
    EXPECT_EQ(PlcExportMessage(w).en, "Export success!");
    // The sheet holds the header and the serial numbers.
    platform::SheetBook book;
    // Reads the sheet without going through the import, so the layout itself is checked and not
    // only that writer and reader agree.
    ASSERT_TRUE(platform::SheetBook::Load(path, book).ok());
    platform::SheetTable table;
    ASSERT_TRUE(book.Table("Parameters", table).ok());
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], PlcSheetColumns(language));
    // The serial number takes the first cell and moves the point's columns one to the right: the
    // address, fourth in a point, is at index 4. Row 0 is the header, so row 2 is the second
    // point.
    EXPECT_EQ(table.rows[2][0], "2");
    EXPECT_EQ(table.rows[2][4], "AI3");
    const PlcFileResult r = ImportPlcItems(path);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.points, SheetPoints());
    // Not a cell of the sheet: worked out again from the minimum -10.00.
    EXPECT_EQ(r.points[0][F::kDecimals], "2");
  }
  // An .xlsx name is read by the file's content.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(dir.file("list0.xls")), QString::fromStdString(dir.file("c.xlsx"))));
  EXPECT_EQ(ImportPlcItems(QString::fromStdString(dir.file("c.xlsx"))).points, SheetPoints());
}

TEST(PlcSheet, Refusals) {
  testsupport::TempDir dir;
  const QString empty = QString::fromStdString(dir.file("empty.xls"));
  // An empty list is refused before the file is made.
  const PlcFileResult e = ExportPlcItems(empty, {}, PlcSheetColumns(0));
  EXPECT_EQ(e.status, PlcFileStatus::EmptyList);
  EXPECT_EQ(PlcExportMessage(e).zh, QStringLiteral("导出数据为空!"));
  EXPECT_FALSE(QFile::exists(empty));

  // No "Parameters" sheet; the sheet without the columns.
  const QString other = QString::fromStdString(dir.file("other.xls"));
  ASSERT_TRUE(platform::WriteXls(other, {platform::SheetContent::FromTexts("Sheet1", {"a"}, {{"1"}})}).ok());
  const PlcFileResult noTable = ImportPlcItems(other);
  EXPECT_EQ(noTable.status, PlcFileStatus::SheetError);
  // Only the beginning is compared, since the database error's own text may follow it.
  EXPECT_TRUE(PlcImportMessage(noTable).zh.startsWith(QStringLiteral("数据库错误!")));
  const QString wrong = QString::fromStdString(dir.file("wrong.xls"));
  QStringList header = PlcSheetColumns(0);
  // One changed heading is enough to refuse the sheet, even though it has no rows that could be
  // misread.
  header[3] = "Type";
  ASSERT_TRUE(platform::WriteXls(wrong, {platform::SheetContent::FromTexts("Parameters", header, {})}).ok());
  EXPECT_EQ(ImportPlcItems(wrong).status, PlcFileStatus::SheetError);
  // Not a workbook at all.
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("junk.xls"), "not a workbook"));
  const PlcFileResult junk = ImportPlcItems(QString::fromStdString(dir.file("junk.xls")));
  // A file that cannot be opened as a workbook is told apart from a workbook without the right
  // table, and each has its own message.
  EXPECT_EQ(junk.status, PlcFileStatus::NoSheet);
  EXPECT_EQ(PlcImportMessage(junk).en, "Cannot open database!");
  EXPECT_EQ(ImportPlcItems(QString::fromStdString(dir.file("none.xls"))).status, PlcFileStatus::NoFile);
  // More rows than a list holds.
  std::vector<QStringList> rows(kMaxPlcPoints + 1, QStringList{"1", "n", "", "BOOL", "M1", "", "", "0", "1", ""});
  const QString big = QString::fromStdString(dir.file("big.xls"));
  ASSERT_TRUE(platform::WriteXls(big, {platform::SheetContent::FromTexts("Parameters", PlcSheetColumns(0), rows)}).ok());
  EXPECT_EQ(ImportPlcItems(big).status, PlcFileStatus::TooMany);
}

// The lookup is asked for names with .xls, while the returned name has no extension. Numbers are
// counted per model and language: 1 and 2 are taken for model 300, so it gets 3, and model 301
// still starts at 1.
TEST(PlcExportDefaultName, FirstFreeNumber) {
  const QSet<QString> files = {QStringLiteral("PK21参数表1.xls"), QStringLiteral("PK21参数表2.xls"),
                               QStringLiteral("DVP Parameter List1.xls")};
  auto exists = [&](const QString& name) { return files.contains(name); };
  EXPECT_EQ(PlcExportDefaultName(300, 0, exists), QStringLiteral("PK21参数表3"));
  EXPECT_EQ(PlcExportDefaultName(301, 0, exists), QStringLiteral("PK23参数表1"));
  EXPECT_EQ(PlcExportDefaultName(302, 1, exists), QStringLiteral("PK25 Parameter List1"));
  EXPECT_EQ(PlcExportDefaultName(303, 0, exists), QStringLiteral("PK40参数表1"));
  EXPECT_EQ(PlcExportDefaultName(500, 1, exists), QStringLiteral("DVP Parameter List2"));
}

}  // namespace
