#include "e2e/support/Program.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

namespace e2e {

namespace {

QString Escape(const QString& s) {
  QString out = s;
  out.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'\t', QStringLiteral("\\t"))
      .replace(u'\n', QStringLiteral("\\n"));
  return out;
}

QString Unescape(const QString& s) {
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const QChar n = s[++i];
    out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
  }
  return out;
}

}  // namespace

QString UiExchangeFindingsPath(const QString& workDir) { return workDir + QStringLiteral("/ui-thread-exchanges.txt"); }

QString UiExchangeFindings(const QString& workDir) {
  QFile f(UiExchangeFindingsPath(workDir));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

bool MakeProgramFolder(const QString& folder, int language, QString* error, int runMode) {
  const QString bin = qEnvironmentVariable("VELMORA_BIN_DIR");
  const QString program = bin + QStringLiteral("/Velmora");
  const QString db = bin + QStringLiteral("/Data/Data.db");
  if (!QFile::exists(program) || !QFile::exists(db)) {
    if (error) *error = QStringLiteral("Velmora or its database is not built in ") + bin;
    return false;
  }
  QDir().mkpath(folder + QStringLiteral("/Data"));
  const QString target = folder + QStringLiteral("/Velmora");
  // A second start in the same folder (a restart) places them again.
  QFile::remove(target);
  QFile::remove(folder + QStringLiteral("/Data/Data.db"));
  if (::link(QFile::encodeName(program).constData(), QFile::encodeName(target).constData()) != 0 &&
      !QFile::copy(program, target)) {
    if (error) *error = QStringLiteral("cannot place the program in ") + folder;
    return false;
  }
  QFile::setPermissions(target, QFile::permissions(program));
  if (!QFile::copy(db, folder + QStringLiteral("/Data/Data.db"))) {
    if (error) *error = QStringLiteral("cannot copy the database");
    return false;
  }
  QFile ini(folder + QStringLiteral("/config.ini"));
  if (!ini.open(QIODevice::WriteOnly)) {
    if (error) *error = QStringLiteral("cannot write ") + ini.fileName();
    return false;
  }
  // No automatic login: the tests log in through the dialog.
  ini.write(QStringLiteral("[System]\r\nRunMode=%1\r\nLanguageType=%2\r\nLogOn=0\r\nKeepPWD=0\r\n")
                .arg(runMode)
                .arg(language)
                .toUtf8());
  return true;
}

bool Program::Start(const QString& workDir, const ProgramOptions& o, QString* error) {
  const QString folder = workDir + QStringLiteral("/program");
  const QString home = workDir + QStringLiteral("/home");
  const bool runMode = !o.runModeProject.isEmpty();
  if (!MakeProgramFolder(folder, o.language, error, runMode ? 1 : 0)) return false;
  if (!o.databaseChange.isEmpty()) {
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Data/Data.db"));
    char* message = nullptr;
    const bool changed = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, o.databaseChange.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!changed && error) *error = QStringLiteral("cannot change the database: ") + QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    if (!changed) return false;
  }
  if (runMode) {
    const QString fixed = folder + QStringLiteral("/Data/RunMode.vpj");
    QFile::remove(fixed);
    if (!QFile::copy(o.runModeProject, fixed)) {
      if (error) *error = QStringLiteral("cannot place the run mode's project");
      return false;
    }
  }
  for (const char* d : {"", "/.config", "/.local/share", "/.cache", "/tmp", "/runtime"}) {
    QDir().mkpath(home + QString::fromLatin1(d));
  }
  QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment env = LoopbackEnvironment(o.display);
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
  // The single-instance socket lives in the temporary folder: one of its own.
  env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("VELMORA_CLOUD"), o.cloudUrl);
  env.insert(QStringLiteral("VELMORA_TEST_PROBE"), QStringLiteral("1"));
  // Every exchange with the drive the program starts on its UI thread is
  // written here; the test fails on it (UiExchangeFindings).
  env.insert(QStringLiteral("VELMORA_UI_EXCHANGE_CHECK"), UiExchangeFindingsPath(workDir));
  // The drives on pseudo-terminals are served by the stand-in's process: a
  // loaded machine may keep it from answering for longer than a drive
  // takes, so the program waits seconds for their replies; not longer, so
  // that a request lost on the line (tried three times, the page's thread
  // waiting) holds the program up for less than the harness waits for it.
  env.insert(QStringLiteral("VELMORA_TEST_REPLY_WAIT_MS"),
             QString::number(std::chrono::milliseconds(kLongWait).count() / 20));
  // In the sanitizer build: libxkbcommon-x11 hands strndup a buffer that is
  // not terminated within the length it passes (the interceptor reads the
  // whole length), and the X libraries keep memory to the end; neither is
  // ours, so both checks are off for whole-program runs.
  env.insert(QStringLiteral("ASAN_OPTIONS"),
             env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":intercept_strndup=0:detect_leaks=0"));

  for (const QString& e : o.environment) {
    const qsizetype eq = e.indexOf(u'=');
    if (eq > 0) env.insert(e.left(eq), e.mid(eq + 1));
  }

  QStringList args;
  if (!o.project.isEmpty()) args << o.project;
  if (!process_.Start(folder + QStringLiteral("/Velmora"), args, env, workDir + QStringLiteral("/velmora.err"), SIGKILL,
                      error)) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  bool chosen = false;
  for (;;) {
    const ProbeAnswer a = Ask({QStringLiteral("windows")});
    if (a.ok && a.fields.mid(1).contains(QStringLiteral("CMainFrame"))) return true;
    if (a.ok && !chosen && o.chooseOperatingMode && a.fields.mid(1).contains(QStringLiteral("CRunModeDlg"))) {
      chosen = true;
      o.chooseOperatingMode();
    }
    if (std::chrono::steady_clock::now() > deadline) {
      if (error) *error = QStringLiteral("the main window did not show");
      return false;
    }
    QThread::msleep(50);
  }
}

ProbeAnswer Program::Ask(const QStringList& query) {
  QStringList escaped;
  for (const QString& q : query) escaped << Escape(q);
  if (!process_.Write((escaped.join(u'\t') + u'\n').toUtf8())) {
    throw Failure(QStringLiteral("Velmora has ended; it said: ") + ErrorTail());
  }
  const auto asked = std::chrono::steady_clock::now();
  const auto deadline = asked + kLongWait;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const std::optional<QString> line = process_.ReadLine(std::max(left, std::chrono::milliseconds(1)));
    if (!line) {
      throw Failure(QStringLiteral("Velmora did not answer \"") + query.join(u' ') + QStringLiteral("\"; it said: ") +
                    ErrorTail());
    }
    QStringList f = line->split(u'\t');
    if (f.value(0) != u"probe") continue;  // anything else the program printed
    NoteWait("answer", std::chrono::steady_clock::now() - asked, query.join(u' '));
    for (QString& s : f) s = Unescape(s);
    ProbeAnswer a;
    a.ok = f.value(1) == u"ok";
    if (a.ok)
      a.fields = f.mid(2);
    else
      a.error = f.value(2);
    return a;
  }
}

}  // namespace e2e
