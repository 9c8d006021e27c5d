/*
 * Collects the run-time facts that can block a list transfer and reports the first lock that
 * holds.
 */
#include "params/list/model/ListLocks.h"

#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"

namespace params::list {

ListFacts CurrentListFacts(bool comparing) {
  ListFacts f;
  f.flags = runtime::TakeInterlocks();
  f.downloading = g_ParamDownloadMode.load() != 0;
  f.comparing = comparing;
  return f;
}

// When several locks hold, the caller's order decides which message appears; the others stay
// unreported.
std::optional<ListLock> CheckLocks(std::span<const ListLock> order, const ListFacts& facts) {
  const std::optional<ListLock> held = runtime::FirstHeld(order, facts);
  if (held) {
    const runtime::LockText t = runtime::TextOfLock(*held);
    msg::Say(g_LanguageType.load(), QString::fromUtf8(t.zh), QString::fromUtf8(t.en));
  }
  return held;
}

}  // namespace params::list
