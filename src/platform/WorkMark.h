#pragma once
// The work a worker thread runs, which a wait in place for it abandons: a
// read of it waiting for the drive gives up and its later reads are
// refused, so that the wait lasts at most a write on the line (the UI
// thread never serves out a read on a silent drive). The runners
// (WorkerRunner, and so PeriodicWorker) mark the thread of each job; the
// drive's gate and links ask (core/DriveSequence.h).
//
//   runner.Abandon();   // a page that closes: its job's read gives up, its end is waited for

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

struct WorkMark {
  std::atomic<bool> abandoned{false};
};

// The mark of the job the calling thread runs (null: none).
std::shared_ptr<WorkMark> CurrentWorkMark();
// Whether the calling thread's job was abandoned.
bool CurrentWorkAbandoned();
// Runs `job` with `mark` as the calling thread's mark.
void RunMarked(const std::shared_ptr<WorkMark>& mark, const std::function<void()>& job);
// Abandons the work of `mark` (any thread): it is marked, and the hooks
// wake the reads waiting so that they ask.
void AbandonWork(const std::shared_ptr<WorkMark>& mark);

// A hook AbandonWork runs after marking: it wakes the requests under way
// (the drive's links, a cloud request) so that they ask whether they are
// abandoned. Kept while the object lives; any thread.
class WorkAbandonedHook {
 public:
  explicit WorkAbandonedHook(std::function<void()> hook);
  ~WorkAbandonedHook();
  WorkAbandonedHook(const WorkAbandonedHook&) = delete;
  WorkAbandonedHook& operator=(const WorkAbandonedHook&) = delete;

 private:
  int id_;
};

// The work the UI thread waits for in place while the object lives
// (WorkerRunner's Join and Run): a close or quit asked meanwhile abandons
// it (AbandonWaitedWork), so the wait ends without serving out a read.
class WaitedWork {
 public:
  explicit WaitedWork(std::shared_ptr<WorkMark> mark);
  ~WaitedWork();
  WaitedWork(const WaitedWork&) = delete;
  WaitedWork& operator=(const WaitedWork&) = delete;

 private:
  std::shared_ptr<WorkMark> mark_;
};
// Abandons all work waited for in place now (see WaitedWork).
void AbandonWaitedWork();

}  // namespace platform
