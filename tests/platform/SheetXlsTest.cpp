// The .xls side of the sheet service: workbooks written by BuildXls/WriteXls
// read back through freexl with the same sheets, names and cell texts, and
// open in other readers (xlrd; LibreOffice where it is installed); limits of
// the format are refused; damaged files give errors.

#include "platform/Sheet.h"

#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace platform;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Test paths are std::string from TempDir while the sheet service takes QString; fromStdString
// reads the bytes as UTF-8.
QString SheetXlsQ(const std::string& s) { return QString::fromStdString(s); }

// The texts a reader gives for the written cells: empty cells empty,
// numbers in their text form, every row padded to the widest row.
std::vector<QStringList> Expected(const SheetContent& s) {
  // The width has to be known before the first row is padded, so the rows are walked twice. With
  // no rows the width stays 0 and the result is an empty list.
  size_t width = 0;
  for (const SheetRow& r : s.rows) width = std::max(width, r.size());
  std::vector<QStringList> rows;
  for (const SheetRow& r : s.rows) {
    QStringList cells;
    for (size_t c = 0; c < width; ++c) {
      // A row that ends early is filled up with null strings. With a width of 3, the row {}
      // becomes three of them. QString compares null and empty strings as equal, so it does not
      // matter which of the two a reader returns.
      if (c >= r.size()) {
        cells.append(QString());
      } else if (r[c].kind() == SheetCell::Kind::Number) {
        // This is the service's own conversion, so a mistake in it would show on both sides of a
        // comparison. Tests that need the exact text therefore compare with literals, as
        // NumberTexts does.
        cells.append(SheetNumberText(r[c].number()));
      } else {
        // Text and empty cells share this branch, which relies on text() of an empty cell being an
        // empty string.
        cells.append(r[c].text());
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// Returns the status of the step that failed. The file name is the same on every call unless one
// is given, so two workbooks in the same directory need different names if both files are to stay.
SheetStatus WriteAndLoad(const TempDir& dir, const std::vector<SheetContent>& sheets, SheetBook& book,
                         const std::string& name = "book.xls") {
  const QString path = SheetXlsQ(dir.file(name));
  // A SheetStatus tests true on success. A failed write returns before Load runs, so book keeps
  // what the caller had in it.
  if (SheetStatus st = WriteXls(path, sheets); !st) return st;
  return SheetBook::Load(path, book);
}

TEST(SheetXls, SeveralSheetsRoundTripThroughFreexl) {
  TempDir dir;
  std::vector<SheetContent> sheets;
  sheets.push_back(SheetContent::FromTexts(
      QStringLiteral("Parameters"),
      {QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("功能定义"), QStringLiteral("当前值")},
      {{QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("控制方式"), QStringLiteral("50.00")},
       {QStringLiteral("2"), QStringLiteral("F001"), QStringLiteral("User's Password"), QStringLiteral("0")},
       {QStringLiteral("3"), QStringLiteral("F002"), QString(), QStringLiteral("\"a\",;.?\"b\"")}}));
  sheets.push_back(SheetContent::FromTexts(
      QStringLiteral("Servo Parameters"), {QStringLiteral("SN"), QStringLiteral("Parameter"), QStringLiteral("Value")},
      {{QStringLiteral("1"), QStringLiteral("P00-00"), QStringLiteral("é ü ß — ½")}}));
  // This sheet mixes texts and numbers and holds the awkward shapes: an empty cell between two
  // numbers, a row without cells between filled ones, a value too large for an integer type, and
  // negative zero.
  SheetContent waves;
  waves.name = QStringLiteral("参数表");
  waves.rows = {{QStringLiteral("SN"), QStringLiteral("Time(ms)"), QStringLiteral("CH1:速度")},
                {SheetCell::Number(1), SheetCell::Number(0.5), SheetCell::Number(-1234.25)},
                {SheetCell::Number(2), SheetCell(), SheetCell::Number(1e20)},
                {},
                {SheetCell::Number(4), SheetCell::Number(0.1), SheetCell::Number(-0.0)}};
  sheets.push_back(waves);
  // A sheet without rows is valid input, unlike a workbook without sheets, which
  // RefusesWhatAnXlsCannotHold expects to be refused.
  SheetContent empty;
  empty.name = QStringLiteral("Empty");
  sheets.push_back(empty);

  SheetBook book;
  ASSERT_TRUE(WriteAndLoad(dir, sheets, book)) << "write or load failed";
  EXPECT_EQ(book.format(), SheetBook::Format::Xls);
  EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("Parameters"), QStringLiteral("Servo Parameters"),
                                            QStringLiteral("参数表"), QStringLiteral("Empty")}));
  // The loop stops before the last sheet because Expected() of the empty sheet has no row 0 to
  // take the width from. That sheet is checked on its own at the end of the test.
  for (size_t i = 0; i + 1 < sheets.size(); ++i) {
    SheetTable t;
    ASSERT_TRUE(book.Table(sheets[i].name, t)) << i;
    EXPECT_EQ(t.rows, Expected(sheets[i])) << sheets[i].name.toStdString();
    EXPECT_EQ(t.columnCount, static_cast<int>(Expected(sheets[i])[0].size()));
  }
  SheetTable numbers;
  // A trailing $ asks for the sheet of that name. The loop above asked without it, and both forms
  // must reach the same sheet.
  ASSERT_TRUE(book.Table(QStringLiteral("参数表$"), numbers));
  // From here on the texts are literals rather than results of Expected(), so a wrong number
  // conversion cannot cancel itself out.
  EXPECT_EQ(numbers.rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("0.5"), QStringLiteral("-1234.25")}));
  EXPECT_EQ(numbers.rows[2], (QStringList{QStringLiteral("2"), QString(), QStringLiteral("1e+20")}));
  // The row written as {} must keep its place, or the row holding 4 would move up to index 3. It
  // comes back padded to the sheet's three columns.
  EXPECT_EQ(numbers.rows[3], (QStringList{QString(), QString(), QString()}));
  // Negative zero loses its sign in the text form.
  EXPECT_EQ(numbers.rows[4], (QStringList{QStringLiteral("4"), QStringLiteral("0.1"), QStringLiteral("0")}));
  SheetTable none;
  ASSERT_TRUE(book.Table(QStringLiteral("Empty"), none));
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.columnCount, 0);
}

TEST(SheetXls, WrittenFileIsACompoundFileWithAWorkbookStream) {
  SheetContent s = SheetContent::FromTexts(QStringLiteral("A"), {QStringLiteral("x")}, {});
  QByteArray bytes;
  ASSERT_TRUE(BuildXls({s}, bytes));
  // A compound file keeps streams shorter than 4096 bytes in a separate mini stream. From 4096
  // bytes on, a stream lies in ordinary 512-byte sectors, and the checks below rely on that when
  // they look for it right after the 512-byte header.
  ASSERT_GE(bytes.size(), 512 + 4096);
  // The signature that starts every compound file. The length is passed explicitly here and for
  // the record below, whose bytes include zeros at which a plain C string would end.
  EXPECT_EQ(bytes.left(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  // The header takes 512 bytes and the rest is whole sectors, so the last one has to be padded.
  EXPECT_EQ(bytes.size() % 512, 0);
  // The stream starts with a BIFF8 workbook-globals BOF in sector 0.
  EXPECT_EQ(bytes.mid(512, 8), QByteArray("\x09\x08\x10\x00\x00\x06\x05\x00", 8));
  // Directory entry 1 is the stream "Workbook".
  const qsizetype dirSector = static_cast<unsigned char>(bytes[48]) | (static_cast<unsigned char>(bytes[49]) << 8);
  // Sector n starts at 512 * (1 + n) because the header comes before sector 0, and each directory
  // entry takes 128 bytes. If the directory were in sector 9, entry 1 would start at 5120 + 128 =
  // 5248. Sixteen bytes are the eight UTF-16 units of the expected name.
  const QByteArray entry = bytes.mid(512 * (1 + dirSector) + 128, 16);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(entry.constData()), 8), QStringLiteral("Workbook"));
}

// Texts long enough to fill several SST records: strings of every length
// from 1 to 700, alternating between one-byte (ASCII) and two-byte
// (Chinese) storage, so that record boundaries fall inside strings of both
// kinds, plus texts of 255, 256, 5000 and the longest allowed characters,
// which span two records wherever they start.
TEST(SheetXls, LongAndManyTextsSpanContinueRecords) {
  TempDir dir;
  SheetContent s;
  s.name = QStringLiteral("Texts");
  s.rows.push_back({QStringLiteral("Text")});
  // The lengths all differ, so no two of these texts can share an entry. They take about 368,000
  // bytes of characters: 122,500 from the odd lengths at one byte each and 245,700 from the even
  // ones at two. With at most 8224 bytes in a BIFF8 record, that gives more than 40 boundaries.
  for (int len = 1; len <= 700; ++len) {
    QString t;
    for (int i = 0; i < len; ++i) {
      // Adding len shifts the starting letter from one text to the next, so characters taken from
      // a neighbouring string show up as a difference. Length 3 gives "def" and length 5 gives
      // "fghij".
      t.append(len % 2 ? QChar(u'a' + (i + len) % 26) : QChar(u'中' + (i + len) % 50));
    }
    s.rows.push_back({t});
  }
  // 255 and 256 lie on either side of the largest value that a one-byte length can hold.
  s.rows.push_back({QString(255, u'x')});
  s.rows.push_back({QString(256, u'y')});
  s.rows.push_back({QString(5000, u'z')});
  // 5000 characters at two bytes each are 10,000 bytes, more than one record can take, so this
  // text is split at least once wherever it starts.
  s.rows.push_back({QString(5000, u'字')});
  s.rows.push_back({QString(kXlsMaxTextLength, u'字')});
  s.rows.push_back({QString(kXlsMaxTextLength, u'q')});
  // One character less than the limit moves everything that follows by two bytes, so the next
  // boundary falls elsewhere than after the full-length text.
  s.rows.push_back({QString(kXlsMaxTextLength - 1, u'字')});
  // If the reader or the writer miscounted a byte in one of the long texts, this last one would
  // come out garbled.
  s.rows.push_back({QStringLiteral("short after the long ones")});

  SheetBook book;
  const SheetStatus loaded = WriteAndLoad(dir, {s}, book);
  ASSERT_TRUE(loaded) << loaded.message.toStdString();
  SheetTable t;
  ASSERT_TRUE(book.Table(QStringLiteral("Texts$"), t));
  ASSERT_EQ(t.rows.size(), s.rows.size());
  for (size_t r = 0; r < s.rows.size(); ++r) {
    // value(0) gives an empty string for a row without cells instead of indexing out of range, so
    // a lost row fails the comparison rather than crashing the test. ASSERT stops at the first
    // wrong row, since a shifted table would report hundreds more.
    ASSERT_EQ(t.rows[r].value(0), s.rows[r][0].text()) << "row " << r << " length " << s.rows[r][0].text().size();
  }
}

TEST(SheetXls, RepeatedTextsAreStoredOnceAndReadEverywhere) {
  TempDir dir;
  std::vector<QStringList> rows;
  // The middle column holds digits as text, not as number cells, so all three columns go through
  // the shared string table.
  for (int i = 0; i < 3000; ++i) rows.push_back({QStringLiteral("重复"), QString::number(i % 7), QStringLiteral("Same")});
  SheetContent s = SheetContent::FromTexts(QStringLiteral("R"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, rows);
  QByteArray small, large;
  // Built in memory just for the size check at the end. The bound there is 9000 * 14 + 16384 =
  // 142,384 bytes. Storing the characters again for each cell, with a 3-byte string header, would
  // add 7 + 4 + 7 = 18 bytes a row, or 54,000 for the 3000 rows, and exceed it.
  ASSERT_TRUE(BuildXls({s}, small));
  SheetBook book;
  ASSERT_TRUE(WriteAndLoad(dir, {s}, book));
  SheetTable t;
  ASSERT_TRUE(book.Table(QStringLiteral("R"), t));
  EXPECT_EQ(t.rows, Expected(s));
  // 9000 cells of 10 distinct texts: a cell costs its 14-byte record.
  EXPECT_LT(small.size(), 9000 * 14 + 16 * 1024);
}

TEST(SheetXls, FullHeightSheetAndTheRowLimit) {
  TempDir dir;
  SheetContent s;
  s.name = QStringLiteral("Rows");
  s.rows.reserve(kXlsMaxRows + 1);
  s.rows.push_back({QStringLiteral("N"), QStringLiteral("Text")});
  // The header row counts towards the limit, so the loop adds kXlsMaxRows - 1 rows and the sheet
  // is exactly full. Each row holds its own index as a number and inside a text, so a misplaced
  // row can be recognised.
  for (int r = 1; r < kXlsMaxRows; ++r) s.rows.push_back({SheetCell::Number(r), QStringLiteral("行%1").arg(r)});
  SheetBook book;
  ASSERT_TRUE(WriteAndLoad(dir, {s}, book));
  SheetTable t;
  ASSERT_TRUE(book.Table(QStringLiteral("Rows"), t));
  ASSERT_EQ(t.rows.size(), static_cast<size_t>(kXlsMaxRows));
  EXPECT_EQ(t.rows[1], (QStringList{QStringLiteral("1"), QStringLiteral("行1")}));
  // The last row is compared in both columns because a row index that overflowed near the limit
  // would lose or move the end of the sheet first.
  EXPECT_EQ(t.rows.back(), (QStringList{QString::number(kXlsMaxRows - 1), QStringLiteral("行%1").arg(kXlsMaxRows - 1)}));

  // One row more is refused and nothing is written.
  s.rows.push_back({QStringLiteral("too many")});
  // A file name not used before in this directory, so that the existence check below can only find
  // something this call has written.
  const QString path = SheetXlsQ(dir.file("over.xls"));
  const SheetStatus st = WriteXls(path, {s});
  EXPECT_EQ(st.code, SheetError::TooLarge);
  EXPECT_FALSE(QFile::exists(path));
}

// A stream larger than 109 file-table sectors can map (about 7 MB) needs
// the extra table sectors of the compound file.
TEST(SheetXls, LargeWorkbookUsesExtendedFileTable) {
  TempDir dir;
  SheetContent s;
  s.name = QStringLiteral("Big");
  SheetRow header;
  for (int c = 0; c < 12; ++c) header.emplace_back(QStringLiteral("C%1").arg(c));
  s.rows.push_back(header);
  // The header and rows 1 to 39,999 make 40,000 rows, within the row limit, while the twelve
  // columns bring the size up.
  for (int r = 1; r < 40000; ++r) {
    SheetRow row;
    // Each cell gets a value of its own, since c stays below 100: row 1 runs from 100.25 to 111.25
    // and row 2 starts at 200.25. A sector chained in the wrong order would therefore show as a
    // wrong value. Quarters are exact in binary, so the texts compare exactly.
    for (int c = 0; c < 12; ++c) row.push_back(SheetCell::Number(r * 100.0 + c + 0.25));
    s.rows.push_back(std::move(row));
  }
  QByteArray bytes;
  ASSERT_TRUE(BuildXls({s}, bytes));
  // The header lists 109 table sectors, each with 128 four-byte entries that map one 512-byte
  // sector apiece: 109 * 128 * 512 = 7,143,424 bytes. This assertion guards the test itself,
  // because a smaller file would not reach the extra table sectors at all.
  ASSERT_GT(bytes.size(), 109LL * 128 * 512);
  // The header field at offset 72 counts the extra table sectors. Its low byte is enough, as a
  // file of this size needs far fewer than 256 of them.
  const auto difatCount = static_cast<unsigned char>(bytes[72]);
  EXPECT_GE(difatCount, 1);
  SheetBook book;
  const QString path = SheetXlsQ(dir.file("big.xls"));
  // Writes the bytes examined above instead of calling WriteXls, so the file being loaded is the
  // very one whose header was checked.
  ASSERT_TRUE(WriteFileBytes(path.toStdString(), bytes.toStdString()));
  ASSERT_TRUE(SheetBook::Load(path, book));
  SheetTable t;
  ASSERT_TRUE(book.Table(QStringLiteral("Big"), t));
  ASSERT_EQ(t.rows.size(), 40000U);
  EXPECT_EQ(t.rows[1][0], QStringLiteral("100.25"));
  // The last cell of the sheet: 39,999 * 100 + 11 + 0.25. Reading it needs the sector chain to be
  // intact to its end.
  EXPECT_EQ(t.rows[39999][11], QStringLiteral("3999911.25"));
}

TEST(SheetXls, RefusesWhatAnXlsCannotHold) {
  // Apart from the name, the sheet made here is valid, so a refusal can only be about the name.
  auto sheet = [](const QString& name) { return SheetContent::FromTexts(name, {QStringLiteral("a")}, {}); };
  SheetContent wide;
  wide.name = QStringLiteral("Wide");
  // Parentheses pick the constructor that repeats a cell, giving one row with one column more than
  // allowed.
  wide.rows.push_back(SheetRow(kXlsMaxColumns + 1, SheetCell(QStringLiteral("x"))));
  SheetContent longText;
  longText.name = QStringLiteral("Long");
  longText.rows.push_back({QString(kXlsMaxTextLength + 1, u'x')});
  SheetContent nan;
  nan.name = QStringLiteral("NaN");
  // The cell format itself could store these bit patterns, as it holds IEEE doubles. The service
  // is expected to refuse them as values.
  nan.rows.push_back({SheetCell::Number(std::numeric_limits<double>::quiet_NaN())});
  SheetContent inf;
  inf.name = QStringLiteral("Inf");
  inf.rows.push_back({SheetCell::Number(std::numeric_limits<double>::infinity())});

  struct Case {
    const char* what;
    std::vector<SheetContent> sheets;
    SheetError code;
  };
  // Each case breaks one rule. The name cases sit right at their limits where there is one: 32
  // characters fail here and 31 pass below. The two sheets called Parameters differ only in letter
  // case, so names must be unique regardless of case.
  const std::vector<Case> cases = {
      {"no sheet", {}, SheetError::BadName},
      {"empty name", {sheet(QString())}, SheetError::BadName},
      {"32 characters", {sheet(QString(32, u'n'))}, SheetError::BadName},
      {"colon", {sheet(QStringLiteral("a:b"))}, SheetError::BadName},
      {"slash", {sheet(QStringLiteral("a/b"))}, SheetError::BadName},
      {"backslash", {sheet(QStringLiteral("a\\b"))}, SheetError::BadName},
      {"question mark", {sheet(QStringLiteral("a?"))}, SheetError::BadName},
      {"star", {sheet(QStringLiteral("*"))}, SheetError::BadName},
      {"brackets", {sheet(QStringLiteral("[Parameters]"))}, SheetError::BadName},
      {"leading apostrophe", {sheet(QStringLiteral("'a"))}, SheetError::BadName},
      {"line break", {sheet(QStringLiteral("a\nb"))}, SheetError::BadName},
      {"same name twice", {sheet(QStringLiteral("Parameters")), sheet(QStringLiteral("PARAMETERS"))}, SheetError::BadName},
      {"257 columns", {wide}, SheetError::TooLarge},
      {"text too long", {longText}, SheetError::BadValue},
      {"NUL in a text", {SheetContent::FromTexts(QStringLiteral("Z"), {QString(QChar(0))}, {})}, SheetError::BadValue},
      {"unpaired surrogate", {SheetContent::FromTexts(QStringLiteral("Z"), {QString(QChar(0xD800))}, {})}, SheetError::BadValue},
      {"NaN", {nan}, SheetError::BadValue},
      {"infinity", {inf}, SheetError::BadValue},
  };
  for (const Case& c : cases) {
    // A recognisable value in the output shows that a refused build leaves it alone and does not
    // clear it or leave half a file in it.
    QByteArray out("unchanged");
    const SheetStatus st = BuildXls(c.sheets, out);
    // EXPECT lets the loop go on to the remaining cases, and the label says which one failed.
    EXPECT_EQ(st.code, c.code) << c.what;
    EXPECT_FALSE(st.message.isEmpty()) << c.what;
    EXPECT_EQ(out, QByteArray("unchanged")) << c.what;
  }
  QByteArray out;
  // The counterpart of the refusals: the longest allowed name passes, and so does an apostrophe
  // that does not come first. Without this, a check that refused every name would pass the test.
  EXPECT_TRUE(BuildXls({sheet(QString(31, u'n')), sheet(QStringLiteral("It's Servo Parameters"))}, out));
}

TEST(SheetXls, ReplacedFileIsWritable) {
  TempDir dir;
  const QString path = SheetXlsQ(dir.file("export.xls"));
  ASSERT_TRUE(WriteFileBytes(path.toStdString(), "old"));
  // With mode 0444 not even the owner may write to the old file, and replacing it must still
  // succeed.
  ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0444), 0);
  ASSERT_TRUE(WriteXls(path, {SheetContent::FromTexts(QStringLiteral("Parameters"), {QStringLiteral("SN")}, {{QStringLiteral("1")}})}));
  struct stat st {};
  ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
  // The mode is read from the file on disk. The owner's write bit has to be set, so the
  // replacement may not take over the read-only mode of the file it replaces.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  SheetBook book;
  EXPECT_TRUE(SheetBook::Load(path, book));

  // The same check without a previous file, so that the mode of a newly created export is covered
  // as well.
  const QString fresh = SheetXlsQ(dir.file("fresh.xls"));
  ASSERT_TRUE(WriteXls(fresh, {SheetContent::FromTexts(QStringLiteral("A"), {QStringLiteral("SN")}, {})}));
  ASSERT_EQ(::stat(fresh.toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST(SheetXls, NumberTexts) {
  // The texts are the shortest that read back as the same double. 0.1 therefore stays "0.1", while
  // 0.1 + 0.2 is a different double and needs all 17 digits. Twelve-digit integers are written
  // out, very large and very small values take an exponent of at least two digits, and negative
  // zero drops its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {-0.0, "0"},        {50, "50"},
      {-3, "-3"},         {0.1, "0.1"},       {3.14159, "3.14159"},
      {0.1 + 0.2, "0.30000000000000004"},     {1e20, "1e+20"},
      {123456789012.0, "123456789012"},       {2.5e-7, "2.5e-07"},
      {-1234.25, "-1234.25"},                 {65535, "65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(SheetXls, TablesByNameAndColumnsByName) {
  TempDir dir;
  std::vector<SheetContent> sheets;
  // Two gaps are deliberate: the third header is blank, and the second data row ends after two of
  // the four columns.
  sheets.push_back(SheetContent::FromTexts(
      QStringLiteral("参数表"), {QStringLiteral("序号"), QStringLiteral("功能码"), QString(), QStringLiteral("参数")},
      {{QStringLiteral("1"), QStringLiteral("F0-00"), QStringLiteral("x"), QStringLiteral("11001")},
       {QStringLiteral("2"), QStringLiteral("F0-01")}}));
  SheetBook book;
  ASSERT_TRUE(WriteAndLoad(dir, sheets, book));

  SheetTable byName, bySheet, otherCase;
  ASSERT_TRUE(book.Table(QStringLiteral("参数表"), byName));
  ASSERT_TRUE(book.Table(QStringLiteral("参数表$"), bySheet));
  EXPECT_EQ(byName.rows, bySheet.rows);
  SheetTable missing;
  // The name is set beforehand so that a failed lookup which cleared or partly filled the table
  // would be noticed.
  missing.name = QStringLiteral("kept");
  const SheetStatus st = book.Table(QStringLiteral("ParameterList$"), missing);
  EXPECT_EQ(st.code, SheetError::NoSuchTable);
  EXPECT_EQ(missing.name, QStringLiteral("kept"));

  // A blank header is given the name F plus its column number counted from 1, so the column at
  // index 2 becomes F3.
  EXPECT_EQ(byName.ColumnNames(),
            (QStringList{QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("F3"), QStringLiteral("参数")}));
  EXPECT_EQ(byName.ColumnIndex(QStringLiteral("参数")), 3);
  // The made-up name can be looked up like a real one and letter case is ignored. The result
  // counts from 0, hence 2 for F3.
  EXPECT_EQ(byName.ColumnIndex(QStringLiteral("f3")), 2);
  EXPECT_EQ(byName.ColumnIndex(QStringLiteral("数值")), -1);
  // The first row holds the column names and is not counted, so three rows give two data rows.
  EXPECT_EQ(byName.DataRowCount(), 2);

  std::vector<QStringList> selected;
  // The columns come out in the order asked for, not in sheet order: index 3 first, then index 1.
  // The second data row has no cell at index 3 and yields an empty text there instead of being
  // dropped.
  ASSERT_TRUE(byName.Select({QStringLiteral("参数"), QStringLiteral("功能码")}, selected));
  EXPECT_EQ(selected, (std::vector<QStringList>{{QStringLiteral("11001"), QStringLiteral("F0-00")},
                                                 {QString(), QStringLiteral("F0-01")}}));
  std::vector<QStringList> untouched{{QStringLiteral("old")}};
  // One of the two names exists and the other does not. The whole selection has to fail, leaving
  // the output as it was and naming the missing column in the message.
  const SheetStatus sel = byName.Select({QStringLiteral("序号"), QStringLiteral("数值")}, untouched);
  EXPECT_EQ(sel.code, SheetError::NoSuchColumn);
  EXPECT_TRUE(sel.message.contains(QStringLiteral("数值")));
  EXPECT_EQ(untouched, (std::vector<QStringList>{{QStringLiteral("old")}}));
}

// Damaged or foreign files: each gives its error, and the book passed in
// keeps what it held.
TEST(SheetXls, BadFilesGiveErrors) {
  TempDir dir;
  SheetContent s = SheetContent::FromTexts(QStringLiteral("Parameters"), {QStringLiteral("SN"), QStringLiteral("值")},
                                           {{QStringLiteral("1"), QStringLiteral("长文本")}});
  QByteArray good;
  ASSERT_TRUE(BuildXls({s}, good));

  SheetBook reference;
  // A book that holds one sheet, called Kept. Each case below loads into a copy of it, which is
  // how the test sees whether a failed load changed the caller's book. It needs a file name of its
  // own because the helper writes to disk.
  ASSERT_TRUE(WriteAndLoad(dir, {SheetContent::FromTexts(QStringLiteral("Kept"), {QStringLiteral("k")}, {})}, reference, "ref.xls"));

  struct Case {
    const char* what;
    QByteArray bytes;
    std::vector<SheetError> codes;  // any of these
  };
  QByteArray badHeader = good;
  badHeader[30] = 20;  // sector size 2^20
  QByteArray badFat = good;
  // Bytes 76 to 79 of the header are the first entry of the list of table sectors. They become
  // 0x7F7F7F7F, far more sectors than the file has.
  for (int i = 76; i < 76 + 4; ++i) badFat[i] = '\x7F';  // the FAT sector far past the end
  QByteArray noStream = good;
  // The low byte of the directory sector number is enough for this small workbook, which has fewer
  // than 256 sectors.
  const qsizetype dirSector = static_cast<unsigned char>(good[48]);
  noStream[512 * (1 + dirSector) + 128] = 'X';  // the stream is no longer called "Workbook"
  QByteArray noBof = good;
  // Offset 512 is the start of sector 0, where the stream begins. Clearing two bytes removes the
  // type of its first record and leaves its length in place.
  noBof[512] = 0;
  noBof[513] = 0;
  // Files without the compound signature must be reported as no workbook at all. For those that
  // start correctly and break later, either code is accepted, so the test does not depend on which
  // stage of reading notices the damage.
  const std::vector<Case> cases = {
      {"empty file", QByteArray(), {SheetError::NotWorkbook}},
      {"text file", QByteArray("SN,Value\r\n1,2\r\n"), {SheetError::NotWorkbook}},
      {"signature only", good.left(8), {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"header only", good.left(512), {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"cut in the stream", good.left(512 + 2048), {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"cut before the table", good.left(good.size() - 512), {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"bad sector size", badHeader, {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"bad table sector", badFat, {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"no workbook stream", noStream, {SheetError::NotWorkbook, SheetError::Corrupt}},
      {"no BOF record", noBof, {SheetError::NotWorkbook, SheetError::Corrupt}},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.xls");
    ASSERT_TRUE(WriteFileBytes(path, c.bytes.toStdString()));
    // A fresh copy for every case, so one that did change the book could not affect the cases
    // after it.
    SheetBook book = reference;
    const SheetStatus st = SheetBook::Load(SheetXlsQ(path), book);
    EXPECT_FALSE(st) << c.what;
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), st.code), c.codes.end()) << c.what << ": " << st.message.toStdString();
    EXPECT_FALSE(st.message.isEmpty()) << c.what;
    // The old sheet must still be there after the failure, so the new content may replace the book
    // only once loading has succeeded.
    EXPECT_EQ(book.SheetNames(), QStringList{QStringLiteral("Kept")}) << c.what;
  }

  SheetBook book;
  EXPECT_EQ(SheetBook::Load(SheetXlsQ(dir.file("missing.xls")), book).code, SheetError::FileNotFound);
  // The path exists but is a directory, which has to be told apart from a missing file.
  EXPECT_EQ(SheetBook::Load(SheetXlsQ(dir.path()), book).code, SheetError::CannotRead);

  // Beyond the limits.
  const std::string path = dir.file("limits.xls");
  ASSERT_TRUE(WriteFileBytes(path, good.toStdString()));
  SheetLimits smallFile;
  // One byte less than the file has, the largest limit that must still refuse it.
  smallFile.maxFileBytes = good.size() - 1;
  EXPECT_EQ(SheetBook::Load(SheetXlsQ(path), book, smallFile).code, SheetError::TooLarge);
  SheetLimits fewCells;
  // The sheet is two columns by two rows, four cells in all. A limit of 3 refuses it and a limit
  // of 4 lets it through, so the limit itself is still allowed.
  fewCells.maxCells = 3;
  EXPECT_EQ(SheetBook::Load(SheetXlsQ(path), book, fewCells).code, SheetError::TooLarge);
  fewCells.maxCells = 4;
  EXPECT_TRUE(SheetBook::Load(SheetXlsQ(path), book, fewCells));
}

// Every prefix of a workbook either reads or fails with an error.
TEST(SheetXls, EveryTruncationIsHandled) {
  TempDir dir;
  QByteArray good;
  ASSERT_TRUE(BuildXls({SheetContent::FromTexts(QStringLiteral("A"), {QStringLiteral("x"), QStringLiteral("中")}, {{QStringLiteral("1")}})}, good));
  const std::string path = dir.file("cut.xls");
  // Steps of 97 bytes keep the test quick. Since 97 shares no factor with 512, the cuts fall at
  // changing places within the sectors instead of at the same few offsets. The first round is the
  // empty file, and the full file is not among them.
  for (qsizetype n = 0; n < good.size(); n += 97) {
    ASSERT_TRUE(WriteFileBytes(path, good.left(n).toStdString()));
    SheetBook book;
    const SheetStatus st = SheetBook::Load(SheetXlsQ(path), book);
    // Either outcome is accepted, because a cut that removes only unused bytes may still leave a
    // readable workbook. What matters is that Load returns and that a failure comes with a
    // message.
    if (!st) {
      EXPECT_FALSE(st.message.isEmpty()) << n;
    }
  }
}

TEST(SheetXls, ServiceCheckPassesAndNamesTheDriver) {
  EXPECT_TRUE(CheckSheetService());
  // The name itself is not fixed here, just that there is one.
  EXPECT_FALSE(GetExcelDriverName().isEmpty());
}

// The workbook that other programs open below: texts, Chinese sheet names and
// texts, a text longer than a short string record, numbers.
std::vector<SheetContent> PeerSheets() {
  std::vector<SheetContent> sheets;
  sheets.push_back(SheetContent::FromTexts(
      QStringLiteral("Parameters"),
      {QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("功能定义"), QStringLiteral("当前值")},
      {{QStringLiteral("1"), QStringLiteral("F000"), QStringLiteral("控制方式"), QStringLiteral("50.00")},
       {QStringLiteral("2"), QStringLiteral("F001"), QString(400, u'长'), QStringLiteral("0")}}));
  sheets.push_back(SheetContent::FromTexts(QStringLiteral("参数表"), {QStringLiteral("SN"), QStringLiteral("Para")},
                                           {{QStringLiteral("1"), QStringLiteral("11001")}}));
  // Rows of unequal kind and length: an empty cell in the middle of one, and a last row that ends
  // a column early. A foreign reader reports both as blanks, which the comparisons have to match
  // by padding.
  SheetContent numbers;
  numbers.name = QStringLiteral("Wave Datas");
  numbers.rows = {{QStringLiteral("SN"), QStringLiteral("Time(ms)"), QStringLiteral("CH1")},
                  {SheetCell::Number(1), SheetCell::Number(0.25), SheetCell::Number(-1234.25)},
                  {SheetCell::Number(2), SheetCell(), SheetCell::Number(1e20)},
                  {SheetCell::Number(123456789), SheetCell::Number(0.1)}};
  sheets.push_back(numbers);
  return sheets;
}

// LibreOffice opens the workbook: converted to .xlsx by its converter and
// read back, it has the same sheet names, headers and Chinese texts.
// scripts/setup does not install LibreOffice (a quarter of a gigabyte, two
// minutes to install); the test runs where it is installed and is listed
// as skipped elsewhere.
TEST(SheetXls, LibreOfficeOpensTheWorkbook) {
  // Searches the directories in PATH and gives an empty string when the program is not found.
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "soffice (LibreOffice) is not installed";
  TempDir dir;
  const std::vector<SheetContent> sheets = PeerSheets();
  const QString xls = SheetXlsQ(dir.file("lo.xls"));
  ASSERT_TRUE(WriteXls(xls, sheets));

  // The private profile directory keeps the run away from the user's own settings and from an
  // instance that is already open, which could otherwise take over the request. The time limit
  // stops a hanging converter from blocking the whole test run.
  const testsupport::ToolRun p = testsupport::RunTool(
      soffice,
      {QStringLiteral("-env:UserInstallation=file://") + SheetXlsQ(dir.file("profile")), QStringLiteral("--headless"),
       QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), SheetXlsQ(dir.file("out")), xls},
      std::chrono::seconds(90), SheetXlsQ(dir.path()));
  ASSERT_TRUE(p.finished) << "soffice did not finish";
  ASSERT_EQ(p.exitCode, 0) << p.error.toStdString();
  SheetBook book;
  // The converter keeps the base name and changes the extension, so lo.xls becomes out/lo.xlsx.
  // Loading it also shows that a file was written, which an exit code of 0 alone would not.
  const SheetStatus st = SheetBook::Load(SheetXlsQ(dir.file("out/lo.xlsx")), book);
  ASSERT_TRUE(st) << st.message.toStdString() << "\n" << p.output.toStdString();
  EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("Parameters"), QStringLiteral("参数表"), QStringLiteral("Wave Datas")}));
  for (const SheetContent& s : sheets) {
    SheetTable t;
    // The second leg goes through the .xlsx reader, and the same Expected() texts apply because
    // numbers take the same text form from either format.
    ASSERT_TRUE(book.Table(s.name + u'$', t)) << s.name.toStdString();
    EXPECT_EQ(t.rows, Expected(s)) << s.name.toStdString();
  }
}

// A cell as "kind:value" for the comparison below: "t:" and the text, "n:"
// and the number to the last bit, empty for an empty cell.
QString PeerCell(const SheetCell& c) {
  // The prefixes keep the number 1 ("n:1") apart from the text "1" ("t:1"), a difference that the
  // table texts used in the other tests do not show. Without a default branch, a compiler can warn
  // when a new kind is not handled.
  switch (c.kind()) {
    case SheetCell::Kind::Text: return QStringLiteral("t:") + c.text();
    // Seventeen significant digits are enough to tell any two doubles apart, so equal strings mean
    // equal numbers.
    case SheetCell::Kind::Number: return QStringLiteral("n:") + QString::number(c.number(), 'g', 17);
    case SheetCell::Kind::Empty: break;
  }
  return {};
}

// xlrd, the Python reader of .xls files, reads every sheet of the workbook
// with its formatting and writes them as JSON: [{"name", "rows": [[[type,
// value], ...], ...]}, ...]. Each cell's format record and that record's
// font and number format must exist; xlrd's complaints go to standard error.
constexpr const char* kXlrdScript = R"(
import json, sys
try:
    import xlrd
except ImportError:
    sys.exit(3)
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=sys.stderr)
out = []
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows):
        cells = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            xf = book.xf_list[cell.xf_index]
            book.font_list[xf.font_index]
            book.format_map[xf.format_key]
            cells.append([cell.ctype, cell.value])
        rows.append(cells)
    out.append({"name": sheet.name, "rows": rows})
json.dump(out, sys.stdout)
)";

// Another reader than the one the program uses opens the workbook: xlrd
// gives the same sheets, texts and numbers (to the last bit), and every
// cell's formatting resolves, without a complaint.
TEST(SheetXls, XlrdOpensTheWorkbook) {
  TempDir dir;
  const std::vector<SheetContent> sheets = PeerSheets();
  const QString xls = SheetXlsQ(dir.file("peer.xls"));
  ASSERT_TRUE(WriteXls(xls, sheets));
  // The system's interpreter, into which the Debian package installs xlrd.
  const testsupport::ToolRun p = testsupport::RunTool(
      QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kXlrdScript), xls}, std::chrono::minutes(2));
  ASSERT_TRUE(p.started) << "no /usr/bin/python3 (scripts/setup installs python3)";
  ASSERT_TRUE(p.finished);
  // The script exits with 3 when the import fails. Testing for it before the general check turns a
  // bare exit code into a message that says what to install.
  ASSERT_NE(p.exitCode, 3) << "python3-xlrd is not installed (scripts/setup installs it)";
  ASSERT_EQ(p.exitCode, 0) << p.error.toStdString();
  // The script sends the reader's log to standard error, so a workbook that is read with warnings
  // fails here even though the exit code is 0.
  EXPECT_EQ(p.error, QString());

  QJsonParseError parsed;
  const QJsonArray book = QJsonDocument::fromJson(p.output.toUtf8(), &parsed).array();
  // array() of a failed parse is just an empty array, so the parse error is checked before the
  // size to report the real cause.
  ASSERT_EQ(parsed.error, QJsonParseError::NoError) << p.output.toStdString();
  ASSERT_EQ(book.size(), qsizetype(sheets.size()));
  for (size_t i = 0; i < sheets.size(); ++i) {
    const SheetContent& s = sheets[i];
    const QJsonObject read = book[qsizetype(i)].toObject();
    EXPECT_EQ(read[QStringLiteral("name")].toString(), s.name);
    // Rows padded to the widest, as a reader gives them.
    size_t width = 0;
    for (const SheetRow& r : s.rows) width = std::max(width, r.size());
    std::vector<QStringList> want, got;
    for (const SheetRow& r : s.rows) {
      QStringList cells;
      // Short rows are padded here because the script asks for every column up to the sheet's
      // width and gets blank cells past a row's end.
      for (size_t c = 0; c < width; ++c) cells.append(c < r.size() ? PeerCell(r[c]) : QString());
      want.push_back(cells);
    }
    for (const QJsonValue row : read[QStringLiteral("rows")].toArray()) {
      QStringList cells;
      for (const QJsonValue cell : row.toArray()) {
        const QJsonArray typeValue = cell.toArray();
        const int type = typeValue[0].toInt();  // xlrd's XL_CELL_TEXT 1, XL_CELL_NUMBER 2, EMPTY 0, BLANK 6
        const QJsonValue value = typeValue[1];
        if (type == 1) {
          cells.append(QStringLiteral("t:") + value.toString());
        } else if (type == 2) {
          // JSON carries the shortest text that reads back as the same double, so printing it with
          // 17 digits gives exactly what PeerCell gives for the written cell.
          cells.append(QStringLiteral("n:") + QString::number(value.toDouble(), 'g', 17));
        } else if (type == 0 || type == 6) {
          cells.append(QString());
        } else {
          // Other cell types, such as dates or errors, get a text that PeerCell never produces, so
          // they fail the comparison and show their type in the output.
          cells.append(QStringLiteral("type %1").arg(type));
        }
      }
      got.push_back(cells);
    }
    EXPECT_EQ(got, want) << s.name.toStdString();
  }
}

}  // namespace
