#pragma once
// The shell's modal dialogs: device type (CAddDevDlg), language
// (CLangSetDlg), run mode (CRunModeDlg) and About (CAboutDlg). Each control
// carries its control id as objectName; every dialog runs through
// dlg::Exec so tests can answer it.

#include "app/model/LanguageChoice.h"
#include "nobra/Records.h"

#include <QDialog>
#include <QSize>

#include <functional>
#include <vector>

class CDbInterface;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

// Device-type dialog: the model tree, the device id (project mode) and the
// descriptions and pictures of the models. Accepted: the model and its
// presets were written (project::ApplyDeviceChoice).
class CAddDevDlg : public QDialog {
 public:
  // The size of the picture of the chosen node.
  static constexpr QSize kPictureSize{240, 180};

  CAddDevDlg(CDbInterface* db, const QString& appDir, bool runMode, QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  // Selects the node with the text; false when there is none.
  bool SelectNode(const QString& text);
  QString description() const;

  void accept() override;

 private:
  void OnSelectionChanged();
  void ShowPicture(const QString& name);

  QString appDir_;
  bool runMode_;
  std::vector<DEVICE> rows_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* deviceId_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* picture_ = nullptr;
};

// Language dialog. OK hands the chosen index to `onOk`; KeepOpen keeps the
// dialog open, anything else closes it (accepted). Closing it any other way
// (close box, Esc) marks it closed, which ends a start-up.
class CLangSetDlg : public QDialog {
 public:
  using OkHandler = std::function<shell::LanguageOutcome(int selected)>;
  explicit CLangSetDlg(OkHandler onOk, QWidget* parent = nullptr);

  QComboBox* combo() const { return combo_; }
  bool closedWithoutChoice() const { return closed_; }

  void accept() override;
  void reject() override;

 private:
  OkHandler onOk_;
  QComboBox* combo_ = nullptr;
  bool closed_ = false;
};

// Run-mode dialog: "驱动器模式" (819) sets g_OperatingMode 1, "拷贝U盘模式"
// (841) sets 2. Closed without a choice ends the start-up.
class CRunModeDlg : public QDialog {
 public:
  explicit CRunModeDlg(QWidget* parent = nullptr);
  bool chosen() const { return chosen_; }

 private:
  void Choose(uint8_t mode);
  bool chosen_ = false;
};

// About box: the "ABOUT" rows (caption, then statics 1114-1116).
class CAboutDlg : public QDialog {
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace ui
