// The reader of printed pages on a document that QTextDocument::print sets
// over several pages, one paragraph of numbered words: the page breaks fall
// inside it. Each page comes back without the number print puts at its
// foot, the words on either side of a break are found together in the
// joined text, and the joined text is the document's, no page number in it.
#include "support/PrintedPages.h"
#include "support/TempDir.h"

#include <QFont>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// "w001 w002 ... w<count>", no word a page's number.
QString NumberedWords(int count) {
  QStringList words;
  for (int i = 1; i <= count; ++i) words.append(QStringLiteral("w%1").arg(i, 3, 10, QChar(u'0')));
  return words.join(u' ');
}

QString Words(const QString& text) { return text.simplified(); }

TEST(PrintedPages, ReadsEachPageWithoutItsNumberAndFindsAPhraseAcrossABreak) {
  const testsupport::TempDir dir;
  const QString pdf = QString::fromStdString(dir.file("pages.pdf"));
  const QString text = NumberedWords(400);
  {
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(10);
    doc.setDefaultFont(font);
    doc.setPlainText(text);
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A6));
    doc.print(&writer);
  }

  QStringList pages;
  ASSERT_TRUE(testsupport::ReadPrintedPages(pdf, &pages));
  ASSERT_GE(pages.size(), 2);
  QString joined;
  ASSERT_TRUE(testsupport::ReadPrintedText(pdf, &joined));
  for (int i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const QStringList words = Words(pages[i]).split(u' ');
    // Each page holds words only, the one paragraph's words in order.
    EXPECT_TRUE(text.contains(Words(pages[i]))) << pages[i].toStdString();
    if (i + 1 == pages.size()) continue;
    // The paragraph goes on over the break: the phrase of the page's last
    // word and the next page's first is the text's, and found joined.
    const QString phrase = words.last() + u' ' + Words(pages[i + 1]).section(u' ', 0, 0);
    EXPECT_TRUE(text.contains(phrase)) << phrase.toStdString();
    EXPECT_TRUE(Words(joined).contains(phrase)) << phrase.toStdString();
  }
  EXPECT_EQ(Words(joined).toStdString(), text.toStdString());
}

// A PDF whose pages carry no number at their foot is not one print set:
// the read fails rather than take a line of text for the number.
TEST(PrintedPages, FailsOnAPageWithoutItsNumber) {
  const testsupport::TempDir dir;
  const QString pdf = QString::fromStdString(dir.file("plain.pdf"));
  {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans")));
    doc.setPlainText(QStringLiteral("w001 w002 w003"));
    // A document given a page size is printed as it is laid out: no
    // page numbers.
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A6));
    doc.setPageSize(QSizeF(writer.width(), writer.height()));
    doc.print(&writer);
  }
  QStringList pages;
  EXPECT_FALSE(testsupport::ReadPrintedPages(pdf, &pages));
}

}  // namespace
