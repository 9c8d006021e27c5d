// The PLC data monitor page on the offscreen platform in both languages: the
// list's captions and rows from the page key and the point list, the check
// and delete commands, refusals through the message recorder, the period
// edit's check on leaving it, and a scan started and stopped from its button
// showing the read values in green.
#include "monitor/ui/MonitorUiSupport.h"

#include "app/pageview/ui/FormRegistry.h"
#include "controls/CReportCtrl.h"
#include "controls/base/CButtonST.h"
#include "core/DriveSequence.h"
#include "monitor/ui/MonitorArt.h"
#include "monitor/plcdm/ui/PlcDMForm.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"
#include "support/ManualScanClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>

namespace {

using monitorui::CPlcDMFormView;
using F = _Struct_PLCARRAY;

// Runs the PLC monitor page against a list of three points kept in memory, with a reader function
// in the place of a PLC. The fixture fills the global point list and flags, a test picks the
// language and then builds its form, and controls are worked by their numeric ids. Results are
// read back from the list control, the message recorder and the globals. The point list is shared
// state, so the tests hold PlcItemsMutex whenever they touch it themselves. A form is local to its
// test and is gone before TearDown empties the list.
F Point(const char* name, const char* type, const char* area, const char* address, const char* value) {
  F p;
  p[F::kName] = U(name);
  p[F::kDataType] = U(type);
  p[F::kArea] = U(area);
  p[F::kAddress] = U(address);
  p[F::kAccess] = U("读写");
  p[F::kUnit] = U("N/A");
  p[F::kMinimum] = U("-100");
  p[F::kMaximum] = U("100");
  p[F::kCurrentValue] = U(value);
  return p;
}

class PlcDMFormTest : public ::testing::Test {
 protected:
  // Starts from the refusing state: not connected, not logged in, project unmodified. Tests that
  // need a scan or a transfer raise the flags themselves.
  void SetUp() override {
    runtime::ClearMonitors();
    g_ProjectModified = 0;
    g_DriveConnected = 0;
    g_LoggedIn = 0;
    g_SavedPageTexts[monitor::kPlcScanPeriodText] = U("5");
    std::lock_guard lock(PlcItemsMutex());
    // The order matters, as tests address points by index: 0 is "a" with value 1, 2 is "c" at V3
    // with value 7.
    g_PlcItems = {Point("a", "16位有符号整数", "V", "1", "1"), Point("b", "BOOL", "M", "2", "0"),
                  Point("c", "16位有符号整数", "V", "3", "7")};
  }
  // These globals outlive the fixture, so whatever a test raised or loaded is taken back here for
  // the next one.
  void TearDown() override {
    runtime::ClearMonitors();
    g_DriveConnected = 0;
    g_LoggedIn = 0;
    langtext::AppLanguageList().Clear();
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems.clear();
  }
  // Call this before Form: the tests expect a new form to carry the captions of the language set
  // here.
  void Language(uint8_t lang) {
    g_LanguageType = lang;
    monitoruitest::LoadLanguageRows('S', lang);
  }
  // Without a reader of its own a test gets one that returns a default-built result, so no link is
  // needed. The caller owns the form.
  std::unique_ptr<CPlcDMFormView> Form(monitor::PlcPointReader reader = {}) {
    if (!reader) reader = [](int) { return comm::OpResult{}; };
    auto form = std::make_unique<CPlcDMFormView>(301, nullptr, std::move(reader), clock_);
    form->resize(1000, 500);
    form->show();
    return form;
  }

  // No test here advances this clock, so the scan test relies on reads that come without time
  // being moved.
  testsupport::ManualScanClock clock_;
  msg::MessageRecorder messages_;
};

// A new form is built for each language. Row index 2 shows the number 3, counted from one, and its
// address cell joins area "V" and address "3" to "V3".
TEST_F(PlcDMFormTest, ListShowsTheCaptionsAndThePointsInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language(lang);
    auto form = Form();
    CReportCtrl* list = form::Find<CReportCtrl>(*form, 2580);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Rows().ColumnCount(), 10);
    EXPECT_EQ(list->Rows().Column(1).heading, lang == 0 ? U("监控量名称") : U("Name"));
    EXPECT_EQ(list->Rows().Column(9).heading, lang == 0 ? U("备注") : U("Remark"));
    EXPECT_EQ(form::Text(*form, 1114), lang == 0 ? U("扫描周期") : U("Scan period"));
    EXPECT_EQ(form::Find(*form, 2581)->toolTip(), lang == 0 ? U("全选") : U("Check all"));
    EXPECT_EQ(form::Text(*form, 2592), "5");
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), "3");
    EXPECT_EQ(list->GetItemText(2, 1), "c");
    EXPECT_EQ(list->GetItemText(2, 2), "7");
    EXPECT_EQ(list->GetItemText(2, 4), "V3");
    EXPECT_EQ(form::Text(*form, 2591), lang == 0 ? U("开始") : U("Start"));
  }
}

TEST_F(PlcDMFormTest, CheckAllAndDeleteEmptyTheList) {
  Language(1);
  auto form = Form();
  CReportCtrl* list = form->list();
  form::Click(*form, 2581);
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(list->GetCheck(r));
  // The answer is laid ready before the click, because the question is asked and answered within
  // it.
  messages_.Answer(msg::kIdYes);
  form::Click(*form, 2589);
  EXPECT_EQ(messages_.last().text, U("Delete selected line or not?"));
  EXPECT_EQ(list->GetItemCount(), 0);
  std::lock_guard lock(PlcItemsMutex());
  EXPECT_TRUE(g_PlcItems.empty());
}

TEST_F(PlcDMFormTest, RefusalsSpeakTheLanguage) {
  for (uint8_t lang : {0, 1}) {
    Language(lang);
    auto form = Form();
    messages_.Clear();
    form::Click(*form, 2583);  // read, not connected
    form::Click(*form, 2591);  // start, not connected
    form::Click(*form, 2099);  // upload, not logged in
    form::Click(*form, 2598);  // download, not logged in
    // With both flags raised the write gets as far as the selection, so its refusal is about the
    // data and not the connection.
    g_DriveConnected = 1;
    g_LoggedIn = 1;
    form::Click(*form, 2584);  // write, nothing checked
    // Lowered again because SetUp does not run between the two languages, and the next pass needs
    // the first four refusals once more.
    g_DriveConnected = 0;
    g_LoggedIn = 0;
    const QStringList want =
        lang == 0 ? QStringList{U("请连接PLC！"), U("请连接PLC！"), U("请先登录！"), U("请先登录！"), U("请选中数据！")}
                  : QStringList{U("Please Connect With PLC!"), U("Please Connect With PLC!"), U("Please log in first!"),
                                U("Please log in first!"), U("Please select the data!")};
    EXPECT_EQ(form::Find(*form, 2099)->toolTip(), lang == 0 ? U("上传配置数据到云端") : U("Upload to Cloud"));
    // Compares the whole list, so the order of the clicks counts and an extra message fails too.
    EXPECT_EQ(messages_.texts(), want);
  }
}

TEST_F(PlcDMFormTest, LeavingThePeriodEditChecksItsRange) {
  Language(0);
  auto form = Form();
  auto* edit = form::Find<QLineEdit>(*form, 2592);
  ASSERT_TRUE(edit);
  edit->setFocus();
  // One above the upper limit of 7200: the entry is refused and the edit returns to the saved "5".
  form::SetText(*form, 2592, U("7201"));
  form->OnPeriodLeft();
  EXPECT_EQ(messages_.last().text, U("扫描周期的输入值超限，请输入0～7200的数据！"));
  EXPECT_EQ(edit->text(), "5");
  // A fraction within the range is kept as typed, not rounded; it goes into the saved page texts
  // and marks the project modified.
  form::SetText(*form, 2592, U("10.6"));
  form->OnPeriodLeft();
  EXPECT_EQ(edit->text(), "10.6");
  EXPECT_EQ(g_SavedPageTexts[monitor::kPlcScanPeriodText], "10.6");
  EXPECT_EQ(g_ProjectModified.load(), 1);
}

TEST_F(PlcDMFormTest, TheScanButtonStartsAndStopsAndReadValuesTurnGreen) {
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(int(lang));
    Language(lang);
    g_DriveConnected = 1;
    g_LoggedIn = 1;
    // Point 0 answers 42 where the list holds 1, so its cell changes. The others answer 7, which
    // point 2 already has.
    auto form = Form([](int index) {
      comm::OpResult r;
      r.code = 0;
      r.reply = {1, 3, 2, 0, static_cast<uint8_t>(index == 0 ? 42 : 7)};
      r.payloadLen = r.reply.size();
      return r;
    });
    CReportCtrl* list = form->list();
    form::Click(*form, 2581);
    form::Click(*form, 2591);
    // The value arrives after the click returns, so events are served until the cell shows it; the
    // colour is checked only then.
    ASSERT_TRUE(ServeUntil([&] { return list->GetItemText(0, 2) == "42"; }));
    EXPECT_EQ(list->model().CellBackColor(0, 2), 0xA5F92Du);  // changed: green
    EXPECT_EQ(form::Text(*form, 2591), lang == 0 ? U("停止") : U("Stop"));
    EXPECT_TRUE(runtime::MonitorRunning(runtime::MonitorOwner::PlcMonitor));
    messages_.Clear();
    form::Click(*form, 2589);  // delete while scanning
    EXPECT_EQ(messages_.last().text, lang == 0 ? U("请先停止监控扫描！") : U("Please stop monitoring!"));
    form::Click(*form, 2591);
    EXPECT_EQ(form::Text(*form, 2591), lang == 0 ? U("开始") : U("Start"));
    EXPECT_FALSE(runtime::MonitorRunning(runtime::MonitorOwner::PlcMonitor));
    // Point 0 goes back to 1 so that the English pass again sees a change from 1 to 42.
    std::lock_guard lock(PlcItemsMutex());
    g_PlcItems[0][F::kCurrentValue] = U("1");
  }
}

// Every command button carries a picture of its own beside its caption; the
// scan button swaps Start's picture for Stop's while it scans.
TEST_F(PlcDMFormTest, CommandButtonsCarryTheirPicturesAndTheScanButtonSwapsItsOwn) {
  Language(1);
  g_DriveConnected = 1;
  g_LoggedIn = 1;
  auto form = Form([](int) {
    comm::OpResult r;
    r.code = 0;
    r.reply = {1, 3, 2, 0, 5};
    r.payloadLen = r.reply.size();
    return r;
  });
  std::vector<QImage> seen;
  // Each picture is compared with those before it, 66 pairs for the 12 buttons.
  for (int id : {2581, 2582, 2587, 2589, 2588, 2583, 2584, 2585, 2586, 2099, 2598, 2591}) {
    auto* b = form::Find<CButtonST>(*form, id);
    ASSERT_TRUE(b) << id;
    EXPECT_TRUE(b->hasHotImage() && b->hasNormalImage()) << id;
    EXPECT_FALSE(b->text().isEmpty()) << id << " keeps its caption";
    for (const QImage& other : seen) EXPECT_NE(b->normalImage(), other) << id;
    seen.push_back(b->normalImage());
  }
  // Start is a green triangle, Stop a red square (the middle pixel).
  auto* scan = form::Find<CButtonST>(*form, 2591);
  // Kept from before the scan, to show later that Stop differs from it and that stopping brings
  // the same picture back.
  const QImage start = scan->normalImage();
  ASSERT_FALSE(start.isNull());
  EXPECT_GT(start.pixelColor(10, 10).green(), 100);
  EXPECT_LT(start.pixelColor(10, 10).red(), 100);
  form::Click(*form, 2581);
  form::Click(*form, 2591);
  ASSERT_TRUE(form->page().scanning());
  const QImage stop = scan->normalImage();
  EXPECT_NE(stop, start);
  EXPECT_GT(stop.pixelColor(10, 10).red(), 150);
  EXPECT_LT(stop.pixelColor(10, 10).green(), 100);
  EXPECT_FALSE(scan->hotImage().isNull());
  form::Click(*form, 2591);
  EXPECT_EQ(scan->normalImage(), start);
}

TEST_F(PlcDMFormTest, TheValueEditorEditsThePointInAServoProjectToo) {
  Language(0);
  // SetUp and TearDown leave the product line alone, so the test keeps the old one and puts it
  // back at its end.
  const uint8_t productLine = g_ProductLine.load();
  for (const uint8_t line : {2, 0}) {  // a PLC project, a servo drive's built-in PLC
    SCOPED_TRACE(int(line));
    g_ProductLine = line;
    auto form = Form();
    dlg::ScriptedDialogs dialogs;
    QString heading;
    // Gives 42 in the first pass and 40 in the second. Both differ from the starting 7 and from
    // each other, so a value left by the first pass cannot satisfy the second.
    const QString typed = QString::number(40 + line);
    // The script is registered first, since EditValue runs the dialog before it returns; heading
    // and typed are therefore still alive when the script uses them.
    dialogs.OnNextDialog([&](QDialog& d) {
      heading = form::Text(d, 1936);
      form::SetText(d, 1932, typed);
      form::Click(d, 1);
      return d.result();
    });
    form->EditValue(2);
    ASSERT_EQ(dialogs.ran(), QStringList{U("CIParaSet1")});
    EXPECT_EQ(heading, U("c"));
    EXPECT_EQ(form->list()->GetItemText(2, 2), typed);
    std::lock_guard lock(PlcItemsMutex());
    EXPECT_EQ(g_PlcItems[2][F::kCurrentValue], typed);
  }
  g_ProductLine = productLine;
}

// Goes through the registry by class name, as opposed to the other tests, which construct the view
// directly.
TEST_F(PlcDMFormTest, TheShellOpensThePageByItsFormClass) {
  monitorui::RegisterPlcMonitorPage(nullptr);
  std::unique_ptr<QWidget> w(pageview::CreateForm(QStringLiteral("CPlcDMFormView"), nullptr));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->objectName(), "CPlcDMFormView");
}

// Read once and Write start a sequence of exchanges with the drive: they
// grey while another runs and are live again after; the list's own
// commands and the scan (a monitor) stay live.
TEST_F(PlcDMFormTest, ReadAndWriteGreyWhileAnotherDriveSequenceRuns) {
  Language(0);
  auto form = Form();
  auto live = [&](int id) { return form::Find<QAbstractButton>(*form, id)->isEnabled(); };
  const int starters[] = {2583, 2584}, others[] = {2581, 2587, 2591};
  drive::DriveSequence& owner = drive::DriveSequence::Instance();
  // The sequence owner is a single shared instance, so a holder left from elsewhere would grey the
  // buttons before the test begins.
  owner.ResetForTests();
  for (int id : starters) ASSERT_TRUE(live(id)) << id;
  {
    // Held only to the end of this block; its release there is what makes Read and Write live
    // again. No events are served in between, so the buttons have to follow at once.
    drive::Sequence other = owner.TryAcquire("page transfer");
    ASSERT_TRUE(other);
    for (int id : starters) EXPECT_FALSE(live(id)) << id;
    for (int id : others) EXPECT_TRUE(live(id)) << id;
  }
  for (int id : starters) EXPECT_TRUE(live(id)) << id;
}

}  // namespace
