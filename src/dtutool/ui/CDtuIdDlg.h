#pragma once
// The operation password dialog: a six-digit password edit (digits only)
// and a Set button that sends it to the DTU. It is closed by its window's
// close box.

#include "controls/base/FormKit.h"
#include "dtutool/core/DtuIdModel.h"

class CButtonST;
class CDrawEdit;

class CDtuIdDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CDtuIdDlg(CDtuLink& link = g_DtuLink, QWidget* parent = nullptr);

  dtu::CDtuIdModel& model() { return model_; }
  void SendPassword();  // 1031

 private:
  dtu::CDtuIdModel model_;
  CDrawEdit* password1029_ = nullptr;
  CButtonST* set1031_ = nullptr;
};
