/*
 * Shows the error message for a failed read of the function code table, in the language set by
 * g_LanguageType.
 */
#include "params/list/TableRead.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"

namespace params::list {

void SayTableReadFailed() {
  msg::Bilingual b = msg::MakeBilingual(QString::fromUtf8("读取功能码信息失败!"),
                                        QStringLiteral("Read function code information failed!"), "提示");
  b.zhFlags = msg::kIconError;
  msg::Say(g_LanguageType.load(), b);
}

}  // namespace params::list
