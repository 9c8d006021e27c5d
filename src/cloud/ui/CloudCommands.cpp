/*
 * Connects the frame's commands to the cloud dialogs. InstallCloudCommands first sets the cloud
 * environment, then registers hooks that capture nothing and so keep neither `db` nor
 * `configPath`. A triggered hook calls a Run function, which builds its dialog on the stack and
 * hands it to dlg::Exec. The hooks for the DTU settings and the cloud configuration test their
 * condition before opening anything.
 */
#include "cloud/ui/CloudCommands.h"

#include "core/AppGlobals.h"
#include "project/CORVANProject.h"
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "cloud/CloudSession.h"
#include "cloud/ui/CloudDialogs.h"
#include "platform/ui/DialogRunner.h"

namespace cloudui {

void InstallCloudCommands(CDbInterface* db, const QString& configPath) {
  cloud::SetEnvironment(cloud::EnvironmentFromConfig(db, configPath));
  namespace cmd = shell::cmd;
  shell::SetCommandHook(cmd::kLogin, [](QWidget* w) { RunLoginDialog(w, false); });
  shell::SetCommandHook(cmd::kPermissionSetting, [](QWidget* w) { RunLoginDialog(w, false); });
  shell::SetCommandHook(shell::kAutoLoginHook, [](QWidget* w) { RunLoginDialog(w, true); });
  shell::SetCommandHook(cmd::kDtuList, [](QWidget* w) { RunDtuListDialog(w); });
  // The condition is read again at each trigger, so the command does nothing while the DTU's name
  // or id is empty.
  shell::SetCommandHook(cmd::kDtuSettings, [](QWidget* w) {
    if (DtuSettingsEnabled()) RunDtuSettingsDialog(w);
  });
  shell::SetCommandHook(cmd::kConfigList, [](QWidget* w) { RunConfigListDialog(w); });
  shell::SetCommandHook(cmd::kCloudConfig, [](QWidget* w) {
    if (CloudConfigEnabled()) RunCloudConfigDialog(w);
  });
}

void RunLoginDialog(QWidget* parent, bool automatic) {
  CUserSetDlg d(automatic, parent);
  dlg::Exec(d);
}

void RunDtuListDialog(QWidget* parent) {
  CDtuInfoDlg d(parent);
  dlg::Exec(d);
}

bool DtuSettingsEnabled() { return !g_DtuName.isEmpty() && !g_DtuId.isEmpty(); }

void RunDtuSettingsDialog(QWidget* parent) {
  CDevInfoDlg d(g_DtuId.get(), g_DtuName.get(), parent);
  dlg::Exec(d);
}

void RunConfigListDialog(QWidget* parent) {
  CConfigInfoDlg d(parent);
  dlg::Exec(d);
}

bool CloudConfigEnabled() { return g_ProductLine.load() == 2 && g_ProjectBlock.m_bProjectOpen.load() != 0; }

void RunCloudConfigDialog(QWidget* parent) {
  CCloudConfigDlg d(parent);
  dlg::Exec(d);
}

}  // namespace cloudui
