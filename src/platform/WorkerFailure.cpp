#include "platform/WorkerFailure.h"

#include "platform/WorkerRunner.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

std::atomic<bool> g_failed{false};
std::mutex g_handlerMutex;
std::function<void()>& Handler() {
  static std::function<void()> handler;
  return handler;
}

std::string Describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception of an unknown type";
  }
}

}  // namespace

void RunCatching(const char* where, const std::function<void()>& work) {
  try {
    work();
    return;
  } catch (...) {
    const std::string what = Describe(std::current_exception());
    std::fprintf(stderr, "velmora: %s ended with an exception (%s); the program leaves and ends\n",
                 where ? where : "a worker", what.c_str());
    std::fflush(stderr);
  }
  g_failed = true;
  std::function<void()> handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = Handler();
  }
  if (!handler) std::_Exit(EXIT_FAILURE);
  PostToUiThread(std::move(handler));
}

std::function<void()> OnWorkerFailure(std::function<void()> handler) {
  std::lock_guard lock(g_handlerMutex);
  return std::exchange(Handler(), std::move(handler));
}

bool WorkerFailed() { return g_failed.load(); }

}  // namespace platform
