#pragma once
// The backup-and-restore dialog (template 441, key "UDC", command 32985):
// the stick image of the project's drive behind the DTU port in list 1878,
// backed up, restored, imported and exported. After a normal set-up only
// the small buttons 1593-1596 (backup, restore, import, export) show; when
// the parameter table could not be read every button the template shows
// stays: 1592-1596 and the large set 1598-1603, whose 1598 opens the cloud
// backup list and 1599 sends the stick's disable command.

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

 private:
  void Command(const std::function<void()>& work);

  std::unique_ptr<stick::IStickPort> ownPort_;
  DialogTransfers transfers_;
  std::unique_ptr<stick::StickModel> model_;
  ListCtrlEx::CListCtrlEx* list_ = nullptr;
  StickListBinding* binding_ = nullptr;
  bool setUp_ = false;
  bool running_ = false;
};

// Command 32985: runs the dialog modally.
void RunBackupRestoreDialog(StickServices services, QWidget* parent);

}  // namespace stickui
