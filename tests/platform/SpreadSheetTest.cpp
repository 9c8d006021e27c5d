// CSpreadSheet: a worksheet or a separated text file, handed out row by row.

#include "platform/SpreadSheet.h"

#include "platform/TextCodec.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

QString SpreadSheetQ(const std::string& s) { return QString::fromStdString(s); }

const QStringList kHeader{QStringLiteral("SN"), QStringLiteral("Parameters"), QStringLiteral("Function_Definition"),
                          QStringLiteral("Current_Value")};

// A workbook as the list export writes it, with a second sheet.
QString ExportedWorkbook(const TempDir& dir, const std::string& name = "list.xls") {
  const QString path = SpreadSheetQ(dir.file(name));
  std::vector<SheetContent> sheets;
  // The last data row has two of the four cells, and the second mixes quotes with separators; the
  // row tests rely on both. With the header, the sheet has 1 + 3 = 4 rows.
  sheets.push_back(SheetContent::FromTexts(
      QStringLiteral("Parameters"), kHeader,
      {{QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("控制方式"), QStringLiteral("50.00")},
       {QStringLiteral("2"), QStringLiteral("F001"), QStringLiteral("\"a\",;.?\"b\""), QStringLiteral("1")},
       {QStringLiteral("3"), QStringLiteral("F002")}}));
  sheets.push_back(SheetContent::FromTexts(QStringLiteral("One"), {QStringLiteral("\"Name\"")},
                                           {{QStringLiteral("a,;.?b")}, {QStringLiteral("\"quoted\"")}}));
  // EXPECT rather than ASSERT, because a fatal assertion only compiles in a function returning
  // void. A failed write is recorded and the calling test runs on.
  EXPECT_TRUE(WriteXls(path, sheets));
  return path;
}

TEST(SpreadSheet, WorkbookRowsAreHandedOutInOrder) {
  TempDir dir;
  const QString path = ExportedWorkbook(dir);
  const std::string before = ReadFileBytes(path.toStdString());

  CSpreadSheet sheet(true, path, QStringLiteral("Parameters"));
  EXPECT_TRUE(sheet.IsExcelMode());
  EXPECT_TRUE(sheet.HasData());
  EXPECT_TRUE(sheet.GetLastError().isEmpty());
  EXPECT_EQ(sheet.GetTotalRows(), 4);
  EXPECT_EQ(sheet.GetTotalColumns(), 4);
  EXPECT_EQ(sheet.GetColumnNames(), kHeader);

  QStringList cells;
  // Row numbers start at 1 and include the header, while 0 asks for the next row. Fetching row 1
  // moves the position to 2, so the three zero calls that follow return rows 2, 3 and 4.
  ASSERT_TRUE(sheet.FetchRow(1, cells));
  EXPECT_EQ(cells, kHeader);
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells, (QStringList{QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("控制方式"), QStringLiteral("50.00")}));
  // A text holding quotes and the old cell separator stays one cell.
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells.size(), 4);
  EXPECT_EQ(cells[2], QStringLiteral("\"a\",;.?\"b\""));
  // Missing cells are empty texts: every row has every column.
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells, (QStringList{QStringLiteral("3"), QStringLiteral("F002"), QString(), QString()}));
  // The position is the row that the next zero call would return, so after row 4 it stands one
  // past the total.
  EXPECT_EQ(sheet.GetCurrentRow(), 5);

  // A failed fetch must leave the caller's list as it was, neither cleared nor partly filled.
  const QStringList kept = cells;
  EXPECT_FALSE(sheet.FetchRow(0, cells));  // past the last row
  EXPECT_EQ(cells, kept);
  // Row 5 by number exceeds the total of 4. The message is compared whole, and its final line feed
  // is part of it.
  EXPECT_FALSE(sheet.FetchRow(5, cells));
  EXPECT_EQ(sheet.GetLastError(), QStringLiteral("Desired row is greater than total number of rows in spreadsheet\n"));
  EXPECT_FALSE(sheet.FetchRow(-1, cells));
  EXPECT_EQ(cells, kept);

  // A numbered row becomes current.
  ASSERT_TRUE(sheet.FetchRow(2, cells));
  EXPECT_EQ(cells[1], QStringLiteral("F000"));
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells[1], QStringLiteral("F001"));

  // Reading with the backup flag writes nothing into the workbook.
  EXPECT_FALSE(sheet.KeptBackup());
  EXPECT_EQ(ReadFileBytes(path.toStdString()), before);
  CSpreadSheet again(true, path, QStringLiteral("Parameters"));
  EXPECT_EQ(again.GetTotalRows(), 4);
  EXPECT_EQ(ReadFileBytes(path.toStdString()), before);
}

TEST(SpreadSheet, OneColumnSheetKeepsItsTexts) {
  TempDir dir;
  // The sheet was written as "One" and is asked for as "one": its name is found whatever the case.
  CSpreadSheet sheet(false, ExportedWorkbook(dir), QStringLiteral("one"));
  ASSERT_EQ(sheet.GetTotalRows(), 3);
  QStringList cells;
  ASSERT_TRUE(sheet.FetchRow(1, cells));
  // Quotes in a worksheet cell belong to its text and come back unchanged, whereas the quoted
  // cells of the text file below lose the pair around them.
  EXPECT_EQ(cells, QStringList{QStringLiteral("\"Name\"")});
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells, QStringList{QStringLiteral("a,;.?b")});
  ASSERT_TRUE(sheet.FetchRow(0, cells));
  EXPECT_EQ(cells, QStringList{QStringLiteral("\"quoted\"")});
}

// Construction does not report failure by itself: the object exists with zero rows, a message in
// GetLastError and fetches that return false. Callers have to ask before they use it.
TEST(SpreadSheet, WorkbookFailuresGiveNoRows) {
  TempDir dir;
  const QString good = ExportedWorkbook(dir);
  const std::string garbage = dir.file("garbage.xls");
  ASSERT_TRUE(WriteFileBytes(garbage, "not a workbook at all"));
  const struct {
    const char* what;
    QString file;
    QString sheet;
  } cases[] = {
      {"missing sheet", good, QStringLiteral("ParameterList")},
      {"missing file", SpreadSheetQ(dir.file("none.xls")), QStringLiteral("Parameters")},
      {"not a workbook", SpreadSheetQ(garbage), QStringLiteral("Parameters")},
  };
  for (const auto& c : cases) {
    CSpreadSheet sheet(true, c.file, c.sheet);
    EXPECT_EQ(sheet.GetTotalRows(), 0) << c.what;
    EXPECT_FALSE(sheet.HasData()) << c.what;
    EXPECT_FALSE(sheet.GetLastError().isEmpty()) << c.what;
    // Filled beforehand, since an empty list could not show whether a failed fetch had cleared it.
    QStringList cells{QStringLiteral("kept")};
    EXPECT_FALSE(sheet.FetchRow(0, cells)) << c.what;
    EXPECT_FALSE(sheet.FetchRow(1, cells)) << c.what;
    EXPECT_EQ(cells, QStringList{QStringLiteral("kept")}) << c.what;
  }
}

TEST(SpreadSheet, XlsxWorkbooksAreReadAsWorkbooks) {
  TempDir dir;
  // An .xlsx name selects workbook mode; the content decides the format.
  const QString path = ExportedWorkbook(dir, "list.XLSX");
  // The content comes from the same WriteXls call as in the first test, so the upper-case
  // extension is the only difference, and it must not send the file to the text reader.
  CSpreadSheet sheet(false, path, QStringLiteral("Parameters"));
  EXPECT_TRUE(sheet.IsExcelMode());
  EXPECT_EQ(sheet.GetTotalRows(), 4);
}

TEST(SpreadSheet, TextFileLinesAndCells) {
  TempDir dir;
  const std::string path = dir.file("data.csv");
  // Seven lines, among them one with a separator inside quotes, an empty one and a last one
  // without a line end. Each must count as a row.
  const QString text = QStringLiteral("SN,Code,Value\r\n1,F000,50\r\nno separator\r\n\"quoted\"\r\n\"a\",\"b,c\",\"d\"\r\n\r\n3,F002");
  ASSERT_TRUE(WriteFileBytes(path, EncodeUtf16Le(text).toStdString()));

  CSpreadSheet sheet(true, SpreadSheetQ(path), QStringLiteral(","));
  EXPECT_FALSE(sheet.IsExcelMode());
  EXPECT_EQ(sheet.GetTotalRows(), 7);
  // Three matches the first line, which also supplies the column names. Other rows keep their own
  // number of cells: unlike workbook rows, the two-cell last line is not filled up to three.
  EXPECT_EQ(sheet.GetTotalColumns(), 3);
  EXPECT_EQ(sheet.GetColumnNames(), (QStringList{QStringLiteral("SN"), QStringLiteral("Code"), QStringLiteral("Value")}));
  const std::vector<QStringList> expected = {
      {QStringLiteral("SN"), QStringLiteral("Code"), QStringLiteral("Value")},
      {QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("50")},
      {QStringLiteral("no separator")},
      {QStringLiteral("quoted")},
      {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")},
      {QString()},
      {QStringLiteral("3"), QStringLiteral("F002")},
  };
  for (size_t r = 0; r < expected.size(); ++r) {
    QStringList cells;
    ASSERT_TRUE(sheet.FetchRow(0, cells)) << r;
    EXPECT_EQ(cells, expected[r]) << r;
  }
  // The backup holds the lines read, each ended by CR LF.
  EXPECT_TRUE(sheet.KeptBackup());
  const QString backup = DecodeUtf16Le(QByteArray::fromStdString(ReadFileBytes(path + ".bak"))).text;
  // The last line gains a CR LF that the source did not have, and the quotes are still there,
  // because the backup holds whole lines and not split cells. It can therefore differ from the
  // source bytes.
  EXPECT_EQ(backup, QStringLiteral("SN,Code,Value\r\n1,F000,50\r\nno separator\r\n\"quoted\"\r\n\"a\",\"b,c\",\"d\"\r\n\r\n3,F002\r\n"));

  // Without the flag no backup is written.
  const std::string other = dir.file("other.txt");
  // This line ends in LF alone, which must work as a line end too: the last cell comes back as "b"
  // with nothing behind it.
  ASSERT_TRUE(WriteFileBytes(other, EncodeUtf16Le(QStringLiteral("\uFEFFa;b\n")).toStdString()));
  CSpreadSheet plain(false, SpreadSheetQ(other), QStringLiteral(";"));
  QStringList cells;
  ASSERT_TRUE(plain.FetchRow(1, cells));
  EXPECT_EQ(cells, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));  // the byte order mark is skipped
  EXPECT_FALSE(plain.KeptBackup());
  EXPECT_TRUE(ReadFileBytes(other + ".bak").empty());

  CSpreadSheet missing(true, SpreadSheetQ(dir.file("missing.csv")), QStringLiteral(","));
  EXPECT_EQ(missing.GetTotalRows(), 0);
  EXPECT_EQ(missing.GetLastError(), QStringLiteral("Error in opening file\n"));
}

TEST(SpreadSheet, SplitLineRules) {
  // A pair of quotes around a cell is dropped, but a single quote on its own stays. An empty line
  // gives one empty cell, not an empty list, and so does the gap in "a,,b". A separator may have
  // several characters, and an empty one leaves the line whole.
  const struct {
    const char* line;
    const char* separator;
    QStringList cells;
  } cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"\"a\",\"b\"", ",", {"a", "b"}},
      {"a\",\"b", ",", {"a", "b"}},  // quotes removed only where they are
      {"\"one\"", ",", {"one"}},
      {"\"", ",", {"\""}},
      {"plain", ",", {"plain"}},
      {"", ",", {""}},
      {"a,,b", ",", {"a", "", "b"}},
      {"x;;y", ";;", {"x", "y"}},
      {"a,b", "", {"a,b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSpreadSheet::SplitLine(QString::fromUtf8(c.line), QString::fromUtf8(c.separator)), c.cells) << c.line;
  }
}

}  // namespace
