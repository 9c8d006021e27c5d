#pragma once
// The real, built Velmora for one whole-program test: started from a
// program folder of its own (the program, a copy of its parameter
// database and a config.ini with the language asked for) with a temporary
// home, on a given X display, against a given cloud server, with its test
// probe on (app/ui/TestProbe.h) so that the test can ask where controls are
// and what they show.

#include "e2e/support/Child.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace e2e {

struct ProgramOptions {
  int language = 0;  // 0 Chinese, 1 English (config.ini "System"/"LanguageType")
  QString project;   // a project file opened at start; empty: none
  QString cloudUrl;  // VELMORA_CLOUD
  QString display;   // ":N"
  QStringList environment;  // "NAME=value" for this run besides the harness's own
  // A run mode (config.ini "System"/"RunMode" 1) whose fixed project
  // "Data/RunMode.vpj" is a copy of this file; empty: project mode.
  QString runModeProject;
  // Called once the run-mode dialog shows: chooses the operating mode as a
  // user does.
  std::function<void()> chooseOperatingMode;
  // SQL run on the program's copy of the parameter database before it
  // starts (e.g. a table taken out); empty: none.
  QString databaseChange;
};

// One answer of the probe.
struct ProbeAnswer {
  bool ok = false;
  QStringList fields;  // after "ok"
  QString error;       // after "error"
  int Int(int i) const { return fields.value(i).toInt(); }
};

// A program folder of its own in `folder`: the built Velmora (a hard link
// where the file system allows one, else a copy), a copy of its parameter
// database and a config.ini with the language, the run mode and no
// automatic login. The
// program keeps config.ini and its database beside itself, so a test that
// starts it from the build folder would change them for every other test.
bool MakeProgramFolder(const QString& folder, int language, QString* error, int runMode = 0);

// The file in `workDir` where the programs started there write each
// exchange with the drive they start on their UI thread, and what it holds
// (empty: none was found).
QString UiExchangeFindingsPath(const QString& workDir);
QString UiExchangeFindings(const QString& workDir);

class Program {
 public:
  // Starts Velmora and waits until its main window is shown.
  bool Start(const QString& workDir, const ProgramOptions& options, QString* error);
  void Stop() { process_.Stop(); }
  bool Running() const { return process_.Running(); }
  // Sends `signal` to the program; whether it was running.
  bool Signal(int signal) { return process_.Signal(signal); }
  // Waits at most `ms` for the program to end; whether it has.
  bool WaitEnded(int ms) { return process_.WaitEnded(ms); }

  // Asks the probe; a probe that does not answer within the bound (the
  // program ended or hangs) is a Failure.
  ProbeAnswer Ask(const QStringList& query);
  QString ErrorTail() const { return process_.ErrorTail(); }
  int ExitCode() const { return process_.ExitCode(); }

 private:
  Child process_{QStringLiteral("Velmora")};
};

}  // namespace e2e
