#pragma once
// Bilingual messages of the oscilloscope's core: the full sample store and
// the waveform file's refusals.

#include "platform/MessageService.h"

namespace scope {

inline msg::Bilingual ScopeText(const char* zh, const char* en, const char* zhCaption = "提示") {
  msg::Bilingual b;
  b.zh = QString::fromUtf8(zh);
  b.en = QString::fromUtf8(en);
  b.zhCaption = QString::fromUtf8(zhCaption);
  return b;
}

inline msg::Bilingual StoreFullText() {
  return ScopeText("示波器存储已满（1000000点），采样已停止！",
                   "The oscilloscope memory is full (1000000 samples), sampling has stopped!");
}

}  // namespace scope
