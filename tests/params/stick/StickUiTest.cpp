// The copy-stick page and dialogs on the offscreen platform: controls by id
// and their texts in both languages, a whole upload / edit / download
// through the program's transfer dialog with the page disabled meanwhile,
// the file choosers, the dialog's buttons after a normal and a failed
// set-up, the cloud backup list, and the shell's form and command 32985.
#include "params/stick/StickTestSupport.h"
#include "params/stick/model/StickRowRules.h"

#include "app/pageview/ui/FormRegistry.h"
#include "app/model/CommandHooks.h"
#include "app/model/Commands.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudTransport.h"
#include "cloudsim/CloudServer.h"
#include "cloudsim/ParamImage.h"
#include "cloudsim/Store.h"
#include "comm/CommSettings.h"
#include "comm/ui/CDlgDownLoad.h"
#include "controls/CListCtrlEx.h"
#include "controls/DriveStarters.h"
#include "controls/CReportCtrl.h"
#include "controls/core/TypedListHooks.h"
#include "controls/core/TypedListRules.h"
#include "core/AppGlobals.h"
#include "core/RuntimeFlags.h"
#include "params/stick/ui/CUDCFormView.h"
#include "params/stick/ui/CUDCopy2Dlg.h"
#include "params/stick/ui/CUDCopyDlg.h"
#include "params/stick/ui/CopyStickRegistry.h"
#include "platform/ui/DialogRunner.h"
#include "project/ProjectNames.h"
#include "support/FormDriver.h"
#include "support/WidgetTestUtil.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

using namespace form;
using stickui::CUDCFormView;
using stickui::CUDCopy2Dlg;
using stickui::CUDCopyDlg;

// Each test builds a page or dialog on services borrowed from the fixture, queues the answers of
// the windows to come, and only then clicks the control that opens them. A transfer runs through
// the program's own dialog against the fake drive link and the cloud tunnel, so its effect is
// checked at both ends: the list's cells and the simulated drive's registers. Baud rate, login and
// hooks are shared by the whole process, so what a test sets has to be undone. The limit below
// bounds waits on real transfers, and only a failing wait uses all of it.
constexpr int kLongMs = 60000;

// Adds to the stick fixture what the widgets need: targets for the transfer dialog, scripted
// answers and a shown parent window. Pages and dialogs are locals of the tests, so they are gone
// before TearDown() takes the borrowed objects away.
class StickUiTest : public sticktest::StickTest {
 protected:
  void SetUp() override {
    // The base goes first, because tunnel_ is read on the next line.
    StickTest::SetUp();
    CDlgDownLoad::SetTransferTargets(&fake_, tunnel_.get());
    // The transfer's pauses return at once, so they add no time to the tests.
    CDlgDownLoad::SetPauseFunction([](int) {});
    frame_.resize(1304, 700);
    // isVisible() is false for a child of a hidden window, so the page tests need the frame shown.
    frame_.show();
  }
  void TearDown() override {
    // The targets are static and would outlive the test; they are cleared before the base's
    // TearDown() gets to the objects they point to.
    CDlgDownLoad::SetTransferTargets(nullptr, nullptr);
    CDlgDownLoad::SetPauseFunction(nullptr);
    // The hooks are shared between lists; a lookup left here could call into a page or dialog that
    // is gone.
    ListCtrlEx::SharedHooks().servoLookup = nullptr;
    StickTest::TearDown();
  }
  // The pointers are borrowed, so whatever gets them must end before the fixture does. The
  // fixture's runner_ is left out: transfers here go through CDlgDownLoad.
  stickui::StickServices Services() {
    stickui::StickServices s;
    s.db = db_.get();
    s.port = port_.get();
    s.profile = profile_.get();
    return s;
  }
  // The transfer dialog's answer: Start, then wait for its end; `during`
  // looks at the window that opened it meanwhile.
  void StartNextTransfer(std::function<void(QDialog&)> during = {}) {
    // The answer runs later, when a click opens the dialog, so this must be called before that
    // click, and `during` is captured by value.
    script_.OnNextDialog([during](QDialog& d) {
      EXPECT_EQ(d.objectName(), QStringLiteral("CDlgDownLoad"));
      if (during) during(d);
      QSignalSpy ended(&d, &QDialog::finished);
      Click(d, 1005);
      // wait() runs the event loop and counts only a signal that arrives while it waits, so the
      // transfer has to end after the click on Start has returned.
      EXPECT_TRUE(ended.wait(kLongMs));
      return d.result();
    });
  }
  static ListCtrlEx::CListCtrlEx* List(QWidget& w) { return Find<ListCtrlEx::CListCtrlEx>(w, 1878); }
  // Compares the code column and gives the first match, or -1 when no row has the code; callers
  // check for that before they use the row.
  static int RowOf(ListCtrlEx::CListCtrlEx* list, const QString& code) {
    for (int r = 0; r < list->GetItemCount(); ++r)
      if (list->GetItemText(r, 1) == code) return r;
    return -1;
  }
  // Types a value into row `row` through the list's in-place editor.
  static void EditValue(ListCtrlEx::CListCtrlEx* list, int row, const QString& text) {
    // The row has to be scrolled into view and the events handled first, or the cell's rectangle
    // would not be where the double click lands.
    list->EnsureVisible(row);
    QApplication::processEvents();
    wtest::DoubleClick(list->viewport(), list->CellRectOf(row, 2).center());
    // A failed ASSERT leaves this helper only; the calling test goes on. The editor pointer is
    // null when the list refused to edit the cell.
    ASSERT_FALSE(ListCtrlEx::g_InPlaceEdit.isNull());
    ListCtrlEx::g_InPlaceEdit->setText(text);
    QTest::keyClick(ListCtrlEx::g_InPlaceEdit.data(), Qt::Key_Return);
    QApplication::processEvents();
  }
  static void ExpectWholeCaptions(QWidget& w, const QString& file) {
    // The picture is saved before the captions are checked, so a failure leaves something to look
    // at.
    EXPECT_TRUE(SaveScreenshot(w, file));
    const std::vector<CutCaption> cuts = CutCaptions(w);
    EXPECT_TRUE(cuts.empty()) << Describe(cuts);
  }

  dlg::ScriptedDialogs script_;
  // Declared after script_, so it is destroyed first, together with any children it still has.
  QWidget frame_;
};

TEST_F(StickUiTest, PageControlsAndTextsInBothLanguages) {
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    UseProject(100, 1, lang);
    CUDCFormView page(Services(), &frame_);
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();
    for (int id : {1600, 1601, 1602, 1603}) EXPECT_TRUE(Find<QWidget>(page, id)->isVisible()) << id;
    // isHidden() tells that the control itself was hidden, whatever its parents show; these
    // controls exist on the page but are not offered.
    for (int id : {1598, 1599, 1, 2}) EXPECT_TRUE(Find<QWidget>(page, id)->isHidden()) << id;
    EXPECT_EQ(Text(page, 1600), lang ? QStringLiteral("Upload") : QStringLiteral("上载"));
    EXPECT_EQ(Find<QWidget>(page, 1603)->toolTip(), lang ? QStringLiteral("Export") : QStringLiteral("导出"));
    ListCtrlEx::CListCtrlEx* list = List(page);
    // Before any upload the list already holds 100 numbered rows; numbering starts at 1, so row 99
    // shows 100.
    ASSERT_EQ(list->GetItemCount(), 100);
    EXPECT_EQ(list->GetItemText(99, 0), QStringLiteral("100"));
    EXPECT_EQ(list->GetHeaderCount(), 3);
    // The list fills the page below the buttons.
    EXPECT_EQ(list->geometry(), QRect(14, 80, 900 - 23, 600 - 82));
    EXPECT_EQ(page.windowTitle(), lang ? QStringLiteral("Copy stick operations") : QStringLiteral("拷贝U盘操作"));
    ExpectWholeCaptions(page, QStringLiteral("copystick_page_%1.png").arg(lang ? "en" : "zh"));
  }
}

TEST_F(StickUiTest, ThePagesListIsAParameterRowListByTheRulesThePageGivesIt) {
  UseProject(100, 1, 0);
  CUDCFormView page(Services(), &frame_);
  page.resize(900, 600);
  page.show();
  QApplication::processEvents();
  ListCtrlEx::CListCtrlEx* list = List(page);
  // The spy covers both double clicks of this test, so its count must be 0 after the first and 1
  // after the second.
  QSignalSpy handedBack(list, &ListCtrlEx::CListCtrlEx::cellDoubleClicked);
  // A parameter-row list takes double clicks on the value column only.
  wtest::DoubleClick(list->viewport(), list->CellRectOf(3, 1).center());
  QApplication::processEvents();
  EXPECT_EQ(handedBack.size(), 0);
  EXPECT_TRUE(ListCtrlEx::g_InPlaceEdit.isNull());
  // An inverter value is edited by the float rule of the stick's rows.
  EditValue(list, 3, QStringLiteral("70000x"));
  // The typed 70000x loses its letter and is held to 65535, the largest unsigned 16-bit value.
  EXPECT_EQ(list->GetItemText(3, 2), QStringLiteral("65535"));
  EXPECT_EQ(handedBack.size(), 1);
}

TEST_F(StickUiTest, PageUploadEditDownloadThroughTheTransferDialog) {
  drivesim::Drive& drive = DriveAt(1, 100);
  // The high byte of 0x010C is the group and the low byte the number in it: 1 and 12, so F112. The
  // value has two decimals, so 29 is shown as 0.29, and 0.31 goes back as 31.
  drive.SetRegister(0x010C, 29);
  // Set before the page is made, because the page switches to 9600 for as long as it lives and
  // restores the rate it found.
  g_BaudRate = 19200;
  // Held by pointer so that the test can end the page itself and look at the baud rate afterwards.
  auto page = std::make_unique<CUDCFormView>(Services(), &frame_);
  page->resize(900, 600);
  page->show();
  EXPECT_EQ(g_BaudRate.load(), 9600u);
  StartNextTransfer([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("参数上载"));
    EXPECT_FALSE(page->isEnabled());
  });
  // The scripted answer waits for the transfer's end inside this click, so the page is already
  // enabled again on the next line.
  Click(*page, 1600);
  EXPECT_TRUE(page->isEnabled());
  EXPECT_EQ(script_.ran(), QStringList{QStringLiteral("CDlgDownLoad")});
  ListCtrlEx::CListCtrlEx* list = List(*page);
  ASSERT_EQ(list->GetItemCount(), static_cast<int>(page->model().rows().size()));
  const int f112 = RowOf(list, QStringLiteral("F112"));
  ASSERT_GE(f112, 0);
  EXPECT_EQ(list->GetItemText(f112, 2), QStringLiteral("0.29"));

  EditValue(list, f112, QStringLiteral("0.31"));
  // An edit in the list must reach the model's row of the same index.
  EXPECT_EQ(page->model().rows()[static_cast<std::size_t>(f112)].value, QStringLiteral("0.31"));
  StartNextTransfer([](QDialog& d) { EXPECT_EQ(d.windowTitle(), QStringLiteral("参数下载")); });
  Click(*page, 1601);
  EXPECT_EQ(drive.Register(0x010C), 31);
  EXPECT_EQ(Texts().back(), QStringLiteral("参数还原成功!"));
  // Closing the page gives the project its settings back.
  page.reset();
  EXPECT_EQ(g_BaudRate.load(), 19200u);
}

TEST_F(StickUiTest, ClosingTheTransferDialogKeepsTheRows) {
  DriveAt(1, 100);
  CUDCFormView page(Services(), &frame_);
  script_.OnNextDialog([](QDialog& d) { return d.result(); });  // closed without Start
  // No transfer was started, so the blank numbered rows stay as they were and Lines() stays empty.
  Click(page, 1600);
  EXPECT_EQ(List(page)->GetItemCount(), 100);
  EXPECT_TRUE(List(page)->GetItemText(0, 1).isEmpty());
  EXPECT_TRUE(Lines().empty());
}

// The transfer dialog is modeless and stands over the window: the page's
// command returns with it open and the page disabled, the stick's port
// held. A page that closes meanwhile, before a transfer or while the server
// holds its backup request, ends the transfer (its dialog waits for the
// request), lets the port go and gives the project its settings back;
// nothing of the gone page is touched.
TEST_F(StickUiTest, ThePageClosesWhileItsTransferDialogIsOpen) {
  DriveAt(1, 100);
  g_BaudRate = 19200;
  // The try is made on another thread because the stick port's mutex is recursive: the thread that
  // holds it would be let in again, and a held port would look free.
  const auto othersCanLock = [this] {
    bool locked = false;
    std::thread t([&] {
      locked = link_->Mutex().try_lock();
      if (locked) link_->Mutex().unlock();
    });
    // `locked` is read only after the join, so the two threads never use it at the same time.
    t.join();
    return locked;
  };
  for (bool started : {false, true}) {
    SCOPED_TRACE(started ? "while the backup request is held" : "before a transfer");
    auto page = std::make_unique<CUDCFormView>(Services(), &frame_);
    page->show();
    // Leaving the dialog open makes the click below return at once, and the test then drives the
    // open dialog itself.
    script_.OnNextDialog([](QDialog&) { return dlg::kLeaveOpen; });
    Click(*page, 1600);
    // The QPointer turns null when the dialog is deleted, which the check after the page's end
    // relies on.
    QPointer<CDlgDownLoad> transfer = frame_.findChild<CDlgDownLoad*>();
    ASSERT_TRUE(transfer && transfer->isVisible());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(controls::DriveBusy()) << "the project commands are greyed while it is open";
    EXPECT_TRUE(page->model().transferring());
    EXPECT_FALSE(othersCanLock()) << "the stick's port is held for the transfer";
    if (started) {
      cloudsim::Fault hold;
      hold.kind = cloudsim::FaultKind::Slow;
      // Twice kLongMs, so the request does not come free by itself while the test waits for it to
      // arrive.
      hold.ms = 120000;
      hold.path = "orvan/backupConf";
      // Only the first matching request is held.
      hold.count = 1;
      server_->AddFault(hold);
      // Cleared before Start, so a line seen afterwards belongs to this transfer.
      ClearLines();
      Click(*transfer, 1005);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !Lines().empty(); }, kLongMs)) << "the backup request, held";
    }
    // The page's end abandons the backup's read at once: it does not wait
    // for the request the server holds.
    page.reset();
    // Released only after the page has gone; earlier, the request could be answered and the close
    // would no longer be shown to abandon it.
    if (started) server_->ReleaseHeld();
    EXPECT_TRUE(transfer.isNull()) << "the transfer dialog went with the page";
    EXPECT_FALSE(controls::DriveBusy());
    EXPECT_TRUE(othersCanLock());
    EXPECT_EQ(g_BaudRate.load(), 19200u);
    // Delivers what is still queued, so that a late call into the gone page would show up inside
    // this test.
    QApplication::processEvents();
  }
}

TEST_F(StickUiTest, PageFilesThroughTheChoosers) {
  CUDCFormView page(Services(), &frame_);
  const QString folder = QString::fromStdString(dir_.path());
  ASSERT_TRUE(
      profile_->WriteProfileString(QStringLiteral("Vek_DefaultPath"), QStringLiteral("UDC_ProjectPath"), folder));
  const QString par = folder + QStringLiteral("/QX71拷贝U盘参数表1.par");
  script_.AnswerFile(par);
  Click(page, 1603);
  EXPECT_EQ(script_.fileCaptions(), QStringList{QStringLiteral("参数表保存")});
  EXPECT_EQ(script_.fileFilters(), QStringList{QStringLiteral("参数文件 (*.par);;参数文件 (*.xls)")});
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("导出成功！")});
  EXPECT_EQ(QFileInfo(par).size(), 818);
  // Import a file of two rows.
  ASSERT_TRUE(stick::SaveStickParFile(
                  folder + QStringLiteral("/two.par"),
                  {{QStringLiteral("F105"), QStringLiteral("5")}, {QStringLiteral("F106"), QStringLiteral("6")}}, {})
                  .ok());
  script_.AnswerFile(folder + QStringLiteral("/two.par"));
  Click(page, 1602);
  EXPECT_EQ(script_.fileCaptions().back(), QStringLiteral("打开文件"));
  // The import replaces the 100 rows instead of adding to them and numbers its own from 1, so the
  // second row shows 2.
  ASSERT_EQ(List(page)->GetItemCount(), 2);
  EXPECT_EQ(List(page)->GetItemText(1, 0), QStringLiteral("2"));
  EXPECT_EQ(List(page)->GetItemText(1, 2), QStringLiteral("6"));
  // Cancel changes nothing.
  script_.AnswerFile(QString());
  Click(page, 1602);
  EXPECT_EQ(List(page)->GetItemCount(), 2);
}

TEST_F(StickUiTest, DialogShowsItsFourCommandsAfterANormalSetUp) {
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    UseProject(100, 1, lang);
    CUDCopyDlg d(Services(), &frame_);
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.setUp());
    for (int id : {1593, 1594, 1595, 1596}) EXPECT_TRUE(Find<QWidget>(d, id)->isVisible()) << id;
    for (int id : {1591, 1592, 1598, 1599, 1600, 1601, 1602, 1603}) EXPECT_TRUE(Find<QWidget>(d, id)->isHidden()) << id;
    EXPECT_EQ(d.windowTitle(), lang ? QStringLiteral("Copy stick operations") : QStringLiteral("拷贝U盘操作"));
    EXPECT_EQ(Find<QWidget>(d, 1594)->toolTip(), lang ? QStringLiteral("Download") : QStringLiteral("下载"));
    EXPECT_EQ(List(d)->GetItemCount(), 100);
    // A normal set-up shows no message at all.
    EXPECT_EQ(Shown(), 0u);
    ExpectWholeCaptions(d, QStringLiteral("copystick_dialog_%1.png").arg(lang ? "en" : "zh"));
  }
}

TEST_F(StickUiTest, DialogAfterAFailedTableReadKeepsEveryTemplateButton) {
  UseProject(200, 1);
  // Names a database in the temporary folder that was never built, so reading the table fails. It
  // is declared before the dialog, which borrows it, and so outlives it.
  CDbInterface empty(QString::fromStdString(dir_.file("none.db")), QStringLiteral("x"));
  stickui::StickServices s = Services();
  s.db = &empty;
  CUDCopyDlg d(s, &frame_);
  d.show();
  EXPECT_FALSE(d.setUp());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("读取功能码信息失败!")});
  // A normal set-up hides 1592 and 1598 to 1603; after the failed one they are still visible. 1591
  // is hidden in both cases.
  for (int id : {1592, 1593, 1594, 1595, 1596, 1598, 1599, 1600, 1601, 1602, 1603})
    EXPECT_TRUE(Find<QWidget>(d, id)->isVisible()) << id;
  EXPECT_TRUE(Find<QWidget>(d, 1591)->isHidden());
  // 1598 opens the cloud backup list.
  script_.OnNextDialog([](QDialog& list) {
    EXPECT_EQ(list.objectName(), QStringLiteral("CUDCopy2Dlg"));
    return 0;
  });
  Click(d, 1598);
  EXPECT_EQ(script_.ran(), QStringList{QStringLiteral("CUDCopy2Dlg")});
  // 1599 sends the disable command.
  ClearMessages();
  Click(d, 1599);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("拷贝U盘关闭命令已发送！")});
}

TEST_F(StickUiTest, DialogBackupAndRestoreWithSignedServoValues) {
  UseProject(0, 2, 1);
  drivesim::Drive& drive = DriveAt(2, 0);
  // Register 0x0071 is 113 in decimal. As a signed 16-bit value 0xFFFF is 65535 - 65536 = -1,
  // which the list must show.
  drive.SetRegister(0x0071, 0xFFFF);  // Po113, signed
  CUDCopyDlg d(Services(), &frame_);
  d.show();
  StartNextTransfer([&](QDialog& t) {
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Parameter Backup"));
    EXPECT_FALSE(d.isEnabled());
  });
  Click(d, 1593);
  ListCtrlEx::CListCtrlEx* list = List(d);
  const int po113 = RowOf(list, QStringLiteral("Po113"));
  ASSERT_GE(po113, 0);
  EXPECT_EQ(list->GetItemText(po113, 2), QStringLiteral("-1"));
  // The list edits servo rows with the stick's table: a read-only parameter is refused.
  int readOnly = -1;
  // Stops at the first row whose record has a read-only mode; rows without a servo record are
  // passed over.
  for (int r = 0; r < list->GetItemCount() && readOnly < 0; ++r) {
    const auto rec = d.model().ServoRecord(list->GetItemText(r, 1));
    if (rec && stick::IsReadOnlyMode(rec->mode)) readOnly = r;
  }
  ASSERT_GE(readOnly, 0);
  // Drops the messages of the backup, so that the refusal must be the only one left.
  ClearMessages();
  list->EnsureVisible(readOnly);
  QApplication::processEvents();
  wtest::DoubleClick(list->viewport(), list->CellRectOf(readOnly, 2).center());
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Not allowed to modify read-only parameters!")});
  EditValue(list, po113, QStringLiteral("-2"));
  StartNextTransfer([](QDialog& t) { EXPECT_EQ(t.windowTitle(), QStringLiteral("Parameter Restore")); });
  Click(d, 1594);
  // -2 is written as 65536 - 2 = 65534, which is 0xFFFE.
  EXPECT_EQ(drive.Register(0x0071), 0xFFFE);
  // The whole servo backup and restore went without opening the stick's port.
  EXPECT_EQ(port_->opens, 0);
}

TEST_F(StickUiTest, CloudBackupListDialog) {
  cloud::CloudEnvironment env;
  env.connectTimeoutMs = 30000;
  env.totalTimeoutMs = 60000;
  cloud::SetEnvironment(env);
  // Puts the test's server and user into the globals; the shared transport is dropped first, so
  // none from earlier use is kept.
  auto logIn = [this] {
    cloud::ResetSharedTransport();
    g_CloudServerUrl.set(QString::fromStdString(server_->url()));
    g_LoggedIn = 1;
    g_UserName.set(QStringLiteral("13800138000"));
  };
  drivesim::Drive& drive = DriveAt(1, 100);
  cloudsim::ParamImage image;
  image.header[0] = 1;
  image.header[1] = 2500;
  // One register and its value: the restore below must write 66 to F112's register.
  image.pairs.push_back({0x010C, 66});
  ASSERT_TRUE(server_->store().AddBackup("13800138000", "QX71 第一份", cloudsim::FormatParamImage(image)));
  for (uint8_t lang : {uint8_t{0}, uint8_t{1}}) {
    UseProject(100, 1, lang);
    logIn();
    CUDCopy2Dlg d(&frame_);
    d.show();
    auto* list = Find<CReportCtrl>(d, 2520);
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetItemText(0, 1), QStringLiteral("QX71 第一份"));
    EXPECT_EQ(Shown(), 0u);
    ExpectWholeCaptions(d, QStringLiteral("copystick_cloud_backups_%1.png").arg(lang ? "en" : "zh"));
  }
  // The loop ended with language 1 and its login still stands, so this dialog's messages are in
  // English.
  CUDCopy2Dlg d(&frame_);
  d.show();
  auto* list = Find<CReportCtrl>(d, 2520);
  ClearMessages();
  Click(d, 2518);  // nothing selected
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Please select the device first!")});
  // Selects the only backup, which is what the same button lacked a moment ago.
  wtest::Press(list->viewport(), list->RowRect(0).center());
  ClearMessages();
  Click(d, 2518);
  EXPECT_EQ(Texts(), QStringList{QStringLiteral("Data restore successfully!")});
  EXPECT_EQ(drive.Register(0x010C), 66);
  Click(d, 2517);
  EXPECT_EQ(Texts().back(), QStringLiteral("Backup file information read successfully!"));
  // Environment, login and user name are global, so they are put back for the tests that follow.
  cloud::ResetSharedTransport();
  cloud::SetEnvironment(cloud::CloudEnvironment{});
  g_LoggedIn = 0;
  g_UserName.set(QString());
}

TEST_F(StickUiTest, TheShellReachesThePageAndTheDialog) {
  // One call registers both ways in: the form by its name and the hook of the backup and restore
  // command.
  stickui::RegisterCopyStick(db_.get());
  EXPECT_TRUE(pageview::HasForm(QStringLiteral("CUDCFormView")));
  std::unique_ptr<QWidget> form(pageview::CreateForm(QStringLiteral("CUDCFormView"), &frame_));
  ASSERT_NE(qobject_cast<CUDCFormView*>(form.get()), nullptr);
  // The form has both a parent and this owner; deleting it here also takes it off frame_, so it is
  // not deleted twice.
  form.reset();
  script_.OnNextDialog([](QDialog& d) {
    EXPECT_NE(d.findChild<QWidget*>(QStringLiteral("1878")), nullptr);
    return 0;
  });
  EXPECT_TRUE(shell::RunCommandHook(shell::cmd::kBackupRestore, &frame_));
  EXPECT_EQ(script_.ran(), QStringList{QStringLiteral("CUDCopyDlg")});
  // The hook was registered with this fixture's database, which ends with the test, so it must not
  // stay behind.
  shell::SetCommandHook(shell::cmd::kBackupRestore, nullptr);
}

}  // namespace
