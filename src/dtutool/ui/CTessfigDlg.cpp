/*
 * Lays out the main window and keeps its widgets in step with a CTessfigModel. Collect copies the
 * widgets into the model and Refresh copies the model back; the Read, Write and Reboot handlers
 * run one model operation between the two. Skipping Collect would let the following Refresh
 * overwrite what the user has just typed. The connection and password dialogs and the model share
 * one link, which must outlive this window.
 */
#include "dtutool/ui/CTessfigDlg.h"

#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuMessages.h"
#include "dtutool/ui/CAboutDlg.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "dtutool/ui/CComSetDlg.h"
#include "dtutool/ui/CDtuIdDlg.h"
#include "dtutool/ui/CIpAddressCtrl.h"
#include "dtutool/ui/DtuPictures.h"
#include "platform/ui/DialogRunner.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

using dtu::text::Tr;
using dtu::ui::CIpAddressCtrl;

namespace {

CDrawEdit* TextEdit(QWidget* parent, int id, bool readOnly) {
  CDrawEdit* e = kit::MakeEdit(parent, id, dtu::CTessfigModel::kTextFilter);
  e->setReadOnly(readOnly);
  e->setMinimumWidth(150);
  return e;
}

CWEComboBox* ListBox(QWidget* parent, int id) {
  CWEComboBox* c = kit::MakeCombo(parent, id);
  c->setMinimumHeight(24);
  c->setMinimumWidth(150);
  return c;
}

QLabel* Label(QWidget* parent, const QString& text, int id = 0) { return kit::MakeLabel(parent, id, text); }

// Hidden widgets keep their place in the layout, so the window does not jump when the IP rows go
// and come back.
void KeepSpaceWhenHidden(QWidget* w) {
  QSizePolicy p = w->sizePolicy();
  p.setRetainSizeWhenHidden(true);
  w->setSizePolicy(p);
}

// Makes the combo box match the model's list, and rebuilds the entries only when they differ.
void SetItems(CWEComboBox* combo, const dtu::ChoiceList& list) {
  // Filling and selecting would otherwise send index changes as if the list had been used.
  const QSignalBlocker block(combo);
  QStringList now;
  for (int i = 0; i < combo->count(); ++i) now << combo->itemText(i);
  if (now != list.items) {
    combo->clear();
    combo->addItems(list.items);
  }
  // Needed after a rebuild too: adding entries to an empty combo box selects the first, while the
  // model may hold another index, or -1 for none.
  combo->setCurrentIndex(list.index);
}

void SetText(QLineEdit* edit, const QString& text) {
  // setText moves the cursor to the end and drops the undo history, so an unchanged text is left
  // alone.
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

CTessfigDlg::CTessfigDlg(CDtuLink& link, QWidget* parent) : kit::FormDialog(parent), link_(link), model_(link) {
  setObjectName(QStringLiteral("CTessfigDlg"));
  setWindowTitle(QStringLiteral("Tessfig"));
  kit::PaintWhite(this);
  // Enter never closes the dialog; Escape closes it and ends the program.
  SetEnterKey(EnterKey::Nothing);
  // The widgets must exist before Refresh is called, whether from here or from the model's
  // callback.
  BuildUi();
  // Capturing this is sound because the model is a member and ends with the dialog.
  model_.FieldsChanged = [this] { Refresh(); };
  model_.InitDialog();
  // InitDialog does not call FieldsChanged, so the start values are shown from here.
  Refresh();
}

CTessfigDlg::~CTessfigDlg() = default;

QString CTessfigDlg::ManualPath() {
  // The manual is looked for in the program's own directory, under its Chinese name in either
  // language.
  return g_ExeDirectory + QStringLiteral("/") + QStringLiteral("DTU配置软件用户使用手册.pdf");
}

void CTessfigDlg::BuildUi() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(12, 6, 12, 12);
  root->setSpacing(10);

  // Menu 129.
  menu_ = new QMenuBar(this);
  QMenu* settings = menu_->addMenu(Tr(QStringLiteral("设置(&S)"), QStringLiteral("&Settings")));
  QAction* connect32772 = settings->addAction(Tr(QStringLiteral("DTU连接"), QStringLiteral("DTU Connection")));
  // The object name holds the command's number, by which the action can be found whatever the
  // language of its text.
  connect32772->setObjectName(QStringLiteral("32772"));
  QAction* password32777 = settings->addAction(Tr(QStringLiteral("密码修改"), QStringLiteral("Change Password")));
  password32777->setObjectName(QStringLiteral("32777"));
  QMenu* help = menu_->addMenu(Tr(QStringLiteral("帮助(&H)"), QStringLiteral("&Help")));
  QAction* manual32771 = help->addAction(Tr(QStringLiteral("使用帮助"), QStringLiteral("User Manual")));
  manual32771->setObjectName(QStringLiteral("32771"));
  QAction* about57664 = help->addAction(Tr(QStringLiteral("关于"), QStringLiteral("About")));
  about57664->setObjectName(QStringLiteral("57664"));
  connect(connect32772, &QAction::triggered, this, &CTessfigDlg::OnConnect);
  connect(password32777, &QAction::triggered, this, &CTessfigDlg::OnPassword);
  connect(manual32771, &QAction::triggered, this, &CTessfigDlg::OnHelp);
  connect(about57664, &QAction::triggered, this, &CTessfigDlg::OnAbout);
  // Set as the layout's menu bar, it lies along the top edge, outside the margins given above.
  root->setMenuBar(menu_);

  // Puts a label in column 0 and its field in column 1. Adding them to a group's layout also makes
  // the group their parent, although they were created on the dialog.
  auto row = [](QGridLayout* grid, int r, QLabel* label, QWidget* field) {
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
  };

  // Left column: device information, modes, WiFi.
  deviceGroup_ = kit::MakeGroup(this, 1008, Tr(QStringLiteral("设备信息"), QStringLiteral("Device Information")));
  // A click on the background moves the focus to the first group's title,
  // so that no list keeps a focus mark.
  SetFocusSink(deviceGroup_);
  auto* deviceGrid = new QGridLayout(deviceGroup_);
  // These four only show what the DTU reported; Collect does not read them back.
  model1011_ = TextEdit(this, 1011, true);
  id1012_ = TextEdit(this, 1012, true);
  password1028_ = TextEdit(this, 1028, true);
  firmware1013_ = TextEdit(this, 1013, true);
  row(deviceGrid, 0, Label(this, Tr(QStringLiteral("DTU设备型号"), QStringLiteral("DTU Model"))), model1011_);
  row(deviceGrid, 1, Label(this, Tr(QStringLiteral("DTU设备ID"), QStringLiteral("DTU ID"))), id1012_);
  row(deviceGrid, 2, Label(this, Tr(QStringLiteral("用户操作密码"), QStringLiteral("Operation Password"))),
      password1028_);
  row(deviceGrid, 3, Label(this, Tr(QStringLiteral("软件固件版本"), QStringLiteral("Firmware Version"))),
      firmware1013_);

  auto* modeGroup = kit::MakeGroup(this, 0, Tr(QStringLiteral("模式设置"), QStringLiteral("Mode Settings")));
  auto* modeGrid = new QGridLayout(modeGroup);
  workMode1010_ = ListBox(this, 1010);
  transfer1007_ = ListBox(this, 1007);
  row(modeGrid, 0, Label(this, Tr(QStringLiteral("工作模式"), QStringLiteral("Work Mode"))), workMode1010_);
  row(modeGrid, 1, Label(this, Tr(QStringLiteral("传输模式"), QStringLiteral("Transfer Mode"))), transfer1007_);

  auto* wifiGroup = kit::MakeGroup(this, 0, Tr(QStringLiteral("WIFI设置"), QStringLiteral("WiFi Settings")));
  auto* wifiGrid = new QGridLayout(wifiGroup);
  wifiAccount1015_ = TextEdit(this, 1015, false);
  wifiPassword1016_ = TextEdit(this, 1016, false);
  row(wifiGrid, 0, Label(this, Tr(QStringLiteral("WIFI账户"), QStringLiteral("WiFi Account"))), wifiAccount1015_);
  row(wifiGrid, 1, Label(this, Tr(QStringLiteral("WIFI密码"), QStringLiteral("WiFi Password"))), wifiPassword1016_);
  const QString tip = Tr(QStringLiteral("请输入字母和数字"), QStringLiteral("Please enter letters and digits"));
  wifiAccount1015_->AttachTipText(tip);
  wifiPassword1016_->AttachTipText(tip);

  // Right column: serial settings, network settings.
  auto* serialGroup = kit::MakeGroup(this, 0, Tr(QStringLiteral("串口设置"), QStringLiteral("Serial Port Settings")));
  auto* serialGrid = new QGridLayout(serialGroup);
  baud1003_ = ListBox(this, 1003);
  dataBits1004_ = ListBox(this, 1004);
  parity1005_ = ListBox(this, 1005);
  stopBits1006_ = ListBox(this, 1006);
  row(serialGrid, 0, Label(this, Tr(QStringLiteral("波特率"), QStringLiteral("Baud Rate"))), baud1003_);
  row(serialGrid, 1, Label(this, Tr(QStringLiteral("数据位"), QStringLiteral("Data Bits"))), dataBits1004_);
  row(serialGrid, 2, Label(this, Tr(QStringLiteral("校验位"), QStringLiteral("Parity"))), parity1005_);
  row(serialGrid, 3, Label(this, Tr(QStringLiteral("停止位"), QStringLiteral("Stop Bits"))), stopBits1006_);

  auto* netGroup = kit::MakeGroup(this, 0, Tr(QStringLiteral("网络设置"), QStringLiteral("Network Settings")));
  auto* netGrid = new QGridLayout(netGroup);
  ipMode1017_ = ListBox(this, 1017);
  ip1018_ = new CIpAddressCtrl(this);
  // The address fields are made directly and not by a kit helper that takes the number, so their
  // object names are set here.
  ip1018_->setObjectName(kit::IdName(1018));
  mask1020_ = new CIpAddressCtrl(this);
  mask1020_->setObjectName(kit::IdName(1020));
  gateway1021_ = new CIpAddressCtrl(this);
  gateway1021_->setObjectName(kit::IdName(1021));
  // These labels are kept as members because Refresh hides them together with their fields.
  ipLabel1019_ = Label(this, Tr(QStringLiteral("IP地址"), QStringLiteral("IP Address")), 1019);
  maskLabel1022_ = Label(this, Tr(QStringLiteral("子网掩码"), QStringLiteral("Subnet Mask")), 1022);
  gatewayLabel1023_ = Label(this, Tr(QStringLiteral("网关"), QStringLiteral("Gateway")), 1023);
  row(netGrid, 0, Label(this, Tr(QStringLiteral("IP模式"), QStringLiteral("IP Mode"))), ipMode1017_);
  row(netGrid, 1, ipLabel1019_, ip1018_);
  row(netGrid, 2, maskLabel1022_, mask1020_);
  row(netGrid, 3, gatewayLabel1023_, gateway1021_);
  // Refresh shows and hides the same six widgets; one added there needs its space kept here as
  // well.
  for (QWidget* w : std::initializer_list<QWidget*>{ipLabel1019_, maskLabel1022_, gatewayLabel1023_, ip1018_, mask1020_,
                                                    gateway1021_})
    KeepSpaceWhenHidden(w);

  // activated comes only from the user's choice, not from setCurrentIndex, so the Refresh inside
  // OnListSelected cannot start it again. The lambda keeps its own copy of c to tell which list
  // was used.
  for (CWEComboBox* c : {workMode1010_, transfer1007_, baud1003_, dataBits1004_, parity1005_, stopBits1006_, ipMode1017_})
    connect(c, &QComboBox::activated, this, [this, c](int) { OnListSelected(c); });

  auto* left = new QVBoxLayout;
  left->addWidget(deviceGroup_);
  left->addWidget(modeGroup);
  left->addWidget(wifiGroup);
  auto* right = new QVBoxLayout;
  right->addWidget(serialGroup);
  right->addWidget(netGroup);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->setSpacing(12);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  root->addLayout(columns);

  // Buttons below the groups.
  using dtu::ui::Picture;
  using dtu::ui::PictureButton;
  read1014_ = PictureButton(this, 1014, Tr(QStringLiteral("读取"), QStringLiteral("Read")), Picture::Read);
  write4_ = PictureButton(this, 4, Tr(QStringLiteral("设置"), QStringLiteral("Write")), Picture::Write);
  reboot5_ = PictureButton(this, 5, Tr(QStringLiteral("重启"), QStringLiteral("Reboot")), Picture::Reboot);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (CButtonST* b : {read1014_, write4_, reboot5_}) {
    b->setMinimumSize(84, 60);
    buttons->addWidget(b);
    buttons->addSpacing(24);
  }
  buttons->addStretch(1);
  root->addLayout(buttons);
  connect(read1014_, &QPushButton::clicked, this, &CTessfigDlg::OnRead);
  connect(write4_, &QPushButton::clicked, this, &CTessfigDlg::OnWrite);
  connect(reboot5_, &QPushButton::clicked, this, &CTessfigDlg::OnReboot);

  // The two texts share one room, so a change in either alters the limit of the other.
  connect(wifiAccount1015_, &QLineEdit::textChanged, this, &CTessfigDlg::UpdateWifiLimits);
  connect(wifiPassword1016_, &QLineEdit::textChanged, this, &CTessfigDlg::UpdateWifiLimits);
}

// Copies each list's selection and each editable text into the model. Only indexes are taken from
// the lists, which is enough because Refresh has given them the same entries as the model.
void CTessfigDlg::Collect() {
  // Select turns an index outside the model's entries into -1, so an empty list arrives as no
  // selection.
  model_.workMode.Select(workMode1010_->currentIndex());
  model_.transfer.Select(transfer1007_->currentIndex());
  model_.baud.Select(baud1003_->currentIndex());
  model_.dataBits.Select(dataBits1004_->currentIndex());
  model_.parity.Select(parity1005_->currentIndex());
  model_.stopBits.Select(stopBits1006_->currentIndex());
  model_.ipMode.Select(ipMode1017_->currentIndex());
  model_.wifiAccount = wifiAccount1015_->text();
  model_.wifiPassword = wifiPassword1016_->text();
  model_.ip = ip1018_->text();
  model_.mask = mask1020_->text();
  model_.gateway = gateway1021_->text();
}

// Shows the whole model and can be called at any time; lists and texts that already match are not
// touched.
void CTessfigDlg::Refresh() {
  SetItems(workMode1010_, model_.workMode);
  SetItems(transfer1007_, model_.transfer);
  SetItems(baud1003_, model_.baud);
  SetItems(dataBits1004_, model_.dataBits);
  SetItems(parity1005_, model_.parity);
  SetItems(stopBits1006_, model_.stopBits);
  SetItems(ipMode1017_, model_.ipMode);
  SetText(model1011_, model_.deviceModel);
  SetText(id1012_, model_.dtuId);
  SetText(password1028_, model_.operationPassword);
  SetText(firmware1013_, model_.firmware);
  // Texts read from the DTU may be longer than the room the limits leave.
  wifiAccount1015_->setMaxLength(32767);
  wifiPassword1016_->setMaxLength(32767);
  SetText(wifiAccount1015_, model_.wifiAccount);
  SetText(wifiPassword1016_, model_.wifiPassword);
  // Called even though textChanged leads here too: when neither text differs no signal comes, and
  // the limits would stay at the 32767 set above.
  UpdateWifiLimits();
  SetText(ip1018_, model_.ip);
  SetText(mask1020_, model_.mask);
  SetText(gateway1021_, model_.gateway);
  // In dynamic mode the addresses are hidden but keep their texts, which Collect still reads and a
  // write still sends.
  const bool ipVisible = model_.IpFieldsVisible();
  for (QWidget* w : std::initializer_list<QWidget*>{ipLabel1019_, maskLabel1022_, gatewayLabel1023_, ip1018_, mask1020_,
                                                    gateway1021_})
    w->setVisible(ipVisible);
}

// Gives each edit the room the other leaves. If the room were 40, an account of 10 and a password
// of 5 characters would give limits of 35 and 30.
void CTessfigDlg::UpdateWifiLimits() {
  const int room = static_cast<int>(dtu::kWifiTextRoom);
  const int n = static_cast<int>(wifiAccount1015_->text().size());
  const int k = static_cast<int>(wifiPassword1016_->text().size());
  // setMaxLength cuts a text that is longer than the new limit. The maximum with the present
  // length prevents that when the two together are already over the room; such an edit can then
  // shrink but not grow.
  wifiAccount1015_->setMaxLength(std::max(n, room - k));
  wifiPassword1016_->setMaxLength(std::max(k, room - n));
}

// A choice in the IP-mode list decides whether the address rows show, hence the Refresh after each
// selection.
void CTessfigDlg::OnListSelected(CWEComboBox* list) {
  // Takes in all fields, not just this list, so that Refresh does not put older texts back over
  // edits in progress.
  Collect();
  if (list == workMode1010_) model_.OnWorkModeSelected(list->currentIndex());
  if (list == ipMode1017_) model_.OnIpModeSelected(list->currentIndex());
  Refresh();
  // Moves the focus off the list once the choice is made.
  FocusSink();
}

void CTessfigDlg::OnRead() {
  Collect();
  // A successful read shows its values through FieldsChanged before the message appears. The
  // Refresh below also covers a read that was refused or failed.
  model_.OnRead();
  Refresh();
}

void CTessfigDlg::OnWrite() {
  // The request is built from the model alone, so the widgets must be copied before OnWrite.
  Collect();
  model_.OnWrite();
  Refresh();
}

void CTessfigDlg::OnReboot() {
  // Reboot sends none of these fields; they are collected so that the Refresh after it keeps
  // unsaved edits.
  Collect();
  model_.OnReboot();
  Refresh();
}

void CTessfigDlg::OnConnect() {
  // Lives on the stack until the end of this function, so m_bConnected can still be read once Exec
  // has returned.
  CComSetDlg dialog(link_, this);
  dlg::Exec(dialog);
  // A successful handshake counts whichever button ended the dialog.
  if (dialog.m_bConnected) {
    // The read may leave fields unchanged, such as the WiFi texts when it fails or the reply has
    // none; collecting first keeps what was typed there.
    Collect();
    // The result is not used: the connection dialog has already reported the handshake, and a
    // failed read leaves the fields as they were.
    model_.ReadAfterConnect();
    Refresh();
  }
}

void CTessfigDlg::OnPassword() {
  // Works on the same link as this window but with its own model, so the fields here do not change
  // when a password is set; a later read brings the DTU's value.
  CDtuIdDlg dialog(link_, this);
  dlg::Exec(dialog);
}

void CTessfigDlg::OnHelp() {
  const QString path = ManualPath();
  // Tested first so that a manual that is not there gets its own message, apart from one that is
  // there but does not open. A directory of that name counts as missing.
  if (!QFileInfo(path).isFile()) {
    dtu::text::Say(dtu::text::ManualMissing(path));
    return;
  }
  if (!dlg::OpenDocument(path)) dtu::text::Say(dtu::text::ManualNotOpened(path));
}

void CTessfigDlg::OnAbout() {
  // Needs neither Collect nor Refresh, as the box does not touch the model.
  CAboutDlg dialog(this);
  dlg::Exec(dialog);
}

