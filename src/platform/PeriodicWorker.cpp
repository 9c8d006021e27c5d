#include "platform/PeriodicWorker.h"

#include "platform/WorkMark.h"

#include "platform/ThreadPriority.h"
#include "platform/UiWait.h"

#include <QCoreApplication>

#include <algorithm>

#include <memory>
#include <utility>

namespace platform {

PeriodicResult Deliver(std::function<void()> deliver) {
  PeriodicResult r;
  r.deliver = std::move(deliver);
  return r;
}

PeriodicWorker::PeriodicWorker(PeriodicClock& clock) : clock_(clock) {}

PeriodicWorker::~PeriodicWorker() { Stop(); }

bool PeriodicWorker::Start(std::chrono::milliseconds period, TickFn tick, Options options) {
  if (period < std::chrono::milliseconds(1)) return false;
  Stop();
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = false;
    paused_ = false;
    resumed_ = false;
    periodChanged_ = false;
    period_ = period;
    options_ = std::move(options);
    ticks_ = 0;
    skipped_ = 0;
    accepting_ = true;
  }
  const uint64_t generation = ++generation_;
  workerGeneration_ = generation;
  if (!runner_.Start([this, generation, tick = std::move(tick)] { Loop(generation, tick); })) {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    return false;
  }
  running_ = true;
  return true;
}

void PeriodicWorker::Stop(Pending pending) {
  // Deliveries still queued belong to the work being stopped.
  ++generation_;
  running_ = false;
  std::deque<CommandFn> dropped;
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
    accepting_ = false;
    if (pending == Pending::Drop) {
      dropped.swap(queue_);
    }
  }
  cv_.notify_all();
  dropped.clear();  // what the commands hold goes outside the lock
  // Called from the delivery of the result that ended the worker: the
  // worker thread waits for that delivery, so it is let go first, and the
  // announcement is dropped with the rest of the stopped work. The tick
  // or command under way is abandoned: its read on the line gives up, so
  // the wait lasts at most a write.
  ReleaseEnd(false);
  runner_.Abandon();
}

void PeriodicWorker::Join() {
  // From the ending delivery: the worker goes on to its announcement.
  ReleaseEnd(true);
  runner_.Join();
}

struct PeriodicWorker::EndHandoff {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  bool delivered = false;
};

void PeriodicWorker::ReleaseEnd(bool delivered) {
  if (!ending_) return;
  const std::shared_ptr<EndHandoff> handoff = std::move(ending_);
  ending_.reset();
  std::lock_guard lock(handoff->mutex);
  handoff->done = true;
  handoff->delivered = delivered;
  handoff->cv.notify_all();
}

void PeriodicWorker::PostToOwner(std::function<void()> deliver) {
  if (!deliver) return;
  runner_.Post([this, generation = workerGeneration_, deliver = std::move(deliver)] {
    if (generation == generation_) deliver();
  });
}

bool PeriodicWorker::Post(CommandFn command) {
  if (!command) return false;
  {
    std::lock_guard lock(mutex_);
    if (!accepting_) return false;
    queue_.push_back(std::move(command));
  }
  cv_.notify_all();
  return true;
}

bool PeriodicWorker::Flush() {
  auto done = std::make_shared<bool>(false);  // owner thread only
  const bool posted = Post([done] {
    PeriodicResult r;
    r.deliver = [done] { *done = true; };
    return r;
  });
  if (!posted) return false;
  ServeUntil([&] { return *done || !runner_.Running(); });
  return true;
}

void PeriodicWorker::Pause() {
  std::lock_guard lock(mutex_);
  paused_ = true;
}

void PeriodicWorker::Resume() {
  {
    std::lock_guard lock(mutex_);
    if (!paused_) return;
    paused_ = false;
    resumed_ = true;
  }
  cv_.notify_all();
}

uint64_t PeriodicWorker::SetPeriod(std::chrono::milliseconds period) {
  uint64_t schedule = 0;
  {
    std::lock_guard lock(mutex_);
    if (period < std::chrono::milliseconds(1)) return schedule_;
    period_ = period;
    periodChanged_ = true;
    periodSetAt_ = clock_.Now();
    schedule = ++schedule_;
  }
  cv_.notify_all();
  return schedule;
}

std::chrono::milliseconds PeriodicWorker::Period() const {
  std::lock_guard lock(mutex_);
  return period_;
}

bool PeriodicWorker::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

int PeriodicWorker::ticks() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}

int PeriodicWorker::skipped() const {
  std::lock_guard lock(mutex_);
  return skipped_;
}

void PeriodicWorker::Hand(uint64_t generation, PeriodicResult r, std::optional<PeriodicResult>& ending) {
  if (r.stop && !ending) {
    {
      std::lock_guard lock(mutex_);
      accepting_ = false;
    }
    ending = std::move(r);
    return;
  }
  // A command that runs while the worker ends cannot end it again: only
  // its delivery counts.
  if (r.deliver) {
    runner_.Post([this, generation, deliver = std::move(r.deliver)] {
      if (generation == generation_) deliver();
    });
  }
}

bool PeriodicWorker::DeliverEnd(uint64_t generation, std::function<void()> deliver) {
  auto handoff = std::make_shared<EndHandoff>();
  // Stop joins serving the owner's events, so the call runs before the
  // runner can go: the wait below always ends.
  runner_.Post([this, generation, handoff, deliver = std::move(deliver)] {
    const bool current = generation == generation_;
    if (current) {
      running_ = false;
      ending_ = handoff;
      if (deliver) deliver();
    }
    std::lock_guard lock(handoff->mutex);
    // Let go by a Stop or Join inside the delivery, which may also have
    // ended the worker itself: nothing of it is touched any more.
    if (handoff->done) return;
    if (current) ending_.reset();
    handoff->done = true;
    handoff->delivered = current;
    handoff->cv.notify_all();
  });
  std::unique_lock lock(handoff->mutex);
  handoff->cv.wait(lock, [&] { return handoff->done; });
  return handoff->delivered;
}

std::optional<PeriodicResult> PeriodicWorker::RunTick(const TickFn& tick, const PeriodicTick& due) {
  // A tick whose read a stop cut is skipped: what it found is nobody's
  // (WorkMark.h); the next tick comes as usual.
  PeriodicResult r;
  if (!RunPollTick([&] { r = tick(due); })) return std::nullopt;
  return r;
}

void PeriodicWorker::Loop(uint64_t generation, TickFn tick) {
  using TimePoint = PeriodicClock::TimePoint;
  // Set by Start before the thread began; only read here.
  const bool reader = options_.reader;
  if (reader) FavourCallingThread();
  std::optional<PeriodicResult> ending;
  if (options_.opening) Hand(generation, options_.opening(), ending);
  bool atOnce = true;
  TimePoint next;
  {
    std::lock_guard lock(mutex_);
    atOnce = options_.firstTickAtOnce;
    next = clock_.Now() + (atOnce ? std::chrono::milliseconds(0) : period_);
  }
  // A first tick due at once stays so when the period changes before it.
  bool immediate = atOnce;
  // A reader waits on the clock once before each tick, even when it is
  // due, and its tick is due once that wait returned with nothing else to
  // do: the clock decides (a test's clock may hold the wait or jump).
  bool waited = false;
  const auto woken = [this] { return stopRequested_ || periodChanged_ || resumed_ || !queue_.empty(); };
  for (int n = 0;;) {
    CommandFn command;
    bool due = false;
    // Read with the due time, under the lock SetPeriod takes.
    uint64_t schedule = 0;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        if (!queue_.empty()) {
          command = std::move(queue_.front());
          queue_.pop_front();
          break;
        }
        if (stopRequested_ || ending) break;
        if (resumed_) {
          resumed_ = false;
          periodChanged_ = false;
          immediate = atOnce;
          waited = false;
          next = clock_.Now() + (atOnce ? std::chrono::milliseconds(0) : period_);
        }
        if (periodChanged_) {
          periodChanged_ = false;
          waited = false;
          if (!immediate) next = periodSetAt_ + period_;
        }
        if (!tick || paused_) {
          cv_.wait(lock, woken);
          continue;
        }
        if (reader ? waited : clock_.Now() >= next) {
          due = true;
          schedule = schedule_;
          break;
        }
        clock_.WaitUntil(lock, cv_, next, woken);
        waited = true;
      }
    }
    if (command) {
      const TimePoint began = clock_.Now();
      // A command starts afresh, whatever a tick before it met.
      if (const std::shared_ptr<WorkMark> mark = CurrentWorkMark()) mark->cut = false;
      PeriodicResult r = command();
      {
        std::lock_guard lock(mutex_);
        const TimePoint ended = clock_.Now();
        // The ticks that came due while the command ran are skipped; one
        // already due before it began still runs.
        if (tick && !paused_ && next > began) {
          while (next <= ended) {
            next += period_;
            ++skipped_;
          }
        }
      }
      Hand(generation, std::move(r), ending);
      waited = false;
      continue;
    }
    if (!due) break;
    if (options_.busy && options_.busy()) {
      std::lock_guard lock(mutex_);
      next += period_;
      ++skipped_;
      waited = false;
      continue;
    }
    // The start is taken before the tick counts: whoever sees the count
    // and moves the clock on cannot move the next tick's time with it.
    const TimePoint started = clock_.Now();
    TimePoint nextDue;
    {
      std::lock_guard lock(mutex_);
      ++ticks_;
      // A reader's grid: a period after this tick was due, unless it
      // started more than two periods late.
      nextDue = next + period_;
      if (nextDue + period_ <= started) nextDue = started + period_;
    }
    immediate = false;
    waited = false;
    std::optional<PeriodicResult> ran = RunTick(tick, PeriodicTick{n, schedule});
    // A tick a stop cut is skipped whole: the next one takes its number
    // (a first tick that was cut comes again as the first).
    if (ran) ++n;
    PeriodicResult r = ran ? std::move(*ran) : PeriodicResult{};
    {
      std::lock_guard lock(mutex_);
      next = reader ? nextDue : started + period_;
    }
    Hand(generation, std::move(r), ending);
  }
  if (ending && DeliverEnd(generation, std::move(ending->deliver)) && ending->announce) ending->announce();
}

}  // namespace platform
