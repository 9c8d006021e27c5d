#include "controls/DriveStarters.h"

#include "core/DriveSequence.h"
#include "platform/WorkerRunner.h"
#include "platform/ui/StopPastPopups.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace controls {

namespace {

struct OpenDialog {
  const QObject* dialog;
  QPointer<QWidget> owner;
};

struct Greying {
  std::vector<OpenDialog> transferDialogs;
  int nextId = 1;
  std::map<int, std::function<void()>> listeners;
  int sequenceListener = 0;
};

Greying& State() {
  static Greying g;
  return g;
}

// On the stop buttons. A Qt button that loses the focus while pushed comes
// up without a click; a stop pushed with the mouse keeps its push instead
// (the button hears of the focus leaving as it does for a pop-up of its
// own, which keeps a push) and its release decides.
class KeepsMousePush : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isDown() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return false;
    QFocusEvent kept(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(button, &kept);
    return true;
  }
};

void NotifyGreying() {
  // A copy: a listener may remove itself.
  const std::map<int, std::function<void()>> listeners = State().listeners;
  for (const auto& [id, l] : listeners) l();
}

}  // namespace

void MarkStop(QWidget* control) {
  platform::MarkAsStop(control);
  platform::LetStopsPastPopups();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    static auto* keeper = new KeepsMousePush;  // UI thread only
    button->installEventFilter(keeper);
  }
}

bool DriveBusy(const QWidget* asker) {
  if (drive::DriveSequence::Instance().Busy()) return true;
  const std::vector<OpenDialog>& open = State().transferDialogs;
  if (open.empty()) return false;
  // The dialogs the asker stands in: up its parents, and from a transfer
  // dialog on to the owner that opened it.
  std::vector<const QObject*> own;
  for (const QWidget* w = asker; w != nullptr;) {
    const auto it = std::find_if(open.begin(), open.end(), [w](const OpenDialog& d) { return d.dialog == w; });
    if (it == open.end()) {
      w = w->parentWidget();
      continue;
    }
    own.push_back(w);
    w = it->owner ? it->owner.data() : w->parentWidget();
  }
  return std::any_of(open.begin(), open.end(), [&own](const OpenDialog& d) {
    return std::find(own.begin(), own.end(), d.dialog) == own.end();
  });
}

void NoteTransferDialog(const QObject* dialog, const QWidget* owner, bool open) {
  std::vector<OpenDialog>& dialogs = State().transferDialogs;
  // Only the address is compared: a dialog may be gone already when its
  // close is noted.
  std::erase_if(dialogs, [dialog](const OpenDialog& d) { return d.dialog == dialog; });
  if (open) dialogs.push_back({dialog, QPointer<QWidget>(const_cast<QWidget*>(owner))});
  NotifyGreying();
}

int ListenToDriveBusy(std::function<void()> listener) {
  Greying& g = State();
  if (g.sequenceListener == 0) {
    // The drive sequence's listeners run on the UI thread.
    g.sequenceListener = drive::DriveSequence::Instance().Listen([](bool) { NotifyGreying(); });
  }
  const int id = g.nextId++;
  g.listeners[id] = std::move(listener);
  return id;
}

void UnlistenToDriveBusy(int id) { State().listeners.erase(id); }

std::function<void()> DisableWhileDriveBusy(QWidget* owner, std::initializer_list<QAbstractButton*> buttons,
                                            std::function<bool()> held) {
  auto starters = std::make_shared<std::vector<QPointer<QAbstractButton>>>();
  for (QAbstractButton* b : buttons)
    if (b) starters->emplace_back(b);
  QPointer<QWidget> guard(owner);
  const auto apply = [starters, guard, held = std::move(held)] {
    const bool off = DriveBusy(guard.data()) || (held && held());
    for (const QPointer<QAbstractButton>& b : *starters)
      if (b && !IsStop(b) && b->isEnabled() == off) b->setEnabled(!off);
  };
  const int id = ListenToDriveBusy([guard, apply] {
    if (!guard) return;
    // The owner's widgets are touched on its own thread only.
    if (QThread::currentThread() == guard->thread()) apply();
    else platform::PostToUiThread([guard, apply] {
      if (guard) apply();
    });
  });
  QObject::connect(owner, &QObject::destroyed, [id] { UnlistenToDriveBusy(id); });
  apply();
  return apply;
}

void SequenceLock::Lock() {
  locked_ = true;
  if (!view_) return;
  // The widgets on the way from the view down to a stop stay live
  // themselves; their other children are greyed one by one.
  std::unordered_set<const QWidget*> onWay;
  for (const QWidget* w : view_->findChildren<QWidget*>()) {
    if (!IsStop(w)) continue;
    for (const QWidget* up = w->parentWidget(); up && up != view_ && onWay.insert(up).second; up = up->parentWidget()) {
    }
  }
  std::vector<QWidget*> todo{view_};
  while (!todo.empty()) {
    QWidget* parent = todo.back();
    todo.pop_back();
    for (QObject* o : parent->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w == nullptr || w->isWindow() || IsStop(w)) continue;
      if (onWay.count(w) != 0) {
        todo.push_back(w);
        continue;
      }
      // Disabled for its own reasons: left as it is.
      if (w->testAttribute(Qt::WA_ForceDisabled)) continue;
      w->setEnabled(false);
      if (std::find(disabled_.begin(), disabled_.end(), w) == disabled_.end()) disabled_.emplace_back(w);
    }
  }
}

void SequenceLock::Unlock() {
  if (!locked_) return;
  locked_ = false;
  for (const QPointer<QWidget>& w : disabled_)
    if (w) w->setEnabled(true);
  disabled_.clear();
}

}  // namespace controls
