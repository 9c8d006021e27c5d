/*
 * Backs the password dialog: InitDialog fills in the factory password, and SendPassword checks the
 * text, sends it over the link and says the result. Without a connection nothing is sent.
 */
#include "dtutool/core/DtuIdModel.h"

#include "dtutool/core/DtuGlobals.h"
#include "dtutool/core/DtuMessages.h"

#include <algorithm>

namespace dtu {

CDtuIdModel::CDtuIdModel(CDtuLink& link) : link_(link) {}

void CDtuIdModel::InitDialog() {
  busy = 0;
  password = DtuFactoryOperationPassword();
}

void CDtuIdModel::SendPassword() {
  if (busy) return;
  // Limiting the text to ASCII makes toLatin1 below give exactly one byte per character, so the
  // length checked here is the length sent.
  const bool ascii = std::all_of(password.begin(), password.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (password.size() != static_cast<qsizetype>(kPasswordLength) || !ascii) {
    text::Say(text::PasswordMalformed());
    return;
  }
  busy = 1;
  if (!g_DtuConnected) {
    text::Say(text::NotConnected());
  } else {
    const QByteArray bytes = password.toLatin1();
    const Reply reply = DtuSendCommand(link_, kCmdSetPassword, static_cast<int>(kPasswordLength),
                                       reinterpret_cast<const uint8_t*>(bytes.constData()));
    text::Say(reply.code == kOk ? text::PasswordOk() : text::CommError());
  }
  // Cleared only after the result was said, so a call made meanwhile returns at once.
  busy = 0;
}

}  // namespace dtu
