/*
 * Reports exchanges made on the application's thread. CheckExchangeThread filters out the
 * permitted calls, takes the stack, picks from it the first frame that InsideLinks does not claim
 * and hands the finding to the installed reporter. Reporter and exemption are process-wide
 * atomics, while the count of direct scopes belongs to each thread. ReportToFile is the reporter
 * installed from the environment.
 */
#include "platform/UiExchangeCheck.h"

#include "platform/CallingStack.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

std::atomic<UiExchangeReporter> g_reporter{nullptr};
std::atomic<UiExchangeExempt> g_exempt{nullptr};
// A depth, not a flag, so that the end of an inner scope leaves the outer one in force.
thread_local int t_directDepth = 0;

// Frames of the links, of the cloud transport and the runner of its
// requests, of this check and of the standard library's call wrappers: not
// the caller a finding names. A frame is known by its function's name, or
// by its source file where the name is a short one (a symbolizer names an
// inlined function so: "operator()").
bool InsideLinks(std::string_view frame) {
  for (std::string_view prefix : {"platform::", "comm::", "cloud::CloudTransport::", "cloud::RunRequest",
                                  "cloud::DirectRunner", "std::", "__"}) {
    if (frame.substr(0, prefix.size()) == prefix) return true;
  }
  if (frame.empty() || frame.front() == '0' || frame.front() == '/') return true;
  const std::size_t gap = frame.find("  ");
  if (gap == std::string_view::npos) return false;
  // For "operator()  /x/src/comm/A.cpp:42" the gap is at 10, so the file starts at 12 and runs 17
  // characters up to the colon. Without a colon the rest of the frame is taken.
  const std::string_view file = frame.substr(gap + 2, frame.find(':', gap) - gap - 2);
  for (std::string_view folder : {"/src/platform/", "/src/comm/"}) {
    const std::size_t at = file.rfind(folder);
    // Only files directly in the folder match: a further slash after it means a subfolder, whose
    // frames can still be named as the caller.
    if (at != std::string_view::npos && file.find('/', at + folder.size()) == std::string_view::npos) return true;
  }
  for (std::string_view source : {"/src/cloud/CloudTransport.cpp", "/src/cloud/DialogRequest.cpp"}) {
    if (file.size() >= source.size() && file.substr(file.size() - source.size()) == source) return true;
  }
  return file.find("/include/c++/") != std::string_view::npos;
}

std::string g_findingsFile;
std::mutex g_fileMutex;

void ReportToFile(const UiExchangeFinding& f) {
  const std::string text = std::string("exchange with the drive on the UI thread: ") + f.what + "\n  called from " +
                           f.caller + "\n" + f.stack + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  // Opened and closed for each finding, so each is in the file before the exchange goes on. If the
  // file can't be opened, the finding is still on standard error.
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

void CheckExchangeThread(const char* what) {
  const UiExchangeReporter reporter = g_reporter.load(std::memory_order_relaxed);
  // Cheapest tests first: without a reporter, neither Qt nor the exemption is asked.
  if (!reporter || t_directDepth > 0 || !CallingThreadIsUiThread()) return;
  if (const UiExchangeExempt exempt = g_exempt.load(); exempt && exempt()) return;
  UiExchangeFinding f;
  f.what = what;
  f.stack = CallingStack(1);
  std::size_t at = 0;
  while (at < f.stack.size()) {
    const std::size_t end = f.stack.find('\n', at);
    // Each stack line has four characters skipped before its frame is judged. On a last line
    // without a newline, the count is larger than what is left and substr stops at the end.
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
  // Set before the reporter is installed, which opens this path at its first finding.
  g_findingsFile = file;
  SetUiExchangeReporter(&ReportToFile);
  return true;
}

}  // namespace platform
