// What asks the program to end from outside: a signal and the
// application's quit (the desktop session's end) run the quit; the
// session's checkpoint (its request to commit data) does not.
#include "app/ui/QuitSignals.h"
#include "support/ServeUntil.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

#include <csignal>

namespace {

TEST(QuitSignals, ASignalOrTheSessionsEndQuitsAndACheckpointDoesNot) {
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
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(ServeUntil([&] { return quits == 2; })) << "SIGTERM was not taken";
}

}  // namespace
