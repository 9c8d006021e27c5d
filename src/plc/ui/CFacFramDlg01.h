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
#include "controls/base/FormKit.h"
#include "plc/model/FactoryConfigModel.h"
#include "plc/ui/FileChooser.h"

#include <QPointer>

#include <functional>

class CButtonST;
class CDlgDownLoad;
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
  void RaiseTransfer();

  plcui::DialogFileChooser chooser_;
  plc::FactoryConfig model_;
  CDrawEdit* paths_[3] = {};
  QCheckBox* checks_[3] = {};
  // The last Download's dialog: open while transferOpen_, else kept until
  // the next Download or this dialog's end (never deleted in its own signal).
  QPointer<CDlgDownLoad> transfer_;
  bool transferOpen_ = false;
  controls::SequenceLock lock_{this};  // this dialog's controls while it is open
  std::function<void()> refreshDownload_;
};
