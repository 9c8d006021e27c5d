#pragma once
// One sequence of exchanges with the drive at a time, program-wide.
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
// A stop is never held back: Stop() hands out its sequence whatever runs.
// The sequence that runs is cut short: its next request is abandoned at
// the gate, unsent, as a request that got no answer, so it ends as it ends
// on a failed request, but quietly: once the gate refused one of its
// requests, the messages its thread says are not shown (the failures that
// follow are the cut's, not the drive's), so the stop's own result is what
// the user hears. The stop's requests pass the gate first: once a
// stop is out, other requests wait at the gate until it ended, so the stop
// goes to the line right after the request on it.
//
// A page's poll takes no sequence, but may run under a poll tag
// (PollTag): a stop the page posts ahead of its queue cuts the poll under
// way short (Cut), so that the poll's later requests are abandoned rather
// than waiting at the gate for the stop that waits for the poll.
//
// Leaving (the window closes): Leave() cuts the running sequence short as
// a stop does and abandons every later request; a link abandons the read
// it is waiting on (LeaveRequested(), and the hooks of OnLeave), while a
// write on the line finishes within its own bound.
//
// The gate: every request to the drive calls EnterRequest first (any
// thread); a false answer means the request is abandoned and nothing may be
// sent. A job knows itself as its sequence's through Bind, which runs it
// with the sequence named on its thread.
//
//   drive::Sequence s = drive::DriveSequence::Instance().TryAcquire("upload");
//   if (!s) return;                                 // another one runs
//   worker.Start(s.Bind([..] { ...exchanges... }),
//                [.., s = std::move(s)]() mutable { Commit(); s.Release(); });

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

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

// The state a sequence's jobs share with the owner.
struct SequenceState {
  const char* what = "";
  bool stop = false;              // a stop: its requests go first
  std::atomic<bool> cut{false};   // cut short by a stop or by leaving
  std::atomic<bool> refused{false};  // the gate refused one of its requests since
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
  // A stop's sequence: never refused. The running sequence is cut short.
  Sequence Stop(const char* what);

  // The tag of work that takes no sequence (a page's poll) and that its
  // owner may cut short when a stop of its own must pass it (Cut).
  SequenceTag PollTag(const char* what);
  // Cuts the work of `tag` short (any thread): from now on its requests
  // are abandoned at the gate, one waiting there included. A stop's tag is
  // left alone.
  void Cut(const SequenceTag& tag);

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

  // The gate, before each request to the drive (any thread). False: the
  // request is abandoned, nothing may be sent (its sequence was cut short,
  // or leaving began). A request of no stop waits here while a stop is out
  // (at most `stopWaitMs`), unless its sequence is cut short meanwhile.
  bool EnterRequest();
  // Whether the calling thread runs a sequence that was cut short.
  bool CurrentCut() const;
  // Whether the calling thread runs a cut sequence whose requests the gate
  // refused: what it says now is not shown.
  static bool CurrentRefused();

  // The window closes: the running sequence is cut short, later requests
  // are abandoned, and the leave hooks run (links abandon a read under
  // way). UI thread.
  void Leave();
  bool LeaveRequested() const { return leaving_.load(); }
  // Leaving was called off (the user kept the window): requests go out again.
  void Stay() { leaving_ = false; }
  // A hook Leave runs (any thread may be waiting on a link meanwhile).
  int OnLeave(std::function<void()> hook);
  void RemoveLeaveHook(int id);

  // Back to the state of a new program (tests).
  void ResetForTests();
  void SetStopWaitMs(int ms) { stopWaitMs_ = ms; }

 private:
  friend class Sequence;
  void Release(const std::shared_ptr<SequenceState>& state);
  void Notify(bool wasBusy);

  mutable std::mutex mutex_;
  std::condition_variable stopEnded_;
  std::shared_ptr<SequenceState> holder_;
  int stops_ = 0;
  std::atomic<bool> leaving_{false};
  std::atomic<int> stopWaitMs_{5000};  // set by tests while workers may wait
  int nextId_ = 1;
  std::map<int, std::function<void(bool)>> listeners_;
  // The leave hooks: their own lock, held while they run (never with mutex_).
  std::mutex hooksMutex_;
  int nextHookId_ = 1;
  std::map<int, std::function<void()>> leaveHooks_;
  std::vector<std::function<void()>> whenIdle_;
};

}  // namespace drive
