#include "pages/engine/ui/TransferJob.h"

#include "comm/ui/DialogWorker.h"

namespace pagesui {

// The runner in use; the one line to change when the runners are merged.
struct TransferJob::Impl {
  explicit Impl(QObject* owner) : worker(owner) {}
  commui::DialogWorker worker;
};

TransferJob::TransferJob(QObject* owner) : impl_(std::make_unique<Impl>(owner)) {}

TransferJob::~TransferJob() { Wait(); }

bool TransferJob::Start(std::function<void()> job, std::function<void()> finished) {
  return impl_->worker.Start(std::move(job), std::move(finished));
}

bool TransferJob::running() const { return impl_->worker.running(); }

void TransferJob::Wait() { impl_->worker.Wait(); }

}  // namespace pagesui
