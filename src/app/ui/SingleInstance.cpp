#include "app/ui/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ui {

namespace {

// The address of the socket file `path`; false when it does not fit.
bool AddressOf(const QByteArray& path, sockaddr_un& a) {
  a = {};
  a.sun_family = AF_UNIX;
  if (path.size() >= static_cast<int>(sizeof a.sun_path)) return false;
  std::memcpy(a.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
  return true;
}

// Whether an instance answers on `path` within `ms`; if so it is told to
// come to the front.
bool AskToActivate(const QByteArray& path, int ms) {
  sockaddr_un a;
  if (!AddressOf(path, a)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (!connected && (errno == EINPROGRESS || errno == EAGAIN)) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t len = sizeof error;
    connected = poll(&p, 1, ms) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  if (connected) {
    static const char kActivate[] = "activate\n";
    (void)send(fd, kActivate, sizeof kActivate - 1, MSG_NOSIGNAL);
  }
  close(fd);
  return connected;
}

}  // namespace

QString SingleInstance::DefaultName(const QString& app) {
  return app + QStringLiteral("-") + QString::number(static_cast<qulonglong>(getuid()));
}

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {
  path_ = name_.startsWith(u'/') ? name_ : QDir::cleanPath(QDir::tempPath()) + u'/' + name_;
}

SingleInstance::~SingleInstance() {
  for (auto& [fd, notifier] : callers_) {
    notifier.reset();
    close(fd);
  }
  if (listenFd_ < 0) return;
  listening_.reset();
  close(listenFd_);
  QFile::remove(path_);
}

bool SingleInstance::Acquire() {
  const QByteArray path = QFile::encodeName(path_);
  if (AskToActivate(path, 300)) return false;
  // Nobody answered: a socket file left by a crashed instance is stale.
  QFile::remove(path_);
  sockaddr_un a;
  // The socket is bound under a name of its own, made the user's only, and
  // then given its name, so nobody else can connect in between. Could not
  // listen (for example a read-only folder): run anyway.
  const QByteArray staging = path + ".new" + QByteArray::number(static_cast<qlonglong>(getpid()));
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0 || !AddressOf(staging, a) || bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    return true;
  }
  if (chmod(staging.constData(), S_IRWXU) != 0 || listen(listenFd_, 8) != 0 ||
      rename(staging.constData(), path.constData()) != 0) {
    unlink(staging.constData());
    close(listenFd_);
    listenFd_ = -1;
    return true;
  }
  listening_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(), [this] { Accept(); });
  return true;
}

void SingleInstance::Accept() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // What the caller sends is not looked at; its connection is closed when
    // it closed it.
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this, fd] {
      char buf[64];
      ssize_t n;
      while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) Drop(fd);
    });
    callers_.emplace(fd, std::move(notifier));
    if (onActivate_) onActivate_();
  }
}

void SingleInstance::Drop(int fd) {
  const auto it = callers_.find(fd);
  if (it == callers_.end()) return;
  // The notifier whose signal runs this goes after the signal returned.
  it->second->setEnabled(false);
  it->second.release()->deleteLater();
  callers_.erase(it);
  close(fd);
}

}  // namespace ui
