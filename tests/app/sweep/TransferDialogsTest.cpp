// The transfer dialogs in the real main window with every page the program
// installs: while one is open (modeless, the command that opened it
// returned) the project commands that would close its page are greyed and
// refused, and once it ended they are live again.
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/pageview/ui/FormRegistry.h"
#include "app/program/ui/ProgramPages.h"
#include "app/ui/CommDriveCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "cam/model/CamPage.h"
#include "cam/ui/CEcamFormView.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/ui/CDlgDownLoad.h"
#include "controls/TransferHost.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "pages/inverter/model/ControlPanel.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "params/stick/model/StickFiles.h"
#include "params/stick/ui/CUDCopyDlg.h"
#include "platform/ui/DialogRunner.h"
#include "plc/ui/CFacFramDlg01.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/ui/CSPLCFormView.h"
#include "project/CORVANProject.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/TempDir.h"
#include "support/WidgetTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dialogs = std::vector<QPointer<QDialog>>;

class TransferDialogs : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Nothing the dialogs try reaches past this machine.
    qputenv("VELMORA_CLOUD", "http://127.0.0.1:9");
    rec.SetDefaultAnswer(msg::kIdNo);
    paramsui::BatchTransferDialog::SetReachabilityProbe([] { return true; });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    paramsui::BatchTransferDialog::SetReachabilityProbe(nullptr);
    g_SavedPageTexts[18].clear();
    g_pProject->m_strPath.clear();
    g_pProject->m_strPlcImagePath.clear();
    g_FactoryIncludeValueFile = 1;
    g_FactoryIncludeCamData = 1;
    g_DriveConnected = 0;
    g_ProjectBlock.m_bProjectOpen = 0;
    g_ProjectModified = 0;
  }

  // The project commands that are live now, by name.
  std::string Live() {
    const std::pair<int, const char*> commands[] = {
        {shell::cmd::kNewProject, "New"},
        {shell::cmd::kOpenProject, "Open"},
        {shell::cmd::kCloseProject, "Close Project"},
        {shell::cmd::kRecentFirst, "a recent file"},
        {shell::cmd::kLanguageSetting, "Language Setting"},
        {shell::cmd::kCloseAllWindows, "Close All Windows"},
    };
    std::string live;
    for (const auto& [id, name] : commands)
      if (frame().Action(id)->isEnabled()) live += std::string(live.empty() ? "" : ", ") + name;
    return live;
  }

  // The page of `kind` in a connected project of `line` and `model`.
  QWidget* OpenForm(int line, uint16_t model, int kind) {
    g_ConnectedModelCode = model;
    g_DriveSoftwareVersion = 533;
    g_DriveSoftwareSubVersion = 6000;
    g_DriveConnected = 1;
    ui::CChildFrame* page = OpenPageOfKind(line, model, kind);
    return page ? page->activeForm() : nullptr;
  }
  // The dialog of type T under `root` that is shown now.
  template <class T>
  static QPointer<QDialog> Shown(const QWidget& root) {
    for (T* d : root.findChildren<T*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // The next dialog stays open for the test.
  void LeaveNextOpen() {
    dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  }

  Dialogs InverterList(bool download) {
    auto* view = qobject_cast<paramsui::CIParaFormView*>(OpenForm(1, 100, 19));
    if (view == nullptr) return {};
    params::list::ParamList& l = view->page().list();
    for (const char* code : {"F111", "F113"}) {
      const int row = l.RowOfCode(QString::fromLatin1(code));
      l.SetChecked(row, true);
      l.SetValueText(row, QStringLiteral("1000"));
    }
    LeaveNextOpen();
    if (download)
      view->OnDownload();
    else
      view->OnUpload();
    return {Shown<paramsui::CIParaUpDlg>(frame())};
  }

  Dialogs PlcDownload() {
    auto* form = qobject_cast<CSPLCFormView*>(OpenForm(0, 0, 88));
    if (form == nullptr) return {};
    wtest::Type(form->editor(), QStringLiteral("LD B1"));
    QTest::keyClick(form->editor(), Qt::Key_Return);
    wtest::Type(form->editor(), QStringLiteral("END"));
    dialogs.AnswerFile(QString::fromStdString(dir.file("prog.txt")));
    form::Click(*form, 2141);  // Compile
    LeaveNextOpen();
    form::Click(*form, 1852);
    return {Shown<CDlgDownLoad>(*form)};
  }

  Dialogs FactoryDownload() {
    EXPECT_TRUE(testsupport::WriteFileBytes(dir.file("plc.txt"), "LD B1\r\nEND\r\n"));
    g_SavedPageTexts[18] = QString::fromStdString(dir.file("plc.txt"));
    auto* form = qobject_cast<CSPLCFormView*>(OpenForm(0, 0, 88));
    if (form == nullptr) return {};
    LeaveNextOpen();
    form::Click(*form, 1095);
    const QPointer<QDialog> factory = Shown<CFacFramDlg01>(*form);
    if (!factory) return {};
    // The program alone: the value and cam boxes unticked; compiled.
    form::Click(*factory, 1099);
    form::Click(*factory, 1100);
    form::Click(*factory, 1092);
    LeaveNextOpen();
    form::Click(*factory, 1094);
    return {factory, Shown<CDlgDownLoad>(*factory)};
  }

  Dialogs CamDownload() {
    auto* form = qobject_cast<camui::CEcamFormView*>(OpenForm(0, 0, 84));
    if (form == nullptr) return {};
    LeaveNextOpen();
    form->OnCommand(cam::kCmdDownload);
    return {Shown<CDlgDownLoad>(*form)};
  }

  // The Backup and Restore dialog's backup, or its restore of a file's rows.
  Dialogs Stick(bool restore) {
    OpenForm(1, 100, 19);
    LeaveNextOpen();
    frame().OnCommand(shell::cmd::kBackupRestore);
    const QPointer<QDialog> copy = Shown<stickui::CUDCopyDlg>(frame());
    if (!copy) return {};
    if (restore) {
      const QString par = QString::fromStdString(dir.file("qx71.par"));
      EXPECT_TRUE(stick::SaveStickParFile(par, {{QStringLiteral("F100"), QStringLiteral("1")}},
                                          {3, 2500, 0, 0, 0, 0, 0, 0, 0, 0})
                      .ok());
      dialogs.AnswerFile(par);
      form::Click(*copy, 1595);  // Import
    }
    LeaveNextOpen();
    form::Click(*copy, restore ? 1594 : 1593);
    const QPointer<QDialog> transfer = Shown<CDlgDownLoad>(frame());
    if (transfer) EXPECT_EQ(static_cast<CDlgDownLoad*>(transfer.data())->type(), restore ? 3 : 4);
    return {copy, transfer};
  }

  dlg::ScriptedDialogs dialogs;
};

// One row per transfer dialog: it opens modeless (with the dialog it stands
// over, if any); meanwhile every project command is greyed, and Close All
// Windows called anyway closes nothing; the dialogs then close one by one,
// innermost first, and the commands are live again once the last closed.
TEST_F(TransferDialogs, TheProjectCommandsAreGreyedWhileOneIsOpen) {
  ASSERT_TRUE(Start(1, [this](CDbInterface* db, const QString& config) {
    programui::InstallPagesAndCommands(db, config, app->profile());
  }));
  frame().resize(1280, 800);
  frame().show();
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  comm::ScopedRegisterLink use(drive);
  app->recent().Add(ProjectsPath() + QStringLiteral("/earlier.vpj"));
  g_ProjectBlock.m_bProjectOpen = 1;
  frame().ReloadMainMenu();
  const std::string all = "New, Open, Close Project, a recent file, Language Setting, Close All Windows";

  struct Row {
    const char* name;
    std::function<Dialogs()> open;
  };
  const Row rows[] = {
      {"list upload", [this] { return InverterList(false); }},
      {"list download", [this] { return InverterList(true); }},
      {"PLC download", [this] { return PlcDownload(); }},
      {"factory download", [this] { return FactoryDownload(); }},
      {"cam download", [this] { return CamDownload(); }},
      {"copy stick backup", [this] { return Stick(false); }},
      {"copy stick restore", [this] { return Stick(true); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rec.Clear();
    frame().UpdateCommandUi();
    ASSERT_EQ(Live(), all) << "before";
    const Dialogs open = row.open();
    ASSERT_FALSE(open.empty());
    for (const QPointer<QDialog>& d : open)
      ASSERT_TRUE(d && d->isVisible()) << "open after the command returned; said: "
                                       << rec.texts().join(u'|').toStdString();
    EXPECT_EQ(Live(), "") << "while it is open";

    const QPointer<ui::CChildFrame> page = frame().ActivePage();
    frame().OnCommand(shell::cmd::kCloseAllWindows);
    EXPECT_TRUE(open.back() && open.back()->isVisible()) << "Close All Windows closed nothing";
    if (page) EXPECT_FALSE(frame().Pages().isEmpty());

    for (auto d = open.rbegin(); d != open.rend(); ++d) {
      const QPointer<QDialog> closing = *d;
      if (closing) closing->reject();
      ASSERT_TRUE(ServeUntil([&] { return !closing || !closing->isVisible(); }));
      if (std::next(d) != open.rend()) EXPECT_EQ(Live(), "") << "the dialog under it is still open";
    }
    EXPECT_EQ(Live(), all) << "after it ended";
  }
  frame().CloseAllDocuments();
}

// One row per page or dialog with controls that start a sequence of
// exchanges with the drive: each starter is greyed while a sequence runs
// anywhere or a transfer dialog of another owner is open, and live again
// after; the stops stay live throughout. The window's Stop poll ticking
// (its read held on the line) greys no starter and no command of the main
// window: across the ticks the project and drive commands do not change.
TEST_F(TransferDialogs, EveryStarterGreysWhileASequenceRunsOrATransferDialogIsOpenButNotAtAStopPollTick) {
  ASSERT_TRUE(Start(1, [this](CDbInterface* db, const QString& config) {
    programui::InstallPagesAndCommands(db, config, app->profile());
  }));
  frame().resize(1280, 800);
  frame().show();
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0064, 1);  // the drive runs: the Stop's poll goes on
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  app->recent().Add(ProjectsPath() + QStringLiteral("/earlier.vpj"));
  g_ProjectBlock.m_bProjectOpen = 1;
  frame().ReloadMainMenu();
  const std::string all = "New, Open, Close Project, a recent file, Language Setting, Close All Windows";
  auto& commands = dynamic_cast<ui::CommDriveCommands&>(shell::DriveCommands());
  drive::DriveSequence& owner = drive::DriveSequence::Instance();

  // Every change of a main window command's enabled state.
  std::map<int, bool> enabled;
  int changes = 0;
  QObject watch;  // the test's connections go with it
  for (int id : {shell::cmd::kNewProject, shell::cmd::kOpenProject, shell::cmd::kCloseProject,
                 shell::cmd::kLanguageSetting, shell::cmd::kCloseAllWindows, shell::cmd::kDeviceConnect,
                 shell::cmd::kRun, shell::cmd::kReset}) {
    QAction* a = frame().Action(id);
    QObject::connect(a, &QAction::changed, &watch, [a, id, &enabled, &changes] {
      if (enabled.count(id) != 0 && enabled[id] != a->isEnabled()) ++changes;
      enabled[id] = a->isEnabled();
    });
  }

  struct Row {
    const char* name;
    std::function<QWidget*()> open;  // the page or dialog
    std::vector<int> starters;       // empty: the cam's Download in its menu
    std::vector<int> stops;
  };
  std::unique_ptr<QWidget> loose;  // a page made on its own
  const auto page = [this](int line, uint16_t model, int kind) { return [=, this] { return OpenForm(line, model, kind); }; };
  const Row rows[] = {
      {"inverter list", page(1, 100, 19), {1930, 1929}, {}},
      {"user-defined list", page(1, 100, 20), {1234, 1233}, {}},
      {"IO trace", page(1, 100, 18), {1177}, {}},
      {"run control", page(1, 100, 119), {pages::inverter::kRcForwardRun},
       {pages::inverter::kRcDecelStop, pages::inverter::kRcCoastStop}},
      {"copy stick page",
       [this, &loose]() -> QWidget* {
         OpenForm(1, 100, 19);
         loose.reset(pageview::CreateForm(QStringLiteral("CUDCFormView"), nullptr));
         loose->show();
         return loose.get();
       },
       {1600, 1601},
       {}},
      {"copy stick dialog",
       [this]() -> QWidget* {
         OpenForm(1, 100, 19);
         LeaveNextOpen();
         frame().OnCommand(shell::cmd::kBackupRestore);
         return Shown<stickui::CUDCopyDlg>(frame());
       },
       {1593, 1594},
       {}},
      {"PLC page", page(0, 0, 88), {1852, 1095}, {}},
      {"factory configuration",
       [this]() -> QWidget* {
         auto* form = qobject_cast<CSPLCFormView*>(OpenForm(0, 0, 88));
         if (form == nullptr) return nullptr;
         LeaveNextOpen();
         form::Click(*form, 1095);
         return Shown<CFacFramDlg01>(*form);
       },
       {1094},
       {}},
      {"cam page", page(0, 0, 84), {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rec.Clear();
    const QPointer<QWidget> root = row.open();
    ASSERT_TRUE(root) << rec.texts().join(u'|').toStdString();
    // Which starters are live, by id ("download" for the cam's menu entry).
    const auto live = [&]() -> std::string {
      std::string out;
      if (row.starters.empty()) {
        std::unique_ptr<QMenu> menu(qobject_cast<camui::CEcamFormView*>(root.data())->BuildMenu(true));
        for (QAction* a : menu->actions())
          if (a->data().toInt() != 0 && cam::CommandOf(a->data().toInt()) == cam::kCmdDownload && a->isEnabled())
            out = "download";
        return out;
      }
      for (int id : row.starters)
        if (QWidget* w = kit::FindControl(root, id); w && w->isEnabled()) out += std::to_string(id) + " ";
      return out;
    };
    const std::string starters = live();
    ASSERT_FALSE(starters.empty()) << "live at first";
    const auto stopsLive = [&] {
      for (int id : row.stops) {
        QWidget* w = kit::FindControl(root, id);
        if (w == nullptr || !w->isEnabled()) return false;
      }
      return true;
    };
    ASSERT_TRUE(stopsLive());
    frame().UpdateCommandUi();
    const std::string commandsLive = Live();

    {
      drive::Sequence foreign = owner.TryAcquire("foreign");
      ASSERT_TRUE(foreign);
      EXPECT_TRUE(ServeUntil([&] { return live().empty(); })) << "live while a sequence runs: " << live();
      EXPECT_TRUE(stopsLive());
      frame().UpdateCommandUi();
      EXPECT_EQ(Live(), "") << "while a sequence runs";
    }
    EXPECT_TRUE(ServeUntil([&] { return live() == starters; })) << "after the sequence: " << live();

    {
      QWidget other;
      controls::TransferHost host(&other, controls::TransferHost::Place::Child);
      LeaveNextOpen();
      ASSERT_TRUE(host.Open(std::make_unique<QDialog>()));
      QApplication::processEvents();
      EXPECT_EQ(live(), "") << "while another page's transfer dialog is open";
      EXPECT_TRUE(stopsLive());
      frame().UpdateCommandUi();
      EXPECT_EQ(Live(), "") << "while a transfer dialog is open";
      host.dialog()->reject();
    }
    EXPECT_TRUE(ServeUntil([&] { return live() == starters; })) << "after the dialog closed: " << live();

    // Ticks of the window's Stop poll, each held on the line a while.
    frame().UpdateCommandUi();
    changes = 0;
    for (int tick = 0; tick < 3; ++tick) {
      held.Arm();
      const int before = held.arrived();
      commands.StopPollTick();
      ASSERT_TRUE(held.WaitArrived(before + 1));
      QApplication::processEvents();
      frame().UpdateCommandUi();
      EXPECT_EQ(live(), starters) << "during a tick";
      EXPECT_TRUE(stopsLive());
      EXPECT_EQ(Live(), commandsLive) << "during a tick";
      held.Open();
      commands.WaitUntilIdle();
      frame().UpdateCommandUi();
    }
    EXPECT_EQ(changes, 0) << "the main window's commands changed across the Stop poll's ticks";
    if (QDialog* d = qobject_cast<QDialog*>(root.data())) d->reject();
  }
  loose.reset();
  frame().CloseAllDocuments();
}

}  // namespace
