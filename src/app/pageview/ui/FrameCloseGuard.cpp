/*
 * Filters the close event of the frame around a page and drops it when the page's callback says
 * no. Follow picks the frame and moves the filter when the page has changed frames.
 */
#include "app/pageview/ui/FrameCloseGuard.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

#include <utility>

namespace pageview {

FrameCloseGuard::FrameCloseGuard(QWidget* page, std::function<bool()> mayClose)
    : QObject(page), page_(page), mayClose_(std::move(mayClose)) {}

void FrameCloseGuard::Follow() {
  QObject* frame = nullptr;
  for (QWidget* w = page_->parentWidget(); w; w = w->parentWidget()) {
    // Looked for first because window() would give the main window around an MDI area.
    if (qobject_cast<QMdiSubWindow*>(w)) {
      frame = w;
      break;
    }
  }
  if (!frame) frame = page_->window();
  if (frame == frame_) return;
  if (frame_) frame_->removeEventFilter(this);
  frame_ = frame;
  frame_->installEventFilter(this);
}

bool FrameCloseGuard::eventFilter(QObject* watched, QEvent* e) {
  if (watched == frame_ && e->type() == QEvent::Close && !mayClose_()) {
    e->ignore();
    return true;
  }
  return QObject::eventFilter(watched, e);
}

}  // namespace pageview
