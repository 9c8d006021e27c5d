#pragma once
// The tool's messages in both languages. Each is shown through the message
// service in the tool's language (g_ToolLanguage).

#include "platform/MessageService.h"

#include <QString>

namespace dtu::text {

// Link errors (caption "错误" / "Remind").
msg::Bilingual PortMissing();
msg::Bilingual PortBusy();
msg::Bilingual PortInitFailed();
msg::Bilingual Timeout();

// Dialog messages (caption "提示" / "Remind").
msg::Bilingual NotConnected();
msg::Bilingual CommError();
msg::Bilingual ReadOk();
msg::Bilingual WriteOk();
msg::Bilingual RebootOk();
msg::Bilingual WifiTooLong();
msg::Bilingual PasswordMalformed();
msg::Bilingual PasswordOk();
msg::Bilingual NoSerialPort();
msg::Bilingual PortOperationFailed();
msg::Bilingual Connected();
msg::Bilingual ManualMissing(const QString& path);
msg::Bilingual ManualNotOpened(const QString& path);
// The port the tool was started with (--port) is no device of the machine.
msg::Bilingual StartedPortMissing(const QString& port);

// Shows `b` in the tool's language.
int Say(const msg::Bilingual& b);

// The text of the tool's language: `zh` for 0, `en` otherwise.
QString Tr(const QString& zh, const QString& en);

}  // namespace dtu::text
