#pragma once
// The tests write the program's Chinese texts as they stand, in UTF-8
// literals; U makes one a QString.
#include <QString>

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }
