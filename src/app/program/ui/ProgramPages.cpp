/*
 * Connects the program's page families, cloud commands and dialogs to the shell in one call.
 * Registration only stores factories, sources and hooks for later use, so it belongs before the
 * first page is opened or command is run.
 */
#include "app/program/ui/ProgramPages.h"

#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "cam/ui/CamPagesRegistry.h"
#include "cloud/CloudSession.h"
#include "cloud/ui/CloudCommands.h"
#include "comm/CloudBackup.h"
#include "comm/ui/CommDialogs.h"
#include "core/SystemSettings.h"
#include "monitor/plcdm/ui/PlcDMForm.h"
#include "monitor/ui/MonitorPagesRegistry.h"
#include "pages/catalogue/model/Catalogue.h"
#include "pages/engine/ui/SettingPagesRegistry.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/stick/ui/CopyStickRegistry.h"
#include "platform/Profile.h"
#include "plc/ui/PlcPagesRegistry.h"
#include "scope/ui/IoTraceForm.h"
#include "scope/ui/ScopeForm.h"

#include <QString>

namespace programui {

// The profile is captured by reference or passed on by address, so it must outlive the scope
// forms' use of their sources.
void InstallPagesAndCommands(CDbInterface* db, const QString& configPath, platform::Profile& profile) {
  cloudui::InstallCloudCommands(db, configPath);
  // The page families of the program, over the one setting-page view.
  pagesui::RegisterSettingPages(pages::AllPages());
  monitorui::RegisterMonitorPages();
  monitorui::RegisterPlcMonitorPage(&profile);
  paramsui::RegisterParamPages(db);
  stickui::RegisterCopyStick(db);
  scope::RegisterScopeForms();
  scope::CIOSCFormView::SetProfileSource([&profile] { return &profile; });
  scope::RegisterIoTraceForms();
  scope::CIOSCIOFormView::SetProfileSource([&profile] { return &profile; });
  plcui::RegisterPlcPages(&profile);
  camui::RegisterCamPages(&profile);
  // The name is fetched when the source is asked, so a login after installation is seen.
  comm::SetCloudUserNameSource([] { return g_UserName.get(); });
  namespace cmd = shell::cmd;
  // Both modes are loaded when the command runs, so the dialog gets their current values rather
  // than those at start-up.
  shell::SetCommandHook(cmd::kCommSettings, [](QWidget* w) {
    RunComSetDialog(w, g_RunMode.load(), g_OperatingMode.load());
  });
  shell::SetCommandHook(cmd::kDriveInformation, [](QWidget* w) { RunDriveInfoDialog(w); });
  shell::SetCommandHook(cmd::kManualFrame, [](QWidget* w) { RunManualFrameDialog(w); });
}

}  // namespace programui
