#pragma once
// Shows messages of the message service as QMessageBox windows. A message
// that arrives on another thread is handed to the UI thread, which shows it
// while the caller waits for the answer.

#include "platform/MessageService.h"

namespace msg {

class QtMessagePresenter : public IMessagePresenter {
 public:
  int Present(const Message& m) override;
};

// The buttons and icon of a message box for the given style bits (used by
// the presenter; exposed for tests).
struct BoxStyle {
  int buttons = 0;  // QMessageBox::StandardButtons
  int icon = 0;     // QMessageBox::Icon
  int defaultButton = 0;
};
BoxStyle StyleOf(uint32_t flags);
// The answer code for a pressed standard button.
int AnswerOf(int standardButton);
// The caption of a standard button in a language (0 Chinese, 1 English);
// empty for a button a box never shows.
QString ButtonText(int standardButton, uint8_t language);

}  // namespace msg
