/*
 * Runs a piece of work on its own thread while a local event loop on the UI thread keeps the
 * windows painting, then returns to the caller with the work done or its exception thrown again.
 */
#include "cloud/ui/WorkerRunner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

namespace cloudui {

namespace {
std::atomic<int> g_running{0};
}

bool WorkerRunner::Busy() { return g_running.load() > 0; }

void WorkerRunner::Run(const std::function<void()>& work) {
  // Off the UI thread (or without an application) there is no window to keep
  // alive: run in place.
  if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
    work();
    return;
  }
  ++g_running;
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QEventLoop loop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    // Queued, so a quit sent before exec has started waits in the event queue and still ends the
    // loop.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The join also makes failure ready to be read here.
  worker.join();
  if (gui) QGuiApplication::restoreOverrideCursor();
  --g_running;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace cloudui
