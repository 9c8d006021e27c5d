#include "controls/HoldButton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// The held buttons, in the order they were pressed (UI thread).
std::vector<QPointer<HoldButton>>& HeldButtons() {
  static std::vector<QPointer<HoldButton>> held;
  return held;
}

}  // namespace

HoldButton::HoldButton(QWidget* parent) : CButtonST(parent) {}

HoldButton::HoldButton(const QString& text, QWidget* parent) : CButtonST(text, parent) {}

HoldButton::~HoldButton() { LetGo(hold::LetGo::Closed); }

void HoldButton::Hold(QMouseEvent* e) {
  if (held_) return;
  // A press the event loop delivers after its button already came up (a
  // modal box ran in between and took the release) would never see its
  // release: it starts no hold.
  if (e->spontaneous() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  held_ = true;
  HeldButtons().emplace_back(this);
  setDown(true);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    focusWatch_ = connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
  emit holdPressed();
}

void HoldButton::LetGo(hold::LetGo why) {
  if (!held_) return;
  held_ = false;
  std::erase_if(HeldButtons(), [this](const QPointer<HoldButton>& b) { return b.isNull() || b == this; });
  disconnect(focusWatch_);
  setDown(false);
  emit holdReleased(why);
}

int HoldButton::LetGoAll(hold::LetGo why) {
  // Each is taken off the list before it is let go: what its release runs
  // may let go of others.
  int n = 0;
  while (!HeldButtons().empty()) {
    QPointer<HoldButton> b = HeldButtons().front();
    HeldButtons().erase(HeldButtons().begin());
    if (b.isNull() || !b->held_) continue;
    b->LetGo(why);
    ++n;
  }
  return n;
}

QWidget* HoldButton::Page() {
  QWidget* w = this;
  while (w->parentWidget() && !w->isWindow() && w->windowType() != Qt::SubWindow) w = w->parentWidget();
  return w;
}

void HoldButton::FocusMoved(QWidget* now) {
  // Disabling the page moves the focus out of it before the button hears
  // of the change: the press ends as disabled then.
  if (!isEnabledTo(nullptr)) {
    LetGo(hold::LetGo::Disabled);
    return;
  }
  QWidget* page = Page();
  if (!now || (now != page && !page->isAncestorOf(now))) LetGo(hold::LetGo::FocusLost);
}

bool HoldButton::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::UngrabMouse:
      LetGo(hold::LetGo::GrabLost);
      break;
    case QEvent::WindowDeactivate:
      LetGo(hold::LetGo::FocusLost);
      break;
    default:
      break;
  }
  return CButtonST::event(e);
}

void HoldButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  Hold(e);
  e->accept();
}

void HoldButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void HoldButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  LetGo(hold::LetGo::ButtonUp);
  e->accept();
}

void HoldButton::mouseMoveEvent(QMouseEvent* e) {
  CButtonST::mouseMoveEvent(e);
  if (held_ && !(e->buttons() & Qt::LeftButton)) LetGo(hold::LetGo::GrabLost);
}

void HoldButton::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) {
    e->accept();
    return;
  }
  CButtonST::keyPressEvent(e);
}

void HoldButton::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Select) {
    e->accept();
    return;
  }
  CButtonST::keyReleaseEvent(e);
}

void HoldButton::focusOutEvent(QFocusEvent* e) {
  CButtonST::focusOutEvent(e);
  // Moves inside the page are judged where the focus lands (FocusMoved);
  // the press goes on and the button stays drawn down (the push button
  // raises itself when it loses the focus).
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
    LetGo(hold::LetGo::FocusLost);
  else if (held_)
    setDown(true);
}

void HoldButton::hideEvent(QHideEvent* e) {
  LetGo(hold::LetGo::Hidden);
  CButtonST::hideEvent(e);
}

void HoldButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange && !isEnabled()) LetGo(hold::LetGo::Disabled);
  if (e->type() == QEvent::ActivationChange && !isActiveWindow()) LetGo(hold::LetGo::FocusLost);
  CButtonST::changeEvent(e);
}
