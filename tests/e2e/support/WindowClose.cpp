/*
 * Makes one short-lived display connection per call, posts a single client message over it and
 * reports whether Xlib took it.
 */
#include "e2e/support/WindowClose.h"

#include <QByteArray>

#include <X11/Xlib.h>

namespace e2e {

bool SendWindowDelete(const QString& display, unsigned long long window, QString* error) {
  const QByteArray name = display.toLocal8Bit();
  ::Display* x = XOpenDisplay(name.constData());
  if (x == nullptr) {
    *error = QStringLiteral("cannot open the display ") + display;
    return false;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(window);
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever that client selected.
  const Status sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e);
  XSync(x, False);
  XCloseDisplay(x);
  // Zero means the event could not be converted to wire format.
  if (sent == 0) *error = QStringLiteral("XSendEvent refused it");
  return sent != 0;
}

}  // namespace e2e
