// Velmora: start-up of the main program.

#include "app/program/ui/ProgramPages.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/QuitSignals.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/TestProbe.h"
#include "comm/SerialLink.h"
#include "controls/ControlSetup.h"
#include "controls/base/FormStyle.h"
#include "controls/base/WheelGuard.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/UiExchangeCheck.h"
#include "platform/WorkerFailure.h"
#include "platform/ui/QtMessagePresenter.h"
#include "scope/model/IoTracePage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Milliseconds since the process started (CLOCK_BOOTTIME of now minus the
// start time of /proc/self/stat); -1 when unknown.
double MillisecondsSinceProcessStart() {
  FILE* f = std::fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buf[1024];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');
  if (!p) return -1;
  // Field 22 (starttime) counted from field 3 after the name.
  unsigned long long start = 0;
  int field = 2;
  for (const char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) {
        start = std::strtoull(q + 1, nullptr, 10);
        break;
      }
    }
  }
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (now.tv_sec + now.tv_nsec / 1e9 - start / ticks) * 1000.0;
}

// The program from its start-up to its end; its status.
int RunProgram(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setFont(kit::UiFont());
  // The shared controls draw and measure in the program's language.
  InstallVelmoraControlHooks();
  // The wheel scrolls pages; it changes no value of a control not clicked into.
  kit::InstallWheelGuard(&app);
  ui::TestProbe::StartIfAsked(&app);  // whole-program tests only
  // Whole-program tests only: every exchange with the drive started on this
  // thread is written to the file the test names.
  platform::InstallUiExchangeCheckFromEnvironment();
  // Whole-program tests only: a shorter minute for the IO trace's auto-save
  // intervals, so that a test sees the timer write its file.
  if (const int minute = qEnvironmentVariableIntValue("VELMORA_TEST_MINUTE_MS"); minute > 0)
    scope::SetIoAutoSaveMinuteMs(minute);
  // Whole-program tests only: the drive on the serial line is a process of
  // the test on a pseudo-terminal, which a loaded machine may keep from
  // answering for longer than a drive takes; its replies are waited for up
  // to this long (a reply given up too early would also be taken for the
  // reply to the next request).
  if (const int wait = qEnvironmentVariableIntValue("VELMORA_TEST_REPLY_WAIT_MS"); wait > 0) {
    comm::g_DriveLink.SetReplyWaitAdjust([wait](comm::ReplyWait w) {
      w.firstByteMs = std::max(w.firstByteMs, wait);
      w.totalMs = std::max(w.totalMs, 2 * wait);
      w.gapMs = std::max(w.gapMs, wait);
      return w;
    });
  }

  // Whole-program tests only: the drive on the pseudo-terminal keeps the
  // times of a serial line at the rate set (no reply crosses it faster), so
  // the link times its frames as it does a line's.
  if (qEnvironmentVariableIntValue("VELMORA_TEST_PTY_LINE_TIMES") == 1)
    comm::g_DriveLink.SetPseudoTerminalKeepsLineTimes(true);

  QStringList args = QApplication::arguments().mid(1);
  // --report-start: print the time to the shown main window and the
  // monotonic clock's reading then, and end (bench).
  const bool reportStart = args.removeAll(QStringLiteral("--report-start")) > 0;
  // --screenshot PATH: save a picture of the main window once it is shown
  // and end (the screenshot test under a real X server).
  QString screenshotPath;
  if (const int i = args.indexOf(QStringLiteral("--screenshot")); i >= 0 && i + 1 < args.size()) {
    screenshotPath = args.at(i + 1);
    args.remove(i, 2);
  }

  ui::SingleInstance instance(ui::SingleInstance::DefaultName());
  if (!reportStart && screenshotPath.isEmpty() && !instance.Acquire()) return 0;

  msg::QtMessagePresenter presenter;
  msg::SetPresenter(&presenter);
  // Taken back once everything made after it went, however this returns.
  struct PresenterTakenBack {
    ~PresenterTakenBack() { msg::SetPresenter(nullptr); }
  } presenterTakenBack;

  ui::StartOptions options;
  options.appDir = QCoreApplication::applicationDirPath();
  options.arguments = args;
  // The page families and dialog commands, installed once the database is
  // open and before the main frame exists (its automatic login needs the
  // cloud commands); the pages keep their folders in the program's profile.
  platform::Profile* profile = nullptr;
  options.beforeMainFrame = [&profile](CDbInterface* db, const QString& configPath) {
    programui::InstallPagesAndCommands(db, configPath, *profile);
  };
  // While it lives, an exception on any thread ends the program as a quit
  // does (CZamrelApp::EndAfterFailure).
  ui::CZamrelApp theApp(options);
  profile = &theApp.profile();
  // The display that goes away (Qt then exits from its event loop) ends the
  // program as a quit does, from start-up to the end.
  ui::ForcedExitEnding forcedExit([&theApp] { return theApp.EndWithoutWindowSystem(); });
  if (!theApp.InitInstance()) {
    theApp.ExitInstance();
    return 0;
  }
  // Asked to end by a signal (the session ends, a kill): the window closes
  // as its close does, so a held jog's stop still reaches the drive.
  ui::QuitSignals quitSignals([&theApp] {
    if (ui::CMainFrame* f = theApp.mainFrame()) f->QuitAsked();
    else QApplication::quit();
  });
  instance.OnActivate([&theApp] {
    if (ui::CMainFrame* f = theApp.mainFrame()) {
      if (f->isMinimized()) f->showMaximized();
      f->raise();
      f->activateWindow();
    }
  });
  if (!screenshotPath.isEmpty()) {
    // Give the window a moment to lay out and paint on the real server.
    QTimer::singleShot(500, [&theApp, screenshotPath] {
      ui::CMainFrame* f = theApp.mainFrame();
      const bool saved = f && f->grab().save(screenshotPath, "PNG");
      QApplication::exit(saved ? 0 : 1);
    });
  }
  if (reportStart) {
    QTimer::singleShot(0, [] {
      // The monotonic clock's reading too, for a finer measure by the
      // process that started this one.
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("shown_ms %.1f\nshown_at_ns %lld\n", MillisecondsSinceProcessStart(),
                  static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fflush(stdout);
      QApplication::quit();
    });
  }
  const int rc = QApplication::exec();
  theApp.ExitInstance();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // Every event the UI thread handles, and the start-up and end outside
  // them, go through the catcher every thread of the program runs under.
  platform::CatchingApplication<QApplication> app(argc, argv);
  int rc = EXIT_FAILURE;
  platform::RunCatching("the program's start-up or end", [&] { rc = RunProgram(app); });
  // A failure reported on any thread ends the program failing.
  return platform::ExitStatus(rc);
}
