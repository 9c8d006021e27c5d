// The inverter list page in the real main window: opened from the project
// tree over the built parameter database, whole or by the group its tree
// item presets, in both languages, with no cut caption and a picture of it;
// its transfer dialog beside the window's Stop and the page's close.
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "core/AppGlobals.h"
#include "core/DeviceModels.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "project/ProjectStore.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs its call when the scope ends.
struct Ending {
  std::function<void()> call;
  ~Ending() { call(); }
};

class ParamListShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The transfer dialog's watchdog finds the cloud server.
    paramsui::BatchTransferDialog::SetReachabilityProbe([] { return true; });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    paramsui::BatchTransferDialog::SetReachabilityProbe(nullptr);
    g_ParamGroupFilter = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { paramsui::RegisterParamPages(db); });
  }
  // The parameter-list items of the tree (kind 19), in tree order.
  QList<QTreeWidgetItem*> ListItems() { return ItemsOfKind(19); }

  // A connected QX71 project with its list page open, F111 and F113 checked
  // and their values uploaded through the transfer dialog.
  paramsui::CIParaFormView* OpenCheckedList(dlg::ScriptedDialogs& dialogs) {
    frame().resize(1400, 900);
    frame().show();
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    g_ConnectedModelCode.store(100);
    g_DriveSoftwareVersion.store(533);
    g_DriveSoftwareSubVersion.store(6000);
    g_DeviceName = QStringLiteral("dev");
    g_ProjectBlock.m_bProjectOpen = 1;
    frame().BuildProjectTree();
    g_DriveConnected.store(1);
    frame().tree()->OpenItemPage(ItemOfKind(19));
    auto* view = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    if (view == nullptr) return nullptr;
    params::list::ParamList& l = view->page().list();
    l.SetChecked(l.RowOfCode(QStringLiteral("F111")), true);
    l.SetChecked(l.RowOfCode(QStringLiteral("F113")), true);
    dialogs.OnNextDialog([](QDialog& d) {
      auto& up = static_cast<paramsui::BatchTransferDialog&>(d);
      QSignalSpy ended(&up, &paramsui::BatchTransferDialog::runEnded);
      form::Click(up, 1227);
      EXPECT_TRUE(ended.wait(60000));
      return d.result();
    });
    view->OnUpload();
    return view;
  }
  void StopCutsTheOpenDialogsDownload(const QString& stopSent);
  // The transfer dialog a command left open over the window (its answer
  // left it open for the test to work).
  QPointer<paramsui::CIParaUpDlg> OpenDialog() {
    for (auto* d : frame().findChildren<paramsui::CIParaUpDlg*>()) {
      if (!d->closed()) return d;
    }
    return nullptr;
  }
};

// The list's Download dialog is modeless: the command returns with it open
// and the page greyed; while its run waits for the drive the window's Stop
// is live and its request goes to the line next; the run then sends nothing
// more and ends quietly (the row it did not write turns yellow), the Stop's
// message the one message shown.
void ParamListShell::StopCutsTheOpenDialogsDownload(const QString& stopSent) {
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0201, 3);  // F201: the drive takes the stop command
  drive.SetRegister(0x010B, 5000);
  drive.SetRegister(0x010D, 1000);
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  // However the case ends, the run is let go and ends with its page.
  const Ending ending{[&] {
    held.Open();
    frame().CloseAllDocuments();
  }};
  dlg::ScriptedDialogs dialogs;
  QPointer<paramsui::CIParaFormView> list = OpenCheckedList(dialogs);
  ASSERT_TRUE(list);
  rec.Clear();
  drive.ClearRequests();

  dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  list->OnDownload();
  QPointer<paramsui::CIParaUpDlg> d = OpenDialog();
  ASSERT_TRUE(d) << "the dialog stays open after the command returned";
  EXPECT_FALSE(list->isEnabled());
  held.Arm();
  const int before = held.arrived();
  form::Click(*d, 1227);
  ASSERT_TRUE(held.WaitArrived(before + 1));  // F111's write waits for the drive
  frame().UpdateCommandUi();
  ASSERT_TRUE(frame().Action(shell::cmd::kRunStop)->isEnabled());
  frame().OnCommand(shell::cmd::kRunStop);
  ASSERT_TRUE(held.WaitersForTheLine()) << "the stop's read, next on the line";
  held.Open();
  ASSERT_TRUE(ServeUntil([&] {
    return d && d->closed() && !shell::DriveCommands().Busy() && !drive::DriveSequence::Instance().Busy();
  }));
  EXPECT_TRUE(list->isEnabled());
  std::vector<std::pair<int, int>> writes;
  for (const auto& r : drive.Requests()) {
    if (r.kind == comm::FakeDriveLink::Request::Kind::Write) writes.emplace_back(r.address, r.countOrValue);
  }
  // The held write, then the stop's; the run's next write never went.
  EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{0x010B, 5000}, {0x2000, 4}}));
  EXPECT_EQ(rec.texts(), QStringList{stopSent}) << rec.texts().join(QStringLiteral(" | ")).toStdString();
  params::list::ParamList& l = list->page().list();
  EXPECT_EQ(l.ValueColour(l.RowOfCode(QStringLiteral("F113"))), params::list::kCellYellow);
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
}

TEST_F(ParamListShell, TheWindowsStopCutsADownloadWhoseDialogIsOpen) {
  const std::pair<int, QString> cases[] = {{0, U("停机指令已发送！")},
                                           {1, QStringLiteral("The Stop command has been sent!")}};
  for (const auto& [language, stopSent] : cases) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    StopCutsTheOpenDialogsDownload(stopSent);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

// The page closes while its dialog's run waits for the drive: the run is
// asked to stop and ends with the write on the line, the page's end of the
// download runs, the dialog goes with the page and nothing is said.
TEST_F(ParamListShell, ClosingThePageEndsTheRunOfItsOpenDialog) {
  ASSERT_TRUE(Start(1));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  const Ending ending{[&] {
    held.Open();
    frame().CloseAllDocuments();
  }};
  dlg::ScriptedDialogs dialogs;
  QPointer<paramsui::CIParaFormView> list = OpenCheckedList(dialogs);
  ASSERT_TRUE(list);
  rec.Clear();
  drive.ClearRequests();
  dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  list->OnDownload();
  QPointer<paramsui::CIParaUpDlg> d = OpenDialog();
  ASSERT_TRUE(d);
  held.Arm();
  const int before = held.arrived();
  form::Click(*d, 1227);
  ASSERT_TRUE(held.WaitArrived(before + 1));
  EXPECT_EQ(g_ParamDownloadMode.load(), 1);
  // The drive answers while the close waits for the run.
  QTimer::singleShot(0, [&held] { held.Open(); });
  frame().CloseAllDocuments();
  ASSERT_TRUE(ServeUntil([&] { return !list && !d; }));
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
  EXPECT_EQ(drive.Requests().size(), 1u) << "no write after the one on the line";
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

// The page's frame closes alone (no project command) while its dialog's
// upload waits for a read: the close cuts the run, abandoning the read
// (the link lets it go, as on leaving) instead of waiting for its answer;
// nothing after it is asked and nothing is said.
TEST_F(ParamListShell, ClosingThePageAbandonsTheReadItsOpenDialogWaitsOn) {
  ASSERT_TRUE(Start(1));
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
  // The link's part of an abandon: its wait ends.
  bool abandoned = false;
  const int hook = drive::DriveSequence::Instance().OnLeave([&] {
    abandoned = true;
    held.Open();
  });
  // A close that waited for the answer instead gets it after a minute.
  QTimer answer;
  answer.setSingleShot(true);
  QObject::connect(&answer, &QTimer::timeout, [&held] { held.Open(); });
  const Ending ending{[&] {
    held.Open();
    drive::DriveSequence::Instance().RemoveLeaveHook(hook);
    frame().CloseAllDocuments();
  }};
  dlg::ScriptedDialogs dialogs;
  QPointer<paramsui::CIParaFormView> list = OpenCheckedList(dialogs);
  ASSERT_TRUE(list);
  rec.Clear();
  drive.ClearRequests();
  dialogs.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
  list->OnUpload();
  QPointer<paramsui::CIParaUpDlg> d = OpenDialog();
  ASSERT_TRUE(d);
  held.Arm();
  const int before = held.arrived();
  form::Click(*d, 1227);
  ASSERT_TRUE(held.WaitArrived(before + 1));  // F111's read waits for the drive
  answer.start(60000);
  QPointer<ui::CChildFrame> page = frame().ActivePage();
  ASSERT_TRUE(page);
  page->close();
  ASSERT_TRUE(ServeUntil([&] {
    // The window's event loop deletes the closed frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !list && !d;
  }));
  EXPECT_TRUE(abandoned) << "the close waited for the read's answer";
  EXPECT_FALSE(drive::DriveSequence::Instance().Busy());
  EXPECT_EQ(drive.Requests().size(), 1u) << "nothing asked after the read";
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
  EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(ParamListShell, TheListOpensFromTheTreeWholeAndByGroup) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1400, 900);
    frame().show();
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    g_DriveSoftwareVersion.store(533);
    g_DriveSoftwareSubVersion.store(6000);
    g_DeviceName = QStringLiteral("dev");
    frame().BuildProjectTree();
    const QList<QTreeWidgetItem*> items = ListItems();
    ASSERT_EQ(items.size(), 1);
    frame().tree()->OpenItemPage(items.front());
    ui::CChildFrame* page = frame().ActivePage();
    ASSERT_NE(page, nullptr);
    page->resize(1200, 720);
    QApplication::processEvents();
    auto* view = qobject_cast<paramsui::CIParaFormView*>(page->activeForm());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->listView()->model()->rowCount(), 496);
    const auto cuts = form::CutCaptions(*view);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(out);
    EXPECT_TRUE(view->grab().save(out + (language == 0 ? QStringLiteral("/velmora-page-CIParaFormView-100-zh.png")
                                                       : QStringLiteral("/velmora-page-CIParaFormView-100-en.png"))));

    // Model 200's tree has an item per group, which presets its group:
    // only that group's rows.
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_DeviceModelCode.store(200);
    frame().BuildProjectTree();
    const QList<QTreeWidgetItem*> groups = ListItems();
    ASSERT_GE(groups.size(), 2);
    frame().tree()->OpenItemPage(groups.back());
    auto* group = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    ASSERT_NE(group, nullptr);
    const int filter = group->page().groupFilter();
    EXPECT_GE(filter, 1);
    params::list::ParamList& l = group->page().list();
    ASSERT_GT(l.RowCount(), 0);
    for (int r = 0; r < l.RowCount(); ++r) EXPECT_EQ(l.table().Group(l.Record(r)), QString::number(filter));
    // Another group's item opens a page of its own group; the first page
    // keeps its filter and its rows.
    const int firstRows = l.RowCount();
    frame().tree()->OpenItemPage(groups[groups.size() - 2]);
    auto* other = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, group);
    EXPECT_NE(other->page().groupFilter(), filter);
    EXPECT_EQ(group->page().groupFilter(), filter);
    EXPECT_EQ(l.RowCount(), firstRows);
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
  EXPECT_EQ(rec.count(), 0u) << rec.texts().join(QStringLiteral(" | ")).toStdString();
}

}  // namespace
