// The fonts the tests draw with are the named faces, whatever else the
// machine has installed: the font database holds the families of the files
// scripts/setup installs and no other (a face another package installs,
// such as Noto Sans Mono, DejaVu Sans Condensed or a URW face, is not
// there), every generic family and every face the database lacks is drawn
// in a named face, and so is what a face lacks (symbols, Chinese
// characters).
#include "support/PictureFaces.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace {

// The faces each glyph of `text` is drawn in, as "family style", one each.
std::set<std::string> FacesDrawing(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::set<std::string> faces;
  for (const QGlyphRun& run : layout.glyphRuns())
    faces.insert((run.rawFont().familyName() + QLatin1Char(' ') + run.rawFont().styleName()).toStdString());
  return faces;
}

TEST(NamedFaces, AreTheFontDatabasesFamiliesOnly) {
  std::map<std::string, std::set<std::string>> named;
  for (const testsupport::NamedFamily& f : testsupport::NamedFamilies())
    named[f.family] = std::set<std::string>(f.styles.begin(), f.styles.end());
  std::map<std::string, std::set<std::string>> found;
  for (const QString& family : QFontDatabase::families()) {
    // Qt's own names of the generic families, which stand for named faces
    // (below).
    if (family == QLatin1String("Sans Serif") || family == QLatin1String("Serif") ||
        family == QLatin1String("Monospace"))
      continue;
    std::set<std::string>& styles = found[family.toStdString()];
    for (const QString& style : QFontDatabase::styles(family)) styles.insert(style.toStdString());
  }
  EXPECT_EQ(found, named);
  EXPECT_EQ(testsupport::MissingFaces(), "");
}

struct Drawn {
  const char* family;  // what is asked for; "" the application's default, "fixed" the system's fixed font
  const char* text;
  std::set<std::string> faces;
};

void PrintTo(const Drawn& d, std::ostream* os) { *os << '"' << d.family << "\" " << d.text; }

class GenericFamilies : public testing::TestWithParam<Drawn> {};

TEST_P(GenericFamilies, AreDrawnInNamedFaces) {
  const Drawn& d = GetParam();
  QFont font;
  if (std::string(d.family) == "fixed")
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  else if (std::string(d.family).empty())
    font = QApplication::font();
  else
    font = QFont(QString::fromUtf8(d.family));
  EXPECT_EQ(FacesDrawing(font, QString::fromUtf8(d.text)), d.faces);
}

const std::string kSans = "DejaVu Sans Book";
const std::string kMono = "DejaVu Sans Mono Book";
const std::string kSerif = "DejaVu Serif Book";
const std::string kHan = "Noto Sans CJK JP Regular";
const std::string kLiberation = "Liberation Sans Regular";

INSTANTIATE_TEST_SUITE_P(
    Each, GenericFamilies,
    testing::Values(
        // The faces Qt's platform gives (the widgets' default, the PLC
        // editor's fixed font) and the generic families by their names.
        Drawn{"", "Ag0", {kSans}}, Drawn{"", "工程（DI1）", {kSans, kHan}}, Drawn{"fixed", "Ag0", {kMono}},
        Drawn{"fixed", "监控", {kHan}}, Drawn{"fixed", "℃", {kSans}}, Drawn{"sans-serif", "Ag", {kSans}},
        Drawn{"Sans Serif", "Ag", {kSans}}, Drawn{"sans", "Ag", {kSans}}, Drawn{"system-ui", "Ag", {kSans}},
        Drawn{"sans-serif", "将没", {kHan}}, Drawn{"monospace", "Ag", {kMono}}, Drawn{"mono", "Ag", {kMono}},
        Drawn{"Monospace", "A将", {kMono, kHan}}, Drawn{"monospace", "※", {kSans}}, Drawn{"serif", "Ag", {kSerif}},
        Drawn{"serif", "★", {kSans}}, Drawn{"serif", "将", {kHan}},
        // The faces Liberation stands in for.
        Drawn{"Arial", "Ag", {kLiberation}}, Drawn{"Arial", "Ag★", {kLiberation, kSans}},
        Drawn{"Helvetica", "Ag", {kLiberation}}, Drawn{"Courier New", "Ag", {"Liberation Mono Regular"}},
        Drawn{"Times New Roman", "Ag", {"Liberation Serif Regular"}},
        // A face the database lacks, and faces that other packages install
        // (fonts-noto-mono, fonts-dejavu-extra, fonts-urw-base35,
        // fonts-droid-fallback): the named faces of their kind.
        Drawn{"SimSun", "Ag工程", {kSans, kHan}}, Drawn{"Noto Sans Mono", "Ag", {kMono}},
        Drawn{"DejaVu Sans Condensed", "Ag", {kSans}}, Drawn{"DejaVu Math TeX Gyre", "Ag", {kSans}},
        Drawn{"Nimbus Sans", "Ag", {kSans}}, Drawn{"Nimbus Mono PS", "Ag", {kMono}},
        Drawn{"Nimbus Roman", "Ag", {kSans}}, Drawn{"Droid Sans Fallback", "工程", {kHan}}));

}  // namespace
