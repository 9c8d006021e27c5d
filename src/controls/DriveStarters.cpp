#include "controls/DriveStarters.h"

#include "core/DriveSequence.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <memory>
#include <vector>

namespace controls {

void DisableWhileDriveBusy(QWidget* owner, std::initializer_list<QAbstractButton*> buttons) {
  auto starters = std::make_shared<std::vector<QPointer<QAbstractButton>>>();
  for (QAbstractButton* b : buttons)
    if (b) starters->emplace_back(b);
  const auto apply = [starters] {
    const bool busy = drive::DriveSequence::Instance().Busy();
    for (const QPointer<QAbstractButton>& b : *starters)
      if (b && b->isEnabled() == busy) b->setEnabled(!busy);
  };
  QPointer<QWidget> guard(owner);
  const int id = drive::DriveSequence::Instance().Listen([guard, apply](bool) {
    if (!guard) return;
    // The owner's widgets are touched on its own thread only.
    if (QThread::currentThread() == guard->thread()) apply();
    else QMetaObject::invokeMethod(guard, apply, Qt::QueuedConnection);
  });
  QObject::connect(owner, &QObject::destroyed, [id] { drive::DriveSequence::Instance().Unlisten(id); });
  apply();
}

}  // namespace controls
