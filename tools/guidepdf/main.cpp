// guidepdf: sets a user guide written in Markdown as a PDF.
//
//   guidepdf IN.md OUT.pdf
//
// The first line ("# Title") is the document's title. Latin text is set in
// DejaVu Sans, Chinese in Noto Sans CJK SC; the PDF embeds the glyphs it
// uses, so it reads the same wherever it is opened, and its text layer gives
// the characters the page shows (TextLayer.h). OUT.pdf is replaced only by a
// whole document.
#include "TextLayer.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

namespace {

int Fail(const QString& what) {
  std::fprintf(stderr, "guidepdf: %s\n", qPrintable(what));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) return Fail(QStringLiteral("usage: guidepdf IN.md OUT.pdf"));

  QFile in(args[1]);
  if (!in.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + args[1]);
  const QString text = QString::fromUtf8(in.readAll());
  const QString firstLine = text.section(u'\n', 0, 0);
  if (!firstLine.startsWith(QLatin1String("# ")))
    return Fail(args[1] + QStringLiteral(" does not start with \"# Title\""));

  // A face that is missing would leave its characters as empty boxes.
  const QStringList families = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
  for (const QString& family : families) {
    if (!QFontDatabase::hasFamily(family))
      return Fail(QStringLiteral("the font \"") + family + QStringLiteral("\" is not installed"));
  }
  QFont font;
  font.setFamilies(families);
  font.setPointSizeF(10.5);

  QTextDocument doc;
  doc.setDefaultFont(font);
  doc.setMarkdown(text);

  QBuffer pdfData;
  pdfData.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&pdfData);
    pdf.setTitle(firstLine.mid(2).trimmed());
    pdf.setCreator(QStringLiteral("Velmora"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    doc.print(&pdf);
  }
  // The faces the text is set in: each family upright and slanted, regular
  // and bold (headings and strong text).
  QList<QRawFont> faces;
  for (const QString& family : families) {
    for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
      for (const bool italic : {false, true}) {
        QFont face(family);
        face.setWeight(weight);
        face.setItalic(italic);
        faces.append(QRawFont::fromFont(face));
      }
    }
  }
  QByteArray bytes = pdfData.data();
  const QString mendFailure = guidepdf::MendRadicals(bytes, faces, text);
  if (!mendFailure.isEmpty()) return Fail(args[2] + QStringLiteral(": ") + mendFailure);

  QSaveFile out(args[2]);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    return Fail(QStringLiteral("cannot write ") + args[2]);
  return 0;
}
