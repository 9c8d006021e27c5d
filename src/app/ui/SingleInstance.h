#pragma once
// One running program per user: the first instance listens on a local
// socket named per user; a later one connects, asks it to come to the
// front and ends.

#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace ui {

class SingleInstance {
 public:
  // "Velmora-<user id>" for the program.
  static QString DefaultName(const QString& app = QStringLiteral("Velmora"));

  explicit SingleInstance(QString name);
  ~SingleInstance();

  // True when this is the only instance: it now listens. False when another
  // instance answered; it has been asked to come to the front.
  bool Acquire();
  // Called (on the UI thread) when a later instance asks to come to the front.
  void OnActivate(std::function<void()> f) { onActivate_ = std::move(f); }

 private:
  QString name_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onActivate_;
};

}  // namespace ui
