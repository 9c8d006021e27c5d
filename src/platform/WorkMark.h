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
  // A read of the work was cut on the line for a stop (the drive's gate,
  // core/DriveSequence.h): the work sends and says nothing more. A periodic
  // worker clears it before each of its ticks and commands.
  std::atomic<bool> cut{false};
};

// The mark of the job the calling thread runs (null: none).
std::shared_ptr<WorkMark> CurrentWorkMark();
// Whether the calling thread's job was abandoned.
bool CurrentWorkAbandoned();
// Whether a read of the calling thread's job was cut for a stop since its
// job, tick or command began (no mark: false).
bool CurrentWorkCut();
// Marks the calling thread's job cut (no mark: nothing).
void NoteCurrentWorkCut();

// Thrown on a thread that polls (a periodic worker's tick, a stop path's
// poll) once a read of the poll was cut for a stop: the poll skips that
// read and what would have followed it, says and sends nothing for it, and
// the poll goes on at its next tick. Its runner catches it (RunPollTick,
// StopPath::Poll); nothing else does. See core/DriveSequence.h
// (CurrentPollCut).
struct WorkCut {};

// Whether the calling thread runs a periodic worker's tick (TickScope).
bool InTick();
// While it lives, the calling thread runs a tick of a periodic worker: its
// mark's cut is cleared at the start.
class TickScope {
 public:
  TickScope();
  ~TickScope();
  TickScope(const TickScope&) = delete;
  TickScope& operator=(const TickScope&) = delete;

 private:
  bool before_;
};
// Runs `tick`, one tick of a poll, on the calling thread inside a TickScope:
// true when it ran whole; false when a read of it was cut for a stop (it
// threw WorkCut there, or it ended cut), so that the tick is skipped: what
// it found and would say is nobody's, and the poll goes on at its next
// tick. The ticks of a periodic worker run through it, and so does a poll
// that times its ticks itself and runs each as a worker's job (the manual
// frame dialog's scan).
bool RunPollTick(const std::function<void()>& tick);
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
