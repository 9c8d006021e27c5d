/*
 * Keeps the login state and the stored user records behind the account dialogs: login,
 * registration or password reset by code, and password change. The cloud actions check their
 * fields locally, send a request through RunRequest and turn its outcome into messages, fields and
 * visibility flags. The login itself lives in globals that the models share. UserSetModel holds
 * the stored users twice, as userTable, which Save writes, and as userArray, which is used for
 * display and comparison, so changes have to reach both. Its Init comes first: it fills both and
 * sets tableRead, without which login, logout and Destroy leave the stored table alone.
 */
#include "cloud/AccountModels.h"

#include "core/AppGlobals.h"
#include "cloud/DialogRequest.h"
#include "nobra/DbInterface.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/TextCodec.h"
#include "core/LanguageTexts.h"

namespace cloud {

namespace {

const QString kSystem = QStringLiteral("System");

void SaySaveFailed() {
  msg::Bilingual b;
  b.zh = QStringLiteral("用户数据保存失败！");
  b.en = QStringLiteral("Failed to save the user data!");
  b.zhFlags = msg::kIconWarning;
  msg::Say(g_LanguageType.load(), b);
}

// A role past the end of the list gives an empty text: with three names, role 3 has none.
QString RoleName(const QStringList& names, uint8_t role) { return role < names.size() ? names[role] : QString(); }

}  // namespace

// The match is exact and case-sensitive. Any other text, an empty one included, gives role 0, so
// an unknown role never gains rights.
uint8_t RoleFromText(const QString& role) {
  if (role == u"ENGINEER") return 1;
  if (role == u"ADMIN") return 2;
  return 0;
}

// Codes other than 1 and 2 become USER, so RoleFromText turns code 3 back into 0, not 3.
QString RoleText(uint8_t role) {
  if (role == 1) return QStringLiteral("ENGINEER");
  if (role == 2) return QStringLiteral("ADMIN");
  return QStringLiteral("USER");
}

// Limits count encoded bytes, not characters: a Chinese character takes two bytes in code page
// 936, so ten of them use 20. Text the code page cannot hold is refused, and a length equal to the
// limit still fits.
bool FitsUserRecord(const QString& name, const QString& password) {
  const platform::EncodeResult n = platform::EncodeCp936(name);
  const platform::EncodeResult p = platform::EncodeCp936(password);
  return n.ok && p.ok && n.bytes.size() <= kUserNameBytes && p.bytes.size() <= kUserPasswordBytes;
}

QString PasswordLengthZh() { return QStringLiteral("密码输入异常！"); }
QString PasswordLengthEn() { return QStringLiteral("Password input exception!"); }

// ---------------------------------------------------------------------------
// CUserSetDlg
// ---------------------------------------------------------------------------

UserSetModel::UserSetModel(IRequestRunner& runner) : runner_(runner) {}

// The result tells whether an automatic login should follow: `autoLogin` is passed through once
// the table is read, and a failed read gives false. The role names are stored in role order, so a
// role code indexes them directly.
bool UserSetModel::Init(const QStringList& texts, bool autoLogin) {
  roleNames = {texts.value(15), texts.value(16), texts.value(17)};
  CDbInterface* db = Environment().db;
  std::vector<USER> table;
  if (!db || !db->GetFullUser(table)) {
    if (db) db->FreeMemory(table, kFreeUser);
    msg::Bilingual b;
    b.zh = QStringLiteral("读取用户权限信息失败!");
    b.en = QStringLiteral("Failed to read user permissions information!");
    b.zhFlags = msg::kIconError;
    msg::Say(g_LanguageType.load(), b);
    tableRead = false;
    return false;
  }
  tableRead = true;
  userTable = std::move(table);
  userArray.clear();
  // Reads userTable because the records were just moved out of `table`.
  for (const USER& u : userTable) userArray.push_back(_Struct_USERARRAY{u.name, u.password, u.role});

  const QString config = Environment().configPath;
  // Without a configuration file the password is kept, the same default as for a missing key.
  g_KeepPassword = config.isEmpty() ? 1 : platform::IniFile(config).GetInt(kSystem, QStringLiteral("KeepPWD"), 1);
  const bool keep = g_KeepPassword.load() != 0;
  const bool haveFirst = !userArray.empty();
  if (g_LoggedIn.load() != 0) {
    nameEdit = g_UserName.get();
    // The name comes from the running login, but the password only from the first record, and only
    // while passwords are kept.
    passwordEdit = keep && haveFirst ? userArray.front().password : QString();
    userLabel = g_UserName.get();
    const uint8_t role = g_UserRole.load();
    roleLabel = role <= 2 ? RoleName(roleNames, role) : QString();
    resetVisible = false;
    modifyVisible = true;
  } else {
    // With nothing remembered, the name and password fields stay as they were.
    if (keep && haveFirst) {
      nameEdit = userArray.front().name;
      passwordEdit = userArray.front().password;
    }
    resetVisible = true;
    modifyVisible = false;
  }
  return autoLogin;
}

void UserSetModel::ShowLoggedOut() {
  resetVisible = true;
  modifyVisible = false;
}

// Writes the whole table and reports a failure itself, so callers need no message of their own.
bool UserSetModel::Save() {
  CDbInterface* db = Environment().db;
  if (!db || !db->SaveFullUser(userTable)) {
    SaySaveFailed();
    return false;
  }
  return true;
}

UserSetModel::LoginOutcome UserSetModel::Login() { return DoLogin(false); }

UserSetModel::LoginOutcome UserSetModel::AutoLogin() { return DoLogin(true); }

// An automatic login shows no messages of its own, and one that does not succeed leaves the login
// state and the fields untouched. SaveFailed is returned after the globals are set: the user is
// logged in, but the record was not stored.
UserSetModel::LoginOutcome UserSetModel::DoLogin(bool automatic) {
  // Copies make sure that the name and password sent are also the ones stored, even if the fields
  // change during the request.
  const QString name = nameEdit;
  const QString password = passwordEdit;
  if (name.isEmpty()) {
    if (!automatic) Say(QStringLiteral("请输入用户名！"), QStringLiteral("Please enter the user name!"));
    return LoginOutcome::NotLoggedIn;
  }
  if (password.isEmpty()) {
    if (!automatic) Say(QStringLiteral("请输入密码！"), QStringLiteral("Please enter the password!"));
    return LoginOutcome::NotLoggedIn;
  }
  const RequestStyle style =
      automatic ? QuietStyle() : AccountStyle(QStringLiteral("登录失败！"), QStringLiteral("Login failure!"));
  const RequestResult r = RunRequest(runner_, LoginRequest(name, password), style);
  // For a manual login the outcomes differ in how much they undo. Unreachable changes nothing,
  // Failed drops only the login flag and switches the buttons, and Refused also clears the labels,
  // the password field and the stored name and password. The typed name stays in each case.
  switch (r.outcome) {
    case RequestOutcome::Unreachable: return LoginOutcome::NotLoggedIn;
    case RequestOutcome::Failed:
      if (!automatic) {
        g_LoggedIn = 0;
        ShowLoggedOut();
      }
      return LoginOutcome::NotLoggedIn;
    case RequestOutcome::Refused:
      if (!automatic) {
        userLabel.clear();
        roleLabel.clear();
        passwordEdit.clear();
        g_UserName.set({});
        g_UserPassword.set({});
        g_LoggedIn = 0;
        ShowLoggedOut();
      }
      return LoginOutcome::NotLoggedIn;
    case RequestOutcome::Accepted: break;
  }
  if (!automatic) Say(QStringLiteral("登录成功！"), QStringLiteral("Login successful!"));
  const uint8_t role = RoleFromText(ReadText(r.reply.root, "role"));
  g_UserRole = role;
  userLabel = name;
  roleLabel = RoleName(roleNames, role);
  g_UserName.set(name);
  g_UserPassword.set(password);
  g_LoggedIn = 1;
  // The remembered login goes into the first record. A table that could not
  // be read is never written (it would replace the stored users); a login that
  // does not fit the record is not remembered rather than remembered cut.
  if (g_KeepPassword.load() != 0 && tableRead) {
    // An empty table gets a blank record first, because front() needs an element. Only the name
    // and password are replaced below; the record's own role stays.
    if (userTable.empty()) userTable.push_back(USER{1, QString(), QString(), 0});
    USER& first = userTable.front();
    if (FitsUserRecord(name, password)) {
      first.name = name;
      first.password = password;
    } else {
      first.name.clear();
      first.password.clear();
    }
    if (userArray.empty()) userArray.push_back(_Struct_USERARRAY{first.name, first.password, first.role});
    userArray.front().name = first.name;
    userArray.front().password = first.password;
    if (!Save()) return LoginOutcome::SaveFailed;
  }
  resetVisible = false;
  modifyVisible = true;
  return LoginOutcome::LoggedIn;
}

// Works locally, without a request. The name stays in its field and in the first record, while the
// password is removed from both copies and the table is saved.
void UserSetModel::Logout() {
  userLabel.clear();
  roleLabel.clear();
  passwordEdit.clear();
  g_UserName.set({});
  g_UserPassword.set({});
  g_LoggedIn = 0;
  ShowLoggedOut();
  if (!tableRead || userTable.empty()) return;
  userTable.front().password.clear();
  if (!userArray.empty()) userArray.front().password.clear();
  Save();
}

// Changes only the global; the setting reaches the configuration file in Destroy.
void UserSetModel::SetKeepPassword(bool on) { g_KeepPassword = on ? 1 : 0; }

void UserSetModel::AfterAccountDialog(const QString& phone) {
  nameEdit = phone;
  passwordEdit.clear();
}

// Changes a password in the stored records only; no request is sent. A wrong old password is
// reported before the two new ones are compared, and each refusal clears just the fields that were
// wrong.
void UserSetModel::ChangeLocalPassword() {
  if (oldPassword.isEmpty() || newPassword.isEmpty() || newPassword2.isEmpty()) {
    Say(QStringLiteral("密码不能为空！"), QStringLiteral("The password can not be empty!"));
    return;
  }
  const uint8_t role = g_UserRole.load();
  // The element of the logged-in role; a role without an element (3: nobody
  // logged in) has no old password that could match.
  if (role >= userArray.size() || oldPassword != userArray[role].password) {
    Say(QStringLiteral("输入的旧密码不正确，请重新输入！"), QStringLiteral("The old password is incorrect, please re-enter!"));
    oldPassword.clear();
    return;
  }
  if (newPassword != newPassword2) {
    Say(QStringLiteral("两次输入的新密码不一致，请重新输入！"),
        QStringLiteral("The new password two times the input is not consistent, please re-enter!"));
    newPassword.clear();
    newPassword2.clear();
    return;
  }
  // The role is the index: role 1 changes the second element.
  userArray[role].password = newPassword;
  // Carries the passwords back into the table Save writes, matching records by name rather than by
  // position.
  for (const _Struct_USERARRAY& e : userArray) {
    for (USER& u : userTable) {
      if (u.name.left(40) == e.name) {
        u.password = e.password;
        break;
      }
    }
  }
  if (!Save()) return;
  Say(QStringLiteral("密码修改成功！"), QStringLiteral("Change password successfully!"));
  oldPassword.clear();
  newPassword.clear();
  newPassword2.clear();
}

// Stores the keep setting and whether a user is logged in, then removes the first record's
// password if a logged-in user chose not to keep it. The globals stay, so the login outlasts the
// dialog.
void UserSetModel::Destroy() {
  const QString config = Environment().configPath;
  const bool loggedIn = g_LoggedIn.load() != 0;
  if (!config.isEmpty()) {
    platform::IniFile ini(config);
    ini.WriteInt(kSystem, QStringLiteral("KeepPWD"), g_KeepPassword.load());
    ini.WriteString(kSystem, QStringLiteral("LogOn"), loggedIn ? QStringLiteral("1") : QStringLiteral("0"));
  }
  if (loggedIn && g_KeepPassword.load() == 0 && tableRead && !userTable.empty()) {
    userTable.front().password.clear();
    if (!userArray.empty()) userArray.front().password.clear();
    Save();
  }
}

// ---------------------------------------------------------------------------
// CUserLoginDlg
// ---------------------------------------------------------------------------

UserLoginModel::UserLoginModel(IRequestRunner& runner) : runner_(runner) {}

void UserLoginModel::Init() {
  done = false;
  codeButtonVisible = true;
  countdownVisible = false;
}

// True means a code was requested and the countdown is set up; the caller then has to call Tick at
// intervals. A refusal leaves the button visible for another try.
bool UserLoginModel::GetCode() {
  if (phone.isEmpty()) {
    Say(QStringLiteral("请输入手机号码！"), QStringLiteral("Please enter your phone number!"));
    return false;
  }
  if (phone.size() != 11) {
    Say(QStringLiteral("手机号码输入异常！"), QStringLiteral("Mobile phone number input exception!"));
    return false;
  }
  const CloudRequest req = registerMode ? SmsCodeRegisterRequest(phone) : SmsCodeRecallRequest(phone);
  const RequestResult r = RunRequest(
      runner_, req,
      AccountStyle(QStringLiteral("获取验证码失败,请重试！"),
                   QStringLiteral("Failed to get verification code. Please try again!")));
  if (!r.accepted()) return false;
  codeButtonVisible = false;
  countdown = 120;
  // The first text is written here because Tick counts down before it writes: its first call
  // already shows 119.
  countdownText = langtext::Pick(QStringLiteral("倒计时(120)"), QStringLiteral("Countdown(120)"));
  countdownVisible = true;
  return true;
}

// Returns whether to go on ticking. At a countdown of 1 the call reaches 0, brings the code button
// back and returns false.
bool UserLoginModel::Tick() {
  --countdown;
  countdownText = langtext::Pick(QStringLiteral("倒计时(%1)"), QStringLiteral("Countdown(%1)"))
                      .arg(countdown);
  if (countdown <= 0) {
    codeButtonVisible = true;
    countdownVisible = false;
    return false;
  }
  return true;
}

// Checks run in a fixed order and stop at the first failure, so one message appears at a time:
// empty fields, then lengths, then the passwords. Only the lengths of phone and code are tested
// here, not whether they are digits.
bool UserLoginModel::Submit() {
  if (phone.isEmpty()) {
    Say(QStringLiteral("请输入手机号码！"), QStringLiteral("Please enter your phone number!"));
    return false;
  }
  if (code.isEmpty()) {
    Say(QStringLiteral("请输入验证码！"), QStringLiteral("Please input verification code!"));
    return false;
  }
  if (phone.size() != 11) {
    Say(QStringLiteral("手机号码输入异常！"), QStringLiteral("Mobile phone number input exception!"));
    return false;
  }
  if (code.size() != 4) {
    Say(QStringLiteral("验证码输入异常！"), QStringLiteral("Verification code input exception!"));
    return false;
  }
  if (password != password2) {
    Say(QStringLiteral("两次密码输入不一致！"), QStringLiteral("Two password inconsistency!"));
    return false;
  }
  // Lengths 6 and 20 pass, 5 and 21 do not. Two empty passwords are equal and so get past the
  // comparison above, but are refused here.
  if (password.size() < 6 || password.size() > 20) {
    Say(PasswordLengthZh(), PasswordLengthEn());
    return false;
  }
  const CloudRequest req =
      registerMode ? RegisterUserRequest(phone, password, code) : ResetPasswordRequest(phone, password, code);
  const RequestStyle style =
      registerMode ? AccountStyle(QStringLiteral("用户注册失败！"), QStringLiteral("User registration failed!"))
                   : AccountStyle(QStringLiteral("密码重置失败！"), QStringLiteral("Password reset failed!"));
  const RequestResult r = RunRequest(runner_, req, style);
  // An unreachable server leaves `done` as it was; a failed or refused request sets it to false.
  if (r.outcome == RequestOutcome::Unreachable) return false;
  if (!r.accepted()) {
    done = false;
    return false;
  }
  if (registerMode)
    Say(QStringLiteral("用户注册成功！"), QStringLiteral("User registration successfully!"));
  else
    Say(QStringLiteral("密码重置成功！"), QStringLiteral("Password reset successfully!"));
  done = true;
  return true;
}

// ---------------------------------------------------------------------------
// CUserModPsdDlg
// ---------------------------------------------------------------------------

UserModPsdModel::UserModPsdModel(IRequestRunner& runner) : runner_(runner) {}

// The user and role come from the login globals, so this needs a logged-in user. The role is sent
// as text with the new password: role 1 goes out as ENGINEER.
bool UserModPsdModel::Submit() {
  if (password != password2) {
    Say(QStringLiteral("两次密码输入不一致！"), QStringLiteral("Two password inconsistency!"));
    return false;
  }
  if (password.size() < 6 || password.size() > 20) {
    Say(PasswordLengthZh(), PasswordLengthEn());
    return false;
  }
  const QString user = g_UserName.get();
  const RequestResult r =
      RunRequest(runner_, ModifyUserRequest(user, password, RoleText(g_UserRole.load())),
                 AccountStyle(QStringLiteral("修改密码失败！"), QStringLiteral("Change password failed!")));
  if (!r.accepted()) return false;
  Say(QStringLiteral("修改密码成功！"), QStringLiteral("Change password successfully!"));
  return true;
}

}  // namespace cloud
