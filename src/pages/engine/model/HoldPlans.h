#pragma once
// The hold buttons of a page (PageDescriptor::holds), free of widgets: a
// press starts the button's press plan on a HoldSequence worker, a release
// its release plan through the program's one stop path. As with the other plans, the page part
// (checks of entries and locks) and the commit run here on the owner's (UI)
// thread and only the register calls run on the worker.
//
// - Press(button) starts the button's press plan and returns true. It
//   returns false and does nothing while a press is held, after Close and
//   for a button without a hold. It returns false too for a press refused
//   here, by its page part (its message is shown and its ending told at
//   once) or because an earlier press's release is still on its way; such
//   a press sends nothing but is held (held()) until its release.
// - Release(why) runs the release plan of the held press once, however the
//   press ends, as a stop: a press request on the line goes first, one not
//   sent yet never goes, and the release is never dropped. Every press that was not ignored
//   gets its release plan, whatever the press did (refused, failed, still
//   on its way): a release must stop whatever moves the drive, its earlier
//   commands' or another source's. The release plan's own steps decide what
//   is written (a connection check, say).
// - Close() releases a held press (LetGo::Closed) and returns once its
//   release ran and was told; the destructor does the same but tells
//   nothing.
// - Nothing here makes the page busy(): the page's values and the held
//   button stay live during a hold. The owner refuses other plans while
//   busy() holds.
//
//   pages::PageHolds holds(page, [](const pages::PageHolds::Told& t) { ... });
//   holds.Press(kForward, pages::CurrentLockFacts());
//   holds.Release(hold::LetGo::ButtonUp);

#include "core/DriveSequence.h"
#include "core/HoldRelease.h"
#include "pages/engine/model/HoldSequence.h"
#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PlanRunner.h"

#include <deque>
#include <functional>
#include <memory>

namespace pages {

class SettingPage;
struct PlanRun;

class PageHolds {
 public:
  // How one press or release ended (owner's thread, after its commit).
  struct Told {
    int button = 0;
    bool release = false;
    Outcome outcome = Outcome::Done;
    Ending ending = Ending::Written;
    hold::LetGo why = hold::LetGo::ButtonUp;  // release: how the press ended
  };
  using Handler = std::function<void(const Told&)>;
  // `facts`: the interlock facts a release is checked against (default:
  // the program's, taken when the release starts).
  explicit PageHolds(SettingPage& page, Handler told = {}, std::function<LockFacts()> facts = {});
  ~PageHolds();
  PageHolds(const PageHolds&) = delete;
  PageHolds& operator=(const PageHolds&) = delete;

  // `sequence`: the drive sequence the press's requests belong to (a
  // release is a stop: never held back, it cuts the press's rest short).
  bool Press(int button, const LockFacts& facts, const drive::SequenceTag& sequence = {});
  bool Release(hold::LetGo why);
  void Close();

  // The button of the held press (0: none).
  int button() const;
  bool held() const { return pressing_ != nullptr || sequence_.held(); }
  bool busy() const { return pressing_ != nullptr || sequence_.busy(); }

 private:
  struct Cycle;
  HoldSequence::ReleaseJob ReleaseJob(const std::shared_ptr<Cycle>& cycle);
  void Told_(const HoldSequence::Outcome& o);
  void Tell(const Told& t);

  SettingPage& page_;
  Handler told_;
  std::function<LockFacts()> facts_;
  // The press whose page part runs now (a message it shows may let go of it).
  std::shared_ptr<Cycle> pressing_;
  // The presses whose releases have not been told, oldest first, as the
  // sequence holds them.
  std::deque<std::shared_ptr<Cycle>> cycles_;
  HoldSequence sequence_;
};

}  // namespace pages
