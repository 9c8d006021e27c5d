#include "controls/base/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace kit {
namespace {

// The focus is in the control: on it, or on a part of it (the edit of a
// number edit or of a list a name may be typed into).
bool HasFocusWithin(const QWidget* w) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == w || w->isAncestorOf(focus));
}

class WheelGuard final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!IsWheelValueControl(w)) return false;
    if (type == QEvent::Polish) {
      // A wheel turn would otherwise give the control the focus before it
      // reaches the control, and so the value.
      if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (HasFocusWithin(w)) return false;
    // Taken from the control and left unaccepted: the application hands it
    // on to the control's parent, and so to the scroll area around it.
    e->ignore();
    return true;
  }
};

QPointer<WheelGuard> g_guard;

}  // namespace

bool IsWheelValueControl(const QWidget* w) {
  if (qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr) return true;
  return qobject_cast<const QAbstractSlider*>(w) != nullptr && qobject_cast<const QScrollBar*>(w) == nullptr;
}

void InstallWheelGuard(QCoreApplication* app) {
  if (app == nullptr || g_guard) return;
  g_guard = new WheelGuard(app);
  app->installEventFilter(g_guard);
}

}  // namespace kit
