#include "app/ui/QuitSignals.h"

#include <QGuiApplication>
#include <QSessionManager>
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
  // The desktop session ends: the program leaves as it does on a signal.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::commitDataRequest, notifier_.get(), [this](QSessionManager&) {
      if (onQuit_) onQuit_();
    });
  }
}

QuitSignals::~QuitSignals() {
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
