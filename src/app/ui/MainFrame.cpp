#include "app/ui/MainFrame.h"

#include "comm/core/CommTexts.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "core/StopPath.h"
#include "core/Interlocks.h"
#include "core/LockTable.h"
#include "core/LanguageTexts.h"
#include "params/core/ParamTableLoad.h"
#include "core/RuntimeFlags.h"
#include "core/SharedTables.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/model/ShellGlobals.h"
#include "app/model/Startup.h"
#include "app/model/TreeShape.h"
#include "app/pageview/ui/FormRegistry.h"
#include "app/pageview/ui/PageOpener.h"
#include "app/ui/BlockedClose.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Icons.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/DriveStarters.h"
#include "controls/TransferHost.h"
#include "controls/HoldButton.h"
#include "core/HoldRelease.h"
#include "nobra/DbInterface.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/UiWait.h"
#include "platform/WorkMark.h"
#include "platform/ui/DialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>

namespace ui {

using langtext::Pick;

namespace {

using namespace shell::cmd;


const QString kDefaultPathSection = QStringLiteral("Vek_DefaultPath");
const QString kProjectPathEntry = QStringLiteral("Vek_ProjectPath");

// Every command the frame knows, for the action table.
constexpr int kAllCommands[] = {
    kNewProject, kOpenProject, kCloseProject, kSaveProject, kSaveProjectAs, kCommSettings, kProjectPane,
    kCloseActivePage, kCloseAllWindows, kSwitchTabPosition, kRun, kBackupRestore, kRunStop,
    kParameterManagement, kLanguageSetting, kPermissionSetting, kDeviceConnect, kOscilloscope, kUserDefined,
    kHelp, kOtherTreeItem, kGainAdjustment, kReset, kManualFrame, kDriveInformation, kDeviceType, kReleasePort,
    kLogin, kDtuList, kCloudConfig, kDtuSettings, kConfigList, kStatusBar, kCascade, kTile, kAbout, kExit,
};

// The tree pane's width at start.
constexpr int kTreePaneWidth = 230;

QString ProjectFilter() {
  return Pick(QStringLiteral("工程文件(*.vpj)"), QStringLiteral("Project File(*.vpj)"));
}

}  // namespace

void TreePane::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  if (onShown) onShown(false);
}

void TreePane::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  if (onShown) onShown(true);
}

CMainFrame::CMainFrame(const FrameContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
  setObjectName(QStringLiteral("CMainFrame"));
  // A window before this one may have been left.
  drive::DriveSequence::Instance().Stay();
  msg::SetLeaving(false);
  setWindowIcon(AppIcon());
  blockedClose_ = std::make_unique<BlockedClose>(this, [this] { CloseAskedWhileBlocked(); });
  // Start values of the process-wide settings, then the project defaults.
  g_DeviceName.clear();
  g_DeviceTypeName.clear();
  g_DeviceModelCode.store(0);
  g_PrevDeviceModelCode.store(0);
  g_ProductLine.store(0);
  g_ComPortName = QStringLiteral("COM1");
  ResetProjectDefaults();

  const bool runMode = RunMode();
  CreateActions();
  setMenuBar(new QMenuBar(this));
  menuBar()->setObjectName(QStringLiteral("MenuBar"));
  if (!runMode) {
    status_ = statusBar();
    status_->setObjectName(QStringLiteral("59393"));
    // The message pane says "Ready" whenever nothing else is said there: a
    // menu entry's or a tool's tip clears it as the pointer leaves.
    connect(status_, &QStatusBar::messageChanged, this, [this](const QString& text) {
      if (text.isEmpty()) ShowReady();
    });
    ShowReady();
    CreateToolbars();
  }

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiClient"));
  mdi_->setViewMode(QMdiArea::TabbedView);
  mdi_->setTabPosition(QTabWidget::South);
  mdi_->setTabsClosable(true);
  mdi_->setDocumentMode(true);
  mdi_->setBackground(QColor(0xE4, 0xE8, 0xEE));
  setCentralWidget(mdi_);
  if (auto* bar = mdi_->findChild<QTabBar*>()) {
    bar->setObjectName(QStringLiteral("MdiTabs"));
    bar->setExpanding(false);
    bar->setElideMode(Qt::ElideNone);
  }
  if (!runMode) {
    if (auto* bar = mdi_->findChild<QTabBar*>()) {
      bar->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(bar, &QTabBar::customContextMenuRequested, this, [this](const QPoint& p) { ShowTabMenu(p); });
    }
  }

  pane_ = new TreePane(this);
  pane_->setObjectName(QStringLiteral("32781"));
  pane_->setAllowedAreas(Qt::AllDockWidgetAreas);
  tree_ = new CProjTreeView(pane_);
  pane_->setWidget(tree_);
  pane_->setMinimumWidth(200);
  pane_->onShown = [this](bool shown) {
    treePaneShown_ = shown;
    if (QAction* a = Action(kProjectPane)) a->setChecked(shown);
  };
  addDockWidget(Qt::LeftDockWidgetArea, pane_);
  resizeDocks({pane_}, {kTreePaneWidth}, Qt::Horizontal);
  tree_->SetPageFactory(
      [this](const shell::PageTemplate& t, int kind, const QString& label, const pageview::FormOpenArgs& args) {
        return MakePage(t, kind, label, args);
      });
  tree_->SetPageActivator([this](CChildFrame* f) { ActivatePage(f); });
  // Pages open other pages through the tree, as a double-click on its item.
  pageview::SetPageOpener([this](int kind) -> QWidget* {
    QTreeWidgetItem* item = tree_->ItemOfKind(kind);
    if (!item) return nullptr;
    tree_->OpenItemPage(item);
    const CProjTreeNode* node = CProjTreeView::NodeOf(item);
    return node ? node->m_pDoc.data() : nullptr;
  });
  pageview::SetModelSwitcher([this](uint16_t model) -> QWidget* {
    g_DeviceModelCode = model;
    // The page that asked goes when control returns to the event loop.
    CloseActivePage();
    LoadParameterTable();
    BuildProjectTree();
    OnParameterManagement();
    g_DriveConnected = 0;
    const QString name = ModelDisplayName(model);
    msg::Say(g_LanguageType.load(), QString::fromUtf8("工程类型已成功切换为%1！").arg(name),
             QStringLiteral("The project type has been successfully switched to %1!").arg(name));
    CChildFrame* page = ActivePage();
    return page ? page->activeForm() : nullptr;
  });

  if (!runMode) {
    // The command-bar layout the user left (toolbars and the tree pane).
    if (ctx_.profile) {
      const QByteArray state = QByteArray::fromBase64(
          ctx_.profile->GetProfileString(QStringLiteral("ORVANCommandBars"), QStringLiteral("State")).toLatin1());
      if (!state.isEmpty()) restoreState(state);
      // The tree pane starts shown whatever the layout says.
      pane_->show();
      treePaneShown_ = true;
    }
    LoadLanguageTable();
    ProjectsFolder();
    if (g_LogOn.load() != 0 && g_KeepPassword.load() != 0) {
      QTimer::singleShot(20, this, [this] {
        if (shell::HasCommandHook(shell::kAutoLoginHook)) shell::RunCommandHook(shell::kAutoLoginHook, this);
      });
    }
  } else {
    ReloadMainMenu();
    const QString path = ctx_.appDir + QStringLiteral("/Data/RunMode.vpj");
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    if (!QFileInfo::exists(path)) {
      // The run mode works on its fixed project; a missing one starts from
      // the defaults of model 100.
      CZamrelDoc().OnSaveDocument(path);
    }
    project::OpenProjectFile(*this, path);
    g_pProject->m_strPath = path;
    ShowTreePane(false);
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    g_PrevDeviceModelCode.store(100);
    // The copy-stick mode has neither the tree pane nor a command for its
    // page: the page opens with the fixed project.
    if (g_OperatingMode.load() == 2) OpenShortcut(static_cast<int>(shell::Shortcut::CopyStick));
  }

  uiTimer_ = new QTimer(this);
  connect(uiTimer_, &QTimer::timeout, this, [this] { UpdateCommandUi(); });
  uiTimer_->start(300);
  // The drive commands are enabled again as soon as their exchange ended.
  shell::DriveCommands().SetOnEnded([frame = QPointer<CMainFrame>(this)] {
    if (frame) frame->UpdateCommandUi();
  });
  // Any sequence of exchanges, anywhere in the program, or a transfer
  // dialog open disables the commands that would start another or close
  // its page, and its end enables them again.
  sequenceListener_ = controls::ListenToDriveBusy([frame = QPointer<CMainFrame>(this)] {
    if (frame) frame->UpdateCommandUi();
  });
  UpdateCommandUi();
}

CMainFrame::~CMainFrame() {
  // Pages still open close with the frame's children and may serve events
  // meanwhile (a page waits for its worker): no command update may reach
  // the frame half torn down.
  if (uiTimer_) uiTimer_->stop();
  controls::UnlistenToDriveBusy(sequenceListener_);
  // A window that was left stays left (nothing but a stop goes out while
  // the rest of the program goes); a next window opens the gate again.
  shell::DriveCommands().SetOnEnded({});
  pageview::SetPageOpener({});
  pageview::SetModelSwitcher({});
}

// ------------------------------------------------------------------ actions

void CMainFrame::CreateActions() {
  for (int id : kAllCommands) {
    auto* a = new QAction(this);
    a->setObjectName(QString::number(id));
    a->setIcon(CommandIcon(id));
    a->setIconVisibleInMenu(false);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = a;
  }
  Action(kProjectPane)->setCheckable(true);
  Action(kProjectPane)->setChecked(true);
  Action(kStatusBar)->setCheckable(true);
  Action(kStatusBar)->setChecked(true);
  if (!RunMode()) {
    Action(kNewProject)->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    Action(kOpenProject)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    Action(kSaveProject)->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  }
  for (int k = kRecentFirst; k <= kRecentLast; ++k) {
    auto* a = new QAction(this);
    a->setObjectName(QString::number(k));
    connect(a, &QAction::triggered, this, [this, k] { OnCommand(k); });
    actions_[k] = a;
  }
}

QAction* CMainFrame::Action(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CreateToolbars() {
  QToolBar* previous = nullptr;
  for (const shell::ToolbarSpec& spec : shell::Toolbars()) {
    auto* bar = new QToolBar(Pick(spec.zhCaption, spec.enCaption), this);
    bar->setObjectName(QString::number(spec.id));
    bar->setIconSize(QSize(24, 24));
    for (int b : spec.buttons) {
      if (b == 0) {
        bar->addSeparator();
      } else {
        bar->addAction(Action(b));
        // The drive's stop is never held back by a wait, a box or a pop-up.
        if (b == kRunStop) controls::MarkStop(bar->widgetForAction(Action(b)));
      }
    }
    addToolBar(Qt::TopToolBarArea, bar);
    previous = bar;
    toolbars_.append(bar);
  }
  (void)previous;
}

bool CMainFrame::IsCommandEnabled(int command) const {
  shell::CommandState s;
  s.projectOpen = g_ProjectBlock.m_bProjectOpen.load() != 0;
  s.productLine = g_ProductLine.load();
  s.modelCode = g_DeviceModelCode.load();
  s.userRole = shell::DriveCommands().UserRole();
  s.dtuChosen = shell::DriveCommands().DtuChosen();
  s.driveBusy = controls::DriveBusy();
  return shell::CommandEnabled(command, s);
}

void CMainFrame::UpdateCommandUi() {
  for (auto& [id, a] : actions_) {
    // A recent file's entry is there only for a file.
    const bool file = id < kRecentFirst || id > kRecentLast || id - kRecentFirst < recentShown_;
    a->setEnabled(file && IsCommandEnabled(id));
  }
  Action(kProjectPane)->setChecked(treePaneShown_);
  Action(kStatusBar)->setChecked(status_ && !status_->isHidden());
}

// ------------------------------------------------------------------- menus

void CMainFrame::ReloadMainMenu() {
  const bool open = g_ProjectBlock.m_bProjectOpen.load() != 0;
  menuResource_ = shell::MenuResource(g_RunMode.load(), g_OperatingMode.load(), g_LanguageType.load(), open,
                                      g_ProductLine.load());
  QMenuBar* bar = menuBar();
  bar->clear();
  const std::vector<shell::MenuEntry> menus = shell::MenuContents(menuResource_);
  std::function<void(QMenu*, const std::vector<shell::MenuEntry>&)> fill =
      [&](QMenu* menu, const std::vector<shell::MenuEntry>& entries) {
        for (const shell::MenuEntry& e : entries) {
          if (e.isSubmenu()) {
            fill(menu->addMenu(e.text), e.children);
          } else if (e.command == 0) {
            menu->addSeparator();
          } else if (e.command == kRecentFirst) {
            const int n = ctx_.recent ? ctx_.recent->size() : 0;
            recentShown_ = n;
            if (n == 0) {
              QAction* a = Action(kRecentFirst);
              a->setText(e.text);
              a->setEnabled(false);
              menu->addAction(a);
            }
            for (int k = 0; k < n; ++k) {
              QAction* a = Action(kRecentFirst + k);
              a->setText(QStringLiteral("&%1 %2").arg(k + 1).arg(QDir::toNativeSeparators(ctx_.recent->at(k))));
              a->setEnabled(true);
              menu->addAction(a);
            }
          } else {
            QAction* a = Action(e.command);
            a->setText(e.text);
            menu->addAction(a);
          }
        }
      };
  for (const shell::MenuEntry& m : menus) {
    QMenu* menu = bar->addMenu(m.text);
    // Named by its title as shown, "&" left out.
    menu->setObjectName(QString(m.text).remove(u'&'));
    fill(menu, m.children);
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
  }
  UpdateCommandUi();
}

void CMainFrame::RebuildRecentEntries() { ReloadMainMenu(); }

void CMainFrame::LoadLanguageTable() {
  if (ctx_.db) langtext::AppLanguageList().Load(*ctx_.db, g_ProductLine.load(), g_LanguageType.load());
  ApplySystemTexts();
  ReloadMainMenu();
}

void CMainFrame::ApplySystemTexts() {
  if (RunMode()) return;
  const langtext::SystemTexts s = langtext::ReadSystemTexts();
  pane_->setWindowTitle(s.treePaneTitle);
  for (const langtext::ToolbarTip& tip : s.tips) {
    if (QAction* a = Action(tip.command)) a->setToolTip(tip.text);
  }
  for (QToolBar* bar : toolbars_) {
    for (const shell::ToolbarSpec& spec : shell::Toolbars()) {
      if (bar->objectName() == QString::number(spec.id)) bar->setWindowTitle(Pick(spec.zhCaption, spec.enCaption));
    }
  }
  ShowReady();
}

void CMainFrame::ShowReady() {
  if (status_) status_->showMessage(Pick(QStringLiteral("就绪"), QStringLiteral("Ready")));
}

// ------------------------------------------------------------------- pages

CChildFrame* CMainFrame::MakePage(const shell::PageTemplate& tmpl, int kind, const QString& label,
                                  const pageview::FormOpenArgs& args) {
  auto* frame = new CChildFrame(tmpl, kind, RunMode(), args);
  frame->setWindowTitle(label);
  mdi_->addSubWindow(frame, frame->windowFlags());
  frame->showMaximized();
  mdi_->setActiveSubWindow(frame);
  if (RunMode()) {
    g_pProject->m_strDisplayName = g_ProductName;
    SetTitle(g_ProductName + g_TitleSuffix);
  }
  return frame;
}

void CMainFrame::ActivatePage(CChildFrame* frame) {
  if (!frame) return;
  if (mdi_->activeSubWindow() != frame) {
    mdi_->setActiveSubWindow(frame);
    frame->showMaximized();
  }
}

CChildFrame* CMainFrame::ActivePage() const { return dynamic_cast<CChildFrame*>(mdi_->activeSubWindow()); }

QList<CChildFrame*> CMainFrame::Pages() const {
  QList<CChildFrame*> pages;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (auto* f = dynamic_cast<CChildFrame*>(w)) pages.append(f);
  }
  return pages;
}

void CMainFrame::CloseActivePage() {
  if (QMdiSubWindow* w = mdi_->activeSubWindow()) w->close();
}

bool CMainFrame::MayClosePages() {
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    auto* f = dynamic_cast<CChildFrame*>(w);
    if (!f) continue;
    for (QWidget* form : f->forms()) {
      if (!pageview::QueryClose(form)) {
        mdi_->setActiveSubWindow(w);
        return false;
      }
    }
  }
  return true;
}

// The pages end (every ending of the program or a project, Close All
// Windows): the leaving sequence's page half. A held button is let go
// first (its release is a stop, sent at once); then each page closes and
// sends its close-time writes (servo off, forcing released, a forced STOP
// taken back) through the stop path, waiting until they are out; then
// every stop sent meanwhile is waited for, so that nothing that stops the
// drive is left behind.
void CMainFrame::CloseAllDocuments() {
  // Every page's work is left first, so that no page's close-time writes
  // wait behind another page's close.
  LeavePages();
  // Deleted here and now, so that no flag of a closed page is cleared
  // after a new page of its kind has opened. One whose deletion runs
  // already (further down the UI thread's stack, waiting for its work) is
  // left to it.
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    auto* f = dynamic_cast<CChildFrame*>(w);
    if (f && f->going()) continue;
    if (f) f->close();
    // A page that closed has left the area already (it goes on close);
    // anything else still in it is taken out before it goes.
    if (mdi_->subWindowList().contains(w)) mdi_->removeSubWindow(w);
    delete w;
  }
  drive::WaitForStops();
}

void CMainFrame::LeavePages() {
  HoldButton::LetGoAll(hold::LetGo::Closed);
  for (QMdiSubWindow* w : mdi_->subWindowList()) {
    if (auto* f = dynamic_cast<CChildFrame*>(w)) f->LeaveWork();
  }
}

void CMainFrame::CloseAllWindows() {
  if (!MayClosePages()) return;
  CloseAllDocuments();
  runtime::ClearPageOpenFlags();
}

void CMainFrame::ShowTabMenu(const QPoint& pos) {
  auto* bar = mdi_->findChild<QTabBar*>();
  if (!bar) return;
  const int index = bar->tabAt(pos);
  if (index < 0) return;
  const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
  if (index < windows.size()) mdi_->setActiveSubWindow(windows.at(index));
  QMenu menu(this);
  menu.addAction(Pick(QStringLiteral("切换标签位置(&T)"), QStringLiteral("Switch Tabs Position(&T)")), this,
                 [this] { OnCommand(kSwitchTabPosition); });
  menu.addAction(Pick(QStringLiteral("保存工程(&S)"), QStringLiteral("Save Project(&S)")), this,
                 [this] { OnCommand(kSaveProject); })
      ->setEnabled(IsCommandEnabled(kSaveProject));
  menu.addAction(Pick(QStringLiteral("关闭所有窗口(&A)"), QStringLiteral("Close All Windows(&A)")), this,
                 [this] { OnCommand(kCloseAllWindows); })
      ->setEnabled(IsCommandEnabled(kCloseAllWindows));
  menu.addAction(Pick(QStringLiteral("关闭当前窗口(&X)"), QStringLiteral("Close Current Window(&X)")), this,
                 [this] { OnCommand(kCloseActivePage); });
  menu.exec(bar->mapToGlobal(pos));
}

void CMainFrame::OpenShortcut(int which) {
  tree_->OpenItemPage(tree_->ShortcutItem(static_cast<shell::Shortcut>(which)));
}

void CMainFrame::OnParameterManagement() {
  const bool groups = g_DeviceModelCode.load() == 200;
  OpenShortcut(static_cast<int>(groups ? shell::Shortcut::FirstGroup : shell::Shortcut::ParameterList));
}

void CMainFrame::OpenTreeItem(int pageKind) {
  if (pageKind == project::kPageKindPlcMonitor) {
    OpenShortcut(static_cast<int>(shell::Shortcut::PlcMonitor));
  } else if (pageKind == project::kPageKindStatusMonitor) {
    OpenShortcut(static_cast<int>(shell::Shortcut::StatusMonitor));
  } else {
    tree_->OpenItemPage(tree_->ItemOfKind(pageKind));
  }
}

// ------------------------------------------------------------ project shell

bool CMainFrame::RunMode() const { return g_RunMode.load() != 0; }

bool CMainFrame::ChooseDevice() {
  CAddDevDlg dlg(ctx_.db, ctx_.appDir, RunMode(), this);
  return dlg::Exec(dlg) == QDialog::Accepted;
}

QString CMainFrame::ProjectsFolder() {
  QString folder;
  if (ctx_.profile) folder = ctx_.profile->GetProfileString(kDefaultPathSection, kProjectPathEntry);
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Velmora");
    QDir().mkpath(folder);
  }
  return folder;
}

void CMainFrame::RememberProjectFolder(const QString& folder) {
  if (ctx_.profile) ctx_.profile->WriteProfileString(kDefaultPathSection, kProjectPathEntry, folder);
}

void CMainFrame::AddRecentFile(const QString& path) {
  if (!ctx_.recent) return;
  ctx_.recent->Add(QFileInfo(path).absoluteFilePath());
  if (ctx_.profile) ctx_.recent->Save(*ctx_.profile);
  RebuildRecentEntries();
}

void CMainFrame::BuildProjectTree() {
  if (ctx_.db) tree_->BuildTree(*ctx_.db);
  // The pane widens to show every label whole ("Area 1 parameters" of the
  // English model-200 tree), up to a third of the window; it never narrows
  // below the width the user left. A label still cut shows whole as its
  // tooltip.
  const int margins = std::max(0, pane_->width() - tree_->width());
  const int wanted = std::min(tree_->WholeLabelsWidth() + margins, std::max(kTreePaneWidth, width() / 3));
  if (wanted > pane_->width()) resizeDocks({pane_}, {wanted}, Qt::Horizontal);
}

void CMainFrame::ClearProjectTree() { tree_->ClearTree(); }

void CMainFrame::LoadParameterTable() {
  if (ctx_.db) paramimage::LoadParameterTable(*ctx_.db);
}

void CMainFrame::SetTitle(const QString& title) { setWindowTitle(title); }

void CMainFrame::ShowTreePane(bool show) {
  if (show) {
    pane_->show();
  } else {
    pane_->close();
  }
  treePaneShown_ = show;
  Action(kProjectPane)->setChecked(show);
}

bool CMainFrame::ProjectOpen() const { return g_ProjectBlock.m_bProjectOpen.load() != 0; }

QString CMainFrame::ProjectPath() const { return g_pProject->m_strPath; }

bool CMainFrame::QueryCloseProject() { return project::QueryCloseProject(*this); }

bool CMainFrame::OpenProjectFile(const QString& path) { return project::OpenProjectFile(*this, path); }

void CMainFrame::WriteLanguage(int language) {
  if (ctx_.config) shell::WriteLanguageType(*ctx_.config, language);
}

// ---------------------------------------------------------------- commands

bool CMainFrame::CheckInterlocks() {
  using runtime::Lock;
  // Scope and ScopeOrTrace share their text: together they refuse while
  // either oscilloscope or the IO trace runs.
  static constexpr Lock kProjectCommands[] = {Lock::Scope, Lock::ScopeOrTrace, Lock::Monitoring, Lock::IoForce,
                                              Lock::OtherOperation};
  const std::optional<msg::Bilingual> refusal = runtime::Refusal(kProjectCommands, {runtime::TakeInterlocks()});
  if (refusal) msg::Say(g_LanguageType.load(), *refusal);
  return !refusal;
}

void CMainFrame::ReloadAfterModelChange() {
  CloseActivePage();
  LoadParameterTable();
  OnParameterManagement();
}

void CMainFrame::OnNewProject() {
  const QString path = dlg::GetSaveFileName(this, Pick(QStringLiteral("新建工程"), QStringLiteral("New Project")),
                                            ProjectsFolder(), ProjectFilter());
  if (path.isEmpty()) return;
  project::OnNewProject(*this, path);
}

void CMainFrame::OnOpenProject() {
  const QString path = dlg::GetOpenFileName(this, Pick(QStringLiteral("打开工程"), QStringLiteral("Open Project")),
                                            ProjectsFolder(), ProjectFilter());
  if (path.isEmpty()) return;
  project::OnOpenProject(*this, path);
}

void CMainFrame::OnSaveProjectAs() {
  const QString path = dlg::GetSaveFileName(this, Pick(QStringLiteral("另存为"), QStringLiteral("Save As")),
                                            ProjectsFolder(), ProjectFilter());
  if (path.isEmpty()) return;
  project::OnSaveProjectAs(*this, path);
}

void CMainFrame::OnDeviceType() {
  if (!ChooseDevice()) return;
  if (RunMode() && g_DeviceModelCode.load() != g_PrevDeviceModelCode.load()) {
    ReloadAfterModelChange();
    shell::DriveCommands().MarkDisconnected();
  }
}

void CMainFrame::OnCommSettings() {
  if (!CheckInterlocks()) return;
  const uint16_t prevModel = g_DeviceModelCode.load();
  const uint16_t prevVersion = g_DriveSoftwareVersion.load();
  g_PrevDeviceModelCode.store(prevModel);
  g_PrevDriveSoftwareVersion.store(prevVersion);
  shell::RunCommandHook(kCommSettings, this);
  g_ComSetDlgOpen.store(0);
  if (RunMode() && (g_DeviceModelCode.load() != g_PrevDeviceModelCode.load() ||
                    g_DriveSoftwareVersion.load() != g_PrevDriveSoftwareVersion.load())) {
    ReloadAfterModelChange();
  }
}

void CMainFrame::OnLanguageSetting() {
  CLangSetDlg dlg([this](int s) { return shell::ApplyLanguageChoice(*this, s); }, this);
  dlg::Exec(dlg);
}

void CMainFrame::OnHelp() {
  const QString path = shell::HelpDocumentPath(ctx_.appDir, g_LanguageType.load());
  if (!QFileInfo::exists(path)) {
    msg::Say(g_LanguageType.load(), QStringLiteral("找不到帮助文档：") + QDir::toNativeSeparators(path),
             QStringLiteral("The help document is missing: ") + QDir::toNativeSeparators(path));
    return;
  }
  if (!dlg::OpenDocument(path)) {
    msg::Say(g_LanguageType.load(), QStringLiteral("无法打开帮助文档：") + QDir::toNativeSeparators(path),
             QStringLiteral("The help document cannot be opened: ") + QDir::toNativeSeparators(path));
  }
}

void CMainFrame::OnAbout() {
  CAboutDlg dlg(this);
  dlg::Exec(dlg);
}

bool CMainFrame::OnFileMruFile(int k) {
  if (!ctx_.recent || k < 0 || k >= ctx_.recent->size()) return false;
  const QString path = ctx_.recent->at(k);
  if (!QFileInfo::exists(path)) {
    msg::Say(g_LanguageType.load(), commtext::kProjectFileMissing.Zh(),
             commtext::kProjectFileMissing.En());
    return false;
  }
  if (!project::OpenProjectFile(*this, path)) return false;
  ReloadMainMenu();
  return true;
}

void CMainFrame::OnCommand(int command) {
  // Closing the page of a sequence or of an open transfer dialog is refused
  // while it runs (its action is greyed; a shortcut or the tabs' menu may
  // still come here).
  if (shell::ClosesPages(command) && !IsCommandEnabled(command)) return;
  switch (command) {
    case kNewProject: OnNewProject(); break;
    case kOpenProject: OnOpenProject(); break;
    case kCloseProject: project::OnCloseProject(*this); break;
    case kSaveProject: project::OnSaveProject(); break;
    case kSaveProjectAs: OnSaveProjectAs(); break;
    case kReleasePort: shell::DriveCommands().ReleaseSerialPort(); break;
    case kDeviceType: OnDeviceType(); break;
    case kCommSettings: OnCommSettings(); break;
    case kLanguageSetting: OnLanguageSetting(); break;
    case kProjectPane: ShowTreePane(!treePaneShown_); break;
    case kParameterManagement: OnParameterManagement(); break;
    case kUserDefined: OpenShortcut(static_cast<int>(shell::Shortcut::UserDefined)); break;
    case kGainAdjustment: OpenShortcut(static_cast<int>(shell::Shortcut::GainAdjustment)); break;
    case kOscilloscope: OpenShortcut(static_cast<int>(shell::Shortcut::Oscilloscope)); break;
    case kOtherTreeItem: break;  // no tree fills its item
    case kBackupRestore:
      if (CheckInterlocks()) shell::RunCommandHook(kBackupRestore, this);
      break;
    case kManualFrame:
    case kDriveInformation:
    case kLogin:
    case kPermissionSetting:
    case kDtuList:
    case kDtuSettings:
    case kConfigList:
    case kCloudConfig:
      shell::RunCommandHook(command, this);
      break;
    case kDeviceConnect: shell::DriveCommands().DeviceConnect(); break;
    case kRun: shell::DriveCommands().Run(); break;
    case kRunStop: shell::DriveCommands().RunStop(); break;
    case kReset: shell::DriveCommands().Reset(); break;
    case kHelp: OnHelp(); break;
    case kCloseActivePage: CloseActivePage(); break;
    case kCloseAllWindows: CloseAllWindows(); break;
    case kSwitchTabPosition:
      tabPosition_ = tabPosition_ == 0 ? 2 : 0;
      mdi_->setTabPosition(tabPosition_ == 0 ? QTabWidget::North : QTabWidget::South);
      break;
    case kCascade: mdi_->cascadeSubWindows(); break;
    case kTile: mdi_->tileSubWindows(); break;
    case kStatusBar:
      if (status_) status_->setVisible(status_->isHidden());
      break;
    case kAbout: OnAbout(); break;
    case kExit: close(); break;
    default:
      if (command >= kRecentFirst && command <= kRecentLast) OnFileMruFile(command - kRecentFirst);
      break;
  }
  UpdateCommandUi();
}

// The leaving sequence's first step, when the program ends (its window
// closes, a quit signal, the session's end): a held press is let go (its
// release is a stop, sent at once); then the sequence of exchanges that
// runs is cut short and its read under way abandoned (a write on the line
// finishes within its own bound), and the window waits for it, and for
// the toolbar commands and the stops, to end. The window says it waits
// meanwhile (and the wait's cursor shows it). Nothing the sequence did is
// taken over and none of its messages shows. A page's plan that started
// something on the drive and was cut so stops it (a close-time write).
// The pages close after (CloseAllDocuments), and only then are reads and
// new requests refused (DriveSequence::Leave).
//
// Nothing the waits wait for needs user input (every press was let go
// before): presses and keys made meanwhile are dropped, never replayed
// after the wait (into the save question, say).
void CMainFrame::EndExchangesForLeaving() {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  HoldButton::LetGoAll(hold::LetGo::Closed);
  if (!owner.Busy() && !shell::DriveCommands().Busy() && !drive::StopsUnderWay()) return;
  msg::SetLeaving(true);
  if (status_) {
    status_->showMessage(Pick(QStringLiteral("正在等待与驱动器的通讯结束..."),
                              QStringLiteral("Waiting for the exchange with the drive to end...")));
  }
  owner.AbandonRunning();
  // Until the sequences and the stops ended: they end on this thread, in
  // an event the wait serves.
  platform::ServeUntil([&owner] { return !owner.Busy(); });
  shell::DriveCommands().WaitUntilIdle();
  drive::WaitForStops();
  if (status_) status_->clearMessage();
  msg::SetLeaving(false);
}

void CMainFrame::QuitAsked() { LeaveWhenFree(true); }

void CMainFrame::LeaveWithoutWindowSystem() {
  if (left_) return;
  quitting_ = true;
  closing_ = true;
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  // Nothing shows from here on.
  msg::SetLeaving(true);
  // Nothing on the UI thread's stack below is returned to: what waits
  // there in place (a cloud dialog's request, a page's join) is abandoned,
  // the running sequence is cut and its read abandoned, whoever holds it (a
  // box or a dialog up below), and every page's work is left (its
  // close-time writes and take-backs sent as stops).
  platform::AbandonWaitedWork();
  owner.AbandonRunning();
  LeavePages();
  // The cut sequence ends on its own threads: its write on the line
  // finishes and what it set is taken back (a cut start's F800 := 0). Its
  // end on the UI thread (the code that holds it) is not waited for.
  platform::ServeUntil([&owner] { return !owner.RunningSequenceWorks(); });
  CloseAllDocuments();
  controls::WindowTransferHost(this).End();
  owner.Leave();
  left_ = true;
}

void CMainFrame::CloseAskedWhileBlocked() { LeaveWhenFree(false); }

void CMainFrame::LeaveWhenFree(bool quit) {
  if (left_) return;
  // Code that waits in place (a modal dialog's cloud request, a page's
  // join, the close's own wait) runs below this call: what it waits for is
  // abandoned (a read gives up at once, a write finishes) and the leaving
  // goes on once it has returned, since closing deletes the pages and
  // dialogs that code may belong to. Nothing it says meanwhile shows.
  if (platform::Serving()) {
    if (!closing_) {
      leaveAsked_ = true;
      msg::SetLeaving(true);
    }
    platform::AbandonWaitedWork();
    platform::WhenNotServing(this, [this, quit] { LeaveWhenFree(quit); });
    return;
  }
  // A close while the window's leaving runs is absorbed by it; a quit
  // still ends a question that would keep the window.
  if (closing_ && !quit) return;
  // A modal dialog or box runs an event loop of its own inside the code
  // that opened it: it is dismissed first (as its Escape would), and the
  // window closes once that code has returned, never under it.
  if (QWidget* modal = dlg::ActiveDialog()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    QTimer::singleShot(10, this, [this, quit] { LeaveWhenFree(quit); });
    return;
  }
  // One that ended or hid still has its event loop on the stack until it
  // returns to its code, which may hold what the close waits for (a page's
  // chain keeps its sequence until its dialog's run returned): this runs
  // again once it has.
  if (closing_ || dlg::RunningInPlace()) {
    QTimer::singleShot(10, this, [this, quit] { LeaveWhenFree(quit); });
    return;
  }
  if (leaveAsked_) {
    leaveAsked_ = false;
    msg::SetLeaving(false);
  }
  quitting_ = quit;
  if (!close()) quitting_ = false;
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window system's close reaches the native window first: one that
  // comes while the leaving runs is absorbed there (Qt would otherwise
  // take it as done and hide the window while the program runs on).
  if (!watchingWindow_ && windowHandle()) {
    windowHandle()->installEventFilter(this);
    watchingWindow_ = true;
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == windowHandle() && closing_) {
    event->ignore();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The leaving sequence: the sequence under way ends (EndExchangesForLeaving),
// the project's save question (not on a quit), then the pages close, each
// sending its close-time writes as stops, and the window's transfer
// dialogs end; only then are reads abandoned and new requests but a stop's
// refused (DriveSequence::Leave), once: nothing opens the gate again while
// the program goes. A close the user cancels at the save question has left
// nothing: the window stays as it was.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (left_) {
    event->accept();
    return;
  }
  if (closing_) {
    event->ignore();
    return;
  }
  // The window system's close while code waits in place (a page's join that
  // serves events) or a modal dialog runs (a page's waiting dialog): taken
  // once the wait has returned and the dialog was dismissed, since closing
  // deletes the pages that code may belong to.
  if (platform::Serving() || dlg::ActiveDialog() || dlg::RunningInPlace()) {
    event->ignore();
    LeaveWhenFree(quitting_);
    return;
  }
  closing_ = true;
  EndExchangesForLeaving();
  if (!quitting_ && !QueryCloseProject()) {
    closing_ = false;
    event->ignore();
    return;
  }
  // From here on the window goes: nothing the pages might say shows.
  msg::SetLeaving(true);
  if (ctx_.profile) {
    ctx_.profile->WriteProfileInt(QStringLiteral("TabDocking"), QStringLiteral("Position"), tabPosition_);
    if (!RunMode()) {
      ctx_.profile->WriteProfileString(QStringLiteral("ORVANCommandBars"), QStringLiteral("State"),
                                       QString::fromLatin1(saveState().toBase64()));
    }
  }
  CloseAllDocuments();
  // The window's own dialogs (Backup and Restore) go with it.
  controls::WindowTransferHost(this).End();
  drive::DriveSequence::Instance().Leave();
  msg::SetLeaving(false);
  closing_ = false;
  left_ = true;
  event->accept();
}

}  // namespace ui
