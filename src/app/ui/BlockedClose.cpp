/*
 * Picks WM_DELETE_WINDOW requests out of Qt's native event stream before Qt handles them. The
 * constructor resolves the two atoms that identify such a request and registers the filter, which
 * then narrows events down by type, atom and target window. A request is swallowed only while
 * another dialog is active, and the callback then runs from the event loop.
 */
#include "app/ui/BlockedClose.h"

#include "platform/ui/DialogRunner.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// Asks for existing atoms only, so a name unknown to the X server gives 0 just as a failed request
// does; the constructor then installs nothing.
std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

BlockedClose::BlockedClose(QWidget* window, std::function<void()> onClose)
    : window_(window), onClose_(std::move(onClose)) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  protocols_ = InternAtom(x11->connection(), "WM_PROTOCOLS");
  delete_ = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
  if (protocols_ == 0 || delete_ == 0) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

BlockedClose::~BlockedClose() {
  if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedClose::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client; masked off, 0xA1 becomes 0x21, the client
  // message.
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* client = static_cast<const xcb_client_message_event_t*>(message);
  if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != delete_) return false;
  QWindow* handle = window_->windowHandle();
  if (!handle || client->window != static_cast<xcb_window_t>(handle->winId())) return false;
  // Unblocked, Qt delivers the close to the window itself.
  const QWidget* modal = dlg::ActiveDialog();
  // If the watched window is itself the active dialog, nothing blocks it.
  if (!modal || modal->windowHandle() == handle) return false;
  // Not from inside the event filter: the call may open or close windows.
  QTimer::singleShot(0, window_, [call = onClose_] { call(); });
  return true;
}

}  // namespace ui
