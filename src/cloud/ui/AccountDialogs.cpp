/*
 * Builds the cloud account dialogs and connects their buttons to the models that hold the logic.
 * In the account page and the register or reset dialog, Pull copies the edits into model_ before
 * an action and Show writes the model's state back afterwards. Controls are found again by number,
 * so an id given in a constructor has to match the lookups in Pull, Show and the handlers. Child
 * dialogs live on the stack, run through dlg::Exec, and leave their result in public members that
 * the opener reads once they have closed.
 */
#include "comm/core/CommTexts.h"
#include "core/LanguageTexts.h"
#include "cloud/CloudSession.h"
#include "cloud/ui/CloudDialogs.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "platform/ui/DialogRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

using kit::Place;
using langtext::Pick;

namespace cloudui {

// ---------------------------------------------------------------------------
// CUserSetDlg
// ---------------------------------------------------------------------------

CUserSetDlg::CUserSetDlg(bool autoLogin, QWidget* parent)
    : CloudDialog(parent, QSize(510, 270)), m_bAutoLogin(autoLogin) {
  setObjectName(QStringLiteral("CUserSetDlg"));
  // Captions are read with value(), so a missing row gives an empty caption instead of an
  // out-of-range access.
  const QStringList t = langtext::PageTexts(QStringLiteral("PSET"), 18);
  setWindowTitle(t.value(0));
  kit::MakeFrame(this, QRect(10, 10, 310, 250));
  kit::MakeFrame(this, QRect(330, 10, 170, 130));
  kit::MakeFrame(this, QRect(330, 150, 170, 110));

  const QColor note = kit::NoteColour();
  QLabel* group = Place(kit::MakeLabel(this, 1115, t.value(2), note), QRect(20, 16, 290, 22));
  group->setFont(kit::TitleFont());
  Place(kit::MakeLabel(this, 1119, t.value(6), note), QRect(28, 52, 80, 24));
  Place(kit::MakeLabel(this, 1120, t.value(7), note), QRect(28, 86, 80, 24));
  Place(kit::MakeEdit(this, cloud::UserSetModel::kNameField), QRect(110, 52, 190, 24));
  CDrawEdit* password = Place(kit::MakeEdit(this, cloud::UserSetModel::kPasswordField), QRect(110, 86, 190, 24));
  password->setEchoMode(QLineEdit::Password);
  auto* keep = Place(kit::MakeCheck(this, 2547), QRect(110, 118, 20, 20));
  Place(kit::MakeLabel(this, 1124, t.value(11), note), QRect(132, 118, 170, 20));

  // Tall enough for a caption of two lines below the picture ("Forgot password").
  Place(PictureButton(2494, ByLanguage(869, 871), ByLanguage(868, 870)), QRect(20, 150, 70, 70));
  Place(PictureButton(2546, ByLanguage(877, 879), ByLanguage(876, 878)), QRect(95, 150, 70, 70));
  Place(PictureButton(2495, ByLanguage(889, 891), ByLanguage(888, 890)), QRect(170, 150, 70, 70));
  Place(PictureButton(2496, ByLanguage(873, 875), ByLanguage(872, 874)), QRect(245, 150, 70, 70));
  // Shares its rectangle with button 2496. Show sets the visibility of both from resetVisible and
  // modifyVisible, so the model decides which one is seen.
  Place(PictureButton(2541, ByLanguage(899, 901), ByLanguage(898, 900)), QRect(245, 150, 70, 70));

  QLabel* status = Place(kit::MakeLabel(this, 1114, t.value(1), note), QRect(338, 16, 158, 22));
  status->setFont(kit::TitleFont());
  SetFocusSink(status);
  Place(kit::MakeLabel(this, 1117, t.value(4)), QRect(338, 44, 158, 20));
  // Created empty, like 1780 below; Show fills them with the user and role texts of the model.
  Place(kit::MakeLabel(this, 1779, QString()), QRect(338, 64, 158, 20))->setFont(kit::TitleFont());
  Place(kit::MakeLabel(this, 1118, t.value(5)), QRect(338, 90, 158, 20));
  Place(kit::MakeLabel(this, 1780, QString()), QRect(338, 110, 158, 20))->setFont(kit::TitleFont());
  QLabel* dtu = Place(kit::MakeLabel(this, 1116, t.value(3), note), QRect(338, 156, 158, 22));
  dtu->setFont(kit::TitleFont());
  Place(PictureButton(2506, ByLanguage(861, 863), ByLanguage(860, 862)), QRect(375, 182, 80, 64));

  // The local password change: created, never shown.
  Place(kit::MakeLabel(this, 1121, QStringLiteral("旧密码:")), QRect(28, 226, 80, 20))->hide();
  Place(kit::MakeLabel(this, 1122, QStringLiteral("新密码:")), QRect(28, 226, 80, 20))->hide();
  Place(kit::MakeLabel(this, 1123, QStringLiteral("重新输入新密码:")), QRect(28, 226, 80, 20))->hide();
  // Although hidden, these edits have to exist: Pull and Show look up 1774, 1775 and 1777 on each
  // call.
  for (const kit::EditField& f : cloud::UserSetModel::kLocalPasswordFields) {
    CDrawEdit* e = Place(kit::MakeEdit(this, f), QRect(110, 226, 120, 22));
    e->setEchoMode(QLineEdit::Password);
    e->hide();
  }
  Place(kit::MakeButton(this, 1778), QRect(240, 226, 60, 22))->hide();
  HiddenOkCancel();
  SetEnterKey(EnterKey::Nothing);

  // Control finds buttons by id, so the connections can be made only after the controls have been
  // created.
  OnClick(Control(2494), [this] { OnLogin(); });
  OnClick(Control(2546), [this] { OnLogout(); });
  OnClick(Control(2495), [this] { OnAccountDialog(true); });
  OnClick(Control(2496), [this] { OnAccountDialog(false); });
  OnClick(Control(2541), [this] { OnModifyPassword(); });
  OnClick(Control(2506), [this] { OnDtuList(); });
  OnClick(Control(1778), [this] { OnChangeLocalPassword(); });
  OnClick(Control(2), [this] { reject(); });
  // Connected before the box is set from the saved state. If that state is on, setChecked below
  // changes the box, toggled fires, and the value passes through SetKeepPassword.
  connect(keep, &QCheckBox::toggled, this, [this](bool on) { model_.SetKeepPassword(on); });

  // Needs to run before the first Show, which copies the model's fields and button visibility into
  // the controls.
  const bool startAuto = model_.Init(t, m_bAutoLogin);
  Show();
  if (model_.tableRead) keep->setChecked(g_KeepPassword.load() != 0);
  if (startAuto) {
    // The automatic login starts from the event loop, after the constructor has returned. A
    // successful login opens the DTU list and may close this dialog, neither of which belongs
    // inside construction. As a child of the dialog, the timer goes away with it and cannot fire
    // later.
    autoTimer_ = new QTimer(this);
    autoTimer_->setSingleShot(true);
    connect(autoTimer_, &QTimer::timeout, this, [this] { AutoLogin(); });
    autoTimer_->start(20);
  }
}

// Placed in the destructor so that it runs however the dialog was closed.
CUserSetDlg::~CUserSetDlg() { model_.Destroy(); }

// Call before a model action that uses typed text. Show writes the model's texts back into the
// same edits, so without Pull first it would overwrite what the user has just entered.
void CUserSetDlg::Pull() {
  model_.nameEdit = ControlAs<CDrawEdit>(1772)->text();
  model_.passwordEdit = ControlAs<CDrawEdit>(1773)->text();
  model_.oldPassword = ControlAs<CDrawEdit>(1774)->text();
  model_.newPassword = ControlAs<CDrawEdit>(1775)->text();
  model_.newPassword2 = ControlAs<CDrawEdit>(1777)->text();
}

void CUserSetDlg::Show() {
  // Without the table the model's texts and flags are not applied, so the edits keep their content
  // and both buttons at the shared place keep their initial visibility.
  if (!model_.tableRead) return;  // the dialog stays as made
  ControlAs<CDrawEdit>(1772)->setText(model_.nameEdit);
  ControlAs<CDrawEdit>(1773)->setText(model_.passwordEdit);
  ControlAs<CDrawEdit>(1774)->setText(model_.oldPassword);
  ControlAs<CDrawEdit>(1775)->setText(model_.newPassword);
  ControlAs<CDrawEdit>(1777)->setText(model_.newPassword2);
  ControlAs<QLabel>(1779)->setText(model_.userLabel);
  ControlAs<QLabel>(1780)->setText(model_.roleLabel);
  Control(2496)->setVisible(model_.resetVisible);
  Control(2541)->setVisible(model_.modifyVisible);
}

// Common end of the manual and the automatic login. The page is refreshed for each outcome, but
// only LoggedIn goes straight on to the DTU list.
void CUserSetDlg::AfterLogin(cloud::UserSetModel::LoginOutcome outcome) {
  Show();
  if (outcome == cloud::UserSetModel::LoginOutcome::LoggedIn) OnDtuList();
}

void CUserSetDlg::OnLogin() {
  Pull();
  AfterLogin(model_.Login());
}

// Reads the edits first as well, which by then hold the values the constructor's Show put there or
// text typed since.
void CUserSetDlg::AutoLogin() {
  Pull();
  AfterLogin(model_.AutoLogin());
}

// No Pull here: the edits are not taken over, and Show replaces them with what Logout leaves in
// the model.
void CUserSetDlg::OnLogout() {
  model_.Logout();
  Show();
}

// One dialog class serves both buttons: true registers an account, false resets a forgotten
// password.
void CUserSetDlg::OnAccountDialog(bool registerMode) {
  CUserLoginDlg d(registerMode, this);
  dlg::Exec(d);
  // Closing the dialog without finishing leaves this page as it was.
  if (!d.m_bDone) return;
  // Brings the model up to date with the page before the phone number is handed over, so that Show
  // does not bring back older texts.
  Pull();
  model_.AfterAccountDialog(d.m_strPhone);
  Show();
}

void CUserSetDlg::OnModifyPassword() {
  CUserModPsdDlg d(this);
  dlg::Exec(d);
}

void CUserSetDlg::OnDtuList() {
  CDtuInfoDlg d(this);
  dlg::Exec(d);
  // Choosing a port completes the task, so this page closes too; otherwise it stays open
  // underneath.
  if (d.m_bPortChosen) close();
}

void CUserSetDlg::OnChangeLocalPassword() {
  Pull();
  model_.ChangeLocalPassword();
  Show();
}

// ---------------------------------------------------------------------------
// CUserLoginDlg
// ---------------------------------------------------------------------------

CUserLoginDlg::CUserLoginDlg(bool registerMode, QWidget* parent)
    : CloudDialog(parent, QSize(400, 300)), m_bRegister(registerMode) {
  setObjectName(QStringLiteral("CUserLoginDlg"));
  // Set before model_.Init at the end of the constructor, so the model knows its mode when it
  // starts.
  model_.registerMode = registerMode;
  const QStringList t = langtext::PageTexts(QStringLiteral("LOGIN"), 7);
  setWindowTitle(registerMode ? t.value(0) : t.value(1));
  using Model = cloud::UserLoginModel;
  const kit::EditField fields[] = {Model::kPhoneField, Model::kCodeField, Model::kPasswordField,
                                   Model::kPassword2Field};
  const QString tips[] = {Pick("请输入11位手机号码", "Please enter 11 phone numbers"),
                          Pick("请输入验证码", "Please input verification code"),
                          Pick("请输入6-20位登录密码", "Please enter 6-20 digit login password"),
                          Pick("请再次输入6-20位登录密码", "Please re-enter the 6-20 login password")};
  // The index ties label, caption, field and tip together, so the arrays must keep one order. For
  // i = 2 this is label 1116, caption row 4 and y = 104.
  for (int i = 0; i < 4; ++i) {
    QLabel* l = Place(kit::MakeLabel(this, 1114 + i, t.value(2 + i)), QRect(12, 24 + 40 * i, 100, 24));
    if (i == 0) SetFocusSink(l);
    // The code edit ends at x = 235, leaving room for the button at 245.
    const int width = i == 1 ? 120 : 250;
    CDrawEdit* e = Place(kit::MakeEdit(this, fields[i]), QRect(115, 24 + 40 * i, width, 26));
    e->AttachTipText(tips[i]);
  }
  const QColor note = kit::NoteColour();
  Place(kit::MakeLabel(this, 1118, t.value(6), note), QRect(115, 186, 260, 20));
  Place(PictureButton(2540, ByLanguage(865, 867), ByLanguage(864, 866), kit::ImagePlace::Left),
        QRect(245, 60, 130, 34));
  // Lies over the place of button 2540; Show uses the two visibility flags of the model to switch
  // between them.
  Place(kit::MakeLabel(this, 1119, QString(), note), QRect(245, 64, 130, 26))->hide();
  OkButton(QRect(115, 220, 80, 64), 2539);
  CancelButton(QRect(240, 220, 80, 64));
  SetEnterKey(EnterKey::Nothing);

  countdown_ = new QTimer(this);
  countdown_->setInterval(1000);
  // Runs once a second. The timer stops as soon as Tick returns false, and Show still follows, so
  // the final state of button and label is displayed.
  connect(countdown_, &QTimer::timeout, this, [this] {
    if (!model_.Tick()) countdown_->stop();
    Show();
  });
  OnClick(Control(2540), [this] {
    Pull();
    // The countdown starts only if GetCode reports success; Show follows in both cases to display
    // the model's new state.
    if (model_.GetCode()) countdown_->start();
    Show();
  });
  OnClick(Control(2539), [this] {
    Pull();
    const bool done = model_.Submit();
    // Copied out before close, because the opener reads these members as soon as dlg::Exec
    // returns.
    m_bDone = model_.done;
    m_strPhone = model_.phone;
    Show();
    if (done) close();
  });
  OnClick(Control(2), [this] { reject(); });
  model_.Init();
  Show();
}

void CUserLoginDlg::Pull() {
  model_.phone = ControlAs<CDrawEdit>(2535)->text();
  model_.code = ControlAs<CDrawEdit>(2536)->text();
  model_.password = ControlAs<CDrawEdit>(2537)->text();
  model_.password2 = ControlAs<CDrawEdit>(2538)->text();
}

// Updates only the code button and the countdown. The edits are not rewritten, so the tick each
// second does not disturb typing.
void CUserLoginDlg::Show() {
  Control(2540)->setVisible(model_.codeButtonVisible);
  QLabel* countdown = ControlAs<QLabel>(1119);
  countdown->setText(model_.countdownText);
  countdown->setVisible(model_.countdownVisible);
}

// ---------------------------------------------------------------------------
// CUserModPsdDlg
// ---------------------------------------------------------------------------

CUserModPsdDlg::CUserModPsdDlg(QWidget* parent) : CloudDialog(parent, QSize(380, 230)) {
  setObjectName(QStringLiteral("CUserModPsdDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("MODPSD"), 4);
  setWindowTitle(t.value(0));
  SetFocusSink(Place(kit::MakeLabel(this, 1114, t.value(1)), QRect(12, 24, 100, 24)));
  Place(kit::MakeLabel(this, 1115, t.value(2)), QRect(12, 64, 100, 24));
  Place(kit::MakeLabel(this, 1116, t.value(3), kit::NoteColour()), QRect(115, 100, 240, 20));
  Place(kit::MakeEdit(this, cloud::UserModPsdModel::kPasswordField), QRect(115, 24, 240, 26))
      ->AttachTipText(Pick("请输入6-20位登录密码", "Please enter 6-20 digit login password"));
  Place(kit::MakeEdit(this, cloud::UserModPsdModel::kPassword2Field), QRect(115, 64, 240, 26))
      ->AttachTipText(Pick("请再次输入6-20位登录密码", "Please re-enter the 6-20 login password"));
  OkButton(QRect(100, 140, 80, 64), 2543);
  CancelButton(QRect(210, 140, 80, 64));
  SetEnterKey(EnterKey::Nothing);
  // If Submit returns false the dialog stays open with both entries intact, so they can be
  // corrected.
  OnClick(Control(2543), [this] {
    model_.password = ControlAs<CDrawEdit>(2544)->text();
    model_.password2 = ControlAs<CDrawEdit>(2545)->text();
    if (model_.Submit()) close();
  });
  OnClick(Control(2), [this] { reject(); });
}

// ---------------------------------------------------------------------------
// CUserPwdDlg
// ---------------------------------------------------------------------------

CUserPwdDlg::CUserPwdDlg(QWidget* parent) : CloudDialog(parent, QSize(340, 200)) {
  setObjectName(QStringLiteral("CUserPwdDlg"));
  const QStringList t = langtext::PageTexts(QStringLiteral("USERPWD"), 3);
  setWindowTitle(t.value(0));
  Place(kit::MakeLabel(this, 1114, t.value(1)), QRect(20, 18, 300, 22));
  Place(kit::MakeLabel(this, 1115, t.value(2), kit::NoteColour()), QRect(20, 84, 300, 20));
  CDrawEdit* e = Place(kit::MakeEdit(this, cloud::kOperationPasswordField), QRect(20, 46, 300, 28));
  e->AttachTipText(Pick(commtext::kSixDigits.zh, commtext::kSixDigits.en));
  CButtonST* ok = OkButton(QRect(80, 116, 80, 64));
  ok->setDefault(true);
  CancelButton(QRect(180, 116, 80, 64));
  // The other dialogs here give Enter no action; this one lets it press the default button, so OK
  // must have been made the default.
  SetEnterKey(EnterKey::DefaultButton);
  OnClick(ok, [this] { accept(); });
  OnClick(Control(2), [this] { reject(); });
  e->setFocus(Qt::OtherFocusReason);
}

// Takes the text before the base class ends the dialog. Cancel goes through reject and leaves
// m_strPassword unchanged.
void CUserPwdDlg::accept() {
  m_strPassword = ControlAs<CDrawEdit>(2550)->text();
  CloudDialog::accept();
}

}  // namespace cloudui
