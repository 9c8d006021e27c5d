/*
 * Decides from the event's type and then from its receiver whether the event is withheld; the type
 * test comes first, so other events never walk the parent chain.
 */
#include "platform/HeldBackInput.h"

#include "platform/UiWait.h"

#include <QEvent>
#include <QObject>

namespace platform {

namespace {

bool StartsSomething(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

// Climbs from the receiver through its parents, so a mark on an outer object covers everything
// nested in it.
bool MeantForAStop(const QObject* receiver) {
  for (const QObject* o = receiver; o != nullptr; o = o->parent()) {
    if (MarkedAsStop(o)) return true;
  }
  return false;
}

}  // namespace

bool HoldsBackInput(QObject* receiver, QEvent* e) {
  if (receiver == nullptr || !StartsSomething(e->type())) return false;
  if (receiver->isWindowType() || MeantForAStop(receiver)) return false;
  if (e->type() == QEvent::ShortcutOverride) e->accept();
  return true;
}

}  // namespace platform
