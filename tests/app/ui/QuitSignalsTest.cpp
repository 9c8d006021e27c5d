// What asks the program to end from outside: a signal and the
// application's quit (the desktop session's end) run the quit; the
// session's checkpoint (its request to commit data) does not.
#include "app/ui/QuitSignals.h"
#include "support/ServeUntil.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <csignal>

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
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(ServeUntil([&] { return quits == 2; })) << "SIGTERM was not taken";
}

}  // namespace
