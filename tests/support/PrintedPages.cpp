/*
 * Reads a printed PDF back as text by running the poppler tools: pdfinfo gives the page count,
 * then pdftotext runs once for each page. Each page must end in its own number, which is checked
 * and cut off before the text is kept.
 */
#include "support/PrintedPages.h"

#include "support/ToolRun.h"

#include <QRegularExpression>

#include <chrono>

namespace testsupport {

using namespace std::chrono_literals;

::testing::AssertionResult ReadPrintedPages(const QString& pdf, QStringList* pages) {
  // Cleared first so that a reused list holds this PDF's pages alone. On a failure midway it keeps
  // the pages read up to then.
  pages->clear();
  QString pdfinfo, pdftotext;
  if (auto found = FindTool("pdfinfo", "poppler-utils", &pdfinfo); !found) return found;
  if (auto found = FindTool("pdftotext", "poppler-utils", &pdftotext); !found) return found;

  const ToolRun info = RunTool(pdfinfo, {pdf}, 1min);
  if (!info.finished || info.exitCode != 0)
    return ::testing::AssertionFailure() << "pdfinfo " << pdf.toStdString() << ": " << info.error.toStdString();
  // With MultilineOption, ^ and $ match at each line, so the count is found among pdfinfo's other
  // lines: "Pages:   3" captures 3.
  const QRegularExpressionMatch count =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption).match(info.output);
  if (!count.hasMatch())
    return ::testing::AssertionFailure() << "pdfinfo gives no page count:\n" << info.output.toStdString();

  const int n = count.captured(1).toInt();
  for (int page = 1; page <= n; ++page) {
    const QString number = QString::number(page);
    const ToolRun text = RunTool(pdftotext,
                                 {QStringLiteral("-f"), number, QStringLiteral("-l"), number, QStringLiteral("-enc"),
                                  QStringLiteral("UTF-8"), pdf, QStringLiteral("-")},
                                 1min);
    if (!text.finished || text.exitCode != 0)
      return ::testing::AssertionFailure() << "pdftotext, page " << page << ": " << text.error.toStdString();
    // The page ends in a form feed; its last line of text is its number.
    QStringList lines = text.output.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().remove(u'\f').isEmpty()) lines.removeLast();
    // For page 2, "w001\n\n2\n\f" splits into "w001", "", "2" and a form feed. The form feed is
    // dropped above as blank, and "2" matches here.
    if (lines.isEmpty() || lines.last().trimmed() != number)
      return ::testing::AssertionFailure()
             << "page " << page << " of " << pdf.toStdString() << " does not end in its number:\n"
             << text.output.toStdString();
    lines.removeLast();
    // Blank lines above the number stay in the page: the example gives "w001\n".
    pages->append(lines.join(u'\n'));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult ReadPrintedText(const QString& pdf, QString* text) {
  // The text is set even when the read fails, from the pages read before the failure, so check the
  // result first.
  QStringList pages;
  ::testing::AssertionResult read = ReadPrintedPages(pdf, &pages);
  *text = pages.join(u'\n');
  return read;
}

}  // namespace testsupport
