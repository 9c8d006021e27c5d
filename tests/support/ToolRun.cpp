/*
 * Runs command-line tools for tests, looks them up in PATH and evens out the text they extract.
 * RunTool ties the child's standard output and error to two pipes, reads both until each has ended
 * or the time bound has passed, and then reaps the child. A result returned early, because a pipe
 * or the start failed, keeps started false.
 */
#include "support/ToolRun.h"

#include "support/SkipReport.h"

#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Closes what it holds at the end of the scope.
struct ToolRunFd {
  int fd = -1;
  ~ToolRunFd() { Close(); }
  // Resets fd, so the destructor does nothing after an early Close and no descriptor is closed
  // twice.
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

ToolRun RunTool(const QString& program, const QStringList& args, std::chrono::milliseconds bound,
                const QString& workDir) {
  ToolRun run;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  ToolRunFd outRead{out[0]}, outWrite{out[1]};
  if (::pipe2(err, O_CLOEXEC) != 0) return run;
  ToolRunFd errRead{err[0]}, errWrite{err[1]};

  std::vector<std::string> argStore{program.toStdString()};
  for (const QString& a : args) argStore.push_back(a.toStdString());
  // argv points into argStore's strings, so argStore must not grow or change from here until the
  // spawn.
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = workDir.toStdString();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The pipe ends are close-on-exec; the copies dup2 makes on 1 and 2 are not, so the tool
  // inherits just those.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends must go before the reading: while one is open its pipe never reports
  // its end, and the loop below would run to the deadline.
  outWrite.Close();
  errWrite.Close();
  if (spawned != 0) return run;
  run.started = true;

  // Both pipes are read as the tool writes, so a long output never blocks it.
  std::string output, error;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  bool timedOut = false;
  while (outRead.fd >= 0 || errRead.fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    // poll ignores a negative descriptor, so a pipe already closed is passed as -1 and its revents
    // stays 0.
    pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {errRead.fd, POLLIN, 0}};
    const int n = ::poll(fds, 2, static_cast<int>(left.count()));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    ToolRunFd* ends[2] = {&outRead, &errRead};
    std::string* texts[2] = {&output, &error};
    for (int k = 0; k < 2; ++k) {
      // Any event counts, not just POLLIN: a hang-up without data must reach read, whose 0 closes
      // this end and lets the loop finish.
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[k]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ends[k]->Close();
      }
    }
  }
  // SIGKILL cannot be caught or ignored, so the waitpid below gets to reap a tool that overran its
  // bound.
  if (timedOut) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.finished = !timedOut;
  // A tool ended by a signal of its own leaves exitCode at -1 though finished is true.
  if (!timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.output = QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size()));
  run.error = QString::fromUtf8(error.data(), static_cast<qsizetype>(error.size()));
  return run;
}

::testing::AssertionResult FindTool(const char* name, const char* package, QString* path) {
  *path = QStandardPaths::findExecutable(QString::fromLatin1(name));
  if (path->isEmpty())
    return ::testing::AssertionFailure() << name << " is not installed (scripts/setup installs " << package << ")";
  return ::testing::AssertionSuccess();
}

QString FindOptionalTool(const char* name, const std::string& part) {
  const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
  if (path.isEmpty()) NoteLeftOut(part + ": " + name + " is not installed");
  return path;
}

QString ReadableText(const QString& text) {
  // The simplified-form radicals of the CJK Radicals Supplement that stand
  // for an ideograph of their own; NFKC leaves them as they are.
  static const std::pair<char16_t, char16_t> kRadicals[] = {
      {0x2EA6, 0x4E2C}, {0x2EB0, 0x7E9F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2}, {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D},
      {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ED0, 0x9485}, {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED9, 0x97E6},
      {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C}, {0x2EE5, 0x9C7C},
      {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4}, {0x2EEA, 0x9EFE}, {0x2EEC, 0x9F50},
      {0x2EEE, 0x9F7F}, {0x2EF0, 0x9F99}, {0x2EF3, 0x9F9F},
  };
  // NFKC first turns U+FF1A into ':' and U+2F00 into U+4E00; the table then maps what is left,
  // such as U+2ED4 to U+95E8.
  QString plain = text.normalized(QString::NormalizationForm_KC);
  for (QChar& c : plain) {
    if (c.unicode() < 0x2E80 || c.unicode() > 0x2EFF) continue;
    for (const auto& [radical, ideograph] : kRadicals) {
      if (c.unicode() == radical) c = QChar(ideograph);
    }
  }
  return plain;
}

}  // namespace testsupport
