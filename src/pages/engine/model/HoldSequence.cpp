#include "pages/engine/model/HoldSequence.h"

#include <thread>
#include <utility>

namespace pages {

HoldSequence::HoldSequence(OutcomeHandler onOutcome) : onOutcome_(std::move(onOutcome)) {}

HoldSequence::~HoldSequence() {
  onOutcome_ = nullptr;
  Close();
}

bool HoldSequence::Press(PressJob press, ReleaseJob release, const drive::SequenceTag& sequence) {
  if (closed_ || busy()) return false;
  auto cycle = std::make_shared<Cycle>();
  cycle->release = std::move(release);
  // The press's requests are work its release can cut short: its
  // sequence's, else a tag of its own.
  cycle->press = sequence ? sequence : drive::DriveSequence::Instance().WorkTag("hold press");
  cycle->pressTold = false;
  cycle->pressDone = false;
  cycles_.push_back(cycle);
  Enqueue([this, cycle, press = cycle->press.Bind(std::move(press))] {
    const int result = press ? press() : 0;
    // Its outcome is handed over before its release may start, so that it
    // is told first.
    const auto ended = [cycle] {
      {
        std::lock_guard lock(cycle->doneMutex);
        cycle->pressDone = true;
      }
      cycle->doneChanged.notify_all();
    };
    struct End {
      std::function<void()> ended;
      ~End() { ended(); }
    } end{ended};
    worker_.Post([this, cycle, result] {
      cycle->pressTold = true;
      Outcome o;
      o.step = Outcome::Step::Press;
      o.result = result;
      o.releasing = cycle->releaseAsked;
      Tell(o);
      // A release that ended first is told now, after its press.
      if (cycle->releaseResult) TellRelease(cycle, *cycle->releaseResult);
    });
  });
  return true;
}

bool HoldSequence::Owe(ReleaseJob release) {
  if (closed_ || held()) return false;
  auto cycle = std::make_shared<Cycle>();
  cycle->release = std::move(release);
  cycles_.push_back(std::move(cycle));
  return true;
}

bool HoldSequence::Release(hold::LetGo why) {
  if (!held()) return false;
  std::shared_ptr<Cycle> cycle = cycles_.back();
  cycle->releaseAsked = true;
  cycle->why = why;
  // A stop: the press's job ends first (the stop does not hold it back),
  // then the release's requests go to the line right after the request on
  // it, ahead of every poll waiting.
  drive::StopOrder order{"hold release",
                         [this, cycle, release = std::move(cycle->release)]() -> drive::StopDelivery {
                           {
                             std::unique_lock lock(cycle->doneMutex);
                             cycle->doneChanged.wait(lock, [&] { return cycle->pressDone; });
                           }
                           const int result = release ? release() : 0;
                           return [this, cycle, result] {
                             if (cycle->pressTold) TellRelease(cycle, result);
                             else cycle->releaseResult = result;
                           };
                         },
                         false};
  order.after = cycle->press;
  stops_.Send(std::move(order));
  return true;
}

void HoldSequence::TellRelease(const std::shared_ptr<Cycle>& cycle, int result) {
  std::erase(cycles_, cycle);
  Outcome o;
  o.step = Outcome::Step::Release;
  o.result = result;
  o.why = cycle->why;
  Tell(o);
}

void HoldSequence::Close() {
  closed_ = true;
  Release(hold::LetGo::Closed);
  // A worker that ends while jobs wait is started again when its end is
  // served, so this loops until the queue ran dry. Only the owner can wait
  // (Join returns at once elsewhere).
  if (std::this_thread::get_id() != owner_) return;
  while (worker_.Running()) worker_.Join();
  stops_.Flush();
}

void HoldSequence::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(jobsMutex_);
    jobs_.push_back(std::move(job));
  }
  // A running worker takes the job before it ends, or its end (served on
  // this thread after this call) finds it and starts the worker again.
  if (!worker_.Running()) StartWorker();
}

void HoldSequence::StartWorker() {
  if (!worker_.Start([this] { DrainJobs(); }, [this] { WorkerEnded(); })) {
    // No event loop to hand the jobs to a worker: run them here, in order,
    // rather than drop a release.
    DrainJobs();
  }
}

void HoldSequence::DrainJobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(jobsMutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void HoldSequence::WorkerEnded() {
  bool more = false;
  {
    std::lock_guard lock(jobsMutex_);
    more = !jobs_.empty();
  }
  if (more) StartWorker();
}

void HoldSequence::Tell(const Outcome& o) {
  if (onOutcome_) onOutcome_(o);
}

}  // namespace pages
