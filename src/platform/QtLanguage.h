#pragma once
// Qt's own texts (message-box buttons, the file and print dialogs) in the
// program's language, from the translations Qt ships (Debian's
// qt6-translations-l10n): Chinese for language 0, Qt's own English for 1.

#include <QString>

#include <cstdint>

namespace platform {

// Puts Qt's texts into `language` (0 Chinese, 1 English) for every text Qt
// shows from now on, replacing the language set before, and makes the
// language's locale (China's, the United States') the default one (dates,
// sizes and file types in Qt's dialogs); any other value changes nothing. False when Chinese is asked for and Qt's translation is
// not found (Qt then speaks English) or no application object exists.
bool FollowQtLanguage(uint8_t language);

// The language Qt's texts are in now: 0 Chinese, 1 English.
uint8_t QtLanguage();

// One of Qt's texts in a language, e.g. ("QPlatformTheme", "&Yes") in
// Chinese is "是(&Y)"; the source text for English or where the
// translation lacks it.
QString QtText(uint8_t language, const char* context, const char* source);

}  // namespace platform
