#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "cloud/CloudSession.h"
#include "cloud/ui/CloudDialogs.h"
#include "controls/CDrawEdit.h"
#include "controls/ControlFlags.h"
#include "controls/base/CButtonST.h"
#include "controls/base/FontMap.h"
#include "platform/ui/DialogRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

namespace cloudui {

namespace {

QStringList Texts(const char* key, int limit) {
  langtext::FillPageTexts(QString::fromLatin1(key), limit);
  return g_PageTexts;
}

QFont AppFont() {
  QFont f = DialogFont();
  f.setBold(true);
  return f;
}

QString Zh(const char16_t* zh, const char* en) {
  return g_LanguageType.load() == 0 ? QString::fromUtf16(zh) : QString::fromLatin1(en);
}

}  // namespace

// ---------------------------------------------------------------------------
// CUserSetDlg
// ---------------------------------------------------------------------------

CUserSetDlg::CUserSetDlg(bool autoLogin, QWidget* parent)
    : CloudDialog(parent, QSize(510, 270)), m_bAutoLogin(autoLogin) {
  setObjectName(QStringLiteral("CUserSetDlg"));
  const QStringList t = Texts("PSET", 18);
  setWindowTitle(t.value(0));
  MakeFrame(QRect(10, 10, 310, 250));
  MakeFrame(QRect(330, 10, 170, 130));
  MakeFrame(QRect(330, 150, 170, 110));

  QLabel* group = MakeLabel(1115, QRect(20, 16, 290, 22), t.value(2), kDarkText);
  group->setFont(AppFont());
  MakeLabel(1119, QRect(28, 52, 80, 24), t.value(6), kDarkText);
  MakeLabel(1120, QRect(28, 86, 80, 24), t.value(7), kDarkText);
  MakeEdit(1772, QRect(110, 52, 190, 24), 0);
  CDrawEdit* password = MakeEdit(1773, QRect(110, 86, 190, 24), 0);
  password->setEchoMode(QLineEdit::Password);
  auto* keep = Make<QCheckBox>(2547, QRect(110, 118, 20, 20));
  MakeLabel(1124, QRect(132, 118, 170, 20), t.value(11), kDarkText);

  MakeButton(2494, QRect(20, 150, 70, 64), ByLanguage(869, 871), ByLanguage(868, 870));
  MakeButton(2546, QRect(95, 150, 70, 64), ByLanguage(877, 879), ByLanguage(876, 878));
  MakeButton(2495, QRect(170, 150, 70, 64), ByLanguage(889, 891), ByLanguage(888, 890));
  MakeButton(2496, QRect(245, 150, 70, 64), ByLanguage(873, 875), ByLanguage(872, 874));
  MakeButton(2541, QRect(245, 150, 70, 64), ByLanguage(899, 901), ByLanguage(898, 900));

  QLabel* status = MakeLabel(1114, QRect(338, 16, 158, 22), t.value(1), kDarkText);
  status->setFont(AppFont());
  SetFocusLabel(status);
  MakeLabel(1117, QRect(338, 44, 158, 20), t.value(4), kBlueText);
  MakeLabel(1779, QRect(338, 64, 158, 20), QString(), kBlueText)->setFont(AppFont());
  MakeLabel(1118, QRect(338, 90, 158, 20), t.value(5), kBlueText);
  MakeLabel(1780, QRect(338, 110, 158, 20), QString(), kBlueText)->setFont(AppFont());
  QLabel* dtu = MakeLabel(1116, QRect(338, 156, 158, 22), t.value(3), kDarkText);
  dtu->setFont(AppFont());
  MakeButton(2506, QRect(375, 182, 80, 64), ByLanguage(861, 863), ByLanguage(860, 862));

  // The local password change: created, never shown.
  MakeLabel(1121, QRect(28, 226, 80, 20), QStringLiteral("旧密码:"))->hide();
  MakeLabel(1122, QRect(28, 226, 80, 20), QStringLiteral("新密码:"))->hide();
  MakeLabel(1123, QRect(28, 226, 80, 20), QStringLiteral("重新输入新密码:"))->hide();
  for (int id : {1774, 1775, 1777}) {
    CDrawEdit* e = MakeEdit(id, QRect(110, 226, 120, 22), 0);
    e->setEchoMode(QLineEdit::Password);
    e->hide();
  }
  MakeButton(1778, QRect(240, 226, 60, 22), 0, 0)->hide();
  MakeButton(1, QRect(0, 0, 1, 1), 0, 0)->hide();
  MakeButton(2, QRect(0, 0, 1, 1), 0, 0)->hide();
  SetEnterKey(EnterKey::Nothing);

  OnClick(Control(2494), [this] { OnLogin(); });
  OnClick(Control(2546), [this] { OnLogout(); });
  OnClick(Control(2495), [this] { OnAccountDialog(true); });
  OnClick(Control(2496), [this] { OnAccountDialog(false); });
  OnClick(Control(2541), [this] { OnModifyPassword(); });
  OnClick(Control(2506), [this] { OnDtuList(); });
  OnClick(Control(1778), [this] { OnChangeLocalPassword(); });
  OnClick(Control(2), [this] { reject(); });
  connect(keep, &QCheckBox::toggled, this, [this](bool on) { model_.SetKeepPassword(on); });

  const bool startAuto = model_.Init(t, m_bAutoLogin);
  Show();
  if (model_.tableRead) keep->setChecked(g_KeepPassword.load() != 0);
  if (startAuto) {
    autoTimer_ = new QTimer(this);
    autoTimer_->setSingleShot(true);
    connect(autoTimer_, &QTimer::timeout, this, [this] { AutoLogin(); });
    autoTimer_->start(20);
  }
}

CUserSetDlg::~CUserSetDlg() { model_.Destroy(); }

void CUserSetDlg::Pull() {
  model_.nameEdit = ControlAs<CDrawEdit>(1772)->text();
  model_.passwordEdit = ControlAs<CDrawEdit>(1773)->text();
  model_.oldPassword = ControlAs<CDrawEdit>(1774)->text();
  model_.newPassword = ControlAs<CDrawEdit>(1775)->text();
  model_.newPassword2 = ControlAs<CDrawEdit>(1777)->text();
}

void CUserSetDlg::Show() {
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

void CUserSetDlg::AfterLogin(cloud::UserSetModel::LoginOutcome outcome) {
  Show();
  if (outcome == cloud::UserSetModel::LoginOutcome::LoggedIn) OnDtuList();
}

void CUserSetDlg::OnLogin() {
  Pull();
  AfterLogin(model_.Login());
}

void CUserSetDlg::AutoLogin() {
  Pull();
  AfterLogin(model_.AutoLogin());
}

void CUserSetDlg::OnLogout() {
  model_.Logout();
  Show();
}

void CUserSetDlg::OnAccountDialog(bool registerMode) {
  CUserLoginDlg d(registerMode, this);
  dlg::Exec(d);
  if (!d.m_bDone) return;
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
  model_.registerMode = registerMode;
  const QStringList t = Texts("LOGIN", 7);
  setWindowTitle(registerMode ? t.value(0) : t.value(1));
  const int ids[] = {2535, 2536, 2537, 2538};
  const int limits[] = {11, 4, 20, 20};
  const QString tips[] = {Zh(u"请输入11位手机号码", "Please enter 11 phone numbers"),
                          Zh(u"请输入验证码", "Please input verification code"),
                          Zh(u"请输入6-20位登录密码", "Please enter 6-20 digit login password"),
                          Zh(u"请再次输入6-20位登录密码", "Please re-enter the 6-20 login password")};
  for (int i = 0; i < 4; ++i) {
    QLabel* l = MakeLabel(1114 + i, QRect(20, 24 + 40 * i, 90, 24), t.value(2 + i), kBlueText);
    if (i == 0) SetFocusLabel(l);
    const int width = i == 1 ? 120 : 250;
    CDrawEdit* e = MakeEdit(ids[i], QRect(115, 24 + 40 * i, width, 26), limits[i]);
    e->AttachTipText(tips[i]);
  }
  SetFlagWhileFocused(ControlAs<CDrawEdit>(2535), g_EditDigitsOnly);
  SetFlagWhileFocused(ControlAs<CDrawEdit>(2536), g_EditDigitsOnly);
  MakeLabel(1118, QRect(115, 186, 260, 20), t.value(6), kDarkText);
  MakeButton(2540, QRect(245, 60, 130, 34), ByLanguage(865, 867), ByLanguage(864, 866), false);
  MakeLabel(1119, QRect(245, 64, 130, 26), QString(), kDarkText)->hide();
  MakeButton(2539, QRect(115, 220, 80, 64), ByLanguage(590, 592), ByLanguage(589, 591));
  MakeButton(2, QRect(240, 220, 80, 64), ByLanguage(586, 588), ByLanguage(585, 587));
  SetEnterKey(EnterKey::Nothing);

  countdown_ = new QTimer(this);
  countdown_->setInterval(1000);
  connect(countdown_, &QTimer::timeout, this, [this] {
    if (!model_.Tick()) countdown_->stop();
    Show();
  });
  OnClick(Control(2540), [this] {
    Pull();
    if (model_.GetCode()) countdown_->start();
    Show();
  });
  OnClick(Control(2539), [this] {
    Pull();
    const bool done = model_.Submit();
    m_bDone = model_.done;
    m_strPhone = model_.phone;
    Show();
    if (done) close();
  });
  OnClick(Control(2), [this] { reject(); });
  model_.Init();
  Show();
}

CUserLoginDlg::~CUserLoginDlg() { model_.Destroy(); }

void CUserLoginDlg::Pull() {
  model_.phone = ControlAs<CDrawEdit>(2535)->text();
  model_.code = ControlAs<CDrawEdit>(2536)->text();
  model_.password = ControlAs<CDrawEdit>(2537)->text();
  model_.password2 = ControlAs<CDrawEdit>(2538)->text();
}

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
  const QStringList t = Texts("MODPSD", 4);
  setWindowTitle(t.value(0));
  SetFocusLabel(MakeLabel(1114, QRect(20, 24, 90, 24), t.value(1), kBlueText));
  MakeLabel(1115, QRect(20, 64, 90, 24), t.value(2), kBlueText);
  MakeLabel(1116, QRect(115, 100, 240, 20), t.value(3), kDarkText);
  MakeEdit(2544, QRect(115, 24, 240, 26), 20)->AttachTipText(
      Zh(u"请输入6-20位登录密码", "Please enter 6-20 digit login password"));
  MakeEdit(2545, QRect(115, 64, 240, 26), 20)->AttachTipText(
      Zh(u"请再次输入6-20位登录密码", "Please re-enter the 6-20 login password"));
  MakeButton(2543, QRect(100, 140, 80, 64), ByLanguage(590, 592), ByLanguage(589, 591));
  MakeButton(2, QRect(210, 140, 80, 64), ByLanguage(586, 588), ByLanguage(585, 587));
  SetEnterKey(EnterKey::Nothing);
  OnClick(Control(2543), [this] {
    model_.password = ControlAs<CDrawEdit>(2544)->text();
    model_.password2 = ControlAs<CDrawEdit>(2545)->text();
    if (model_.Submit()) close();
  });
  OnClick(Control(2), [this] { reject(); });
  model_.Init();
}

CUserModPsdDlg::~CUserModPsdDlg() { model_.Destroy(); }

// ---------------------------------------------------------------------------
// CUserPwdDlg
// ---------------------------------------------------------------------------

CUserPwdDlg::CUserPwdDlg(QWidget* parent) : CloudDialog(parent, QSize(340, 200)) {
  setObjectName(QStringLiteral("CUserPwdDlg"));
  const QStringList t = Texts("USERPWD", 3);
  setWindowTitle(t.value(0));
  MakeLabel(1114, QRect(20, 18, 300, 22), t.value(1), kBlueText);
  MakeLabel(1115, QRect(20, 84, 300, 20), t.value(2), kDarkText);
  CDrawEdit* e = MakeEdit(2550, QRect(20, 46, 300, 28), 6);
  e->AttachTipText(Zh(u"请输入6位数字", "Please enter 6 numbers"));
  SetFlagWhileFocused(e, g_EditDigitsOnly);
  CButtonST* ok = MakeButton(1, QRect(80, 116, 80, 64), ByLanguage(590, 592), ByLanguage(589, 591));
  ok->setDefault(true);
  MakeButton(2, QRect(180, 116, 80, 64), ByLanguage(586, 588), ByLanguage(585, 587));
  SetEnterKey(EnterKey::DefaultButton);
  OnClick(ok, [this] { accept(); });
  OnClick(Control(2), [this] { reject(); });
  g_EditAccountMode = 1;
  g_EditDigitsOnly = 0;
  e->setFocus(Qt::OtherFocusReason);
}

CUserPwdDlg::~CUserPwdDlg() {
  g_EditAccountMode = 0;
  g_EditDigitsOnly = 0;
}

void CUserPwdDlg::accept() {
  m_strPassword = ControlAs<CDrawEdit>(2550)->text();
  CloudDialog::accept();
}

}  // namespace cloudui
