#include "app/ui/QuitSignals.h"

#include "platform/UiWait.h"
#include "platform/WorkerFailure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

// The pipe from the handler to the event loop: [0] read, [1] written.
int g_quitPipe[2] = {-1, -1};

// How long an ending inside exit() may take before the process ends
// anyway: longer than any write on the line may wait for its reply.
constexpr std::chrono::seconds kForcedExitBound{40};

// A thread-local object of the UI thread. exit() destroys the thread-local
// objects of the thread that calls it before it runs anything registered
// with atexit, the destructors of statics included: its destructor is the
// first thing an exit on the UI thread runs.
struct ForcedExitGuard {
  std::function<int()> end;  // set while a ForcedExitEnding lives

  ~ForcedExitGuard() {
    End("exit() was called from the program's event loop (as when its display goes away): the program ends as "
        "when asked to end.\n");
  }

  // The ending, once: it never returns while one is set.
  void End(const char* why) {
    if (!end) return;
    const std::function<int()> ending = std::move(end);
    end = nullptr;
    platform::NoteWindowSystemGone();
    std::fputs(why, stderr);
    try {
      std::thread([] {
        std::this_thread::sleep_for(kForcedExitBound);
        std::fputs("The program's ending without the display did not end in time.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
      }).detach();
    } catch (const std::system_error&) {
      // No thread to bound it: the ending runs unbounded.
    }
    int status = EXIT_FAILURE;
    platform::RunCatching("the program's ending without the display", [&] { status = ending(); });
    std::fflush(nullptr);
    std::_Exit(platform::ExitStatus(status));
  }
};

ForcedExitGuard& Guard() {
  thread_local ForcedExitGuard guard;
  return guard;
}

// A wait in place saw the display's connection break (UiWait.h): the ending
// begins there, before Qt's exit, and the code under the wait never runs on.
void EndForTheLostDisplay() {
  Guard().End("The connection to the display broke: the program ends as when asked to end.\n");
}

void WriteQuitByte(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a byte that will be read: nothing is lost.
  [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit) : onQuit_(std::move(onQuit)) {
  if (g_quitPipe[0] >= 0 || ::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_quitPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    char bytes[16];
    while (::read(g_quitPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (onQuit_) onQuit_();
  });
  struct sigaction action {};
  action.sa_handler = WriteQuitByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &oldTerm_);
  sigaction(SIGHUP, &action, &oldHup_);
  sigaction(SIGINT, &action, &oldInt_);
  // The desktop session's request to commit data comes at a checkpoint as
  // well as before the session ends: it ends nothing. The session's end
  // itself (the session manager's "die") reaches the application as its
  // quit, which is taken as the signals are, before Qt closes the windows.
  quitFilter_ = std::make_unique<QuitFilter>(*this);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(quitFilter_.get());
}

bool QuitSignals::QuitFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !running_) {
    // `onQuit` may quit the application itself (no window to close).
    running_ = true;
    if (owner_.onQuit_) owner_.onQuit_();
    running_ = false;
  }
  return QObject::eventFilter(watched, event);
}

QuitSignals::~QuitSignals() {
  quitFilter_.reset();
  if (!notifier_) return;
  sigaction(SIGTERM, &oldTerm_, nullptr);
  sigaction(SIGHUP, &oldHup_, nullptr);
  sigaction(SIGINT, &oldInt_, nullptr);
  notifier_.reset();
  for (int& fd : g_quitPipe) {
    ::close(fd);
    fd = -1;
  }
}

namespace {

void IgnoreBrokenPipe(int) {}

// The display's connection of the X11 platform, while a ForcedExitEnding
// lives.
std::atomic<xcb_connection_t*> g_display{nullptr};

bool DisplayConnectionBroken() {
  xcb_connection_t* connection = g_display.load();
  return connection && xcb_connection_has_error(connection) != 0;
}

}  // namespace

ForcedExitEnding::ForcedExitEnding(std::function<int()> ending) {
  Guard().end = std::move(ending);
  // A write to the display's connection once its server went would end the
  // process on the spot (SIGPIPE) before Qt's event loop finds the
  // connection broken: the signal is taken and does nothing, the write
  // fails, and the loop's exit comes. A handler (not SIG_IGN) is reset for
  // the programs the process starts.
  struct sigaction action {};
  action.sa_handler = IgnoreBrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, &oldPipe_);
  // A wait in place sees the connection break before the event loop does.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->connection()) {
    g_display = x11->connection();
    platform::SetWindowSystemBrokenCheck(&DisplayConnectionBroken);
    platform::SetWindowSystemGoneEnding(&EndForTheLostDisplay);
  }
}

ForcedExitEnding::~ForcedExitEnding() {
  platform::SetWindowSystemGoneEnding(nullptr);
  platform::SetWindowSystemBrokenCheck(nullptr);
  g_display = nullptr;
  Guard().end = nullptr;
  sigaction(SIGPIPE, &oldPipe_, nullptr);
}

}  // namespace ui
