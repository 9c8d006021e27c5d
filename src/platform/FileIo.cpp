/*
 * Reads a file into memory under a byte limit, and replaces a file by way of a temporary sibling.
 * Both writers end in the same routine: the whole-buffer one passes its data as a single piece.
 * That routine resolves links, creates the temporary file, copies the old mode, runs the producer,
 * then flushes, closes and renames, in that order. A failure before the rename takes the temporary
 * file away again. Descriptors belong to a small owner class, so early returns close them.
 */
#include "platform/FileIo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace platform {

namespace {

QString Errno(const char* what, const std::string& path, int err) {
  return QStringLiteral("%1 %2: %3")
      .arg(QString::fromUtf8(what), QFile::decodeName(QByteArray::fromStdString(path)),
           QString::fromLocal8Bit(std::strerror(err)));
}

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Owns one descriptor, with -1 for none. It cannot be copied, as two owners would close the same
// number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes and reports the result (close can report a deferred write error).
  int close() {
    // The number is forgotten even when close fails, so neither reset() nor the destructor closes
    // it again.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string DirName(const std::string& p) {
  const auto slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

std::string BaseName(const std::string& p) {
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Follows symbolic links (at most 40, like the kernel) so that the file a
// link names is replaced rather than the link.
std::string ResolveLinks(std::string p) {
  for (int i = 0; i < 40; ++i) {
    struct stat st;
    // A name that does not exist ends the walk too, so a dangling link yields the path where its
    // file will be created.
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    // One byte more than the link's length, so that a completely filled buffer means the target
    // may be cut off. A reported size of 0 gives 256 bytes.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return p;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's own folder: "/x/a" pointing to "b/c" becomes
    // "/x/b/c".
    p = (target[0] == '/') ? target : DirName(p) + "/" + target;
  }
  return p;
}

// write() may take only part of the data, so this goes on with the rest. On false, errno still
// holds the reason.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The process id separates processes and the counter separates calls within one, across threads
// too; the random part makes a clash with a leftover file unlikely.
std::string TempSuffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(rng() & 0xFFFFFF);
}

}  // namespace

FileReadStatus ReadWholeFile(const QString& path, QByteArray& out, std::size_t maxBytes, QString* error) {
  const std::string p = QFile::encodeName(path).toStdString();
  // O_NONBLOCK so that opening a FIFO does not wait for a writer; only
  // regular files are read.
  Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    const int err = errno;
    SetError(error, Errno("cannot open", p, err));
    return (err == ENOENT || err == ENOTDIR) ? FileReadStatus::NotFound : FileReadStatus::Failed;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    SetError(error, Errno("cannot inspect", p, errno));
    return FileReadStatus::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, QStringLiteral("%1 is not a regular file").arg(path));
    return FileReadStatus::Failed;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    SetError(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
    return FileReadStatus::Failed;
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  QByteArray data;
  data.reserve(static_cast<qsizetype>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd.get(), buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetError(error, Errno("cannot read", p, errno));
      return FileReadStatus::Failed;
    }
    if (r == 0) break;
    // The file may have grown since fstat, so the limit is checked again before each append.
    if (static_cast<size_t>(data.size()) + static_cast<size_t>(r) > maxBytes) {
      SetError(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes));
      return FileReadStatus::Failed;
    }
    data.append(buf, r);
  }
  // Assigned only here, so a failed read leaves the caller's buffer as it was.
  out = std::move(data);
  return FileReadStatus::Ok;
}

bool WriteFileAtomically(const QString& path, QByteArrayView data, QString* error) {
  return WriteFileAtomicallyInPieces(path, [data](const PieceWriter& write) { return write(data); }, error);
}

bool WriteFileAtomicallyInPieces(const QString& path, const std::function<bool(const PieceWriter&)>& produce,
                                 QString* error) {
  if (path.isEmpty()) {
    SetError(error, QStringLiteral("no file name"));
    return false;
  }
  const std::string target = ResolveLinks(QFile::encodeName(path).toStdString());
  const std::string dir = DirName(target);

  std::string temp;
  Fd fd;
  // O_EXCL refuses an existing name, and only that refusal is worth another suffix; other errors
  // end the loop at once.
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    temp = dir + "/." + BaseName(target) + ".tmp-" + TempSuffix();
    fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0 && errno != EEXIST) break;
  }
  if (fd.get() < 0) {
    SetError(error, Errno("cannot create a file in", dir, errno));
    return false;
  }

  // Takes the error number by value, because closing and unlinking may change errno.
  auto fail = [&](const char* what, const std::string& p, int err) {
    SetError(error, Errno(what, p, err));
    fd.reset();
    ::unlink(temp.c_str());
    return false;
  };

  struct stat old;
  // The mode given to open is cut by the umask, so the old file's bits are set explicitly.
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    ::fchmod(fd.get(), old.st_mode & 07777);
  }
  // Keeps the first write error, since errno may have changed by the time the producer returns.
  int writeError = 0;
  const PieceWriter write = [&](QByteArrayView piece) {
    if (writeError != 0) return false;
    if (WriteAll(fd.get(), piece.data(), static_cast<size_t>(piece.size()))) return true;
    writeError = errno != 0 ? errno : EIO;
    return false;
  };
  if (!produce(write)) {
    if (writeError != 0) return fail("cannot write", temp, writeError);
    return fail("gave up writing", temp, ECANCELED);
  }
  // Flushed before the rename, or a crash could leave the target's name on incomplete content.
  if (::fsync(fd.get()) != 0) return fail("cannot flush", temp, errno);
  if (fd.close() != 0) return fail("cannot write", temp, errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot replace", target, errno);

  // Make the rename itself durable; a failure here no longer loses data.
  Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.get() >= 0) ::fsync(dirFd.get());
  return true;
}

}  // namespace platform
