#pragma once
// A page's own model beside its descriptor, free of widgets, for what a
// table of values does not say: a page with a state of its own (a poll, a
// running test, a servo it holds). The engine's view hosts it: it shows
// the extension's buttons and status texts among the page's controls
// (cells place them by id like any control), forwards their clicks, asks
// it before each plan starts, tells it each plan's ending, and lets it do
// its close work before the page goes. Everything here runs on the UI
// thread.
//
//   class TestPanel : public pages::PageExtension { ... };
//   std::unique_ptr<pages::PageExtension> MakePanel(pages::SettingPage& p) {
//     return std::make_unique<TestPanel>(p);
//   }
//   const PageDescriptor kPage{..., .extension = MakePanel};

#include "core/DriveSequence.h"
#include "pages/engine/model/PageDescriptor.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pages {

class PageExtension {
 public:
  virtual ~PageExtension() = default;

  // What a button's press does with the drive. The program runs one
  // sequence of exchanges with the drive at a time (core/DriveSequence.h):
  //   None    nothing of its own, or it starts a periodic monitor (the
  //           monitors take no sequence: their requests go on between a
  //           sequence's);
  //   Starts  a sequence: the host takes one from the program's owner
  //           before Pressed (a refused press does not reach Pressed), keeps
  //           it while Exchanging() holds, and greys the button while
  //           another sequence runs anywhere in the program;
  //   Stops   it stops what the page runs: never greyed, never refused;
  //           the extension sends its stop as a stop's sequence
  //           (DriveSequence::Stop), ahead of the polls and commands its
  //           worker queued (motion::MotionQueue::PostStop).
  enum class Drive { None, Starts, Stops };
  struct Button {
    int id = 0;
    Text2 caption{};
    // The caption it shows in its other state (Scan / Stop): the view keeps
    // room for the wider of the two.
    Text2 other{};
    Drive drive = Drive::None;
  };
  // The extension's buttons and status texts (control ids).
  virtual std::vector<Button> Buttons() const { return {}; }
  virtual std::vector<int> StatusIds() const { return {}; }
  virtual QString StatusText(int id) const { return {}; }
  // The texts status `id` may show at their widest (one for each form the
  // text takes): the view keeps room for the widest of them, so that
  // nothing beside it moves when the text changes. Empty: as wide as its
  // text.
  virtual std::vector<QString> WidestStatusTexts(int id) const { return {}; }
  // Whether button `id` is enabled and its press is taken: a Stops button
  // always (a stop never greys by the page's own state, a start on its way
  // included), any other as the page's StateEnabled says.
  bool ButtonEnabled(int id) const;
  // Whether the button is shown (two buttons may share one place, one of
  // them shown at a time: Start / Stop).
  virtual bool ButtonShown(int id) const { return true; }
  virtual void Pressed(int id) {}
  // The background of status text `id` (0xRRGGBB, black text on it);
  // nullopt: the page's own look.
  virtual std::optional<uint32_t> StatusColour(int id) const { return std::nullopt; }

  // Whether exchanges that a press of a Starts button or a hold button
  // started are still on their way (their results not handed over yet):
  // the host keeps the press's sequence meanwhile and gives it back at the
  // first Changed() after this turned false.
  virtual bool Exchanging() const { return false; }

  // Whether the plan of `button` may start now; false refuses it (the
  // extension said why), and the plan ends refused before any step.
  virtual bool MayRun(int button) { return true; }
  // How a plan ended, after its commit.
  virtual void Ended(int button, Ending ending) {}
  // How a hold button's press or release plan ended, after its commit
  // (told besides Ended).
  virtual void HoldEnded(int button, bool release, Ending ending) {}
  // A validation pass on focus loss ended (`accepted`: every edit taken).
  virtual void Validated(bool accepted) {}
  // The page goes: the extension's close work (a running poll stopped, a
  // state put back). Called once, before the page model goes.
  virtual void Close() {}
  // Whether the page's value control `id` takes input now (a list locked
  // while a run holds the drive); the page's own rules still apply.
  virtual bool ValueEnabled(int id) const { return true; }

  // The host's hooks: re-read the extension's texts and states; start the
  // plan of a button of the page (false: not started). Unset until hosted.
  void SetHost(std::function<void()> changed, std::function<bool(int button)> start) {
    changed_ = std::move(changed);
    start_ = std::move(start);
  }
  // The host's sequence of the press under way (a Starts button's, a hold
  // button's), for the jobs the extension posts for it.
  void SetSequenceHost(std::function<drive::SequenceTag()> sequence) { sequence_ = std::move(sequence); }

 protected:
  // The page's own state of button `id` (a Stops button is not asked).
  virtual bool StateEnabled(int id) const { return true; }
  void Changed() const {
    if (changed_) changed_();
  }
  bool StartPlan(int button) const { return start_ && start_(button); }
  // The sequence the press under way runs in: jobs posted for the press
  // name it (motion::MotionQueue::Post), so that a Stop pressed meanwhile
  // cuts them short. Empty outside a press or without a host.
  drive::SequenceTag PressSequence() const { return sequence_ ? sequence_() : drive::SequenceTag(); }

 private:
  std::function<void()> changed_;
  std::function<bool(int)> start_;
  std::function<drive::SequenceTag()> sequence_;
};

inline bool PageExtension::ButtonEnabled(int id) const {
  for (const Button& b : Buttons()) {
    if (b.id == id && b.drive == Drive::Stops) return true;
  }
  return StateEnabled(id);
}

}  // namespace pages
