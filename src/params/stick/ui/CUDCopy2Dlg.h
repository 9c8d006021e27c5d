#pragma once
// The cloud backup list (template 856, key "UDC2"): list 2520 of the
// backups the server keeps for the logged-in user, Refresh 2517, Restore
// 2518 (to the drive behind the chosen DTU port) and Delete 2519; OK 1 and
// Cancel 2 close it. Requests run on a worker while the window paints.

#include "cloud/ui/CloudDialog.h"
#include "params/stick/model/BackupListModel.h"

namespace stickui {

class CUDCopy2Dlg : public cloudui::CloudDialog {
 public:
  // Sets up and loads the list silently.
  explicit CUDCopy2Dlg(QWidget* parent = nullptr);

  stick::BackupListModel& model() { return model_; }

 private:
  void Show();

  stick::BackupListModel model_{runner_};
};

}  // namespace stickui
