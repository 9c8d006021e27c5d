#pragma once
// The program asked to end by a signal: SIGTERM (a kill, the session
// ending) and SIGHUP (its terminal or session gone) run `onQuit` on the UI
// thread, from the event loop. The handler itself only writes a byte to a
// pipe, which a socket notifier reads.
//
//   ui::QuitSignals quit([&frame] { frame.QuitAsked(); });
//
// One object at a time; the destructor gives both signals back their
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
};

}  // namespace ui
