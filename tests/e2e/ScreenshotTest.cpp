// Starts the built Velmora under Xvfb with an inverter project on the command
// line and checks the picture it saves of its main window: the frame, the
// project tree and the tab area are drawn (not one flat colour).

#include "e2e/support/Program.h"
#include "e2e/support/Projects.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(VelmoraUnderX, StartsWithAProjectAndDrawsItsMainWindow) {
  QString xvfb;
  ASSERT_TRUE(testsupport::FindTool("xvfb-run", "xvfb", &xvfb));
  testsupport::TempDir home;
  // The program in a folder of its own (it writes config.ini beside itself).
  const QString folder = QString::fromStdString(home.file("program"));
  QString error;
  ASSERT_TRUE(e2e::MakeProgramFolder(folder, 1, &error)) << error.toStdString();
  const QString velmora = folder + QStringLiteral("/Velmora");
  // An inverter project (QX71) as New makes it: defaults, then the model preset.
  const std::string projectPath = home.file("demo.vpj");
  ASSERT_TRUE(e2e::WriteNewInverterProject(QString::fromStdString(projectPath), 100, QStringLiteral("QX71")));

  const QString shot = QString::fromStdString(home.file("main.png"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), QString::fromStdString(home.path()));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home.file(".config")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.remove(QStringLiteral("VELMORA_CLOUD"));
  // Every exchange with the drive the program starts on its UI thread is
  // written here; the test fails on it.
  const QString workDir = QString::fromStdString(home.path());
  env.insert(QStringLiteral("VELMORA_UI_EXCHANGE_CHECK"), e2e::UiExchangeFindingsPath(workDir));
  // In the sanitizer build: libxkbcommon-x11 hands strndup a buffer that is
  // not terminated within the length it passes (the interceptor reads the
  // whole length), and the X libraries keep memory to the end; neither is
  // ours, so both checks are off for this whole-program run only.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":intercept_strndup=0:detect_leaks=0"));
  p.setProcessEnvironment(env);
  p.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1400x900x24"), velmora,
                 QStringLiteral("--screenshot"), shot, QString::fromStdString(projectPath)});
  // The X server's start, the program's and its picture: the bound of every
  // wait of the whole-program tests, twice.
  ASSERT_TRUE(p.waitForFinished(static_cast<int>(std::chrono::milliseconds(2 * e2e::kLongWait).count())))
      << "Velmora did not end";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const QString findings = e2e::UiExchangeFindings(workDir);
  EXPECT_TRUE(findings.isEmpty()) << findings.toStdString();

  QImage img(shot);
  ASSERT_FALSE(img.isNull()) << "no picture saved";
  EXPECT_GE(img.width(), 600);
  EXPECT_GE(img.height(), 400);
  // A drawn window has many colours: menus, toolbar icons, the tree's text.
  QSet<QRgb> colours;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) colours.insert(img.pixel(x, y));
  EXPECT_GT(colours.size(), 20);
  // Kept beside the other window pictures for a person to look at.
  const QString keep = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
  QDir().mkpath(keep);
  img.save(keep + QStringLiteral("/velmora-xvfb.png"));
}

}  // namespace
