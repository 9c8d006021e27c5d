/*
 * Lets the user pick or type a port and connects to it through a DtuConnector, whose finished
 * signal brings the result back. OnConnect starts the attempt and locks the button; OnFinished
 * unlocks it and closes the dialog on success. Every ending goes through done(), which stops a
 * running attempt before the dialog closes. The caller reads m_bConnected afterwards.
 */
#include "dtutool/ui/CComSetDlg.h"

#include "dtutool/core/DtuGlobals.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CWEComboBox.h"
#include "dtutool/core/DtuMessages.h"
#include "dtutool/ui/DtuPictures.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using dtu::text::Tr;

namespace {

// A local static is created at its first use, so the source exists however early SetPortSource is
// called.
std::function<QStringList()>& PortSource() {
  static std::function<QStringList()> source = [] { return dtu::ListPortNames(); };
  return source;
}

}  // namespace

void CComSetDlg::SetPortSource(std::function<QStringList()> source) {
  // An empty function restores the default list, so PortSource() can be called without a test.
  PortSource() = source ? std::move(source) : [] { return dtu::ListPortNames(); };
}

CComSetDlg::CComSetDlg(CDtuLink& link, QWidget* parent) : kit::FormDialog(parent), connector_(link) {
  setObjectName(QStringLiteral("CComSetDlg"));
  setWindowTitle(Tr(QStringLiteral("DTU连接"), QStringLiteral("DTU Connection")));
  kit::PaintWhite(this);

  auto* label = kit::MakeLabel(this, 0, Tr(QStringLiteral("COM口选择"), QStringLiteral("Serial Port")));
  SetFocusSink(label);
  ports1002_ = kit::MakeCombo(this, 1002);
  ports1002_->setMinimumHeight(24);
  ports1002_->setEditable(true);  // any device path may be typed
  // Without this, Enter would add the typed path to the list.
  ports1002_->setInsertPolicy(QComboBox::NoInsert);
  ports1002_->setMinimumWidth(220);
  ports1002_->lineEdit()->setFrame(false);
  connect(ports1002_, &QComboBox::activated, this, [this](int) { FocusSink(); });

  using dtu::ui::Picture;
  using dtu::ui::PictureButton;
  connect1001_ = PictureButton(this, 1001, Tr(QStringLiteral("连接"), QStringLiteral("Connect")), Picture::Connect);
  ok1_ = PictureButton(this, 1, Tr(QStringLiteral("确定"), QStringLiteral("OK")), Picture::Ok);
  cancel2_ = PictureButton(this, 2, Tr(QStringLiteral("取消"), QStringLiteral("Cancel")), Picture::Cancel);
  connect(connect1001_, &QPushButton::clicked, this, &CComSetDlg::OnConnect);
  connect(ok1_, &QPushButton::clicked, this, &CComSetDlg::OnOk);
  connect(cancel2_, &QPushButton::clicked, this, &QDialog::reject);
  connect(&connector_, &dtu::DtuConnector::finished, this, &CComSetDlg::OnFinished);

  auto* root = new QGridLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->addWidget(label, 0, 0);
  root->addWidget(ports1002_, 0, 1);
  auto* buttons = new QHBoxLayout;
  for (CButtonST* b : {connect1001_, ok1_, cancel2_}) {
    b->setMinimumSize(72, 60);
    buttons->addWidget(b);
  }
  root->addLayout(buttons, 1, 0, 1, 2);

  // The port list, the port the tool was started with first, and the port
  // the tool used last selected.
  const QStringList ports = dtu::PortItems(PortSource()(), StartedDtuPortName());
  ports1002_->addItems(ports);
  if (ports.isEmpty()) {
    dtu::text::Say(dtu::text::NoSerialPort());
    ports1002_->setEditText(QString());
  } else {
    // An empty list never gets here, so there is an entry to select.
    ports1002_->setCurrentIndex(dtu::InitialPortIndex(ports, g_DtuComPortName));
  }
}

// Covers a dialog destroyed without passing through done().
CComSetDlg::~CComSetDlg() { connector_.Cancel(); }

void CComSetDlg::OnConnect() {
  if (connector_.IsRunning()) return;  // one connection at a time
  const QString name = ports1002_->currentText().trimmed();
  // An earlier success does not count for a new attempt.
  m_bConnected = 0;
  switch (connector_.Begin(name)) {
    // The button stays disabled until OnFinished or done() enables it again.
    case dtu::DtuConnector::Start::Started: connect1001_->setEnabled(false); break;
    case dtu::DtuConnector::Start::OpenFailed: dtu::text::Say(dtu::text::PortOperationFailed()); break;
    case dtu::DtuConnector::Start::EmptyName:
    case dtu::DtuConnector::Start::Busy: break;
  }
}

// Code 0 is success; on other codes m_bConnected stays 0, as OnConnect set it.
void CComSetDlg::OnFinished(int code, int) {
  connect1001_->setEnabled(true);
  if (code != 0) return;  // the dialog stays open for another try
  dtu::text::Say(dtu::text::Connected());
  m_bConnected = 1;
  reject();  // closes as the window's close box does
}

void CComSetDlg::OnOk() {
  // Stores the name without opening the port or testing it.
  g_DtuComPortName = ports1002_->currentText().trimmed();
  accept();
}

// QDialog's accept and reject both end here, so the buttons, Escape and the close box are all
// covered.
void CComSetDlg::done(int r) {
  // A handshake still running ends first; if it got through, it counts.
  connector_.Cancel();
  // Asked after Cancel, when the worker has ended and its result can no longer change.
  if (connector_.succeeded()) m_bConnected = 1;
  connect1001_->setEnabled(true);
  QDialog::done(r);
}
