#pragma once
// The connection dialog: the port the tool was started with, then the serial
// ports of the machine (a path may also be typed), Connect, which opens the chosen port and runs the handshake on a
// worker, OK, which only keeps the chosen port name, and Cancel. After a
// successful handshake the dialog says so and closes with m_bConnected set.
// The dialog cannot end under its worker: ending it stops and joins the
// worker first.

#include "controls/base/FormKit.h"
#include "dtutool/core/DtuConnector.h"

#include <functional>

class CButtonST;
class CWEComboBox;

class CComSetDlg : public kit::FormDialog {
  Q_OBJECT
 public:
  explicit CComSetDlg(CDtuLink& link = g_DtuLink, QWidget* parent = nullptr);
  ~CComSetDlg() override;

  // Where the machine's port list comes from; tests put their own list in
  // place. The default is dtu::ListPortNames.
  static void SetPortSource(std::function<QStringList()> source);

  void OnConnect();  // 1001
  void OnOk();       // 1
  void done(int r) override;

  bool IsConnecting() const { return connector_.IsRunning(); }

  // 1 when a handshake of this dialog succeeded.
  int m_bConnected = 0;

 private:
  void OnFinished(int code, int model);

  dtu::DtuConnector connector_;
  CWEComboBox* ports1002_ = nullptr;
  CButtonST *connect1001_ = nullptr, *ok1_ = nullptr, *cancel2_ = nullptr;
};
