#pragma once
// The application object: start-up in its fixed order (database, config.ini,
// language and run-mode choices, font, main frame, command-line project)
// and the release of what it made at exit. While it lives it is how the
// program ends after a failure (platform/WorkerFailure.h).

#include "platform/IniFile.h"
#include "platform/Profile.h"

#include <QFont>
#include <QString>

#include <functional>
#include <QStringList>

#include <memory>

class CDbInterface;

namespace ui {

class CMainFrame;
class CommDriveCommands;

struct StartOptions {
  QString appDir;        // folder of the program: config.ini, Data/Data.db, Skin/, help documents
  QString profilePath;   // empty: the per-user profile in the user's config folder
  QStringList arguments; // after the program path: an optional project file
  bool showMaximized = true;
  // Called once the database is open and config.ini known, just before the
  // main frame is made: the program installs the commands of the other
  // subsystems here (the frame's automatic login needs them at once).
  std::function<void(CDbInterface* db, const QString& configPath)> beforeMainFrame;
};

class CZamrelApp {
 public:
  explicit CZamrelApp(StartOptions options);
  ~CZamrelApp();
  CZamrelApp(const CZamrelApp&) = delete;
  CZamrelApp& operator=(const CZamrelApp&) = delete;

  // Start-up; false ends the process (every message has been shown).
  bool InitInstance();
  // The program's end: releases the main frame (its pages send their
  // close-time writes as they go), waits for every stop sent until then
  // to end, then releases the drive commands, the link and the database.
  int ExitInstance();

  // How the program ends after an exception on one of its threads, on the
  // UI thread (the one place that decides it; installed while the object
  // lives): with the main window up, the window leaves as on a quit (the
  // leaving sequence; the pages' close-time writes go out first); once the
  // program's end has begun, nothing more (the end runs on and its status
  // says the failure); during start-up, before the window, the stops under
  // way end and the process ends at once with a failure status (no page is
  // open and nothing is being saved then).
  void EndAfterFailure();
  // How the program ends inside exit() once the window system went away
  // (ui::ForcedExitEnding): the main window's leaving of a quit, without
  // the window system (CMainFrame::LeaveWithoutWindowSystem), then the
  // stops sent until then end; the status the program then ends with.
  int EndWithoutWindowSystem();

  CMainFrame* mainFrame() const { return frame_.get(); }
  CDbInterface* db() const { return db_.get(); }
  platform::IniFile& config() { return config_; }
  platform::Profile& profile() { return profile_; }
  platform::RecentFileList& recent() { return recent_; }
  const QString& databasePath() const { return databasePath_; }
  const QFont& appFont() const { return appFont_; }

  // Opens the project named on the command line (nothing without one).
  void OpenCommandLineProject();

 private:
  StartOptions options_;
  platform::IniFile config_;
  platform::Profile profile_;
  platform::RecentFileList recent_;
  QString databasePath_;
  std::unique_ptr<CDbInterface> db_;
  std::unique_ptr<CommDriveCommands> drive_;
  bool linkInstalled_ = false;  // the cloud tunnel is the active register link
  std::unique_ptr<CMainFrame> frame_;
  QFont appFont_;
  bool ending_ = false;                 // ExitInstance has begun
  std::function<void()> endingBefore_;  // the failure ending set before this object's
};

}  // namespace ui
