/*
 * Reports a failed parameter-table read to the user, building the message in Chinese and English
 * together.
 */
#include "params/list/model/TableRead.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "platform/MessageService.h"

namespace params::list {

void SayTableReadFailed() {
  msg::Bilingual b = msg::MakeBilingual(commtext::kCodeTableUnread.Zh(),
                                        commtext::kCodeTableUnread.En(), "提示");
  b.zhFlags = msg::kIconError;
  // The language is loaded at each call, so the message follows a switch made while the program
  // runs.
  msg::Say(g_LanguageType.load(), b);
}

}  // namespace params::list
