#pragma once
// The main frame's entry points into the cloud dialogs, one per command.
// Each runs its dialog modally (through dlg::Exec) with the main window as
// parent. The frame installs them as its command hooks:
//
//   33036 Login, 33002 Permission Setting   RunLoginDialog(parent, false)
//   timer 11 (automatic login at start)     RunLoginDialog(parent, true)
//   33037 DTU list                          RunDtuListDialog(parent)
//   33039 DTU settings                      RunDtuSettingsDialog(parent), enabled by DtuSettingsEnabled()
//   33059 Config List                       RunConfigListDialog(parent)
//   33038 cloud configuration               RunCloudConfigDialog(parent), enabled by CloudConfigEnabled()

#include <QString>

class CDbInterface;
class QWidget;

namespace cloudui {

// Start-up: the cloud environment (the database's user table, config.ini,
// g_CloudServerUrl from "Cloud"/"Server" or VELMORA_CLOUD) and the frame's
// command hooks of the six commands and of the automatic login.
void InstallCloudCommands(CDbInterface* db, const QString& configPath);

void RunLoginDialog(QWidget* parent, bool automatic);
void RunDtuListDialog(QWidget* parent);
// While both the chosen DTU's name and id are set.
bool DtuSettingsEnabled();
// The settings of the chosen DTU (g_DtuId, g_DtuName).
void RunDtuSettingsDialog(QWidget* parent);
void RunConfigListDialog(QWidget* parent);
// While a project is open and its product line is PLC.
bool CloudConfigEnabled();
void RunCloudConfigDialog(QWidget* parent);

}  // namespace cloudui
