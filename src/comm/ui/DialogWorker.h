#pragma once
// The worker thread of a dialog: runs one job at a time off the UI thread
// and reports its end on the UI thread, where the thread is joined. A job
// reaches the dialog only through calls posted to the UI thread (Post), so
// it never touches a widget; a dialog keeps itself open while its worker
// runs. Destroying the worker while a job still runs waits for the job,
// keeping the UI thread's events flowing so that the job's posted calls and
// messages are served.

#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

namespace commui {

class DialogWorker : public QObject {
  Q_OBJECT
 public:
  explicit DialogWorker(QObject* parent = nullptr);
  ~DialogWorker() override;

  // Starts `job` on a new thread; `finished` runs on the UI thread after the
  // job returned and its thread was joined. False while a job runs.
  bool Start(std::function<void()> job, std::function<void()> finished);
  bool running() const { return running_; }
  // Waits until a running job has ended and its end was reported, serving
  // the UI thread's events meanwhile. For a dialog that is going away.
  void Wait();

 private:
  std::thread thread_;
  bool running_ = false;
  std::atomic<bool> done_{false};
  std::function<void()> finished_;
  QEventLoop* waitLoop_ = nullptr;
};

// Runs `f` on the thread of `context` (at once when called there): the way
// a worker hands its results to a dialog. Dropped when `context` is gone.
template <typename F>
void Post(QObject* context, F&& f) {
  if (QThread::currentThread() == context->thread()) f();
  else QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::QueuedConnection);
}

}  // namespace commui
