// The guide that guidepdf sets is the same whatever fonts the machine has
// beyond those scripts/setup installs, and whatever the user's font
// settings: set from the real guide as a user with no fonts or settings of
// their own, and as one whose own font folder holds another face that their
// fontconfig file, and a FONTCONFIG_FILE that reads the system's
// configuration, make the fixed-width and the sans-serif face (and a stand-in
// for the guide's faces by name), each page has the same text, and the PDF
// embeds the same faces.
#include "support/PrintedPages.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace std::chrono_literals;

// The other face: a copy of a file that scripts/setup installs, under a
// name of its own.
constexpr const char* kExtraFile = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";
constexpr const char* kExtraFamily = "Liberation Serif";

std::string FontConfig(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n" + body +
         "</fontconfig>\n";
}

// The font folder `dir`, and the other face put first for the generic
// families and for the guide's faces.
std::string PreferExtra(const std::string& dir) {
  std::string body = "  <dir>" + dir + "</dir>\n";
  for (const char* family : {"monospace", "sans-serif", "DejaVu Sans", "DejaVu Sans Mono", "Noto Sans CJK SC"})
    body += std::string("  <alias binding=\"strong\"><family>") + family + "</family><prefer><family>" + kExtraFamily +
            "</family></prefer></alias>\n";
  return body;
}

struct Environment {
  std::string home;
  std::string fontconfigFile;  // empty: the system's configuration
};

// `program` run in a user's environment: its home, the XDG folders under it,
// the given FONTCONFIG_FILE; a sanitized guidepdf leaves Qt's and
// fontconfig's memory to the end, as the build's run does.
testsupport::ToolRun RunAs(const QString& env, const Environment& user, const QStringList& program) {
  QStringList args = {QStringLiteral("-u"), QStringLiteral("FONTCONFIG_FILE"), QStringLiteral("-u"),
                      QStringLiteral("FONTCONFIG_PATH")};
  const QString home = QString::fromStdString(user.home);
  args << QStringLiteral("HOME=") + home << QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")
       << QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share")
       << QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache")
       << QStringLiteral("QT_QPA_PLATFORM=offscreen")
       << QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0");
  if (!user.fontconfigFile.empty())
    args << QStringLiteral("FONTCONFIG_FILE=") + QString::fromStdString(user.fontconfigFile);
  return testsupport::RunTool(env, args + program, 5min);
}

std::string Text(const QStringList& pages) {
  std::string out;
  for (int i = 0; i < pages.size(); ++i)
    out += "--- page " + std::to_string(i + 1) + "\n" + pages[i].toStdString() + "\n";
  return out;
}

TEST(GuideFonts, OtherFontsAndTheUsersSettingsChangeNoPageNorFace) {
  QString env, fcMatch, pdffonts;
  ASSERT_TRUE(testsupport::FindTool("env", "coreutils", &env));
  ASSERT_TRUE(testsupport::FindTool("fc-match", "fontconfig", &fcMatch));
  ASSERT_TRUE(testsupport::FindTool("pdffonts", "poppler-utils", &pdffonts));
  const QString guidepdf = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/guidepdf");
  ASSERT_TRUE(QFile::exists(guidepdf)) << guidepdf.toStdString();
  ASSERT_TRUE(QFile::exists(QString::fromLatin1(kExtraFile)))
      << kExtraFile << " (scripts/setup installs fonts-liberation)";

  const testsupport::TempDir dir;
  const Environment plain{dir.file("plain"), ""};
  const Environment extra{dir.file("extra"), dir.file("fonts.conf")};
  for (const Environment& user : {plain, extra}) ASSERT_TRUE(std::filesystem::create_directories(user.home));
  std::filesystem::create_directories(extra.home + "/.fonts");
  std::filesystem::create_directories(extra.home + "/.config/fontconfig");
  std::filesystem::copy_file(kExtraFile, extra.home + "/.fonts/ExtraFace.ttf");
  const std::string fonts = extra.home + "/.fonts";
  ASSERT_TRUE(
      testsupport::WriteFileBytes(extra.home + "/.config/fontconfig/fonts.conf", FontConfig(PreferExtra(fonts))));
  ASSERT_TRUE(testsupport::WriteFileBytes(
      extra.fontconfigFile,
      FontConfig("  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n" + PreferExtra(fonts))));

  // The setting bites: a program that asks the system's font configuration
  // for the generic families gets the other face.
  for (const char* generic : {"monospace", "sans-serif"}) {
    const testsupport::ToolRun match = RunAs(
        env, extra, {fcMatch, QStringLiteral("-f"), QStringLiteral("%{family[0]}"), QString::fromLatin1(generic)});
    ASSERT_TRUE(match.finished && match.exitCode == 0) << match.error.toStdString();
    ASSERT_EQ(match.output.toStdString(), kExtraFamily) << generic;
  }

  const QString sources = qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/docs/guide/");
  for (const char* language : {"en", "zh"}) {
    SCOPED_TRACE(language);
    const QString source = sources + QStringLiteral("guide.%1.md").arg(QString::fromLatin1(language));
    QStringList pages[2];
    QString faces[2];
    for (int i = 0; i < 2; ++i) {
      const Environment& user = i == 0 ? plain : extra;
      const QString pdf = QString::fromStdString(user.home) + QStringLiteral("/guide.pdf");
      const testsupport::ToolRun made = RunAs(env, user, {guidepdf, source, pdf});
      ASSERT_TRUE(made.finished && made.exitCode == 0) << made.error.toStdString();
      ASSERT_TRUE(testsupport::ReadPrintedPages(pdf, &pages[i]));
      const testsupport::ToolRun fonts = testsupport::RunTool(pdffonts, {pdf}, 1min);
      ASSERT_TRUE(fonts.finished && fonts.exitCode == 0) << fonts.error.toStdString();
      faces[i] = fonts.output;
    }
    EXPECT_EQ(faces[1].toStdString(), faces[0].toStdString());
    EXPECT_EQ(Text(pages[1]), Text(pages[0]));
  }
}

}  // namespace
