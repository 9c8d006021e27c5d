#include "pages/engine/ui/TransferJob.h"

#include "platform/WorkerRunner.h"

namespace pagesui {

// The program's one job runner; the owner is the thread that made the job.
struct TransferJob::Impl {
  explicit Impl(QObject*) {}
  platform::WorkerRunner worker;
};

TransferJob::TransferJob(QObject* owner) : impl_(std::make_unique<Impl>(owner)) {}

TransferJob::~TransferJob() { End(); }

bool TransferJob::Start(std::function<void()> job, std::function<void()> finished) {
  return impl_->worker.Start(std::move(job), std::move(finished));
}

bool TransferJob::running() const { return impl_->worker.Running(); }

void TransferJob::Wait() { impl_->worker.Join(); }

void TransferJob::End() { impl_->worker.Abandon(); }

}  // namespace pagesui
