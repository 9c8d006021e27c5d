#pragma once
// The DTU's factory-default operation password, which the password dialog
// offers when it opens.

#include <QString>

namespace dtu {

// The DTU's factory-default operation password: "123456" unless config.ini
// beside the executable names another six digits in section "Drive", key
// "DtuFactoryPassword". `iniPath` empty means that file.
QString DtuFactoryOperationPassword(const QString& iniPath = QString());
inline constexpr const char* kDefaultFactoryPassword = "123456";

}  // namespace dtu
