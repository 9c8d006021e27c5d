#include "pages/engine/model/HoldPlans.h"

#include "pages/engine/model/SettingPage.h"

#include <optional>
#include <utility>

namespace pages {

struct PageHolds::Cycle {
  int button = 0;
  // The press plan; when it was refused on the owner's thread (or not
  // taken at all) only the release goes to the sequence.
  PlanRun press;
  // Let go while the press's page part ran (a message it showed took the focus).
  std::optional<hold::LetGo> letGo;
  bool releasing = false;
  // Set on the owner's thread before the release job is queued; read by
  // that job on the worker and by the commit back on the owner's thread.
  std::unique_ptr<PlanRun> release;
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

int PageHolds::button() const {
  if (pressing_) return pressing_->button;
  return sequence_.held() && !cycles_.empty() ? cycles_.back()->button : 0;
}

HoldSequence::ReleaseJob PageHolds::ReleaseJob(const std::shared_ptr<Cycle>& cycle) {
  return [cycle] {
    if (!cycle->release) return 0;
    SettingPage::RunRegisters(*cycle->release);
    return static_cast<int>(cycle->release->result.outcome);
  };
}

bool PageHolds::Press(int button, const LockFacts& facts, const drive::SequenceTag& sequence) {
  if (pressing_ || sequence_.closed() || sequence_.held() || page_.HoldOf(button) == nullptr) return false;
  auto cycle = std::make_shared<Cycle>();
  cycle->button = button;
  // Held from here on: a release that comes while the page part shows a
  // message waits until the press has gone its way.
  pressing_ = cycle;
  // While an earlier release is on its way the press is not taken: it
  // would move the drive at a moment the user did not choose.
  const bool taken = !sequence_.busy();
  if (taken) cycle->press = page_.BeginHold(facts, button, false);
  const bool runs = taken && !cycle->press.ended;
  // Listed before the sequence hears of it: without an event loop the
  // sequence tells outcomes before it returns.
  cycles_.push_back(cycle);
  // A refused press sends nothing, but its release is owed as every
  // release is: it stops the drive whatever moved it.
  const bool queued = runs ? sequence_.Press(
                                 [cycle] {
                                   SettingPage::RunRegisters(cycle->press);
                                   return static_cast<int>(cycle->press.result.outcome);
                                 },
                                 ReleaseJob(cycle), sequence)
                           : sequence_.Owe(ReleaseJob(cycle));
  pressing_.reset();
  if (!queued) {
    // Closed while the page part ran.
    cycles_.pop_back();
    return false;
  }
  if (taken && !runs) {
    const Outcome outcome = page_.Finish(cycle->press);
    Tell(Told{button, false, outcome, cycle->press.result.ending});
  }
  if (cycle->letGo) Release(*cycle->letGo);
  return runs;
}

bool PageHolds::Release(hold::LetGo why) {
  if (pressing_) {
    if (pressing_->letGo) return false;
    pressing_->letGo = why;
    return true;
  }
  if (!sequence_.held() || cycles_.empty()) return false;
  const std::shared_ptr<Cycle> cycle = cycles_.back();
  if (cycle->releasing) return false;
  cycle->releasing = true;
  cycle->release = std::make_unique<PlanRun>(page_.BeginHold(facts_(), cycle->button, true));
  return sequence_.Release(why);
}

void PageHolds::Close() {
  if (held()) Release(hold::LetGo::Closed);
  sequence_.Close();
}

void PageHolds::Told_(const HoldSequence::Outcome& o) {
  if (cycles_.empty()) return;
  // The sequence tells in the order of its cycles, which are these.
  const std::shared_ptr<Cycle> cycle = cycles_.front();
  if (o.step == HoldSequence::Outcome::Step::Press) {
    const Outcome outcome = page_.Finish(cycle->press);
    Tell(Told{cycle->button, false, outcome, cycle->press.result.ending});
    return;
  }
  // The release ends the cycle: the next press may start once none is left.
  cycles_.pop_front();
  Told t{cycle->button, true, Outcome::Done, Ending::Written, o.why};
  if (cycle->release) {
    t.outcome = page_.Finish(*cycle->release);
    t.ending = cycle->release->result.ending;
  }
  Tell(t);
}

void PageHolds::Tell(const Told& t) {
  if (told_) told_(t);
}

}  // namespace pages
