#pragma once
// Bilingual messages of the oscilloscope's core: the full sample store and
// the waveform file's refusals.

#include "comm/core/CommTexts.h"
#include "platform/MessageService.h"

namespace scope {

inline msg::Bilingual ScopeText(const char* zh, const char* en, const char* zhCaption = "提示") {
  return msg::MakeBilingual(QString::fromUtf8(zh), QString::fromUtf8(en), zhCaption);
}
inline msg::Bilingual ScopeText(commtext::Text text) { return ScopeText(text.zh, text.en); }

inline msg::Bilingual StoreFullText() {
  return ScopeText("示波器存储已满（1000000点），采样已停止！",
                   "The oscilloscope memory is full (1000000 samples), sampling has stopped!");
}

}  // namespace scope
