/*
 * Lets the user edit the serial settings, which live in program-wide globals, and tries them out
 * by Connect or Detect. The constructor keeps a snapshot of the globals; OK writes the lists into
 * them, while Cancel puts the snapshot back unless a Connect has set keepSettings. Connections and
 * detections run on the worker and call back through the view methods, which post their widget
 * work to the UI thread. The enable flags, connecting_ and the worker's running state together
 * guard OK, Cancel, Connect and closing, so the dialog stays open while a job uses it.
 */
#include "comm/ui/CComSetDlg.h"

#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "core/SharedTables.h"
#include "comm/CommMessages.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/SerialLink.h"
#include "comm/model/Detection.h"
#include "comm/model/DriveConnection.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "core/LanguageTexts.h"
#include "platform/SerialPortList.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using langtext::Pick;

namespace {

// One source shared by all dialogs, returned by reference so that the setter can assign to it.
// While it is empty the constructor falls back to MachinePorts.
std::function<QStringList()>& PortSource() {
  static std::function<QStringList()> source;
  return source;
}

QStringList MachinePorts() {
  QStringList names;
  for (const auto& p : platform::ListSerialPorts()) names << QString::fromStdString(p.path);
  return names;
}

// The detections' probe wait; UI thread.
comm::Detection::ProbeWait& ProbeWait() {
  static comm::Detection::ProbeWait wait;
  return wait;
}

CWEComboBox* SettingList(QWidget* parent, int id) {
  CWEComboBox* c = kit::MakeCombo(parent, id);
  c->setMinimumWidth(110);
  return c;
}

CButtonST* SettingButton(QWidget* parent, int id) {
  CButtonST* b = kit::MakeButton(parent, id);
  b->setMinimumSize(72, 40);
  return b;
}

}  // namespace

// The constructor asks the source once, so a source set later affects just the dialogs created
// after it.
void CComSetDlg::SetPortSource(std::function<QStringList()> source) { PortSource() = std::move(source); }
// Each detection copies the wait when it starts; a change does not reach one already running.
void CComSetDlg::SetProbeWait(comm::Detection::ProbeWait wait) { ProbeWait() = std::move(wait); }

CComSetDlg::CComSetDlg(int runMode, int operatingMode, QWidget* parent)
    : kit::FormDialog(parent), situation_(comm::SituationOf(runMode, operatingMode)), runMode_(runMode != 0) {
  setObjectName(QStringLiteral("CComSetDlg"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  kit::PaintWhite(this);

  // Records the model and version as they stand when the dialog opens, before a connection from
  // here can change them.
  g_PrevDeviceModelCode = g_DeviceModelCode.load();
  g_PrevDriveSoftwareVersion = g_DriveSoftwareVersion.load();
  g_PrevDriveSoftwareSubVersion = g_DriveSoftwareSubVersion.load();

  // Lowered beneath its sibling widgets so that it does not cover them.
  kit::MakeLabel(this, 1723, QString())->lower();  // the picture

  // Texts: row 0 the caption, rows 1-9 the labels 1114-1122, rows 10-12 the parity items.
  const QStringList t = langtext::PageTexts(QStringLiteral("COMSET"), 31);
  setWindowTitle(t[0]);
  for (int i = 0; i < 9; ++i) labels_[i] = kit::MakeLabel(this, 1114 + i, t[i + 1]);
  SetFocusSink(labels_[0]);
  parityTexts_ = {t[10], t[11], t[12]};

  station1012_ = SettingList(this, 1012);
  // Up to 255 numbers: rows of a plain list's height, each number centred in its row.
  station1012_->SetOneLineRows(true);
  port1013_ = SettingList(this, 1013);
  baud1014_ = SettingList(this, 1014);
  stop1015_ = SettingList(this, 1015);
  protocol1016_ = SettingList(this, 1016);
  dataBits1017_ = SettingList(this, 1017);
  parity1018_ = SettingList(this, 1018);
  // activated comes from a user's choice and not from setCurrentIndex, so refilling the lists does
  // not trigger this.
  for (CWEComboBox* c : {station1012_, port1013_, baud1014_, stop1015_, protocol1016_, dataBits1017_, parity1018_})
    connect(c, &QComboBox::activated, this, [this, c](int) {
      c->update();
      FocusSink();
    });

  detect1009_ = SettingButton(this, 1009);
  connect1011_ = SettingButton(this, 1011);
  ok1_ = SettingButton(this, 1);
  cancel2_ = SettingButton(this, 2);
  connect(detect1009_, &QPushButton::clicked, this, &CComSetDlg::OnDetect);
  connect(connect1011_, &QPushButton::clicked, this, &CComSetDlg::OnConnect);
  connect(ok1_, &QPushButton::clicked, this, &CComSetDlg::OnOK);
  connect(cancel2_, &QPushButton::clicked, this, &CComSetDlg::OnCancel);

  status1008_ = kit::MakeEdit(this, 1008);
  status1008_->setReadOnly(true);
  status1008_->setEnabled(false);
  status1008_->setAlignment(Qt::AlignCenter);

  // Layout: the COM group (label 1115), the detection group (label 1122),
  // the status line, OK and Cancel.
  auto* root = new QVBoxLayout(this);
  root->addWidget(labels_[1]);
  auto* grid = new QGridLayout;
  const std::pair<QLabel*, CWEComboBox*> rows[] = {
      {labels_[0], station1012_}, {labels_[2], port1013_},     {labels_[3], baud1014_}, {labels_[4], stop1015_},
      {labels_[5], protocol1016_}, {labels_[6], dataBits1017_}, {labels_[7], parity1018_}};
  // Two label and list pairs share a grid row: i = 3 lands in row 1, columns 2 and 3, and i = 6
  // stands alone in row 3.
  for (int i = 0; i < 7; ++i) {
    grid->addWidget(rows[i].first, i / 2, (i % 2) * 2);
    grid->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
  }
  root->addLayout(grid);
  root->addWidget(labels_[8]);
  auto* detectRow = new QHBoxLayout;
  detectRow->addWidget(detect1009_);
  detectRow->addWidget(connect1011_);
  root->addLayout(detectRow);
  root->addWidget(status1008_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok1_);
  buttons->addWidget(cancel2_);
  root->addLayout(buttons);

  timer6_.setSingleShot(true);
  timer9_.setSingleShot(true);
  connect(&timer6_, &QTimer::timeout, this, [this] {
    // Connect once the detection's worker has ended.
    if (worker_.Running()) timer6_.start(20);
    else OnConnect();
  });
  connect(&timer9_, &QTimer::timeout, this, &CComSetDlg::OnSearchTooLong);

  // Ports: the machine's, and a device path may be typed (a pseudo-terminal).
  port1013_->SetTypable(true);
  port1013_->setMinimumWidth(180);  // room for a typed path
  const QStringList ports = comm::PortItems(PortSource() ? PortSource()() : MachinePorts(), g_ComPortName.get());
  // m_Ports repeats the list's items in the same order, so an index from PortIndex fits both.
  m_Ports.clear();
  for (const QString& p : ports) {
    port1013_->addItem(p);
    m_Ports.push_back({p});
  }
  if (port1013_->count() > 0) port1013_->setCurrentIndex(comm::PortIndex(ports, g_ComPortName.get()));
  else commtext::Say(commtext::B(commtext::kNoSerialPort));

  FillSettingLists();
  if (situation_ == comm::ComSetSituation::CopyStick)
    for (CWEComboBox* c : {station1012_, baud1014_, stop1015_, protocol1016_, dataBits1017_, parity1018_})
      c->setEnabled(false);
  // The snapshot must be taken before TakeLists or a detection writes to the globals, or Cancel
  // would put back changed values.
  saved_ = comm::SerialSettings::FromGlobals();
  ApplyEnable(true);
  g_ComSetDlgOpen = 1;
}

CComSetDlg::~CComSetDlg() {
  // A detection still running (the program is ending) is asked to stop and
  // is waited for while the controls it reports to still exist.
  m_flags.stopDetect = 1;
  worker_.Abandon();
}

void CComSetDlg::FillSettingLists() {
  worker_.Post([this] { FillLists(); });
}

// Each list is emptied, filled and then selected from its global, in that order, because an index
// set on an empty list has no effect. StationItems and StationIndex must get the same product line
// and run mode, or the index would belong to another list.
void CComSetDlg::FillLists() {
  const uint8_t line = g_ProductLine.load();
  station1012_->clear();
  station1012_->addItems(comm::StationItems(line, runMode_));
  station1012_->setCurrentIndex(comm::StationIndex(g_StationAddress.load(), line, runMode_));
  protocol1016_->clear();
  protocol1016_->addItems(g_ProtocolTexts);
  protocol1016_->setCurrentIndex(comm::ProtocolIndex(g_ProtocolMode.load()));
  parity1018_->clear();
  parity1018_->addItems(parityTexts_);
  // Held to the last of the three parity items: a stored 5 selects item 2.
  parity1018_->setCurrentIndex(std::min<int>(g_ParityIndex.load(), 2));
  baud1014_->clear();
  baud1014_->addItems(g_BaudRateTexts);
  baud1014_->setCurrentIndex(comm::BaudIndex(g_BaudRate.load()));
  dataBits1017_->clear();
  dataBits1017_->addItems(g_DataBitTexts);
  dataBits1017_->setCurrentIndex(comm::DataBitsIndex(g_DataBits.load()));
  stop1015_->clear();
  stop1015_->addItems(g_StopBitTexts);
  stop1015_->setCurrentIndex(comm::StopBitsIndex(g_StopBits.load()));
  // Just the selection is renewed here, and just in run mode; otherwise the port chosen in the
  // dialog stays.
  if (runMode_ && port1013_->count() > 0) {
    QStringList ports;
    for (const auto& p : m_Ports) ports << p.name;
    port1013_->setCurrentIndex(comm::PortIndex(ports, g_ComPortName.get()));
  }
}

void CComSetDlg::TakeLists() {
  comm::ListTexts l;
  l.port = port1013_->currentText();
  l.station = station1012_->currentText();
  l.baud = baud1014_->currentText();
  l.stopBits = stop1015_->currentText();
  l.protocol = protocol1016_->currentText();
  l.dataBits = dataBits1017_->currentText();
  // Parity goes by position because its item texts come from the language page and differ by
  // language.
  l.parityIndex = parity1018_->currentIndex();
  // The qualifier matters: without it the call would find this member function and recurse.
  comm::TakeLists(l);
}

void CComSetDlg::PutBackSettings() { saved_.ApplyToGlobals(); }

void CComSetDlg::OnOK() {
  // Disabled buttons alone would not do, since accept and reject also lead here and to OnCancel
  // without a click on them.
  if (!m_bOkEnabled || connecting_ || worker_.Running()) return;
  TakeLists();
  // Must follow TakeLists, so that the snapshot is compared with the settings just chosen.
  comm::MarkModifiedWhenChanged(saved_);
  // The base version is named because this class's accept calls OnOK again.
  QDialog::accept();
}

void CComSetDlg::OnCancel() {
  if (!m_bCancelEnabled || connecting_ || worker_.Running()) return;
  if (m_flags.keepSettings.load() == 0) PutBackSettings();
  // Settings a Connect left in force are the project's from now on: the
  // project saves them, and asks to before it is replaced.
  else comm::MarkModifiedWhenChanged(saved_);
  QDialog::reject();
}

// Escape arrives at reject, so it meets the same guard and puts the settings back as the Cancel
// button does.
void CComSetDlg::reject() { OnCancel(); }
void CComSetDlg::accept() { OnOK(); }

void CComSetDlg::closeEvent(QCloseEvent* e) {
  if (!m_bCancelEnabled || connecting_ || worker_.Running()) {
    e->ignore();
    return;
  }
  // Ignored even when the dialog may close, as OnCancel hides it through QDialog::reject.
  e->ignore();
  OnCancel();
}

// Ends the dialog after a connection asked for it. It goes past OnCancel, whose guard would refuse
// if the controls were still disabled. The dialog result is Rejected even after a successful
// connection, so a caller cannot take that result as proof of a cancel.
void CComSetDlg::FinishClose() {
  closeRequested_ = false;
  // The connection succeeded: the settings stay (m_bKeepSettings is 1).
  if (m_flags.keepSettings.load() == 0) PutBackSettings();
  QDialog::reject();
}

void CComSetDlg::OnConnect() {
  if (!m_bConnectEnabled || connecting_ || worker_.Running()) return;
  TakeLists();
  status1008_->setText(QString());
  // The lists have been taken by now, but keepSettings is not set by this attempt, so it does not
  // stop Cancel from putting the old settings back.
  if (port1013_->currentText().trimmed().isEmpty()) return;
  comm::CDriveLink& serial = comm::g_DriveLink;
  if (!serial.OpenRaw()) {
    // A port that fails to open is reported in the project situation; in the others the attempt
    // ends silently.
    if (situation_ == comm::ComSetSituation::Project) {
      commtext::Say(commtext::B(commtext::kPortFailed));
      SetStatus(Pick("指定的通讯口不能打开，连接失败！", "Connect failed, cannot open appointed serial port!"));
    }
    serial.Close();
    return;
  }
  // Set once the port is open. From here Cancel leaves the settings in force, and the connection
  // gets its own copy of the snapshot.
  m_flags.keepSettings = 1;
  comm::IRegisterLink& idLink = comm::ActiveRegisterLink();
  // Every situation's connection waits for the drive on the worker.
  connecting_ = true;
  // The job writes the result and the finish callback reads it after this function has returned,
  // so both share ownership. The link is captured by reference and must outlive the job.
  auto result = std::make_shared<comm::ConnectionResult>();
  const comm::SerialSettings saved = saved_;
  worker_.Start(
      [this, &idLink, saved, result, s = situation_] {
        *result = comm::DriveConnection(*this, comm::g_DriveLink, idLink, saved).Run(s);
      },
      [this, result] {
        // Cleared before FinishClose, and here alone, so the guards hold for the whole connection.
        connecting_ = false;
        if (result->ratedPowerText) ratedPowerText_ = *result->ratedPowerText;
        if (closeRequested_) FinishClose();
      });
}

void CComSetDlg::OnDetect() {
  if (connecting_) return;
  if (worker_.Running()) {
    // Detect is Stop while a detection runs; a pending stop ignores it.
    if (m_flags.stopDetect.load() == 1) return;
    // This only raises the flag and returns. The detection ends on its own thread, and its finish
    // callback then clears detecting.
    m_flags.stopDetect = 1;
    return;
  }
  // Raised before the checks, so every early return below has to lower it again.
  m_flags.detecting = 1;
  g_ComPortName.set(port1013_->currentText().trimmed());
  if (g_ComPortName.get().isEmpty()) {
    m_flags.detecting = 0;
    return;
  }
  comm::CDriveLink& serial = comm::g_DriveLink;
  if (!serial.OpenRaw()) {
    commtext::Say(commtext::B(commtext::kPortNotOpen));
    SetStatus(Pick("通讯口操作失败，停止检测！", "Stop detection, serial port operation failed!"));
    m_flags.detecting = 0;
    serial.Close();
    return;
  }
  m_flags.stopDetect = 0;
  // Text that is no number gives 0, and the mask keeps the low byte: 255 stays 255, 256 would
  // become 0.
  g_StationAddress = static_cast<uint8_t>(station1012_->currentText().toUInt() & 0xFF);
  // The names are copied here on the UI thread, so the worker does not read m_Ports.
  QStringList ports;
  for (const auto& p : m_Ports) ports << p.name;
  comm::IRegisterLink& idLink = comm::ActiveRegisterLink();
  const comm::ComSetSituation s = situation_;
  worker_.Start(
      [this, &idLink, ports, s, wait = ProbeWait()] {
        // The flags go in by reference, which is how a Stop click reaches the running detection;
        // ports, situation and wait are the job's own copies.
        comm::Detection d(*this, m_flags, comm::g_DriveLink, idLink, ports, s);
        if (wait) d.SetProbeWait(wait);
        d.Run();
      },
      [this] { m_flags.detecting = 0; });
}

// Gives advice and nothing more: the search goes on until the user presses Stop or it ends by
// itself.
void CComSetDlg::OnSearchTooLong() {
  commtext::Say(commtext::B(
      "查找时间过长，建议停止查找。若当前只插了拷贝U盘，请点击'Stop'和'OK'按钮。若已正确连接了驱动器，请查看‘下位机站号’和‘COM口’参数是否正确！",
      "Search time is too long, it is recommended to stop search. If only copy stick is inserted, then click "
      "'Stop','OK' buttons. If the device is right connected, then check if the 'Device Address' and 'COM port' are "
      "correct!"));
}

// --- the procedures' view -------------------------------------------------------

void CComSetDlg::SetStatus(const QString& text) {
  // The text is captured by value because the posted call may run after the caller's string is
  // gone.
  worker_.Post([this, text] { status1008_->setText(text); });
}

void CComSetDlg::EnableControls(bool enable) {
  worker_.Post([this, enable] { ApplyEnable(enable); });
}

// Sets the guard flags together with the widgets, so slots and buttons agree. The detect button is
// left enabled because it serves as Stop while the rest is disabled. With a copy stick the six
// setting lists are skipped and keep the disabled state from the constructor.
void CComSetDlg::ApplyEnable(bool enable) {
  m_bConnectEnabled = m_bOkEnabled = m_bCancelEnabled = enable ? 1 : 0;
  detect1009_->setText(enable ? Pick("自动检测", "Auto") : Pick("停止", "Stop"));
  detect1009_->setProperty("busy", !enable);
  connect1011_->setText(Pick("连接", "Connect"));
  ok1_->setText(Pick("确定", "OK"));
  cancel2_->setText(Pick("取消", "Cancel"));
  for (CButtonST* b : {connect1011_, ok1_, cancel2_}) b->setEnabled(enable);
  port1013_->setEnabled(enable);
  if (situation_ != comm::ComSetSituation::CopyStick)
    for (CWEComboBox* c : {station1012_, baud1014_, stop1015_, protocol1016_, dataBits1017_, parity1018_})
      c->setEnabled(enable);
}

void CComSetDlg::StartTimer(int id, int ms) {
  // A QTimer has to be started and stopped in the thread it lives in, hence the post. An id other
  // than the two known ones is ignored.
  worker_.Post([this, id, ms] {
    if (id == comm::kConnectTimer) timer6_.start(ms);
    else if (id == comm::kSearchTooLongTimer) timer9_.start(ms);
  });
}

void CComSetDlg::KillTimer(int id) {
  worker_.Post([this, id] {
    if (id == comm::kConnectTimer) timer6_.stop();
    else if (id == comm::kSearchTooLongTimer) timer9_.stop();
  });
}

void CComSetDlg::CloseDialog() {
  // Closing at once would take the dialog away from a running job, so the wish is just noted; the
  // finish callback of OnConnect acts on it.
  worker_.Post([this] { closeRequested_ = true; });
}
