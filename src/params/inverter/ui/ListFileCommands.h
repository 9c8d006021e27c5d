#pragma once
// The inverter list page's file commands around their dialogs: the export
// (row choice, save chooser with the proposed name in the remembered
// folder) and the import (open chooser), and the hidden Save. The folder
// of the chosen file is remembered in the profile for the next time.

class QWidget;

namespace paramsui {

class CIParaFormView;

// The profile entry of the inverter list's folder.
inline constexpr char16_t kListFolderEntry[] = u"PARA_ProjectPath";

void ExportInverterList(CIParaFormView& view);
void ImportInverterList(CIParaFormView& view);

// Gives the inverter list page its import and export commands.
void InstallListFileCommands();

}  // namespace paramsui
