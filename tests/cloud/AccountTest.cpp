// The account dialogs' behaviour against the cloud stand-in: login with its
// messages and failures, the remembered login in the user table, the
// automatic login through config.ini, logout, registration and reset with
// their checks in order, the password change.

#include "CloudTestSupport.h"

#include "core/AppGlobals.h"
#include "cloud/AccountModels.h"
#include "cloudsim/Service.h"
#include "cloudsim/Store.h"
#include "core/RuntimeFlags.h"
#include "platform/IniFile.h"

namespace {

using namespace cloud;
using cloudtest::Line;

// Adds to the cloud fixture the two steps these tests share: opening the login dialog's model and
// preparing the remembered login. The login state lives in globals such as g_LoggedIn, g_UserName
// and g_UserRole, so two models in one test see the same login, and the tests check the globals as
// well as the model.
class Account : public cloudtest::CloudFixture {
 protected:
  // The language is read at the moment of the call, so a test that wants these page texts in the
  // other language must set g_LanguageType before Opened().
  QStringList Pset() { return cloudtest::PageTexts(*db_, "PSET", 18, g_LanguageType.load()); }

  // Creates a model and runs Init, which fills the edits from the configuration, the user table
  // and the current login. Whatever Init should find there must be prepared before this call.
  // Init's result, whether the automatic login is to be started, is passed out through
  // startsTimer; a null pointer drops it.
  UserSetModel Opened(bool autoLogin = false, bool* startsTimer = nullptr) {
    UserSetModel m;
    const bool t = m.Init(Pset(), autoLogin);
    if (startsTimer) *startsTimer = t;
    return m;
  }

  // Puts the login into the first user record, where the dialog looks for the remembered one. The
  // table is saved as a whole, so the records are read first and the others written back with
  // their values. The ASSERTs leave just this helper: after a failure here the calling test still
  // runs on.
  void RememberLogin(const QString& name, const QString& password) {
    std::vector<USER> users = StoredUsers();
    ASSERT_FALSE(users.empty());
    users.front().name = name;
    users.front().password = password;
    ASSERT_TRUE(db_->SaveFullUser(users));
  }
};

TEST_F(Account, LoginSendsTheTypedLoginAndSetsTheState) {
  UserSetModel m = Opened();
  m.nameEdit = "13800138000";
  m.passwordEdit = "velmora";
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  // The whole list of requests is compared, so this also shows that Init sent nothing and that one
  // login makes one request.
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "users/login", "name=13800138000&passwd=velmora")}));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("登录成功！")});
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_EQ(g_UserName.get(), "13800138000");
  EXPECT_EQ(g_UserPassword.get(), "velmora");
  EXPECT_EQ(g_UserRole.load(), 2);  // ADMIN
  EXPECT_EQ(m.userLabel, "13800138000");
  EXPECT_EQ(m.roleLabel, QStringLiteral("管理员"));
  EXPECT_FALSE(m.resetVisible);
  EXPECT_TRUE(m.modifyVisible);
  // The remembered login is in the first record; the others are unchanged.
  const std::vector<USER> users = StoredUsers();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].name, "13800138000");
  EXPECT_EQ(users[0].password, "velmora");
  EXPECT_EQ(users[1].name, "ENGINEER");
  EXPECT_EQ(users[2].password, "123456");
}

// The reserved characters must be percent-encoded, or the query would be split in the wrong
// places: a bare & would end the name after "a", and a bare # would start a fragment. So "a&b=c"
// travels as a%26b%3Dc. The role 1 at the end shows that the server decoded both values and found
// the added ENGINEER.
TEST_F(Account, ValuesWithReservedCharactersArriveWhole) {
  server_->store().AddUser({"a&b=c", "p w#%+?", "13900000000", "ENGINEER"});
  UserSetModel m = Opened();
  m.nameEdit = "a&b=c";
  m.passwordEdit = "p w#%+?";
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         Line("GET", "users/login", "name=a%26b%3Dc&passwd=p%20w%23%25%2B%3F")}));
  EXPECT_EQ(g_UserRole.load(), 1);
}

// The comparison of role texts is exact and case-sensitive. An unknown text gives the lowest role
// instead of an error, so "admin" and "Admin" both end as 0, an ordinary user.
TEST_F(Account, RoleTextsOtherThanTheThreeGiveUser) {
  server_->store().AddUser({"lower", "secret1", "13900000001", "admin"});
  UserSetModel m = Opened();
  m.nameEdit = "lower";
  m.passwordEdit = "secret1";
  ASSERT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_EQ(g_UserRole.load(), 0);
  EXPECT_EQ(m.roleLabel, QStringLiteral("普通用户"));
  EXPECT_EQ(RoleFromText("USER"), 0);
  EXPECT_EQ(RoleFromText("ENGINEER"), 1);
  EXPECT_EQ(RoleFromText("ADMIN"), 2);
  EXPECT_EQ(RoleFromText("Admin"), 0);
}

// Starts from a valid login so that the clearing can be seen. The name need not be typed, since
// opening while logged in fills it from the current user. A clear refusal by the server wipes
// flag, name, password and labels, which is more than a broken answer or an unreachable server
// does.
TEST_F(Account, RefusedLoginClearsTheLogin) {
  LogInDemo();
  UserSetModel m = Opened();
  m.passwordEdit = "wrong";
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("登录失败！用户名或密码错误 (wrong user name or password)")});
  EXPECT_EQ(g_LoggedIn.load(), 0);
  EXPECT_TRUE(g_UserName.get().isEmpty());
  EXPECT_TRUE(g_UserPassword.get().isEmpty());
  EXPECT_TRUE(m.passwordEdit.isEmpty());
  EXPECT_TRUE(m.userLabel.isEmpty());
  EXPECT_TRUE(m.resetVisible);
  EXPECT_FALSE(m.modifyVisible);
}

// The first call has a password but no name, the second a name but no password, so each message is
// tied to its own field. Neither may reach the server.
TEST_F(Account, EmptyFieldsAreRefusedBeforeAnyRequest) {
  UserSetModel m = Opened();
  m.nameEdit.clear();
  m.passwordEdit = "x";
  m.Login();
  m.nameEdit = "x";
  m.passwordEdit.clear();
  m.Login();
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("请输入用户名！"), QStringLiteral("请输入密码！")}));
  EXPECT_TRUE(Lines().empty());
  // The language changes while the model is open: the message text follows the language at the
  // time of the call, not the one at Init.
  g_LanguageType = 1;
  m.Login();
  EXPECT_EQ(rec_->last().text, "Please enter the password!");
  EXPECT_EQ(rec_->last().caption, "Remind");
  EXPECT_EQ(rec_->last().languageId, 1033);
}

struct FailureCase {
  const char* name;
  // The fault the server applies to the login request.
  cloudsim::FaultKind kind;
  // The expected message texts in the order they appear; one failure can give two.
  QStringList messages;
};

class LoginFailures : public Account, public ::testing::WithParamInterface<FailureCase> {};

// Here the server is reached but gives no usable answer. The login flag drops and the reset button
// returns, yet the user name from the earlier login stays, unlike after a refusal.
TEST_P(LoginFailures, ShowTheirMessagesAndClearOnlyTheFlag) {
  LogInDemo();
  UserSetModel m = Opened();
  m.nameEdit = "13800138000";
  m.passwordEdit = "velmora";
  // Drops what was recorded during the preparation, so that the comparison below sees just the
  // messages of this login.
  rec_->Clear();
  cloudsim::Fault f;
  f.kind = GetParam().kind;
  f.ms = 20000;
  server_->AddFault(f);
  // The hang case ends by running into the client's time-out, so that is shortened to keep the
  // test quick; the other faults end by themselves.
  if (f.kind == cloudsim::FaultKind::Hang) ShortTotalTimeOut();
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_EQ(Texts(), GetParam().messages);
  EXPECT_EQ(g_LoggedIn.load(), 0);
  EXPECT_EQ(g_UserName.get(), "13800138000");  // only the flag
  EXPECT_TRUE(m.resetVisible);
}

// The lambda turns the case name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, LoginFailures,
    ::testing::Values(FailureCase{"nonjson", cloudsim::FaultKind::NonJson, {QStringLiteral("服务器数据解析错误！")}},
                      FailureCase{"http500", cloudsim::FaultKind::Http500, {QStringLiteral("服务器数据解析错误！")}},
                      FailureCase{"truncate", cloudsim::FaultKind::Truncate, {QStringLiteral("服务器数据解析错误！")}},
                      // No answer within the time-out: the request routine's own
                      // message, then the caller's.
                      FailureCase{"hang",
                                  cloudsim::FaultKind::Hang,
                                  {QStringLiteral("无法建立HTTP链接！"), QStringLiteral("服务器数据解析错误！")}}),
    [](const auto& info) { return std::string(info.param.name); });

// When no connection can be made, the earlier login stays in force: the flag remains 1 and the
// reset button stays hidden. Compare the hang case above, where the connection existed, a second
// message follows and the flag is cleared.
TEST_F(Account, UnreachableServerChangesNothing) {
  LogInDemo();
  UserSetModel m = Opened();
  MakeUnreachable();
  m.passwordEdit = "velmora";
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("无法建立HTTP链接！")});
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_FALSE(m.resetVisible);
}

// Opens the dialog three times, because the KeepPWD entry is read in Init and a model already open
// would not show the change. With "1" name and password are both filled; with "0" both stay empty,
// although the user table still holds them.
TEST_F(Account, OpeningFillsTheRememberedLoginByKeepPassword) {
  RememberLogin("13800138000", "velmora");
  platform::IniFile ini(QString::fromStdString(configPath()));
  ini.WriteString("System", "KeepPWD", "1");
  UserSetModel a = Opened();
  EXPECT_EQ(a.nameEdit, "13800138000");
  EXPECT_EQ(a.passwordEdit, "velmora");
  ini.WriteString("System", "KeepPWD", "0");
  UserSetModel b = Opened();
  EXPECT_EQ(g_KeepPassword.load(), 0);
  EXPECT_TRUE(b.nameEdit.isEmpty());
  EXPECT_TRUE(b.passwordEdit.isEmpty());
  // Logged in: the current user, the stored password only when kept.
  LogInDemo();
  // The entry is still "0" from the step above, so the name now comes from the current login while
  // the password stays empty.
  UserSetModel c = Opened();
  EXPECT_EQ(c.nameEdit, "13800138000");
  EXPECT_TRUE(c.passwordEdit.isEmpty());
  EXPECT_EQ(c.userLabel, "13800138000");
  EXPECT_EQ(c.roleLabel, QStringLiteral("管理员"));
  EXPECT_FALSE(c.resetVisible);
}

// The remembered login must be in the table before Init, since AutoLogin sends what Init put into
// the edits. The test calls AutoLogin itself in place of the timer that Init asks for.
TEST_F(Account, AutomaticLoginThroughConfigAndUserTable) {
  RememberLogin("13800138000", "velmora");
  bool timer = false;
  UserSetModel m = Opened(true, &timer);
  EXPECT_TRUE(timer);
  EXPECT_EQ(m.AutoLogin(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_TRUE(Texts().isEmpty());  // no "登录成功！"
  EXPECT_EQ(g_LoggedIn.load(), 1);
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "users/login", "name=13800138000&passwd=velmora")}));
  // Closing records the login for the next start.
  m.Destroy();
  platform::IniFile ini(QString::fromStdString(configPath()));
  EXPECT_EQ(ini.GetString("System", "LogOn"), "1");
  EXPECT_EQ(ini.GetString("System", "KeepPWD"), "1");
}

// Three ways to fail: a wrong password, no remembered name and no server. None may show a message,
// because the user did not ask for this login.
TEST_F(Account, AutomaticLoginFailuresAreSilentAndChangeNothing) {
  RememberLogin("13800138000", "nope");
  UserSetModel m = Opened(true);
  EXPECT_EQ(m.AutoLogin(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(m.passwordEdit, "nope");  // kept for a manual login
  // An empty remembered name sends nothing.
  RememberLogin("", "");
  UserSetModel e = Opened(true);
  // Removes the request of the wrong-password attempt, so an empty list below proves that the
  // empty name sent nothing.
  ClearLines();
  EXPECT_EQ(e.AutoLogin(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_TRUE(Lines().empty());
  // A server that is gone: only the request routine's own message could
  // appear, and the connectivity check fails before it.
  RememberLogin("13800138000", "velmora");
  UserSetModel u = Opened(true);
  // The server goes away after Init, so the model still has a complete login to try.
  MakeUnreachable();
  EXPECT_EQ(u.AutoLogin(), UserSetModel::LoginOutcome::NotLoggedIn);
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(g_LoggedIn.load(), 0);
}

// Keeping the password and being logged in are recorded separately. Destroy empties the stored
// password and writes KeepPWD "0", but LogOn is still "1" because nobody logged out.
TEST_F(Account, DroppingKeepPasswordForgetsThePasswordAtClose) {
  UserSetModel m = Opened();
  m.nameEdit = "13800138000";
  m.passwordEdit = "velmora";
  ASSERT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  m.SetKeepPassword(false);
  m.Destroy();
  const std::vector<USER> users = StoredUsers();
  EXPECT_EQ(users[0].name, "13800138000");  // the name stays
  EXPECT_TRUE(users[0].password.isEmpty());
  platform::IniFile ini(QString::fromStdString(configPath()));
  EXPECT_EQ(ini.GetString("System", "KeepPWD"), "0");
  EXPECT_EQ(ini.GetString("System", "LogOn"), "1");
}

// The stored password is already gone before Destroy, while LogOn "0" is checked after it. As the
// role survives the logout, g_UserRole alone does not tell whether somebody is logged in;
// g_LoggedIn does.
TEST_F(Account, LogoutClearsTheLoginAndTheStoredPassword) {
  RememberLogin("13800138000", "velmora");
  UserSetModel m = Opened();
  ASSERT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  m.Logout();
  EXPECT_EQ(g_LoggedIn.load(), 0);
  EXPECT_EQ(g_UserRole.load(), 2);  // the role stays until the next login
  EXPECT_TRUE(g_UserName.get().isEmpty());
  EXPECT_TRUE(m.passwordEdit.isEmpty());
  EXPECT_TRUE(m.resetVisible);
  EXPECT_TRUE(StoredUsers()[0].password.isEmpty());
  m.Destroy();
  EXPECT_EQ(platform::IniFile(QString::fromStdString(configPath())).GetString("System", "LogOn"), "0");
}

// A login too long for the record still succeeds, but the first record is emptied: a cut name
// would be a different user, and the earlier login must not remain either. Sizes count in bytes,
// at most 99 for the name and 39 for the password, so 50 Chinese characters at two bytes each are
// already too long.
TEST_F(Account, LoginThatDoesNotFitTheRecordIsNotRememberedCut) {
  const QString longName = QString(120, u'9');
  server_->store().AddUser({longName.toStdString(), "velmora", "13900000002", "USER"});
  RememberLogin("13800138000", "velmora");
  UserSetModel m = Opened();
  m.nameEdit = longName;
  m.passwordEdit = "velmora";
  ASSERT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_TRUE(StoredUsers()[0].name.isEmpty());
  EXPECT_TRUE(StoredUsers()[0].password.isEmpty());
  EXPECT_TRUE(FitsUserRecord(QString(99, u'x'), QString(39, u'y')));
  EXPECT_FALSE(FitsUserRecord(QString(50, u'中'), "p"));  // 100 bytes in code page 936
  EXPECT_FALSE(FitsUserRecord("a", QString(40, u'y')));
}

TEST_F(Account, UnreadableUserTableIsNeverOverwritten) {
  // A database whose user table cannot be read: the dialog stays without a
  // user and without the automatic login; a login is not remembered.
  cloud::CloudEnvironment env = cloud::Environment();
  CDbInterface closed(QStringLiteral("/nonexistent/Data.db"), QStringLiteral("kvtm7214"));
  // The environment keeps a pointer, so closed must outlive its use. The model is declared later
  // and is therefore destroyed first.
  env.db = &closed;
  cloud::SetEnvironment(env);
  UserSetModel m;
  EXPECT_FALSE(m.Init(Pset(), true));
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("读取用户权限信息失败!")});
  EXPECT_EQ(rec_->last().flags, uint32_t{msg::kIconError});
  m.nameEdit = "13800138000";
  m.passwordEdit = "velmora";
  // The login itself depends on the server alone, so it succeeds without a readable user table.
  EXPECT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_EQ(StoredUsers().size(), 3u);
}

// The role is the index of the record to change: role 1 changes StoredUsers()[1] and leaves the
// others. A wrong old password clears just that field and keeps the new one; differing new
// passwords clear the new one and keep the old, so the user retypes only what was wrong.
TEST_F(Account, LocalPasswordChange) {
  UserSetModel m = Opened();
  g_UserRole = 1;  // ENGINEER, record 2
  m.oldPassword = "bad";
  m.newPassword = "n1";
  m.newPassword2 = "n1";
  m.ChangeLocalPassword();
  EXPECT_TRUE(m.oldPassword.isEmpty());
  EXPECT_EQ(m.newPassword, "n1");
  m.oldPassword = "123456";
  m.newPassword2 = "n2";
  m.ChangeLocalPassword();
  EXPECT_EQ(m.oldPassword, "123456");
  EXPECT_TRUE(m.newPassword.isEmpty());
  m.newPassword = "n3";
  m.newPassword2 = "n3";
  m.ChangeLocalPassword();
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("输入的旧密码不正确，请重新输入！"),
                                  QStringLiteral("两次输入的新密码不一致，请重新输入！"), QStringLiteral("密码修改成功！")}));
  EXPECT_EQ(StoredUsers()[1].password, "n3");
  EXPECT_EQ(StoredUsers()[2].password, "123456");
  // Nobody logged in (role 3): no element to change.
  g_UserRole = 3;
  m.oldPassword = m.newPassword = m.newPassword2 = "x";
  m.ChangeLocalPassword();
  EXPECT_EQ(rec_->last().text, QStringLiteral("输入的旧密码不正确，请重新输入！"));
}

// --- registration and reset ------------------------------------------------

struct SubmitCase {
  const char* name;
  const char *phone, *code, *password, *password2;
  const char* message;
};

// googletest finds this overload through the namespace and prints the case name; otherwise it
// would show the struct's raw bytes. The suite below has no name generator, so this is what
// identifies a failing case.
void PrintTo(const SubmitCase& c, std::ostream* os) { *os << c.name; }

class SubmitChecks : public Account, public ::testing::WithParamInterface<SubmitCase> {};

// Submit stops at the first check that fails, so exactly one message is expected even where
// several fields are wrong.
TEST_P(SubmitChecks, InTheirOrderBeforeAnyRequest) {
  const SubmitCase& c = GetParam();
  UserLoginModel m;
  m.Init();
  m.phone = c.phone;
  m.code = c.code;
  m.password = c.password;
  m.password2 = c.password2;
  EXPECT_FALSE(m.Submit());
  EXPECT_EQ(Texts(), QStringList{QString::fromUtf8(c.message)});
  EXPECT_TRUE(Lines().empty());
  EXPECT_FALSE(m.done);
}

// Most cases break a later check too, which fixes the order. "123" with no code reports the
// missing code, so both empty checks precede the length checks. The pair "abc" and "abd" is also
// too short but reports the difference. Lengths 5 and 21 lie just outside the accepted range.
INSTANTIATE_TEST_SUITE_P(
    Order, SubmitChecks,
    ::testing::Values(SubmitCase{"phone_empty", "", "", "", "x", "请输入手机号码！"},
                      SubmitCase{"code_empty", "123", "", "", "x", "请输入验证码！"},
                      SubmitCase{"phone_10_digits", "1380013800", "1", "", "x", "手机号码输入异常！"},
                      SubmitCase{"code_3_digits", "13800138001", "123", "", "x", "验证码输入异常！"},
                      SubmitCase{"passwords_differ_any_length", "13800138001", "1234", "abc", "abd", "两次密码输入不一致！"},
                      SubmitCase{"password_5", "13800138001", "1234", "abcde", "abcde", "密码输入异常！"},
                      SubmitCase{"password_21", "13800138001", "1234", "abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu",
                                 "密码输入异常！"}));

TEST_F(Account, CodeRequestChecksAndCountdown) {
  UserLoginModel m;
  m.Init();
  m.phone = "1380013800";
  EXPECT_FALSE(m.GetCode());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("手机号码输入异常！")});
  m.phone = "13912345678";
  ASSERT_TRUE(m.GetCode());
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line("GET", "users/sendSMSCodeRegister", "phone=13912345678")}));
  EXPECT_FALSE(m.codeButtonVisible);
  EXPECT_TRUE(m.countdownVisible);
  EXPECT_EQ(m.countdownText, QStringLiteral("倒计时(120)"));
  // The count starts at 120, so 118 ticks leave 2. The next tick leaves 1 and still returns true;
  // the 120th ends the countdown, returns false and brings the button back.
  for (int i = 0; i < 118; ++i) ASSERT_TRUE(m.Tick());
  EXPECT_EQ(m.countdownText, QStringLiteral("倒计时(2)"));
  EXPECT_TRUE(m.Tick());
  EXPECT_FALSE(m.Tick());
  EXPECT_TRUE(m.codeButtonVisible);
  EXPECT_FALSE(m.countdownVisible);
  // A registered phone is refused by the server.
  m.phone = "13800138000";
  EXPECT_FALSE(m.GetCode());
  EXPECT_EQ(rec_->last().text, QStringLiteral("获取验证码失败,请重试！该手机号已注册 (phone number registered already)"));
}

// Follows a new user through both dialogs. The phone number is sent as the user name as well, and
// AfterAccountDialog carries it into the login dialog, where the password must still be typed.
TEST_F(Account, RegistrationThenLoginWithTheNewUser) {
  UserLoginModel r;
  r.Init();
  r.phone = "13912345678";
  ASSERT_TRUE(r.GetCode());
  r.code = "1234";
  r.password = r.password2 = "secret1";
  ASSERT_TRUE(r.Submit());
  EXPECT_TRUE(r.done);
  EXPECT_EQ(rec_->last().text, QStringLiteral("用户注册成功！"));
  EXPECT_EQ(Lines().back(), Line("GET", "users/registerUser",
                                 "name=13912345678&password=secret1&phone=13912345678&verificationCode=1234"));
  UserSetModel m = Opened();
  m.AfterAccountDialog(r.phone);
  EXPECT_EQ(m.nameEdit, "13912345678");
  EXPECT_TRUE(m.passwordEdit.isEmpty());
  m.passwordEdit = "secret1";
  ASSERT_EQ(m.Login(), UserSetModel::LoginOutcome::LoggedIn);
  EXPECT_EQ(g_UserRole.load(), 0);
}

TEST_F(Account, ResetWithAWrongCodeThenTheRightOne) {
  UserLoginModel r;
  r.Init();
  // Init leaves the model in registration mode, so the switch to reset comes after it. It selects
  // other requests, and the code request then carries the number as name instead of phone.
  r.registerMode = false;
  r.phone = "13800138000";
  ASSERT_TRUE(r.GetCode());
  EXPECT_EQ(Lines().back(), Line("GET", "users/sendSMSCodeRecall", "name=13800138000"));
  r.code = "9999";
  r.password = r.password2 = "newpass";
  // The code has the right length, so the refusal comes from the server. It does not use up the
  // code: the second Submit succeeds without a new GetCode.
  EXPECT_FALSE(r.Submit());
  EXPECT_EQ(rec_->last().text, QStringLiteral("密码重置失败！验证码错误 (wrong verification code)"));
  r.code = "1234";
  ASSERT_TRUE(r.Submit());
  EXPECT_EQ(rec_->last().text, QStringLiteral("密码重置成功！"));
  EXPECT_EQ(Lines().back(), Line("GET", "users/resetPassword",
                                 "name=13800138000&password=newpass&phone=13800138000&verificationCode=1234"));
  EXPECT_EQ(server_->store().FindUser("13800138000")->password, "newpass");
}

// The first pair is both different and too short, and the difference is reported first; once
// equal, five characters fail the length check.
TEST_F(Account, PasswordChangeSendsTheRoleText) {
  UserModPsdModel m;
  m.password = "abcde";
  m.password2 = "abcdf";
  EXPECT_FALSE(m.Submit());
  m.password2 = "abcde";
  EXPECT_FALSE(m.Submit());
  EXPECT_EQ(Texts(), (QStringList{QStringLiteral("两次密码输入不一致！"), QStringLiteral("密码输入异常！")}));
  EXPECT_TRUE(Lines().empty());
  g_LanguageType = 1;
  EXPECT_FALSE(m.Submit());
  EXPECT_EQ(rec_->last().text, PasswordLengthEn());
  // Nobody logged in: "USER" with an empty name, refused by the server.
  m.password = m.password2 = "abcdef";
  EXPECT_FALSE(m.Submit());
  EXPECT_EQ(Lines().back(), Line("GET", "users/modifyuser", "name=&password=abcdef&role=USER&phone="));
  // A logged-in engineer.
  server_->store().AddUser({"eng", "oldpass", "13900000003", "ENGINEER"});
  // The login is set directly in the globals, without a request, so g_UserPassword stays empty and
  // the last check can show that Submit does not write it.
  g_LoggedIn = 1;
  g_UserName.set("eng");
  g_UserRole = 1;
  ASSERT_TRUE(m.Submit());
  // The phone field repeats the login name "eng", not the number 13900000003 stored with the user.
  EXPECT_EQ(Lines().back(), Line("GET", "users/modifyuser", "name=eng&password=abcdef&role=ENGINEER&phone=eng"));
  EXPECT_EQ(rec_->last().text, "Change password successfully!");
  EXPECT_EQ(g_UserPassword.get(), "");  // the login's password is not touched
}

}  // namespace
