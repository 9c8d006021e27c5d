#pragma once
// Bilingual messages of the PLC monitor's core.

#include "platform/MessageService.h"

namespace monitor {

inline msg::Bilingual PlcText(const QString& zh, const QString& en, const char* zhCaption = "提示",
                              uint32_t flags = msg::kDefaultFlags) {
  return msg::MakeBilingual(zh, en, zhCaption, flags);
}

}  // namespace monitor
