#pragma once
// The drive information dialog (resource 830): the connected inverter's
// model and software version, read when the dialog opens (while a drive is
// connected) and again with the Update button (1962). The reads and their
// messages are the model's (comm::DriveInfoModel); everything runs on the
// UI thread but the reads, which wait for the drive on a worker.

#include "comm/model/DriveInfoModel.h"

#include <QDialog>

class CButtonST;
class CDrawEdit;
class QLabel;

class CDriveInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDriveInfoDlg(QWidget* parent = nullptr);

  const comm::DriveInfoModel& model() const { return model_; }

 public slots:
  void OnRefresh();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Show();
  void Refresh(bool quiet);
  comm::DriveInfoModel model_;
  bool refreshing_ = false;  // a refresh waits for the drive
  CButtonST* refresh1962_ = nullptr;
  CDrawEdit* model2322_ = nullptr;
  CDrawEdit* version2323_ = nullptr;
  QLabel* label1114_ = nullptr;
  QLabel* label1115_ = nullptr;
};
