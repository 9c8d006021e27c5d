#pragma once
// The real main window on a private program folder, for the tests that open
// pages from the project tree: a copy of the built database, a projects
// folder the profile names, and a config.ini with the language each start
// asks for. Message boxes go to `rec`; at the end the window closes with
// "No" to every question.

#include "app/ui/App.h"
#include "platform/MessageService.h"
#include "support/TempDir.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

class CDbInterface;
class QTreeWidgetItem;

namespace dlg {
class ScriptedDialogs;
}

namespace ui {
class CChildFrame;
class CMainFrame;
}

namespace testsupport {

// The database the build made.
QString BuiltDatabasePath();

// The device dialog's next answer: the node `node` selected, the device id
// `id` typed, OK pressed.
void AnswerDeviceDialog(dlg::ScriptedDialogs& dialogs, const QString& node, const QString& id = QStringLiteral("7"));
// New project as the user makes it: the file `path` chosen, then the
// device `node`; returns the path.
QString NewProjectThroughDialogs(ui::CMainFrame& frame, dlg::ScriptedDialogs& dialogs, const QString& path,
                                 const QString& node);

class MainWindowTest : public ::testing::Test {
 protected:
  using BeforeMainFrame = std::function<void(CDbInterface* db, const QString& configPath)>;

  TempDir dir;
  msg::MessageRecorder rec;
  QString appDir;
  std::unique_ptr<ui::CZamrelApp> app;

  void SetUp() override;
  void TearDown() override;

  // Writes config.ini (run mode 0, `language`) and starts the program;
  // `beforeMainFrame` runs once the database is open.
  bool Start(int language, BeforeMainFrame beforeMainFrame = {});
  ui::CMainFrame& frame();
  QString ProfilePath() const;
  QString ProjectsPath() const;

  // The project tree's items of node kind `kind`, in tree order; the first
  // of them or nullptr.
  QList<QTreeWidgetItem*> ItemsOfKind(int kind);
  QTreeWidgetItem* ItemOfKind(int kind);
  // Builds the project tree of a device "dev" of product `line` and
  // `model` and opens the page of its first node of `kind`: the page's
  // frame, or nullptr when the tree has no such node.
  ui::CChildFrame* OpenPageOfKind(int line, uint16_t model, int kind);
};

}  // namespace testsupport
