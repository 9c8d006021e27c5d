#pragma once
// The drive information dialog (resource 830): the connected inverter's
// model and software version, read when the dialog opens (while a drive is
// connected) and again with the Update button (1962). The reads and their
// messages are the model's (comm::DriveInfoModel); everything runs on the
// UI thread but the reads, which wait for the drive on a worker while the
// dialog takes its input (Update disabled meanwhile). Closing the dialog
// waits for a read under way, which leaving the program abandons.

#include "comm/model/DriveInfoModel.h"
#include "platform/WorkerRunner.h"

#include <QDialog>

class CButtonST;
class CDrawEdit;
class QLabel;

class CDriveInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDriveInfoDlg(QWidget* parent = nullptr);
  ~CDriveInfoDlg() override;

  const comm::DriveInfoModel& model() const { return model_; }
  // Whether a refresh waits for the drive.
  bool Refreshing() const { return worker_.Running(); }
  // Returns once a refresh under way ended and was shown.
  void WaitForRefresh() { worker_.Join(); }

 public slots:
  void OnRefresh();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Show();
  void Refresh(bool quiet);
  comm::DriveInfoModel model_;
  // The last refresh's outcome, handed from the worker to `finished`.
  comm::DriveInfoModel::Refresh result_ = comm::DriveInfoModel::Refresh::Busy;
  CButtonST* refresh1962_ = nullptr;
  CDrawEdit* model2322_ = nullptr;
  CDrawEdit* version2323_ = nullptr;
  QLabel* label1114_ = nullptr;
  QLabel* label1115_ = nullptr;
  // Last: joined first, while the controls it reports to still exist.
  platform::WorkerRunner worker_;
};
