// .xlsx reading: packages assembled here (stored and deflated entries),
// shared, rich, phonetic and inline strings, numbers, booleans, sparse
// rows, defined names; damaged packages give errors.

#include "platform/Sheet.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace platform;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Little-endian, as the ZIP format requires, with bits above the sixteenth dropped. 0x0403 becomes
// the bytes 03 04.
QByteArray U16(unsigned v) { return QByteArray(1, static_cast<char>(v & 0xFF)) + QByteArray(1, static_cast<char>((v >> 8) & 0xFF)); }
// The low half goes first, so 0x04034B50 becomes 50 4B 03 04, which begins with the letters PK.
QByteArray U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

std::uint32_t Crc32(const QByteArray& data) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (char ch : data) {
    // Without the cast, a byte of 0x80 or more could be sign-extended from char and disturb the
    // upper 24 bits.
    crc ^= static_cast<unsigned char>(ch);
    // One step per bit of the reflected CRC-32 used by ZIP. The subtraction turns the lowest bit
    // into a mask of all ones or all zeros, so the polynomial is applied exactly when that bit is
    // set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

// Raw deflate data: qCompress gives a 4-byte length, a 2-byte zlib header,
// the deflate data and a 4-byte checksum.
QByteArray Deflate(const QByteArray& data) {
  const QByteArray z = qCompress(data, 9);
  // Six leading and four trailing bytes are dropped, ten in all: 30 bytes from qCompress leave 20.
  // ZIP entries hold bare deflate data and keep size and checksum in their own headers.
  return z.mid(6, z.size() - 10);
}

struct Part {
  QString name;
  QByteArray data;
  // Selects compression method 8 (deflate) or 0 (stored), so that both ways of reading an entry
  // are covered.
  bool deflate = true;
  // Overrides for broken packages.
  std::int64_t declaredSize = -1;
  // Any negative value means that the true one is used. The 64-bit type leaves room for that next
  // to the full range of a 32-bit checksum.
  std::int64_t declaredCrc = -1;
};

QByteArray Zip(const std::vector<Part>& parts) {
  // Local entries go into out while their directory records collect in central, which is appended
  // after the last entry because the format places the directory at the end.
  QByteArray out, central;
  for (const Part& p : parts) {
    const QByteArray name = p.name.toUtf8();
    const QByteArray packed = p.deflate ? Deflate(p.data) : p.data;
    // An override goes into both headers of the entry, so they agree with each other and
    // contradict just the data. The packed size is not overridden, so the entry's data can still
    // be located.
    const std::uint32_t crc = p.declaredCrc >= 0 ? static_cast<std::uint32_t>(p.declaredCrc) : Crc32(p.data);
    const auto size = static_cast<std::uint32_t>(p.declaredSize >= 0 ? p.declaredSize : p.data.size());
    // Taken before anything is appended, as the directory has to point at the start of the local
    // header.
    const auto offset = static_cast<std::uint32_t>(out.size());
    const unsigned method = p.deflate ? 8 : 0;
    out += U32(0x04034B50) + U16(20) + U16(0) + U16(method) + U16(0) + U16(0) + U32(crc) +
           U32(static_cast<std::uint32_t>(packed.size())) + U32(size) + U16(static_cast<unsigned>(name.size())) + U16(0) + name + packed;
    central += U32(0x02014B50) + U16(20) + U16(20) + U16(0) + U16(method) + U16(0) + U16(0) + U32(crc) +
               U32(static_cast<std::uint32_t>(packed.size())) + U32(size) + U16(static_cast<unsigned>(name.size())) + U16(0) + U16(0) +
               U16(0) + U16(0) + U32(0) + U32(offset) + name;
  }
  // Must be read before central is appended, or it would give the end of the directory instead of
  // its start.
  const auto cdOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  // The end record is 22 bytes long when its comment is empty. A case in DamagedPackagesGiveErrors
  // cuts off exactly that many.
  out += U32(0x06054B50) + U16(0) + U16(0) + U16(static_cast<unsigned>(parts.size())) + U16(static_cast<unsigned>(parts.size())) +
         U32(static_cast<std::uint32_t>(central.size())) + U32(cdOffset) + U16(0);
  return out;
}

const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Of the four defined names, one is a plain range for the whole workbook. The others belong to a
// single sheet or hold a formula, and the first test expects them not to be offered as tables.
const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
    R"(<sheet name="参数表" sheetId="1" r:id="rId1"/><sheet name="Data Sheet" sheetId="2" r:id="rId2"/></sheets>)"
    R"(<definedNames><definedName name="Parameters">'Data Sheet'!$B$2:$D$40</definedName>)"
    R"(<definedName name="_xlnm._FilterDatabase" localSheetId="0" hidden="1">参数表!$A$1:$C$3</definedName>)"
    R"(<definedName name="Local" localSheetId="1">'Data Sheet'!$A$1</definedName>)"
    R"(<definedName name="Formula">SUM('Data Sheet'!A1:A3)+1</definedName></definedNames></workbook>)";

// The targets are written in different ways on purpose. The first is relative to xl/, the second
// is absolute and contains "..", and both must lead to parts in xl/worksheets. The external link
// names no part of the package and must not be looked up as one.
const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://example.invalid/" TargetMode="External"/>)"
    R"(</Relationships>)";

// Cells refer to these entries by position, from 0 to 5. Entry 3 is split into two runs that read
// as "Rich", entry 4 carries a phonetic reading that must stay out of the text, and entry 5 has a
// line break escaped as _x000D__x000A_. The spaces around entry 2 must survive.
const char* kSharedStrings =
    R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="6">)"
    R"(<si><t>序号</t></si><si><t>功能码</t></si><si><t xml:space="preserve"> 数值 </t></si>)"
    R"(<si><r><rPr><b/></rPr><t>Ri</t></r><r><t>ch</t></r></si>)"
    R"(<si><t>漢字</t><rPh sb="0" eb="2"><t>カンジ</t></rPh></si>)"
    R"(<si><t>line_x000D__x000A_break &amp; &lt;tag&gt;</t></si></sst>)";

// The fourth row and its cells have no references, so they take the next positions, row 4 from
// column A. Row 5 is missing and must come back as a blank row, or the rows after it would move
// up.
const char* kSheet1 =
    R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
    R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="inlineStr"><is><t>F0-00</t></is></c><c r="C2"><v>50</v></c></row>)"
    R"(<row r="3"><c r="A3"><v>2.0</v></c><c r="C3"><v>0.1</v></c></row>)"
    R"(<row><c t="s"><v>3</v></c><c t="s"><v>4</v></c><c t="s"><v>5</v></c></row>)"
    R"(<row r="6"><c r="A6" t="b"><v>1</v></c><c r="B6" t="e"><v>#N/A</v></c><c r="C6" t="str"><f>A1</f><v>公式</v></c></row>)"
    R"(<row r="7"><c r="A7"><v>1E-3</v></c><c r="B7"><v>-12345678901</v></c><c r="C7"><v>3.14159</v></c></row>)"
    R"(</sheetData></worksheet>)";

// The used cells run from B2 to E9, with nothing in column D or in rows 4 to 8, so the first
// column and row of the table are not those of the sheet.
const char* kSheet2 =
    R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="2"><c r="B2" t="inlineStr"><is><t>SN</t></is></c><c r="C2" t="inlineStr"><is><t>Para</t></is></c></row>)"
    R"(<row r="3"><c r="B3"><v>1</v></c><c r="C3"><v>11001</v></c><c r="E3"><v>9</v></c></row>)"
    R"(<row r="9"><c r="E9"><v>9</v></c></row>)"
    R"(</sheetData></worksheet>)";

// The order matters to the tests below, which change parts by index: 4 is the shared strings,
// stored uncompressed, and 5 is the first worksheet, deflated.
std::vector<Part> GoodParts() {
  return {{QStringLiteral("[Content_Types].xml"), "<Types/>", false},
          {QStringLiteral("_rels/.rels"), kRootRels},
          {QStringLiteral("xl/workbook.xml"), kWorkbook},
          {QStringLiteral("xl/_rels/workbook.xml.rels"), kWorkbookRels},
          {QStringLiteral("xl/sharedStrings.xml"), kSharedStrings, false},
          {QStringLiteral("xl/worksheets/sheet1.xml"), kSheet1},
          {QStringLiteral("xl/worksheets/sheet2.xml"), kSheet2}};
}

TEST(SheetXlsx, ReadsSheetsStringsNumbersAndNamedRanges) {
  SheetBook book;
  const SheetStatus st = SheetBook::LoadXlsx(Zip(GoodParts()), book);
  ASSERT_TRUE(st) << st.message.toStdString();
  EXPECT_EQ(book.format(), SheetBook::Format::Xlsx);
  EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("参数表"), QStringLiteral("Data Sheet")}));
  // The name local to the second sheet, the hidden filter range and the formula are all left out.
  EXPECT_EQ(book.DefinedNames(), QStringList{QStringLiteral("Parameters")});

  SheetTable t;
  ASSERT_TRUE(book.Table(QStringLiteral("参数表$"), t));
  // Numbers come out in the common text form, not as written in the file: 2.0 as "2" and 1E-3 as
  // "0.001". A true boolean reads as "1", an error value as empty, and a formula cell gives its
  // stored result.
  const std::vector<QStringList> expected = {
      {QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral(" 数值 ")},
      {QStringLiteral("1"), QStringLiteral("F0-00"), QStringLiteral("50")},
      {QStringLiteral("2"), QString(), QStringLiteral("0.1")},
      {QStringLiteral("Rich"), QStringLiteral("漢字"), QStringLiteral("line\r\nbreak & <tag>")},
      {QString(), QString(), QString()},
      {QStringLiteral("1"), QString(), QStringLiteral("公式")},
      {QStringLiteral("0.001"), QStringLiteral("-12345678901"), QStringLiteral("3.14159")},
  };
  EXPECT_EQ(t.rows, expected);
  EXPECT_EQ(t.columnCount, 3);

  // The sheet's used range starts at B2; the named range is B2:D40 and
  // ends with the last row that holds a cell inside it.
  SheetTable sheet, named;
  ASSERT_TRUE(book.Table(QStringLiteral("data sheet"), sheet));
  // Rows 2 to 9 make eight, and columns B to E make the four cells of each row.
  EXPECT_EQ(sheet.rows.size(), 8U);
  EXPECT_EQ(sheet.rows[0], (QStringList{QStringLiteral("SN"), QStringLiteral("Para"), QString(), QString()}));
  // The range covers columns B to D, so the values in column E are cut off and D remains as an
  // empty column. Row 9 has a cell only in E, so row 3 is the last one that counts. Letter case
  // does not matter in the lookup, but the table carries the name as the file spells it.
  ASSERT_TRUE(book.Table(QStringLiteral("PARAMETERS"), named));
  EXPECT_EQ(named.name, QStringLiteral("Parameters"));
  EXPECT_EQ(named.rows, (std::vector<QStringList>{{QStringLiteral("SN"), QStringLiteral("Para"), QString()},
                                                   {QStringLiteral("1"), QStringLiteral("11001"), QString()}}));
  std::vector<QStringList> selected;
  ASSERT_TRUE(named.Select({QStringLiteral("para"), QStringLiteral("sn")}, selected));
  EXPECT_EQ(selected, (std::vector<QStringList>{{QStringLiteral("11001"), QStringLiteral("1")}}));
  EXPECT_EQ(book.Table(QStringLiteral("Local"), t).code, SheetError::NoSuchTable);
  EXPECT_EQ(book.Table(QStringLiteral("Formula"), t).code, SheetError::NoSuchTable);
}

TEST(SheetXlsx, LoadsFromAFileByContent) {
  TempDir dir;
  const std::string path = dir.file("list.XLS");  // the name does not decide the format
  ASSERT_TRUE(WriteFileBytes(path, Zip(GoodParts()).toStdString()));
  SheetBook book;
  ASSERT_TRUE(SheetBook::Load(QString::fromStdString(path), book));
  EXPECT_EQ(book.format(), SheetBook::Format::Xlsx);
}

TEST(SheetXlsx, DamagedPackagesGiveErrors) {
  // Replaces the content of one part and keeps sizes and checksum consistent with it, so the
  // package is sound and only the XML inside is wrong.
  auto with = [](const QString& name, const QByteArray& data) {
    std::vector<Part> parts = GoodParts();
    for (Part& p : parts) {
      if (p.name == name) p.data = data;
    }
    return parts;
  };
  auto without = [](const QString& name) {
    std::vector<Part> parts = GoodParts();
    std::erase_if(parts, [&](const Part& p) { return p.name == name; });
    return parts;
  };
  std::vector<Part> badCrc = GoodParts();
  // Index 5 is the first worksheet. The next two changes hit the same part, declaring a size below
  // and above what it inflates to.
  badCrc[5].declaredCrc = 1234;
  std::vector<Part> shortSize = GoodParts();
  shortSize[5].declaredSize = 10;
  std::vector<Part> longSize = GoodParts();
  longSize[5].declaredSize = 100000;
  std::vector<Part> storedMismatch = GoodParts();
  // Index 4 is stored without compression, where packed and unpacked size must be equal; here the
  // declared size is 5.
  storedMismatch[4].declaredSize = 5;
  const QByteArray good = Zip(GoodParts());

  // The last cases sit just past their limits. Six shared strings make 5 the highest valid index,
  // so 6 fails. XFD is column 24 * 676 + 6 * 26 + 4 = 16,384, the last one, and XFE the next. Row
  // 1,048,577 is one more than a sheet can have.
  const struct {
    const char* what;
    QByteArray bytes;
    SheetError code;
  } cases[] = {
      {"empty", QByteArray(), SheetError::NotWorkbook},
      {"not a zip", QByteArray("PK\x05\x06 nothing else"), SheetError::NotWorkbook},
      {"cut in the middle", good.left(good.size() / 2), SheetError::Corrupt},
      {"end record only", good.right(22), SheetError::NotWorkbook},
      {"no workbook part", Zip(without(QStringLiteral("xl/workbook.xml"))), SheetError::NotWorkbook},
      {"sheet part missing", Zip(without(QStringLiteral("xl/worksheets/sheet2.xml"))), SheetError::Corrupt},
      {"checksum wrong", Zip(badCrc), SheetError::Corrupt},
      {"size too small", Zip(shortSize), SheetError::Corrupt},
      {"size too large", Zip(longSize), SheetError::Corrupt},
      {"stored sizes differ", Zip(storedMismatch), SheetError::Corrupt},
      {"bad XML", Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData><row>")), SheetError::Corrupt},
      {"shared string index past the end",
       Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), R"(<worksheet><sheetData><row><c t="s"><v>6</v></c></row></sheetData></worksheet>)")),
       SheetError::Corrupt},
      {"negative shared string index",
       Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), R"(<worksheet><sheetData><row><c t="s"><v>-1</v></c></row></sheetData></worksheet>)")),
       SheetError::Corrupt},
      {"bad cell reference",
       Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), R"(<worksheet><sheetData><row><c r="1A"><v>1</v></c></row></sheetData></worksheet>)")),
       SheetError::Corrupt},
      {"column past XFD",
       Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), R"(<worksheet><sheetData><row><c r="XFE1"><v>1</v></c></row></sheetData></worksheet>)")),
       SheetError::Corrupt},
      {"row past the last",
       Zip(with(QStringLiteral("xl/worksheets/sheet1.xml"), R"(<worksheet><sheetData><row r="1048577"><c><v>1</v></c></row></sheetData></worksheet>)")),
       SheetError::Corrupt},
  };
  for (const auto& c : cases) {
    SheetBook book;
    const SheetStatus st = SheetBook::LoadXlsx(c.bytes, book);
    // A single code is expected for each case: input without a usable package or workbook part is
    // not a workbook, while a recognisable package with broken content is corrupt.
    EXPECT_EQ(st.code, c.code) << c.what << ": " << st.message.toStdString();
    EXPECT_FALSE(st.message.isEmpty()) << c.what;
  }
}

TEST(SheetXlsx, LimitsBoundWhatIsUnpackedAndStored) {
  SheetLimits small;
  small.maxUnpackedBytes = 1000;  // less than the parts unpack to
  SheetBook book;
  EXPECT_EQ(SheetBook::LoadXlsx(Zip(GoodParts()), book, small).code, SheetError::TooLarge);

  // Two cells far apart span a grid larger than the cell limit.
  std::vector<Part> sparse = GoodParts();
  // The two corners span 1,000,000 rows by 16,384 columns, over 16 billion cells if stored as a
  // full grid. The limit has to be applied to the span, not to the two cells present, and before
  // memory is reserved. Default limits are in force here.
  sparse[5].data = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row>)"
                   R"(<row r="1000000"><c r="XFD1000000"><v>2</v></c></row></sheetData></worksheet>)";
  EXPECT_EQ(SheetBook::LoadXlsx(Zip(sparse), book).code, SheetError::TooLarge);

  // A part that inflates far beyond what it declares stops at the declared size.
  std::vector<Part> bomb = GoodParts();
  // Fifty megabytes of spaces deflate to a small fraction of that, so the size of the package
  // gives no hint of what it unpacks to.
  bomb[5].data = QByteArray(50 * 1024 * 1024, ' ');
  bomb[5].declaredSize = 4096;
  // The result is Corrupt and not TooLarge, because the declared 4096 bytes are within the limits
  // and it is the mismatch that is reported.
  EXPECT_EQ(SheetBook::LoadXlsx(Zip(bomb), book).code, SheetError::Corrupt);

  SheetLimits fewCells;
  // The first sheet alone spans 3 columns by 7 rows, 21 cells, well above 5.
  fewCells.maxCells = 5;
  EXPECT_EQ(SheetBook::LoadXlsx(Zip(GoodParts()), book, fewCells).code, SheetError::TooLarge);
}

}  // namespace
