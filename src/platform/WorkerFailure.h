#pragma once
// What happens when work on a thread of the program lets an exception out:
// the program does not end on the spot (std::terminate, or a cut of what is
// under way), it ends as it does when asked to end, and then ends with a
// failure status.
//
// One catcher: RunCatching around a thread's work, and the application
// object below around each event the UI thread handles, both ending the
// same way. What it caught is written on the error output at once, naming
// where it came from, and the program's ending runs on the UI thread
// (OnFailure). Every thread the program starts runs its work through it:
//  - a worker runner's job (platform/WorkerRunner.h), and so every periodic
//    worker's thread;
//  - a stop's exchange on the stop line (core/StopPath.h);
//  - a job on Qt's global thread pool (platform::NameStackAside, the only
//    one the program gives it);
//  - the UI thread's events, through the program's application object
//    (CatchingApplication below): input, timers, calls posted to it,
//    queued signals; Qt lets no exception through its event loop. A call
//    that a worker runs on the UI thread and waits for (RunOnUiThread)
//    hands its exception back to the worker instead;
//  - the program's own start-up and end on the UI thread, outside any event
//    (Velmora's main runs them through RunCatching; Tessfig's is a dialog's
//    run, all of it events).
// Qt's own threads (its pool's other users, the window system's) are not
// the program's and run none of its code.
//
//   platform::CatchingApplication<QApplication> app(argc, argv);
//   platform::OnFailure([&] { ...end as when asked... });
//   int rc = 0;
//   platform::RunCatching("the program's start-up or end", [&] { rc = Run(); });
//   return platform::ExitStatus(rc);

#include <functional>

class QEvent;
class QObject;

namespace platform {

// Runs `work`; an exception it lets out is reported as above (`where`
// names the thread's work in the report) and the program's ending is asked
// for. Any thread.
void RunCatching(const char* where, const std::function<void()>& work);

// How the program ends after a failure (nullptr: it does not end for it;
// its end still reports the failure, ExitStatus); returns the one set
// before. It runs on the UI thread after each failure reported, outside the
// failing work (without a Qt application: at once, on the failing thread),
// and is the one set when it runs, not when the failure came.
std::function<void()> OnFailure(std::function<void()> ending);

// Whether a failure was reported since the program started.
bool FailureReported();

// The program's end status: `status`, or EXIT_FAILURE once a failure was
// reported.
int ExitStatus(int status);

namespace detail {
using Deliver = bool (*)(void* app, QObject* receiver, QEvent* event);
// An event's delivery through the catcher; the report names the event and
// its receiver.
bool DeliverCatching(void* app, Deliver deliver, QObject* receiver, QEvent* event);
}  // namespace detail

// The program's application object (App: QApplication, QCoreApplication):
// every event the UI thread delivers is handled through the catcher.
template <class App>
class CatchingApplication : public App {
 public:
  using App::App;
  bool notify(QObject* receiver, QEvent* event) override {
    return detail::DeliverCatching(
        this,
        [](void* app, QObject* r, QEvent* e) { return static_cast<CatchingApplication*>(app)->App::notify(r, e); },
        receiver, event);
  }
};

}  // namespace platform
