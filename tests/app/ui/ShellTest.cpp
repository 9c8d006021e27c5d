#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "project/CORVANProject.h"
#include "project/ProjectValues.h"
#include "app/model/Commands.h"
#include "app/model/PageKinds.h"
#include "app/model/ShellGlobals.h"
#include "app/ui/App.h"
#include "app/ui/CommDriveCommands.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"
#include "comm/RegisterLink.h"
#include "support/FakeDriveLink.h"
#include "support/HeldLink.h"
#include "support/SerialDriveLine.h"
#include "support/ServeUntil.h"
#include "comm/SerialLink.h"
#include "app/ui/Dialogs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "app/ui/SingleInstance.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/UiWait.h"
#include "platform/ui/DialogRunner.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace shell::cmd;

QString BuiltDb() { return qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db"); }

QStringList MenuTitles(QMenuBar* bar) {
  QStringList t;
  for (QAction* a : bar->actions()) t << a->text();
  return t;
}

void CollectItems(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out) {
  out << item;
  for (int i = 0; i < item->childCount(); ++i) CollectItems(item->child(i), out);
}

class Shell : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  msg::MessageRecorder rec;
  dlg::ScriptedDialogs dialogs;
  QString appDir, projects;
  std::unique_ptr<ui::CZamrelApp> app;

  // Logged in, a DTU port chosen, the model register known, no drive
  // connected yet: Device Connect can start.
  static void ReadyForDeviceConnect() {
    g_LoggedIn.store(1);
    g_ModelRegisterText.set(QStringLiteral("627"));
    g_DtuId.set(QStringLiteral("20240001"));
    g_DtuPortProtocolText.set(QStringLiteral("true"));
    g_DriveConnected.store(0);
  }

  void SetUp() override {
    appDir = QString::fromStdString(dir.path());
    projects = appDir + QStringLiteral("/projects");
    QDir().mkpath(appDir + QStringLiteral("/Data"));
    QDir().mkpath(projects);
    ASSERT_TRUE(QFile::exists(BuiltDb())) << BuiltDb().toStdString();
    ASSERT_TRUE(QFile::copy(BuiltDb(), appDir + QStringLiteral("/Data/Data.db")));
    platform::Profile p(QStringLiteral("Velmora"), ProfilePath());
    p.WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("Vek_ProjectPath"), projects);
  }
  void TearDown() override {
    if (app && app->mainFrame()) {
      rec.SetDefaultAnswer(msg::kIdNo);
      app->mainFrame()->close();
    }
    app.reset();
  }

  QString ProfilePath() const { return appDir + QStringLiteral("/profile/Velmora.ini"); }
  void WriteConfig(const std::string& text) {
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("config.ini"), text));
  }
  bool Start(QStringList args = {}) {
    ui::StartOptions o;
    o.appDir = appDir;
    o.profilePath = ProfilePath();
    o.arguments = std::move(args);
    o.showMaximized = false;
    app = std::make_unique<ui::CZamrelApp>(o);
    return app->InitInstance();
  }
  ui::CMainFrame& frame() { return *app->mainFrame(); }

  void AnswerDevice(const QString& node) { testsupport::AnswerDeviceDialog(dialogs, node); }
  QString NewProject(const QString& name, const QString& node) {
    return testsupport::NewProjectThroughDialogs(frame(), dialogs, projects + QStringLiteral("/") + name + QStringLiteral(".vpj"),
                                                 node);
  }
  QStringList PageFrames() {
    QStringList names;
    for (ui::CChildFrame* f : frame().Pages()) names << f->objectName();
    return names;
  }
  QTreeWidgetItem* NodeItem(const std::function<bool(const CProjTreeNode&)>& pred) {
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < frame().tree()->topLevelItemCount(); ++i) CollectItems(frame().tree()->topLevelItem(i), items);
    for (QTreeWidgetItem* it : items) {
      if (const CProjTreeNode* n = ui::CProjTreeView::NodeOf(it); n && pred(*n)) return it;
    }
    return nullptr;
  }
  QTreeWidgetItem* ItemOfKind(int kind) {
    return NodeItem([kind](const CProjTreeNode& n) { return n.m_nKind == kind; });
  }
};

TEST_F(Shell, StartsWithoutConfigInEnglishProjectMode) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(QFile::exists(appDir + QStringLiteral("/config.ini")));
  EXPECT_EQ(g_RunMode.load(), 0);
  EXPECT_EQ(g_LanguageType.load(), 1);
  EXPECT_EQ(g_LogOn.load(), 1);
  EXPECT_EQ(g_KeepPassword.load(), 1);
  EXPECT_EQ(frame().menuResource(), 307);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora"));
  EXPECT_EQ(frame().toolbars().size(), 3);
  EXPECT_EQ(frame().treePane()->windowTitle(), QStringLiteral("Project"));
  EXPECT_EQ(frame().Action(kNewProject)->toolTip(), QStringLiteral("New project"));
  EXPECT_EQ(frame().Action(kRun)->toolTip(), QStringLiteral("Run"));
  EXPECT_EQ(MenuTitles(frame().menuBar()),
            (QStringList{"Users(&U)", "Project(&P)", "Setting(&S)", "View(&V)", "Window Arrangement Mode(&W)", "Help(&H)"}));
  EXPECT_EQ(frame().tree()->topLevelItemCount(), 0);
  EXPECT_EQ(rec.count(), 0u);
}

TEST_F(Shell, StartUpInstallsTheCloudTunnelAsTheActiveLink) {
  comm::IRegisterLink* tunnel = &comm::TheCloudTunnel();
  EXPECT_NE(&comm::ActiveRegisterLink(), tunnel);
  ASSERT_TRUE(Start());
  EXPECT_EQ(&comm::ActiveRegisterLink(), tunnel);
  app->ExitInstance();
  EXPECT_NE(&comm::ActiveRegisterLink(), tunnel);
}

TEST_F(Shell, StartsInChineseFromConfig) {
  WriteConfig("[System]\nRunMode=0\nLanguageType=0\nLogOn=0\n");
  ASSERT_TRUE(Start());
  EXPECT_EQ(g_LanguageType.load(), 0);
  EXPECT_EQ(g_LogOn.load(), 0);
  EXPECT_EQ(frame().menuResource(), 128);
  EXPECT_EQ(frame().treePane()->windowTitle(), QStringLiteral("工程"));
  EXPECT_EQ(frame().Action(kNewProject)->toolTip(), QStringLiteral("新建工程"));
  EXPECT_EQ(frame().toolbars().at(0)->windowTitle(), QStringLiteral("标准工具栏"));
  EXPECT_EQ(MenuTitles(frame().menuBar()).value(1), QStringLiteral("工程(&P)"));
}

TEST_F(Shell, MissingDatabaseAsksForAFileAndCancelEnds) {
  QFile::remove(appDir + QStringLiteral("/Data/Data.db"));
  EXPECT_FALSE(Start());
  EXPECT_EQ(dialogs.fileCaptions(), QStringList{QStringLiteral("打开")});
  EXPECT_EQ(rec.count(), 0u);
  EXPECT_EQ(app->mainFrame(), nullptr);

  // A chosen database is used for that run.
  dialogs.AnswerFile(BuiltDb());
  ASSERT_TRUE(Start());
  EXPECT_EQ(app->databasePath(), BuiltDb());
}

TEST_F(Shell, DatabaseMessagesComeInChinese) {
  WriteConfig("[System]\nLanguageType=1\n");
  // Not a database: M1.
  const QString db = appDir + QStringLiteral("/Data/Data.db");
  QFile::remove(db);
  ASSERT_TRUE(testsupport::WriteFileBytes(db.toStdString(), "not a database at all, just text"));
  EXPECT_FALSE(Start());
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("无法初始化数据库联接,请检查网络!"));
  EXPECT_EQ(rec.last().caption, QStringLiteral("出错"));
  EXPECT_EQ(rec.last().flags, 0x2010u);
  EXPECT_EQ(app->mainFrame(), nullptr);

  // A database of another layout version: M3.
  rec.Clear();
  QFile::remove(db);
  ASSERT_TRUE(QFile::copy(BuiltDb(), db));
  QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "UPDATE meta SET value = '99' WHERE key = 'schema_version'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  EXPECT_FALSE(Start());
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("数据库版本信息不正确!"));
  EXPECT_EQ(rec.last().flags, 0x10u);
}

TEST_F(Shell, LanguageDialogAtStartStoresTheChoice) {
  WriteConfig("[System]\nLanguageType=10\n");
  dialogs.OnNextDialog([](QDialog& d) {
    auto* combo = form::Find<QComboBox>(d, 1613);
    EXPECT_EQ(combo->currentText(), QStringLiteral("English"));  // 10 preselects English
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Language setting"));
    combo->setCurrentIndex(0);
    form::Click(d, 1);
    return d.result();
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("CLangSetDlg")});
  EXPECT_EQ(g_LanguageType.load(), 0);
  EXPECT_EQ(frame().menuResource(), 128);
  EXPECT_TRUE(QString::fromStdString(testsupport::ReadFileBytes(dir.file("config.ini"))).contains("LanguageType=0"));
}

TEST_F(Shell, LanguageDialogClosedEndsStartUp) {
  WriteConfig("[System]\nLanguageType=10\n");
  dialogs.OnNextDialog([](QDialog& d) {
    d.reject();  // the close box
    return d.result();
  });
  EXPECT_FALSE(Start());
  EXPECT_EQ(app->mainFrame(), nullptr);
}

TEST_F(Shell, RunModeDialogChoosesTheOperatingMode) {
  WriteConfig("[System]\nRunMode=1\nLanguageType=1\n");
  dialogs.OnNextDialog([](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Program operating mode selection"));
    form::Click(d, 841);
    return d.result();
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("CRunModeDlg")});
  EXPECT_EQ(g_OperatingMode.load(), 2);
  EXPECT_EQ(frame().menuResource(), 2476);
  EXPECT_TRUE(frame().toolbars().isEmpty());
  EXPECT_EQ(frame().findChild<QStatusBar*>(), nullptr);
  EXPECT_FALSE(frame().treePaneShown());
  // The fixed project of the run mode, model 100.
  EXPECT_EQ(g_pProject->m_strPath, appDir + QStringLiteral("/Data/RunMode.vpj"));
  EXPECT_EQ(g_DeviceModelCode.load(), 100);
  EXPECT_EQ(g_ProductLine.load(), 1);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(MenuTitles(frame().menuBar()), (QStringList{"Setting(&S)", "Help(&H)"}));
  // Without the tree pane or a command for it, the copy-stick page opens
  // with the project.
  ASSERT_NE(frame().ActivePage(), nullptr);
  EXPECT_EQ(frame().ActivePage()->objectName(), QStringLiteral("CChildFrameUDC"));
  EXPECT_NE(frame().ActivePage()->findChild<QWidget*>(QStringLiteral("CUDCFormView")), nullptr);
}

TEST_F(Shell, RunModeDeviceTypeChangeReloadsTheList) {
  WriteConfig("[System]\nRunMode=1\nLanguageType=1\n");
  dialogs.OnNextDialog([](QDialog& d) {
    form::Click(d, 819);
    return d.result();
  });
  ASSERT_TRUE(Start());
  EXPECT_EQ(g_OperatingMode.load(), 1);
  EXPECT_EQ(frame().menuResource(), 2312);
  for (const ui::CChildFrame* page : frame().Pages()) EXPECT_NE(page->objectName(), QStringLiteral("CChildFrameUDC"));
  // The run mode's tree offers the copy stick; the list opens from it.
  EXPECT_NE(ItemOfKind(22), nullptr);
  AnswerDevice(QStringLiteral("RM44"));
  frame().OnCommand(kDeviceType);
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  EXPECT_EQ(g_PrevDeviceModelCode.load(), 100);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 114);  // the run-mode preset
  ASSERT_NE(frame().ActivePage(), nullptr);
  EXPECT_EQ(frame().ActivePage()->objectName(), QStringLiteral("CChildFrameIPara"));
  // In a run mode the list frame has no system menu or boxes, and the title
  // is the product's name.
  EXPECT_FALSE(frame().ActivePage()->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora"));
}

TEST_F(Shell, RunModeWithoutAChoiceEnds) {
  WriteConfig("[System]\nRunMode=2\nLanguageType=0\n");
  EXPECT_FALSE(Start());  // no answer: the dialog is closed with Esc
  EXPECT_EQ(app->mainFrame(), nullptr);
  EXPECT_EQ(dialogs.ran(), QStringList{QStringLiteral("CRunModeDlg")});
}

TEST_F(Shell, MenusAndCommandsFollowTheProject) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(frame().Action(kSaveProject)->isEnabled());
  EXPECT_TRUE(frame().Action(kNewProject)->isEnabled());
  const QString path = NewProject(QStringLiteral("pump"), QStringLiteral("QX71/QX73"));
  ASSERT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(g_DeviceModelCode.load(), 100);
  EXPECT_EQ(g_DeviceName, QStringLiteral("QX71/QX73_7"));
  EXPECT_EQ(frame().menuResource(), 378);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora -- pump"));
  EXPECT_TRUE(frame().Action(kSaveProject)->isEnabled());
  EXPECT_TRUE(frame().Action(kUserDefined)->isEnabled());
  EXPECT_FALSE(frame().Action(kOscilloscope)->isEnabled());
  EXPECT_EQ(app->recent().at(0), path);

  frame().OnCommand(kCloseProject);
  EXPECT_EQ(frame().menuResource(), 307);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora"));
  EXPECT_FALSE(frame().Action(kSaveProject)->isEnabled());
  EXPECT_EQ(frame().tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(frame().Pages().isEmpty());

  NewProject(QStringLiteral("axis"), QStringLiteral("VT31-G"));
  EXPECT_EQ(g_DeviceModelCode.load(), 0);
  EXPECT_EQ(frame().menuResource(), 309);
  EXPECT_TRUE(frame().Action(kGainAdjustment)->isEnabled());
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join("|").toStdString();
}

TEST_F(Shell, NewCancelledInTheDeviceDialogLeavesNoProject) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("one"), QStringLiteral("RM44"));
  ASSERT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  dialogs.AnswerFile(projects + QStringLiteral("/two.vpj"));
  // No dialog answer: the device dialog is cancelled.
  frame().OnCommand(kNewProject);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  EXPECT_FALSE(QFile::exists(projects + QStringLiteral("/two.vpj")));
  EXPECT_EQ(dialogs.ran().last(), QStringLiteral("CAddDevDlg"));
}

TEST_F(Shell, DeviceDialogRefusesGroupsAndDescribesModels) {
  WriteConfig("[System]\nLanguageType=0\n");
  ASSERT_TRUE(Start());
  ui::CAddDevDlg dlg(app->db(), appDir, false);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("新建工程"));
  // The Chinese project tree has the PLC branch.
  EXPECT_TRUE(dlg.SelectNode(QStringLiteral("DVP")));
  EXPECT_TRUE(dlg.description().contains(QStringLiteral("Orvan Drives")) || !dlg.description().isEmpty());
  for (const char* group : {"Inverter", "PLC", "Device List", "Delta"}) {
    rec.Clear();
    ASSERT_TRUE(dlg.SelectNode(QString::fromLatin1(group))) << group;
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected) << group;
    ASSERT_EQ(rec.count(), 1u) << group;
    EXPECT_EQ(rec.last().text, QStringLiteral("请选择设备类型！"));
  }
  // The device-id edit takes letters, digits, "-" and "_".
  form::Type(dlg, 1882, QStringLiteral("Dev-_1.中 /"));
  EXPECT_EQ(form::Text(dlg, 1882), QStringLiteral("Dev-_1"));
  form::SetText(dlg, 1882, QString());

  ASSERT_TRUE(dlg.SelectNode(QStringLiteral("QX71/QX73")));
  const QString d = dlg.description();
  EXPECT_FALSE(d.isEmpty());
  ASSERT_TRUE(dlg.SelectNode(QStringLiteral("RM44")));
  EXPECT_NE(dlg.description(), d);
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  EXPECT_EQ(g_DriveSoftwareVersion.load(), 120);
  EXPECT_EQ(g_DeviceName, QStringLiteral("RM44_0"));  // empty id gives "_0"

  // English: no PLC branch; a run mode offers inverters only, no id edit.
  g_LanguageType.store(1);
  ui::CAddDevDlg en(app->db(), appDir, false);
  EXPECT_FALSE(en.SelectNode(QStringLiteral("PLC")));
  // English offers the models with pages but VN26.
  EXPECT_TRUE(en.SelectNode(QStringLiteral("VT17-Z")));
  EXPECT_FALSE(en.SelectNode(QStringLiteral("VN26")));
  ui::CAddDevDlg run(app->db(), appDir, true);
  EXPECT_EQ(run.windowTitle(), QStringLiteral("Drive type selection"));
  for (const char* model : {"VT31-G", "RV90", "VT17-Z", "QX71-P"}) EXPECT_FALSE(run.SelectNode(QString::fromLatin1(model))) << model;
  EXPECT_TRUE(run.SelectNode(QStringLiteral("QA2")));
  EXPECT_TRUE(form::Find(run, 1882)->isHidden());
}

TEST_F(Shell, TreeShowsTheModelsFuncTreeRows) {
  WriteConfig("[System]\nLanguageType=0\n");
  ASSERT_TRUE(Start());
  struct Case {
    const char* node;
    int items;  // root included
    uint16_t code;
    uint16_t version;
  } cases[] = {
      // QX71, VT31-G: with the oscilloscope; inverters with the IO trace.
      {"QX71/QX73", 24, 100, 532}, {"RM44", 21, 104, 120}, {"VT31-G", 28, 0, 111},
      // The models the project-mode tree offers besides its own list.
      {"QB4L/QB5L", 21, 101, 300}, {"QB4H/QB5H", 21, 102, 520}, {"RW18", 21, 103, 120}, {"QX71-P", 5, 105, 110},
      {"RV90", 13, 106, 100}, {"QA2", 19, 107, 100}, {"VT17-Z", 25, 200, 134}, {"VT31-E", 18, 1, 104},
      {"VN26", 21, 2, 110},
      {"PK21", 3, 300, 110},  // last: the checks after the loop are of the PLC project
  };
  int made = 0;
  for (const Case& c : cases) {
    NewProject(QStringLiteral("t%1").arg(++made), QString::fromLatin1(c.node));
    EXPECT_EQ(g_DeviceModelCode.load(), c.code) << c.node;
    EXPECT_EQ(g_DriveSoftwareVersion.load(), c.version) << c.node;  // a PLC keeps the version before
    ASSERT_EQ(frame().tree()->topLevelItemCount(), 1) << c.node;
    QList<QTreeWidgetItem*> items;
    CollectItems(frame().tree()->topLevelItem(0), items);
    EXPECT_EQ(items.size(), c.items) << c.node;
    EXPECT_EQ(items.first()->text(0), QString::fromLatin1(c.node) + QStringLiteral("_7"));
    const QStringList& labels = frame().tree()->labelTable();
    EXPECT_EQ(labels.size(), g_ProductLine.load() == 1 ? 42 : 31) << c.node;
    for (QTreeWidgetItem* it : items.mid(1)) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(it);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(it->text(0), labels.value(n->row)) << c.node << " row " << n->row;
      EXPECT_FALSE(it->text(0).isEmpty()) << c.node << " row " << n->row;
      if (it->childCount()) {
        EXPECT_TRUE(it->isExpanded());
      }
    }
  }
  // The PLC project shows its monitor and no tree pane.
  EXPECT_EQ(PageFrames(), QStringList{QStringLiteral("CChildFramePlcDM")});
  EXPECT_FALSE(frame().treePaneShown());
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora -- t%1 -- PK21").arg(made));
}

// The tree pane at the default window size is as wide as its longest
// label ("Area 1 parameters" of the English model-200 tree, the servo
// trees in Chinese): every label shows whole, and each is its item's
// tooltip besides.
TEST_F(Shell, TreeLabelsShowWholeAtTheDefaultWindowSize) {
  struct Case {
    int language;
    const char* node;
  } cases[] = {{1, "VT17-Z"}, {0, "VT17-Z"}, {1, "VT31-G"}, {0, "VN26"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node) + " language " + std::to_string(c.language));
    WriteConfig("[System]\nLanguageType=" + std::to_string(c.language) + "\nRunMode=0\n");
    ASSERT_TRUE(Start());
    frame().show();
    QApplication::processEvents();
    ASSERT_EQ(frame().size(), QSize(1280, 800));
    NewProject(QStringLiteral("t1"), QString::fromLatin1(c.node));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ui::CProjTreeView* tree = frame().tree();
    QList<QTreeWidgetItem*> items;
    CollectItems(tree->topLevelItem(0), items);
    ASSERT_GT(items.size(), 10);
    for (QTreeWidgetItem* it : items) {
      EXPECT_EQ(it->toolTip(0), it->text(0));
      const QModelIndex index = tree->indexFromItem(it);
      const int right = tree->visualRect(index).left() + tree->sizeHintForIndex(index).width();
      EXPECT_LE(right, tree->viewport()->width()) << it->text(0).toStdString();
    }
    EXPECT_LE(frame().treePane()->width(), frame().width() / 3 + 4);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

TEST_F(Shell, PagesOpenOnceAndActivate) {
  WriteConfig("[System]\nLanguageType=0\n");
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("p"), QStringLiteral("QX71/QX73"));
  // Model 100 opens its status monitor.
  EXPECT_EQ(PageFrames(), QStringList{QStringLiteral("CChildFrameCP")});
  EXPECT_EQ(g_PageOpenCP.load(), 1);

  QTreeWidgetItem* ibp = ItemOfKind(116);
  ASSERT_NE(ibp, nullptr);
  frame().tree()->OpenItemPage(ibp);
  frame().tree()->OpenItemPage(ibp);
  EXPECT_EQ(PageFrames(), (QStringList{"CChildFrameCP", "CChildFrameIBP"}));
  ui::CChildFrame* page = frame().ActivePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), ibp->text(0));
  EXPECT_EQ(page->container()->objectName(), QStringLiteral("CIBPView"));
  ASSERT_NE(page->tabs(), nullptr);
  EXPECT_EQ(page->tabs()->objectName(), QStringLiteral("100"));
  ASSERT_EQ(page->tabs()->count(), 3);
  EXPECT_EQ(page->tabs()->tabText(1), langtext::PageTexts(QStringLiteral("IBP"), 3).at(1));
  EXPECT_FALSE(page->tabs()->tabText(1).isEmpty());
  EXPECT_EQ(page->tabs()->widget(2)->objectName(), QStringLiteral("CIBPSDPFormView"));

  // Activating the status monitor again brings it to the front.
  frame().tree()->OpenItemPage(ItemOfKind(128));
  EXPECT_EQ(frame().ActivePage()->objectName(), QStringLiteral("CChildFrameCP"));
  EXPECT_EQ(frame().Pages().size(), 2);

  // The parameter list through the command, twice: one page.
  frame().OnCommand(kParameterManagement);
  frame().OnCommand(kParameterManagement);
  EXPECT_EQ(frame().Pages().size(), 3);
  EXPECT_EQ(frame().ActivePage()->objectName(), QStringLiteral("CChildFrameIPara"));
  EXPECT_EQ(g_PageOpenParaList.load(), 1);
  EXPECT_EQ(g_pProject->m_PageMap.size(), 1);

  // Closing a page clears its flag and its node's mark; it opens afresh.
  frame().ActivePage()->close();
  QApplication::processEvents();
  EXPECT_EQ(g_PageOpenParaList.load(), 0);
  EXPECT_EQ(ui::CProjTreeView::NodeOf(ItemOfKind(19))->m_bOpened, 0);
  EXPECT_TRUE(g_pProject->m_PageMap.isEmpty());
  frame().OnCommand(kParameterManagement);
  EXPECT_EQ(frame().Pages().size(), 3);

  // Close all: every flag is 0 and every page opens again.
  frame().OnCommand(kCloseAllWindows);
  EXPECT_TRUE(frame().Pages().isEmpty());
  EXPECT_EQ(g_PageOpenCP.load(), 0);
  EXPECT_EQ(g_PageOpenIBP.load(), 0);
  frame().tree()->OpenItemPage(ibp);
  EXPECT_EQ(PageFrames(), QStringList{QStringLiteral("CChildFrameIBP")});
  // Folders open nothing.
  frame().tree()->OpenItemPage(ItemOfKind(7));
  frame().tree()->OpenItemPage(nullptr);
  EXPECT_EQ(frame().Pages().size(), 1);
}

// Every page node of every model's tree opens its own frame and container.
TEST_F(Shell, EveryPageKindOpensInItsFrame) {
  WriteConfig("[System]\nLanguageType=0\nRunMode=0\n");
  ASSERT_TRUE(Start());
  const std::pair<uint16_t, uint8_t> models[] = {{0, 0}, {2, 0}, {100, 1}, {106, 1}, {200, 1}, {300, 2}};
  // A run mode's copy-stick nodes too.
  g_RunMode.store(1);
  int opened = 0;
  for (const auto& [code, line] : models) {
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_DeviceModelCode.store(code);
    g_ProductLine.store(line);
    g_DeviceName = QStringLiteral("dev");
    frame().BuildProjectTree();
    QList<QTreeWidgetItem*> items;
    CollectItems(frame().tree()->topLevelItem(0), items);
    int pages = 0;
    for (QTreeWidgetItem* it : items) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(it);
      if (shell::IsFolderKind(n->m_nKind)) continue;
      frame().tree()->OpenItemPage(it);
      ++pages;
      ui::CChildFrame* f = frame().ActivePage();
      ASSERT_NE(f, nullptr) << code << " " << it->text(0).toStdString();
      const shell::PageTemplate* t = shell::TemplateByStem(shell::StemForKind(n->m_nKind, line));
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(f->objectName(), t->frameClass) << code;
      EXPECT_EQ(f->container()->objectName(), t->viewClass) << code;
      EXPECT_EQ(f->windowTitle(), it->text(0));
      EXPECT_NE(f->activeForm(), nullptr) << t->stem.toStdString();
      EXPECT_EQ(runtime::PageOpenFlag(n->m_nKind)->load(), 1);
    }
    EXPECT_EQ(frame().Pages().size(), pages) << "model " << code;
    opened += pages;
  }
  g_RunMode.store(0);
  EXPECT_GT(opened, 60);
}

TEST_F(Shell, CloseAsksToSaveAModifiedProject) {
  ASSERT_TRUE(Start());
  const QString path = NewProject(QStringLiteral("m"), QStringLiteral("QX71/QX73"));
  frame().tree()->OpenItemPage(ItemOfKind(116));
  const int pages = frame().Pages().size();
  g_ProjectModified.store(1);
  g_DeviceName = QStringLiteral("renamed");

  rec.Answer(msg::kIdCancel);
  frame().OnCommand(kCloseProject);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("Do you want to save the current project?"));
  EXPECT_EQ(rec.last().flags & msg::kButtonMask, uint32_t(msg::kYesNoCancel));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(frame().Pages().size(), pages);

  rec.Answer(msg::kIdYes);
  frame().OnCommand(kCloseProject);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  EXPECT_EQ(g_ProjectModified.load(), 0);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora"));

  // The saved change is in the file.
  dialogs.AnswerFile(path);
  frame().OnCommand(kOpenProject);
  EXPECT_EQ(g_DeviceName, QStringLiteral("renamed"));
  EXPECT_EQ(frame().tree()->topLevelItem(0)->text(0), QStringLiteral("renamed"));

  // No: closed without saving.
  g_ProjectModified.store(1);
  g_DeviceName = QStringLiteral("lost");
  rec.Answer(msg::kIdNo);
  frame().OnCommand(kCloseProject);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  dialogs.AnswerFile(path);
  frame().OnCommand(kOpenProject);
  EXPECT_EQ(g_DeviceName, QStringLiteral("renamed"));
}

// The status bar's message pane says "Ready" whenever nothing else is said
// there: once a menu entry's tip is gone (the pointer left the entry, the
// menu closed) and once the project is closed.
TEST_F(Shell, StatusBarSaysReadyWheneverNothingElseIsSaid) {
  WriteConfig("[System]\nLanguageType=0\n");
  ASSERT_TRUE(Start());
  QStatusBar* bar = frame().statusBar();
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("就绪"));
  QStatusTipEvent tip(QStringLiteral("新建工程"));
  QApplication::sendEvent(&frame(), &tip);
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("新建工程"));
  QStatusTipEvent none{QString()};
  QApplication::sendEvent(&frame(), &none);
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("就绪"));

  NewProject(QStringLiteral("ready"), QStringLiteral("QX71/QX73"));
  frame().tree()->OpenItemPage(ItemOfKind(116));
  frame().OnCommand(kCloseProject);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  EXPECT_EQ(bar->currentMessage(), QStringLiteral("就绪"));
}

// Closing pages (Close All Windows, Close Project) takes each out of the tab
// area once: Qt has nothing to warn of on the standard error.
TEST_F(Shell, ClosingPagesLeavesNoQtWarning) {
  ASSERT_TRUE(Start());
  static std::vector<std::string> warnings;
  warnings.clear();
  // Qt's warnings are kept for the test's time; then Qt's handler again.
  struct Capture {
    QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
      if (type != QtDebugMsg && type != QtInfoMsg) warnings.push_back(m.toStdString());
    });
    ~Capture() { qInstallMessageHandler(before); }
  } capture;
  NewProject(QStringLiteral("quiet"), QStringLiteral("QX71/QX73"));
  frame().tree()->OpenItemPage(ItemOfKind(116));
  ASSERT_EQ(frame().Pages().size(), 2);
  frame().OnCommand(kCloseAllWindows);
  EXPECT_TRUE(frame().Pages().isEmpty());
  frame().tree()->OpenItemPage(ItemOfKind(116));
  ASSERT_EQ(frame().Pages().size(), 1);
  frame().OnCommand(kCloseProject);
  EXPECT_TRUE(frame().Pages().isEmpty());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Shell, CommandLineProjectOpensAtStart) {
  ASSERT_TRUE(Start());
  const QString path = NewProject(QStringLiteral("a.b"), QStringLiteral("RM44"));
  frame().close();
  app.reset();
  g_ProjectBlock.m_bProjectOpen.store(0);

  ASSERT_TRUE(Start({path}));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora -- a.b"));
  EXPECT_EQ(frame().menuResource(), 378);
  EXPECT_EQ(frame().tree()->topLevelItem(0)->text(0), QStringLiteral("RM44_7"));
  frame().close();
  app.reset();

  // A missing file on the command line leaves the program without a project.
  ASSERT_TRUE(Start({projects + QStringLiteral("/none.vpj")}));
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
  ASSERT_GE(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("The project file does not exist!"));
}

TEST_F(Shell, RecentFilesOpenAndAMissingOneStays) {
  {
    platform::Profile p(QStringLiteral("Velmora"), ProfilePath());
    platform::RecentFileList list;
    list.Add(projects + QStringLiteral("/gone.vpj"));
    list.Save(p);
  }
  ASSERT_TRUE(Start());
  const QString path = NewProject(QStringLiteral("kept"), QStringLiteral("VT31-G"));
  frame().OnCommand(kCloseProject);
  ASSERT_EQ(app->recent().size(), 2);
  EXPECT_EQ(app->recent().at(0), path);
  EXPECT_EQ(frame().Action(kRecentFirst + 1)->text(),
            QStringLiteral("&2 ") + QDir::toNativeSeparators(projects + QStringLiteral("/gone.vpj")));

  rec.Clear();
  frame().OnCommand(kRecentFirst + 1);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_EQ(rec.last().text, QStringLiteral("The project file does not exist!"));
  EXPECT_EQ(app->recent().size(), 2);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);

  frame().OnCommand(kRecentFirst);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(frame().windowTitle(), QStringLiteral("Velmora -- kept"));
  EXPECT_EQ(frame().menuResource(), 309);
  // The list survives in the profile.
  platform::RecentFileList reread;
  reread.Load(platform::Profile(QStringLiteral("Velmora"), ProfilePath()));
  EXPECT_EQ(reread.size(), 2);
}

TEST_F(Shell, LanguageSwitchRestartsTheProject) {
  ASSERT_TRUE(Start());
  // Qt's own texts start in the program's language (English).
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  const QString path = NewProject(QStringLiteral("lang"), QStringLiteral("QX71/QX73"));
  const QString englishRoot = frame().tree()->topLevelItem(0)->child(0)->text(0);
  g_ProjectModified.store(1);
  dialogs.OnNextDialog([](QDialog& d) {
    form::Choose(d, 1613, 0);
    form::Click(d, 1);
    return d.result();
  });
  rec.Answer(msg::kIdYes);  // restart the project
  rec.Answer(msg::kIdNo);   // do not save it
  frame().OnCommand(kLanguageSetting);
  ASSERT_EQ(rec.count(), 2u);
  EXPECT_EQ(rec.messages().at(0).text, QStringLiteral("Language switching needs to restart the project, continue?"));
  EXPECT_EQ(rec.messages().at(1).text, QStringLiteral("Do you want to save the current project?"));
  EXPECT_EQ(g_LanguageType.load(), 0);
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_EQ(g_pProject->m_strPath, path);
  EXPECT_EQ(frame().menuResource(), 377);
  EXPECT_NE(frame().tree()->topLevelItem(0)->child(0)->text(0), englishRoot);
  EXPECT_EQ(frame().treePane()->windowTitle(), QStringLiteral("工程"));
  EXPECT_TRUE(QString::fromStdString(testsupport::ReadFileBytes(dir.file("config.ini"))).contains("LanguageType=0"));
  // Qt's own texts (file and print dialogs, box buttons) switched with it.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
}

// Help > Using Help in each language names a guide that the build puts
// beside the program, and opens it once it lies beside this one.
TEST_F(Shell, HelpOpensTheGuideTheBuildPutsBesideTheProgram) {
  const struct {
    const char* config;
    const char* missing;
  } languages[] = {{"[System]\nLanguageType=0\n", "找不到帮助文档："},
                   {"[System]\nLanguageType=1\n", "The help document is missing: "}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.config);
    WriteConfig(l.config);
    ASSERT_TRUE(Start());
    rec.Clear();
    frame().OnCommand(kHelp);
    ASSERT_EQ(rec.count(), 1u);
    const QString missing = QString::fromUtf8(l.missing);
    ASSERT_TRUE(rec.last().text.startsWith(missing)) << rec.last().text.toStdString();
    const QString named = rec.last().text.mid(missing.size());
    EXPECT_EQ(QFileInfo(named).absolutePath(), QFileInfo(appDir).absoluteFilePath());
    const QString built = qEnvironmentVariable("VELMORA_BIN_DIR") + u'/' + QFileInfo(named).fileName();
    ASSERT_TRUE(QFile::copy(built, named)) << built.toStdString();

    frame().OnCommand(kHelp);
    EXPECT_EQ(rec.count(), 1u);
    ASSERT_FALSE(dialogs.documents().isEmpty());
    EXPECT_EQ(dialogs.documents().last(), named);
    dialogs.SetDocumentsOpen(false);  // no viewer took it
    frame().OnCommand(kHelp);
    ASSERT_EQ(rec.count(), 2u);
    EXPECT_TRUE(rec.last().text.endsWith(QFileInfo(named).fileName()));
    EXPECT_FALSE(rec.last().text.startsWith(missing));

    QFile::remove(named);
    dialogs.SetDocumentsOpen(true);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

TEST_F(Shell, HelpSaysWhenTheDocumentIsMissingAndAboutShowsItsRows) {
  ASSERT_TRUE(Start());
  frame().OnCommand(kHelp);
  ASSERT_EQ(rec.count(), 1u);
  EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("The help document is missing: ")));
  EXPECT_TRUE(rec.last().text.endsWith(QStringLiteral("OrvanCloudUserTerminalSoftwareUserGuide_EN.pdf")));

  QString caption, line1;
  dialogs.OnNextDialog([&](QDialog& d) {
    caption = d.windowTitle();
    line1 = form::Text(d, 1114);
    return int(QDialog::Accepted);
  });
  frame().OnCommand(kAbout);
  const QStringList about = langtext::PageTexts(QStringLiteral("ABOUT"), 6);
  EXPECT_EQ(caption, about.at(0));
  EXPECT_EQ(line1, about.at(1));
  EXPECT_FALSE(caption.isEmpty());
}

TEST_F(Shell, DriveCommandsRunOnTheCommunicationLayer) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("c"), QStringLiteral("QX71/QX73"));
  rec.Clear();
  frame().OnCommand(kDeviceConnect);
  frame().OnCommand(kRun);
  frame().OnCommand(kLogin);  // the cloud account dialogs are not built yet
  EXPECT_EQ(rec.texts(), (QStringList{"Please log in first!", "Please Connect With drive!",
                                      "This function is not available yet!"}));
  // The interlocks of the communication settings and the copy stick come first.
  rec.Clear();
  g_ScopeRunning.store(1);
  frame().OnCommand(kCommSettings);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Please stop the oscilloscope first!")});
  g_ScopeRunning.store(0);
  g_IoTraceRunning.store(1);
  rec.Clear();
  frame().OnCommand(kCommSettings);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Please stop the oscilloscope first!")});
  g_IoTraceRunning.store(0);
  // The PLC monitor still scans after the control panel stopped its own.
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, true);
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, true);
  runtime::SetMonitorRunning(runtime::MonitorOwner::ControlPanel, false);
  rec.Clear();
  frame().OnCommand(kCommSettings);
  frame().OnCommand(kDeviceConnect);
  EXPECT_EQ(rec.texts(), (QStringList{"Please stop status monitoring!", "Please stop status monitoring!"}));
  runtime::SetMonitorRunning(runtime::MonitorOwner::PlcMonitor, false);
  g_JogOrTuneRunning.store(1);
  rec.Clear();
  frame().OnCommand(kBackupRestore);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Please stop other operation!")});
  g_JogOrTuneRunning.store(0);

  // Releasing the serial port: none open, then an open one.
  rec.Clear();
  frame().OnCommand(kReleasePort);
  shell::DriveCommands().WaitUntilIdle();
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Not connected to serial port!")});
  testsupport::PtyPair pty;
  g_ComPortName = QString::fromStdString(pty.slavePath());
  ASSERT_TRUE(comm::g_DriveLink.Open()) << comm::g_DriveLink.LastError().toStdString();
  g_DriveConnected.store(1);
  rec.Clear();
  frame().OnCommand(kReleasePort);
  shell::DriveCommands().WaitUntilIdle();
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("The serial port resource has been successfully released!")});
  EXPECT_FALSE(comm::g_DriveLink.IsOpen());
  EXPECT_EQ(g_DriveConnected.load(), 0);
}

TEST_F(Shell, ServoStopPollEndsWhenTheDriveStops) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0064, 1);  // servo enabled
  ui::CommDriveCommands commands(drive);
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(g_DeviceModelCode.load());
  rec.Clear();
  commands.RunStop();
  commands.WaitUntilIdle();
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("The Stop command has been sent!")});
  EXPECT_EQ(drive.Register(0x2779), 0x1000);
  EXPECT_TRUE(commands.stopPollRunning());
  commands.StopPollTick();  // still running
  commands.WaitUntilIdle();
  EXPECT_TRUE(commands.stopPollRunning());
  drive.SetRegister(0x0064, 0);
  commands.StopPollTick();
  commands.WaitUntilIdle();
  EXPECT_FALSE(commands.stopPollRunning());
  EXPECT_EQ(drive.Register(0x2779), 0);
}

// The window's Stop while a tick of its stop poll waits for the drive, in
// both languages: it stays live, and its press goes to the line right
// after that tick's read (never dropped for the tick); the tick, cut short,
// sends nothing more and leaves the poll running.
TEST_F(Shell, TheStopIsLiveAndGoesNextDuringAStopPollTick) {
  const std::pair<const char*, QString> languages[] = {{"0", U("停机指令已发送！")},
                                                       {"1", QStringLiteral("The Stop command has been sent!")}};
  for (const auto& [language, stopSent] : languages) {
    SCOPED_TRACE(language);
    WriteConfig(std::string("[System]\nRunMode=0\nLanguageType=") + language + "\nLogOn=0\n");
    ASSERT_TRUE(Start());
    NewProject(QStringLiteral("s") + QString::fromLatin1(language), QStringLiteral("VT31-G"));
    comm::FakeDriveLink drive;
    drive.SetUnknownReadsAsZero(true);
    drive.SetRegister(0x0064, 1);  // servo enabled, the drive keeps running
    testsupport::HeldLink held(drive);
    held.Open();
    // Ended before the program is, so the program's own link is put back last.
    std::optional<comm::ScopedRegisterLink> use(std::in_place, held);
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
    auto& commands = dynamic_cast<ui::CommDriveCommands&>(shell::DriveCommands());
    frame().OnCommand(kRunStop);
    commands.WaitUntilIdle();
    ASSERT_TRUE(commands.stopPollRunning());
    drive.ClearRequests();
    rec.Clear();
    held.Arm();
    const int before = held.arrived();
    commands.StopPollTick();
    ASSERT_TRUE(held.WaitArrived(before + 1));  // the tick's read waits for the drive
    frame().UpdateCommandUi();
    EXPECT_TRUE(frame().Action(kRunStop)->isEnabled()) << "the Stop stays live during the tick";
    frame().OnCommand(kRunStop);
    const bool waits = held.WaitersForTheLine();
    held.Open();
    ASSERT_TRUE(waits) << "the Stop's read waits for the line, next";
    commands.WaitUntilIdle();
    using comm::requests::Read;
    using comm::requests::Write;
    EXPECT_EQ(comm::requests::Describe(drive.Requests()),
              comm::requests::Describe({Read(0x0064), Read(0x0064), Write(0x2779, 0x1000)}));
    EXPECT_EQ(rec.texts(), QStringList{stopSent});
    EXPECT_TRUE(commands.stopPollRunning());
    g_DriveConnected.store(0);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    use.reset();
    app.reset();
  }
}

// The drive commands talk to the drive off the UI thread: while the drive
// keeps silent the window goes on serving its events, the four drive
// commands are disabled, and the messages come once the exchange ended.
TEST_F(Shell, DeviceConnectLeavesTheWindowFreeWhileTheDriveIsSilent) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("c"), QStringLiteral("QX71/QX73"));
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  drive.SetRegister(0x0104, 10);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  ReadyForDeviceConnect();
  frame().UpdateCommandUi();
  ASSERT_TRUE(frame().Action(kDeviceConnect)->isEnabled());
  rec.Clear();
  frame().OnCommand(kDeviceConnect);
  ASSERT_FALSE(held.madeOnUiThread());
  ASSERT_TRUE(held.WaitArrived());
  bool served = false;
  QTimer::singleShot(0, &frame(), [&] { served = true; });
  ASSERT_TRUE(ServeUntil([&] { return served; }));
  EXPECT_EQ(held.arrived(), 1);  // still waiting for the drive
  for (int c : {kDeviceConnect, kRun, kReset, kManualFrame, kCommSettings, kReleasePort}) {
    EXPECT_FALSE(frame().Action(c)->isEnabled()) << c;
  }
  EXPECT_TRUE(frame().Action(kRunStop)->isEnabled());  // a stop is never held back
  EXPECT_TRUE(rec.texts().isEmpty());
  EXPECT_EQ(g_DriveConnected.load(), 0);
  frame().OnCommand(kDeviceConnect);  // a second press meanwhile starts nothing
  held.Open();
  ASSERT_TRUE(ServeUntil([&] { return frame().Action(kDeviceConnect)->isEnabled(); }));
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Device connection successfully!")});
  EXPECT_EQ(held.arrived(), 2);  // the model register, then F104
  EXPECT_EQ(g_DriveConnected.load(), 1);
  EXPECT_EQ(g_ConnectedModelCode.load(), 100);
  EXPECT_TRUE(frame().Action(kRun)->isEnabled());
}

// Release Serial Port while another thread's exchange holds the link (a
// page polling a silent drive): the press returns at once, the window
// serves its events, the drive commands are disabled, and the port closes
// with its message once that exchange let the link go.
TEST_F(Shell, ReleasePortDoesNotWaitOnTheUiThreadForAnExchange) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("c"), QStringLiteral("QX71/QX73"));
  testsupport::PtyPair pty;
  g_ComPortName = QString::fromStdString(pty.slavePath());
  ASSERT_TRUE(comm::g_DriveLink.Open()) << comm::g_DriveLink.LastError().toStdString();
  g_DriveConnected.store(1);

  // Holds the link's lock as an exchange does, until the test lets go (or,
  // should the press wait for it on this thread, a minute has passed).
  std::mutex m;
  std::condition_variable cv;
  bool holding = false, letGo = false;
  std::thread exchange([&] {
    std::lock_guard<platform::RecursiveTimedMutex> link(comm::g_DriveLink.Mutex());
    std::unique_lock lock(m);
    holding = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::minutes(1), [&] { return letGo; });
    holding = false;
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return holding; });
  }
  rec.Clear();
  frame().OnCommand(kReleasePort);
  bool stillHeld = false;
  {
    std::lock_guard lock(m);
    stillHeld = holding;
  }
  EXPECT_TRUE(stillHeld) << "the press waited for the exchange on the UI thread";
  bool served = false;
  QTimer::singleShot(0, &frame(), [&] { served = true; });
  EXPECT_TRUE(ServeUntil([&] { return served; }));
  EXPECT_TRUE(shell::DriveCommands().Busy());
  frame().UpdateCommandUi();
  for (int c : {kDeviceConnect, kRun, kReset, kReleasePort}) EXPECT_FALSE(frame().Action(c)->isEnabled()) << c;
  EXPECT_TRUE(frame().Action(kRunStop)->isEnabled()) << "a stop is never held back";
  EXPECT_TRUE(rec.texts().isEmpty());
  {
    std::lock_guard lock(m);
    letGo = true;
    cv.notify_all();
  }
  exchange.join();
  shell::DriveCommands().WaitUntilIdle();
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("The serial port resource has been successfully released!")});
  EXPECT_FALSE(comm::g_DriveLink.IsOpen());
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_FALSE(shell::DriveCommands().Busy());
}

// The window closed, or the program asked to end, while code waits in place
// (a join that serves events, which a page the close deletes may be
// running): the close is taken once the wait has returned, never under it.
TEST_F(Shell, AClosingThatComesDuringAWaitInPlaceIsTakenAfterIt) {
  for (const bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "the program asked to end" : "the window closed");
    ASSERT_TRUE(Start());
    NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
    bool asked = false, visibleDuring = false;
    QTimer::singleShot(0, [&] {
      if (signal) frame().QuitAsked();
      else frame().close();
      QCoreApplication::processEvents();
      visibleDuring = frame().isVisible();
      asked = true;
    });
    platform::ServeUntil([&] { return asked; });
    EXPECT_TRUE(visibleDuring) << "closed under the wait";
    EXPECT_TRUE(ServeUntil([&] { return !frame().isVisible(); })) << "closed after it";
    app.reset();
  }
}

// The window closed, or the program asked to end, as a dialog run in place
// ends (its finished signal; the dialog already hidden, its event loop not
// yet returned to the code that ran it, which may hold what the close
// waits for, as a page's chain holds its sequence): the close is taken
// once that run has returned, never inside it.
TEST_F(Shell, AClosingThatComesAsADialogEndsIsTakenAfterItsRun) {
  for (const bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "the program asked to end" : "the window closed");
    ASSERT_TRUE(Start());
    NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
    // The window's own, as a page's dialog is: it goes with the window.
    QPointer<QDialog> dialog = new QDialog(&frame());
    bool asked = false, visibleDuring = false;
    QObject::connect(dialog, &QDialog::finished, &frame(), [&] {
      if (signal) frame().QuitAsked();
      else frame().close();
      QCoreApplication::processEvents();
      visibleDuring = frame().isVisible();
      asked = true;
    });
    // Inside the application's own loop, as in the program (a local loop
    // returns at once after an earlier test quit the application).
    int result = -1;
    QTimer::singleShot(0, [&] {
      QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
      result = dlg::RunInPlace(*dialog);
      QCoreApplication::exit();
    });
    QApplication::exec();
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(visibleDuring) << "closed inside the dialog's run";
    EXPECT_TRUE(frame().isVisible()) << "closed inside the dialog's run";
    EXPECT_TRUE(ServeUntil([&] { return !frame().isVisible(); })) << "closed after it";
    app.reset();
  }
}

// The project's drive connected, every request it is sent held before the
// line until the test opens it; registers not set read as zero.
struct HeldConnectedDrive {
  HeldConnectedDrive() {
    drive.SetUnknownReadsAsZero(true);
    g_DriveConnected.store(1);
    g_ConnectedModelCode.store(g_DeviceModelCode.load());
  }
  comm::FakeDriveLink drive;
  testsupport::HeldLink held{drive};
  comm::ScopedRegisterLink use{held};
};

// Closing the window while a drive command writes to the drive: the write
// finishes, nothing of its result is said, and the window goes.
TEST_F(Shell, ClosingTheWindowDuringAWriteLetsItFinishAndSaysNothing) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
  HeldConnectedDrive connected;
  comm::FakeDriveLink& drive = connected.drive;
  testsupport::HeldLink& held = connected.held;
  rec.Clear();
  frame().OnCommand(kRun);
  ASSERT_FALSE(held.madeOnUiThread());
  ASSERT_TRUE(held.WaitArrived());
  QString shown;
  bool busyCursor = false;
  QTimer::singleShot(0, [&] {
    shown = frame().statusBar()->currentMessage();
    busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    held.Open();  // the drive answers while the window waits
  });
  frame().close();
  EXPECT_EQ(shown, QStringLiteral("Waiting for the exchange with the drive to end..."));
  EXPECT_TRUE(busyCursor);
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
  EXPECT_FALSE(shell::DriveCommands().Busy());
  EXPECT_EQ(drive.Register(0x0063), 10);  // the write went out whole
}

// A click and a key made while the window waits for a drive write before
// it closes are dropped: they act neither during the wait nor in the save
// question that follows, nor after it. The question is the user's to
// answer, and the user keeps the window.
TEST_F(Shell, InputDuringTheCloseWaitIsNotReplayedIntoTheSaveQuestion) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
  HeldConnectedDrive connected;
  testsupport::HeldLink& held = connected.held;
  // A control of the window the user turns to meanwhile.
  auto* other = new QPushButton(QStringLiteral("other"), &frame());
  other->setGeometry(10, 10, 80, 24);
  other->show();
  int clicks = 0;
  QObject::connect(other, &QPushButton::clicked, [&] { ++clicks; });
  frame().OnCommand(kRun);
  ASSERT_TRUE(held.WaitArrived());
  g_ProjectModified.store(1);
  rec.Clear();
  bool waited = false;
  int clicksDuring = -1;
  QTimer::singleShot(0, [&] {
    waited = frame().statusBar()->currentMessage() == QStringLiteral("Waiting for the exchange with the drive to end...");
    QTest::mouseClick(other, Qt::LeftButton);
    other->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(other, Qt::Key_Space);
    QTest::keyClick(other, Qt::Key_Return);
    clicksDuring = clicks;
    held.Open();  // the write ends, and with it the wait
  });
  rec.Answer(msg::kIdCancel);
  frame().close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(waited);
  EXPECT_EQ(clicksDuring, 0) << "acted during the wait";
  EXPECT_EQ(clicks, 0) << "acted after the wait";
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("Do you want to save the current project?")});
  EXPECT_TRUE(frame().isVisible()) << "the answer kept the window";
  EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
}

// Closing the window while Device Connect reads: the read is abandoned (the
// link lets it go as the program is left), nothing is taken over and
// nothing is said.
TEST_F(Shell, ClosingTheWindowDuringAReadAbandonsItAndCommitsNothing) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("c"), QStringLiteral("QX71/QX73"));
  comm::FakeDriveLink drive;
  drive.SetRegister(0x0627, 2500);
  drive.SetRegister(0x0104, 10);
  testsupport::HeldLink held(drive);
  comm::ScopedRegisterLink use(held);
  // The link's part of leaving: its wait ends.
  const int hook = drive::DriveSequence::Instance().OnLeave([&] { held.Open(); });
  ReadyForDeviceConnect();
  rec.Clear();
  frame().OnCommand(kDeviceConnect);
  ASSERT_TRUE(held.WaitArrived());
  frame().close();
  drive::DriveSequence::Instance().RemoveLeaveHook(hook);
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
  EXPECT_FALSE(shell::DriveCommands().Busy());
  EXPECT_EQ(held.arrived(), 1);  // F104 was never asked
  EXPECT_EQ(g_DriveConnected.load(), 0);
}

// The same over the serial link, with a silent drive on a pseudo-terminal
// whose reply the link would await 30 s: closing the window cuts the read
// at once, nothing is taken over and nothing is said. The time from the
// close to its end is printed.
TEST_F(Shell, ClosingTheWindowDuringASerialReadCutsItAndCommitsNothing) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("c"), QStringLiteral("QX71/QX73"));
  testsupport::SerialDriveLine line(100, drivesim::Framing::Rtu);
  ASSERT_TRUE(line.Open());
  drivesim::Fault silent;
  silent.mode = drivesim::FaultMode::NoAnswer;
  line.drive().SetFault(silent);
  comm::ScopedRegisterLink use(line.link());
  ReadyForDeviceConnect();
  rec.Clear();
  frame().OnCommand(kDeviceConnect);
  ASSERT_TRUE(ServeUntil([&] { return line.drive().RequestCount() >= 1; }));
  const auto start = std::chrono::steady_clock::now();
  frame().close();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("closing the window during a serial read took %.1f ms (the reply awaited %d ms)\n", ms,
              testsupport::kSerialLineLongMs);
  // Far from the read's own end (it began just before the close), far
  // above a cut on a loaded machine.
  EXPECT_LT(ms, testsupport::kSerialLineLongMs / 2) << "the read ran to its wait";
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
  EXPECT_FALSE(shell::DriveCommands().Busy());
  EXPECT_EQ(line.drive().RequestCount(), 1u);  // F104 was never asked
  EXPECT_EQ(g_DriveConnected.load(), 0);
}

// The commands' owner goes while a command writes to the drive: the write
// finishes and its result is taken, but nothing is said (the owner went:
// the command was abandoned).
TEST_F(Shell, DriveCommandsEndTheirExchangeBeforeTheyGo) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  testsupport::HeldLink held(drive);
  auto commands = std::make_unique<ui::CommDriveCommands>(held);
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(g_DeviceModelCode.load());
  g_DriveFault.store(1);
  rec.Clear();
  commands->Reset();
  ASSERT_FALSE(held.madeOnUiThread());
  ASSERT_TRUE(held.WaitArrived());
  EXPECT_TRUE(commands->Busy());
  EXPECT_EQ(g_DriveFault.load(), 1);
  QTimer::singleShot(0, [&] { held.Open(); });
  commands.reset();
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(" | ").toStdString();
  EXPECT_EQ(g_DriveFault.load(), 0);
  EXPECT_EQ(drive.Register(0x0063), 1);
}

// A stop poll tick that comes due while an exchange runs waits for it;
// further ticks meanwhile do not pile up.
TEST_F(Shell, StopPollTicksDoNotPileUp) {
  ASSERT_TRUE(Start());
  NewProject(QStringLiteral("s"), QStringLiteral("VT31-G"));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0064, 1);  // servo enabled, the drive keeps running
  testsupport::HeldLink held(drive);
  held.Open();
  ui::CommDriveCommands commands(held);
  g_DriveConnected.store(1);
  g_ConnectedModelCode.store(g_DeviceModelCode.load());
  commands.RunStop();
  commands.WaitUntilIdle();
  ASSERT_TRUE(commands.stopPollRunning());
  ASSERT_FALSE(held.madeOnUiThread());
  const int before = held.arrived();
  held.Arm();
  commands.StopPollTick();
  ASSERT_FALSE(held.madeOnUiThread());
  ASSERT_TRUE(held.WaitArrived(before + 1));
  commands.StopPollTick();
  commands.StopPollTick();
  EXPECT_EQ(held.arrived(), before + 1);
  held.Open();
  commands.WaitUntilIdle();
  EXPECT_EQ(held.arrived(), before + 2);  // one status read each: the held tick and one that came due
  EXPECT_TRUE(commands.stopPollRunning());
}

TEST_F(Shell, TreePaneToggles) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(frame().Action(kProjectPane)->isChecked());
  frame().treePane()->close();
  EXPECT_FALSE(frame().treePaneShown());
  frame().UpdateCommandUi();
  EXPECT_FALSE(frame().Action(kProjectPane)->isChecked());
  frame().OnCommand(kProjectPane);
  EXPECT_TRUE(frame().treePaneShown());
  EXPECT_TRUE(frame().Action(kProjectPane)->isChecked());

  // The toolbar layout is kept for the next start.
  frame().toolbars().at(1)->hide();
  frame().close();
  app.reset();
  ASSERT_TRUE(Start());
  EXPECT_TRUE(frame().toolbars().at(1)->isHidden());
  EXPECT_FALSE(frame().toolbars().at(0)->isHidden());
  EXPECT_TRUE(frame().treePaneShown());
}

TEST(SingleInstance, SecondInstanceActivatesTheFirst) {
  const QString name = QStringLiteral("VelmoraTest-%1").arg(QCoreApplication::applicationPid());
  ui::SingleInstance first(name);
  ASSERT_TRUE(first.Acquire());
  int activations = 0;
  first.OnActivate([&] { ++activations; });
  ui::SingleInstance second(name);
  EXPECT_FALSE(second.Acquire());
  for (int i = 0; i < 50 && activations == 0; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_EQ(activations, 1);
}

// A file left where the socket goes (a crashed instance's) is replaced; the
// socket is the user's only, and goes when its instance ends.
TEST(SingleInstance, LeftoverFileIsReplacedAndTheSocketRemovedAtTheEnd) {
  const QString name = QStringLiteral("VelmoraTest-leftover-%1").arg(QCoreApplication::applicationPid());
  const QString path = QDir::cleanPath(QDir::tempPath()) + u'/' + name;
  {
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("stale");
  }
  {
    ui::SingleInstance first(name);
    ASSERT_TRUE(first.Acquire());
    const QFileInfo socket(path);
    EXPECT_EQ(socket.size(), 0) << "the leftover file was not replaced";
    EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    ui::SingleInstance second(name);
    EXPECT_FALSE(second.Acquire()) << "the first instance did not answer";
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

// Pictures of the main window with the tree and pages open, in both
// languages, for a person to look at (build/<dir>/screenshots/).
TEST_F(Shell, Screenshot) {
  for (int lang : {0, 1}) {
    WriteConfig("[System]\nLanguageType=" + std::to_string(lang) + "\n");
    ASSERT_TRUE(Start());
    frame().resize(1400, 860);
    NewProject(QStringLiteral("泵站一号"), QStringLiteral("QX71/QX73"));
    frame().tree()->OpenItemPage(ItemOfKind(19));
    frame().tree()->OpenItemPage(ItemOfKind(116));
    frame().tree()->setCurrentItem(ItemOfKind(116));
    QApplication::processEvents();
    const QImage shot = frame().grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), frame().width());
    const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(out);
    EXPECT_TRUE(shot.save(out + (lang == 0 ? QStringLiteral("/velmora-main-zh.png") : QStringLiteral("/velmora-main-en.png"))));
    const QString suffix = lang == 0 ? QStringLiteral("-zh.png") : QStringLiteral("-en.png");
    {
      ui::CAddDevDlg dev(app->db(), appDir, false, &frame());
      dev.SelectNode(QStringLiteral("QX71/QX73"));
      dev.show();
      QApplication::processEvents();
      EXPECT_TRUE(dev.grab().save(out + QStringLiteral("/velmora-device-type") + suffix));
      ui::CRunModeDlg run(&frame());
      run.show();
      QApplication::processEvents();
      EXPECT_TRUE(run.grab().save(out + QStringLiteral("/velmora-run-mode") + suffix));
      ui::CLangSetDlg language(nullptr, &frame());
      language.show();
      QApplication::processEvents();
      EXPECT_TRUE(language.grab().save(out + QStringLiteral("/velmora-language") + suffix));
    }
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

}  // namespace
