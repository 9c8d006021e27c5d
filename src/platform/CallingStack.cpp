#include "platform/CallingStack.h"

#include "platform/FrameNames.h"
#include "platform/WorkerFailure.h"

#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <deque>
#include <execinfo.h>
#include <mutex>
#include <utility>

// Every sanitizer runtime (the address and the thread checker's alike)
// carries the symbolizer that names a frame's function, file and line.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORA_HAS_SANITIZER_SYMBOLIZER 1
#endif
#endif
#if !defined(VELMORA_HAS_SANITIZER_SYMBOLIZER) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
#define VELMORA_HAS_SANITIZER_SYMBOLIZER 1
#endif
#ifdef VELMORA_HAS_SANITIZER_SYMBOLIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {

namespace {

#ifdef VELMORA_HAS_SANITIZER_SYMBOLIZER
// The sanitizer's symbolizer's name of a frame, "function  file:line", or
// empty where it knows none.
std::string SanitizerFrameText(void* pc) {
  // A return address points past the call; one byte back is the call.
  void* const call = static_cast<char*>(pc) - 1;
  char function[512] = {};
  char where[512] = {};
  __sanitizer_symbolize_pc(call, "%f", function, sizeof function);
  __sanitizer_symbolize_pc(call, "%L", where, sizeof where);
  if (function[0] != '\0' && std::strcmp(function, "<null>") != 0) return std::string(function) + "  " + where;
  return {};
}
#endif

// The stacks waiting for a pool thread to name them, handed over under the
// mutex only: the work given to the pool carries nothing. Never destroyed:
// a pool thread may still take one while the program ends.
struct AsideJob {
  RawStack stack;
  std::function<void(const std::string&)> named;
};
struct AsideQueue {
  std::mutex mutex;
  std::deque<AsideJob> jobs;
};
AsideQueue& Aside() {
  static auto* queue = new AsideQueue;
  return *queue;
}

void NameOneAside() {
  AsideQueue& q = Aside();
  AsideJob job;
  {
    std::lock_guard lock(q.mutex);
    if (q.jobs.empty()) return;
    job = std::move(q.jobs.front());
    q.jobs.pop_front();
  }
  const std::string names = NameStack(job.stack);
  if (job.named) job.named(names);
}

}  // namespace

void NameStackAside(RawStack stack, std::function<void(const std::string& names)> named) {
  AsideQueue& q = Aside();
  {
    std::lock_guard lock(q.mutex);
    q.jobs.push_back({std::move(stack), std::move(named)});
  }
  // One pool job for each job queued: each takes the oldest one left.
  QThreadPool::globalInstance()->start([] { RunCatching("a pool thread naming a stack", [] { NameOneAside(); }); });
}

// Kept out of line, both: each is one frame of the stack it takes.
__attribute__((noinline)) RawStack CaptureStack(int skip) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  // Frame 0 is this function.
  const int first = std::min(1 + std::max(skip, 0), n);
  return RawStack(frames + first, frames + n);
}

__attribute__((noinline)) std::string CallingStack(int skip) { return NameStack(CaptureStack(skip + 1)); }

std::string NameStack(const RawStack& stack) {
  std::vector<std::vector<std::string>> named(stack.size());
  std::vector<void*> rest;  // the frames left to the symbol tables
  std::vector<std::size_t> restAt;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    std::string text;
#ifdef VELMORA_HAS_SANITIZER_SYMBOLIZER
    // The sanitizer's symbolizer where the build has one; the symbol
    // tables for what it does not know.
    text = SanitizerFrameText(stack[i]);
#endif
    if (text.empty()) {
      rest.push_back(stack[i]);
      restAt.push_back(i);
    } else {
      named[i].push_back(std::move(text));
    }
  }
  if (!rest.empty()) {
    std::vector<std::vector<std::string>> fromTables = NameFrames(rest.data(), static_cast<int>(rest.size()));
    for (std::size_t k = 0; k < rest.size(); ++k) named[restAt[k]] = std::move(fromTables[k]);
  }
  std::string out;
  for (const std::vector<std::string>& frame : named) {
    for (const std::string& function : frame) {
      out += "    ";
      out += function;
      out += '\n';
    }
  }
  return out;
}

}  // namespace platform
