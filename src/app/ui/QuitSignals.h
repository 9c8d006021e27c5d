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
//
// The display that goes away ends the program too (ForcedExitEnding below).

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

// The display that goes away ends the program as a quit does. Qt's X11
// platform ends the process itself then: its event loop calls exit() on the
// UI thread as soon as it finds the display's connection broken, and exit()
// would destroy the program's statics (the cloud link and its connection,
// the drive's gate) under the threads that still use them. While this
// object lives, an exit() on the thread that made it runs `ending` first,
// before anything of the process is torn down: the window system is noted
// gone (platform::NoteWindowSystemGone), so the ending runs without the
// event loop, and the process then ends at once (std::_Exit) with the
// status `ending` returns (a failure when one was reported,
// platform::ExitStatus). An ending that hangs is ended after a bound,
// failing. An exit() after the object went runs as exit() does. Meanwhile
// a write to a connection whose other end went (the display's, as its
// server ends) fails rather than ending the process with SIGPIPE, and on
// X11 the waits in place look at the display's connection themselves
// (platform::SetWindowSystemBrokenCheck): one that breaks while a wait runs
// (a page's close waiting for its worker, a cloud dialog's request) begins
// the same ending there (platform::SetWindowSystemGoneEnding), before Qt's
// exit comes. Either way the ending never returns to the UI thread's stack
// below it (a box's or a dialog's event loop, the code that waits).
//
//   ui::ForcedExitEnding ending([&app] { return app.EndWithoutWindowSystem(); });
//
// One object at a time, made on the UI thread.
class ForcedExitEnding {
 public:
  explicit ForcedExitEnding(std::function<int()> ending);
  ~ForcedExitEnding();
  ForcedExitEnding(const ForcedExitEnding&) = delete;
  ForcedExitEnding& operator=(const ForcedExitEnding&) = delete;

 private:
  struct sigaction oldPipe_ {};
};

}  // namespace ui
