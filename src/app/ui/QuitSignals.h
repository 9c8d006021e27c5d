#pragma once
// The program asked to end from outside: SIGTERM (a kill, the session
// ending), SIGHUP (its terminal or session gone), SIGINT (Ctrl+C in its
// terminal) and the desktop session's end (the session manager's request
// to save and quit) run `onQuit` on the UI thread, from the event loop. A
// signal's handler itself only writes a byte to a pipe, which a socket
// notifier reads.
//
//   ui::QuitSignals quit([&frame] { frame.QuitAsked(); });
//
// One object at a time; the destructor gives the signals back their
// earlier actions.

#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

namespace ui {

class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> onQuit);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  std::function<void()> onQuit_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction oldTerm_ {};
  struct sigaction oldHup_ {};
  struct sigaction oldInt_ {};
};

}  // namespace ui
