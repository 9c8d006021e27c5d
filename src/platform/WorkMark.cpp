/*
 * Ties a shared mark to the job a thread runs, so that another thread can abandon it. RunMarked
 * puts the mark in a thread-local slot, where the job's own calls look it up. AbandonWork sets the
 * flag and then runs the registered hooks, and AbandonWaitedWork does so for each mark a
 * WaitedWork has listed.
 */
#include "platform/WorkMark.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

namespace {

thread_local std::shared_ptr<WorkMark> t_mark;
thread_local bool t_inTick = false;

// Held while the hooks run, so that a hook's owner that removes it waits
// for its run (recursive: a hook may abandon work).
std::recursive_mutex& HookMutex() {
  static std::recursive_mutex m;
  return m;
}

// Each hook is held by a shared pointer, so a copy of the list keeps it callable even if it is
// removed while the copy is run.
struct Hooks {
  int nextId = 0;
  std::vector<std::pair<int, std::shared_ptr<std::function<void()>>>> list;
};

Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

std::mutex& WaitedMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::shared_ptr<WorkMark>>& Waited() {
  static std::vector<std::shared_ptr<WorkMark>> waited;
  return waited;
}

}  // namespace

std::shared_ptr<WorkMark> CurrentWorkMark() { return t_mark; }

bool CurrentWorkAbandoned() { return t_mark && t_mark->abandoned.load(); }

bool CurrentWorkCut() { return t_mark && t_mark->cut.load(); }

void NoteCurrentWorkCut() {
  if (t_mark) t_mark->cut = true;
}

bool InTick() { return t_inTick; }

// The former value is kept, so a nested scope's end leaves the thread still in its outer tick.
TickScope::TickScope() : before_(std::exchange(t_inTick, true)) {
  if (t_mark) t_mark->cut = false;
}

TickScope::~TickScope() { t_inTick = before_; }

bool RunPollTick(const std::function<void()>& tick) {
  const TickScope scope;
  try {
    tick();
  } catch (const WorkCut&) {
    return false;
  }
  // A tick may also swallow the cut and return normally; the mark still tells.
  return !CurrentWorkCut();
}

void RunMarked(const std::shared_ptr<WorkMark>& mark, const std::function<void()>& job) {
  std::shared_ptr<WorkMark> before = std::exchange(t_mark, mark);
  // Restores the outer mark even when the job throws, as with a WorkCut.
  struct Restore {
    std::shared_ptr<WorkMark>& slot;
    std::shared_ptr<WorkMark> before;
    ~Restore() { slot = std::move(before); }
  } restore{t_mark, std::move(before)};
  job();
}

void AbandonWork(const std::shared_ptr<WorkMark>& mark) {
  // The exchange lets only the first call for a mark run the hooks. The flag is set before they
  // run, so a read they wake finds it.
  if (!mark || mark->abandoned.exchange(true)) return;
  std::lock_guard lock(HookMutex());
  // A copy: a hook may add or remove hooks.
  const auto hooks = TheHooks().list;
  for (const auto& entry : hooks) (*entry.second)();
}

WorkAbandonedHook::WorkAbandonedHook(std::function<void()> hook) {
  std::lock_guard lock(HookMutex());
  id_ = ++TheHooks().nextId;
  TheHooks().list.emplace_back(id_, std::make_shared<std::function<void()>>(std::move(hook)));
}

WorkAbandonedHook::~WorkAbandonedHook() {
  std::lock_guard lock(HookMutex());
  std::erase_if(TheHooks().list, [this](const auto& entry) { return entry.first == id_; });
}

WaitedWork::WaitedWork(std::shared_ptr<WorkMark> mark) : mark_(std::move(mark)) {
  if (!mark_) return;
  std::lock_guard lock(WaitedMutex());
  Waited().push_back(mark_);
}

WaitedWork::~WaitedWork() {
  if (!mark_) return;
  std::lock_guard lock(WaitedMutex());
  auto& waited = Waited();
  // Erases one entry only: another WaitedWork on the same mark keeps its own.
  if (auto it = std::find(waited.begin(), waited.end(), mark_); it != waited.end()) waited.erase(it);
}

void AbandonWaitedWork() {
  std::vector<std::shared_ptr<WorkMark>> marks;
  {
    // Copied and unlocked before the hooks run, since a hook that made or ended a WaitedWork would
    // lock this non-recursive mutex again.
    std::lock_guard lock(WaitedMutex());
    marks = Waited();
  }
  for (const auto& mark : marks) AbandonWork(mark);
}

}  // namespace platform
