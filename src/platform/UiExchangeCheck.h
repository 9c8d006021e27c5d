#pragma once
// Finds exchanges with the drive that run on the UI thread.
//
// The serial link and the cloud tunnel call CheckExchangeThread at the
// start of every exchange, the cloud transport at the start of each request
// that the DTU carries on to a drive. When the call comes on the UI thread (the thread
// of the QCoreApplication; without one there is no UI thread) and a
// reporter is installed, the reporter is given the exchange and the stack
// that led to it. Nothing else happens: the exchange goes on as asked.
// Without a reporter (the program as users run it) the check is one atomic
// load.
//
// Who reports:
//  - the test programs' mains install a reporter that fails the running
//    test, naming the caller and printing the stack;
//  - the program installs one when VELMORA_UI_EXCHANGE_CHECK names a file
//    (whole-program tests): each finding is appended there and printed on
//    standard error, and the test that started the program fails on it.
//
// A test that exchanges with a link on its main thread on purpose (the
// tests of the link itself, a fixture preparing the drive) marks its own
// calls with DirectExchangeScope; product code never does.

#include <string>

namespace platform {

struct UiExchangeFinding {
  const char* what = "";  // the exchange, e.g. "serial link exchange"
  std::string caller;     // the first frame outside the links, the cloud transport and this check
  std::string stack;      // the calling stack, innermost frame first, one a line
};

using UiExchangeReporter = void (*)(const UiExchangeFinding& finding);

// Installs `reporter` (nullptr: none); returns the one installed before.
UiExchangeReporter SetUiExchangeReporter(UiExchangeReporter reporter);
// Installs a test asked before the stack is taken (nullptr: none): an
// exchange on the UI thread for which it returns true is not reported.
using UiExchangeExempt = bool (*)();
void SetUiExchangeExempt(UiExchangeExempt exempt);

// At the start of an exchange with the drive: reports it when it runs on
// the UI thread outside a DirectExchangeScope and a reporter is installed.
void CheckExchangeThread(const char* what);

// Whether the calling thread is the UI thread (false without a
// QCoreApplication).
bool CallingThreadIsUiThread();

// While one lives, the calling thread's exchanges are the caller's own (a
// test's), not findings. Nests.
class DirectExchangeScope {
 public:
  DirectExchangeScope();
  ~DirectExchangeScope();
  DirectExchangeScope(const DirectExchangeScope&) = delete;
  DirectExchangeScope& operator=(const DirectExchangeScope&) = delete;
};

// The program's reporter: installed when VELMORA_UI_EXCHANGE_CHECK names a
// file. True when it was installed.
bool InstallUiExchangeCheckFromEnvironment();

}  // namespace platform
