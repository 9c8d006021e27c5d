#pragma once
// Bilingual messages of the PLC monitor's core.

#include "platform/MessageService.h"

namespace monitor {

inline msg::Bilingual PlcText(const QString& zh, const QString& en, const char* zhCaption = "提示",
                              uint32_t flags = msg::kDefaultFlags) {
  msg::Bilingual b;
  b.zh = zh;
  b.en = en;
  b.zhCaption = QString::fromUtf8(zhCaption);
  b.zhFlags = flags;
  b.enFlags = flags;
  return b;
}

}  // namespace monitor
