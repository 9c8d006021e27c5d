#pragma once
// Periodic work on a thread of its own: the owner's tick (the reads of one
// refresh, one poll) at once and then once a period, one-off commands
// queued between the ticks (a force click, a press, a keep-alive, a
// release), and what ticks and commands produce handed back to the owner's
// thread in order. The worker knows nothing of what its ticks do: monitor
// flags, interlocks and messages belong to the owner.
//
// Timing:
//  - Start runs the first tick at once (or, asked so, one period later, as
//    a timer's first tick), then one each period measured from the start of
//    the tick before. A tick never starts while another tick or a command
//    runs; a tick that took longer than the period is followed by the next
//    one at once.
//  - The waits are on a condition variable: Stop, SetPeriod, Resume and a
//    posted command act at once, not at the end of the period. A new period
//    counts from the moment it was set, as re-arming a timer does.
//  - A tick that was already due when SetPeriod was called may still start
//    after it returned. Each tick says which SetPeriod its time followed
//    (PeriodicTick::schedule, the number SetPeriod returns), so an owner
//    that starts new work with a new period tells that late tick of the old
//    schedule from the first one of the new.
//  - A tick that comes due while a command runs is skipped, not run late:
//    the next one comes a period after the skipped one was due. So is a
//    tick for which the owner's `busy` says a request of its own is still
//    in flight. `skipped()` counts both.
//  - Pause holds the ticks (commands still run) without ending the thread;
//    Resume starts them again as Start did, counted from then.
//
// Commands:
//  - Post queues a command from any thread; commands run on the worker in
//    the order posted, between ticks: one posted while a tick runs runs
//    after that tick, before the next. Commands still queued run before a
//    due tick.
//
// Hand-over:
//  - A tick or command returns what the owner shows (`deliver`), which runs
//    on the owner's thread in the order the worker produced it. A result
//    that ends the worker (`stop`) takes no new commands; the commands
//    queued before it still run (their deliveries come), then its own
//    `deliver` runs on the owner's thread while the worker waits, and then
//    its `announce` on the worker thread: the place for the message that
//    says why the work ended. A message box asked for by a worker waits for
//    the UI thread's answer, so the thread ends only once the box was
//    answered, and no delivery opens a box (a page may go away while a
//    box's own event loop runs, but not while its worker's thread runs).
//  - That ending delivery may Start the worker again, Stop or Join it, or
//    destroy it (its owner closing): the worker thread waiting for the
//    delivery is let go first (Stop drops its announcement, Join lets it
//    run), so none of them waits for a thread that waits for it.
//
// Stop:
//  - Stop (and the destructor) returns once the thread ended, serving the
//    owner's events meanwhile, so a tick or command waiting for a message
//    box finishes; what runs is abandoned (platform/WorkMark.h): a read
//    waiting for the drive gives up and later reads are refused, writes
//    still go, so the wait lasts at most a write on the line. No tick starts after it; what the stopped
//    work still delivers is dropped, and so is the announcement of a result
//    that ended it meanwhile. Closing a page while a read is in flight is
//    therefore safe: the page stops the worker before anything its ticks
//    use goes away.
//  - Commands already queued when Stop is called still run before the
//    thread ends (a queued release of a held button must not be lost while
//    the drive may still move); Stop(Pending::Drop) drops them instead.
//    Post refuses (returns false) from Stop on, and once a result ended the
//    worker: the owner then knows that command did not run.
//
// Stream readers:
//  - A worker started as a reader (Options::reader) ticks for a stream
//    whose tick sends one request and then blocks on the line for its
//    reply, up to about a period. Its ticks keep to a fixed grid: each is
//    due a period after the one before was due, not after that one
//    started, so a tick that a busy machine woke late does not push the
//    ones after it. A tick that ended after the next one was due is
//    followed by it at once; when a tick starts more than two periods
//    behind the grid, the grid starts again from it (no burst). Before
//    each tick the worker waits once on the clock for its due time, even
//    one already past, and the tick runs when that wait returned (a wait
//    that a command, a stop or a new period ended is made again). The
//    thread asks the scheduler to favour it as far as an unprivileged
//    process may (platform/ThreadPriority.h).
//  - Options::opening runs on the worker before anything else, as a
//    command; the ticks are counted from its end. A reader opens its
//    stream there (configures the peer); a result that ends the worker
//    ends it before any tick.
//
// Stops:
//  - A tick whose read of the drive a stop cut on the line is skipped, as a
//    timer's tick on a single UI thread never overlapped a command: what it
//    found is nobody's, so its result is dropped (nothing delivered, the
//    worker not ended), and the next tick comes as usual. A tick that
//    throws WorkCut (the drive's operations do, in a poll cut short) ends
//    there, skipped so too (platform/WorkMark.h). A skipped tick does not
//    count: the next one takes its number (a cut first tick comes again as
//    the first).
//
// The clock is injected: the program waits on the steady clock, tests on a
// clock they advance by hand.
//
//   platform::PeriodicWorker poll_;
//   poll_.Start(100ms, [this](const platform::PeriodicTick&) {
//     Reading r = ReadOnce();                               // worker thread
//     return platform::PeriodicResult{!r.ok, [this, r] { Show(r); },   // owner thread
//                                     [r] { SayWhyItStopped(r); }};    // worker, at the end
//   });
//   poll_.Post([this] { return Release(); });               // between two ticks
//   ~Page() { poll_.Stop(); }

#include "platform/PeriodicClock.h"
#include "platform/WorkerRunner.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {

struct PeriodicTick {
  int number = 0;  // 0 for the first tick of a Start
  // The last SetPeriod (its number) in force when the tick came due; 0
  // before any.
  uint64_t schedule = 0;
  bool first() const { return number == 0; }
};

// What a tick or a command hands back.
struct PeriodicResult {
  // The worker ends after this (see the top of the file).
  bool stop = false;
  // Runs on the owner's thread (may be empty).
  std::function<void()> deliver;
  // A result that ends the worker: runs on the worker thread once `deliver`
  // ran (not when the worker was stopped meanwhile). May be empty.
  std::function<void()> announce;
};

// A result whose `deliver` runs on the owner's thread.
PeriodicResult Deliver(std::function<void()> deliver);

class PeriodicWorker {
 public:
  using TickFn = std::function<PeriodicResult(const PeriodicTick&)>;
  using CommandFn = std::function<PeriodicResult()>;

  struct Options {
    // False: the first tick comes one period after Start (and Resume).
    bool firstTickAtOnce = true;
    // Worker thread, when a tick is due: true says a request of the
    // owner's own is still in flight, and the tick is skipped. May be empty.
    std::function<bool()> busy;
    // A stream reader (see the top of the file).
    bool reader = false;
    // Runs first on the worker (see the top of the file). May be empty.
    std::function<PeriodicResult()> opening;
  };

  enum class Pending {
    Run,   // commands already queued run before the thread ends
    Drop,  // they are dropped
  };

  // The owner is the calling thread (it needs a Qt event loop). `clock`
  // must outlive the worker.
  explicit PeriodicWorker(PeriodicClock& clock = SteadyPeriodicClock());
  ~PeriodicWorker();
  PeriodicWorker(const PeriodicWorker&) = delete;
  PeriodicWorker& operator=(const PeriodicWorker&) = delete;

  // Owner thread. Starts ticking `tick` (a running worker is stopped
  // first, its queued commands run). An empty `tick`: the worker only runs
  // commands. False, with nothing started, for a period below 1 ms, off the
  // owner thread or without a QCoreApplication.
  bool Start(std::chrono::milliseconds period, TickFn tick, Options options);
  bool Start(std::chrono::milliseconds period, TickFn tick) { return Start(period, std::move(tick), Options{}); }
  // Owner thread. Ends the worker (see the top of the file).
  void Stop(Pending pending = Pending::Run);
  // Owner thread. Returns once the worker ended by a result of its own
  // (its delivery ran), serving the owner's events meanwhile, as Stop
  // does, but asks nothing of the worker; at once when no thread runs.
  void Join();

  // Any thread. Queues a one-off command; false when the worker takes none
  // (not started, stopped, or ended by a result).
  bool Post(CommandFn command);
  // Worker thread, inside a tick, a command or the opening: runs `deliver`
  // on the owner's thread now (progress of a long tick), in order with
  // what the results deliver; dropped once the worker was stopped.
  void PostToOwner(std::function<void()> deliver);
  // Owner thread. Returns once every command posted before it ran and what
  // it delivered was handed over (or the worker ended meanwhile), serving
  // the owner's events. False when the worker takes no commands.
  bool Flush();

  // Any thread. Holds the ticks: none starts until Resume (one running
  // ends and delivers as usual). Commands still run.
  void Pause();
  // Any thread. Ticks again: the next one at once or a period from now, as
  // the Start's options say.
  void Resume();

  // Any thread. The period of a running worker; the next tick comes
  // `period` after now (a period below 1 ms is ignored). Also the period of
  // the next Start. Returns the number of this new schedule: the ticks due
  // on it carry it (or a later one), a tick due before it a lower one.
  uint64_t SetPeriod(std::chrono::milliseconds period);
  std::chrono::milliseconds Period() const;

  // Owner thread: true from Start until Stop, or until the delivery of the
  // result that ended the worker runs (false inside that delivery).
  bool Running() const { return running_; }
  // Any thread: Pause was called and no Resume since (or Start).
  bool Paused() const;
  // Ticks started and ticks skipped by the current or last Start.
  int ticks() const;
  int skipped() const;

 private:
  void Loop(uint64_t generation, TickFn tick);
  // Worker thread: one tick; nullopt when a stop cut its read (skipped).
  static std::optional<PeriodicResult> RunTick(const TickFn& tick, const PeriodicTick& due);
  // Worker thread: posts the delivery of `r`, or keeps `r` as the result
  // that ends the worker.
  void Hand(uint64_t generation, PeriodicResult r, std::optional<PeriodicResult>& ending);
  // Worker thread: runs `deliver` of the ending result on the owner's
  // thread and waits for it; false when the worker was stopped meanwhile.
  bool DeliverEnd(uint64_t generation, std::function<void()> deliver);
  // Owner thread, inside the ending delivery: lets the worker thread that
  // waits for it go on, with its announcement or without.
  struct EndHandoff;
  void ReleaseEnd(bool delivered);

  PeriodicClock& clock_;
  WorkerRunner runner_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<CommandFn> queue_;
  std::chrono::milliseconds period_{1000};
  Options options_;
  bool accepting_ = false;  // Post queues
  bool stopRequested_ = false;
  bool paused_ = false;
  bool resumed_ = false;
  bool periodChanged_ = false;
  PeriodicClock::TimePoint periodSetAt_{};
  uint64_t schedule_ = 0;  // SetPeriod calls, over every Start
  int ticks_ = 0;
  int skipped_ = 0;

  // Owner thread only.
  bool running_ = false;
  uint64_t generation_ = 0;  // a delivery of an older Start is dropped
  // Set while the delivery of the result that ended the worker runs.
  std::shared_ptr<EndHandoff> ending_;
  // The generation of the running thread: set by Start before the thread
  // begins, read by the worker.
  uint64_t workerGeneration_ = 0;
};

}  // namespace platform
