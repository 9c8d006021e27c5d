// guidepdf: sets a user guide written in Markdown as a PDF.
//
//   guidepdf IN.md OUT.pdf
//
// The first line ("# Title") is the document's title. Latin text is set in
// DejaVu Sans, code in DejaVu Sans Mono, Chinese in Noto Sans CJK SC, from
// the font files that fonts.conf names alone, whatever fonts and font
// settings the machine or the user has: so the guide comes out the same
// (the same text on each page, the same faces) on every machine. The PDF
// embeds the glyphs it uses, so it reads the same wherever it is opened, and
// its text layer gives the characters the page shows (TextLayer.h). OUT.pdf
// is replaced only by a whole document.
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int Fail(const QString& what) {
  std::fprintf(stderr, "guidepdf: %s\n", qPrintable(what));
  return 1;
}

struct Face {
  const char* family;
  const char* style;
  const char* package;  // the Debian package that installs it
};

// Every face the guide is set in: each family upright, regular and bold
// (headings and strong text). A slant is made from the upright outlines.
const Face kFaces[] = {
    {"DejaVu Sans", "Book", "fonts-dejavu-core"},      {"DejaVu Sans", "Bold", "fonts-dejavu-core"},
    {"DejaVu Sans Mono", "Book", "fonts-dejavu-core"}, {"DejaVu Sans Mono", "Bold", "fonts-dejavu-core"},
    {"Noto Sans CJK SC", "Regular", "fonts-noto-cjk"}, {"Noto Sans CJK SC", "Bold", "fonts-noto-cjk"},
};

// The families of the text and of code; Chinese characters in either come
// from the Chinese face.
const QStringList kTextFamilies = {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
const QStringList kCodeFamilies = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans CJK SC")};

// Qt's Markdown reader sets code in the platform's fixed-width font, which
// is a generic family: each run of it is set in the code families instead.
void NameTheCodeFaces(QTextDocument& doc) {
  const QStringList fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).families();
  struct Run {
    int from, to;
    QTextCharFormat format;
  };
  std::vector<Run> runs;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      QTextCharFormat format = it.fragment().charFormat();
      if (!format.fontFixedPitch() && format.fontFamilies().toStringList() != fixed) continue;
      format.clearProperty(QTextFormat::FontFamily);
      format.setFontFamilies(kCodeFamilies);
      format.setFontFixedPitch(true);
      runs.push_back({it.fragment().position(), it.fragment().position() + it.fragment().length(), format});
    }
  }
  for (const Run& run : runs) {
    QTextCursor cursor(&doc);
    cursor.setPosition(run.from);
    cursor.setPosition(run.to, QTextCursor::KeepAnchor);
    cursor.setCharFormat(run.format);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The font database: fonts.conf alone, before Qt reads any, whatever the
  // environment names.
  setenv("FONTCONFIG_FILE", GUIDEPDF_FONTS_CONF, 1);
  unsetenv("FONTCONFIG_PATH");
  unsetenv("FONTCONFIG_SYSROOT");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) return Fail(QStringLiteral("usage: guidepdf IN.md OUT.pdf"));

  QFile in(args[1]);
  if (!in.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read ") + args[1]);
  const QString text = QString::fromUtf8(in.readAll());
  const QString firstLine = text.section(u'\n', 0, 0);
  if (!firstLine.startsWith(QLatin1String("# ")))
    return Fail(args[1] + QStringLiteral(" does not start with \"# Title\""));

  // A face that is missing would leave its characters as empty boxes, or
  // set them in another.
  for (const Face& face : kFaces) {
    const QString family = QString::fromLatin1(face.family);
    if (!QFontDatabase::styles(family).contains(QString::fromLatin1(face.style)))
      return Fail(QStringLiteral("the font \"%1 %2\" is missing (the package %3 installs it)")
                      .arg(family, QString::fromLatin1(face.style), QString::fromLatin1(face.package)));
  }
  QFont font;
  font.setFamilies(kTextFamilies);
  font.setPointSizeF(10.5);

  QTextDocument doc;
  doc.setDefaultFont(font);
  doc.setMarkdown(text);
  NameTheCodeFaces(doc);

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
  // and bold.
  QList<QRawFont> faces;
  for (const QString& family : {kTextFamilies[0], kCodeFamilies[0], kTextFamilies[1]}) {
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
