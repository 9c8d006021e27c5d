#pragma once
// One sequence of exchanges with the drive at a time, program-wide, and
// the one line every request to the drive takes its turn on.
//
// A sequence is what one press starts: a page's upload, download or
// command, a main-frame command (Device Connect, Run, Reset...), a dialog's
// exchange. It takes a Sequence from the owner on the UI thread when it
// starts and gives it back once its result was taken over (the commit).
// While one is out, every other TryAcquire is refused, and Busy() says so
// to whatever enables the controls that would start one (listeners hear
// each change). The periodic monitors and scans take none: their requests
// go on between the sequence's.
//
// The line: every request to the drive takes a turn here (Enter, any
// thread) and holds it until its exchange ended, so one request is on the
// line at a time whichever link carries it. A stop goes first: a stop's
// requests take the line right after the request on it, in the order the
// stops came, ahead of every other request waiting for it; and while a
// stop is out (from Stop() until it was given back) other requests wait,
// at most `stopWaitMs`, unless their own sequence is cut short meanwhile.
// Stops are taken through the one stop path (core/StopPath.h), never
// refused: Stop() hands one out whatever runs.
//
// A stop that cuts (a stop button, the toolbar's Stop) cuts the running
// sequence short: its next request is abandoned at the gate, unsent, as a
// request that got no answer, so it ends as it ends on a failed request,
// but quietly: once the gate refused one of its requests, the messages its
// thread says are not shown (the failures that follow are the cut's, not
// the drive's), so the stop's own result is what the user hears.
//
// What a stop did is what reached the drive, decided in one place
// (NoteWriteTaken): a stop press whose write the drive took stopped the
// drive, and the work it cut learns so (DriveStopped), as do the listeners
// of OnDriveStopped (a watch over an operation the stop ended). A stop
// press whose own check refused it, or whose read or write failed, stopped
// nothing: what it cut ends as it ends on any failed request, its own
// stop command included. The cut is made when the stop is pressed; whether
// the drive was stopped is known once the stop's exchange ran, so what
// depends on it is asked on the stop line after that stop (a take-back).
//
// Work that takes no sequence (a page's poll) may run under a tag of its
// own (PollTag) that its owner cuts short (Cut). A wait in place abandons
// the read of the work it waits for: of a tag (Abandon), or of a worker's
// job (platform/WorkMark.h, WorkerRunner::Abandon); that work's reads are
// refused from then on, its writes still go.
//
// A stop that needs the line cuts the read on it: while a stop waits for
// the line, a read under way that is no stop's is abandoned (the leave
// hooks wake it, Abandoned() says so), so the stop goes out within the
// read's own round trip rather than after its time-out. A write on the
// line is never cut. The link tells the gate of a read it abandoned
// (ReadAbandoned), and the work the read belonged to is cut from then on,
// whoever owned it: its later requests are refused at the gate, so nothing
// it does afterwards writes over the stop, and what its thread says is not
// shown. A sequence so cut ends as it ends on a failed request, quietly. A
// poll so cut (a periodic worker's tick, a stop path's poll: platform/
// WorkMark.h) is no failure at all: the drive's operations end it at once
// (EndPollIfCut throws platform::WorkCut, which its runner catches), so it
// skips that read, says and writes nothing for it, and polls again at its
// next tick, as a timer's tick never overlapped a command on a single UI
// thread.
//
// Leaving (the program or a project closes): Leave() cuts the running
// sequence short, abandons every later request that is not a stop's, and
// the links abandon a read under way that is not a stop's (the hooks of
// OnLeave wake it; CurrentAbandoned() says so on its thread). A stop's
// requests still go out, so the close-time writes of the pages that close
// (a servo switched off, forcing released) reach the drive; a write on the
// line finishes within its own bound.
//
//   drive::Sequence s = drive::DriveSequence::Instance().TryAcquire("upload");
//   if (!s) return;                                 // another one runs
//   worker.Start(s.Bind([..] { ...exchanges... }),
//                [.., s = std::move(s)]() mutable { Commit(); s.Release(); });
//
//   // a link, for each request (any thread):
//   drive::Turn turn = drive::DriveSequence::Instance().Enter(drive::Access::Read);
//   if (!turn) return Abandoned();                  // nothing may be sent
//   ... the exchange, the turn held until it ended ...

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {
struct WorkMark;
class WorkAbandonedHook;
}

namespace drive {

class DriveSequence;
struct SequenceState;

// A sequence as its jobs name it: copyable, kept by jobs that take
// arguments or repeat (a worker's queued commands, a keep-alive), any
// thread. Empty: runs calls as they are. It holds nothing: the Sequence
// it came from decides when the sequence ends.
class SequenceTag {
 public:
  SequenceTag() = default;
  explicit operator bool() const { return state_ != nullptr; }
  // Whether a stop, a cut or leaving cut its work short (any thread).
  bool Cut() const;
  // Whether a stop press that cut it short reached the drive (its write was
  // taken). Final once that stop's exchange ran: asked on the stop line
  // after it (any thread).
  bool DriveStopped() const;
  // Runs `call` with the sequence named on the calling thread.
  void Run(const std::function<void()>& call) const;
  // `job` with the sequence named on its thread whenever it runs.
  template <class R, class... Args>
  std::function<R(Args...)> Bind(std::function<R(Args...)> job) const {
    if (!state_) return job;
    return [tag = *this, job = std::move(job)](Args... args) -> R {
      if constexpr (std::is_void_v<R>) {
        tag.Run([&] { job(std::forward<Args>(args)...); });
      } else {
        std::optional<R> out;
        tag.Run([&] { out.emplace(job(std::forward<Args>(args)...)); });
        return std::move(*out);
      }
    };
  }

 private:
  friend class Sequence;
  friend class DriveSequence;
  explicit SequenceTag(std::shared_ptr<SequenceState> state) : state_(std::move(state)) {}
  std::shared_ptr<SequenceState> state_;
};

// Whose read waits on a link, to be asked about from another thread while
// it runs (a link's leave hook): its work and its worker's mark.
struct ReadOwner {
  const SequenceState* work = nullptr;
  std::shared_ptr<platform::WorkMark> mark;
};

// The state a sequence's jobs share with the owner.
struct SequenceState : std::enable_shared_from_this<SequenceState> {
  const char* what = "";
  bool stop = false;              // a stop: its requests go first
  // A stop press (a stop button, the toolbar's Stop): it cuts what runs,
  // and once its write reached the drive, the drive counts as stopped.
  bool press = false;
  std::atomic<bool> cut{false};   // cut short by a stop or by leaving
  // A stop press that cut it short reached the drive (NoteWriteTaken).
  std::atomic<bool> driveStopped{false};
  // A stop's: one of its writes was taken by the drive.
  std::atomic<bool> taken{false};
  // A stop press's: the work it cut short, told once its write was taken.
  // Under DriveSequence's lock.
  std::vector<std::weak_ptr<SequenceState>> cutWork;
  std::atomic<bool> abandon{false};  // its reads are abandoned, one under way included (Abandon)
  std::atomic<bool> refused{false};  // the gate refused one of its requests since
  // A poll (core/StopPath.h): run only inside StopPath::Poll, which ends it
  // when it was cut (EndPollIfCut).
  bool poll = false;
  // Stops that come after this work (a hold's release after its press):
  // they do not hold its requests back.
  std::atomic<int> stopsBehind{0};
  std::shared_ptr<SequenceState> after;  // a stop's: the work it comes after
  // Threads other than the UI thread that run its work now (SequenceTag::Run).
  std::atomic<int> workers{0};
};

// What a request does on the line: a read's wait for its answer may be
// abandoned (leaving, a wait in place); a write is never cut on the line.
enum class Access { Read, Write };

// A request's turn on the line (move-only), from Enter until it is given
// back (its destructor). Empty: refused, nothing may be sent.
class [[nodiscard]] Turn {
 public:
  Turn() = default;
  ~Turn() { Release(); }
  Turn(Turn&& other) noexcept;
  Turn& operator=(Turn&& other) noexcept;
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  explicit operator bool() const { return owner_ != nullptr; }
  void Release();

 private:
  friend class DriveSequence;
  explicit Turn(DriveSequence* owner) : owner_(owner) {}
  DriveSequence* owner_ = nullptr;
};

// A held sequence (move-only). Empty: refused.
class Sequence {
 public:
  Sequence() = default;
  ~Sequence() { Release(); }
  Sequence(Sequence&& other) noexcept;
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  explicit operator bool() const { return state_ != nullptr; }
  // `job` run with this sequence named on its thread: its requests are
  // this sequence's at the gate. An empty sequence returns `job` as it is.
  std::function<void()> Bind(std::function<void()> job) const;
  // The tag its jobs run under (empty for an empty sequence).
  SequenceTag Tag() const { return SequenceTag(state_); }
  // Whether a stop or leaving cut it short (any thread).
  bool Cut() const { return state_ && state_->cut.load(); }
  // Whether a stop press that cut it short reached the drive (any thread;
  // see SequenceTag::DriveStopped).
  bool DriveStopped() const { return state_ && state_->driveStopped.load(); }
  // Gives it back (UI thread; also the destructor).
  void Release();

 private:
  friend class DriveSequence;
  Sequence(DriveSequence* owner, std::shared_ptr<SequenceState> state) : owner_(owner), state_(std::move(state)) {}
  DriveSequence* owner_ = nullptr;
  std::shared_ptr<SequenceState> state_;
};

class DriveSequence {
 public:
  // Installs the message service's quiet check (the messages of a cut
  // sequence's thread once its requests were refused).
  DriveSequence();
  ~DriveSequence();
  DriveSequence(const DriveSequence&) = delete;
  DriveSequence& operator=(const DriveSequence&) = delete;

  // The program's owner.
  static DriveSequence& Instance();

  // A new sequence (UI thread), or an empty one while another sequence or a
  // stop runs, or once leaving began.
  Sequence TryAcquire(const char* what);
  // TryAcquire, and when refused the user is told that another exchange
  // with the drive runs (a message box in the program's language). For
  // starts that no greyed control stands for (a dialog's exchange).
  Sequence TryAcquireOrSay(const char* what);
  // A stop's sequence: never refused, leaving included. `cutRunning`: the
  // running sequence is cut short (a stop button); a close-time write cuts
  // nothing. `after`: work the stop comes after (a hold's press): its
  // requests are not held back by this stop. The one stop path
  // (core/StopPath.h) takes them.
  Sequence Stop(const char* what, bool cutRunning = true, const SequenceTag& after = {});

  // The tag of work that takes no sequence (a hold's press) and that its
  // owner may cut short when a stop of its own must pass it (Cut).
  SequenceTag WorkTag(const char* what);
  // The same for a poll, whose requests run only inside StopPath::Poll
  // (the catcher of EndPollIfCut).
  SequenceTag PollTag(const char* what);
  // Cuts the work of `tag` short (any thread): from now on its requests
  // are abandoned at the gate, one waiting there included. A stop's tag is
  // left alone. `by`: the stop that cuts it (its write taken by the drive
  // tells the work the drive was stopped).
  void Cut(const SequenceTag& tag, const Sequence* by = nullptr);
  // Cuts `tag` short and abandons its read under way (a wait in place for
  // it: the wait lasts at most a write then). A stop's tag is left alone.
  void Abandon(const SequenceTag& tag);

  // A sequence or a stop is out.
  bool Busy() const;
  // A stop is out.
  bool Stopping() const;
  // What the running sequence said it is ("" when none).
  const char* Running() const;

  // `listener(busy)` runs on the UI thread at each change of Busy(). The
  // id removes it.
  int Listen(std::function<void(bool busy)> listener);
  void Unlisten(int id);
  // Runs `call` once nothing is out (at once when so), on the UI thread.
  // Calls wait in order; one that takes a sequence holds the rest back
  // until that one ended.
  void WhenIdle(std::function<void()> call);

  // The gate and the line, before each request to the drive (any thread;
  // see the top of the file). Empty: the request is abandoned and nothing
  // may be sent (its sequence was cut short, or leaving began and it is no
  // stop's, or it is a read of abandoned work). A thread that holds the
  // line already is let through (a request inside another).
  Turn Enter(Access access = Access::Write);
  // Whether the calling thread runs a sequence that was cut short.
  bool CurrentCut() const;
  // The tag of the sequence the calling thread runs (empty: none), to ask
  // later, elsewhere, what became of it (DriveStopped).
  static SequenceTag CurrentTag();
  // The one place that decides that a stop reached the drive: a link's
  // write the drive took (its reply said so; a broadcast once sent), on the
  // writing thread. When the thread runs a stop press, the work the stop
  // cut is told the drive was stopped, and the listeners of OnDriveStopped
  // run, on this thread, before the stop's next request.
  static void NoteWriteTaken();
  // `hook` runs each time a stop press's write was taken by the drive (any
  // thread: the stop's). It may send stops (StopPath::Queue); it must not
  // wait for the stop line. The id removes it; removing waits for a call
  // under way.
  int OnDriveStopped(std::function<void()> hook);
  void RemoveDriveStoppedHook(int id);
  // Whether the calling thread runs a cut sequence whose requests the gate
  // refused, or its last read was abandoned on the line (until its next
  // request): what it says now is not shown.
  static bool CurrentRefused();
  // A link abandoned the calling thread's read under way (a stop needed
  // the line, leaving, a wait in place): what the thread says until its
  // next request is the abandonment's, not shown. When a stop needed the
  // line, the work the read belongs to (its sequence, poll or worker's job)
  // is cut: its later requests are refused and it says nothing more.
  static void ReadAbandoned();
  // Whether the calling thread runs a poll (a stop path's poll, a periodic
  // worker's tick outside any sequence) that a stop cut short: its read was
  // cut for a stop, or its owner's stop cut it.
  static bool CurrentPollCut();
  // Throws platform::WorkCut where CurrentPollCut(): the drive's operations
  // call it after each exchange, so that a cut poll goes no further than
  // the request that met the cut.
  static void EndPollIfCut();
  // Whether the calling thread runs a stop.
  static bool CurrentStop();
  // Whether a read the calling thread waits on is to be abandoned now
  // (no stop's, and leaving, a stop waiting for the line, or its work
  // abandoned). Links ask it when a leave hook woke them.
  bool CurrentAbandoned() const { return Abandoned(CurrentReader()); }
  // Whose read the calling thread's request is (its sequence, stop or
  // poll's tag, its worker's mark), to be asked about from another thread
  // while it runs: whether that read is to be abandoned.
  static ReadOwner CurrentReader();
  bool Abandoned(const ReadOwner& reader) const;

  // The running sequence (none: nothing) is cut short and its read under
  // way abandoned, as Abandon does for a tag: the first step of leaving,
  // before the pages close; other work goes on until Leave. UI thread.
  void AbandonRunning();
  // Whether a thread other than the UI thread runs work of the running
  // sequence now (a job between or inside its requests, a take-back it
  // sends): what an ending that cannot return to the UI thread's stack
  // waits for, rather than for the sequence's end, which the code that
  // holds it there (a box, a dialog) gives back. Any thread.
  bool RunningSequenceWorks() const;
  // The program or a project closes: the running sequence is cut short,
  // later requests but a stop's are abandoned, and the leave hooks run
  // (links abandon a read under way that is no stop's). UI thread.
  void Leave();
  bool LeaveRequested() const { return leaving_.load(); }
  // Leaving ended without the program's end (the user kept the window, a
  // project closed): requests go out again.
  void Stay() { leaving_ = false; }
  // A hook Leave, Abandon and a stop that waits for the line run (any
  // thread may be waiting on a link meanwhile): the link wakes a read under
  // way, which asks CurrentAbandoned() on its own thread.
  int OnLeave(std::function<void()> hook);
  void RemoveLeaveHook(int id);

  // Stop presses whose write the drive took so far (tests).
  int DriveStops() const { return driveStops_.load(); }
  // Requests waiting for the line now (tests).
  int WaitingForLine() const;
  // Back to the state of a new program (tests).
  void ResetForTests();
  void SetStopWaitMs(int ms) { stopWaitMs_ = ms; }

 private:
  friend class Sequence;
  friend class Turn;
  void Release(const std::shared_ptr<SequenceState>& state);
  void Notify(bool wasBusy);
  void GiveLineBack();
  void RunHooks();
  // Whether a request of `current` (the calling thread's sequence, may be
  // null) is refused now. Under mutex_ or not: reads atomics only.
  bool Refused(const SequenceState* current, Access access) const;

  mutable std::mutex mutex_;
  std::condition_variable lineFree_;  // the line, a stop's end, a cut, leaving
  std::shared_ptr<SequenceState> holder_;
  int stops_ = 0;
  // The line: held by one thread's request at a time; stops waiting for it
  // are served in the order they came (their tickets).
  bool lineHeld_ = false;
  std::thread::id lineThread_;
  int lineDepth_ = 0;  // requests inside the one that holds it
  int waiting_ = 0;    // requests waiting for the line
  // The stops waiting for the line, first first: their tickets, and their
  // states (a read cut for one of them is work it cut).
  struct WaitingStop {
    uint64_t ticket;
    SequenceState* stop;
  };
  std::deque<WaitingStop> stopQueue_;
  // Stops waiting for the line (stopQueue_'s size, read without mutex_ by
  // Abandoned, which the links ask under locks of their own).
  std::atomic<int> stopsForLine_{0};
  uint64_t nextTicket_ = 0;
  std::atomic<bool> leaving_{false};
  std::atomic<int> stopWaitMs_{5000};  // set by tests while workers may wait
  int nextId_ = 1;
  std::map<int, std::function<void(bool)>> listeners_;
  // The leave hooks: their own lock, held while they run (never with mutex_).
  std::mutex hooksMutex_;
  std::atomic<int> nextHookId_{1};
  std::map<int, std::function<void()>> leaveHooks_;
  // The hooks of OnDriveStopped: their own lock, held while they run.
  std::mutex stoppedHooksMutex_;
  std::map<int, std::function<void()>> stoppedHooks_;
  std::atomic<int> driveStops_{0};
  std::vector<std::function<void()>> whenIdle_;
  // Made last, removed first: a wait in place abandoned a worker's job and
  // the links' reads under way are woken to ask (RunHooks).
  std::unique_ptr<platform::WorkAbandonedHook> wake_;
};

}  // namespace drive
