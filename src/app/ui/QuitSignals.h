#pragma once
// The program asked to end from outside: SIGTERM (a kill, the session
// ending), SIGHUP (its terminal or session gone) and SIGINT (Ctrl+C in its
// terminal) run `onQuit` on the UI thread, from the event loop. A signal's
// handler itself only writes a byte to a pipe, which a socket notifier
// reads. The application's quit (the desktop session's end, which Qt
// delivers as one) runs `onQuit` too, before Qt closes the windows; the
// session's checkpoint (its request to commit data) ends nothing.
//
//   ui::QuitSignals quit([&frame] { frame.QuitAsked(); });
//
// One object at a time; the destructor gives the signals back their
// earlier actions.

#include <QObject>

#include <functional>
#include <memory>

#include <csignal>

class QEvent;
class QSocketNotifier;

namespace ui {

class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> onQuit);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  class QuitFilter : public QObject {
   public:
    explicit QuitFilter(QuitSignals& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    QuitSignals& owner_;
    bool running_ = false;
  };

  std::function<void()> onQuit_;
  std::unique_ptr<QuitFilter> quitFilter_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction oldTerm_ {};
  struct sigaction oldHup_ {};
  struct sigaction oldInt_ {};
};

}  // namespace ui
