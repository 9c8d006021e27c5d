#include "app/ui/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace ui {

QString SingleInstance::DefaultName(const QString& app) {
  return app + QStringLiteral("-") + QString::number(static_cast<qulonglong>(getuid()));
}

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire() {
  {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(300)) {
      probe.write("activate\n");
      probe.waitForBytesWritten(300);
      probe.disconnectFromServer();
      return false;
    }
  }
  // Nobody answered: a socket file left by a crashed instance is stale.
  QLocalServer::removeServer(name_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // Could not listen (for example a read-only runtime folder): run anyway.
    server_.reset();
    return true;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (onActivate_) onActivate_();
    }
  });
  return true;
}

}  // namespace ui
