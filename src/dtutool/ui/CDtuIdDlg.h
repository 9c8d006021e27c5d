#pragma once
// The operation password dialog: a six-digit password edit (digits only
// while it has the focus) and a Set button that sends it to the DTU. It is
// closed by its window's close box; closing clears the edit filter.

#include "dtutool/core/DtuIdModel.h"

#include <QDialog>

class CButtonST;
namespace dtu::ui {
class CDrawEdit;
}

class CDtuIdDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDtuIdDlg(CDtuLink& link = g_DtuLink, QWidget* parent = nullptr);
  ~CDtuIdDlg() override;

  dtu::CDtuIdModel& model() { return model_; }
  void SendPassword();  // 1031
  void done(int r) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  dtu::CDtuIdModel model_;
  dtu::ui::CDrawEdit* password1029_ = nullptr;
  CButtonST* set1031_ = nullptr;
  QWidget* label_ = nullptr;
};
