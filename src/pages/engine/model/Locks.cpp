/*
 * Connects the pages to the program's lock table, while letting callers substitute their own
 * wording. CheckLocks finds the first held lock, picks its text and shows it before returning that
 * lock.
 */
#include "pages/engine/model/Locks.h"

#include "core/AppGlobals.h"
#include "platform/MessageService.h"

namespace pages {

LockFacts CurrentLockFacts() { return runtime::TakeInterlocks(); }

bool LockHolds(Lock lock, const LockFacts& f) { return runtime::IsLocked(lock, runtime::LockInput{f}); }

Text2 LockMessage(Lock lock) {
  const runtime::LockText t = runtime::TextOfLock(lock);
  return {t.zh, t.en};
}

Text2 LockMessage(Lock lock, std::span<const LockText> pageTexts) {
  for (const LockText& t : pageTexts) {
    if (t.lock == lock) return t.text;
  }
  return LockMessage(lock);
}

std::optional<Lock> CheckLocks(std::span<const Lock> family, const LockFacts& facts,
                               std::span<const LockText> pageTexts) {
  return CheckLocks(family, facts, {pageTexts});
}

std::optional<Lock> CheckLocks(std::span<const Lock> family, const LockFacts& facts,
                               std::initializer_list<std::span<const LockText>> textsInOrder) {
  const std::optional<Lock> held = runtime::FirstHeld(family, runtime::LockInput{facts});
  if (!held) return held;
  Text2 t = LockMessage(*held);
  bool own = false;
  // The first match in list order wins and `own` bars later ones: given step texts before page
  // texts, both with one for Fault, the step's is shown.
  for (std::span<const LockText> texts : textsInOrder) {
    for (const LockText& lt : texts) {
      if (!own && lt.lock == *held) {
        t = lt.text;
        own = true;
      }
    }
  }
  // A text may lack a language, and its null pointer is then passed on as an empty string.
  msg::Say(g_LanguageType.load(), QString::fromUtf8(t.zh ? t.zh : ""), QString::fromUtf8(t.en ? t.en : ""));
  return held;
}

}  // namespace pages
