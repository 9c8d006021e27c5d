#include "platform/WorkerFailure.h"

#include "platform/WorkerRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

std::atomic<bool> g_failed{false};
std::mutex g_endingMutex;
std::function<void()>& Ending() {
  static std::function<void()> ending;
  return ending;
}

std::string Describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of an unknown type";
  }
}

// The program's ending as it is set now.
void RunEnding() {
  std::function<void()> ending;
  {
    std::lock_guard lock(g_endingMutex);
    ending = Ending();
  }
  if (ending) ending();
}

// What every catch does with the exception being handled: the report, then
// the program's ending on the UI thread.
void Failed(const std::string& where) {
  const std::string what = Describe(std::current_exception());
  std::fprintf(stderr, "%s: an exception came out of %s: %s\n", program_invocation_short_name, where.c_str(),
               what.c_str());
  std::fflush(stderr);
  g_failed = true;
  PostToUiThread([] {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
      RunEnding();
      return;
    }
    // From a timer, once every event posted until now was handled: Qt does
    // not deliver the events posted before a posted call's delivery began
    // inside it, and the ending may wait for one (the failing worker's end).
    auto* timer = new QTimer(app);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [timer] {
      timer->deleteLater();
      RunEnding();
    });
    timer->start(0);
  });
}

}  // namespace

void RunCatching(const char* where, const std::function<void()>& work) {
  try {
    work();
  } catch (...) {
    Failed(where ? where : "a thread of the program");
  }
}

namespace detail {

bool DeliverCatching(void* app, Deliver deliver, QObject* receiver, QEvent* event) {
  // Taken before: the handler may delete the receiver. The event lives
  // until its delivery returned (Qt deletes a posted one after it); it is
  // read only for a report, so that the event's first reader is still its
  // filters and handler, where the thread checker is to see a race on it.
  const char* receiverClass = receiver ? receiver->metaObject()->className() : "nothing";
  try {
    return deliver(app, receiver, event);
  } catch (...) {
    const int type = event->type();
    const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    const std::string what = name ? std::string("a ") + name + " event" : "an event of type " + std::to_string(type);
    Failed("the UI thread handling " + what + " for a " + receiverClass);
    return false;
  }
}

}  // namespace detail

std::function<void()> OnFailure(std::function<void()> ending) {
  std::lock_guard lock(g_endingMutex);
  return std::exchange(Ending(), std::move(ending));
}

bool FailureReported() { return g_failed.load(); }

int ExitStatus(int status) { return FailureReported() ? EXIT_FAILURE : status; }

}  // namespace platform
