#pragma once
// What the copy-stick page and dialog share: where their services come
// from, the transfer dialog as their transfer runner, the list bound to the
// model (rows shown, edits taken back, the servo table offered to the list's
// copy-stick edits while the view exists), and the file choosers.

#include "controls/TransferHost.h"
#include "params/stick/model/StickModel.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>

class CDbInterface;
class QAbstractButton;
class QWidget;

namespace ListCtrlEx {
class CListCtrlEx;
}

namespace platform {
class Profile;
}

namespace stickui {

// Null members take the program's own: the stick's port is the serial link
// (probe and disable on the active register link), the folder memory the
// user's profile.
struct StickServices {
  CDbInterface* db = nullptr;
  stick::IStickPort* port = nullptr;
  platform::Profile* profile = nullptr;
};

// Runs each transfer in the program's transfer dialog (CDlgDownLoad),
// modeless through the owner's transfer host, over the owner's window (the
// owner disables itself while its command runs): the user starts it there;
// closing the dialog before gives no result. An owner that goes ends the
// transfer under way (the dialog's end waits for it) and hears nothing more.
class DialogTransfers : public stick::ITransferRunner {
 public:
  explicit DialogTransfers(QWidget* owner) : host_(owner, controls::TransferHost::Place::OverWindow) {}
  void Start(const stick::TransferRequest& request, Done done) override;
  controls::TransferHost& host() { return host_; }

 private:
  controls::TransferHost host_;
};

// The command gate the copy stick's page and dialog share: one command at a
// time, the owner disabled whole while it runs (its transfer dialog stands
// over it); the commands that reach the drive are greyed while the
// program's greying state says busy (controls::DriveBusy), and a click that
// came before the greying does nothing.
class StickCommandGate {
 public:
  using Work = std::function<void(std::function<void()> ended)>;
  // `focusOwner`: the owner takes the focus as a command starts.
  StickCommandGate(QWidget* owner, bool focusOwner) : owner_(owner), focusOwner_(focusOwner) {}
  // The owner's buttons whose commands reach the drive.
  void GreyWhileDriveBusy(std::initializer_list<QAbstractButton*> starters);
  // Runs `work`, which calls `ended` once its command ended (maybe later);
  // `drive`: the command reaches the drive. Nothing runs while another
  // command of the owner runs, nor, for `drive`, while busy.
  void Run(bool drive, const Work& work);
  // A command that ends when `work` returns.
  void RunNow(bool drive, const std::function<void()>& work);

 private:
  QWidget* owner_;
  bool focusOwner_;
  bool running_ = false;
};

// Binds list 1878 to the model.
class StickListBinding : public QObject {
  Q_OBJECT
 public:
  StickListBinding(ListCtrlEx::CListCtrlEx* list, stick::StickModel& model, QObject* parent = nullptr);
  ~StickListBinding() override;
  // Styles and the three columns (row number, code, value) of the widths.
  void SetUp(const QStringList& headings, const std::array<int, 3>& widths);
  // Shows the model's rows.
  void Fill();

 private:
  ListCtrlEx::CListCtrlEx* list_;
  stick::StickModel& model_;
};

// Import and export through the file choosers; true when the rows changed
// (import) or a file was written (export).
bool ImportWithChooser(QWidget* owner, stick::StickModel& model);
bool ExportWithChooser(QWidget* owner, stick::StickModel& model);

}  // namespace stickui
