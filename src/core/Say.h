#pragma once
// Messages in the program's language (g_LanguageType): the message
// service's Say with the language every model shows its messages in.

#include "comm/core/CommTexts.h"
#include "platform/MessageService.h"

namespace msg {

int Say(const Bilingual& b);
int Say(const QString& zh, const QString& en);
// UTF-8 texts, as the models write them.
int Say(const char* zh, const char* en);
// A text of the message catalogue.
int Say(const commtext::Text& text);

// Whether the program shows English (language 1).
bool English();

}  // namespace msg
