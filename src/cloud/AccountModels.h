#pragma once
// Behaviour of the account dialogs, free of widgets: the user dialog with the
// cloud login, logout, remembered password and automatic login
// (CUserSetDlg), registration and password reset (CUserLoginDlg), and the
// cloud password change (CUserModPsdDlg). The views show the state kept here
// and forward their events; every message goes through the message service.

#include "cloud/CloudTransport.h"
#include "controls/input/InputFilter.h"
#include "nobra/Records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One element of the user dialog's copy of the user table.
struct _Struct_USERARRAY {
  QString name;
  QString password;
  uint8_t role = 0;
};

namespace cloud {

// Byte limits of the remembered login in a USER record (code page 936,
// without the terminator).
inline constexpr int kUserNameBytes = 99;
inline constexpr int kUserPasswordBytes = 39;

// The role number of a login answer's "role": "USER" 0, "ENGINEER" 1,
// "ADMIN" 2, any other text 0 (exact, case-sensitive).
uint8_t RoleFromText(const QString& role);
// The role text of the password change: 1 "ENGINEER", 2 "ADMIN", else "USER".
QString RoleText(uint8_t role);

// Whether a name and a password fit a USER record (code page 936 forms of at
// most kUserNameBytes and kUserPasswordBytes bytes, every character encodable).
bool FitsUserRecord(const QString& name, const QString& password);

class UserSetModel {
 public:
  explicit UserSetModel(IRequestRunner& runner = DirectRunner());

  // The edits: every character, the clipboard keys too.
  static constexpr kit::EditField kNameField{1772, kit::AnyText()};
  static constexpr kit::EditField kPasswordField{1773, kit::AnyText()};
  static constexpr kit::EditField kLocalPasswordFields[] = {
      {1774, kit::AnyText()}, {1775, kit::AnyText()}, {1777, kit::AnyText()}};

  // Texts of the controls (exchanged with the view).
  QString nameEdit;      // 1772
  QString passwordEdit;  // 1773 (masked)
  QString oldPassword, newPassword, newPassword2;  // 1774, 1775, 1777 (hidden)
  // Shown state.
  QString userLabel;         // 1779
  QString roleLabel;         // 1780
  bool resetVisible = true;  // 2496 (shown while logged out)
  bool modifyVisible = false;  // 2541 (shown while logged in)
  QStringList roleNames;     // "PSET" rows 15-17
  bool tableRead = false;    // the user table was read at initialisation

  std::vector<USER> userTable;                // the table as read (and changed)
  std::vector<_Struct_USERARRAY> userArray;   // its copy, one element per record

  // The dialog's initialisation after its texts were read (`texts`: the
  // "PSET" rows). Reads the user table and "KeepPWD", fills the edits and the
  // labels. True when the automatic login is to run (`autoLogin` and the
  // table was read).
  bool Init(const QStringList& texts, bool autoLogin);

  enum class LoginOutcome {
    NotLoggedIn,  // refused locally or by the server, or the request failed
    LoggedIn,     // logged in: the DTU list opens next
    SaveFailed,   // logged in, but the remembered login could not be saved: the action ends there
  };
  LoginOutcome Login();      // the login button
  LoginOutcome AutoLogin();  // the automatic login: no message of its own
  void Logout();
  void SetKeepPassword(bool on);
  // The registration or reset dialog reported success for this phone.
  void AfterAccountDialog(const QString& phone);
  // The hidden local password change.
  void ChangeLocalPassword();
  // The dialog is being destroyed: "KeepPWD" and "LogOn" written, the
  // remembered password dropped when it is not kept.
  void Destroy();

 private:
  LoginOutcome DoLogin(bool automatic);
  bool Save();  // SaveFullUser; its failure message
  void ShowLoggedOut();

  IRequestRunner& runner_;
};

// Registration (registerMode) or password reset of a cloud user.
class UserLoginModel {
 public:
  explicit UserLoginModel(IRequestRunner& runner = DirectRunner());

  // The edits: phone and code take digits only, the passwords every
  // character.
  static constexpr kit::EditField kPhoneField{2535, kit::Only(kit::Chars::Digits), 11};
  static constexpr kit::EditField kCodeField{2536, kit::Only(kit::Chars::Digits), 4};
  static constexpr kit::EditField kPasswordField{2537, kit::AnyText(), 20};
  static constexpr kit::EditField kPassword2Field{2538, kit::AnyText(), 20};

  bool registerMode = true;  // m_bRegister
  bool done = false;         // m_bDone
  int countdown = 120;       // m_nCountdown
  QString countdownText;     // m_strCountdown
  bool codeButtonVisible = true;    // 2540
  bool countdownVisible = false;    // 1119
  QString phone, code, password, password2;  // 2535-2538

  void Init();  // m_bDone 0, code button shown
  // The code button: true when the countdown (timer 9, 1000 ms) starts.
  bool GetCode();
  // One countdown tick: false when it reached 0 (the timer ends).
  bool Tick();
  // The submit button: true when the dialog closes itself.
  bool Submit();

 private:
  IRequestRunner& runner_;
};

// Change of the logged-in user's cloud password.
class UserModPsdModel {
 public:
  explicit UserModPsdModel(IRequestRunner& runner = DirectRunner());

  QString password, password2;  // 2544, 2545
  static constexpr kit::EditField kPasswordField{2544, kit::AnyText(), 20};
  static constexpr kit::EditField kPassword2Field{2545, kit::AnyText(), 20};

  bool Submit();  // true when the dialog closes itself

 private:
  IRequestRunner& runner_;
};

// The password-length message of the two password dialogs.
QString PasswordLengthZh();  // "密码输入异常！"
QString PasswordLengthEn();

}  // namespace cloud
