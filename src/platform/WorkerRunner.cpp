#include "platform/WorkerRunner.h"

#include "platform/UiWait.h"
#include "platform/WorkerFailure.h"
#include "platform/WorkMark.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_THREAD_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) && !defined(VELMORA_THREAD_CHECKER)
#define VELMORA_THREAD_CHECKER 1
#endif
#ifdef VELMORA_THREAD_CHECKER
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

namespace {

std::atomic<int> g_waiting{0};

QEvent::Type WakeType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

#ifdef VELMORA_THREAD_CHECKER
// Called by Qt as the delivery of every event begins, on the receiving
// thread and before the application's event filters: the other end of the
// release in PostEvent.
bool AcquireDeliveredEvent(void** data) {
  __tsan_acquire(data[1]);
  return false;  // Qt goes on delivering the event
}
[[maybe_unused]] const bool g_deliveriesAcquire = QInternal::registerCallback(QInternal::EventNotifyCallback, &AcquireDeliveredEvent);
#endif

bool OnUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

struct WaitingScope {
  WaitingScope() { ++g_waiting; }
  ~WaitingScope() { --g_waiting; }
  WaitingScope(const WaitingScope&) = delete;
  WaitingScope& operator=(const WaitingScope&) = delete;
};

}  // namespace

// Receives the wake-up events in the owner thread: each runs the oldest
// queued call.
class WorkerRunner::Context : public QObject {
 public:
  explicit Context(WorkerRunner& runner) : runner_(runner) {}

 protected:
  void customEvent(QEvent*) override { runner_.Drain(); }

 private:
  WorkerRunner& runner_;
};

WorkerRunner::WorkerRunner() : context_(std::make_unique<Context>(*this)) {}

WorkerRunner::~WorkerRunner() {
  // The owner goes: what still runs is abandoned and waited for.
  Abandon();
  // Off the owner thread, or without an application, Join cannot serve the
  // owner: the job's thread is only waited for.
  if (thread_.joinable()) thread_.join();
  context_.reset();  // drops the wake-ups still queued
}

bool WorkerRunner::Start(std::function<void()> job, std::function<void()> finished) {
  if (running_ || !QCoreApplication::instance() || QThread::currentThread() != context_->thread()) return false;
  if (thread_.joinable()) thread_.join();
  running_ = true;
  finished_ = std::move(finished);
  mark_ = std::make_shared<WorkMark>();
  thread_ = std::thread([this, mark = mark_, job = std::move(job)] {
    RunCatching("a worker's job", [&] { RunMarked(mark, job); });
    Post([this] { Finish(); });
  });
  return true;
}

void WorkerRunner::Post(std::function<void()> call) {
  if (QThread::currentThread() == context_->thread()) {
    call();
    return;
  }
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(call));
  }
  PostEvent(context_.get(), new QEvent(WakeType()));
}

void WorkerRunner::Drain() {
  std::function<void()> call;
  {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return;
    call = std::move(queue_.front());
    queue_.pop_front();
  }
  call();
}

void WorkerRunner::Finish() {
  if (thread_.joinable()) thread_.join();
  running_ = false;
  if (finished_) {
    auto f = std::move(finished_);
    finished_ = nullptr;
    f();
  }
}

void WorkerRunner::Join() {
  if (!running_ || !QCoreApplication::instance() || QThread::currentThread() != context_->thread()) return;
  WaitingScope waiting;
  // A close or quit asked meanwhile abandons the job (AbandonWaitedWork).
  const WaitedWork waited(mark_);
  // The job's end comes as a posted event.
  ServeUntil([this] { return !running_; });
}

void WorkerRunner::Abandon() {
  GiveUp();
  Join();
}

void WorkerRunner::GiveUp() {
  if (running_) AbandonWork(mark_);
}

void WorkerRunner::Run(const std::function<void()>& job) {
  if (!OnUiThread()) {
    job();
    return;
  }
  std::exception_ptr failure;
  // Waiting from before the job starts: the job may ask at once, before
  // this thread reached the join.
  WaitingScope waiting;
  WorkerRunner runner;
  runner.Start([&] {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  runner.Join();
  if (failure) std::rethrow_exception(failure);
}

bool WorkerRunner::Waiting() { return g_waiting.load() > 0; }

namespace {

// A call of another thread waiting for the UI thread.
struct UiCall {
  const std::function<void()>* run = nullptr;
  std::mutex mutex;
  std::condition_variable doneCv;
  bool done = false;
  std::exception_ptr failure;  // what `run` let out, for the caller
};

// The calls waiting, oldest first; made before main, so before any thread
// that could use them.
std::mutex g_uiCallsMutex;
std::deque<UiCall*> g_uiCalls;

// A call queued to the UI thread by PostToUiThread.
class QueuedCall : public QEvent {
 public:
  explicit QueuedCall(std::function<void()> c) : QEvent(Type()), call(std::move(c)) {}
  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  std::function<void()> call;
};

// Receives the wake-up events in the UI thread: each runs the oldest call
// (and a queued call, its own).
// It keeps no state of its own, so that nothing of it is handed between
// threads but through the lock above.
class UiCallReceiver : public QObject {
 protected:
  void customEvent(QEvent* e) override {
    if (e->type() == QueuedCall::Type()) {
      static_cast<QueuedCall*>(e)->call();
      return;
    }
    UiCall* call = nullptr;
    {
      std::lock_guard lock(g_uiCallsMutex);
      if (g_uiCalls.empty()) return;
      call = g_uiCalls.front();
      g_uiCalls.pop_front();
    }
    // An exception belongs to the caller, which waits for the call: it
    // goes back to it rather than through the event loop.
    std::exception_ptr failure;
    try {
      (*call->run)();
    } catch (...) {
      failure = std::current_exception();
    }
    // Notified under the lock: once it is let go the caller may return and
    // take `call` with it.
    std::lock_guard lock(call->mutex);
    call->failure = std::move(failure);
    call->done = true;
    call->doneCv.notify_all();
  }
};

// One for the process, living in the UI thread; never deleted (calls may
// come until the end).
QObject& TheUiCallReceiver(QThread* uiThread) {
  static QObject* receiver = [uiThread] {
    auto* r = new UiCallReceiver;
    r->moveToThread(uiThread);
    return r;
  }();
  return *receiver;
}

}  // namespace

void RunOnUiThread(const std::function<void()>& call) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    call();
    return;
  }
  QObject& receiver = TheUiCallReceiver(app->thread());
  UiCall c;
  c.run = &call;
  {
    std::lock_guard lock(g_uiCallsMutex);
    g_uiCalls.push_back(&c);
  }
  PostEvent(&receiver, new QEvent(WakeType()));
  std::unique_lock lock(c.mutex);
  c.doneCv.wait(lock, [&] { return c.done; });
  if (c.failure) std::rethrow_exception(c.failure);
}

void PostToUiThread(std::function<void()> call) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    call();
    return;
  }
  PostEvent(&TheUiCallReceiver(app->thread()), new QueuedCall(std::move(call)));
}

void PostEvent(QObject* receiver, QEvent* event) {
#ifdef VELMORA_THREAD_CHECKER
  __tsan_release(event);
#endif
  QCoreApplication::postEvent(receiver, event);
}

void DeliverPostedHandOvers() {
  QCoreApplication::sendPostedEvents(nullptr, WakeType());
  QCoreApplication::sendPostedEvents(nullptr, QueuedCall::Type());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

}  // namespace platform
