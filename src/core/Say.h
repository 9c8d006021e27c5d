#pragma once
// Messages in the program's language (g_LanguageType): the message
// service's Say with the language every model shows its messages in.

#include "platform/MessageService.h"

namespace msg {

int Say(const Bilingual& b);
int Say(const QString& zh, const QString& en);
// UTF-8 texts, as the models write them.
int Say(const char* zh, const char* en);

// Whether the program shows English (language 1).
bool English();

}  // namespace msg
