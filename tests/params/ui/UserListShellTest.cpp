// The user-defined list page in the real main window: its tree node opens
// the page (not the empty form), the inverter list's add command opens it
// through the tree and appends the checked rows, and its download and
// upload run off the UI thread against the fake drive, row by row.
#include "app/pageview/ui/PageOpener.h"
#include "app/ui/App.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PageFrames.h"
#include "app/ui/ProjTreeView.h"
#include "comm/CommSettings.h"
#include "comm/RegisterLink.h"
#include "controls/CReportCtrl.h"
#include "controls/base/FormKit.h"
#include "core/AppGlobals.h"
#include "core/DriveSequence.h"
#include "core/DeviceModels.h"
#include "core/ParamImage.h"
#include "core/RuntimeFlags.h"
#include "params/inverter/model/InverterListPage.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/inverter/ui/CIParaUDFormView.h"
#include "platform/MessageService.h"
#include "project/ProjectStore.h"
#include "support/FakeDriveLink.h"
#include "support/FormDriver.h"
#include "support/MainWindowTest.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <mutex>
#include <tuple>

#include <gtest/gtest.h>
#include "support/Utf8.h"

namespace {

using comm::requests::Describe;
using comm::requests::Read;
using comm::requests::Write;
using Request = comm::FakeDriveLink::Request;

// What a request asked: kind, address, count or value.
std::vector<std::tuple<int, int, int>> Asked(const std::vector<Request>& rs) {
  // Each request becomes a plain tuple, so a list built with Read and Write can be compared with
  // the drive's log by operator==. Vectors compare element by element, so the order and the number
  // of the requests are checked too.
  std::vector<std::tuple<int, int, int>> out;
  for (const Request& r : rs) out.emplace_back(static_cast<int>(r.kind), r.address, r.countOrValue);
  return out;
}

// A test calls Start, then NewInverterProject, and ends with Finish. All three work on the app,
// frame and recorder that the base class holds, so a failed Start has to end the test before the
// others run.
class UserListShell : public testsupport::MainWindowTest {
 protected:
  // The base class gets a callback that registers the parameter pages.
  bool Start(int language) {
    return MainWindowTest::Start(language, [](CDbInterface* db, const QString&) { paramsui::RegisterParamPages(db); });
  }
  // Old documents are closed before the page-open flags are cleared, and the tree is built last,
  // when the product line, model codes, software versions and device name are already in place.
  void NewInverterProject() {
    frame().CloseAllDocuments();
    runtime::ClearPageOpenFlags();
    g_ProductLine.store(1);
    g_DeviceModelCode.store(100);
    g_ConnectedModelCode.store(100);
    g_DriveSoftwareVersion.store(533);
    g_DriveSoftwareSubVersion.store(6000);
    g_DeviceName = QStringLiteral("dev");
    frame().BuildProjectTree();
  }
  // The default answer is set to No before the window closes, so a question asked on the way out
  // is answered by the recorder and doesn't wait for a user. After the reset the program is gone,
  // and only globals can still be looked at.
  void Finish() {
    frame().CloseAllDocuments();
    rec.SetDefaultAnswer(msg::kIdNo);
    frame().close();
    app.reset();
  }
};

TEST_F(UserListShell, CheckedRowsGoToTheUserListWhichDownloadsAndUploads) {
  comm::FakeDriveLink drive;
  // The whole program starts and ends once per language, while the one fake drive lives through
  // both rounds. This is why its request log is cleared before each transfer.
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Start(language));
    // The program installed its own link at start; the fake drive goes over it.
    auto use = std::make_unique<comm::ScopedRegisterLink>(drive);
    frame().resize(1400, 900);
    frame().show();
    NewInverterProject();
    g_DriveConnected = 1;

    // The tree's node opens the page itself.
    frame().tree()->OpenItemPage(ItemOfKind(20));
    ui::CChildFrame* udFrame = frame().ActivePage();
    ASSERT_NE(udFrame, nullptr);
    auto* ud = qobject_cast<paramsui::CIParaUDFormView*>(udFrame->activeForm());
    ASSERT_NE(ud, nullptr);
    // The page can also be found through a global accessor, which must give this form while it is
    // open and null after Finish.
    EXPECT_EQ(paramsui::UserDefinedListPage(), ud);
    EXPECT_EQ(g_PageOpenParaUD.load(), 1);
    // A newly opened page already has 20 rows, numbered from 0, so rows added later start at index
    // 20.
    EXPECT_EQ(ud->list()->GetItemCount(), 20);
    EXPECT_EQ(ud->list()->GetItemText(0, 0), "0");
    EXPECT_EQ(ud->list()->GetColumnCount(), 4);
    for (int id : {1229, 1230, 1231, 1232, 1233, 1234}) EXPECT_NE(kit::FindControl(ud, id), nullptr) << id;
    // The caller owns the menu that MakeContextMenu returns. The actions carry their command
    // numbers as object names, so the comparison covers both the set of commands and their order.
    std::unique_ptr<QMenu> menu(ud->MakeContextMenu());
    QStringList commands;
    for (QAction* a : menu->actions()) commands << a->objectName();
    EXPECT_EQ(commands, (QStringList{"32976", "33031", "32979", "32980"}));
    menu.reset();

    // Two rows checked in the inverter list and handed over.
    frame().tree()->OpenItemPage(ItemOfKind(19));
    auto* list = qobject_cast<paramsui::CIParaFormView*>(frame().ActivePage()->activeForm());
    ASSERT_NE(list, nullptr);
    params::list::ParamList& l = list->page().list();
    // Rows are found by parameter code because a row index depends on the table loaded. A negative
    // result means the code is absent, hence the two assertions before the indices are used.
    const int f111 = l.RowOfCode(QStringLiteral("F111"));
    const int f113 = l.RowOfCode(QStringLiteral("F113"));
    ASSERT_GE(f111, 0);
    ASSERT_GE(f113, 0);
    l.SetChecked(f111, true);
    l.SetChecked(f113, true);
    list->OnGroupCommand(params::inverter::kAddToUserDefinedCommand);
    QApplication::processEvents();
    EXPECT_EQ(frame().ActivePage(), udFrame) << "the page came to the front";
    // The 20 initial rows plus the two checked ones give 22. They are appended in list order, F111
    // at index 20 and F113 at 21.
    ASSERT_EQ(ud->list()->GetItemCount(), 22);
    EXPECT_EQ(ud->list()->GetItemText(20, 1), "F111");
    EXPECT_EQ(ud->list()->GetItemText(21, 1), "F113");
    EXPECT_EQ(ud->list()->GetItemText(21, 0), "21");
    // The value sits in column 2 of the user list but in column 3 of the inverter list.
    EXPECT_EQ(ud->list()->GetItemText(20, 2), l.Cell(f111, 3));
    EXPECT_TRUE(ud->list()->GetRowStates(21) & RS_CHECKED);

    // Download and upload of both rows through the worker.
    ud->page().SetCell(20, 2, QStringLiteral("45.5"));
    ud->page().SetCell(21, 2, QStringLiteral("12.34"));
    ud->ShowRows();
    drive.ClearRequests();
    rec.Clear();
    g_DriveConnected = 1;
    ud->OnDownload();
    // OnDownload returns while the worker is still busy, so the disabled state can only be checked
    // here, before WaitForTransfer.
    EXPECT_FALSE(ud->isEnabled()) << "disabled while its transfer runs";
    ud->WaitForTransfer();
    EXPECT_TRUE(ud->isEnabled());
    // The expected writes show both conversions. F111 becomes address 0x010B, as 11 is 0x0B, and
    // F113 becomes 0x010D. With two decimals 45.5 is sent as 4550 and 12.34 as 1234.
    EXPECT_EQ(Asked(drive.Requests()), Asked({Write(0x010B, 4550), Write(0x010D, 1234)}))
        << Describe(drive.Requests());
    EXPECT_EQ(rec.texts(), QStringList{language == 0 ? U("参数下载完成!") : U("Parameters download completed!")});
    EXPECT_EQ(ud->page().Row(21).colour, 0xA5F92Du);

    drive.ClearRequests();
    rec.Clear();
    // Register 0x010D now differs from the 1234 just downloaded, so 7.77 in column 3 can only come
    // from the upload. Register 0x010B still holds the downloaded 4550 and reads back as 45.50.
    drive.SetRegister(0x010D, 777);
    ud->OnUpload();
    ud->WaitForTransfer();
    EXPECT_EQ(Asked(drive.Requests()), Asked({Read(0x010B), Read(0x010D)})) << Describe(drive.Requests());
    EXPECT_EQ(ud->list()->GetItemText(20, 3), "45.50");
    EXPECT_EQ(ud->list()->GetItemText(21, 3), "7.77");
    EXPECT_EQ(rec.texts(), QStringList{language == 0 ? U("参数上载成功！") : U("Upload successfully!")});

    const QString out = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/../screenshots");
    QDir().mkpath(out);
    // The events are processed after the resize so that the layout has settled before the picture
    // is taken.
    udFrame->resize(900, 600);
    QApplication::processEvents();
    EXPECT_TRUE(ud->grab().save(out + (language == 0 ? QStringLiteral("/velmora-page-CIParaUDFormView-100-zh.png")
                                                     : QStringLiteral("/velmora-page-CIParaUDFormView-100-en.png"))));
    // The fake link is taken off before the program ends, the reverse of the order in which the
    // two were set up.
    use.reset();
    Finish();
    EXPECT_EQ(g_PageOpenParaUD.load(), 0);
    EXPECT_EQ(paramsui::UserDefinedListPage(), nullptr);
  }
}

// A copy stick's sheet of another model switches the project: the list page
// that asked closes, the tree is built for the new model and its list opens,
// the drive counts as disconnected; the values then go to the new list.
TEST_F(UserListShell, AModelSwitchOpensTheNewModelsList) {
  ASSERT_TRUE(Start(0));
  frame().resize(1400, 900);
  frame().show();
  NewInverterProject();
  g_DriveConnected = 1;
  frame().tree()->OpenItemPage(ItemOfKind(19));
  // A QPointer turns null when its object is destroyed, which lets the test see later that the old
  // page was really deleted.
  QPointer<ui::CChildFrame> old = frame().ActivePage();
  ASSERT_TRUE(old);
  rec.Clear();
  auto* next = qobject_cast<paramsui::CIParaFormView*>(pageview::SwitchProjectModel(104));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(g_DeviceModelCode.load(), 104);
  EXPECT_EQ(next->page().model(), 104);
  EXPECT_EQ(g_DriveConnected.load(), 0);
  EXPECT_EQ(rec.texts(), QStringList{U("工程类型已成功切换为RM44！")});
  CProjTreeNode* node = ui::CProjTreeView::NodeOf(ItemOfKind(19));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_pDoc.data(), frame().ActivePage()) << "the new tree's node holds the new page";
  QApplication::processEvents();
  // Deferred deletions normally wait until control returns to the event loop, which doesn't happen
  // inside a test body, so they are sent explicitly here.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull()) << "the page that asked is gone";
  EXPECT_EQ(frame().Pages().size(), 1);
  const int fa34 = next->page().list().RowOfCode(QStringLiteral("FA34"));
  ASSERT_GE(fa34, 0) << "model 104's table";
  next->page().ApplyStickEntries({{QStringLiteral("F111"), QStringLiteral("12.34")}});
  EXPECT_EQ(next->page().list().Cell(next->page().list().RowOfCode(QStringLiteral("F111")), 3), "12.34");
  Finish();
}

// The list page's Save, Compare and non-default buttons are never shown;
// a click on the non-default one lists the parameters off their defaults.
TEST(ParamListHiddenButtons, TheNonDefaultButtonListsTheChangedParameters) {
  msg::MessageRecorder rec;
  runtime::ResetRuntimeState();
  g_LanguageType = 0;
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  std::vector<IPARA> records;
  // Each row gives code, decimals and default. The words 5000, 60 and 5000 below read as 50.00,
  // 0.60 and 50.00, so only F112 is off its default of 0.50.
  const char* rows[][3] = {{"F111", "2", "50.00"}, {"F112", "2", "0.50"}, {"F113", "2", "50.00"}};
  for (const auto& r : rows) {
    IPARA p;
    p.code = QString::fromLatin1(r[0]);
    p.decimals = QString::fromLatin1(r[1]);
    p.def = QString::fromLatin1(r[2]);
    p.group = QStringLiteral("1");
    p.mode = U("随时修改");
    p.name = QStringLiteral("n");
    p.slot = static_cast<int>(records.size());
    records.push_back(p);
  }
  {
    // The mutex is held from capture to commit, so no other holder can change the image in between
    // and have its change overwritten. It is released before the view is created.
    std::lock_guard lock(ParamImageMutex());
    paramimage::ParamImage img = paramimage::CaptureParamImage();
    const uint16_t words[] = {5000, 60, 5000};
    for (int s = 0; s < 3; ++s) {
      // Index s is also the slot given to the record above, which is what ties a record to its
      // word in the image.
      img.codes[static_cast<std::size_t>(s)] = records[static_cast<std::size_t>(s)].code;
      img.SetValue(s, words[s]);
    }
    img.count = 3;
    paramimage::CommitParamImage(img);
  }
  comm::FakeDriveLink drive;
  paramsui::CIParaFormView view(nullptr, &drive);
  view.Open(records);
  ASSERT_EQ(view.page().list().RowCount(), 3);
  for (int id : {1196, 1928, 1931}) {
    auto* b = qobject_cast<QPushButton*>(kit::FindControl(&view, id));
    ASSERT_NE(b, nullptr) << id;
    EXPECT_TRUE(b->isHidden()) << id;
  }
  // QAbstractButton::click works on a hidden button as long as it is enabled. The filter uses the
  // image alone, so the drive sees no request.
  qobject_cast<QPushButton*>(kit::FindControl(&view, 1931))->click();
  ASSERT_EQ(view.page().list().RowCount(), 1);
  EXPECT_EQ(view.page().list().Code(0), "F112");
  EXPECT_EQ(view.page().list().Cell(0, 3), "0.60");
  EXPECT_TRUE(drive.Requests().empty());
  EXPECT_EQ(rec.count(), 0u);
}

// While a sequence of exchanges with the drive runs elsewhere (a setting
// page's transfer, Device Connect), the lists' transfer buttons are
// disabled, and enabled again when it has ended.
TEST(ParamListTransfers, DisabledWhileAnotherSequenceRuns) {
  runtime::ResetRuntimeState();
  g_LanguageType = 1;
  g_ProductLine = 1;
  g_DeviceModelCode = 100;
  comm::FakeDriveLink drive;
  paramsui::CIParaFormView list(nullptr, &drive);
  paramsui::CIParaUDFormView user(nullptr, &drive);
  const struct {
    QWidget* view;
    std::vector<int> ids;
  } views[] = {{&list, {1930, 1929, 2314, 2313}}, {&user, {1234, 1233}}};
  // An ASSERT inside the lambda leaves only the lambda, not the test. The text in when tells which
  // of the three calls failed.
  const auto expect = [&](bool enabled, const char* when) {
    for (const auto& v : views)
      for (int id : v.ids) {
        auto* b = qobject_cast<QAbstractButton*>(kit::FindControl(v.view, id));
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ(b->isEnabled(), enabled) << id << " " << when;
      }
  };
  expect(true, "with nothing running");
  {
    // The acquired sequence is held by this object, and leaving the block ends it. The last check
    // depends on that scope.
    drive::Sequence other = drive::DriveSequence::Instance().TryAcquire("page upload");
    ASSERT_TRUE(other);
    expect(false, "while another sequence runs");
  }
  expect(true, "after it ended");
  EXPECT_TRUE(drive.Requests().empty());
}

}  // namespace
