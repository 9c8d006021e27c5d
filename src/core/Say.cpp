/*
 * Adds the current language to each message: g_LanguageType is read at every call, so a language
 * change takes effect with the next message.
 */
#include "core/Say.h"

#include "core/AppGlobals.h"

namespace msg {

int Say(const Bilingual& b) { return Say(g_LanguageType.load(), b); }

int Say(const QString& zh, const QString& en) { return Say(g_LanguageType.load(), zh, en); }

int Say(const char* zh, const char* en) { return Say(QString::fromUtf8(zh), QString::fromUtf8(en)); }

int Say(const commtext::Text& text) { return Say(text.zh, text.en); }

bool English() { return g_LanguageType.load() == 1; }

}  // namespace msg
