#pragma once
// The backup-and-restore dialog (template 441, key "UDC", command 32985):
// the stick image of the project's drive behind the DTU port in list 1878,
// backed up, restored, imported and exported. After a normal set-up only
// the small buttons 1593-1596 (backup, restore, import, export) show; when
// the parameter table could not be read every button the template shows
// stays: 1592-1596 and the large set 1598-1603, whose 1598 opens the cloud
// backup list and 1599 sends the stick's disable command.
//
// It runs modeless, and so do its transfer dialogs, so that the window's
// Stop stays reachable while a backup or restore runs: each command runs
// with the dialog disabled until it ended, and the dialog does not close
// while its transfer dialog is open (that one comes to the front).

#include "params/stick/model/StickModel.h"
#include "params/stick/ui/StickViews.h"

#include "controls/base/FormKit.h"

#include <memory>

namespace ListCtrlEx {
class CListCtrlEx;
}

namespace stickui {

class CUDCopyDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  // Sets the dialog up (texts, rows, the parameter table).
  explicit CUDCopyDlg(StickServices services, QWidget* parent = nullptr);
  ~CUDCopyDlg() override;

  stick::StickModel& model() { return *model_; }
  // Whether the set-up read the parameter table (OnInitDialog's result).
  bool setUp() const { return setUp_; }
  void Refill();

  void OnCloudBackups();
  void OnDisableStick();
  void OnBackup();
  void OnRestore();
  void OnImport();
  void OnExport();

 public slots:
  void reject() override;

 private:
  std::unique_ptr<stick::IStickPort> ownPort_;
  DialogTransfers transfers_;
  std::unique_ptr<stick::StickModel> model_;
  ListCtrlEx::CListCtrlEx* list_ = nullptr;
  StickListBinding* binding_ = nullptr;
  bool setUp_ = false;
  // As the copy-stick page's (CUDCFormView).
  StickCommandGate gate_{this, false};
};

// Command 32985: opens the dialog modeless over `window` (not null), one at
// a time: while it is open the command brings it to the front. It goes with
// its close, or with the window.
void RunBackupRestoreDialog(StickServices services, QWidget* window);

}  // namespace stickui
