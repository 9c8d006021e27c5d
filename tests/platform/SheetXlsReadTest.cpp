// Reading .xls files that other programs wrote: shared strings split over
// CONTINUE records with a change of storage, rich and extended strings,
// every kind of cell record, formula results, embedded chart substreams,
// the mini stream and 4096-byte sectors; and damaged files of each kind.

#include "platform/Sheet.h"

#include "XlsCraft.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace xlscraft;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

QString SheetXlsReadQ(const std::string& s) { return QString::fromStdString(s); }

// The shared string table, split into SST and two CONTINUE records:
//  3: "ABCDEF" stored one byte per character, going on in the next record
//     with the option byte switched to UTF-16 for "中文";
//  4: "Rich" with two formatting runs whose bytes straddle a record end;
//  5: "日本" with extended (phonetic) data.
QByteArray SharedStrings() {
  QByteArray sst = U32(7) + U32(7);
  sst += Str16(QStringLiteral("序号"), true);
  sst += Str16(QStringLiteral("功能码"), true);
  sst += Str16(QStringLiteral("Value"), false);
  sst += U16(8) + U8(0) + Chars(QStringLiteral("ABCDEF"), false);
  QByteArray c1 = U8(1) + Chars(QStringLiteral("中文"), true);
  c1 += U16(4) + U8(0x08) + U16(2) + Chars(QStringLiteral("Rich"), false) + U16(0) + U16(1);
  QByteArray c2 = U16(2) + U16(0);
  c2 += U16(2) + U8(0x05) + U32(6) + Chars(QStringLiteral("日本"), true) + QByteArray(6, '\x07');
  c2 += Str16(QStringLiteral("After"), false);
  return Rec(0x00FC, sst) + Rec(0x003C, c1) + Rec(0x003C, c2);
}

QByteArray MainSheet() {
  QByteArray r;
  r += Rec(0x0200, U32(0) + U32(6) + U16(0) + U16(4) + U16(0));  // DIMENSIONS
  for (unsigned c = 0; c < 4; ++c) r += LabelSst(0, c, c);
  r += Rk(1, 0, (12345U << 2) | 2);                               // integer
  r += Rk(1, 1, (1234U << 2) | 3);                                // integer / 100
  r += Rk(1, 2, 0x3FE00000U);                                      // the double 0.5
  r += Rec(0x0204, U16(1) + U16(3) + U16(0) + Str16(QStringLiteral("标签"), true));  // LABEL
  r += Rec(0x00BD, U16(2) + U16(0) + U16(0) + U32((1 << 2) | 2) + U16(0) + U32((2 << 2) | 2) + U16(0) + U32((3 << 2) | 2) + U16(2));
  r += Number(2, 3, 3.25);
  r += Rec(0x0205, U16(3) + U16(0) + U16(0) + U8(1) + U8(0));      // TRUE
  r += Rec(0x0205, U16(3) + U16(1) + U16(0) + U8(0x07) + U8(1));   // #DIV/0!
  r += Rec(0x0006, U16(3) + U16(2) + U16(0) + F64(7.5) + U16(0) + U32(0) + U16(0));
  r += Rec(0x0006, U16(3) + U16(3) + U16(0) + U8(0) + U8(0) + U32(0) + U16(0xFFFF) + U16(0) + U32(0) + U16(0));
  r += Rec(0x0207, Str16(QStringLiteral("公式"), true));          // its text
  r += LabelSst(4, 0, 4);
  r += LabelSst(4, 1, 5);
  r += LabelSst(4, 2, 6);
  r += Rec(0x0006, U16(4) + U16(3) + U16(0) + U8(1) + U8(0) + U8(1) + U8(0) + U16(0) + U16(0xFFFF) + U16(0) + U32(0) + U16(0));
  r += Bof(0x0020) + LabelSst(9, 9, 0) + Eof();                    // an embedded chart
  r += Number(5, 0, 45000, 1);                                     // a date
  r += Number(5, 1, 3e6, 1);                                       // no date can be this
  r += Number(5, 2, 45000, 0);
  r += Number(5, 3, 1);
  r += LabelSst(5, 3, 6);                                          // the later record wins
  return r;
}

const std::vector<QStringList> kMainRows = {
    {QStringLiteral("序号"), QStringLiteral("功能码"), QStringLiteral("Value"), QStringLiteral("ABCDEF中文")},
    {QStringLiteral("12345"), QStringLiteral("12.34"), QStringLiteral("0.5"), QStringLiteral("标签")},
    {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3.25")},
    {QStringLiteral("1"), QString(), QStringLiteral("7.5"), QStringLiteral("公式")},
    {QStringLiteral("Rich"), QStringLiteral("日本"), QStringLiteral("After"), QStringLiteral("1")},
    {QStringLiteral("2023-03-15"), QStringLiteral("3000000"), QStringLiteral("45000"), QStringLiteral("After")},
};

QByteArray MainStream(const QByteArray& padding = {}) {
  return Workbook(SharedStrings() + padding,
                  {{QStringLiteral("参数表"), MainSheet()},
                   {QStringLiteral("Chart1"), QByteArray(), 2, 0x0020},
                   {QStringLiteral("Empty"), QByteArray()}},
                  {Xf(0), Xf(14)});
}

SheetStatus LoadBytes(const TempDir& dir, const QByteArray& bytes, SheetBook& book) {
  const std::string path = dir.file("in.xls");
  if (!WriteFileBytes(path, bytes.toStdString())) return SheetStatus::Fail(SheetError::CannotWrite, QStringLiteral("test setup"));
  return SheetBook::Load(SheetXlsReadQ(path), book);
}

TEST(SheetXlsRead, RecordsOfOtherWritersInEveryContainerLayout) {
  TempDir dir;
  // An unknown record long enough to move the stream out of the mini stream.
  const QByteArray padding = Rec(0x0123, QByteArray(5000, 'p'));
  const struct {
    const char* what;
    QByteArray file;
  } cases[] = {
      {"mini stream, 512-byte sectors", Compound({{QStringLiteral("Workbook"), MainStream()}}, 3)},
      {"mini stream, 4096-byte sectors", Compound({{QStringLiteral("Workbook"), MainStream()}}, 4)},
      {"regular sectors, 512 bytes", Compound({{QStringLiteral("Workbook"), MainStream(padding)}}, 3)},
      {"regular sectors, 4096 bytes", Compound({{QStringLiteral("Workbook"), MainStream(padding)}}, 4)},
      {"beside other streams", Compound({{QStringLiteral("\x05SummaryInformation"), QByteArray(200, 's')},
                                         {QStringLiteral("WORKBOOK"), MainStream()},
                                         {QStringLiteral("Other"), QByteArray(9000, 'o')}})},
  };
  for (const auto& c : cases) {
    SheetBook book;
    const SheetStatus st = LoadBytes(dir, c.file, book);
    ASSERT_TRUE(st) << c.what << ": " << st.message.toStdString();
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("参数表"), QStringLiteral("Empty")})) << c.what;
    SheetTable t;
    ASSERT_TRUE(book.Table(QStringLiteral("参数表$"), t)) << c.what;
    EXPECT_EQ(t.rows, kMainRows) << c.what;
  }
}

TEST(SheetXlsRead, DamagedRecordsAreRefused) {
  TempDir dir;
  auto book1 = [](const QByteArray& globals, const QByteArray& sheet) {
    return Compound({{QStringLiteral("Workbook"), Workbook(globals, {{QStringLiteral("S"), sheet}}, {Xf(0)})}});
  };
  const QByteArray oneString = Rec(0x00FC, U32(1) + U32(1) + Str16(QStringLiteral("x"), false));

  QByteArray farSheet = Workbook(oneString, {{QStringLiteral("S"), LabelSst(0, 0, 0)}}, {Xf(0)});
  {
    const qsizetype at = farSheet.indexOf(QByteArray("\x85\x00", 2)) + 4;
    farSheet.replace(at, 4, U32(0x7FFFFFF0));
  }
  QByteArray loop = Compound({{QStringLiteral("Workbook"), MainStream(Rec(0x0123, QByteArray(5000, 'p')))}});
  {
    const qsizetype fatStart = static_cast<unsigned char>(loop[76]) | (static_cast<unsigned char>(loop[77]) << 8);
    loop.replace(512 * (1 + fatStart) + 4 * 3, 4, U32(1));  // sector 3 goes back to sector 1
  }

  const struct {
    const char* what;
    QByteArray file;
    SheetError code;
  } cases[] = {
      {"missing shared string", book1(oneString, LabelSst(0, 0, 5)), SheetError::Corrupt},
      {"shared string count beyond the table", book1(Rec(0x00FC, U32(1000) + U32(1000) + Str16(QStringLiteral("x"), false)), {}),
       SheetError::Corrupt},
      {"shared string cut short", book1(Rec(0x00FC, U32(1) + U32(1) + U16(50) + U8(0) + "abc"), {}), SheetError::Corrupt},
      {"half a UTF-16 character", book1(Rec(0x00FC, U32(1) + U32(1) + U16(2) + U8(1) + "abc"), {}), SheetError::Corrupt},
      {"number cells with a wrong last column",
       book1({}, Rec(0x00BD, U16(0) + U16(0) + U16(0) + U32(2) + U16(0) + U32(6) + U16(7))), SheetError::Corrupt},
      {"short number record", book1({}, Rec(0x0203, U16(0) + U16(0) + U16(0) + U32(0))), SheetError::Corrupt},
      {"short text record", book1({}, Rec(0x00FD, U16(0) + U16(0))), SheetError::Corrupt},
      {"text cell longer than its record", book1({}, Rec(0x0204, U16(0) + U16(0) + U16(0) + U16(40) + U8(0) + "ab")),
       SheetError::Corrupt},
      {"column beyond IV", book1({}, Number(0, 300, 1)), SheetError::Corrupt},
      {"record running past the stream", book1({}, U16(0x0203) + U16(0x0100)), SheetError::Corrupt},
      {"record longer than 8224 bytes", book1({}, U16(0x1234) + U16(9000) + QByteArray(9000, 'x')), SheetError::Corrupt},
      {"sheet outside the stream", Compound({{QStringLiteral("Workbook"), farSheet}}), SheetError::Corrupt},
      {"sector chain in a loop", loop, SheetError::Corrupt},
      {"encrypted", book1(Rec(0x002F, U16(0) + QByteArray(4, '\0')), {}), SheetError::Protected},
      {"Excel 95 workbook", Compound({{QStringLiteral("Book"), Bof(0x0005, 0x0500) + Eof()}}), SheetError::NotWorkbook},
      {"BIFF5 record in a Workbook stream", Compound({{QStringLiteral("Workbook"), Bof(0x0005, 0x0500) + Eof()}}),
       SheetError::NotWorkbook},
      {"no workbook stream", Compound({{QStringLiteral("Other"), QByteArray(100, 'x')}}), SheetError::NotWorkbook},
  };
  for (const auto& c : cases) {
    SheetBook book;
    const SheetStatus st = LoadBytes(dir, c.file, book);
    EXPECT_EQ(st.code, c.code) << c.what << ": " << st.message.toStdString();
    EXPECT_FALSE(st.message.isEmpty()) << c.what;
  }
  // The longest text is read.
  SheetBook book;
  const SheetStatus st =
      LoadBytes(dir, book1({}, Rec(0x0204, U16(0) + U16(0) + U16(0) + Str16(QString(kXlsMaxTextLength, u'x'), false))), book);
  ASSERT_TRUE(st) << st.message.toStdString();
  EXPECT_EQ(book.sheets()[0].rows[0][0], QString(kXlsMaxTextLength, u'x'));
}

// A text with a lone UTF-16 surrogate would make the whole file unreadable
// for freexl; it is read with U+FFFD in its place.
TEST(SheetXlsRead, LoneSurrogatesAreMended) {
  TempDir dir;
  const QByteArray text = U16(3) + U8(1) + U16('a') + U16(0xD800) + U16('b');
  const QByteArray file = Compound({{QStringLiteral("Workbook"),
                                     Workbook({}, {{QStringLiteral("S"), Rec(0x0204, U16(0) + U16(0) + U16(0) + text) + Number(0, 1, 2)}},
                                              {Xf(0)})}});
  SheetBook book;
  const SheetStatus st = LoadBytes(dir, file, book);
  ASSERT_TRUE(st) << st.message.toStdString();
  EXPECT_EQ(book.sheets()[0].rows[0], (QStringList{QStringLiteral("a\uFFFDb"), QStringLiteral("2")}));
}

// A workbook whose shared strings are `first` and then `text`, the text
// starting near the end of the SST record (50 characters there) and going
// on in CONTINUE records; A1 shows the text, A2 `first`.
QByteArray LongTextBook(const QString& first, const QString& text) {
  QByteArray sst = U32(2) + U32(2) + Str16(first, true);
  const QByteArray chars = Chars(text, true);
  sst += U16(static_cast<unsigned>(text.size())) + U8(1) + chars.left(100);
  QByteArray rest = chars.mid(100);
  QByteArray records = Rec(0x00FC, sst);
  while (!rest.isEmpty()) {
    const QByteArray part = rest.left(8222);
    rest.remove(0, part.size());
    records += Rec(0x003C, U8(1) + part);
  }
  return Compound({{QStringLiteral("Workbook"),
                    Workbook(records, {{QStringLiteral("S"), LabelSst(0, 0, 1) + LabelSst(1, 0, 0)}}, {Xf(0)})}});
}

// Texts up to Excel's own limit span up to five records; they are read
// whole, also where freexl could not read them from the plain copy.
TEST(SheetXlsRead, LongTextAcrossSeveralRecords) {
  TempDir dir;
  for (int length : {kXlsMaxTextLength, kXlsMaxTextLength + 1, 20000, kXlsMaxReadTextLength}) {
    SCOPED_TRACE(length);
    QString text(length, u'长');
    text[length - 1] = u'x';
    SheetBook book;
    const SheetStatus st = LoadBytes(dir, LongTextBook(QStringLiteral("pad"), text), book);
    ASSERT_TRUE(st) << st.message.toStdString();
    EXPECT_EQ(book.sheets()[0].rows, (std::vector<QStringList>{{text}, {QStringLiteral("pad")}}));
  }
  // A short text that reads like the stand-in of a long one stays itself.
  const QString text(kXlsMaxReadTextLength, u'q');
  for (const QString& first : {QStringLiteral("\uE000long text 0\uE000"), QStringLiteral("\uE000long text 1\uE000")}) {
    SheetBook book;
    const SheetStatus st = LoadBytes(dir, LongTextBook(first, text), book);
    ASSERT_TRUE(st) << st.message.toStdString();
    EXPECT_EQ(book.sheets()[0].rows, (std::vector<QStringList>{{text}, {first}}));
  }
  // One character more is refused whole.
  SheetBook book;
  const SheetStatus st = LoadBytes(dir, LongTextBook(QStringLiteral("pad"), QString(kXlsMaxReadTextLength + 1, u'x')), book);
  EXPECT_EQ(st.code, SheetError::TooLarge) << st.message.toStdString();
  EXPECT_TRUE(book.sheets().empty());
}

}  // namespace
