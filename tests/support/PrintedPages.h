#pragma once
// The text of a PDF that QTextDocument::print set, page by page, as a
// reader sees it: print puts the page's number at the foot of each page
// (and nothing else beside the document's text), so a sentence that a page
// break splits comes back in two pieces with the number between them. Read
// here, each page is its text without that number, and the pages joined are
// the document's text whatever the page breaks are.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace testsupport {

// The text of each page of `pdf` (pdftotext -f N -l N, poppler-utils), in
// order, without the page number at its end. Fails where a tool fails, and
// where a page's last line is not its number (not a PDF print set).
::testing::AssertionResult ReadPrintedPages(const QString& pdf, QStringList* pages);

// The pages of ReadPrintedPages joined, each page break a line break: a
// phrase split by one is found in it.
::testing::AssertionResult ReadPrintedText(const QString& pdf, QString* text);

}  // namespace testsupport
