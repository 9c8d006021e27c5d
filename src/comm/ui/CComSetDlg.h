#pragma once
// The communication settings dialog (resource 316): the project's serial
// settings (port, station, baud rate, parity, data bits, stop bits,
// protocol), Connect and Detect (which turns into Stop while a detection
// runs). The connection of project mode and every detection run on the
// dialog's worker; the dialog refuses to close while it runs. Controls
// carry their control ids as object names.

#include "comm/model/ComSetView.h"
#include "comm/model/ComSettings.h"
#include "comm/model/Detection.h"
#include "controls/base/FormKit.h"
#include "platform/WorkerRunner.h"

#include <QStringList>
#include <QTimer>

#include <functional>

class CButtonST;
class CDrawEdit;
class CWEComboBox;
class QLabel;

// One port as the port list holds it.
struct _Struct_COMARRAY {
  QString name;
};

class CComSetDlg : public kit::FormDialog, private comm::IComSetView {
  Q_OBJECT
 public:
  // `runMode` and `operatingMode`: the program's g_RunMode and g_OperatingMode.
  CComSetDlg(int runMode, int operatingMode, QWidget* parent = nullptr);
  ~CComSetDlg() override;

  // Where the port list comes from (default: the machine's serial ports).
  static void SetPortSource(std::function<QStringList()> source);
  // How long a detection attempt waits for the first byte, by the setting
  // tried (nullptr: 300 ms for every setting).
  static void SetProbeWait(comm::Detection::ProbeWait wait);

  comm::ComSetSituation situation() const { return situation_; }
  bool workerRunning() const { return worker_.Running(); }
  // The rated power text of the last connection ("" when none was read).
  QString ratedPowerText() const { return ratedPowerText_; }

  std::vector<_Struct_COMARRAY> m_Ports;
  comm::ComSetFlags m_flags;  // keep settings, stop detect, detecting
  int m_bConnectEnabled = 1;
  int m_bOkEnabled = 1;
  int m_bCancelEnabled = 1;

  // The lists as the settings select them (from any thread).
  void FillSettingLists() override;

 public slots:
  void OnOK();
  void OnCancel();
  void OnConnect();
  void OnDetect();

 public slots:
  void reject() override;
  void accept() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  // The view of the procedures: every call reaches the widgets on the UI thread.
  void SetStatus(const QString& text) override;
  void EnableControls(bool enable) override;
  void StartTimer(int id, int ms) override;
  void KillTimer(int id) override;
  void CloseDialog() override;

  void FillLists();
  void TakeLists();
  void PutBackSettings();
  void FinishClose();
  void ApplyEnable(bool enable);
  void OnSearchTooLong();

  comm::ComSetSituation situation_;
  bool runMode_;
  comm::SerialSettings saved_;
  bool connecting_ = false;
  bool closeRequested_ = false;
  QString ratedPowerText_;
  platform::WorkerRunner worker_;
  QTimer timer6_, timer9_;

  QLabel* labels_[9] = {};
  CWEComboBox* station1012_ = nullptr;
  CWEComboBox* port1013_ = nullptr;
  CWEComboBox* baud1014_ = nullptr;
  CWEComboBox* stop1015_ = nullptr;
  CWEComboBox* protocol1016_ = nullptr;
  CWEComboBox* dataBits1017_ = nullptr;
  CWEComboBox* parity1018_ = nullptr;
  CButtonST* detect1009_ = nullptr;
  CButtonST* connect1011_ = nullptr;
  CButtonST* ok1_ = nullptr;
  CButtonST* cancel2_ = nullptr;
  CDrawEdit* status1008_ = nullptr;
  QStringList parityTexts_;
};
