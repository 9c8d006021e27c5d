#pragma once
// A process a whole-program test starts: its standard output read line by
// line with a bound, its standard error kept in a file, and its end made
// sure of: Stop() (also run by the destructor) asks it to end, then kills
// it, and the kernel ends it when the test process dies first.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QProcess;

namespace e2e {

using namespace std::chrono_literals;

// A step of a whole-program test that did not happen within its bound. The
// test body ends there (the test framework reports the exception) and the
// fixture's tear-down still stops every process.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& what) : std::runtime_error(what) {}
  explicit Failure(const char* what) : std::runtime_error(what) {}
  explicit Failure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The bound of every wait for something the program or a stand-in does:
// long, so that a slow, loaded machine never fails a test that is right.
inline constexpr std::chrono::milliseconds kLongWait = 90s;

// The pause between looks at something a test waits for: short at first
// (most things come at once), longer once the wait has gone on for a second,
// so that a long wait (a scan period, a drive's ramp) does not keep the
// program and the stand-ins answering fifty questions a second.
class Poll {
 public:
  void Pause();

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Looks at `done` (pausing as Poll does) until it holds: true then, false
// once the long bound has passed. `done` is asked once more at the bound.
// `what` names it for LongestWaits.
bool WaitFor(const std::function<bool()>& done, const QString& what = {});

// The longest a wait of the test's process took to end well, by kind
// ("state": WaitFor's; "answer": the program's to a question), with what
// it waited for, so that a test's output tells how near a loaded machine
// came to the bound.
void NoteWait(const char* kind, std::chrono::steady_clock::duration took, const QString& what);
QString LongestWaits();

class Child {
 public:
  explicit Child(QString name);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts `program`. Standard error goes to `stderrPath` (empty: dropped).
  // `deathSignal` is sent to it when the test process ends without Stop().
  bool Start(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QString& stderrPath,
             int deathSignal, QString* error);
  // The next line of standard output without its line end; nullopt when
  // none came within `bound` or the process ended.
  std::optional<QString> ReadLine(std::chrono::milliseconds bound);
  bool Write(const QByteArray& bytes);
  // Waits at most `ms` for the process to end; whether it has.
  bool WaitEnded(int ms);
  bool Running() const;
  // The exit status once the process ended by itself (-1 while it runs or
  // when a signal ended it).
  int ExitCode() const;
  // Sends `signal` to the process (as a session's end or a kill does);
  // whether it was running to get it.
  bool Signal(int signal);
  // SIGTERM, up to `grace` for the end, then SIGKILL.
  void Stop(std::chrono::milliseconds grace = 10s);
  const QString& name() const { return name_; }
  // The last `bytes` of standard error (for failure reports).
  QString ErrorTail(qsizetype bytes = 4000) const;

 private:
  QString name_;
  QString stderrPath_;
  std::unique_ptr<QProcess> process_;
};

// The environment of every process a whole-program test starts: the test's
// own, without proxies (nothing but loopback is ever reached), with `display`
// as the X display and nothing that rescales windows.
QProcessEnvironment LoopbackEnvironment(const QString& display);

// Runs a short program to its end (bounded); false with its error text when
// it failed.
bool RunToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env, QString* error);

}  // namespace e2e
