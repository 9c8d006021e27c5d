#pragma once
// One running program per user: the first instance listens on a local
// socket named per user (a Unix socket in the temporary folder, where Qt's
// local sockets put a plain name); a later one connects, asks it to come to
// the front and ends. Plain sockets under a QSocketNotifier: the program
// starts without Qt's network library and the libraries it needs.

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace ui {

class SingleInstance {
 public:
  // "Velmora-<user id>" for the program.
  static QString DefaultName(const QString& app = QStringLiteral("Velmora"));

  explicit SingleInstance(QString name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when this is the only instance: it now listens. False when another
  // instance answered; it has been asked to come to the front.
  bool Acquire();
  // Called (on the UI thread) when a later instance asks to come to the front.
  void OnActivate(std::function<void()> f) { onActivate_ = std::move(f); }

 private:
  void Accept();
  void Drop(int fd);

  QString name_;
  QString path_;  // the socket's file
  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> listening_;
  // The connections of later instances, kept until they close them.
  std::map<int, std::unique_ptr<QSocketNotifier>> callers_;
  std::function<void()> onActivate_;
};

}  // namespace ui
