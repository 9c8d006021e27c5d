#pragma once
// The main frame: menu bar, the three toolbars and the status bar of
// project mode, the docked project tree, the tabbed page area, the frame's
// commands and their enabling. It is the shell the project commands and the
// language choice work through.

#include "project/ProjectCommands.h"
#include "app/model/LanguageChoice.h"
#include "app/model/PageKinds.h"
#include "app/pageview/ui/FormRegistry.h"

#include <QDockWidget>
#include <QMainWindow>

#include <map>
#include <memory>

class CDbInterface;
class QMdiArea;
class QAction;
class QStatusBar;
class QTimer;
class QToolBar;

namespace platform {
class IniFile;
class Profile;
class RecentFileList;
}  // namespace platform

namespace ui {

class BlockedClose;
class CChildFrame;
class CProjTreeView;

// What the frame uses of the application object.
struct FrameContext {
  CDbInterface* db = nullptr;
  platform::IniFile* config = nullptr;
  platform::Profile* profile = nullptr;
  platform::RecentFileList* recent = nullptr;
  QString appDir;
};

// The docking pane of the project tree (pane 32781).
class TreePane : public QDockWidget {
 public:
  using QDockWidget::QDockWidget;
  std::function<void(bool)> onShown;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

class CMainFrame : public QMainWindow, public project::IProjectShell, public shell::ILanguageShell {
 public:
  explicit CMainFrame(const FrameContext& ctx, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Runs a command as its menu item or button does (disabled commands
  // included: callers check enabling themselves, see IsCommandEnabled).
  void OnCommand(int command);
  bool IsCommandEnabled(int command) const;
  void UpdateCommandUi();

  QAction* Action(int command) const;
  CProjTreeView* tree() const { return tree_; }
  QMdiArea* mdiArea() const { return mdi_; }
  TreePane* treePane() const { return pane_; }
  bool treePaneShown() const { return treePaneShown_; }
  int menuResource() const { return menuResource_; }
  QList<QToolBar*> toolbars() const { return toolbars_; }
  CChildFrame* ActivePage() const;
  QList<CChildFrame*> Pages() const;

  // Opens the recent-file entry k (0 = most recent).
  bool OnFileMruFile(int k);
  // Parameter management: the tree's list item (model 200: its first group).
  void OnParameterManagement();
  QString ProjectsFolder();

  // project::IProjectShell
  bool RunMode() const override;
  bool ChooseDevice() override;
  void RememberProjectFolder(const QString& folder) override;
  void AddRecentFile(const QString& path) override;
  void BuildProjectTree() override;
  void ClearProjectTree() override;
  bool MayClosePages() override;
  void CloseAllDocuments() override;
  void LoadParameterTable() override;
  void ReloadMainMenu() override;
  void LoadLanguageTable() override;
  void SetTitle(const QString& title) override;
  void ShowTreePane(bool show) override;
  void OpenTreeItem(int pageKind) override;

  // The program is asked to end (a signal, the session's end): the window
  // closes as its close does, by the same leaving sequence (held presses
  // let go, the pages' close-time writes sent as stops), without asking
  // whether to save the project (no one may be there to answer).
  void QuitAsked();
  // The window system closes the window while a modal dialog blocks it
  // (its close button during a cloud dialog's request, a page's waiting
  // dialog): taken as the window's close once what waits was abandoned and
  // the dialog dismissed.
  void CloseAskedWhileBlocked();
  // The process is ending without the window system (the display went
  // away; ui::ForcedExitEnding): the leaving sequence of a quit at once,
  // from wherever the UI thread stands, its waits serving only what the
  // program's threads post (platform::WindowSystemGone). Nothing on the
  // stack below (a box's or a dialog's event loop, a page's chain, a wait
  // in place, a leaving under way) is returned to or waited for: the
  // running sequence is cut and its own threads end it (its write on the
  // line, its take-backs), every page's work is left (their close-time
  // writes sent), the pages go, and reads and new requests are refused;
  // nothing is saved and nothing is shown.
  void LeaveWithoutWindowSystem();
  // The leaving of every page's work, the one every ending of the pages
  // runs (CloseAllDocuments: a window's close, a quit, Exit, the session's
  // end, the project commands, Close All Windows; the ending without the
  // window system): a held press let go, then each page's work cut and its
  // close-time writes and take-backs sent as stops
  // (CChildFrame::LeaveWork). Nothing here waits.
  void LeavePages();

  // shell::ILanguageShell
  bool ProjectOpen() const override;
  QString ProjectPath() const override;
  bool QueryCloseProject() override;
  bool OpenProjectFile(const QString& path) override;
  void OpenParameterList() override { OnParameterManagement(); }
  void WriteLanguage(int language) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Ends the sequences of exchanges under way before the pages close.
  void EndExchangesForLeaving();
  // The one way a close or quit asked from outside the window's own close
  // reaches it: after the waits in place (their work abandoned) and the
  // modal windows (dismissed).
  void LeaveWhenFree(bool quit);

 private:
  void CreateActions();
  void CreateToolbars();
  void ApplySystemTexts();
  // The status bar's idle message in the program's language.
  void ShowReady();
  void RebuildRecentEntries();
  CChildFrame* MakePage(const shell::PageTemplate& tmpl, int kind, const QString& label,
                        const pageview::FormOpenArgs& args);
  void ActivatePage(CChildFrame* frame);
  void CloseActivePage();
  void CloseAllWindows();
  void ShowTabMenu(const QPoint& pos);
  bool CheckInterlocks();
  void ReloadAfterModelChange();
  void OnNewProject();
  void OnOpenProject();
  void OnSaveProjectAs();
  void OnDeviceType();
  void OnCommSettings();
  void OnLanguageSetting();
  void OnHelp();
  void OnAbout();
  void OpenShortcut(int which);

  FrameContext ctx_;
  std::map<int, QAction*> actions_;
  QList<QToolBar*> toolbars_;
  TreePane* pane_ = nullptr;
  CProjTreeView* tree_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  QTimer* uiTimer_ = nullptr;
  int sequenceListener_ = 0;  // the greying state's listener
  QStatusBar* status_ = nullptr;
  bool treePaneShown_ = true;
  // The close waits for the drive: a second close meanwhile is absorbed
  // (the window stays until the leaving ends).
  bool closing_ = false;
  bool left_ = false;  // the leaving ran to its end: the window goes
  bool watchingWindow_ = false;  // the native window's closes are seen first
  bool quitting_ = false;
  // A close or quit asked during a wait in place, not yet taken: what
  // shows meanwhile is quiet (LeaveWhenFree).
  bool leaveAsked_ = false;
  std::unique_ptr<BlockedClose> blockedClose_;
  int recentShown_ = 0;  // recent files the menu shows
  int menuResource_ = 0;
  int tabPosition_ = 2;  // 0 top, 2 bottom
};

}  // namespace ui
