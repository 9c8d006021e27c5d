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

// The window system is gone (the display's connection broke, and the next
// look at its events would end the process at once): from now on the UI
// thread serves only what the program's threads hand over to it, never the
// event loop. ServeUntil then hands those over (DeliverPostedHandOvers in
// WorkerRunner.h) and looks again every millisecond until `done()` holds (no
// timer fires, no window lays out or paints, no input comes), and no dialog
// runs (dlg::RunInPlace). Noted once, on the UI thread, by the program's ending
// for a lost display (ui::ForcedExitEnding); never undone.
void NoteWindowSystemGone();
bool WindowSystemGone();
// How the waits learn that the window system's connection broke, before
// Qt's event loop does (which ends the process at once): `broken` (any
// thread, cheap) says so. With a check set, ServeUntil asks it before each
// time it serves the event loop, notes the window system gone when it says
// so, and serves the loop without blocking in it (it sleeps a millisecond
// between looks instead), so that a connection that breaks while a wait
// runs (a page's close waiting for its worker) is seen by the wait, which
// then ends as above, rather than by the event loop under it. nullptr: no
// check (the offscreen platform).
void SetWindowSystemBrokenCheck(bool (*broken)());
// What a wait runs when its check finds the window system's connection
// broken (after NoteWindowSystemGone): the program's ending for a lost
// display (ui::ForcedExitEnding), which ends the process and never
// returns. So the ending begins where the break is seen, and nothing on the
// UI thread's stack below (a box's or a dialog's event loop, a page's
// chain, a cloud dialog's request) runs on to hold it. nullptr: none (the
// wait then goes on serving what the program's threads hand over).
void SetWindowSystemGoneEnding(void (*ending)());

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
