#pragma once
// The model of one setting page, free of widgets, run from its PageDescriptor:
// the state of every control (text, selection, visibility, enabled), the
// validation pass with the exact range messages, list changes, and the
// upload and download plans over the register operations of a register
// link. The view binds its controls by control id and forwards edits,
// focus losses, list changes and button presses.
//
//   pages::SettingPage page(kSpec, g_DeviceModelCode);
//   page.Open();
//   page.SetText(1464, "90");
//   page.FocusLost();                        // validates, marks modified
//   page.Download(pages::CurrentLockFacts());
//
// Upload(), Download() and Prepare() run a whole plan on the calling thread.
// A view splits it: Begin*() runs the page part on the UI thread (checks,
// validation, lists stored) and takes what the register part needs;
// RunRegisters() runs the register part on a worker (PlanRunner.h: no page
// state, project field or saved text is touched there); Finish() commits
// what it read on the UI thread. The page is busy() from Begin to Finish.
// Messages go through the message service in the language of
// g_LanguageType.

#include "pages/engine/model/Locks.h"
#include "pages/engine/model/PageDescriptor.h"
#include "pages/engine/model/PlanRunner.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace comm {
class IRegisterLink;
}

namespace pages {

// One plan between its start on the UI thread and its commit there.
struct PlanRun {
  int button = 0;
  std::optional<Outcome> ended;  // the page part ended the plan: nothing left to run
  PlanInput input;               // the register part's snapshot
  PlanResult result;             // what the register part did and read
  // A hold's press or release: it leaves busy() as it is (the page stays
  // live while a button is held) and the extension cannot refuse a release.
  bool hold = false;
  bool release = false;  // a hold's release plan
  // A stop run beside the page's plan under way: it leaves busy() as it is.
  bool beside = false;
};

// Result of one validation pass.
enum class Pass {
  Accepted,  // every shown edit taken
  Refilled,  // an empty edit got its text back; nothing taken
  Refused,   // an edit was out of range: message shown, focus moved
};

class SettingPage {
 public:
  // `link` nullptr: the active register link of the process.
  SettingPage(const PageDescriptor& spec, uint16_t model, comm::IRegisterLink* link = nullptr);

  const PageDescriptor& spec() const { return spec_; }
  uint16_t model() const { return model_; }
  // The register link the page's plans use (nullptr: the active one).
  comm::IRegisterLink* link() const { return link_; }

  // Set-up: captions from the page key, texts and selections from the
  // values (a saved text "-" stays), the last-seen copies.
  void Open();
  // Texts and selections from the values again (values changed outside the
  // page), the last-seen copies taken.
  void ShowValues();
  // The rules of the page environment that pick value rows
  // (ValueSpec::activeRule, the drive's power class) taken again: when one
  // changed since the page last showed its values, the page shows them
  // again in the rows that apply now (never one unit shown while another is
  // written) and the result is true. Plans, focus losses and list changes
  // take them first; a view calls it when it refreshes.
  bool FollowRules();
  // The page's steps at opening (PageDescriptor::openSteps), run after Open() and
  // off the UI thread like a transfer; what they read is shown. Done when
  // the page has none, or when Op::IfConnected finds no drive connected.
  Outcome Prepare(const LockFacts& facts);

  // The view of a page with several (PageDescriptor::views): the controls show
  // the values of that view. A view outside 1..views is view 1; the texts
  // of the view shown are formatted from their values again.
  int view() const { return view_; }
  void SetView(int view);

  // The page key's language rows Open() took, up to the page's row limit;
  // a row the list did not deliver reads as an empty text.
  QString Caption(int row) const { return captions_.value(row); }
  const QStringList& captions() const { return captions_; }

  // --- controls, by control id ---
  bool Has(int id) const;         // a value or label of the page for this model
  bool Visible(int id) const;
  bool Enabled(int id) const;     // false while a transfer runs
  QString Text(int id) const;     // edit text, label text
  void SetText(int id, const QString& text);  // typing (no validation)
  int Selection(int id) const;    // -1 none
  QStringList Items(int id) const;
  QString Hint(int id) const;
  // The picture of a picture control: "Skin/<folder>/<name>[_CH|_EG].bmp";
  // empty when none applies (or a language picture in another language).
  QString Picture(int id) const;
  // The picture of the id that applies now (nullptr: none).
  const PictureSpec* PictureOf(int id) const;
  // The list handler: stores the selection (fallback for none) and marks the
  // project modified when the value changed. Pages without list handlers
  // only keep the selection until a download stores it.
  void Select(int id, int index);
  // Control ids of the values and labels on the page for this model.
  std::vector<int> ControlIds() const;

  // --- behaviour ---
  // An edit lost the focus: the validation pass under the re-entry guard;
  // nullopt when the page does not validate on focus loss or a pass runs.
  std::optional<Pass> FocusLost();
  // The control to focus after a refused pass (0 none; a download refused
  // for an entry keeps the focus where it is).
  int focus() const { return focus_; }

  // Runs the upload or download plan started by button `button` (0: the
  // first plan).
  Outcome Upload(const LockFacts& facts, int button = 0);
  Outcome Download(const LockFacts& facts, int button = 0);
  bool busy() const { return busy_.load(); }

  // The same plans in three parts (UI thread, any thread, UI thread). A
  // button without a plan ends at once as Outcome::Failed.
  PlanRun BeginUpload(const LockFacts& facts, int button = 0);
  PlanRun BeginDownload(const LockFacts& facts, int button = 0);
  PlanRun BeginPrepare(const LockFacts& facts);
  static void RunRegisters(PlanRun& run);
  // Commits what the register part read, then tells the page's hook how
  // the plan ended.
  Outcome Finish(PlanRun& run);

  // The plan of command button `button` (PageDescriptor::commands), whole
  // and in parts.
  Outcome Command(const LockFacts& facts, int button);
  // `beside`: a stop that runs while another plan of the page is under way
  // (PlanRun::beside).
  PlanRun BeginCommand(const LockFacts& facts, int button, bool beside = false);
  // The press (or release) plan of hold button `button`
  // (PageDescriptor::holds) in parts; the register part may run while
  // another plan's does (a release behind its press). A button without a
  // hold ends at once as Outcome::Failed.
  PlanRun BeginHold(const LockFacts& facts, int button, bool release);
  // The hold of button `button` for this model (nullptr: none).
  const HoldSpec* HoldOf(int button) const;

  // How the last plan ended, told apart.
  Ending ending() const { return ending_; }

  // The broadcast write of Io::Broadcast steps (address, word) -> 0 when
  // sent; unset: the serial link's. Any thread may call it.
  void SetBroadcastWriter(std::function<int(uint16_t, uint16_t)> write) { broadcast_ = std::move(write); }

  // Sets a value as the page holds it and shows it (a page hook's lamps).
  void SetValue(int id, double value);

  // The page's extension, asked before each plan and told its ending
  // (nullptr: none). The host keeps it alive while it is set.
  void SetExtension(PageExtension* extension) { extension_ = extension; }
  PageExtension* extension() const { return extension_; }

  // The value of a control as the page holds it (engineering units; lists
  // their stored value). For tests and views.
  double Value(int id) const;

  // A lamp's state (nullopt: no such lamp on the page for this model); its
  // caption is Text(id).
  std::optional<bool> LampOn(int id) const;

  // The model and the drive words the last transfer read into the page
  // variables.
  const PageEnv& env() const { return env_; }

 private:
  struct State {
    QString text;
    int selection = -1;
    double copy = 0;   // last-seen value
    QString textCopy;  // last accepted text of a saved-text edit
    double local = 0;  // a value the page keeps itself (Binding::local)
  };
  int IndexOf(int id) const;  // active value with the id, -1 none
  int ViewOfValue() const;    // the view PageDescriptor::viewBy's value chooses
  bool Active(const ValueSpec& v) const {
    if (!v.models.Has(model_)) return false;
    return v.activeRule == nullptr || ruled_[static_cast<std::size_t>(&v - spec_.values.data())] != 0;
  }
  std::vector<char> RuleStates() const;  // each value's active rule now (1 without a rule)
  bool InView(uint32_t views) const { return views == 0 || (views >> view_ & 1u) != 0; }
  bool Holds(const ShowWhen& w) const;  // the condition holds (no condition: true)
  bool Shown(const ValueSpec& v) const;
  bool Checked(const ValueSpec& v) const;  // validated by a pass
  const LabelSpec* LabelOf(int id) const;
  const LampSpec* LampOf(int id) const;
  // Indices of the entries on the list for this model, in list order.
  std::vector<std::size_t> EntriesOf(const ValueSpec& v) const;
  QString Pick(const Text2& t) const;

  const Access* AccessOf(const ValueSpec& v) const;
  std::size_t LocalIndex(const ValueSpec& v) const;
  double Get(const ValueSpec& v) const;
  void Set(const ValueSpec& v, double value);
  QString Format(const ValueSpec& v, double value) const;
  std::optional<double> ParseEdit(const ValueSpec& v, const QString& text) const;
  double BoundValue(const Bound& b) const;
  bool InRange(const ValueSpec& v, double value) const;
  int ShowIndex(const ValueSpec& v) const;
  bool Listed(const ValueSpec& v, double value) const;  // an entry of the model's list holds the value
  double StoredOfSelection(const ValueSpec& v, int selection) const;
  QString RestoreText(std::size_t i) const;
  QString ShownText(const ValueSpec& v) const;  // formatted, or a saved "-"

  void SyncSavedTexts();
  void MarkChanges();
  // `planCheck`: run by a plan's step (its range messages are the download's).
  Pass ValidatePass(bool planCheck = false);
  // Value indices in the order a pass checks their ranges.
  std::vector<std::size_t> RangeOrder() const;

  PlanRun Begin(const Plan& plan, Text2 done, const LockFacts& facts, bool hold = false, bool release = false);
  PlanRun Unplanned(int button);
  // One step of the page part; an ending ends the plan.
  std::optional<Ending> PageStep(const Step& step, const Plan& plan, const std::vector<std::size_t>& written,
                                 const LockFacts& facts);
  void Commit(const std::vector<ReadBlock>& reads);
  void ShowStored(std::size_t i);
  const Plan* PlanOf(std::span<const Plan> plans, int button) const;
  std::vector<std::size_t> WrittenBy(std::span<const Step> steps) const;
  bool Say(const Text2& t) const;
  // The value's range message (its own, else the one of its code and bounds).
  // A plan's check says the value's download message where it has one.
  void SayRange(const ValueSpec& v, bool planCheck = false) const;

  const PageDescriptor& spec_;
  uint16_t model_;
  PageEnv env_;
  comm::IRegisterLink* link_;
  QStringList captions_;
  std::vector<State> states_;
  std::vector<char> ruled_;  // the active rules as the page last showed its values
  int focus_ = 0;
  int view_ = 1;
  bool guard_ = true;
  std::atomic<bool> busy_{false};
  Ending ending_ = Ending::Written;
  PageExtension* extension_ = nullptr;
  std::function<int(uint16_t, uint16_t)> broadcast_;
};

}  // namespace pages
