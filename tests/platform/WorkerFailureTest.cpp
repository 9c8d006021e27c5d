// An exception out of a thread's work does not end the program on the
// spot: the program's ending hears of it on the UI thread (the main window
// leaves from there), the job's `finished` still runs, and the failure is
// remembered for the program's end. How the program then ends is tested in
// tests/app/ui/FailureEndingTest.cpp.
#include "platform/WorkerFailure.h"
#include "platform/WorkerRunner.h"
#include "support/ServeUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

TEST(WorkerFailure, AJobsExceptionReachesTheEndingOnTheUiThread) {
  int handled = 0;
  bool onUiThread = false;
  const std::function<void()> before = platform::OnFailure([&] {
    ++handled;
    onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
  });
  bool finished = false;
  platform::WorkerRunner worker;
  ASSERT_TRUE(worker.Start([] { throw std::runtime_error("thrown on purpose"); }, [&] { finished = true; }));
  ASSERT_TRUE(ServeUntil([&] { return handled == 1 && finished; }));
  EXPECT_TRUE(onUiThread);
  EXPECT_TRUE(platform::FailureReported());
  EXPECT_EQ(platform::ExitStatus(0), EXIT_FAILURE);
  platform::OnFailure(before);
}

// A call a worker runs on the UI thread and waits for gives its exception
// back to the worker: it neither goes through the UI thread's event loop
// nor leaves the worker waiting for ever.
TEST(WorkerFailure, AnExceptionOfACallOnTheUiThreadGoesBackToTheWorker) {
  std::string caught;
  bool finished = false;
  platform::WorkerRunner worker;
  ASSERT_TRUE(worker.Start(
      [&caught] {
        try {
          platform::RunOnUiThread([] { throw std::runtime_error("thrown on the UI thread"); });
        } catch (const std::runtime_error& e) {
          caught = e.what();
        }
      },
      [&] { finished = true; }));
  ASSERT_TRUE(ServeUntil([&] { return finished; }));
  EXPECT_EQ(caught, "thrown on the UI thread");
}

}  // namespace
