#pragma once
// A press that closes a pop-up (a menu, a context menu, a list's drop-down)
// is no press of the window under it: the window system hands every press
// to the open pop-up, which closes, and on X11 nothing else hears of it. A
// press meant for a control that stops the drive (platform::MarkAsStop) is
// never lost that way: the pop-ups close as they would and the stop takes
// the click.

namespace platform {

// Makes every press outside the open pop-ups that falls on a marked stop
// control (or a widget inside one) close the pop-ups and click that control
// at once: a press and a release at the press's point, as the window system
// hands them to the control's window (so the waits and dialogs running in
// place let them through as any stop's click). The pop-ups do not replay the
// press themselves. Other presses close the pop-ups as before. Installed
// once on the application (UI thread); later calls do nothing.
void LetStopsPastPopups();

}  // namespace platform
