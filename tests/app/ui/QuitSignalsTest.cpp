// What asks the program to end from outside: a signal and the
// application's quit (the desktop session's end) run the quit; the
// session's checkpoint (its request to commit data) does not. An exit()
// from the event loop (the display gone) runs the program's ending first.
#include "app/ui/QuitSignals.h"
#include "platform/EndAsked.h"
#include "platform/UiWait.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"
#include "support/ServeUntil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// Below the quit's own filter: keeps the quit from the application, which
// would end at once every event loop this test program runs afterwards.
class QuitKeptFromTheApplication : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Quit && watched == qApp) return true;
    return QObject::eventFilter(watched, event);
  }
};

TEST(QuitSignals, ASignalOrTheSessionsEndQuitsAndACheckpointDoesNot) {
  QuitKeptFromTheApplication keep;
  qApp->installEventFilter(&keep);  // before the quit's filter, so run after it
  int quits = 0;
  ui::QuitSignals quitSignals([&] { ++quits; });
  auto* session = qApp->findChild<QSessionManager*>();
  ASSERT_NE(session, nullptr);
  emit qApp->commitDataRequest(*session);
  QCoreApplication::processEvents();
  EXPECT_EQ(quits, 0) << "a checkpoint quit";
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_EQ(quits, 1) << "the application's quit was not taken";
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
  EXPECT_EQ(loop.exec(), 7) << "the quit reached the application";
  EXPECT_FALSE(platform::EndAsked()) << "the application's quit is taken on the UI thread";
  ASSERT_EQ(std::raise(SIGTERM), 0);
  // The handler itself notes the ending, for the work of other threads.
  EXPECT_TRUE(platform::EndAsked());
  EXPECT_TRUE(ServeUntil([&] { return quits == 2; })) << "SIGTERM was not taken";
  platform::ForgetEndAsked();
}

// Something ends the process with exit() from the event loop, as Qt's X11
// platform does once the display's connection broke: the program's ending
// runs first, inside that exit, before anything static is destroyed (a
// static here ends the process aborting when it is); its waits serve what
// the program's threads post without the event loop, and no dialog runs;
// the process ends with the ending's status.
TEST(ForcedExitEndingDeathTest, AnExitFromTheEventLoopRunsTheProgramsEndingFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        struct Static {
          ~Static() { std::abort(); }
        };
        static Static kept;
        (void)kept;
        ui::ForcedExitEnding ending([] {
          platform::WorkerRunner worker;
          bool delivered = false;
          worker.Start([] {}, [&delivered] { delivered = true; });
          // The job's end comes as a posted event.
          platform::ServeUntil([&delivered] { return delivered; });
          QDialog dialog;
          const bool dismissed =
              dlg::RunInPlace(dialog) == QDialog::Rejected && !dialog.isVisible() && platform::WindowSystemGone();
          std::fprintf(stderr, "the ending ran: %s\n", delivered && dismissed ? "served, no dialog" : "not as asked");
          return 3;
        });
        QTimer::singleShot(0, [] { std::exit(1); });
        QEventLoop loop;
        loop.exec();
      },
      ::testing::ExitedWithCode(3), "the ending ran: served, no dialog");
}

}  // namespace
