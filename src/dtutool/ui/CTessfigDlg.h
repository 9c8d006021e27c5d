#pragma once
// The DTU tool's main window: the DTU's settings as the last read left them,
// Read, Write and Reboot, and a menu with the connection dialog, the
// operation password dialog, the user manual and the About box. Controls
// carry their template ids as object names ("1014" Read, "4" Write, "5"
// Reboot, ...); menu actions carry their command ids ("32772", ...).

#include "controls/base/FormKit.h"
#include "dtutool/core/TessfigModel.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;

namespace dtu::ui {
class CIpAddressCtrl;
}  // namespace dtu::ui
class CButtonST;
class CDrawEdit;
class CWEComboBox;

class CTessfigDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CTessfigDlg(CDtuLink& link = g_DtuLink, QWidget* parent = nullptr);
  ~CTessfigDlg() override;

  dtu::CTessfigModel& model() { return model_; }

  // The user manual the menu opens (through dlg::OpenDocument):
  // g_ExeDirectory + "/DTU配置软件用户使用手册.pdf".
  static QString ManualPath();

  void OnRead();
  void OnWrite();
  void OnReboot();
  // Menu commands.
  void OnConnect();   // 32772
  void OnPassword();  // 32777
  void OnHelp();      // 32771
  void OnAbout();     // 57664

 private:
  void BuildUi();
  // Copies the controls into the model / the model into the controls.
  void Collect();
  void Refresh();
  // Keeps the WiFi account and password together within what the write
  // request can carry.
  void UpdateWifiLimits();
  void OnListSelected(CWEComboBox* list);

  CDtuLink& link_;
  dtu::CTessfigModel model_;

  QMenuBar* menu_ = nullptr;
  QGroupBox* deviceGroup_ = nullptr;  // 1008
  CDrawEdit *model1011_ = nullptr, *id1012_ = nullptr, *password1028_ = nullptr, *firmware1013_ = nullptr;
  CDrawEdit *wifiAccount1015_ = nullptr, *wifiPassword1016_ = nullptr;
  CWEComboBox *workMode1010_ = nullptr, *transfer1007_ = nullptr, *baud1003_ = nullptr, *dataBits1004_ = nullptr,
              *parity1005_ = nullptr, *stopBits1006_ = nullptr, *ipMode1017_ = nullptr;
  QLabel *ipLabel1019_ = nullptr, *maskLabel1022_ = nullptr, *gatewayLabel1023_ = nullptr;
  dtu::ui::CIpAddressCtrl *ip1018_ = nullptr, *mask1020_ = nullptr, *gateway1021_ = nullptr;
  CButtonST *read1014_ = nullptr, *write4_ = nullptr, *reboot5_ = nullptr;
};
