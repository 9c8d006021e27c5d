/*
 * Holds back the close of a page's frame while the busy callback says a job runs. Attach puts an
 * event filter on the frame, the filter swallows the close and notes it, and JobEnded repeats it.
 */
#include "monitor/ui/BusyFrameGuard.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QTimer>

namespace monitorui {

BusyFrameGuard::BusyFrameGuard(QWidget* page, std::function<bool()> busy) : page_(page), busy_(std::move(busy)) {}

BusyFrameGuard::~BusyFrameGuard() {
  if (frame_) frame_->removeEventFilter(this);
}

void BusyFrameGuard::Attach() {
  QWidget* frame = nullptr;
  for (QWidget* w = page_->parentWidget(); w; w = w->parentWidget()) {
    if (qobject_cast<QMdiSubWindow*>(w)) {
      frame = w;
      break;
    }
  }
  if (!frame) frame = page_->window();
  if (frame == page_ || frame == frame_) return;
  if (frame_) frame_->removeEventFilter(this);
  frame_ = frame;
  frame_->installEventFilter(this);
}

void BusyFrameGuard::JobEnded() {
  if (!held_ || !frame_) return;
  held_ = false;
  QPointer<QWidget> frame = frame_;
  // Closes from the event loop, after the caller has returned. The close passes the filter again,
  // so busy must be false by then.
  QTimer::singleShot(0, frame, [frame] {
    if (frame) frame->close();
  });
}

bool BusyFrameGuard::eventFilter(QObject* watched, QEvent* e) {
  if (watched == frame_ && e->type() == QEvent::Close && busy_ && busy_()) {
    e->ignore();
    held_ = true;
    return true;
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace monitorui
