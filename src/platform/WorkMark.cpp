#include "platform/WorkMark.h"

#include <mutex>
#include <utility>

namespace platform {

namespace {

thread_local std::shared_ptr<WorkMark> t_mark;

std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}

std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

std::shared_ptr<WorkMark> CurrentWorkMark() { return t_mark; }

bool CurrentWorkAbandoned() { return t_mark && t_mark->abandoned.load(); }

void RunMarked(const std::shared_ptr<WorkMark>& mark, const std::function<void()>& job) {
  std::shared_ptr<WorkMark> before = std::exchange(t_mark, mark);
  struct Restore {
    std::shared_ptr<WorkMark>& slot;
    std::shared_ptr<WorkMark> before;
    ~Restore() { slot = std::move(before); }
  } restore{t_mark, std::move(before)};
  job();
}

void AbandonWork(const std::shared_ptr<WorkMark>& mark) {
  if (!mark || mark->abandoned.exchange(true)) return;
  std::function<void()> hook;
  {
    std::lock_guard lock(HookMutex());
    hook = Hook();
  }
  if (hook) hook();
}

void SetWorkAbandonedHook(std::function<void()> hook) {
  std::lock_guard lock(HookMutex());
  Hook() = std::move(hook);
}

}  // namespace platform
