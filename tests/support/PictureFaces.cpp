/*
 * Checks that the fonts the tests draw with are present before a test draws. A fixed table lists
 * families, styles and packages; MissingFaces() compares it with QFontDatabase and returns the
 * gaps as text. CheckNamedFacesFirst() registers a Google Test environment that turns a non-empty
 * answer into a fatal failure, so it has to be called before RUN_ALL_TESTS().
 */
#include "support/PictureFaces.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

namespace {

// Names must be spelled exactly as the font database reports them, since they are compared as
// case-sensitive text. PictureFacesTest.cpp compares this table with the database in both
// directions, so a font added on either side alone fails there.
const NamedFamily kFamilies[] = {
    {"DejaVu Sans", {"Book", "Bold"}, "fonts-dejavu-core"},
    {"DejaVu Sans Mono", {"Book", "Bold"}, "fonts-dejavu-core"},
    {"DejaVu Serif", {"Book", "Bold"}, "fonts-dejavu-core"},
    {"Liberation Sans", {"Regular", "Bold", "Italic", "Bold Italic"}, "fonts-liberation"},
    {"Liberation Sans Narrow", {"Regular", "Bold", "Italic", "Bold Italic"}, "fonts-liberation"},
    {"Liberation Serif", {"Regular", "Bold", "Italic", "Bold Italic"}, "fonts-liberation"},
    {"Liberation Mono", {"Regular", "Bold", "Italic", "Bold Italic"}, "fonts-liberation"},
    {"Noto Sans CJK SC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans CJK TC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans CJK HK", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans CJK JP", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans CJK KR", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans Mono CJK SC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans Mono CJK TC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans Mono CJK HK", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans Mono CJK JP", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Sans Mono CJK KR", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Serif CJK SC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Serif CJK TC", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Serif CJK HK", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Serif CJK JP", {"Regular", "Bold"}, "fonts-noto-cjk"},
    {"Noto Serif CJK KR", {"Regular", "Bold"}, "fonts-noto-cjk"},
};

class NamedFacesCheck : public testing::Environment {
 public:
  void SetUp() override {
    // Asked for here and not at registration, because the lookup needs the application object.
    const std::string missing = MissingFaces();
    if (!missing.empty())
      GTEST_FAIL() << "the tests draw in faces this machine lacks (scripts/setup installs them):\n" << missing;
  }
};

}  // namespace

std::span<const NamedFamily> NamedFamilies() { return kFamilies; }

std::string MissingFaces() {
  std::string out;
  for (const NamedFamily& f : kFamilies) {
    // A family the database does not know gives an empty list, so each of its styles is reported:
    // without Liberation Sans, four lines.
    const QStringList styles = QFontDatabase::styles(QString::fromUtf8(f.family));
    for (const char* style : f.styles) {
      if (!styles.contains(QString::fromUtf8(style)))
        out += std::string(f.family) + " " + style + ", of the package " + f.package + "\n";
    }
  }
  return out;
}

void CheckNamedFacesFirst() {
  // Drawn in the desktop's own fonts on purpose (TestEnvironment.cpp).
  const char* desktop = std::getenv("VELMORA_TEST_DESKTOP_FONTS");
  // Just the exact text "1" skips the check; "0", "true" or an empty value leave it on.
  if (desktop && std::string(desktop) == "1") return;
  // Google Test takes ownership of the environment and deletes it.
  testing::AddGlobalTestEnvironment(new NamedFacesCheck);
}

}  // namespace testsupport
