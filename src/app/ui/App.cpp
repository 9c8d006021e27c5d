#include "app/ui/App.h"

#include "core/AppGlobals.h"
#include "core/ParameterDatabase.h"
#include "core/StopPath.h"
#include "project/CORVANProject.h"
#include "project/ProjectCommands.h"
#include "app/model/LanguageChoice.h"
#include "app/model/ShellGlobals.h"
#include "app/model/Startup.h"
#include "app/model/CommandHooks.h"
#include "app/ui/CommDriveCommands.h"
#include "app/ui/Dialogs.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "app/ui/MainFrame.h"
#include "nobra/DbInterface.h"
#include "platform/QtLanguage.h"
#include "platform/WorkerFailure.h"
#include "platform/ui/DialogRunner.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// The language dialog of start-up: it only stores the choice.
class StartupLanguage : public shell::ILanguageShell {
 public:
  explicit StartupLanguage(platform::IniFile& config) : config_(config) {}
  bool RunMode() const override { return false; }
  bool ProjectOpen() const override { return false; }
  QString ProjectPath() const override { return {}; }
  bool QueryCloseProject() override { return true; }
  bool OpenProjectFile(const QString&) override { return false; }
  void ReloadMainMenu() override {}
  void LoadLanguageTable() override {}
  void OpenParameterList() override {}
  void WriteLanguage(int language) override { shell::WriteLanguageType(config_, language); }

 private:
  platform::IniFile& config_;
};

}  // namespace

CZamrelApp::CZamrelApp(StartOptions options)
    : options_(std::move(options)),
      config_(shell::ConfigPath(options_.appDir)),
      profile_(options_.profilePath.isEmpty() ? platform::Profile(QStringLiteral("Velmora"))
                                              : platform::Profile(QStringLiteral("Velmora"), options_.profilePath)) {
  endingBefore_ = platform::OnFailure([this] { EndAfterFailure(); });
}

CZamrelApp::~CZamrelApp() {
  ExitInstance();
  platform::OnFailure(std::move(endingBefore_));
}

void CZamrelApp::EndAfterFailure() {
  // The program's end runs on; its status says the failure.
  if (ending_) return;
  // The window leaves as on a quit; the program then ends failing.
  if (frame_) {
    frame_->QuitAsked();
    return;
  }
  // Start-up: nothing but the stops may be under way that must finish.
  drive::WaitForStops();
  std::fflush(nullptr);
  std::_Exit(EXIT_FAILURE);
}

int CZamrelApp::EndWithoutWindowSystem() {
  ending_ = true;
  // During start-up (no window yet) and once the window went (its deletion
  // may be what waits below), only the stops under way.
  if (frame_) frame_->LeaveWithoutWindowSystem();
  drive::WaitForStops();
  return EXIT_SUCCESS;
}

bool CZamrelApp::InitInstance() {
  // Everything before the language is read shows in Chinese, Qt's own
  // texts included.
  g_LanguageType.store(0);
  platform::FollowQtLanguage(0);
  g_ProjectBlock.m_bProjectOpen.store(0);
  g_AppDir = options_.appDir;
  recent_.Load(profile_);

  databasePath_ = ParameterDatabasePath(g_AppDir);
  if (!QFileInfo::exists(databasePath_)) {
    const QString chosen =
        dlg::GetOpenFileName(nullptr, QStringLiteral("打开"), g_AppDir, QStringLiteral("Database file(*.db)"));
    if (chosen.isEmpty()) return false;
    databasePath_ = chosen;  // for this run only
  }
  DbOpenResult opened = OpenParameterDatabase(databasePath_, 0);
  db_ = std::move(opened.db);
  if (opened.status != DbOpenStatus::Opened) return false;

  const shell::SystemSettings settings = shell::ReadSystemSettings(config_);
  g_RunMode.store(settings.runMode);
  g_LanguageType.store(settings.language);
  platform::FollowQtLanguage(settings.language);  // 10 (ask) keeps Chinese until the choice
  if (settings.language == 10) {
    StartupLanguage startup(config_);
    CLangSetDlg dlg([&startup](int s) { return shell::ApplyLanguageChoice(startup, s); });
    dlg::Exec(dlg);
    if (dlg.closedWithoutChoice() || g_LanguageType.load() == 10) return false;
  }
  g_LogOn.store(settings.logOn);
  g_KeepPassword.store(settings.keepPassword);

  g_OperatingMode.store(0);
  if (settings.runMode != 0) {
    CRunModeDlg dlg;
    dlg::Exec(dlg);
    if (!dlg.chosen()) return false;
  }

  appFont_ = QFont(QStringLiteral("Arial"));
  appFont_.setPixelSize(16);
  appFont_.setBold(true);

  // The register operations reach the drive through the cloud tunnel.
  comm::SetActiveRegisterLink(&comm::TheCloudTunnel());
  linkInstalled_ = true;
  // The frame's drive commands run on the communication layer.
  drive_ = std::make_unique<CommDriveCommands>();
  shell::SetDriveCommands(drive_.get());

  if (options_.beforeMainFrame) options_.beforeMainFrame(db_.get(), config_.path());

  FrameContext ctx;
  ctx.db = db_.get();
  ctx.config = &config_;
  ctx.profile = &profile_;
  ctx.recent = &recent_;
  ctx.appDir = g_AppDir;
  frame_ = std::make_unique<CMainFrame>(ctx);
  if (!frame_->RunMode()) frame_->SetTitle(g_MainTitle);
  if (options_.showMaximized) {
    frame_->showMaximized();
  } else {
    frame_->resize(1280, 800);
    frame_->show();
  }
  OpenCommandLineProject();
  return true;
}

void CZamrelApp::OpenCommandLineProject() {
  if (options_.arguments.isEmpty() || !frame_) return;
  const QString path = options_.arguments.first();
  if (path.isEmpty()) return;
  project::OnOpenProject(*frame_, QFileInfo(path).absoluteFilePath());
}

int CZamrelApp::ExitInstance() {
  ending_ = true;
  frame_.reset();
  // A stop sent as the window went (a take-back of a page's cut start) goes
  // out while the link is still there.
  drive::WaitForStops();
  if (drive_) {
    shell::SetDriveCommands(nullptr);
    drive_.reset();
  }
  if (linkInstalled_) {
    comm::SetActiveRegisterLink(nullptr);
    linkInstalled_ = false;
  }
  db_.reset();
  return 0;
}

}  // namespace ui
