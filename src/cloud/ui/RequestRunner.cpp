#include "cloud/ui/RequestRunner.h"

#include "platform/WorkerRunner.h"

#include <QCursor>
#include <QGuiApplication>

namespace cloudui {

void RequestRunner::Run(const std::function<void()>& work) {
  const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    bool on;
    ~Restore() {
      if (on) QGuiApplication::restoreOverrideCursor();
    }
  } restore{gui};
  platform::WorkerRunner::Run(work);
}

}  // namespace cloudui
