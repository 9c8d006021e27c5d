/*
 * Runs the real application inside a temporary folder and drives it as a user would. SetUp lays
 * out the database copy and profile, Start adds the configuration and creates the application, and
 * TearDown closes it again. The helpers that reach the window or its tree need a successful Start
 * first, while dialog answers have to be queued before the command that asks for them.
 */
#include "support/MainWindowTest.h"

#include "app/model/Commands.h"
#include "app/ui/Dialogs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "project/ProjectStore.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace testsupport {

QString BuiltDatabasePath() { return qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db"); }

void AnswerDeviceDialog(dlg::ScriptedDialogs& dialogs, const QString& node, const QString& id) {
  // The handler runs after this function has returned, so it holds its own copies of node and id.
  dialogs.OnNextDialog([node, id](QDialog& d) {
    auto& dev = dynamic_cast<ui::CAddDevDlg&>(d);
    EXPECT_TRUE(dev.SelectNode(node)) << node.toStdString();
    form::SetText(d, 1882, id);
    form::Click(d, 1);
    return d.result();
  });
}

QString NewProjectThroughDialogs(ui::CMainFrame& frame, dlg::ScriptedDialogs& dialogs, const QString& path,
                                 const QString& node) {
  // Both answers are in place before the command runs, because the command asks for them while it
  // is being handled.
  dialogs.AnswerFile(path);
  AnswerDeviceDialog(dialogs, node);
  frame.OnCommand(shell::cmd::kNewProject);
  return path;
}

void MainWindowTest::SetUp() {
  appDir = QString::fromStdString(dir.path());
  // QFile::copy creates no folders, so Data must exist before the database is copied into it.
  QDir().mkpath(appDir + QStringLiteral("/Data"));
  QDir().mkpath(ProjectsPath());
  const QString db = BuiltDatabasePath();
  ASSERT_TRUE(QFile::exists(db)) << db.toStdString();
  ASSERT_TRUE(QFile::copy(db, appDir + QStringLiteral("/Data/Data.db")));
  platform::Profile p(QStringLiteral("Velmora"), ProfilePath());
  p.WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("Vek_ProjectPath"), ProjectsPath());
}

void MainWindowTest::TearDown() {
  if (app && app->mainFrame()) {
    // Set before closing, since the close itself may raise questions.
    rec.SetDefaultAnswer(msg::kIdNo);
    app->mainFrame()->close();
  }
  app.reset();
  // A window that was left keeps the gate refusing requests until a next
  // window opens; the tests that follow without one start as a new program.
  drive::DriveSequence::Instance().Stay();
}

bool MainWindowTest::Start(int language, BeforeMainFrame beforeMainFrame) {
  QFile f(appDir + QStringLiteral("/config.ini"));
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QStringLiteral("[System]\nRunMode=0\nLanguageType=%1\n").arg(language).toUtf8());
  // Closing flushes the text to disk before the application starts; language 1 is written as
  // LanguageType=1.
  f.close();
  ui::StartOptions o;
  o.appDir = appDir;
  o.profilePath = ProfilePath();
  o.showMaximized = false;
  o.beforeMainFrame = std::move(beforeMainFrame);
  app = std::make_unique<ui::CZamrelApp>(o);
  return app->InitInstance();
}

ui::CMainFrame& MainWindowTest::frame() { return *app->mainFrame(); }

QString MainWindowTest::ProfilePath() const { return appDir + QStringLiteral("/profile/Velmora.ini"); }

QString MainWindowTest::ProjectsPath() const { return appDir + QStringLiteral("/projects"); }

QList<QTreeWidgetItem*> MainWindowTest::ItemsOfKind(int kind) {
  QList<QTreeWidgetItem*> out;
  for (QTreeWidgetItemIterator it(frame().tree()); *it; ++it) {
    // Items without a node are passed over.
    const CProjTreeNode* n = ui::CProjTreeView::NodeOf(*it);
    if (n && n->m_nKind == kind) out << *it;
  }
  return out;
}

QTreeWidgetItem* MainWindowTest::ItemOfKind(int kind) { return frame().tree()->ItemOfKind(kind); }

ui::CChildFrame* MainWindowTest::OpenPageOfKind(int line, uint16_t model, int kind) {
  // The device's globals are set before the tree is built, so that it is built for this line and
  // model.
  g_ProductLine.store(line);
  g_DeviceModelCode.store(model);
  g_DeviceName = QStringLiteral("dev");
  frame().BuildProjectTree();
  QTreeWidgetItem* item = ItemOfKind(kind);
  if (!item) return nullptr;
  frame().tree()->OpenItemPage(item);
  return frame().ActivePage();
}

}  // namespace testsupport
