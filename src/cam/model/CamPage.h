#pragma once
// The electronic cam page, free of widgets: one cam table (a new page holds
// the single origin point), its three charts, and what the page's commands
// do with them: the curves, the download checks and the transfer's values,
// the import and export of ".ecam" files with their questions, and the
// question before the page closes.
//
// The table has a changed mark of its own, set by its commands and cleared
// when the page imports or saves it. The project's modified flag belongs to
// the project file, which does not hold the table; the page neither sets
// nor clears it.
//
// Files go through the view's file chooser; messages and questions through
// the message service in the language in use.

#include "cam/core/CamTable.h"
#include "cam/model/CamCharts.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace platform {
class Profile;
}
namespace runtime {
struct Interlocks;
}

namespace cam {

// Command ids; each has a second id that runs the same command.
inline constexpr int kCmdEdit = 32801;
inline constexpr int kCmdAddRow = 32821;
inline constexpr int kCmdAddRows = 32820;
inline constexpr int kCmdDeleteChecked = 32819;
inline constexpr int kCmdCheckAll = 32818;
inline constexpr int kCmdUncheckAll = 32817;
inline constexpr int kCmdImport = 32816;
inline constexpr int kCmdExport = 32815;
inline constexpr int kCmdCurve = 32814;
inline constexpr int kCmdCurveNoLabel = 32813;
inline constexpr int kCmdDownload = 32812;
inline constexpr int kCmdZoomIn = 32837;
inline constexpr int kCmdZoomOut = 32836;
inline constexpr int kCmdShiftLeft = 32835;
inline constexpr int kCmdShiftRight = 32834;
inline constexpr int kCmdShiftUp = 32833;
inline constexpr int kCmdShiftDown = 32832;
inline constexpr int kCmdRestore = 32831;
inline constexpr int kCmdClear = 32830;

// The command an id runs (a second id gives its first); 0 for another id.
int CommandOf(int id);

// One item of the page's menus.
struct CamMenuItem {
  int command;
  const char* zh;  // UTF-8
  const char* en;
  bool separatorAfter;
};
// The list menu ("表右键操作") and the chart menu ("图右键操作"), in order.
std::span<const CamMenuItem> ListMenu();
std::span<const CamMenuItem> ChartMenu();
// The popup's title in the language.
QString ListMenuTitle();
QString ChartMenuTitle();

// The view's file choosers: the chosen path, or an empty text for Cancel.
struct CamFileChoice {
  bool save = false;  // a save dialog asking before it overwrites; else an open dialog
  QString title;
  QString filter;  // "数据文件(*.ecam)"
  QString folder;
};
class ICamFileChooser {
 public:
  virtual ~ICamFileChooser() = default;
  virtual QString Choose(const CamFileChoice& choice) = 0;
};

// "OrvanECAM-" and the file's title: the main window's title after an
// import or a save.
QString CamWindowTitle(const QString& fileTitle);

class CamPage {
 public:
  // `profile` (may be nullptr) keeps the folder of the file dialogs.
  CamPage(ICamFileChooser& chooser, platform::Profile* profile);

  CamTable& table() { return *table_; }
  const std::shared_ptr<CamTable>& sharedTable() const { return table_; }
  CamCharts& charts() { return charts_; }
  int rowCount() const { return static_cast<int>(table_->Points().size()); }

  // The table changed since the page opened, imported or saved it.
  bool changed() const { return table_->Changed(); }
  const QString& filePath() const { return path_; }
  const QString& fileTitle() const { return title_; }
  // The main window's title the page set last (empty: none yet).
  const QString& windowTitle() const { return windowTitle_; }

  // Curve creation, with or without the point rings; a refused table shows
  // its message and leaves the charts as they are.
  void CreateCurve(bool labelled);

  // The download checks in their order (drive fault, oscilloscope, status
  // or IO monitor, IO force mode), the first that holds shown. True when the
  // transfer is to run: `values` then holds master and slave of every point
  // in table order (the rest zero) and `byteCount` 8 bytes a point.
  bool Download(const runtime::Interlocks& facts, std::array<int32_t, 900>& values, int& byteCount) const;

  // Stores the table in the page's file, or in a file the user chooses when
  // there is none. True when it was stored.
  bool Save();
  // Stores the table in a file the user chooses, which becomes the page's
  // file. True when it was stored; false for Cancel or a failed write
  // (after its message; the page's file stays as it was).
  bool SaveAs();
  // Asks to store a changed table, then reads a file the user chooses.
  // A refused file changes nothing (table, file, title, folder); a stored
  // table that could not be saved stops the import. True when a file was
  // imported.
  bool Import();
  // The question before the page closes, for a changed table that has a
  // file or more than the origin point: Yes stores it (a failed or
  // cancelled store keeps the page), No closes, Cancel keeps the page.
  bool QueryClose();

 private:
  bool HasWorkToKeep() const;
  QString Folder() const;
  void RememberFolder(const QString& chosenPath);
  bool Store(const QString& path);
  void Named(const QString& path);

  ICamFileChooser& chooser_;
  platform::Profile* profile_;
  std::shared_ptr<CamTable> table_;
  CamCharts charts_;
  QString path_, title_, windowTitle_;
};

}  // namespace cam
