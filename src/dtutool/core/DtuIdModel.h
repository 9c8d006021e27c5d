#pragma once
// The operation password dialog without its widgets: the password text, the
// edit-filter flags it sets while open, and the set-password request.

#include "dtutool/core/DtuFactoryPassword.h"
#include "dtutool/core/DtuLink.h"

#include <QString>

namespace dtu {

class CDtuIdModel {
 public:
  explicit CDtuIdModel(CDtuLink& link = g_DtuLink);

  // Opening: the edit filter on (digits and capitals), busy 0, the password
  // text the factory default.
  void InitDialog();
  // The password edit took or lost the focus: digits only while focused.
  void OnPasswordFocus(bool focused);
  // Closing or destroying the dialog: both filter flags off.
  void OnClose();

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
