#pragma once
// The dialogs of the cloud accounts, DTUs and users. Each is set up in its
// constructor (its initialisation), runs modally
// through dlg::Exec, and works through its model; every control carries its
// control id as objectName. Members the openers read keep their names.

#include "cloud/AccountModels.h"
#include "cloud/ConfigModels.h"
#include "cloud/DtuModels.h"
#include "cloud/PlcDatum.h"
#include "cloud/ui/CloudDialog.h"

class QCheckBox;
class QPlainTextEdit;
class QTimer;

namespace cloudui {

// The user dialog: cloud login and logout, the remembered password, the
// automatic login, and the ways to registration, reset, password change and
// the DTU list (template 715, texts "PSET").
class CUserSetDlg : public CloudDialog {
 public:
  explicit CUserSetDlg(bool autoLogin, QWidget* parent = nullptr);
  ~CUserSetDlg() override;

  const bool m_bAutoLogin;
  cloud::UserSetModel& model() { return model_; }

  void OnLogin();
  void OnLogout();
  void OnAccountDialog(bool registerMode);
  void OnModifyPassword();
  void OnDtuList();
  void OnChangeLocalPassword();

 private:
  void AutoLogin();
  void Pull();
  void Show();
  void AfterLogin(cloud::UserSetModel::LoginOutcome outcome);

  cloud::UserSetModel model_{runner_};
  QTimer* autoTimer_ = nullptr;
};

// Registration (m_bRegister) or password reset (template 854, "LOGIN").
class CUserLoginDlg : public CloudDialog {
 public:
  CUserLoginDlg(bool registerMode, QWidget* parent = nullptr);

  const bool m_bRegister;
  bool m_bDone = false;
  QString m_strPhone;
  cloud::UserLoginModel& model() { return model_; }

 private:
  void Pull();
  void Show();

  cloud::UserLoginModel model_{runner_};
  QTimer* countdown_ = nullptr;
};

// Change of the cloud password (template 859, "MODPSD").
class CUserModPsdDlg : public CloudDialog {
 public:
  explicit CUserModPsdDlg(QWidget* parent = nullptr);

 private:
  cloud::UserModPsdModel model_{runner_};
};

// The operation-password prompt of a DTU (template 906, "USERPWD").
class CUserPwdDlg : public CloudDialog {
 public:
  explicit CUserPwdDlg(QWidget* parent = nullptr);

  QString m_strPassword;
  void accept() override;
};

// The user's DTUs (template 910, "DTU").
class CDtuInfoDlg : public CloudDialog {
 public:
  explicit CDtuInfoDlg(QWidget* parent = nullptr);
  ~CDtuInfoDlg() override;

  bool m_bPortChosen = false;
  cloud::DtuListModel& model() { return model_; }

  void OnBindDtu();
  void OnUnbindDtu();
  void OnReadDtuList();
  void OnRestartDtu();
  void OnDtuListDblClk(int row);

 private:
  void Show();

  cloud::DtuListModel model_{runner_};
};

// Binding of a DTU: name, id and operation password (template 858, "DTUADD").
class CDtuAddDlg : public CloudDialog {
 public:
  explicit CDtuAddDlg(QWidget* parent = nullptr);

  QString m_strDtuName, m_strDtuId, m_strPassword;
  void accept() override;
};

// The DTU settings: the DTU's parameters, its ports and the port selection
// (template 857, "DEVINFO").
class CDevInfoDlg : public CloudDialog {
 public:
  CDevInfoDlg(const QString& dtuId, const QString& dtuName, QWidget* parent = nullptr);

  const QString m_DtuId, m_DtuName;
  bool m_bPortConnected = false;
  cloud::DevInfoModel& model() { return model_; }

  void OnReadDtuParams();
  void OnWriteDtuParams();
  void OnRestartDtu();
  void OnAddPort();
  void OnDeletePort();
  void OnRefreshPorts();
  void OnModifyPort();
  void OnPortListDblClk(int row);

 private:
  void OnTimer();
  void Pull();
  void Show();

  cloud::DevInfoModel model_;
  QTimer* timer_ = nullptr;
};

// The port editor (template 855, "DEVADD").
class CDevAddDlg : public CloudDialog {
 public:
  explicit CDevAddDlg(const cloud::DevAddModel& preset, QWidget* parent = nullptr);

  const cloud::DevAddModel& model() const { return model_; }
  void accept() override;

 private:
  void Show();
  void Edits();  // the edit texts into the members

  cloud::DevAddModel model_;
};

// The user's configuration files on the server (template 845, "CONFIGINFO").
class CConfigInfoDlg : public CloudDialog {
 public:
  explicit CConfigInfoDlg(QWidget* parent = nullptr);

  cloud::ConfigInfoModel& model() { return model_; }

 private:
  void Show();

  cloud::ConfigInfoModel model_{runner_};
};

// The PLC data points of a cloud project (template 907, "CloudConfig").
class CCloudConfigDlg : public CloudDialog {
 public:
  explicit CCloudConfigDlg(QWidget* parent = nullptr);

  cloud::CloudConfigModel& model() { return model_; }
  void OnAddPoint();

 private:
  void PullChecks();
  void Show();

  cloud::CloudConfigModel model_;
};

// One monitored PLC datum (template 908, "MDateAdd"). m_EditMode opens the
// point at `editRow` of the monitored points.
class CMDateAddDlg : public CloudDialog {
 public:
  explicit CMDateAddDlg(bool editMode = false, QWidget* parent = nullptr, int editRow = -1);

  const bool m_EditMode;
  // The fields after IDOK.
  const cloud::DatumResult& datum() const { return model_.v; }
  cloud::PlcDatumModel& model() { return model_; }
  void accept() override;

 private:
  void Pull();
  void Show();
  void ApplyVisibility();

  cloud::PlcDatumModel model_;
  QPlainTextEdit* remark_ = nullptr;
};

}  // namespace cloudui
