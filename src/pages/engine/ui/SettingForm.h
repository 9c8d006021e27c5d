#pragma once
// The one view of every setting page: a form built from the page's
// descriptor with the form kit and bound to its page model.
//
//  - labels show the page key's rows (or fixed texts), the title in the
//    title font; edits are drawn edits with a filter fitting the value
//    (digits, sign, point) and the value's hint; lists show their entries
//    (drop-downs, or rows or columns of radio buttons, RadioRow.h);
//    each plan has a bitmap button (Upload, Download); pictures are shown;
//    every control is named by its control id;
//  - controls stand where the descriptor's groups and cells put them
//    (pages::LayOut): each value on the row of its caption with its unit
//    and range on its right, groups framed, headed by their titles; the
//    body scrolls when the page is larger than its frame; lists are as
//    wide as their longest entry;
//  - typing goes to the model; an edit losing the focus (a click on the
//    background too) runs the model's validation, after which the form
//    re-reads every text, selection and state and moves the focus where
//    the model says; a list change selects in the model;
//  - a page with several views has a row of view buttons; a click commits
//    the edit being typed in and, unless that entry is refused, shows the
//    button's view; the button of the view shown has the selected look;
//  - a transfer takes the interlock facts on the UI thread and runs with the
//    page disabled but for its stops (controls::SequenceLock): its checks
//    and validation here, its register calls on a worker, what they read
//    committed here when it ended; the form then re-reads the model; the
//    page's close meanwhile cuts it (leavePage) and the page goes at once,
//    its deletion waiting for the cut transfer's end;
//  - a command that stops the drive (pages::Plan::stop) goes through the
//    program's one stop path (core/StopPath.h) whatever runs, a plan of the
//    page, a hold or another stop: never greyed, never refused, it cuts the
//    sequence that runs short and its requests go to the line next;
//  - one sequence of exchanges with the drive at a time in the program
//    (core/DriveSequence.h): a plan takes one for its whole chain, a hold
//    button's press one from its press until its release ran and the
//    extension's exchanges for it ended, and an extension button that
//    starts exchanges (PageExtension::Drive::Starts) one until the
//    extension's Exchanging() ends; while a sequence runs elsewhere, the
//    buttons that would start another are greyed (a held button stays
//    live; a command that stops the drive and an extension's Stops
//    buttons are never greyed, and their stops go ahead of the rest);
//  - hold buttons (PageDescriptor::holds) run their press and release plans
//    through a PageHolds: the page is not disabled and the held button stays
//    live; letting go in any way (button up, grab lost, focus lost, hidden,
//    the form closed) sends the release once; while a hold is under way
//    (held, or its release not finished) the other plans of the page are
//    refused (StartTransfer is false), and the form's close sends the
//    release before the page model goes.

#include "pages/engine/model/HoldPlans.h"
#include "pages/engine/model/PageExtension.h"
#include "pages/engine/model/SettingPage.h"
#include "controls/DriveStarters.h"
#include "core/DriveSequence.h"
#include "core/StopPath.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace comm {
class IRegisterLink;
}

class CButtonST;
class CTChart0;
class HoldButton;
class QBoxLayout;
class QDialog;
class QLabel;

namespace pages {
class PageChart;
}

namespace pagesui {

// The dialog of a plan's modal step (pages::Plan::dialog), made for the
// page that runs it; run through the program's dialog runner. Accepted
// goes on with the plan it names.
using PageDialog = std::function<QDialog*(QWidget* parent, pages::SettingPage& page)>;
void RegisterPageDialog(int dialog, PageDialog make);

class FormBinder;
class TransferJob;

class SettingForm : public QWidget {
  Q_OBJECT
 public:
  // `link` nullptr: the active register link of the process.
  SettingForm(const pages::PageDescriptor& spec, uint16_t model, QWidget* parent = nullptr,
              comm::IRegisterLink* link = nullptr);
  ~SettingForm() override;

  pages::SettingPage& page() { return page_; }
  const pages::PageDescriptor& spec() const { return page_.spec(); }

  // Re-reads texts, selections, visibility and enabled states from the model.
  void Refresh();
  // Starts the plan of a button (a transfer or a command); false when a
  // plan already runs or the button has no plan.
  bool StartTransfer(int button);
  // The hosted extension of the page (nullptr: none).
  pages::PageExtension* extension() const { return extension_.get(); }
  bool transferring() const;
  // Shows view `view` as a click on its button does: the edit being typed
  // in is committed first; false (nothing switched) when it was refused.
  bool ShowView(int view);
  // Returns once a running transfer ended (its end reported).
  void WaitForTransfer();
  // The outcome of the last transfer that ended.
  pages::Outcome lastOutcome() const { return lastOutcome_; }
  // The hold buttons' press and release runs.
  pages::PageHolds& holds() { return *holds_; }
  // The page's leaving (pageview::LeavePage): its plan and press cut, a
  // held press let go, a started operation stopped (its watch cancelled),
  // the extension's close-time writes, before the form's deletion, which
  // waits for what the cut plan still does. Once; the destructor does it
  // when nothing did before.
  Q_INVOKABLE void leavePage();

 signals:
  void transferEnded();

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void Build();
  void BuildViewControls();
  void RefreshExtension();
  bool StartPlan(int button);
  bool ContinueChain(int button);
  // Whether a written plan's chain ends here instead of going on: the page
  // or its frame closes, or a stop or the program's leaving cut the plan.
  bool ChainEnds() const;
  // The operation a written plan started on the drive (its watch's) is
  // stopped as the watch's Cancel stops it, through the stop path.
  void StopStartedOperation(const pages::Plan& plan);
  void EndPlans();
  std::optional<pages::Pass> Commit();
  void BuildViewButtons(QBoxLayout* into);
  void ShowViewLooks();
  QLabel* PictureControl(int id);
  void ShowPicture(int id);
  // Each picture chosen by a value shows the one the value picks now.
  void RefreshPictures();
  void FitLists();
  void RefreshUnits();
  // Runs a plan with the page disabled: `begin` (the page part) here, the
  // register part on the job runner, the commit here once it ended; its
  // outcome becomes lastOutcome(). False when a job already runs.
  bool RunPlan(const std::function<pages::PlanRun()>& begin);
  // A command that stops the drive, through the stop path.
  void SendStop(int button);
  // The page's controls as they are when no plan of its own runs.
  void UnlockPage();
  // The buttons that start a transfer, a command or a hold are disabled
  // while a sequence of exchanges runs elsewhere in the program.
  void RefreshStarters();
  // Whether a sequence other than this form's plan runs (the form's own
  // press sequence counts as another: it greys the plans and the others).
  bool OtherSequenceRuns() const;
  // Takes the sequence of a press (hold or extension button); false: refused.
  bool TakePressSequence(const char* what);
  // Gives the press sequence back once no hold and no exchange of the
  // extension is under way.
  void EndPressSequence();
  std::vector<QPointer<QAbstractButton>> starters_;
  drive::Sequence sequence_;  // held from a plan's start to the end of its chain
  drive::Sequence pressSequence_;  // a hold's or an extension button's
  std::map<int, pages::PageExtension::Drive> extensionDrive_;
  int sequenceListener_ = 0;

  pages::SettingPage page_;
  std::unique_ptr<pages::PageExtension> extension_;
  std::map<int, CButtonST*> extensionButtons_;
  std::map<int, QLabel*> extensionTexts_;
  // Controls the view makes beyond the descriptor's values and labels
  // (command, link and extension controls), by id and in order.
  std::map<int, QWidget*> viewControls_;
  std::vector<std::pair<int, QWidget*>> viewControlOrder_;
  std::set<QWidget*> transferButtons_;  // transfer buttons a cell places
  bool chainPending_ = false;
  int chainButton_ = 0;  // the written plan whose chain is pending
  std::unique_ptr<TransferJob> job_;
  // Greys the page but its stops while a plan of its own runs (and while
  // its opening reads wait for another sequence).
  controls::SequenceLock lock_{this};
  std::map<int, QWidget*> controls_;  // values, labels and lamps by control id
  std::map<int, QWidget*> groupFrames_;  // the frame of each group shown
  std::map<int, QLabel*> units_;         // unit and range texts by value id
  struct PictureSlot {
    QLabel* label = nullptr;
    const pages::PictureSpec* shown = nullptr;
  };
  std::map<int, PictureSlot> pictures_;
  FormBinder* binder_ = nullptr;      // binds them to the page model
  struct ViewButton {
    CButtonST* button = nullptr;
    QImage normal, hover, selected;
  };
  std::vector<ViewButton> viewButtons_;  // view k at k - 1
  int lookView_ = 0;                      // the view whose button has the selected look (0: none yet)
  pages::Outcome lastOutcome_ = pages::Outcome::Done;
  bool transferring_ = false;
  // The dialog of the chain's modal step while it runs (a watch's).
  QPointer<QDialog> chainDialog_;
  bool closing_ = false;  // the page's close work ran (pageClosed, the destructor)
  // The close work of the page: what its close sends to the drive.
  void CloseWork();

  // Hold buttons.
  void BuildHoldButtons();
  void HoldTold(const pages::PageHolds::Told& told);
  std::unique_ptr<pages::PageHolds> holds_;
  std::map<int, HoldButton*> holdButtons_;
  bool closingHolds_ = false;

  // The page's chart (PageDescriptor::chart): drawn once the form is built
  // and on its buttons.
  void BuildChart();
  std::unique_ptr<pages::PageChart> chart_;
  CTChart0* chartView_ = nullptr;

 public:
  // The page's chart model and control (nullptr: the page has none).
  pages::PageChart* pageChart() const { return chart_.get(); }
  CTChart0* chartControl() const { return chartView_; }

 private:
  // The page's stops. Their exchanges own what they use; their hand-backs
  // use the form, and the destructor closes the path (drops them) before
  // anything of the form goes.
  drive::StopPath stops_;
};

}  // namespace pagesui
