// The real main window at 1280 x 800, in both languages: a project of every
// model the device dialog offers, every page its tree opens (each tab of
// it) and every dialog its menus open show or scroll to each control,
// and cut no caption.
#include "app/model/Commands.h"
#include "app/model/DeviceChoice.h"
#include "app/model/PageKinds.h"
#include "app/program/ui/ProgramPages.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/base/CWEComboBox.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "platform/ui/DialogRunner.h"
#include "scope/ui/IoTraceForm.h"
#include "scope/ui/ScopeForm.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

const QSize kScreen(1280, 800);

// What the user cannot reach or read on `root`, one line each: hidden
// controls, cut captions, and lists whose face shortens their entry.
std::string Faults(const QWidget& root) {
  std::string lists;
  for (const CWEComboBox* box : root.findChildren<CWEComboBox*>()) {
    if (box->isVisibleTo(root.window()) && box->FaceText() != box->currentText())
      lists += box->objectName().toStdString() + " shows \"" + box->FaceText().toStdString() + "\" of \"" +
               box->currentText().toStdString() + "\"\n";
  }
  return form::Describe(form::HiddenControls(root, kScreen)) + form::Describe(form::CutCaptions(root)) + lists;
}

// Every dialog that runs, modal or modeless, is shown at its own size and
// checked before the script answers it (rejected where nothing is queued).
class CheckedDialogs : public dlg::ScriptedDialogs {
 public:
  std::function<std::string()> where;
  int Run(QDialog& dialog) override {
    Check(dialog);
    dialog.hide();
    return ScriptedDialogs::Run(dialog);
  }
  void Show(QDialog& dialog) override {
    Check(dialog);
    ScriptedDialogs::Show(dialog);
  }
  int checked = 0;

 private:
  void Check(QDialog& dialog) {
    // Shown and laid out without serving other events (a timer's dialog
    // would take this one's answer).
    dialog.show();
    if (dialog.layout() != nullptr) dialog.layout()->activate();
    const std::string faults = Faults(dialog);
    EXPECT_EQ(faults, "") << where() << ", dialog " << dialog.objectName().toStdString();
    ++checked;
  }
};

// The commands of the menus that open a dialog of their own.
const int kDialogCommands[] = {
    shell::cmd::kCommSettings, shell::cmd::kLanguageSetting,  shell::cmd::kPermissionSetting,
    shell::cmd::kManualFrame,  shell::cmd::kDriveInformation, shell::cmd::kDeviceType,
    shell::cmd::kLogin,        shell::cmd::kDtuList,          shell::cmd::kCloudConfig,
    shell::cmd::kDtuSettings,  shell::cmd::kConfigList,       shell::cmd::kBackupRestore,
    shell::cmd::kAbout,
};

class WindowSweep : public testsupport::MainWindowTest {
 protected:
  CheckedDialogs dialogs;
  std::string at;  // the model and page being checked

  void SetUp() override {
    MainWindowTest::SetUp();
    // Nothing the commands try reaches past this machine.
    qputenv("VELMORA_CLOUD", "http://127.0.0.1:9");
    dialogs.where = [this] { return at; };
    rec.SetDefaultAnswer(msg::kIdNo);
  }

  // The device dialog's model nodes of product line `line` a user of
  // `language` can choose.
  static QStringList Models(int language, uint8_t line) {
    QStringList out;
    std::function<void(const devmodel::TreeNode&)> leaves = [&](const devmodel::TreeNode& n) {
      for (const devmodel::TreeNode& c : n.children) leaves(c);
      if (!n.children.empty()) return;
      const std::optional<uint16_t> code = devmodel::ModelCodeForNodeText(n.text);
      if (code && devmodel::ProductLineOf(*code) == line) out << n.text;
    };
    leaves(shell::DeviceChoiceTree(false, static_cast<uint8_t>(language)));
    return out;
  }

  // Every page of the open project's tree, each tab of it.
  int SweepPages() {
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(frame().tree()); *it; ++it) items << *it;
    int pages = 0;
    for (QTreeWidgetItem* item : items) {
      const CProjTreeNode* n = ui::CProjTreeView::NodeOf(item);
      if (!n || shell::IsFolderKind(n->m_nKind)) continue;
      const std::string model = at;
      at = model + ", page \"" + item->text(0).toStdString() + "\"";
      frame().tree()->OpenItemPage(item);
      QCoreApplication::processEvents();
      ui::CChildFrame* f = nullptr;
      for (ui::CChildFrame* page : frame().Pages())
        if (page->kind() == n->m_nKind) f = page;
      if (f == nullptr) {
        ADD_FAILURE() << at << " did not open";
        at = model;
        continue;
      }
      ++pages;
      // A form nobody registered would open empty and pass unseen.
      for (QWidget* form : f->forms()) EXPECT_FALSE(form->property("emptyForm").toBool()) << at;
      // Each tab of each tab control in turn (a hidden tab's controls are
      // not shown).
      EXPECT_EQ(Faults(*f), "") << at;
      for (QTabWidget* tabs : f->findChildren<QTabWidget*>()) {
        for (int i = 1; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          QCoreApplication::processEvents();
          EXPECT_EQ(Faults(*f), "") << at << ", tab " << tabs->tabText(i).toStdString();
        }
      }
      f->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      at = model;
    }
    return pages;
  }

  void SweepMenuDialogs() {
    const int before = dialogs.checked;
    for (int command : kDialogCommands) {
      if (!frame().IsCommandEnabled(command)) continue;
      const std::string model = at;
      at = model + ", command " + std::to_string(command);
      frame().OnCommand(command);
      QCoreApplication::processEvents();
      frame().CloseAllDocuments();
      at = model;
    }
    EXPECT_GT(dialogs.checked, before) << at << ": no menu dialog opened";
  }

  void Sweep(int language, uint8_t line) {
    // The page forms and dialog commands of the program, as it installs them.
    ASSERT_TRUE(Start(language, [this](CDbInterface* db, const QString& config) {
      programui::InstallPagesAndCommands(db, config, app->profile());
    }));
    frame().setGeometry(QRect(QPoint(0, 0), kScreen));
    frame().show();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame().size(), kScreen);
    int pages = 0;
    const auto models = Models(language, line);
    ASSERT_FALSE(models.empty());
    for (const QString& node : models) {
      const uint16_t code = *devmodel::ModelCodeForNodeText(node);
      at = "model " + node.toStdString();
      testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/m%1.vpj").arg(code),
                                            node);
      ASSERT_EQ(g_DeviceModelCode.load(), code) << at;
      pages += SweepPages();
      SweepMenuDialogs();
    }
    EXPECT_GE(pages, static_cast<int>(models.size()));
    // The menus' own dialogs were among those checked.
    for (const char* d : {"CAboutDlg", "CComSetDlg", "CManualFramDlg", "CDriveInfoDlg", "CUserSetDlg"})
      EXPECT_TRUE(dialogs.ran().contains(QLatin1String(d))) << d;
    // Backup and Restore (modeless) outside PLC projects.
    EXPECT_EQ(dialogs.ran().contains(QLatin1String("CUDCopyDlg")), line != devmodel::kLinePlc);
  }
};

TEST_F(WindowSweep, ServoProjectsInChinese) { Sweep(0, devmodel::kLineServo); }
TEST_F(WindowSweep, ServoProjectsInEnglish) { Sweep(1, devmodel::kLineServo); }
TEST_F(WindowSweep, InverterProjectsInChinese) { Sweep(0, devmodel::kLineInverter); }
TEST_F(WindowSweep, InverterProjectsInEnglish) { Sweep(1, devmodel::kLineInverter); }
TEST_F(WindowSweep, PlcProjectsInChinese) { Sweep(0, devmodel::kLinePlc); }

}  // namespace

// The program gives each page whose file dialogs remember their folder its
// own profile: a folder remembered there is where they open.
TEST_F(WindowSweep, FileDialogsOpenWhereTheProgramsProfileRemembers) {
  ASSERT_TRUE(Start(0, [this](CDbInterface* db, const QString& config) {
    programui::InstallPagesAndCommands(db, config, app->profile());
  }));
  const QString folder = ProjectsPath() + QStringLiteral("/traces");
  app->profile().WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("IOSC_ProjectPath"), folder);
  scope::CIOSCFormView scopeView(0);
  EXPECT_EQ(scopeView.page().StartFolder().toStdString(), folder.toStdString()) << "oscilloscope";
  scope::CIOSCIOFormView ioView(0);
  EXPECT_EQ(ioView.page().StartFolder().toStdString(), folder.toStdString()) << "IO trace";
}
