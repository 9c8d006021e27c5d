#include "platform/UiExchangeCheck.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <mutex>
#include <string_view>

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

std::atomic<UiExchangeReporter> g_reporter{nullptr};
std::atomic<UiExchangeExempt> g_exempt{nullptr};
thread_local int t_directDepth = 0;

// One frame as "function  file:line" (or the module and offset where no
// name is known).
std::string FrameText(void* pc) {
  // A return address points past the call; one byte back is the call.
  void* const call = static_cast<char*>(pc) - 1;
#ifdef VELMORA_HAS_SANITIZER_SYMBOLIZER
  char function[512] = {};
  char where[512] = {};
  __sanitizer_symbolize_pc(call, "%f", function, sizeof function);
  __sanitizer_symbolize_pc(call, "%L", where, sizeof where);
  if (function[0] != '\0' && std::strcmp(function, "<null>") != 0)
    return std::string(function) + "  " + where;
#endif
  Dl_info info{};
  if (dladdr(call, &info) != 0) {
    if (info.dli_sname) {
      int status = 0;
      std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status),
                                                       std::free);
      return status == 0 && demangled ? std::string(demangled.get()) : std::string(info.dli_sname);
    }
    if (info.dli_fname) {
      char offset[32];
      std::snprintf(offset, sizeof offset, "+0x%zx",
                    static_cast<std::size_t>(static_cast<char*>(call) - static_cast<char*>(info.dli_fbase)));
      return std::string(info.dli_fname) + offset;
    }
  }
  char address[32];
  std::snprintf(address, sizeof address, "%p", call);
  return address;
}

// Frames of the links, of this check and of the standard library's call
// wrappers: not the caller a finding names.
bool InsideLinks(std::string_view frame) {
  for (std::string_view prefix : {"platform::", "comm::", "std::", "__"}) {
    if (frame.substr(0, prefix.size()) == prefix) return true;
  }
  return frame.empty() || frame.front() == '0' || frame.front() == '/';
}

std::string g_findingsFile;
std::mutex g_fileMutex;

void ReportToFile(const UiExchangeFinding& f) {
  const std::string text = std::string("exchange with the drive on the UI thread: ") + f.what + "\n  called from " +
                           f.caller + "\n" + f.stack + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  const std::lock_guard<std::mutex> lock(g_fileMutex);
  if (FILE* out = std::fopen(g_findingsFile.c_str(), "a")) {
    std::fputs(text.c_str(), out);
    std::fclose(out);
  }
}

}  // namespace

UiExchangeReporter SetUiExchangeReporter(UiExchangeReporter reporter) { return g_reporter.exchange(reporter); }

void SetUiExchangeExempt(UiExchangeExempt exempt) { g_exempt.store(exempt); }

bool CallingThreadIsUiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

std::string CallingStack(int skip) {
  void* frames[64];
  const int n = backtrace(frames, 64);
  std::string out;
  // Frame 0 is this function.
  for (int i = 1 + skip; i < n; ++i) {
    out += "    ";
    out += FrameText(frames[i]);
    out += '\n';
  }
  return out;
}

void CheckExchangeThread(const char* what) {
  const UiExchangeReporter reporter = g_reporter.load(std::memory_order_relaxed);
  if (!reporter || t_directDepth > 0 || !CallingThreadIsUiThread()) return;
  if (const UiExchangeExempt exempt = g_exempt.load(); exempt && exempt()) return;
  UiExchangeFinding f;
  f.what = what;
  f.stack = CallingStack(1);
  std::size_t at = 0;
  while (at < f.stack.size()) {
    const std::size_t end = f.stack.find('\n', at);
    const std::string line = f.stack.substr(at + 4, end - at - 4);
    if (!InsideLinks(line)) {
      f.caller = line;
      break;
    }
    at = end == std::string::npos ? end : end + 1;
  }
  if (f.caller.empty()) f.caller = "(unknown)";
  reporter(f);
}

DirectExchangeScope::DirectExchangeScope() { ++t_directDepth; }
DirectExchangeScope::~DirectExchangeScope() { --t_directDepth; }

bool InstallUiExchangeCheckFromEnvironment() {
  const char* file = std::getenv("VELMORA_UI_EXCHANGE_CHECK");
  if (!file || !*file) return false;
  g_findingsFile = file;
  SetUiExchangeReporter(&ReportToFile);
  return true;
}

}  // namespace platform
