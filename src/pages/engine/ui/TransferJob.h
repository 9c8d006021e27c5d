#pragma once
// The job runner the setting pages use for their transfers, behind one
// small class so the pages name the runner in one place only: Start runs a
// job on a worker thread and reports its end on the UI thread; Wait returns
// once a running job has ended, serving the UI thread's events meanwhile so
// the job's message boxes still get answered; End (and the destructor) is
// Wait for the page's end: the job's read waiting for the drive gives up
// first, so it lasts at most a write.

#include <QObject>

#include <functional>
#include <memory>

namespace pagesui {

class TransferJob {
 public:
  explicit TransferJob(QObject* owner);
  ~TransferJob();
  TransferJob(const TransferJob&) = delete;
  TransferJob& operator=(const TransferJob&) = delete;

  // False while a job runs (nothing is started then).
  bool Start(std::function<void()> job, std::function<void()> finished);
  bool running() const;
  void Wait();
  void End();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pagesui
