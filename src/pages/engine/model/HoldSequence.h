#pragma once
// Press-and-hold, free of widgets: a press job when a hold button goes down
// (a jog's move command) and a release job when it is let go (the stop).
// The press runs on a worker thread of the sequence's own, the release
// through the program's one stop path (core/StopPath.h); neither on the UI
// thread.
//
// The rules, all on the UI thread (the owner):
// - Press(pressJob, releaseJob, sequence) starts a press when none is under
//   way: the press job is queued to the worker under the press's drive
//   sequence and the press is held until a Release. The release job to run
//   for it is given with the press, so a page with two hold buttons
//   (forward, reverse) sends the right stop whichever way the press ends.
// - While a press is held, or its release has not finished yet, another
//   Press is refused (false) and starts nothing. Queuing it instead would
//   send a move command at a moment the user did not choose (after the
//   earlier press and stop made their way over a slow link), possibly after
//   the user already let go; a refused press costs a second press at most.
// - Owe(releaseJob) stands for a press the owner refused (its checks
//   failed, or it came while an earlier release was still on its way):
//   nothing is sent for the press, but it is held like any other and its
//   release job runs when it is let go.
// - Release(why) ends the held press: its release job is sent as a stop,
//   never dropped or held back: the press's job still on its way ends
//   first (the stop does not hold its requests back), then the release's
//   requests go to the line right after the request on it. Every way of
//   letting go (button up, mouse grab lost, the page's focus lost, hidden,
//   closed) calls Release; only the first call per press counts, so the
//   release job runs exactly once per press.
// - The outcome of each job is told on the UI thread, the press's before
//   its release's (an owed press has no job and tells nothing).
// - Close (and the destructor) releases a held press and returns once
//   every job ran and its outcome was told, serving the UI thread's events
//   meanwhile (a message box a job shows is answered; user input waits):
//   the drive never keeps moving after the page went. After Close every
//   Press is refused. The destructor tells no outcome (its owner is going
//   away); owners that want the outcome of the closing release call Close
//   first.
// - Nothing here disables a control: the held button stays live, so that
//   its release always arrives.
//
//   pages::HoldSequence hold_([this](const pages::HoldSequence::Outcome& o) { ShowOutcome(o); });
//   connect(button, &HoldButton::holdPressed, [this] {
//     hold_.Press([] { return WriteJog(6); }, [] { return WriteJog(0); }, pressSequence);
//   });
//   connect(button, &HoldButton::holdReleased, [this](hold::LetGo why) { hold_.Release(why); });
//   ~Page() { hold_.Close(); }
//
// Without a Qt application (or off the thread that made it) the jobs run in
// place, in the same order, before Press and Release return.

#include "core/DriveSequence.h"
#include "core/HoldRelease.h"
#include "core/StopPath.h"
#include "platform/WorkerRunner.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace pages {

class HoldSequence {
 public:
  // The press job returns its result (0: done, else the register
  // operation's code), the release job its own. They touch no page state.
  using PressJob = std::function<int()>;
  using ReleaseJob = std::function<int()>;

  struct Outcome {
    enum class Step { Press, Release };
    Step step = Step::Press;
    int result = 0;
    // Release: the way the press ended.
    hold::LetGo why = hold::LetGo::ButtonUp;
    // Press: the press was already released when its outcome is told (the
    // page shows no held state then).
    bool releasing = false;
  };
  using OutcomeHandler = std::function<void(const Outcome&)>;

  explicit HoldSequence(OutcomeHandler onOutcome = {});
  ~HoldSequence();
  HoldSequence(const HoldSequence&) = delete;
  HoldSequence& operator=(const HoldSequence&) = delete;

  // Starts a press whose requests are `sequence`'s; false (nothing queued)
  // while one is under way or after Close. An empty job counts as done with
  // result 0.
  bool Press(PressJob press, ReleaseJob release, const drive::SequenceTag& sequence = {});
  // Holds a press that sends nothing, whose release runs `release`; false
  // (nothing held) while a press is held or after Close.
  bool Owe(ReleaseJob release);
  // Ends the held press; true when this call queued its release, false when
  // no press was held (none started, or already released).
  bool Release(hold::LetGo why);
  // Releases a held press (LetGo::Closed) and returns once every queued job
  // ran and its outcome was told. Called on another thread than the owner's
  // it only queues the release.
  void Close();

  // A press was started (or owed) and not yet released.
  bool held() const { return !cycles_.empty() && !cycles_.back()->releaseAsked; }
  // A press was started (or owed) and its release has not finished.
  bool busy() const { return !cycles_.empty(); }
  bool closed() const { return closed_; }

 private:
  // One press and its release.
  struct Cycle {
    ReleaseJob release;
    drive::SequenceTag press;  // the press's work, which its release comes after
    bool releaseAsked = false;
    hold::LetGo why = hold::LetGo::ButtonUp;
    bool pressTold = true;               // false while a press job's outcome is owed
    std::optional<int> releaseResult;    // a release that ended before its press was told
    // The press job's end (set on the worker): its release starts then.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool pressDone = true;
  };

  void Enqueue(std::function<void()> job);
  void StartWorker();
  void DrainJobs();  // worker
  void WorkerEnded();
  void Tell(const Outcome& o);
  void TellRelease(const std::shared_ptr<Cycle>& cycle, int result);

  OutcomeHandler onOutcome_;
  const std::thread::id owner_ = std::this_thread::get_id();
  // The presses whose releases have not finished, oldest first; only the
  // last may be held.
  std::deque<std::shared_ptr<Cycle>> cycles_;
  bool closed_ = false;

  std::mutex jobsMutex_;
  std::deque<std::function<void()>> jobs_;
  platform::WorkerRunner worker_;
  drive::StopPath stops_;
};

}  // namespace pages
