#include "app/ui/QuitSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ui {

namespace {

// The pipe from the handler to the event loop: [0] read, [1] written.
int g_quitPipe[2] = {-1, -1};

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

}  // namespace ui
