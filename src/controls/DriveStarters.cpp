#include "controls/DriveStarters.h"

#include "core/DriveSequence.h"
#include "platform/WorkerRunner.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace controls {

namespace {

struct Greying {
  int transferDialogs = 0;
  int nextId = 1;
  std::map<int, std::function<void()>> listeners;
  int sequenceListener = 0;
};

Greying& State() {
  static Greying g;
  return g;
}

void NotifyGreying() {
  // A copy: a listener may remove itself.
  const std::map<int, std::function<void()>> listeners = State().listeners;
  for (const auto& [id, l] : listeners) l();
}

}  // namespace

bool DriveBusy() { return drive::DriveSequence::Instance().Busy() || State().transferDialogs > 0; }

void NoteTransferDialog(bool open) {
  Greying& g = State();
  g.transferDialogs = std::max(0, g.transferDialogs + (open ? 1 : -1));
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
  const auto apply = [starters, held = std::move(held)] {
    const bool off = drive::DriveSequence::Instance().Busy() || (held && held());
    for (const QPointer<QAbstractButton>& b : *starters)
      if (b && b->isEnabled() == off) b->setEnabled(!off);
  };
  QPointer<QWidget> guard(owner);
  const int id = drive::DriveSequence::Instance().Listen([guard, apply](bool) {
    if (!guard) return;
    // The owner's widgets are touched on its own thread only.
    if (QThread::currentThread() == guard->thread()) apply();
    else platform::PostToUiThread([guard, apply] {
      if (guard) apply();
    });
  });
  QObject::connect(owner, &QObject::destroyed, [id] { drive::DriveSequence::Instance().Unlisten(id); });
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
