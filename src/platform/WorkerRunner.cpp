#include "platform/WorkerRunner.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <exception>

namespace platform {

namespace {

std::atomic<int> g_waiting{0};

QEvent::Type WakeType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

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
  Join();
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
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    Post([this] { Finish(); });
  });
  return true;
}

void WorkerRunner::Post(std::function<void()> call) {
  if (QThread::currentThread() == context_->thread()) {
    call();
    return;
  }
  // The event is made before the call is queued, so that the queue's lock
  // orders it too.
  auto* wake = new QEvent(WakeType());
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(call));
  }
  QCoreApplication::postEvent(context_.get(), wake);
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
  // Each round serves at least one event; the job's end is one of them.
  while (running_)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void WorkerRunner::Run(const std::function<void()>& job) {
  if (!OnUiThread()) {
    job();
    return;
  }
  std::exception_ptr failure;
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

}  // namespace platform
