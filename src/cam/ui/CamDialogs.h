#pragma once
// The cam page's two small dialogs, built with the form kit over our own
// pictures (a light background stretched over the dialog, captioned OK and
// Cancel buttons in the language):
//   CAddItem     "ECAMSET": how many rows to add (edit 1881, digits only)
//   CBoxEditDlg  "ECAMSET2": one point's master (edit 1879) and slave (edit
//                1880); OK runs the point checks in order, a value they
//                reset shows the one the dialog opened with again.
// Both stay open after a refusal; a click on the background moves the
// focus to label 1114.

#include "controls/base/FormKit.h"

#include <QPixmap>

class CDrawEdit;
class QLabel;

namespace camui {

class CamDialog : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CamDialog(QWidget* parent);

 protected:
  // Title and labels from the rows of `key`; the OK and Cancel buttons.
  void Build(const char* key, int rows, const std::vector<int>& labelIds, const std::vector<CDrawEdit*>& edits);
  virtual void OnOk() = 0;
  void paintEvent(QPaintEvent* e) override;

 private:
  QPixmap background_;
};

class CAddItem : public CamDialog {
  Q_OBJECT
 public:
  explicit CAddItem(QWidget* parent = nullptr);
  int rowCount() const { return rowCount_; }

 protected:
  void OnOk() override;

 private:
  CDrawEdit* edit_ = nullptr;
  int rowCount_ = 1;
};

class CBoxEditDlg : public CamDialog {
  Q_OBJECT
 public:
  // Opens with the point's master and slave.
  CBoxEditDlg(double master, double slave, QWidget* parent = nullptr);
  double master() const { return master_; }
  double slave() const { return slave_; }

 protected:
  void OnOk() override;

 private:
  CDrawEdit* masterEdit_ = nullptr;
  CDrawEdit* slaveEdit_ = nullptr;
  double openedMaster_, openedSlave_;
  double master_, slave_;
};

}  // namespace camui
