#pragma once
// The one way the UI thread waits in place for another thread.
//
// ServeUntil returns once `done()` holds, serving the UI thread's events
// meanwhile: posted calls, timers, painting, the window system's events and
// the message boxes a worker asks for. Input that would start something is
// dropped rather than kept for later: a mouse press or double-click, a key
// press, a shortcut, the wheel, a context menu, a touch or tablet press
// meant for the windows that were there when the wait began never arrives,
// neither during the wait nor after it, unless it is meant for a control
// that stops the drive (MarkAsStop). Releases and moves go through, so a
// hold that ends during the wait ends as it would have. A window opened
// during the wait (a message box a worker asked for, whose own event loop
// runs inside the wait) takes its input as usual. The wait cursor shows
// from the wait's start that the windows take no input but their stops,
// and not over such a window while it runs.
//
// For short waits that must end before the caller goes on: a destructor
// joining its worker, a flush of queued commands. A wait the user should
// be able to leave is made asynchronous instead (WorkerRunner::Start with
// its `finished`, the starting command disabled meanwhile).
//
// `done` is checked after each served event; whatever makes it true must
// wake the waiting thread (a posted event, as WorkerRunner::Post does).
// Another thread than the UI thread only serves its own events (it has no
// user input); without an application ServeUntil returns at once.
//
// Once a wait, its first dropped input is reported on the program's error
// output, with the wait's calling stack: the stack is taken as the input is
// dropped and named on another thread, which then writes the report (naming
// takes a good while on a large program: platform/CallingStack.h).

#include <functional>
#include <string>

class QObject;

namespace platform {

void ServeUntil(const std::function<bool()>& done);

// Whether the UI thread is inside ServeUntil now (the wait cursor shows):
// input meant for the windows is dropped meanwhile.
bool Serving();

// Where the reports of dropped input go instead of the error output
// (nullptr: there again); returns the one set before. Each report goes
// where they went when its input was dropped, and is handed over on a
// thread of Qt's global pool, never the UI thread, some time after.
using DroppedInputReporter = void (*)(const std::string& report);
DroppedInputReporter SetDroppedInputReporter(DroppedInputReporter reporter);

// Runs `call` on the UI thread as an event of its own once no wait in place
// runs (ServeUntil): what a completion or a timer opens or closes (a modal
// dialog, the window's close) never runs nested inside a wait, such as a
// page's join in its destructor, whose owner it might delete or outlive.
// Nothing runs when `context` went first. With `regardless`, the call runs
// as soon as that holds even inside a wait (within about 10 ms): for a call
// that then opens nothing and only ends what the wait may be waiting for
// (the program is leaving, the owner's work was cut short).
void WhenNotServing(QObject* context, std::function<void()> call, std::function<bool()> regardless = {});

// Marks `control` (a button, or an action with a shortcut) as one that
// stops the drive. A stop is never held back: a wait lets the input meant
// for a marked control, or for a widget inside one, through.
void MarkAsStop(QObject* control);
// Whether MarkAsStop marked `control` itself.
bool MarkedAsStop(const QObject* control);

}  // namespace platform
