#pragma once
// The background colours the parameter lists give a row, as the test probe
// reports them: a downloaded or changed value, a plain row, a failed read.
#include <QString>

namespace e2e {

inline const QString kGreen = QStringLiteral("#2df9a5");
inline const QString kWhite = QStringLiteral("#ffffff");
inline const QString kYellow = QStringLiteral("#ffff00");

}  // namespace e2e
