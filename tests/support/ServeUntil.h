#pragma once
// Serves the test thread's event loop until `done` holds (true) or a minute
// has passed (false): long enough for a loaded machine, bounded so a fault
// fails the test instead of hanging it.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

inline bool ServeUntil(const std::function<bool()>& done) {
  QDeadlineTimer bound(60000);
  while (!done()) {
    if (bound.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}
