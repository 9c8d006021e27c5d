#pragma once
// The factory configuration dialog (844): three rows, each a caption
// (1114, 1115, 1116), the file's path (read-only 1089, 1090, 1096), a
// browse button (1087, 1088, 1097) and a check box (1098, 1099, 1100);
// below them Compile (1092) and Download (1094). Texts come from the
// "FAC1" language rows. Enter does nothing; the close box or Escape ends
// the dialog. Download runs the long-transfer dialog (type 5) modeless, so
// that the window's Stop stays reachable: while it is open this dialog's
// controls wait disabled and this dialog does not close (a close raises
// the transfer instead). Download is disabled while a drive sequence runs.

#include "controls/DriveStarters.h"
#include "controls/TransferHost.h"
#include "controls/base/FormKit.h"
#include "plc/model/FactoryConfigModel.h"
#include "plc/ui/FileChooser.h"

#include <functional>

class CButtonST;
class CDrawEdit;
class QCheckBox;
class QLabel;

namespace platform {
class Profile;
}

class CFacFramDlg01 : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CFacFramDlg01(platform::Profile* profile, QWidget* parent = nullptr);
  ~CFacFramDlg01() override;

  plc::FactoryConfig& model() { return model_; }

  void OnBrowse(plc::FactoryFile f);
  void OnCompile();
  void OnDownload();

 public slots:
  void reject() override;

 private:
  // Shows the paths and check boxes as the values hold them.
  void Refresh();
  // The controls wait disabled while the transfer dialog is open.
  void TransferShown(bool open);

  plcui::DialogFileChooser chooser_;
  plc::FactoryConfig model_;
  CDrawEdit* paths_[3] = {};
  QCheckBox* checks_[3] = {};
  controls::SequenceLock lock_{this};  // this dialog's controls while the transfer is open
  std::function<void()> refreshDownload_;
  // The Download's long-transfer dialog while it is open.
  controls::TransferHost transfer_{this, controls::TransferHost::Place::Child,
                                   [this](bool open) { TransferShown(open); }};
};
