// Login, registration, password reset and change over plain HTTP.

#include "CloudSimFixture.h"
#include "support/TempDir.h"

#include <regex>

using namespace cloudsimtest;
using cloudsim::kDemoPassword;
using cloudsim::kDemoUser;

namespace {
// Both values go through Enc because a bare '&' or '#' in a password would end the field or the
// query early.
std::string Login(const std::string& name, const std::string& passwd) {
  return "users/login?name=" + Enc(name) + "&passwd=" + Enc(passwd);
}
}  // namespace

// A refusal is an ordinary answer with HTTP status 200, "result" false and a message that is not
// empty; only a successful login carries "role".
TEST_F(CloudSimTest, LoginAnswersTheRoleOrARefusal) {
  struct Case {
    std::string query;
    bool result;
    const char* role;  // nullptr: no "role" expected
  };
  const Case cases[] = {
      {Login(kDemoUser, kDemoPassword), true, "ADMIN"},
      {Login(kDemoUser, "wrong-password"), false, nullptr},
      {Login(kDemoUser, ""), false, nullptr},
      {Login("nobody", kDemoPassword), false, nullptr},
      {Login("", ""), false, nullptr},
      {"users/login?name=" + Enc(kDemoUser), false, nullptr},            // no passwd field
      {"users/login?passwd=" + Enc(kDemoPassword), false, nullptr},      // no name field
      {"users/login?name=" + Enc(kDemoUser) + "&passwd=VELMORA", false, nullptr},  // case matters
  };
  for (const Case& c : cases) {
    const JsonAnswer a = Get(c.query);
    ASSERT_TRUE(a.parsed) << c.query << " -> " << a.body;
    EXPECT_EQ(a.status, 200);
    // The type is checked before the value because asBool() also converts null: an absent "result"
    // would otherwise pass as a refusal.
    ASSERT_TRUE(a.json["result"].isBool()) << c.query;
    EXPECT_EQ(a.json["result"].asBool(), c.result) << c.query;
    EXPECT_TRUE(a.json["msg"].isString()) << c.query;
    if (c.role) {
      EXPECT_EQ(a.json["role"].asString(), c.role);
    } else {
      // Asks for the key itself, since reading an absent member gives null, which asString() turns
      // into an empty text.
      EXPECT_FALSE(a.json.isMember("role")) << c.query;
      EXPECT_FALSE(a.json["msg"].asString().empty()) << c.query;
    }
  }
  EXPECT_NE(Get("users/login?name=" + Enc(kDemoUser)).json["msg"].asString().find("passwd"),
            std::string::npos) << "a missing field is named";
}

// The steps build on each other within one server: no code requested, code requested, refused
// tries, success, then the state after success. The code is "1234" throughout because SetUp fixes
// it.
TEST_F(CloudSimTest, RegistrationNeedsTheSmsCodeAndCreatesAUser) {
  const std::string phone = "13912345678";
  // The phone number serves as the user name too, so the logins below use it as the name.
  auto reg = [&](const std::string& password, const std::string& code) {
    return Get("users/registerUser?name=" + phone + "&password=" + Enc(password) + "&phone=" + phone +
               "&verificationCode=" + code);
  };
  // No code asked for yet.
  EXPECT_FALSE(reg("secret1", "1234").json["result"].asBool());
  EXPECT_TRUE(Get("users/sendSMSCodeRegister?phone=" + phone).json["result"].asBool());
  // This and the next two refusals must leave the code valid, because the successful registration
  // further down uses the same "1234" without asking for a new one.
  EXPECT_FALSE(reg("secret1", "9999").json["result"].asBool()) << "wrong code";
  EXPECT_FALSE(reg("short", "1234").json["result"].asBool()) << "password of 5 characters";
  EXPECT_FALSE(reg(std::string(21, 'x'), "1234").json["result"].asBool()) << "password of 21 characters";
  EXPECT_FALSE(Get(Login(phone, "secret1")).json["result"].asBool()) << "refused registrations created nothing";

  // The password mixes Chinese and ASCII characters: 8 characters but 12 bytes in UTF-8. It must
  // come through percent-encoding unchanged for the login after it to succeed.
  const JsonAnswer ok = reg("密码secret", "1234");
  ASSERT_TRUE(ok.json["result"].asBool()) << ok.body;
  const JsonAnswer login = Get(Login(phone, "密码secret"));
  EXPECT_TRUE(login.json["result"].asBool());
  EXPECT_EQ(login.json["role"].asString(), "USER");

  // The code is used up, and the phone is taken.
  EXPECT_FALSE(reg("another1", "1234").json["result"].asBool());
  // Once registered, a number gets no further registration code, and neither does the demo user,
  // who exists from the start.
  EXPECT_FALSE(Get("users/sendSMSCodeRegister?phone=" + phone).json["result"].asBool());
  EXPECT_FALSE(Get("users/sendSMSCodeRegister?phone=" + std::string(kDemoUser)).json["result"].asBool());
  // Ten digits, twelve digits, eleven characters with a letter at the end, and an empty number;
  // the accepted ones have eleven digits.
  for (const char* badPhone : {"1391234567", "139123456789", "1391234567a", ""})
    EXPECT_FALSE(Get(std::string("users/sendSMSCodeRegister?phone=") + badPhone).json["result"].asBool()) << badPhone;
}

TEST_F(CloudSimTest, RandomSmsCodesAreFourDigitsAndLoggedNotSent) {
  testsupport::TempDir dir;
  cloudsim::ServerOptions options;
  options.demo = true;  // no fixed code
  options.logPath = dir.file("requests.log");
  // Replaces the server that SetUp started, whose fixed code would hide the random one.
  StartServer(options);

  const std::string phone = "13700000001";
  ASSERT_TRUE(Get("users/sendSMSCodeRegister?phone=" + phone).json["result"].asBool());
  // The code is not part of what the test reads from the HTTP answer, so it is taken from the
  // store, which keeps it under the phone and the purpose "register".
  const auto code = server_->store().SmsCode(phone, "register");
  ASSERT_TRUE(code);
  EXPECT_TRUE(std::regex_match(*code, std::regex("[0-9]{4}"))) << *code;
  const JsonAnswer ok =
      Get("users/registerUser?name=" + phone + "&password=abcdef&phone=" + phone + "&verificationCode=" + *code);
  EXPECT_TRUE(ok.json["result"].asBool()) << ok.body;
  // The server is still running here, so the log line must already be in the file and not wait for
  // shutdown.
  const std::string log = testsupport::ReadFileBytes(dir.file("requests.log"));
  EXPECT_NE(log.find("# SMS code " + *code + " for " + phone), std::string::npos) << log;
}

// Runs through a reset and then a change on the demo user. Each login shows which password is in
// force at that point, so the order of the steps matters.
TEST_F(CloudSimTest, PasswordResetAndChange) {
  const std::string user = kDemoUser;
  // The demo user's name is sent as the phone as well.
  auto reset = [&](const std::string& password, const std::string& code) {
    return Get("users/resetPassword?name=" + user + "&password=" + Enc(password) + "&phone=" + user +
               "&verificationCode=" + code);
  };
  EXPECT_FALSE(reset("newpass1", "1234").json["result"].asBool()) << "no code asked for";
  EXPECT_FALSE(Get("users/sendSMSCodeRecall?name=13999999999").json["result"].asBool()) << "unknown user";
  ASSERT_TRUE(Get("users/sendSMSCodeRecall?name=" + user).json["result"].asBool());
  // The wrong code must not use up the right one: the reset with "1234" below succeeds without a
  // second request for a code.
  EXPECT_FALSE(reset("newpass1", "4321").json["result"].asBool());
  EXPECT_TRUE(Get(Login(user, kDemoPassword)).json["result"].asBool()) << "a refused reset keeps the password";
  ASSERT_TRUE(reset("newpass1", "1234").json["result"].asBool());
  // After the reset only the new password may work, so both are tried.
  EXPECT_FALSE(Get(Login(user, kDemoPassword)).json["result"].asBool());
  EXPECT_TRUE(Get(Login(user, "newpass1")).json["result"].asBool());

  // Change: the role field does not change the role.
  auto modify = [&](const std::string& name, const std::string& password, const std::string& role) {
    return Get("users/modifyuser?name=" + Enc(name) + "&password=" + Enc(password) + "&role=" + role + "&phone=" +
               Enc(name));
  };
  EXPECT_FALSE(modify(user, "12345", "ADMIN").json["result"].asBool());
  // The password has six characters, one more than the refused "12345" above, so the unknown user
  // is what this refusal is about.
  EXPECT_FALSE(modify("13999999999", "123456", "ADMIN").json["result"].asBool());
  // The '#', the space and the '&' each have a meaning in a URL, so the login that follows also
  // shows that they were stored as sent.
  ASSERT_TRUE(modify(user, "changed#1 &x", "USER").json["result"].asBool());
  const JsonAnswer login = Get(Login(user, "changed#1 &x"));
  EXPECT_TRUE(login.json["result"].asBool());
  EXPECT_EQ(login.json["role"].asString(), "ADMIN");
}
