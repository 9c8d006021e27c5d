/*
 * Runs a dialog's job on a thread of its own and carries its end back to this object's thread by a
 * queued call, where running_, thread_ and finished_ are handled.
 */
#include "comm/ui/DialogWorker.h"


namespace commui {

DialogWorker::DialogWorker(QObject* parent) : QObject(parent) {}

DialogWorker::~DialogWorker() {
  Wait();
  if (thread_.joinable()) thread_.join();
}

void DialogWorker::Wait() {
  if (!running_) return;
  QEventLoop loop;
  waitLoop_ = &loop;
  loop.exec();
  waitLoop_ = nullptr;
}

bool DialogWorker::Start(std::function<void()> job, std::function<void()> finished) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();
  running_ = true;
  done_ = false;
  finished_ = std::move(finished);
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    done_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (thread_.joinable()) thread_.join();
          running_ = false;
          if (finished_) {
            // Moved out first: running_ is already false, so the callback may call Start again and
            // store a new finished_.
            auto f = std::move(finished_);
            finished_ = nullptr;
            f();
          }
          if (waitLoop_) waitLoop_->quit();
        },
        Qt::QueuedConnection);
  });
  return true;
}

}  // namespace commui
