#pragma once
// The window system's close of a window that a modal window blocks (the
// title bar's close button, the window manager's "close" while a dialog
// waits for a cloud request): Qt drops such a request; this watcher sees
// it on X11 and runs `onClose` on the UI thread instead. Elsewhere (no X11
// connection, the offscreen platform of the tests) it watches nothing.
//
//   ui::BlockedClose watch(frame, [frame] { frame->CloseAskedWhileBlocked(); });

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

class QWidget;

namespace ui {

class BlockedClose : public QAbstractNativeEventFilter {
 public:
  BlockedClose(QWidget* window, std::function<void()> onClose);
  ~BlockedClose() override;
  BlockedClose(const BlockedClose&) = delete;
  BlockedClose& operator=(const BlockedClose&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  QWidget* window_;
  std::function<void()> onClose_;
  std::uint32_t protocols_ = 0;  // WM_PROTOCOLS
  std::uint32_t delete_ = 0;     // WM_DELETE_WINDOW
  bool installed_ = false;
};

}  // namespace ui
