#include "pages/engine/model/HoldPlans.h"

#include "pages/engine/model/SettingPage.h"

#include <utility>

namespace pages {

namespace {

// The press ended before anything was written: its release has nothing to stop.
bool SentNothing(Ending ending) {
  return ending == Ending::Refused || ending == Ending::EntryRefused || ending == Ending::NotConnected;
}

}  // namespace

struct PageHolds::Cycle {
  int button = 0;
  PlanRun press;
  // Set on the owner's thread before the release job is queued; read by
  // that job on the worker and by the commit back on the owner's thread.
  std::unique_ptr<PlanRun> release;
  bool sent = true;  // worker: whether the release went to the drive
};

PageHolds::PageHolds(SettingPage& page, Handler told, std::function<LockFacts()> facts)
    : page_(page),
      told_(std::move(told)),
      facts_(facts ? std::move(facts) : std::function<LockFacts()>(CurrentLockFacts)),
      sequence_([this](const HoldSequence::Outcome& o) { Told_(o); }) {}

PageHolds::~PageHolds() {
  told_ = nullptr;
  Close();
}

int PageHolds::button() const { return cycle_ ? cycle_->button : 0; }

bool PageHolds::Press(int button, const LockFacts& facts) {
  if (sequence_.closed() || sequence_.busy() || page_.HoldOf(button) == nullptr) return false;
  auto cycle = std::make_shared<Cycle>();
  cycle->button = button;
  cycle->press = page_.BeginHold(facts, button, false);
  if (cycle->press.ended) {
    // Refused by its checks on this thread: nothing to run, nothing to release.
    const Outcome outcome = page_.Finish(cycle->press);
    Tell(Told{button, false, outcome, cycle->press.result.ending});
    return false;
  }
  cycle_ = cycle;
  const bool started = sequence_.Press(
      [cycle] {
        SettingPage::RunRegisters(cycle->press);
        return static_cast<int>(cycle->press.result.outcome);
      },
      [cycle](int) {
        if (!cycle->release) return 0;
        if (SentNothing(cycle->press.result.ending)) {
          cycle->sent = false;
          return 0;
        }
        SettingPage::RunRegisters(*cycle->release);
        return static_cast<int>(cycle->release->result.outcome);
      });
  if (!started) cycle_.reset();
  return started;
}

bool PageHolds::Release(hold::LetGo why) {
  if (!cycle_ || !sequence_.held()) return false;
  cycle_->release = std::make_unique<PlanRun>(page_.BeginHold(facts_(), cycle_->button, true));
  return sequence_.Release(why);
}

void PageHolds::Close() {
  if (sequence_.held()) Release(hold::LetGo::Closed);
  sequence_.Close();
}

void PageHolds::Told_(const HoldSequence::Outcome& o) {
  const std::shared_ptr<Cycle> cycle = cycle_;
  if (!cycle) return;
  if (o.step == HoldSequence::Outcome::Step::Press) {
    const Outcome outcome = page_.Finish(cycle->press);
    Tell(Told{cycle->button, false, outcome, cycle->press.result.ending});
    return;
  }
  // The release ends the cycle: the next press may start from here.
  cycle_.reset();
  Told t{cycle->button, true, Outcome::Done, Ending::Written, cycle->sent, o.why};
  if (cycle->release && cycle->sent) {
    t.outcome = page_.Finish(*cycle->release);
    t.ending = cycle->release->result.ending;
  }
  Tell(t);
}

void PageHolds::Tell(const Told& t) {
  if (told_) told_(t);
}

}  // namespace pages
