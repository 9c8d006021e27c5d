/*
 * Four dialogs that lead from a list of DTUs to a chosen port. A double click in CDtuInfoDlg asks
 * for a password and opens CDevInfoDlg, where a double click on a port sets m_bPortConnected and
 * closes; the list dialog sees that flag, sets m_bPortChosen and closes as well. CDtuAddDlg and
 * CDevAddDlg are entry forms whose values the opener reads after they were accepted. The models do
 * the work, and the handlers move values between them and the controls.
 */
#include "comm/core/CommTexts.h"
#include "core/LanguageTexts.h"
#include "cloud/ui/CloudDialogs.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/DialogRunner.h"

#include <QLabel>
#include <QTimer>

using kit::Place;
using langtext::Pick;

namespace cloudui {

// ---------------------------------------------------------------------------
// CDtuInfoDlg
// ---------------------------------------------------------------------------

CDtuInfoDlg::CDtuInfoDlg(QWidget* parent) : CloudDialog(parent, QSize(360, 430)) {
  setObjectName(QStringLiteral("CDtuInfoDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("DTU"), 8);
  setWindowTitle(t.value(0));
  const int buttons[] = {2498, 2499, 2500, 2523};
  const int bitmaps[] = {804, 805, 896, 853};
  // Tips are texts 4 to 7, after the title at 0 and the three column headings at 1 to 3, which
  // makes the 8 texts of the page.
  for (int i = 0; i < 4; ++i) {
    const kit::ImagePlace place = i == 2 ? kit::ImagePlace::Above : kit::ImagePlace::Left;
    CButtonST* b = Place(PictureButton(buttons[i], bitmaps[i], bitmaps[i], place), QRect(12 + 44 * i, 10, 40, 40));
    b->AttachTipText(t.value(4 + i));
  }
  CReportCtrl* list = MakeList(2497, QRect(12, 58, 336, 360), LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT);
  list->InsertColumn(0, t.value(1), LVCFMT_LEFT, 40);
  list->InsertColumn(1, t.value(2), LVCFMT_LEFT, 200);
  list->InsertColumn(2, t.value(3), LVCFMT_LEFT, 80);
  list->FitColumnsToHeadings();
  HiddenOkCancel();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2498), [this] { OnBindDtu(); });
  OnClick(Control(2499), [this] { OnUnbindDtu(); });
  OnClick(Control(2500), [this] { OnReadDtuList(); });
  OnClick(Control(2523), [this] { OnRestartDtu(); });
  OnDoubleClick(list, [this](int row) { OnDtuListDblClk(row); });

  model_.Init();
  Show();
}

CDtuInfoDlg::~CDtuInfoDlg() = default;

void CDtuInfoDlg::Show() { FillList(ControlAs<CReportCtrl>(2497), model_.rows); }

// CanBind is asked before the form opens, so the user does not fill it in for nothing. The form's
// members are read only after it was accepted, as its accept is what sets them.
void CDtuInfoDlg::OnBindDtu() {
  if (!model_.CanBind()) return;
  CDtuAddDlg add(this);
  if (dlg::Exec(add) != QDialog::Accepted) return;
  model_.Bind(add.m_strDtuName, add.m_strDtuId, add.m_strPassword);
  Show();
}

void CDtuInfoDlg::OnUnbindDtu() {
  model_.Unbind(SelectedRow(ControlAs<CReportCtrl>(2497)));
  Show();
}

void CDtuInfoDlg::OnReadDtuList() {
  model_.Read();
  Show();
}

// Unlike the other commands this one does not refill the list.
void CDtuInfoDlg::OnRestartDtu() { model_.Restart(SelectedRow(ControlAs<CReportCtrl>(2497))); }

// Each step must succeed before the next one opens: BeginOpen supplies the id and name for the
// row, then comes the password form, then the check of that password. Any failure or cancel ends
// the chain and leaves this list open.
void CDtuInfoDlg::OnDtuListDblClk(int row) {
  QString id, name;
  if (!model_.BeginOpen(row, id, name)) return;
  CUserPwdDlg password(this);
  if (dlg::Exec(password) != QDialog::Accepted) return;
  if (!model_.VerifyPassword(id, password.m_strPassword)) return;
  CDevInfoDlg settings(id, name, this);
  // The result code is not used, because only m_bPortConnected tells a chosen port from a window
  // that was simply closed.
  dlg::Exec(settings);
  if (settings.m_bPortConnected) {
    m_bPortChosen = true;
    close();
  }
}

// ---------------------------------------------------------------------------
// CDtuAddDlg
// ---------------------------------------------------------------------------

CDtuAddDlg::CDtuAddDlg(QWidget* parent) : CloudDialog(parent, QSize(340, 230)) {
  setObjectName(QStringLiteral("CDtuAddDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("DTUADD"), 4);
  setWindowTitle(t.value(0));
  const kit::EditField edits[] = {cloud::kDtuNameField, cloud::kDtuIdField, cloud::kDtuPasswordField};
  // Row i lies 40 pixels below the one before, at y = 20, 60 and 100, with its label and edit side
  // by side. The order of edits must match texts 1 to 3 of the page.
  for (int i = 0; i < 3; ++i) {
    QLabel* l = Place(kit::MakeLabel(this, 1114 + i, t.value(1 + i)), QRect(8, 20 + 40 * i, 116, 24));
    if (i == 0) SetFocusSink(l);
    Place(kit::MakeEdit(this, edits[i]), QRect(125, 20 + 40 * i, 195, 26));
  }
  ControlAs<CDrawEdit>(2508)->AttachTipText(Pick("请输入8位字母或数字", "Please enter 8 capitals or numbers"));
  ControlAs<CDrawEdit>(2548)->AttachTipText(Pick(commtext::kSixDigits.zh, commtext::kSixDigits.en));
  CButtonST* ok = OkButton(QRect(80, 146, 80, 64));
  ok->setDefault(true);
  CancelButton(QRect(180, 146, 80, 64));
  SetEnterKey(EnterKey::DefaultButton);
  OnClick(ok, [this] { accept(); });
  OnClick(Control(2), [this] { reject(); });
}

// Copies the fields into the members before the dialog closes, since OnBindDtu takes the values
// from there.
void CDtuAddDlg::accept() {
  m_strDtuName = ControlAs<CDrawEdit>(2507)->text();
  m_strDtuId = ControlAs<CDrawEdit>(2508)->text();
  m_strPassword = ControlAs<CDrawEdit>(2548)->text();
  CloudDialog::accept();
}

// ---------------------------------------------------------------------------
// CDevInfoDlg
// ---------------------------------------------------------------------------

namespace {
// The parameter boxes in the order of the codes, with their labels.
constexpr int kParamBoxes[] = {2526, 2531, 2527, 2532, 2528, 2533};
}  // namespace

// Builds the window from the model without sending a request itself, fills the boxes, shows the
// state and leaves the rest to a short timer. Of the 38 texts, 0 and 16 are the headings of the
// two frames, 1 to 5 the port columns, 6 to 9 the tool tips and 10 to 15 the parameter labels.
CDevInfoDlg::CDevInfoDlg(const QString& dtuId, const QString& dtuName, QWidget* parent)
    : CloudDialog(parent, QSize(650, 470)), m_DtuId(dtuId), m_DtuName(dtuName), model_(dtuId, dtuName, runner_) {
  setObjectName(QStringLiteral("CDevInfoDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("DEVINFO"), 38);
  model_.Init(t);
  kit::MakeFrame(this, QRect(10, 10, 630, 128));
  kit::MakeFrame(this, QRect(10, 146, 630, 314));

  QLabel* top = Place(kit::MakeLabel(this, 1120, t.value(0), kit::NoteColour()), QRect(20, 14, 300, 22));
  top->setFont(kit::TitleFont());
  // Labels 1114-1119: work mode, baud rate, check bit, transfer mode, data bits, stop bits.
  const QRect labelRects[] = {QRect(20, 44, 85, 24),  QRect(205, 44, 85, 24), QRect(390, 44, 85, 24),
                              QRect(20, 84, 85, 24),  QRect(205, 84, 85, 24), QRect(390, 84, 85, 24)};
  for (int i = 0; i < 6; ++i) {
    QLabel* l = Place(kit::MakeLabel(this, 1114 + i, t.value(10 + i)), labelRects[i]);
    if (i == 0) SetFocusSink(l);
  }
  // Boxes by code order: work mode, transfer mode, baud, data bits, check bit, stop bits.
  const QRect boxRects[] = {QRect(105, 44, 88, 26), QRect(105, 84, 88, 26), QRect(290, 44, 88, 26),
                            QRect(290, 84, 88, 26), QRect(475, 44, 76, 26), QRect(475, 84, 76, 26)};
  // boxRects must keep the order of kParamBoxes, which runs down each column and not along the row
  // as the labels do: entry 1 is box 2531 at (105, 84), beside label 3 at (20, 84).
  for (int p = 0; p < cloud::kDtuParamCount; ++p) Place(kit::MakeCombo(this, kParamBoxes[p]), boxRects[p]);
  const kit::ImagePlace left = kit::ImagePlace::Left;
  Place(PictureButton(2525, ByLanguage(881, 883), ByLanguage(880, 882), left), QRect(556, 14, 80, 36));
  Place(PictureButton(2529, ByLanguage(893, 895), ByLanguage(892, 894), left), QRect(556, 54, 80, 36));
  Place(PictureButton(2530, ByLanguage(885, 887), ByLanguage(884, 886), left), QRect(556, 94, 80, 36));

  QLabel* ports = Place(kit::MakeLabel(this, 1121, t.value(16), kit::NoteColour()), QRect(20, 152, 300, 22));
  ports->setFont(kit::TitleFont());
  const int tools[] = {2503, 2504, 2505, 2522};
  const int bitmaps[] = {804, 805, 896, 541};
  for (int i = 0; i < 4; ++i) {
    CButtonST* b = Place(PictureButton(tools[i], bitmaps[i], bitmaps[i]), QRect(20 + 44 * i, 178, 40, 40));
    b->AttachTipText(t.value(6 + i));
  }
  CReportCtrl* list =
      MakeList(2501, QRect(20, 224, 610, 228), LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_GRIDLINES);
  const int widths[] = {40, 177, 80, 45, 70};
  for (int c = 0; c < 5; ++c) {
    list->InsertColumn(c, t.value(1 + c), LVCFMT_LEFT, widths[c]);
    list->InsertColumnColors(c);
  }
  list->FitColumnsToHeadings();
  HiddenOkCancel();
  SetEnterKey(EnterKey::Close);

  OnClick(Control(2525), [this] { OnReadDtuParams(); });
  OnClick(Control(2529), [this] { OnWriteDtuParams(); });
  OnClick(Control(2530), [this] { OnRestartDtu(); });
  OnClick(Control(2503), [this] { OnAddPort(); });
  OnClick(Control(2504), [this] { OnDeletePort(); });
  OnClick(Control(2505), [this] { OnRefreshPorts(); });
  OnClick(Control(2522), [this] { OnModifyPort(); });
  OnDoubleClick(list, [this](int row) { OnPortListDblClk(row); });
  // The items have to be in the boxes before Show runs, as setCurrentIndex can only select an
  // entry that exists.
  for (int p = 0; p < cloud::kDtuParamCount; ++p)
    kit::FillCombo(ControlAs<CWEComboBox>(kParamBoxes[p]), model_.boxItems[static_cast<std::size_t>(p)],
                   model_.boxSelection[static_cast<std::size_t>(p)]);
  Show();

  // The single shot lets the constructor return and the window appear before the model's timer
  // step runs.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_->start(200);
}

void CDevInfoDlg::OnTimer() {
  // While a request is being waited for, its event loop can still deliver this timer, and a second
  // step must not start inside the first. The timer is set again at 50 ms until the wait is over:
  // if a wait ends 230 ms after the start, the tick at about 250 ms goes on.
  if (platform::WorkerRunner::Waiting()) {
    timer_->start(50);
    return;
  }
  Pull();
  model_.OnTimer();
  Show();
}

// Saves the box selections in the model. The handlers call this first because Show writes all of
// them back; without it a choice not yet sent to the device would jump back to its former value.
void CDevInfoDlg::Pull() {
  for (int p = 0; p < cloud::kDtuParamCount; ++p)
    model_.boxSelection[static_cast<std::size_t>(p)] = ControlAs<CWEComboBox>(kParamBoxes[p])->currentIndex();
}

void CDevInfoDlg::Show() {
  setWindowTitle(model_.title);
  for (int p = 0; p < cloud::kDtuParamCount; ++p) {
    CWEComboBox* box = ControlAs<CWEComboBox>(kParamBoxes[p]);
    // Keeps the box from reporting a change that comes from the model and not from the user.
    const QSignalBlocker block(box);
    box->setCurrentIndex(model_.boxSelection[static_cast<std::size_t>(p)]);
  }
  FillList(ControlAs<CReportCtrl>(2501), model_.ports);
}

void CDevInfoDlg::OnReadDtuParams() {
  Pull();
  model_.ReadParams(false);
  Show();
}

void CDevInfoDlg::OnWriteDtuParams() {
  Pull();
  model_.WriteParams();
  Show();
}

void CDevInfoDlg::OnRestartDtu() {
  Pull();
  model_.Restart();
  Show();
}

// The editor starts from an empty model. The flag true given to SendPort marks a new port;
// OnModifyPort passes false for a changed one.
void CDevInfoDlg::OnAddPort() {
  Pull();
  if (!model_.CanAddPort()) return;
  CDevAddDlg editor(cloud::DevAddModel{}, this);
  if (dlg::Exec(editor) != QDialog::Accepted) return;
  model_.SendPort(editor.model(), true);
  Show();
}

void CDevInfoDlg::OnModifyPort() {
  Pull();
  // An empty result means there is nothing to edit, and no form opens. Otherwise the form gets the
  // values as a preset and works in its own model, so cancelling it changes nothing here.
  std::optional<cloud::DevAddModel> preset = model_.BeginModify(SelectedRow(ControlAs<CReportCtrl>(2501)));
  if (!preset) return;
  CDevAddDlg editor(*preset, this);
  if (dlg::Exec(editor) != QDialog::Accepted) return;
  model_.SendPort(editor.model(), false);
  Show();
}

void CDevInfoDlg::OnDeletePort() {
  Pull();
  model_.DeletePort(SelectedRow(ControlAs<CReportCtrl>(2501)));
  Show();
}

void CDevInfoDlg::OnRefreshPorts() {
  Pull();
  model_.RefreshPorts();
  Show();
}

// The flag is set only after SelectPort agreed, and before close, so that the dialog which opened
// this one finds it when Exec returns.
void CDevInfoDlg::OnPortListDblClk(int row) {
  Pull();
  if (!model_.SelectPort(row)) return;
  m_bPortConnected = true;
  close();
}

// ---------------------------------------------------------------------------
// CDevAddDlg
// ---------------------------------------------------------------------------

namespace {
// The index in this table is the device type: accept reads the box at position typeSelection.
// Reordering it would pair a type with the wrong list of models.
constexpr int kModelBoxes[] = {2514, 2516, 2554, 2599};
}

CDevAddDlg::CDevAddDlg(const cloud::DevAddModel& preset, QWidget* parent)
    : CloudDialog(parent, QSize(300, 300)), model_(preset) {
  setObjectName(QStringLiteral("CDevAddDlg"));
  // With only the title hint set, the window has no close button, so the user leaves through the
  // OK or Cancel button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  const QStringList t = langtext::PageTexts(QStringLiteral("DEVADD"), 12);
  // Init must run before the controls are made, because the title, the items and the selections
  // are read from the model below.
  model_.Init(t);
  setWindowTitle(model_.title);
  for (int i = 0; i < 5; ++i) {
    QLabel* l = Place(kit::MakeLabel(this, 1114 + i, t.value(2 + i)), QRect(20, 20 + 38 * i, 90, 24));
    if (i == 0) SetFocusSink(l);
  }
  CDrawEdit* name = Place(kit::MakeEdit(this, cloud::DevAddModel::kNameField), QRect(115, 20, 165, 26));
  CDrawEdit* number = Place(kit::MakeEdit(this, cloud::DevAddModel::kNumberField), QRect(115, 58, 165, 26));
  number->AttachTipText(t.value(11));
  number->setReadOnly(model_.numberReadOnly);
  name->setText(model_.portName);
  number->setText(model_.portNumber);
  CWEComboBox* type = Place(kit::MakeCombo(this, 2513, model_.typeItems, model_.typeSelection), QRect(115, 96, 165, 26));
  // The four model boxes share one rectangle, and Show leaves only the one named by
  // visibleModelBox on screen.
  for (int b = 0; b < 4; ++b) {
    const auto k = static_cast<std::size_t>(b);
    Place(kit::MakeCombo(this, kModelBoxes[b], model_.modelItems[k], model_.modelSelection[k]), QRect(115, 134, 165, 26));
  }
  CWEComboBox* protocol =
      Place(kit::MakeCombo(this, 2515, {QStringLiteral("ASCII"), QStringLiteral("RTU"), QStringLiteral("TCP")},
                           model_.protocolSelection),
            QRect(115, 172, 165, 26));
  CButtonST* ok = OkButton(QRect(60, 214, 80, 64));
  CancelButton(QRect(160, 214, 80, 64));
  SetEnterKey(EnterKey::Nothing);

  connect(type, &QComboBox::activated, this, [this](int sel) {
    // Saves the typed name and number before the model handles the new type. The new index comes
    // with the signal, so the boxes need not be read here.
    Edits();
    model_.OnDeviceTypeChange(sel);
    Show();
    FocusSink();
  });
  for (int b : {0, 1}) {
    connect(ControlAs<CWEComboBox>(kModelBoxes[b]), &QComboBox::activated, this, [this, b](int sel) {
      Edits();
      model_.OnModelChange(b, sel);
      FocusSink();
    });
  }
  connect(protocol, &QComboBox::activated, this, [this](int sel) {
    Edits();
    model_.OnProtocolChange(sel);
    FocusSink();
  });
  OnClick(ok, [this] { accept(); });
  OnClick(Control(2), [this] { reject(); });
  Show();
}

void CDevAddDlg::Edits() {
  model_.portName = ControlAs<CDrawEdit>(2511)->text();
  model_.portNumber = ControlAs<CDrawEdit>(2512)->text();
}

// Sets the visible box and the selection of all four. The name and number edits are not written,
// so text in them stays untouched.
void CDevAddDlg::Show() {
  for (int b = 0; b < 4; ++b) {
    CWEComboBox* box = ControlAs<CWEComboBox>(kModelBoxes[b]);
    box->setVisible(b == model_.visibleModelBox);
    const QSignalBlocker block(box);
    box->setCurrentIndex(model_.modelSelection[static_cast<std::size_t>(b)]);
  }
}

// Collects the whole form into the model, lets the model finish it, and only then closes, so that
// model() is complete for the caller.
void CDevAddDlg::accept() {
  Edits();
  model_.typeSelection = ControlAs<CWEComboBox>(2513)->currentIndex();
  // A type outside 0 to 3, such as -1 for no selection, falls back to the first box to keep the
  // index valid. With type 2 the selection is read from box 2554 and stored in modelSelection[2];
  // the other three entries keep their values.
  const int type = model_.typeSelection >= 0 && model_.typeSelection <= 3 ? model_.typeSelection : 0;
  model_.modelSelection[static_cast<std::size_t>(type)] = ControlAs<CWEComboBox>(kModelBoxes[type])->currentIndex();
  model_.protocolSelection = ControlAs<CWEComboBox>(2515)->currentIndex();
  model_.Accept();
  CloudDialog::accept();
}

}  // namespace cloudui
