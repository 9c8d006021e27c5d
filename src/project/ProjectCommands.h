#pragma once
// The logic of the project commands New, Open, Save, Save As and Close, and
// of the question that ends an open project. The shell's file dialogs run
// before these are called and pass the chosen path; everything else the
// shell does (device-type dialog, project tree, menus, language table,
// title, recent files, profile) goes through IProjectShell. Questions and
// messages go through the message service.

#include <QString>

#include <cstdint>
#include <optional>

namespace project {

// What the project commands ask of the main frame and its panes.
class IProjectShell {
 public:
  virtual ~IProjectShell() = default;
  // A run mode (drive online or copy stick) rather than project mode.
  virtual bool RunMode() const { return false; }
  // Runs the device-type dialog; true when OK wrote a model and its presets.
  virtual bool ChooseDevice() { return false; }
  // Stores the folder of a chosen project file as the projects folder.
  virtual void RememberProjectFolder(const QString& folder) {}
  virtual void AddRecentFile(const QString& path) {}
  virtual void BuildProjectTree() {}
  virtual void ClearProjectTree() {}
  // Asks the open pages that hold unsaved work of their own whether they may
  // close; false when one of them must stay (nothing is closed then).
  virtual bool MayClosePages() { return true; }
  // Closes every page and document without asking.
  virtual void CloseAllDocuments() {}
  virtual void LoadParameterTable() {}
  virtual void ReloadMainMenu() {}
  virtual void LoadLanguageTable() {}
  // Window text and frame title.
  virtual void SetTitle(const QString& title) {}
  virtual void ShowTreePane(bool show) {}
  // Opens the page of the tree's item of a page kind (23 PLC monitor, 128
  // system status monitor).
  virtual void OpenTreeItem(int pageKind) {}
};

inline constexpr int kPageKindPlcMonitor = 23;
inline constexpr int kPageKindStatusMonitor = 128;

// "Velmora -- " + the file's name without folder, trimmed at both ends, up
// to its last "." (a name without "." gives an empty part): "a.b.vpj" gives
// "Velmora -- a.b".
QString DisplayNameFor(const QString& path);

// The frame title: the display name, g_TitleSuffix and, for a PLC project,
// " -- " and the PLC model's name.
QString FrameTitle();

// Firmware versions that files from before 170919 had to be mended from:
// 517 with model 100 becomes 532 / 5328, 114 with model 103 becomes
// 120 / 1200, 112 with model 104 becomes 114 / 1140.
struct FirmwareVersion {
  uint16_t version = 0;
  uint16_t subVersion = 0;
  bool operator==(const FirmwareVersion&) const = default;
};
std::optional<FirmwareVersion> FirmwareVersionFix(uint32_t fileVersion, uint16_t modelCode, uint16_t version);

// What the device-type dialog's OK writes in project mode (or, with
// `runMode`, only the versions): the model code and type name, the device
// name type + "_" + id ("0" when empty), and the model's presets.
void ApplyDeviceChoice(uint16_t modelCode, const QString& typeName, const QString& deviceId, bool runMode);

// Asks whether an open project may end. First the open pages are asked
// (MayClosePages); a page that must stay keeps everything as it is and
// gives false. Then, in run mode: saves the project silently, closes
// it, true. Project mode without a project: true. Project mode with a
// project: when it is modified asks "是否保存当前工程?" (Yes saves; a save
// that fails keeps the project open and gives false; Cancel gives false; No
// goes on, the modified flag untouched), then clears the page-open flags,
// closes the documents and the tree, gives the project object its serial
// defaults, marks no project open, reloads the menu and gives true.
bool QueryCloseProject(IProjectShell& shell);

// New project at `path` (the shell's save dialog chose it): ends the open
// project (QueryCloseProject), runs the device-type dialog, saves the new
// project there, builds the tree, resets the defaults, loads the parameter
// table, saves again and shows the project. False when anything stopped it.
bool OnNewProject(IProjectShell& shell, const QString& path);

// Opens a project file (Open, recent files, the command line, the language
// change). The file is read whole before anything else happens: a file that
// cannot be read shows its message and leaves the open project as it was.
// Otherwise (project mode) the open project is ended through
// QueryCloseProject, then the file's project is made the open one.
bool OpenProjectFile(IProjectShell& shell, const QString& path);

// The Open command after its dialog: "该工程文件不存在！" for a missing file,
// then OpenProjectFile, then the language rules (in English a model-2 or
// PLC project is closed again with its message; otherwise the menu and
// language table are reloaded). True when a project stays open.
bool OnOpenProject(IProjectShell& shell, const QString& path);

// Saves to the project's path. Clears the modified flag only when the save
// succeeded.
bool OnSaveProject();

// Saves to `path`; on success it becomes the project's path, the modified
// flag is cleared and the title follows. A failed save changes nothing.
bool OnSaveProjectAs(IProjectShell& shell, const QString& path);

// Ends the open project; on success the title becomes "Velmora" and the
// product line and model code 0.
bool OnCloseProject(IProjectShell& shell);

}  // namespace project
