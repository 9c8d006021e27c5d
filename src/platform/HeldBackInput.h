#pragma once
// Which input a window that waits (a wait in place, or a box or dialog run
// in place over it) holds back: the input that would start something, unless
// it is meant for a control that stops the drive (MarkAsStop in
// platform/UiWait.h). A stop is never held back.

class QEvent;
class QObject;

namespace platform {

// Whether `e`, on its way to `receiver`, is to be held back: a mouse press
// or double-click, a key press, a shortcut, the wheel, a context menu, a
// touch or tablet press, meant for anything but a marked control or a
// widget inside one. Releases and moves are not held back (a hold that
// ends meanwhile ends as it would have), nor input to a window itself,
// which hands it on to the control it is meant for, asked next. A held
// back shortcut override is accepted, so that its key is not taken as a
// shortcut either.
bool HoldsBackInput(QObject* receiver, QEvent* e);

}  // namespace platform
