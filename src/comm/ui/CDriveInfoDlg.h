#pragma once
// The drive information dialog (resource 830): the connected inverter's
// model and software version, read when the dialog opens (while a drive is
// connected) and again with the Update button (1962). Everything runs on
// the UI thread.

#include <QDialog>
#include <QString>

class CButtonST;
class CDrawEdit;
class QLabel;

class CDriveInfoDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CDriveInfoDlg(QWidget* parent = nullptr);

  QString m_strModel;
  QString m_strVersion;
  int m_bBusy = 0;
  int m_bQuiet = 1;

 public slots:
  void OnRefresh();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Show();
  CButtonST* refresh1962_ = nullptr;
  CDrawEdit* model2322_ = nullptr;
  CDrawEdit* version2323_ = nullptr;
  QLabel* label1114_ = nullptr;
  QLabel* label1115_ = nullptr;
};
