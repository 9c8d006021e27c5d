// The real main window at 1280 x 800, in both languages: a project of every
// model the device dialog offers, every page its tree opens (each tab of
// it) and every dialog its menus open show or scroll to each control,
// and cut no caption.
//
// And each of them looks as its reference picture shows it
// (tests/pictures/Window/<case>/, tests/pictures/README.md): the page frame
// (each tab) and the dialog grabbed whole at rest (no drive sequence
// running, the caret steady, the tree pane of one width, the window
// active; a dialog as it opens, before it is active), in the program's own
// font (named faces: the locale does not choose them) at the pinned
// rendering. A form is held once a case, at the first model that shows it (the
// other models' pages of the same form differ by their data: rows,
// terminals, controls their model leaves out); a dialog once a case, at
// its first opening, with the dialogs the user dialog opens without the
// cloud.
#include "app/model/Commands.h"
#include "app/model/DeviceChoice.h"
#include "app/model/PageKinds.h"
#include "app/program/ui/ProgramPages.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "controls/ControlSetup.h"
#include "controls/base/CWEComboBox.h"
#include "controls/base/FormStyle.h"
#include "controls/base/ControlLanguage.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "platform/ui/DialogRunner.h"
#include "scope/ui/IoTraceForm.h"
#include "scope/ui/ScopeForm.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"
#include "support/PictureCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QLayout>
#include <QStyleHints>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace {

const QSize kScreen(1280, 800);
// The tree pane's width while pictures are taken: the widest the program
// gives it for a tree of the sweep (English model VT17-Z's), so that every
// page frame of a language has one size whatever its model's tree.
constexpr int kTreePaneWidth = 260;

// The dialogs a dialog opens by a button without the cloud, each held as a
// picture of its own: the user dialog's registration and lost password.
struct OpenedByButton {
  const char* dialog;
  int button;
  const char* name;
};
const OpenedByButton kOpenedByButton[] = {
    {"CUserSetDlg", 2495, "register"},
    {"CUserSetDlg", 2496, "lost password"},
};

// Waits until no drive sequence runs (a page may start one as it opens,
// which greys its controls until it ends), then lets the views follow.
void AtRest(const std::string& where) {
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  if (owner.Busy()) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&loop, &where] {
      ADD_FAILURE() << where << ": a drive sequence still runs after a minute";
      loop.quit();
    });
    bound.start(60'000);
    auto alive = std::make_shared<bool>(true);
    owner.WhenIdle([&loop, alive] {
      if (*alive) loop.quit();
    });
    loop.exec();
    *alive = false;
  }
  QCoreApplication::processEvents();
}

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
// checked before the script answers it (rejected where nothing is queued);
// the first opening of each is held whole, with the dialogs it opens by a
// button.
class CheckedDialogs : public dlg::ScriptedDialogs {
 public:
  std::function<std::string()> where;
  picturecheck::SetCheck* pictures = nullptr;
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
    const std::string name = "dialog " + dialog.objectName().toStdString() + opening_;
    EXPECT_EQ(faults, "") << where() << ", " << name;
    ++checked;
    if (pictures && held_.insert(name).second) {
      pictures->Expect(name, dialog.grab().toImage());
      for (const OpenedByButton& b : kOpenedByButton) {
        auto* button = dialog.findChild<QAbstractButton*>(QString::number(b.button));
        if (dialog.objectName() != QLatin1String(b.dialog) || !button || !button->isVisible()) continue;
        const std::string was = std::exchange(opening_, std::string(" ") + b.name);
        button->click();
        opening_ = was;
      }
    }
  }
  std::string opening_;         // the name of a dialog a button opens
  std::set<std::string> held_;  // the dialogs held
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
  std::unique_ptr<picturecheck::SetCheck> pictures;
  std::set<std::string> heldForms;
  QImage canvas;  // the page pictures are drawn on
  int flashTime = 0;
  QFont font;

  void SetUp() override {
    MainWindowTest::SetUp();
    // Nothing the commands try reaches past this machine.
    qputenv("VELMORA_CLOUD", "http://127.0.0.1:9");
    dialogs.where = [this] { return at; };
    rec.SetDefaultAnswer(msg::kIdNo);
    // The program's font and the controls in its language, as its main sets
    // them.
    font = QApplication::font();
    QApplication::setFont(kit::UiFont());
    InstallVelmoraControlHooks();
    // A caret that does not blink: drawn in every picture of a focused edit.
    flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
    SetControlLanguageSource(nullptr);
    QApplication::setFont(font);
  }

  // The page frame `f` as it shows its form now, at rest, held once a case.
  void HoldPage(ui::CChildFrame& f) {
    if (!pictures) return;
    const QWidget* form = f.activeForm();
    const std::string name =
        "page " + f.stem().toStdString() + " " + (form ? form->objectName().toStdString() : std::string("none"));
    if (!heldForms.insert(name).second) return;
    AtRest(at);
    // The window active, as the user has it: its focused control shows its
    // focus (a dialog's activation, handed on as the events come, may have
    // left another window active or none).
    QApplication::setActiveWindow(&frame());
    // Drawn as grab() draws it, on the last page's pixels where it has
    // their size.
    if (canvas.size() != f.size()) canvas = QImage(f.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    f.render(&canvas);
    pictures->Expect(name, canvas);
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
      HoldPage(*f);
      for (QTabWidget* tabs : f->findChildren<QTabWidget*>()) {
        for (int i = 1; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          QCoreApplication::processEvents();
          EXPECT_EQ(Faults(*f), "") << at << ", tab " << tabs->tabText(i).toStdString();
          HoldPage(*f);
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

  // `set`: the folder of the case's pictures under tests/pictures/.
  void Sweep(int language, uint8_t line, const std::string& set) {
    pictures = std::make_unique<picturecheck::SetCheck>(set);
    dialogs.pictures = pictures.get();
    // The page forms and dialog commands of the program, as it installs them.
    ASSERT_TRUE(Start(language, [this](CDbInterface* db, const QString& config) {
      programui::InstallPagesAndCommands(db, config, app->profile());
    }));
    frame().setGeometry(QRect(QPoint(0, 0), kScreen));
    frame().show();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame().size(), kScreen);
    auto* pane = frame().findChild<QDockWidget*>(QStringLiteral("32781"));
    ASSERT_NE(pane, nullptr);
    int pages = 0;
    const auto models = Models(language, line);
    ASSERT_FALSE(models.empty());
    for (const QString& node : models) {
      const uint16_t code = *devmodel::ModelCodeForNodeText(node);
      at = "model " + node.toStdString();
      testsupport::NewProjectThroughDialogs(frame(), dialogs, ProjectsPath() + QStringLiteral("/m%1.vpj").arg(code),
                                            node);
      ASSERT_EQ(g_DeviceModelCode.load(), code) << at;
      EXPECT_LE(pane->width(), kTreePaneWidth) << at << ": the program widened the tree pane beyond the pictures'";
      frame().resizeDocks({pane}, {kTreePaneWidth}, Qt::Horizontal);
      QCoreApplication::processEvents();
      pages += SweepPages();
      SweepMenuDialogs();
    }
    EXPECT_GE(pages, static_cast<int>(models.size()));
    pictures->ExpectEveryReferenceDrawn();
    // The menus' own dialogs were among those checked.
    for (const char* d : {"CAboutDlg", "CComSetDlg", "CManualFramDlg", "CDriveInfoDlg", "CUserSetDlg"})
      EXPECT_TRUE(dialogs.ran().contains(QLatin1String(d))) << d;
    // Backup and Restore (modeless) outside PLC projects.
    EXPECT_EQ(dialogs.ran().contains(QLatin1String("CUDCopyDlg")), line != devmodel::kLinePlc);
  }
};

TEST_F(WindowSweep, ServoProjectsInChinese) { Sweep(0, devmodel::kLineServo, "Window/ServoZh"); }
TEST_F(WindowSweep, ServoProjectsInEnglish) { Sweep(1, devmodel::kLineServo, "Window/ServoEn"); }
TEST_F(WindowSweep, InverterProjectsInChinese) { Sweep(0, devmodel::kLineInverter, "Window/InverterZh"); }
TEST_F(WindowSweep, InverterProjectsInEnglish) { Sweep(1, devmodel::kLineInverter, "Window/InverterEn"); }
TEST_F(WindowSweep, PlcProjectsInChinese) { Sweep(0, devmodel::kLinePlc, "Window/PlcZh"); }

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
