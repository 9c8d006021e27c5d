#include "platform/EndAsked.h"

#include <atomic>

namespace platform {

namespace {

// Stored from a signal handler: it must not take a lock.
std::atomic<bool> g_endAsked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void NoteEndAsked() { g_endAsked.store(true); }

bool EndAsked() { return g_endAsked.load(); }

void ForgetEndAsked() { g_endAsked.store(false); }

}  // namespace platform
