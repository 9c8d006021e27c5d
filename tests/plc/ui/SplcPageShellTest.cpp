// The built-in PLC page in the real main window: opened from the servo
// tree (model 0) in both languages, with its controls and no cut caption;
// the close question of its frame, and the same question when the project
// closes, where Cancel keeps the page and the project; the factory
// configuration's download beside the window's Stop.
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "comm/ui/CDlgDownLoad.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"
#include "platform/Profile.h"
#include "plc/ui/CFacFramDlg01.h"
#include "plc/ui/CMenuEdit.h"
#include "plc/ui/CSPLCFormView.h"
#include "plc/ui/PlcPagesRegistry.h"
#include "project/CORVANProject.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/HeldLink.h"
#include "support/MainWindowTest.h"
#include "support/ServeUntil.h"
#include "support/Utf8.h"
#include "support/WidgetTestUtil.h"
#include "platform/ui/DialogRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Runs its call when the scope ends.
struct Ending {
  std::function<void()> call;
  ~Ending() { call(); }
};

class SplcPageShell : public testsupport::MainWindowTest {
 protected:
  void TearDown() override {
    MainWindowTest::TearDown();
    g_ProjectBlock.m_bProjectOpen = 0;
    g_ProjectModified = 0;
  }
  bool Start(int language) {
    return MainWindowTest::Start(language,
                                 [this](CDbInterface*, const QString&) { plcui::RegisterPlcPages(&app->profile()); });
  }
  // The page of the servo tree's built-in PLC node, opened.
  ui::CChildFrame* OpenPage() { return OpenPageOfKind(0, 0, 88); }
  void StopCutsTheFactoryDownload(const QString& stopSent);
};

TEST_F(SplcPageShell, OpensFromTheServoTreeAndAsksBeforeItGoes) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    frame().resize(1200, 800);
    frame().show();
    QPointer<ui::CChildFrame> page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->resize(900, 600);
    QApplication::processEvents();
    auto* form = qobject_cast<CSPLCFormView*>(page->activeForm());
    ASSERT_NE(form, nullptr) << page->activeForm()->objectName().toStdString();
    EXPECT_EQ(g_PageOpenSPLC.load(), 1);
    for (int id : {1849, 1850, 1851, 2141, 2140, 1852, 1095, 1019}) {
      ASSERT_NE(form::Find<QWidget>(*form, id), nullptr) << id;
      EXPECT_TRUE(form::Find<QWidget>(*form, id)->isVisible()) << id;
    }
    EXPECT_TRUE(form::CutCaptions(*form).empty()) << form::Describe(form::CutCaptions(*form));
    EXPECT_TRUE(form::SaveScreenshot(frame(), language == 0 ? QStringLiteral("velmora-splc-page-zh.png")
                                                            : QStringLiteral("velmora-splc-page-en.png")));

    // Unsaved work: closing the page asks, Cancel keeps it.
    wtest::Type(form->editor(), QStringLiteral("LD B1"));
    rec.Clear();
    rec.Answer(msg::kIdCancel);
    page->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(frame().ActivePage(), page.data());
    EXPECT_EQ(g_PageOpenSPLC.load(), 1);
    EXPECT_EQ(rec.texts(), QStringList{language == 0 ? QString::fromUtf8("是否保存当前程序?")
                                                     : QStringLiteral("Save current program or not?")});

    // The project closing asks the page first: Cancel keeps page and project.
    g_ProjectBlock.m_bProjectOpen = 1;
    g_ProjectModified = 0;
    rec.Clear();
    rec.Answer(msg::kIdCancel);
    EXPECT_FALSE(frame().QueryCloseProject());
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 1);
    EXPECT_EQ(rec.count(), 1u);
    // No: the project closes with the page, asked once.
    rec.Clear();
    rec.Answer(msg::kIdNo);
    EXPECT_TRUE(frame().QueryCloseProject());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(g_PageOpenSPLC.load(), 0);
    EXPECT_EQ(g_ProjectBlock.m_bProjectOpen.load(), 0);
    EXPECT_EQ(rec.count(), 1u) << rec.texts().join(u'|').toStdString();
    EXPECT_TRUE(g_pProject->m_strPlcProgramPath.isEmpty());
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

// The factory dialog and its download run modeless, the real dialogs
// shown: with the download waiting for the drive nothing modal stands in
// front of the window, the page's controls wait disabled, a second Factory
// configuration or Download opens nothing and the factory dialog does not
// close under its transfer. The window's Stop is live and its request goes
// to the line next; the transfer then sends nothing more and ends quietly,
// the Stop's message the one shown. The factory dialog stays for another
// try; its close brings the page back and saves the project.
void SplcPageShell::StopCutsTheFactoryDownload(const QString& stopSent) {
  frame().resize(1200, 800);
  frame().show();
  g_ProjectBlock.m_bProjectOpen = 1;
  QPointer<ui::CChildFrame> page = OpenPage();
  ASSERT_NE(page, nullptr);
  QPointer<CSPLCFormView> form = qobject_cast<CSPLCFormView*>(page->activeForm());
  ASSERT_TRUE(form);
  const QString program = QString::fromStdString(dir.file("plc.txt"));
  ASSERT_TRUE(testsupport::WriteFileBytes(dir.file("plc.txt"), "LD B1\r\nEND\r\n"));
  g_SavedPageTexts[18] = program;
  const uint16_t connectedModel = g_ConnectedModelCode.load();
  g_ConnectedModelCode = 0;
  g_DriveConnected = 1;
  comm::FakeDriveLink drive;
  drive.SetUnknownReadsAsZero(true);
  drive.SetRegister(0x0064, 2);  // servo on, not running: the stop is written
  testsupport::HeldLink held(drive);
  held.Open();
  comm::ScopedRegisterLink use(held);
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
    held.Open();
    frame().CloseAllDocuments();
    g_SavedPageTexts[18].clear();
    g_pProject->m_strPath.clear();
    g_pProject->m_strPlcImagePath.clear();
    g_FactoryIncludeValueFile = 1;
    g_FactoryIncludeCamData = 1;
    g_DriveConnected = 0;
    g_ConnectedModelCode = connectedModel;
  }};
  auto* download = form::Find<QAbstractButton>(*form, 1852);
  auto* factoryButton = form::Find<QAbstractButton>(*form, 1095);
  ASSERT_TRUE(download && factoryButton);

  form::Click(*form, 1095);
  QPointer<CFacFramDlg01> factory = form->findChild<CFacFramDlg01*>();
  ASSERT_TRUE(factory && factory->isVisible())
      << "open after the command returned; shown modal: " << modal.join(u' ').toStdString();
  EXPECT_FALSE(form->controlsEnabled());
  EXPECT_FALSE(download->isEnabled());
  EXPECT_FALSE(factoryButton->isEnabled());
  // Only the program: the value and cam boxes unticked.
  form::Click(*factory, 1099);
  form::Click(*factory, 1100);
  rec.Clear();
  form::Click(*factory, 1092);
  ASSERT_EQ(rec.count(), 1u) << "compiled: " << rec.texts().join(u'|').toStdString();
  rec.Clear();
  drive.ClearRequests();
  form::Click(*factory, 1094);
  QPointer<CDlgDownLoad> transfer = factory->findChild<CDlgDownLoad*>();
  ASSERT_TRUE(transfer && transfer->isVisible()) << rec.texts().join(u'|').toStdString();
  EXPECT_EQ(transfer->type(), 5);
  EXPECT_FALSE(form::Find<QWidget>(*factory, 1094)->isEnabled());
  held.Arm();
  const int before = held.arrived();
  form::Click(*transfer, 1005);
  ASSERT_TRUE(ServeUntil([&] { return held.arrived() > before; })) << "the transfer's first request";
  EXPECT_STREQ(drive::DriveSequence::Instance().Running(), "long transfer");
  EXPECT_EQ(dlg::ActiveDialog(), nullptr);
  EXPECT_TRUE(modal.isEmpty()) << modal.join(u' ').toStdString();

  // Nothing more opens, and the factory dialog stays over its transfer.
  emit factoryButton->clicked();
  emit download->clicked();
  emit form::Find<QAbstractButton>(*factory, 1094)->clicked();
  factory->close();
  QApplication::processEvents();
  EXPECT_EQ(form->findChildren<CFacFramDlg01*>().size(), 1);
  EXPECT_EQ(form->findChildren<CDlgDownLoad*>().size(), 1);
  EXPECT_TRUE(factory->isVisible());
  EXPECT_FALSE(download->isEnabled());
  EXPECT_FALSE(factoryButton->isEnabled());

  frame().UpdateCommandUi();
  ASSERT_TRUE(frame().Action(shell::cmd::kRunStop)->isEnabled());
  frame().OnCommand(shell::cmd::kRunStop);
  ASSERT_TRUE(held.WaitersForTheLine()) << "the stop's read, next on the line";
  held.Open();
  ASSERT_TRUE(ServeUntil([&] {
    return (!transfer || !transfer->isVisible()) && !shell::DriveCommands().Busy() &&
           !drive::DriveSequence::Instance().Busy();
  }));
  EXPECT_TRUE(modal.isEmpty()) << modal.join(u' ').toStdString();
  bool stopWritten = false;
  for (const auto& r : drive.Requests()) {
    EXPECT_NE(r.kind, comm::FakeDriveLink::Request::Kind::Block) << "the transfer's write at " << r.address;
    if (r.kind == comm::FakeDriveLink::Request::Kind::Write && r.address == 0x2779 && r.countOrValue == 0x1000)
      stopWritten = true;
  }
  EXPECT_TRUE(stopWritten);
  EXPECT_EQ(rec.texts(), QStringList{stopSent}) << rec.texts().join(QStringLiteral(" | ")).toStdString();
  drive.SetRegister(0x0064, 0);  // the servo off: the stop's poll ends

  // The factory dialog is ready for another try; the page waits for it.
  ASSERT_TRUE(factory && factory->isVisible());
  EXPECT_TRUE(form::Find<QWidget>(*factory, 1094)->isEnabled());
  EXPECT_TRUE(form::Find<QWidget>(*factory, 1092)->isEnabled());
  EXPECT_FALSE(form->controlsEnabled());
  EXPECT_FALSE(download->isEnabled());
  const QString projectPath = QString::fromStdString(dir.file("p.vpj"));
  g_pProject->m_strPath = projectPath;
  g_ProjectModified = 1;
  factory->close();
  ASSERT_TRUE(ServeUntil([&] { return !factory || !factory->isVisible(); }));
  EXPECT_TRUE(form->controlsEnabled());
  EXPECT_TRUE(download->isEnabled());
  EXPECT_TRUE(factoryButton->isEnabled());
  EXPECT_EQ(g_ProjectModified.load(), 0) << "saved as the dialog ended";
  EXPECT_TRUE(QFile::exists(projectPath));
}

TEST_F(SplcPageShell, TheWindowsStopCutsTheFactoryDownload) {
  const std::pair<int, QString> cases[] = {{0, U("停机指令已发送！")},
                                           {1, QStringLiteral("The Stop command has been sent!")}};
  for (const auto& [language, stopSent] : cases) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    StopCutsTheFactoryDownload(stopSent);
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
}

}  // namespace
