#include "platform/ui/StopPastPopups.h"

#include "platform/UiWait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

QWidget* StopAt(QWidget* hit) {
  for (QWidget* w = hit; w != nullptr; w = w->parentWidget()) {
    if (MarkedAsStop(w)) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

class StopPastPopupsFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
    QWidget* popup = QApplication::activePopupWidget();
    // The press the open pop-up takes (Qt hands a press anywhere on the
    // screen to it while it is open).
    if (popup == nullptr || static_cast<QWidget*>(watched)->window() != popup) return false;
    auto* press = static_cast<QMouseEvent*>(e);
    const QPoint global = press->globalPosition().toPoint();
    QWidget* hit = QApplication::widgetAt(global);
    if (hit == nullptr || hit->window()->windowType() == Qt::Popup) return false;
    QWidget* stop = StopAt(hit);
    if (stop == nullptr || !stop->isEnabled()) return false;
    QPointer<QWidget> target(hit->window());
    // Closed as a press outside them closes them, innermost first, without
    // a replay of the press of their own.
    while (QWidget* open = QApplication::activePopupWidget()) {
      open->setAttribute(Qt::WA_NoMouseReplay);
      open->close();
      if (QApplication::activePopupWidget() == open) open->hide();
    }
    if (!target || target->windowHandle() == nullptr) return true;
    QWindow* window = target->windowHandle();
    const QPoint local = window->mapFromGlobal(global);
    QMouseEvent down(QEvent::MouseButtonPress, local, local, global, press->button(), press->button(),
                     press->modifiers(), press->pointingDevice());
    down.setTimestamp(press->timestamp());
    QCoreApplication::sendEvent(window, &down);
    if (!target || target->windowHandle() == nullptr) return true;
    QMouseEvent up(QEvent::MouseButtonRelease, local, local, global, press->button(), Qt::NoButton,
                   press->modifiers(), press->pointingDevice());
    up.setTimestamp(press->timestamp());
    QCoreApplication::sendEvent(target->windowHandle(), &up);
    return true;
  }
};

}  // namespace

void LetStopsPastPopups() {
  static QPointer<QObject> filter;  // UI thread only; goes with the application
  if (filter || qApp == nullptr) return;
  filter = new StopPastPopupsFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace platform
