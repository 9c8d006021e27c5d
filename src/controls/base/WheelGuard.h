#pragma once
// The wheel over a value control (a drop-down list, a number edit, a
// slider) that does not have the keyboard focus scrolls what is around it
// (the page, the dialog) and never changes the value: a user scrolling a
// long page would otherwise change a setting under the pointer without
// noticing. Once the user has clicked into the control (or tabbed to it),
// the control's own wheel rule holds. The wheel never gives such a control
// the focus. Installed once for the whole program, before its first window.

class QCoreApplication;
class QWidget;

namespace kit {

// Installs the guard as an event filter of the application; a second call
// does nothing.
void InstallWheelGuard(QCoreApplication* app);

// A control whose value the wheel would change (scroll bars are not: they
// scroll).
bool IsWheelValueControl(const QWidget* w);

}  // namespace kit
