// The guide maker's mending of a PDF's ToUnicode maps, on a small PDF in
// the form Qt's writer leaves: each map form (single codes, a run of codes
// given by its first character, a run given entry by entry) has its
// radicals read as the ideographs the face draws with the same glyph, the
// cross-reference table still finds every object, and PDFs that need no
// mending, or cannot be mended, are left as they are.
#include "guidepdf/TextLayer.h"

#include <QFont>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A PDF of numbered objects (1..n) with its cross-reference table.
QByteArray MakePdf(const std::vector<QByteArray>& objects) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
  for (const qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<<\n/Size " + QByteArray::number(qulonglong(objects.size() + 1)) +
         " \n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + " \n%%EOF\n";
  return pdf;
}

QByteArray CMapStream(const QByteArray& blocks) {
  const QByteArray cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\n"
      "endcodespacerange\n" +
      blocks + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream";
}

QByteArray FontObject(const QString& baseFont, int toUnicode) {
  return "<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + baseFont.toLatin1() + "\n/Encoding /Identity-H\n/ToUnicode " +
         QByteArray::number(toUnicode) + " 0 R>>";
}

// Every object the table names starts where it says, the end of the file
// names the table, and each stream is as long as its /Length.
void ExpectSoundStructure(const QByteArray& pdf, int objects) {
  const QRegularExpressionMatch tail =
      QRegularExpression(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$")).match(QString::fromLatin1(pdf));
  ASSERT_TRUE(tail.hasMatch());
  const qsizetype xref = tail.captured(1).toLongLong();
  ASSERT_TRUE(pdf.mid(xref).startsWith("xref\n0 " + QByteArray::number(objects + 1) + "\n"));
  const qsizetype entries = pdf.indexOf('\n', xref + 5) + 1;
  for (int n = 1; n <= objects; ++n) {
    const qsizetype at = pdf.mid(entries + 20 * n, 10).toLongLong();
    EXPECT_TRUE(pdf.mid(at).startsWith(QByteArray::number(n) + " 0 obj\n")) << "object " << n;
  }
  const QRegularExpression stream(QStringLiteral("/Length (\\d+) >>\\nstream\\n"));
  const QString text = QString::fromLatin1(pdf);
  for (auto it = stream.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    EXPECT_EQ(text.mid(m.capturedEnd() + m.captured(1).toLongLong(), 10), QStringLiteral("\nendstream"));
  }
}

class TextLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    face = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    ASSERT_TRUE(face.isValid());
    name = guidepdf::PostScriptName(face);
    ASSERT_FALSE(name.isEmpty());
    ASSERT_FALSE(name.contains(u' '));
  }
  QRawFont face;
  QString name;
};

}  // namespace

TEST_F(TextLayerTest, EveryMapFormReadsTheFacesRadicalsAsItsIdeographs) {
  // 1 ⼯ alone; 2-3 a run from ⼾ (⼾ ⼿); 4-6 a run entry by entry (A ⻚ ⼈),
  // ⼈ being a radical the source text holds; 7 a glyph of two characters.
  const QByteArray blocks =
      "2 beginbfchar\n<0001> <2F2F>\n<0007> <00660069>\nendbfchar\n"
      "2 beginbfrange\n<0002> <0003> <2F3E>\n<0004> <0006> [<0041> <2EDA> <2F08>]\nendbfrange";
  // Another font before the map, so that the map's new length moves it.
  QByteArray pdf = MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", FontObject(name, 3), CMapStream(blocks),
                            "<< /Type /Font /Subtype /Type0 /BaseFont /Other /ToUnicode 5 0 R >>",
                            CMapStream("1 beginbfchar\n<0001> <0041>\nendbfchar"), "<< /Type /Pages /Kids [] >>"});
  const QString source = QString::fromUtf8("工程 户 手 页 ⼈");
  ASSERT_EQ(guidepdf::MendRadicals(pdf, {face}, source), QString());

  ExpectSoundStructure(pdf, 6);
  const QByteArray mapAt = "3 0 obj\n";
  const QByteArray map = pdf.mid(pdf.indexOf(mapAt), pdf.indexOf("endobj", pdf.indexOf(mapAt)) - pdf.indexOf(mapAt));
  for (const char* entry : {"<0001> <5DE5>", "<0002> <6237>", "<0003> <624B>", "<0004> <0041>", "<0005> <9875>",
                            "<0006> <2F08>", "<0007> <00660069>"}) {
    EXPECT_TRUE(map.contains(entry)) << entry << "\n" << map.toStdString();
  }
  EXPECT_FALSE(map.contains("<2F2F>"));
  EXPECT_FALSE(map.contains("<2F3E>"));
  EXPECT_FALSE(map.contains("<2EDA>"));
  EXPECT_TRUE(map.contains("begincmap") && map.contains("endcmap"));
  // The other font's map is left as it was.
  EXPECT_TRUE(pdf.contains("1 beginbfchar\n<0001> <0041>\nendbfchar"));
}

TEST_F(TextLayerTest, APdfWithoutRadicalsIsLeftByteForByte) {
  const QByteArray before =
      MakePdf({"<< /Type /Catalog >>", FontObject(name, 3), CMapStream("1 beginbfchar\n<0001> <5DE5>\nendbfchar")});
  QByteArray pdf = before;
  EXPECT_EQ(guidepdf::MendRadicals(pdf, {face}, QString()), QString());
  EXPECT_EQ(pdf, before);
}

TEST_F(TextLayerTest, WhatCannotBeMendedIsNamedAndLeft) {
  const QByteArray radical = CMapStream("1 beginbfchar\n<0001> <2F2F>\nendbfchar");
  struct Case {
    const char* what;
    QByteArray pdf;
    const char* says;
  };
  const Case cases[] = {
      {"a face the document was not set in", MakePdf({"<< /Type /Catalog >>", FontObject("NotAFace", 3), radical}),
       "NotAFace"},
      {"a map that is not a plain stream", MakePdf({"<< /Type /Catalog >>", FontObject(name, 3), "[1 2 3]"}),
       "not a plain stream"},
      {"a file without its table", QByteArray("%PDF-1.4\n1 0 obj\n<< >>\nendobj\n"), "startxref"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray pdf = c.pdf;
    const QString failure = guidepdf::MendRadicals(pdf, {face}, QString());
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.says))) << failure.toStdString();
    EXPECT_EQ(pdf, c.pdf);
  }
}
