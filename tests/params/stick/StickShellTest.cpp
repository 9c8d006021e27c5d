// The main window's Backup and Restore (command 32985) in the real main
// window, with the cloud stand-in in the test's process: the dialog and its
// transfer dialogs run modeless, so that while the server holds a backup or
// restore request the window's Stop is live and its press goes out.
#include "app/model/Commands.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "cloudsim/CloudServer.h"
#include "comm/CloudBackup.h"
#include "comm/CloudTunnel.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/DriveStarters.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "params/stick/ui/CUDCopyDlg.h"
#include "params/stick/ui/CopyStickRegistry.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogRunner.h"
#include "project/CORVANProject.h"
#include "support/CommDlgTestSupport.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Runs its call when the scope ends.
struct Ending {
  std::function<void()> call;
  ~Ending() { call(); }
};

class StickShell : public testsupport::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    cloudsim::ServerOptions o;
    o.demo = true;
    server_ = std::make_unique<cloudsim::CloudServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(0, &error)) << error;
    tunnel_ = std::make_unique<comm::CloudTunnel>(QString::fromStdString(server_->url()));
    tunnel_->SetTimeouts(30000, 120000);  // a held request must not time out
    CDlgDownLoad::SetTransferTargets(nullptr, tunnel_.get());
    CDlgDownLoad::SetPauseFunction([](int) {});
    comm::SetCloudUserNameSource([] { return QStringLiteral("13800138000"); });
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    comm::SetCloudUserNameSource(nullptr);
    CDlgDownLoad::SetTransferTargets(nullptr, nullptr);
    CDlgDownLoad::SetPauseFunction(nullptr);
    if (server_) server_->Stop();
    tunnel_.reset();
    server_.reset();
    g_DriveConnected = 0;
    g_ProjectBlock.m_bProjectOpen = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { stickui::RegisterCopyStick(db); });
  }
  // An open QX71 project whose drive is connected through the demo DTU's
  // port 1.
  void UseProject(int language) {
    commdlgtest::UseProject(100, 1);
    g_LanguageType = static_cast<uint8_t>(language);
    g_DriveSoftwareVersion = 533;
    g_DriveSoftwareSubVersion = 6000;
    g_ProjectBlock.m_bProjectOpen = 1;
    g_DriveConnected = 1;
  }
  // Whether the server got a request to `path` since the lines were cleared.
  bool Arrived(const std::string& path) const {
    const auto lines = server_->RequestLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(path) != std::string::npos; });
  }
  void HoldNext(const std::string& path) {
    cloudsim::Fault hold;
    hold.kind = cloudsim::FaultKind::Slow;
    hold.ms = 120000;
    hold.path = path;
    hold.count = 1;
    server_->AddFault(hold);
  }
  void StopDuringHeldTransfers(int language);
  // A click on the toolbar's Stop, through the window.
  void ClickStop() {
    QWidget* button = nullptr;
    for (QToolBar* bar : frame().findChildren<QToolBar*>())
      if (QWidget* w = bar->widgetForAction(frame().Action(shell::cmd::kRunStop))) button = w;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(frame().windowHandle(), Qt::LeftButton, {}, button->mapTo(&frame(), button->rect().center()));
  }

  std::unique_ptr<cloudsim::CloudServer> server_;
  std::unique_ptr<comm::CloudTunnel> tunnel_;
};

// The dialog's backup, then its restore, each one request the server holds:
// meanwhile nothing modal stands in front of the window, the window's Stop
// is live and takes its press: it cuts the backup's read and reaches the
// drive at once, and it goes right after the restore's held write.
void StickShell::StopDuringHeldTransfers(int language) {
  const QString stopSent = language == 0 ? U("停机指令已发送！") : QStringLiteral("The Stop command has been sent!");
  UseProject(language);
  server_->relay().DriveOf({cloudsim::kDemoDtu, 1, 100})->SetRegister(0x0108, 8765);
  comm::FakeDriveLink drive;  // the window's Stop goes here
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0201, 3);  // F201: the drive takes the stop command
  comm::ScopedRegisterLink use(drive);
  // A dialog shown modal is noted and closed, so that the fault fails the
  // test instead of hanging it.
  QStringList modal;
  QTimer guard;
  guard.setInterval(10);
  QObject::connect(&guard, &QTimer::timeout, [&modal] {
    if (auto* d = qobject_cast<QDialog*>(dlg::ActiveDialog())) {
      modal << QString::fromLatin1(d->metaObject()->className());
      d->reject();
    }
  });
  guard.start();
  const Ending ending{[&] {
    guard.stop();
    server_->ReleaseHeld();
    server_->ClearFaults();
    ServeUntil([] { return !drive::DriveSequence::Instance().Busy(); });
  }};
  // The dialogs show as the program shows them, and the Stop is pressed
  // through the window, as the user presses it: a modal dialog would take
  // the press.
  frame().resize(1280, 800);
  frame().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame(), 60000));
  frame().UpdateCommandUi();
  ASSERT_TRUE(frame().Action(shell::cmd::kBackupRestore)->isEnabled());
  frame().OnCommand(shell::cmd::kBackupRestore);
  QPointer<stickui::CUDCopyDlg> copy = frame().findChild<stickui::CUDCopyDlg*>();
  ASSERT_TRUE(copy && copy->isVisible()) << "open after the command returned; shown modal: "
                                         << modal.join(u' ').toStdString();

  // A stop cuts the backup's read on the line: the backup ends quietly and
  // the Stop's message is the one shown; a backup left alone completes; a
  // stop during the restore's write lets the write finish.
  struct Step {
    int button;
    const char* path;
    QString done;
    bool pressStop;
  };
  const QString backedUp = language == 0 ? U("参数备份成功！") : QStringLiteral("Parameters backup successfully!");
  const Step steps[] = {
      {1593, "/orvan/backupConf", backedUp, true},
      {1593, "/orvan/backupConf", backedUp, false},
      {1594, "/orvan/restore1",
       language == 0 ? U("参数还原成功!") : QStringLiteral("Parameters restore successfully!"), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.path) + (step.pressStop ? ", Stop pressed" : ", left alone"));
    const bool cut = step.pressStop && step.button == 1593;
    server_->ClearRequestLines();
    drive.ClearRequests();
    rec.Clear();
    HoldNext(step.path);
    // The last step's stop and transfer have let the line go.
    ASSERT_TRUE(ServeUntil([&] {
      return !drive::DriveSequence::Instance().Busy() && !controls::DriveBusy(copy) &&
             form::Find<QWidget>(*copy, step.button)->isEnabled();
    }));
    form::Click(*copy, step.button);
    // The one shown (the last step's may not have gone yet).
    QPointer<CDlgDownLoad> transfer;
    for (CDlgDownLoad* d : frame().findChildren<CDlgDownLoad*>())
      if (d->isVisible()) transfer = d;
    ASSERT_TRUE(transfer && transfer->isVisible()) << rec.texts().join(u'|').toStdString();
    EXPECT_FALSE(copy->isEnabled()) << "the dialog waits for its transfer";
    form::Click(*transfer, 1005);
    ASSERT_TRUE(ServeUntil([&] { return Arrived(step.path); })) << "the request the server holds";
    EXPECT_EQ(dlg::ActiveDialog(), nullptr);
    EXPECT_TRUE(modal.isEmpty()) << modal.join(u' ').toStdString();

    const auto stopWritten = [&] {
      for (const auto& r : drive.Requests())
        if (r.kind == comm::FakeDriveLink::Request::Kind::Write && r.address == 0x2000 && r.countOrValue == 4)
          return true;
      return false;
    };
    const auto ended = [&] { return (!transfer || !transfer->isVisible()) && copy->isEnabled(); };
    if (step.pressStop) {
      frame().UpdateCommandUi();
      ASSERT_TRUE(frame().Action(shell::cmd::kRunStop)->isEnabled());
      ClickStop();
    }
    if (cut) {
      // The stop goes at once and ends the backup while the server still
      // holds its request.
      ASSERT_TRUE(ServeUntil([&] { return rec.texts().contains(stopSent) && ended(); }))
          << rec.texts().join(u'|').toStdString();
      EXPECT_TRUE(stopWritten()) << "the Stop reached the drive while the server held the request";
      EXPECT_EQ(rec.texts(), QStringList{stopSent}) << "the cut backup says nothing";
      server_->ReleaseHeld();
    } else {
      // A write on the line is not cut: the press was taken, and its stop
      // goes right after the restore's write.
      if (step.pressStop) EXPECT_TRUE(transfer && transfer->workerRunning()) << "the write is still held";
      server_->ReleaseHeld();
      ASSERT_TRUE(ServeUntil([&] { return ended() && (!step.pressStop || rec.texts().contains(stopSent)); }))
          << rec.texts().join(u'|').toStdString();
      EXPECT_EQ(stopWritten(), step.pressStop);
      QStringList texts = rec.texts();
      texts.sort();
      QStringList expected = step.pressStop ? QStringList{stopSent, step.done} : QStringList{step.done};
      expected.sort();
      EXPECT_EQ(texts, expected) << rec.texts().join(u'|').toStdString();
    }
    EXPECT_TRUE(modal.isEmpty()) << modal.join(u' ').toStdString();
  }
  // What the backup read is in the list, and the restore sent it back.
  auto* list = form::Find<ListCtrlEx::CListCtrlEx>(*copy, 1878);
  bool shown = false;
  for (int r = 0; r < list->GetItemCount(); ++r)
    if (list->GetItemText(r, 1) == QStringLiteral("F108")) shown = list->GetItemText(r, 2) == QStringLiteral("8765");
  EXPECT_TRUE(shown);
  copy->reject();
  ASSERT_TRUE(ServeUntil([&] {
    // The window's event loop deletes what was left to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !copy;
  })) << "the closed dialog goes";
}

TEST_F(StickShell, TheWindowsStopIsLiveWhileABackupOrRestoreIsHeld) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    StopDuringHeldTransfers(language);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

}  // namespace
