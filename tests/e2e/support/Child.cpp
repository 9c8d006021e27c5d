/*
 * Starts and supervises the processes of a whole-program test, and bounds and times the waits on
 * them. Child owns one QProcess from Start to Stop; with none held, its reading, writing and
 * signalling calls report failure instead of touching a process. WaitFor repeats a test's
 * condition with Poll's pauses and passes each success to NoteWait, whose per-kind maxima
 * LongestWaits prints. RunToEnd handles short programs without a Child.
 */
#include "e2e/support/Child.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <map>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace e2e {

void Poll::Pause() {
  using namespace std::chrono_literals;
  // For example, 0.5 s into the wait the pause is 20 ms, at 3 s it is 100 ms.
  QThread::msleep(std::chrono::steady_clock::now() - start_ < 1s ? 20 : 100);
}

namespace {

struct LongestWait {
  std::chrono::steady_clock::duration took{};
  QString what;
};

std::map<std::string, LongestWait>& Longest() {
  static std::map<std::string, LongestWait> longest;
  return longest;
}

}  // namespace

void NoteWait(const char* kind, std::chrono::steady_clock::duration took, const QString& what) {
  LongestWait& longest = Longest()[kind];
  // A kind seen for the first time starts at zero, and a tie keeps the earlier entry.
  if (took > longest.took) longest = {took, what};
}

QString LongestWaits() {
  QStringList out;
  for (const auto& [kind, longest] : Longest()) {
    out << QStringLiteral("%1 %2 ms (%3)")
               .arg(QString::fromStdString(kind))
               .arg(std::chrono::duration_cast<std::chrono::milliseconds>(longest.took).count())
               .arg(longest.what);
  }
  return out.join(QStringLiteral(", "));
}

bool WaitFor(const std::function<bool()>& done, const QString& what) {
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + kLongWait;
  Poll poll;
  for (;;) {
    // The clock is read before the condition, so a pass that starts after the deadline still asks
    // once more before giving up.
    const bool late = std::chrono::steady_clock::now() > deadline;
    if (done()) {
      NoteWait("state", std::chrono::steady_clock::now() - start, what);
      return true;
    }
    if (late) return false;
    poll.Pause();
  }
}

Child::Child(QString name) : name_(std::move(name)) {}

Child::~Child() { Stop(); }

bool Child::Start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  const QString& stderrPath, int deathSignal, QString* error) {
  // A child still held from an earlier Start is ended first, so one object never owns two
  // processes.
  Stop();
  stderrPath_ = stderrPath;
  process_ = std::make_unique<QProcess>();
  process_->setProcessEnvironment(env);
  if (stderrPath.isEmpty()) {
    process_->setStandardErrorFile(QProcess::nullDevice());
  } else {
    process_->setStandardErrorFile(stderrPath);
  }
  // Taken before the fork: the lambda runs in the new process, where getpid() would give the
  // child's own id.
  const pid_t parent = getpid();
  process_->setChildProcessModifier([deathSignal, parent] {
    prctl(PR_SET_PDEATHSIG, deathSignal);
    // The test may have ended between the fork and the line above.
    if (getppid() != parent) raise(deathSignal);
  });
  process_->start(program, args);
  if (!process_->waitForStarted(static_cast<int>(std::chrono::milliseconds(kLongWait).count()))) {
    if (error) *error = name_ + QStringLiteral(" did not start: ") + process_->errorString();
    // Dropping the failed process leaves the object as if never started.
    process_.reset();
    return false;
  }
  return true;
}

std::optional<QString> Child::ReadLine(std::chrono::milliseconds bound) {
  if (!process_) return std::nullopt;
  QDeadlineTimer deadline(bound.count());
  for (;;) {
    // Buffered lines come before the state check, so output written just before the process ended
    // is still handed out. A last piece without a line end is not.
    if (process_->canReadLine()) {
      QByteArray line = process_->readLine();
      while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
      return QString::fromUtf8(line);
    }
    if (process_->state() != QProcess::Running || deadline.hasExpired()) return std::nullopt;
    // At least 1 ms, as the time may run out after the check above.
    process_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
}

bool Child::Write(const QByteArray& bytes) {
  if (!Running()) return false;
  if (process_->write(bytes) != bytes.size()) return false;
  // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
  // counts as success.
  return process_->waitForBytesWritten(static_cast<int>(std::chrono::milliseconds(kLongWait).count())) ||
         process_->bytesToWrite() == 0;
}

bool Child::WaitEnded(int ms) {
  return !process_ || process_->state() == QProcess::NotRunning || process_->waitForFinished(ms);
}

bool Child::Running() const { return process_ && process_->state() == QProcess::Running; }

int Child::ExitCode() const {
  if (!process_ || process_->state() != QProcess::NotRunning || process_->exitStatus() != QProcess::NormalExit)
    return -1;
  return process_->exitCode();
}

bool Child::Signal(int signal) {
  const qint64 pid = Running() ? process_->processId() : 0;
  // The test for a positive pid matters: kill() with 0 would signal the test's own process group.
  return pid > 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

void Child::Stop(std::chrono::milliseconds grace) {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->terminate();
    if (!process_->waitForFinished(static_cast<int>(grace.count()))) {
      process_->kill();
      process_->waitForFinished(10000);
    }
  }
  // The exit status goes with the process, so ExitCode gives -1 after this, while ErrorTail still
  // works from the kept path.
  process_.reset();
}

QString Child::ErrorTail(qsizetype bytes) const {
  QFile f(stderrPath_);
  if (stderrPath_.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
  // With 10000 bytes in the file and 4000 asked for, reading starts at 6000.
  if (f.size() > bytes) f.seek(f.size() - bytes);
  return QString::fromUtf8(f.readAll());
}

QProcessEnvironment LoopbackEnvironment(const QString& display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name :
       {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY", "ALL_PROXY",
        "XAUTHORITY", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
        "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "SESSION_MANAGER"}) {
    env.remove(QString::fromLatin1(name));
  }
  env.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
  env.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));
  // An empty display keeps the inherited DISPLAY.
  if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
  return env;
}

bool RunToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env, QString* error) {
  QProcess p;
  p.setProcessEnvironment(env);
  // Merged so that the failure text below includes standard error.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  const int bound = static_cast<int>(std::chrono::milliseconds(kLongWait).count());
  if (!p.waitForStarted(bound) || !p.waitForFinished(bound)) {
    p.kill();
    p.waitForFinished(10000);
    if (error) *error = program + QStringLiteral(" did not end: ") + p.errorString();
    return false;
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (error) {
      *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") +
               QString::fromUtf8(p.readAll());
    }
    return false;
  }
  return true;
}

}  // namespace e2e
