// Tessfig, the DTU configuration tool: runs its main dialog for the life of
// the program.
//
//   Tessfig [--language 0|1] [--port PATH]
//     --language  0 Chinese (the default), 1 English
//     --port      the serial port opened at start and offered first by the
//                 connection dialog (also the environment variable
//                 TESSFIG_PORT); "/dev/ttyS0" when not given. A port that
//                 is no device is named in a message at start.
#include "controls/base/ControlLanguage.h"
#include "controls/base/WheelGuard.h"
#include "dtutool/core/DtuGlobals.h"
#include "dtutool/ui/CTessfigDlg.h"
#include "platform/QtLanguage.h"
#include "platform/WorkerFailure.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/QtMessagePresenter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>

int main(int argc, char** argv) {
  // Every event the UI thread handles goes through the catcher the tool's
  // workers run under (platform/WorkerFailure.h).
  platform::CatchingApplication<QApplication> app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessfig"));
  QApplication::setApplicationVersion(QStringLiteral("1.02"));
  // The wheel scrolls; it changes no value of a control not clicked into.
  kit::InstallWheelGuard(&app);

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption language(QStringList{QStringLiteral("l"), QStringLiteral("language")},
                              QStringLiteral("Language of the texts: 0 Chinese, 1 English."), QStringLiteral("n"),
                              QStringLiteral("0"));
  parser.addOption(language);
  QCommandLineOption port(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                          QStringLiteral("Serial port to start with."), QStringLiteral("path"));
  parser.addOption(port);
  parser.process(app);
  if (parser.isSet(port)) qputenv("TESSFIG_PORT", parser.value(port).toLocal8Bit());
  g_ToolLanguage = parser.value(language) == QLatin1String("1") ? 1 : 0;
  platform::FollowQtLanguage(g_ToolLanguage.load());

  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  SetControlLanguageSource([] { return static_cast<int>(g_ToolLanguage.load()); });
  g_ExeDirectory = QApplication::applicationDirPath();

  // Run in place as every dialog is: the program's message boxes come over
  // it (a dialog modal in Qt's way would block a box of its own).
  CTessfigDlg dialog;
  // An exception on one of the tool's threads closes it as its window's
  // close does, a box or dialog over the window too; it then ends failing.
  platform::OnFailure([] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    }
  });
  dlg::RunInPlace(dialog);
  platform::OnFailure({});
  msg::SetPresenter(nullptr);
  return platform::ExitStatus(0);
}
