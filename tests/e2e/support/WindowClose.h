#pragma once
// What a window manager sends a window whose close button was pressed,
// sent without one: the client message WM_PROTOCOLS / WM_DELETE_WINDOW.
// Xlib's names stay in WindowClose.cpp (its macros would clash with Qt's).

#include <QString>

namespace e2e {

// Sends the delete message to the X window `window` on `display` (":N");
// false with the reason when it could not be sent.
bool SendWindowDelete(const QString& display, unsigned long long window, QString* error);

}  // namespace e2e
