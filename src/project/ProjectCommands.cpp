/*
 * Starts, opens, saves and closes the one project kept in g_pProject and the process-wide globals,
 * and steers the main frame through IProjectShell. QueryCloseProject is the gate: New, Open in
 * project mode and Close go through it before they replace or drop the open project, and false
 * from it stops them. Opening reads into a staging copy and commits that only after the gate.
 * g_ProjectModified drives the save question, m_bProjectOpen tells whether there is a project to
 * end, and the product line and model code choose panes and title.
 */
#include "project/ProjectCommands.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectValues.h"
#include "platform/MessageService.h"

#include <QFileInfo>

namespace project {

namespace {

const QString kMainTitle = QStringLiteral("Velmora");

bool IsPlcProject() { return BranchOfProductLine(g_ProductLine.load()) == Branch::Plc; }

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Display name, window text and frame title, then the panes and pages a
// freshly opened project shows.
void ShowOpenedProject(IProjectShell& shell) {
  // FrameTitle reads m_strDisplayName, so the name is renewed from the path before the title is
  // built.
  g_pProject->m_strDisplayName = DisplayNameFor(g_pProject->m_strPath);
  shell.SetTitle(FrameTitle());
  if (IsPlcProject()) {
    shell.ShowTreePane(false);
    shell.OpenTreeItem(kPageKindPlcMonitor);
  } else {
    // Shown explicitly, because a PLC project opened earlier leaves the pane hidden.
    shell.ShowTreePane(true);
  }
  if (g_DeviceModelCode.load() == 100) shell.OpenTreeItem(kPageKindStatusMonitor);
}

// Reads the model code and drive version from the globals, so it has to run after the file's
// values are committed. Without a matching fix both version globals stay as they are.
void ApplyFirmwareVersionFix() {
  const std::optional<FirmwareVersion> fix =
      FirmwareVersionFix(g_pProject->m_nVersion, g_DeviceModelCode.load(), g_DriveSoftwareVersion.load());
  if (!fix) return;
  g_DriveSoftwareVersion.store(fix->version);
  g_DriveSoftwareSubVersion.store(fix->subVersion);
}

}  // namespace

QString DisplayNameFor(const QString& path) {
  QString name = path;
  const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  if (slash >= 0) name = name.mid(slash + 1);
  name = name.trimmed();
  const qsizetype dot = name.lastIndexOf(u'.');
  return kMainTitle + QStringLiteral(" -- ") + (dot >= 0 ? name.left(dot) : QString());
}

QString FrameTitle() {
  QString title = g_pProject->m_strDisplayName + g_TitleSuffix;
  if (g_ProductLine.load() == devmodel::kLinePlc) {
    title += QStringLiteral(" -- ") + devmodel::PlcModelName(g_DeviceModelCode.load());
  }
  return title;
}

std::optional<FirmwareVersion> FirmwareVersionFix(uint32_t fileVersion, uint16_t modelCode, uint16_t version) {
  // The limit is exclusive: a file of version 170919 itself is left alone, one of 170425 is looked
  // up. Model and version must both match exactly.
  if (fileVersion >= 170919) return std::nullopt;
  if (modelCode == 100 && version == 517) return FirmwareVersion{532, 5328};
  if (modelCode == 103 && version == 114) return FirmwareVersion{120, 1200};
  if (modelCode == 104 && version == 112) return FirmwareVersion{114, 1140};
  return std::nullopt;
}

void ApplyDeviceChoice(uint16_t modelCode, const QString& typeName, const QString& deviceId, bool runMode) {
  // Works on a captured copy and commits it once, so values the choice does not touch go back as
  // they were. The device name is set after the preset and therefore has the last word.
  ProjectValues v = CaptureProject();
  v.modelCode = modelCode;
  v.deviceTypeName = typeName;
  ApplyModelPreset(v, devmodel::PresetForModel(modelCode, runMode));
  v.deviceName = devmodel::DeviceNameFor(typeName, deviceId);
  CommitProject(v);
}

bool QueryCloseProject(IProjectShell& shell) {
  if (!shell.MayClosePages()) return false;
  // Run mode asks no save question and does not look at m_bProjectOpen.
  if (shell.RunMode()) {
    if (CZamrelDoc().OnSaveDocument(g_pProject->m_strPath)) g_ProjectModified.store(0);
    g_PageOpenParaList.store(0);
    shell.CloseAllDocuments();
    shell.ClearProjectTree();
    g_pProject->ResetSerialDefaults();
    g_ProjectBlock.m_bProjectOpen.store(0);
    return true;
  }
  if (g_ProjectBlock.m_bProjectOpen.load() == 0) return true;

  // Answering No leaves the flag set; OpenProjectFile clears it once the next file is committed.
  if (g_ProjectModified.load() != 0) {
    const int answer = msg::Say(g_LanguageType.load(),
                                msg::Bilingual{QStringLiteral("是否保存当前工程?"),
                                               QStringLiteral("Do you want to save the current project?"),
                                               msg::kYesNoCancel | msg::kIconQuestion, msg::kYesNoCancel});
    if (answer == msg::kIdCancel) return false;
    // A save that fails keeps the project open, so its changes are not lost.
    if (answer == msg::kIdYes && !OnSaveProject()) return false;
  }
  // From here on nothing can refuse: the steps that may return false all lie above, so a refused
  // close leaves pages, tree and open flag untouched.
  runtime::ClearPageOpenFlags();
  shell.CloseAllDocuments();
  shell.ClearProjectTree();
  g_pProject->ResetSerialDefaults();
  g_ProjectBlock.m_bProjectOpen.store(0);
  shell.ReloadMainMenu();
  return true;
}

bool OnNewProject(IProjectShell& shell, const QString& path) {
  shell.RememberProjectFolder(FolderOf(path));
  // The open project ends first, so that saving it on the question goes to
  // its own file.
  if (!QueryCloseProject(shell)) return false;
  g_pProject->m_strPath = path;
  if (!shell.ChooseDevice()) return false;

  // The first save shows that the path can be written before a tree is built or the file enters
  // the recent list.
  if (!CZamrelDoc().OnSaveDocument(path)) {
    g_ProjectBlock.m_bProjectOpen.store(0);
    return false;
  }
  shell.AddRecentFile(path);
  shell.BuildProjectTree();

  // Runs after the device dialog; fields with the Keep policy hold the chosen model's presets
  // through this reset.
  ResetProjectDefaults();
  shell.LoadParameterTable();
  // Saves again because the defaults and the parameter table came after the first save; success
  // also clears the modified flag.
  OnSaveProject();
  g_ProjectBlock.m_bProjectOpen.store(1);
  shell.ReloadMainMenu();
  shell.LoadLanguageTable();
  ShowOpenedProject(shell);
  return true;
}

bool OpenProjectFile(IProjectShell& shell, const QString& path) {
  ProjectValues staging;
  const LoadResult r = CZamrelDoc::ReadFile(path, staging);
  if (r.status != LoadStatus::Loaded) {
    CZamrelDoc::ShowLoadFailure(r);
    return false;
  }
  // Asked only after the file was read successfully, so a bad file never costs the user the open
  // project. Run mode skips the gate.
  if (!shell.RunMode() && !QueryCloseProject(shell)) return false;
  shell.RememberProjectFolder(FolderOf(path));

  CZamrelDoc::Commit(staging, r.version, path);
  // The file as read has no changes (a project closed unsaved before it
  // left the flag set).
  g_ProjectModified.store(0);
  shell.AddRecentFile(path);
  shell.BuildProjectTree();
  g_ProjectBlock.m_bProjectOpen.store(1);
  ShowOpenedProject(shell);
  ApplyFirmwareVersionFix();
  return true;
}

bool OnOpenProject(IProjectShell& shell, const QString& path) {
  if (!QFileInfo::exists(path)) {
    msg::Say(g_LanguageType.load(), commtext::kProjectFileMissing.Zh(),
             commtext::kProjectFileMissing.En());
    return false;
  }
  if (!OpenProjectFile(shell, path)) return false;

  if (g_LanguageType.load() == 1 && (g_DeviceModelCode.load() == 2 || IsPlcProject())) {
    // The text is picked before the model code is zeroed below, since that code decides between
    // the two messages. Model 2 wins over the PLC text.
    const QString text = g_DeviceModelCode.load() == 2
                             ? QStringLiteral("VN26 does not support English, please switch to Chinese mode!")
                             : QStringLiteral("PLC does not support English, please switch to Chinese mode!");
    QueryCloseProject(shell);
    g_DeviceModelCode.store(0);
    g_ProductLine.store(0);
    msg::Say(g_LanguageType.load(), text, text);
    return false;
  }
  // Done here and not in OpenProjectFile, so other callers of that function have to reload the
  // menu and language table themselves.
  shell.ReloadMainMenu();
  shell.LoadLanguageTable();
  return true;
}

bool OnSaveProject() {
  const bool ok = CZamrelDoc().OnSaveDocument(g_pProject->m_strPath);
  if (ok) g_ProjectModified.store(0);
  return ok;
}

bool OnSaveProjectAs(IProjectShell& shell, const QString& path) {
  shell.RememberProjectFolder(FolderOf(path));
  if (!CZamrelDoc().OnSaveDocument(path)) return false;
  // The new path is adopted only after the save succeeded, so after a failure OnSaveProject still
  // writes to the old file.
  g_pProject->m_strPath = path;
  g_ProjectModified.store(0);
  g_pProject->m_strDisplayName = DisplayNameFor(path);
  shell.SetTitle(FrameTitle());
  return true;
}

bool OnCloseProject(IProjectShell& shell) {
  if (!QueryCloseProject(shell)) return false;
  shell.SetTitle(kMainTitle);
  // Zeroed only after the gate, because a save made there still needs the product line to pick the
  // part of the file to write.
  g_ProductLine.store(0);
  g_DeviceModelCode.store(0);
  return true;
}

}  // namespace project
