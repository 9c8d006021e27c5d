#pragma once
// The operation password dialog without its widgets: the password text, its
// edit, and the set-password request.

#include "controls/input/InputFilter.h"
#include "dtutool/core/DtuFactoryPassword.h"
#include "dtutool/core/DtuLink.h"

#include <QString>

namespace dtu {

class CDtuIdModel {
 public:
  explicit CDtuIdModel(CDtuLink& link = g_DtuLink);

  // The password edit: six digits; a paste keeps its digits.
  static constexpr kit::EditField kPasswordField{1029, kit::WithShortcuts(kit::Chars::Digits),
                                                 static_cast<int>(kPasswordLength)};

  // Opening: busy 0, the password text the factory default.
  void InitDialog();

  // Set-password button: the text must be six ASCII characters (the edit
  // lets only digits through); otherwise the malformed-password message and
  // nothing is sent.
  void SendPassword();

  QString password;
  int busy = 0;

 private:
  CDtuLink& link_;
};

}  // namespace dtu
