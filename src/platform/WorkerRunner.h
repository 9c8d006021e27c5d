#pragma once
// Moves work off the UI thread and its results back.
//
// A runner belongs to the thread that made it (the owner, normally the UI
// thread). Start runs one job at a time on a thread of its own; the job
// touches no widget and hands what it has to the owner through Post, whose
// calls run on the owner in the order they were posted. When the job has
// returned, its thread is joined and `finished` runs on the owner, after
// every call the job posted.
//
// Join waits for a running job while the owner keeps serving its events
// (platform::ServeUntil: input that would start something is dropped, not
// kept for later): posted calls, timers and the message boxes a job asks
// the UI thread to show (msg::Show from a worker waits for the UI thread's
// answer), so a join can never deadlock on them. The runner abandons and
// joins in its destructor (Abandon); calls still queued then are dropped.
//
//   platform::WorkerRunner worker_;     // member of a dialog
//   worker_.Start([this] { ...; worker_.Post([this, v] { edit_->setText(v); }); },
//                 [this] { OnDone(); });
//   ~Dialog() { stop_ = true; worker_.Join(); }
//
// Run does one job the same way and returns once it ended: for a modal
// step whose answer decides what comes next, with the window painting and
// the user's presses meanwhile dropped. Anything the user may want to do
// meanwhile (leave, use another page) needs Start and `finished` instead.

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEvent;
class QObject;

namespace platform {

struct WorkMark;

class WorkerRunner {
 public:
  // The owner is the calling thread, which needs a Qt event loop to serve
  // the runner (a QCoreApplication); without one Start refuses.
  WorkerRunner();
  ~WorkerRunner();
  WorkerRunner(const WorkerRunner&) = delete;
  WorkerRunner& operator=(const WorkerRunner&) = delete;

  // Starts `job` on a new thread; `finished` (may be empty) runs on the
  // owner once the job returned and its thread was joined. False while a
  // job runs, off the owner thread and without a QCoreApplication. An
  // exception the job lets out is reported and the program leaves
  // (platform/WorkerFailure.h); `finished` still runs.
  bool Start(std::function<void()> job, std::function<void()> finished = {});
  // Whether a job was started whose `finished` has not run yet. Owner thread.
  bool Running() const { return running_; }
  // Returns when no job runs and the last one's `finished` ran, serving the
  // owner's events meanwhile. Owner thread only; returns at once elsewhere.
  void Join();
  // Join for an ending (the owner closes, a monitor stops): the running
  // job's read waiting for the drive gives up and its later reads are
  // refused first (platform/WorkMark.h), so the wait lasts at most a
  // write on the line. Owner thread only.
  void Abandon();
  // Abandon without the wait, for an owner that leaves at once and goes
  // later (a page's close): the running job's read gives up and its later
  // reads are refused now; its end, and `finished`, come when they come.
  // Owner thread only.
  void GiveUp();

  // Runs `call` on the owner: at once when called there, else queued behind
  // the calls posted before it. Any thread.
  void Post(std::function<void()> call);

  // Runs `job` on a worker thread and returns when it ended, serving the
  // UI thread's events meanwhile as Join does; an exception of the job is
  // rethrown here. Off the UI thread, or without an application, the job
  // runs in place.
  static void Run(const std::function<void()>& job);
  // Whether the UI thread is inside a Join or Run: handlers that a timer or
  // posted call can reach meanwhile use it to keep out.
  static bool Waiting();

 private:
  class Context;
  void Drain();
  void Finish();

  std::unique_ptr<Context> context_;  // lives in the owner thread
  std::thread thread_;
  std::shared_ptr<WorkMark> mark_;  // the running job's
  bool running_ = false;
  std::function<void()> finished_;

  // Calls posted from other threads, one wake-up event each. The queue has
  // its own lock so that the hand-over from a job to the owner is ordered by
  // it (and seen so by the thread checker), not only by Qt's event queue.
  std::mutex queueMutex_;
  std::deque<std::function<void()>> queue_;
};

// Runs `call` on the UI thread and returns once it ran there: at once on the
// UI thread (or without an application), else queued to it while the caller
// waits. The UI thread must serve its events meanwhile (WorkerRunner::Join
// and Run do). What the caller hands over and what `call` leaves for it are
// ordered by a lock, not only by Qt's event queue. An exception `call` lets
// out comes out here, on the caller's thread.
void RunOnUiThread(const std::function<void()>& call);

// Runs `call` on the UI thread later, from any thread, without waiting for
// it (at once without an application); calls run in the order posted.
void PostToUiThread(std::function<void()> call);

// QCoreApplication::postEvent (`receiver` takes `event` over), for events
// posted to another thread. Qt's queue orders what the posting thread did
// before and what the receiving thread does with the event, but by a lock
// inside Qt that the thread checker does not see when Qt is not built with
// it; in a build with the checker this tells it of the hand-over (the event
// is released here and acquired as its delivery begins, before any event
// filter reads it), so that a real race on the event is still reported.
void PostEvent(QObject* receiver, QEvent* event);

// On the UI thread: hands over what the program's threads posted to it (the
// wake-ups and calls of PostEvent, RunOnUiThread, PostToUiThread and the
// runners, queued calls and signals) and nothing of the windows' own
// (layouts, painting, deferred deletions). How a wait serves once the
// window system is gone (platform::WindowSystemGone, UiWait.h).
void DeliverPostedHandOvers();

}  // namespace platform
