#pragma once
// An X server of its own for one whole-program test: Xvfb on a display
// number it picks itself, listening on its local socket only.

#include "e2e/support/Child.h"

#include <QSize>
#include <QString>

namespace e2e {

class Display {
 public:
  // Starts the server and waits until it takes connections.
  bool Start(const QString& workDir, QString* error, QSize size = QSize(1600, 1200));
  void Stop() { xvfb_.Stop(); }
  // ":N".
  const QString& name() const { return name_; }
  QSize size() const { return size_; }

 private:
  Child xvfb_{QStringLiteral("Xvfb")};
  QString name_;
  QSize size_;
};

}  // namespace e2e
