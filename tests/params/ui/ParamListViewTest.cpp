// The inverter list page and its dialogs offscreen over the fake drive: the
// controls by id in both modes, the group menu, a row edited through its
// editor, upload and download through the transfer dialog, the dialog's
// Start/Stop, Cancel, Escape and watchdog, the run-mode panel, and the
// captions of every dialog in both languages.
#include "params/inverter/ListTestSupport.h"

#include "app/pageview/ui/FormRegistry.h"
#include "core/RuntimeFlags.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"
#include "core/PlcItems.h"
#include "core/ParameterDatabase.h"
#include "project/CORVANProject.h"
#include "nobra/DbInterface.h"
#include "core/SystemSettings.h"
#include "params/inverter/ui/CIParaFormView.h"
#include "params/list/ui/CIParaUpDlg.h"
#include "params/list/ui/ParamEditorDialogs.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {

using namespace listtest;
using params::list::RunEnd;
using params::list::RunResult;
using paramsui::BatchTransferDialog;
using paramsui::CIParaFormView;
using paramsui::CIParaUpDlg;

// Fixture for every test here. View() builds a page over the fake drive, and dialogs_ holds
// handlers that answer the next modal dialog. A handler is queued before the action that opens its
// dialog, since it runs inside that action and its return value becomes the dialog's answer.
class ParamListViewTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // The page as it stands alone: no list-file commands installed by the
    // shell (a shell test in the same process installs them).
    paramsui::SetParamListHooks({});
    // The transfer dialog's watchdog asks this probe whether the drive can be reached and stops
    // the run on false. A constant true keeps the transfers independent of any real connection;
    // the watchdog test swaps in its own answer.
    BatchTransferDialog::SetReachabilityProbe([] { return true; });
    dialogs_ = std::make_unique<dlg::ScriptedDialogs>();
  }
  // The probe and g_RunMode are process-wide, so they are put back here; a value left behind would
  // change the pages and dialogs of the next test. The scripted dialogs go before the base fixture
  // is torn down.
  void TearDown() override {
    dialogs_.reset();
    BatchTransferDialog::SetReachabilityProbe(nullptr);
    g_RunMode = 0;
    ListTest::TearDown();
  }
  // Opens a page on the test table. Without words the image is 16 zeros, one for each of the
  // table's 16 rows. The image is set before Open so that the page finds its values there. Globals
  // such as g_RunMode, g_LanguageType and g_ScreenDpi must be set before this call. The page is
  // returned hidden; tests that need geometry or mouse input call show() themselves.
  std::unique_ptr<CIParaFormView> View(std::vector<std::optional<uint16_t>> words = {}) {
    if (words.empty()) words.assign(16, uint16_t{0});
    SetImage(Table(), words);
    auto v = std::make_unique<CIParaFormView>(nullptr, &drive_);
    v->SetPanelPeriod(std::chrono::hours(24));  // ticks come from the test
    v->Open(Table());
    v->resize(1180, 520);
    return v;
  }
  int Row(CIParaFormView& v, const char* code) { return v.page().list().RowOfCode(QString::fromLatin1(code)); }
  // The next transfer dialog: Start, then the run's end.
  void StartNextTransfer() {
    // Must be called before the click that opens the transfer dialog. The cast is unchecked, so
    // the next dialog has to be a BatchTransferDialog. The spy exists before Start is clicked, so
    // a run that ends quickly is still seen, and wait() serves the events through which the dialog
    // learns of the end.
    dialogs_->OnNextDialog([](QDialog& d) {
      auto& up = static_cast<BatchTransferDialog&>(d);
      QSignalSpy ended(&up, &BatchTransferDialog::runEnded);
      form::Click(up, 1227);
      EXPECT_TRUE(ended.wait(60000));
      EXPECT_TRUE(up.closed());
      return d.result();
    });
  }
  std::unique_ptr<dlg::ScriptedDialogs> dialogs_;
};

TEST_F(ParamListViewTest, ProjectModeShowsTheSmallButtonsAndTheListBelowThem) {
  for (int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    // Set before the page is built. The last pass leaves 144 in place, so the column widths
    // checked after the loop are those of a page made at 144 dpi.
    g_ScreenDpi = dpi;
    auto v = View();
    v->show();
    for (int id : {1922, 1924, 1926, 1930, 1929, 1197, 1198}) EXPECT_TRUE(form::Find(*v, id)->isVisible()) << id;
    for (int id : {1196, 1928, 1931, 2313, 2314, 2315, 2316, 2317, 2318, 1120, 1114, 1116, 2478, 2488})
      EXPECT_FALSE(form::Find(*v, id)->isVisible()) << id;
    // The list starts below the button row, which grows with the resolution: 31 at 96 dpi, 41 at
    // 120 and 51 at 144.
    EXPECT_EQ(v->listView()->geometry().top(), dpi > 120 ? 51 : dpi > 96 ? 41 : 31);
    EXPECT_EQ(v->listView()->geometry().width(), v->width() - 9);
    EXPECT_FALSE(form::Find(*v, 1197)->isEnabled());  // list files belong to another command set
  }
  auto v = View();
  QHeaderView* h = v->listView()->horizontalHeader();
  EXPECT_EQ(v->listView()->model()->headerData(2, Qt::Horizontal).toString(), "IPARA:12");
  EXPECT_EQ(v->listView()->model()->headerData(6, Qt::Horizontal).toString(), "IPARA:17");
  EXPECT_EQ(h->sectionSize(2), 200);
  EXPECT_EQ(h->sectionSize(7), 100);
  // The language counts when a page is built, so a second page is opened. English columns are half
  // as wide again as the Chinese ones: 200 becomes 300 and 100 becomes 150.
  g_LanguageType = 1;
  auto en = View();
  EXPECT_EQ(en->listView()->horizontalHeader()->sectionSize(2), 300);
  EXPECT_EQ(en->listView()->horizontalHeader()->sectionSize(7), 150);
  EXPECT_EQ(en->listView()->model()->rowCount(), 16);
  EXPECT_EQ(en->listView()->model()->data(en->listView()->model()->index(2, 3)).toString(), "0.00");
}

TEST_F(ParamListViewTest, TheGroupMenuChecksTheFilterAndShowsItsGroup) {
  auto v = View();
  // The caller owns the menu, and each call builds a new one, so check marks are read from a menu
  // made after the change.
  std::unique_ptr<QMenu> menu(v->MakeContextMenu());
  ASSERT_TRUE(menu);
  // Entries 0 to 16 are the groups, with the index serving as the filter value, and entry 17 is
  // the add command. Run mode has 17 entries.
  ASSERT_EQ(menu->actions().size(), 18);
  EXPECT_EQ(menu->actions()[13]->text(), U("D区参数"));
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_FALSE(menu->actions()[17]->isEnabled());  // add to user-defined: no list yet
  // Triggering the action runs its command without showing the menu. Filter 13 leaves one of the
  // 16 rows in the model.
  menu->actions()[13]->trigger();
  EXPECT_EQ(v->page().groupFilter(), 13);
  EXPECT_EQ(v->listView()->model()->rowCount(), 1);
  std::unique_ptr<QMenu> again(v->MakeContextMenu());
  EXPECT_TRUE(again->actions()[13]->isChecked());
  EXPECT_FALSE(again->actions()[0]->isChecked());
  g_RunMode = 1;
  auto run = View();
  std::unique_ptr<QMenu> runMenu(run->MakeContextMenu());
  EXPECT_EQ(runMenu->actions().size(), 17);
  // For model 200 the page offers no context menu at all, so callers must be ready for a null
  // pointer.
  NewProject(200);
  auto m200 = View();
  EXPECT_EQ(m200->MakeContextMenu(), nullptr);
}

// Two list pages open: a group command in one moves the check mark of its
// own menu only; the other page's menu keeps checking the group it shows.
TEST_F(ParamListViewTest, EachPagesMenuChecksTheGroupItShows) {
  auto a = View();
  auto b = View();
  // Returns the index of the checked group, or -1 when none is. The expectation inside the loop
  // fails as soon as a second group is found checked. Entry 17 is left out because it is a command
  // and not a group.
  auto checkedGroup = [](CIParaFormView& v) {
    std::unique_ptr<QMenu> m(v.MakeContextMenu());
    int checked = -1;
    for (int k = 0; k <= 16; ++k)
      if (m->actions()[k]->isChecked()) {
        EXPECT_EQ(checked, -1) << "one group checked";
        checked = k;
      }
    return checked;
  };
  std::unique_ptr<QMenu> menuA(a->MakeContextMenu());
  menuA->actions()[13]->trigger();
  EXPECT_EQ(checkedGroup(*a), 13);
  EXPECT_EQ(a->listView()->model()->rowCount(), 1);
  EXPECT_EQ(checkedGroup(*b), 0);
  EXPECT_EQ(b->listView()->model()->rowCount(), 16);
  // Page b switches after page a, and a is then looked at again. A filter or check mark shared
  // between pages would show up here as group 10 or three rows in page a.
  std::unique_ptr<QMenu> menuB(b->MakeContextMenu());
  menuB->actions()[10]->trigger();
  EXPECT_EQ(checkedGroup(*b), 10);
  EXPECT_EQ(b->listView()->model()->rowCount(), 3);
  EXPECT_EQ(checkedGroup(*a), 13);
  EXPECT_EQ(a->listView()->model()->rowCount(), 1);
}

TEST_F(ParamListViewTest, ADoubleClickOpensTheRowsEditorAndAnAcceptedValueTurnsGreen) {
  auto v = View();
  v->show();
  // The view must be shown and laid out before visualRect gives a usable place for the click.
  QApplication::processEvents();
  QStringList seen;
  // Runs inside the double click below, while the editor is open. The first OK must leave the
  // dialog up, or the second value could not be entered in the same dialog.
  dialogs_->OnNextDialog([&seen](QDialog& d) {
    seen << d.objectName();
    form::SetText(d, 1932, QStringLiteral("99999"));
    form::Click(d, 1);  // refused: out of range, the dialog stays
    // Zero is also the value of Rejected, so this line alone shows only that the input was not
    // accepted. The single message checked below shows that the refusal was reported.
    EXPECT_EQ(d.result(), 0);
    form::SetText(d, 1932, QStringLiteral("1234"));
    form::Click(d, 1);
    return d.result();
  });
  const int row = Row(*v, "F100");
  const QModelIndex idx = v->listView()->model()->index(row, 2);
  // visualRect answers in viewport coordinates, which is why the mouse events go to the viewport
  // and not to the table itself.
  const QPoint at = v->listView()->visualRect(idx).center();
  QTest::mouseClick(v->listView()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(v->listView()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(seen, QStringList{"CIParaSet1"});
  EXPECT_EQ(Texts(), QStringList{U("输入数据超限!")});
  EXPECT_EQ(v->listView()->model()->data(v->listView()->model()->index(row, 3)).toString(), "1234");
  EXPECT_EQ(
      v->listView()->model()->data(v->listView()->model()->index(row, 3), Qt::BackgroundRole).value<QBrush>().color(),
      QColor(45, 249, 165));
  EXPECT_EQ(v->listView()->model()->data(v->listView()->model()->index(row, 0), Qt::CheckStateRole).toInt(),
            Qt::Checked);
  // Accepting an edit also writes the project's image. F100 sits at word 0 and has no decimals, so
  // the text 1234 is stored as 1234.
  EXPECT_EQ(ImageWord(0), uint16_t{1234});

  // A cancelled option editor changes nothing.
  dialogs_->OnNextDialog([](QDialog& d) {
    EXPECT_EQ(d.objectName(), "CIParaSet2");
    form::Choose(d, 1935, 3);
    return static_cast<int>(QDialog::Rejected);
  });
  // Calls the double-click handler directly; the way from the mouse to this handler is covered
  // above. Option 3 was chosen in the dialog, but the Rejected answer must keep the cell at 0.
  v->OnDblclkParamList(Row(*v, "F106"));
  EXPECT_EQ(v->page().list().Cell(Row(*v, "F106"), 3), "0");
}

TEST_F(ParamListViewTest, AClickOnARowsCheckBoxTicksItAndCheckAllAndInvertFollow) {
  auto v = View();
  v->show();
  QApplication::processEvents();
  QTableView* t = v->listView();
  const QModelIndex idx = t->model()->index(3, 0);
  // The check box is drawn by the style and is no widget of its own, so its place is asked from
  // the style. The check indicator feature has to be set, since the style reserves room for the
  // box only then.
  QStyleOptionViewItem opt;
  opt.initFrom(t->viewport());
  opt.rect = t->visualRect(idx);
  opt.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = t->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, t);
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(v->page().list().CheckedRows(), std::vector<int>{3});
  // The button ticks all rows unless all are ticked already, in which case it clears them. With
  // one row of 16 ticked the first click gives 16 and the second gives none.
  form::Click(*v, 1924);  // check all
  EXPECT_EQ(v->page().list().CheckedRows().size(), 16u);
  form::Click(*v, 1924);  // all were checked: none
  EXPECT_TRUE(v->page().list().CheckedRows().empty());
  v->page().list().SetChecked(0, true);
  // Inverting with only row 0 ticked leaves the other 15 ticked and row 0 clear.
  form::Click(*v, 1926);
  EXPECT_EQ(v->page().list().CheckedRows().size(), 15u);
  EXPECT_EQ(t->model()->data(t->model()->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(ParamListViewTest, UploadAndDownloadRunThroughTheTransferDialogInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(lang);
    g_LanguageType = lang;
    // The requests and messages are compared as whole lists, so each language pass has to start
    // with both empty.
    recorder_->Clear();
    drive_.ClearRequests();
    auto v = View();
    // The register's low byte is the number after F1 in hexadecimal: F100 is 0x0100, F111 is
    // 0x010B and F112 is 0x010C. F111 has two decimals, so 6000 is shown as 60.00.
    drive_.SetRegister(0x0100, 77);
    drive_.SetRegister(0x010B, 6000);
    v->page().list().SetChecked(Row(*v, "F100"), true);
    v->page().list().SetChecked(Row(*v, "F111"), true);
    v->page().list().SetChecked(Row(*v, "F112"), true);  // the drive lacks it
    QStringList titles;
    dialogs_->OnNextDialog([&titles](QDialog& d) {
      titles << d.windowTitle() << form::Text(d, 1114);
      auto& up = static_cast<BatchTransferDialog&>(d);
      QSignalSpy ended(&up, &BatchTransferDialog::runEnded);
      form::Click(up, 1227);
      EXPECT_TRUE(ended.wait(60000));
      return d.result();
    });
    form::Click(*v, 1930);
    EXPECT_EQ(titles, lang == 0 ? QStringList({U("参数上载"), U("进度:")})
                                : QStringList({QStringLiteral("Parameter Upload"), QStringLiteral("Progress:")}));
    // One read goes out per ticked row, in list order, and the row the drive lacks is asked for as
    // well. That row turns yellow, while F111, which was read, turns green.
    EXPECT_EQ(Requests(), (std::vector<Request>{Read(0x0100), Read(0x010B), Read(0x010C)}));
    EXPECT_EQ(Texts(), QStringList{lang == 0 ? U("部分功能码上载失败,底色已修改为黄色,请查看！")
                                             : QStringLiteral("Part of the function code upload failed. The background "
                                                              "color has been changed to yellow. Please check it!")});
    auto& l = v->page().list();
    EXPECT_EQ(l.Cell(Row(*v, "F111"), 3), "60.00");
    EXPECT_EQ(l.ValueColour(Row(*v, "F111")), params::list::kCellGreen);
    EXPECT_EQ(l.ValueColour(Row(*v, "F112")), params::list::kCellYellow);
    EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);

    drive_.ClearRequests();
    recorder_->Clear();
    // The other two ticks survive the upload, so the download covers F100 and F111 and writes back
    // the values just read, 77 and 6000. A successful download turns the green cell white again.
    l.SetChecked(Row(*v, "F112"), false);
    StartNextTransfer();
    form::Click(*v, 1929);
    EXPECT_EQ(Requests(), (std::vector<Request>{Write(0x0100, 77), Write(0x010B, 6000)}));
    EXPECT_EQ(l.ValueColour(Row(*v, "F111")), params::list::kCellWhite);
    EXPECT_EQ(g_ParamDownloadMode.load(), 0);
    EXPECT_EQ(Texts().size(), 1);
  }
}

// A run that waits at its start until the test lets it go.
class GateJob : public params::list::BatchJob {
 public:
  // Counts itself as started before it blocks, so a test can wait until the worker is really
  // inside the run. A stop request does not wake it: the flag is looked at only after Open(). This
  // holds a stopped run in its ending state for as long as a test needs it.
  RunResult Run(params::list::IBatchView& view, const std::atomic<bool>& stop) override {
    ++started;
    std::unique_lock lock(m_);
    // The predicate covers both a spurious wake-up and a gate that was opened before this run got
    // here.
    cv_.wait(lock, [this] { return open_; });
    if (stop.load()) return {RunEnd::Stopped, false, {}};
    view.SetProgress(100);
    return {RunEnd::Completed, true, {}};
  }
  // The gate never closes again, so a run started after this call passes straight through.
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  // Raised on the worker thread and read by the test thread, hence atomic.
  std::atomic<int> started{0};

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST_F(ParamListViewTest, TheDialogRefusesCancelAndEscapeWhileRunningAndStartsAgainAfterAStop) {
  // Shared with the dialog, so that the test can open the gate while the dialog's run is waiting
  // at it.
  auto job = std::make_shared<GateJob>();
  CIParaUpDlg d(job, QStringLiteral("t"));
  QSignalSpy ended(&d, &BatchTransferDialog::runEnded);
  // The counter goes up when the dialog is constructed, even though it is never shown here, and is
  // back at 0 once the dialog has closed, before it is destroyed.
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 1);
  form::Click(d, 1227);
  QTRY_VERIFY_WITH_TIMEOUT(job->started.load() == 1, 60000);
  EXPECT_TRUE(d.running());
  EXPECT_EQ(form::Text(d, 1227), U("停止"));
  EXPECT_FALSE(form::Find(d, 1006)->isEnabled());
  // Cancel, Escape and Return are each tried while the worker runs, and none of them may close the
  // dialog.
  d.OnCancel();
  QTest::keyClick(&d, Qt::Key_Escape);
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_FALSE(d.closed());
  // Stop takes effect in the dialog at once: the caption goes back to Start although the job is
  // still held at the gate.
  form::Click(d, 1227);  // Stop
  EXPECT_FALSE(d.running());
  EXPECT_EQ(form::Text(d, 1227), U("开始"));
  form::Click(d, 1227);  // Start again while the stopped run still waits
  // The first run now sees its stop flag and ends as Stopped, and then the waiting start goes
  // ahead. The gate is open by then, so the second run completes; the count of 2 and the Completed
  // result belong to it.
  job->Open();
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(job->started.load(), 2);
  EXPECT_TRUE(d.closed());
  EXPECT_EQ(d.result().end, RunEnd::Completed);
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
}

// A dialog that goes away while a stopped run is still ending, with a new
// start waiting behind it: it waits for that run, starts none and closes
// nothing on the way.
TEST_F(ParamListViewTest, ADialogDestroyedDuringARunWaitsForItAndStartsNoOther) {
  auto job = std::make_shared<GateJob>();
  auto d = std::make_unique<CIParaUpDlg>(job, QStringLiteral("t"));
  form::Click(*d, 1227);
  QTRY_VERIFY_WITH_TIMEOUT(job->started.load() == 1, 60000);
  form::Click(*d, 1227);  // Stop
  form::Click(*d, 1227);  // Start again: waits for the stopped run
  // The run is let go once the destructor waits for it (its join serves
  // events, so this timer fires then).
  QTimer::singleShot(0, [job] { job->Open(); });
  // Returns only after the held run has ended. The count below stays at 1 because the start that
  // was waiting behind it is dropped.
  d.reset();
  EXPECT_EQ(job->started.load(), 1);
  EXPECT_TRUE(Texts().isEmpty());
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
}

TEST_F(ParamListViewTest, TheWatchdogStopsTheRunShowsItsMessageAndClosesAfterTheRunEnded) {
  auto job = std::make_shared<GateJob>();
  CIParaUpDlg d(job, QStringLiteral("t"));
  QSignalSpy ended(&d, &BatchTransferDialog::runEnded);
  form::Click(d, 1227);
  QTRY_VERIFY_WITH_TIMEOUT(job->started.load() == 1, 60000);
  EXPECT_TRUE(d.watchdogActive());
  // The probe turns false only after the run has started, and the tick is called by hand, so the
  // test does not wait for the watchdog's own timer.
  BatchTransferDialog::SetReachabilityProbe([] { return false; });
  d.WatchdogTick();
  QTRY_VERIFY_WITH_TIMEOUT(recorder_->count() == 1, 60000);
  EXPECT_EQ(Texts(), QStringList{U("无法建立HTTP链接！")});
  EXPECT_FALSE(d.closed());  // not under a running worker
  // The stop flag was set by the watchdog, so once released the job reports Stopped. Only then may
  // the dialog close, with no refresh of the list.
  job->Open();
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_TRUE(d.closed());
  EXPECT_EQ(d.result().end, RunEnd::Stopped);
  EXPECT_FALSE(d.result().refreshList);
}

TEST_F(ParamListViewTest, TheRunModePanelReadsOnceASecondButNotWhileSettingsAreOpenOrAReadRuns) {
  NewProject(107);
  g_RunMode = 1;
  // The panel is read as one block of 12 registers from 0x100B. Bits 0 to 3 of the first word
  // light 2478 to 2481, bit 0 of the second lights 2486, and 1000 in the eleventh is shown as
  // 100.0%.
  std::vector<uint16_t> regs(12, 0);
  regs[0] = 0x000F;  // inputs 1-4
  regs[1] = 0x0001;
  regs[10] = 1000;
  drive_.SetRegisters(0x100B, regs);
  auto v = View();
  v->show();
  EXPECT_TRUE(v->panelPolling());
  for (int id : {2478, 2479, 2480, 2481, 2486}) EXPECT_TRUE(form::Find(*v, id)->isVisible()) << id;
  for (int id : {2482, 2483, 2484, 2485, 2487, 2488}) EXPECT_FALSE(form::Find(*v, id)->isVisible()) << id;
  EXPECT_FALSE(form::Find(*v, 1924)->isVisible());
  EXPECT_TRUE(form::Find(*v, 2314)->isVisible());
  EXPECT_EQ(v->listView()->geometry().top(), 92);
  // Drops whatever opening the page may have sent, so that the list compared below holds the
  // panel's reads alone.
  drive_.ClearRequests();
  QSignalSpy shown(v.get(), &CIParaFormView::panelShown);
  v->PanelTick();
  v->PanelTick();  // a read runs: no second one
  ASSERT_TRUE(shown.wait(60000));
  EXPECT_EQ(Requests(), std::vector<Request>{Read(0x100B, 12)});
  EXPECT_TRUE(form::Find(*v, 2481)->property("lit").toBool());
  EXPECT_FALSE(form::Find(*v, 2482)->property("lit").toBool());
  EXPECT_TRUE(form::Find(*v, 2486)->property("lit").toBool());
  EXPECT_EQ(form::Text(*v, 1118), "100.0%");
  // While this flag is set a tick starts no read, so the request count stays at 1.
  g_ComSetDlgOpen = 1;
  v->PanelTick();
  EXPECT_FALSE(v->panelReading());
  EXPECT_EQ(Requests().size(), 1u);
  g_ComSetDlgOpen = 0;
  // The run-mode transfers pause the panel and start it again.
  v->page().list().SetChecked(0, true);
  // The check runs while the transfer dialog is up, the only time the pause can be seen. Rejecting
  // the dialog shows that polling resumes even when no transfer was run.
  dialogs_->OnNextDialog([&v](QDialog&) {
    EXPECT_FALSE(v->panelPolling());
    return static_cast<int>(QDialog::Rejected);
  });
  form::Click(*v, 2314);
  EXPECT_TRUE(v->panelPolling());
}

// The panel's own ticks read it on the periodic worker and show it on the
// UI thread, no PanelTick needed.
TEST_F(ParamListViewTest, TheRunModePanelReadsOnItsOwnTicks) {
  NewProject(101);
  g_RunMode = 1;
  std::vector<uint16_t> regs(12, 0);
  regs[0] = 0x0001;  // input 1
  drive_.SetRegisters(0x100B, regs);
  auto v = View();
  drive_.ClearRequests();
  QSignalSpy shown(v.get(), &CIParaFormView::panelShown);
  // Replaces the 24 hours set by View(). Several ticks may pass before the signal is handled, so
  // the test asks for at least one request and compares each of them, without expecting a fixed
  // number.
  v->SetPanelPeriod(std::chrono::milliseconds(1));
  ASSERT_TRUE(shown.wait(60000));
  // The period is made long again first, so that no further ticks follow soon, and WaitForPanel
  // then lets a read under way finish before the requests are copied.
  v->SetPanelPeriod(std::chrono::hours(24));
  v->WaitForPanel();
  EXPECT_FALSE(v->panelReading()) << "no read was asked for by PanelTick";
  const std::vector<Request> requests = Requests();
  ASSERT_FALSE(requests.empty());
  for (const Request& r : requests) EXPECT_EQ(r, Read(0x100B, 12));
  EXPECT_TRUE(form::Find(*v, 2478)->property("lit").toBool());
  EXPECT_FALSE(form::Find(*v, 2479)->property("lit").toBool());
}

TEST_F(ParamListViewTest, TheEditorsShowTheirModelsLayout) {
  params::inverter::EditInput in;
  in.code = QStringLiteral("F340");
  in.name = QStringLiteral("n");
  // 192 is 0xC0, so bits 6 and 7 are set. Bit 6 has a hidden box for this model, yet it must be
  // kept: ticking bit 0 gives 193, with both upper bits unchanged.
  in.valueText = QStringLiteral("192");
  in.word = 192;
  in.hasValue = true;
  in.modelCode = 101;
  paramsui::CIParaSet4 bits(in);
  // The dialog is never shown, so isVisible() would be false for each box. isVisibleTo() tells
  // whether the box would appear along with its dialog.
  EXPECT_TRUE(form::Find<QCheckBox>(bits, 1210)->isVisibleTo(&bits));
  EXPECT_FALSE(form::Find<QCheckBox>(bits, 1223)->isVisibleTo(&bits));  // bit 6 hidden
  EXPECT_TRUE(form::Find<QCheckBox>(bits, 1223)->isChecked());
  EXPECT_EQ(form::Text(bits, 1114), "IPARASET4:32");
  form::Click(bits, 1210);
  form::Click(bits, 1);
  EXPECT_TRUE(bits.outcome().accepted);
  EXPECT_EQ(bits.outcome().word, 193);

  in.code = QStringLiteral("FE00");
  in.valueText = QStringLiteral("18");
  // 18 is 0x12, and the editor takes the word apart into hexadecimal digits: the lowest digit, 2,
  // selects entry 2 in the first box.
  in.word = 18;
  paramsui::CIParaSet6 digits(in);
  EXPECT_EQ(form::Find<QComboBox>(digits, 2272)->currentIndex(), 2);
  EXPECT_EQ(form::Find<QComboBox>(digits, 2273)->count(), 4);
  EXPECT_EQ(form::Text(digits, 2269), "FE00 n");
}

TEST_F(ParamListViewTest, ThePlcBranchOfTheNumericEditorWritesTheDataPoint) {
  {
    // The items are shared and guarded by this mutex. The test holds it only in short blocks and
    // has let it go before a dialog works on the items.
    std::lock_guard lock(PlcItemsMutex());
    _Struct_PLCARRAY p;
    p[_Struct_PLCARRAY::kName] = QStringLiteral("speed");
    p[_Struct_PLCARRAY::kDecimals] = QStringLiteral("1");
    p[_Struct_PLCARRAY::kCurrentValue] = QStringLiteral("1.0");
    g_PlcItems = {p};
  }
  // Makes the edit request for item 0 with the text shown and the limits -10 to 10.
  auto point = [](const char* shown) {
    return paramsui::PlcValueEdit{0, QString::fromLatin1(shown), QStringLiteral("-10"), QStringLiteral("10")};
  };
  // Whatever the project's product line (a servo project has a PLC monitor
  // too), the point is what the dialog edits.
  for (const uint8_t productLine : {2, 0}) {
    {
      std::lock_guard lock(PlcItemsMutex());
      // Put back before each pass; otherwise the second pass would find the -2.3 of the first and
      // succeed without any write.
      g_PlcItems[0][_Struct_PLCARRAY::kCurrentValue] = QStringLiteral("1.0");
    }
    g_ProductLine = productLine;
    {
      paramsui::CIParaSet1 d(point("1.0"));
      EXPECT_TRUE(d.plcBranch());
      EXPECT_EQ(form::Text(d, 1936), "speed");
      EXPECT_EQ(form::Text(d, 1932), "1.0");
      form::Type(d, 1932, QStringLiteral("x-2.25"));  // the filter lets digits, "." and "-" through
      EXPECT_EQ(form::Text(d, 1932), "-2.25");
      form::Click(d, 1);
      EXPECT_TRUE(d.outcome().accepted);
      // The item has one decimal, so -2.25 is rounded to -2.3, away from zero, and that text is
      // what gets stored.
      EXPECT_EQ(d.outcome().text, "-2.3");
    }
    std::lock_guard lock(PlcItemsMutex());
    EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kCurrentValue], "-2.3") << int(productLine);
  }
  // Out of range: refused with the message, the dialog stays and nothing is written.
  {
    // A recorder of its own starts at zero, so the count is that of this refusal: 11 lies above
    // the upper limit of 10.
    msg::MessageRecorder rec;
    paramsui::CIParaSet1 d(point("-2.3"));
    form::Type(d, 1932, QStringLiteral("11"));
    form::Click(d, 1);
    EXPECT_FALSE(d.outcome().accepted);
    EXPECT_EQ(rec.count(), 1u);
  }
  std::lock_guard lock(PlcItemsMutex());
  EXPECT_EQ(g_PlcItems[0][_Struct_PLCARRAY::kCurrentValue], "-2.3");
  g_PlcItems.clear();
}

TEST_F(ParamListViewTest, TheShellOpensThePageForInverterProjectsOnly) {
  paramsui::RegisterParamPages(nullptr);
  // Created without a parent, so the test owns the form. For a servo project the same name still
  // yields a widget, marked as an empty form, and not a null pointer.
  std::unique_ptr<QWidget> w(pageview::CreateForm(QStringLiteral("CIParaFormView"), nullptr));
  EXPECT_NE(qobject_cast<CIParaFormView*>(w.get()), nullptr);
  g_ProductLine = 0;
  std::unique_ptr<QWidget> servo(pageview::CreateForm(QStringLiteral("CIParaFormView"), nullptr));
  EXPECT_TRUE(servo->property("emptyForm").toBool());
}

TEST_F(ParamListViewTest, DialogCaptionsFitInBothLanguages) {
  for (uint8_t lang : {0, 1}) {
    g_LanguageType = lang;
    const QString suffix = lang == 0 ? QStringLiteral("_zh.png") : QStringLiteral("_en.png");
    params::inverter::EditInput in;
    in.code = QStringLiteral("F106");
    in.name = U("控制方式");
    in.valueText = QStringLiteral("2");
    in.word = 2;
    in.hasValue = true;
    in.modelCode = 100;
    in.language = lang;
    in.minimum = QStringLiteral("0");
    in.maximum = QStringLiteral("6");
    // All six editors get the same input, whatever kind of parameter they are meant for, because
    // only their layout is examined here.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<paramsui::CIParaSet1>(in));
    dialogs.push_back(std::make_unique<paramsui::CIParaSet2>(in));
    dialogs.push_back(std::make_unique<paramsui::CIParaSet3>(in));
    dialogs.push_back(std::make_unique<paramsui::CIParaSet4>(in));
    dialogs.push_back(std::make_unique<paramsui::CIParaSet5>(in));
    dialogs.push_back(std::make_unique<paramsui::CIParaSet6>(in));
    // The job is never started, so its closed gate holds nothing up when the dialog is destroyed.
    dialogs.push_back(std::make_unique<CIParaUpDlg>(std::make_shared<GateJob>(), QStringLiteral("t")));
    for (auto& d : dialogs) {
      SCOPED_TRACE(d->objectName().toStdString());
      // Gives the unshown dialog its natural size, so that the captions are measured against a
      // real layout.
      d->adjustSize();
      EXPECT_TRUE(form::SaveScreenshot(*d, d->objectName() + suffix));
      const auto cuts = form::CutCaptions(*d);
      EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    }
    g_RunMode = 1;
    auto v = View();
    EXPECT_TRUE(form::SaveScreenshot(*v, QStringLiteral("CIParaFormView_run") + suffix));
    const auto cuts = form::CutCaptions(*v);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    g_RunMode = 0;
    auto p = View();
    EXPECT_TRUE(form::SaveScreenshot(*p, QStringLiteral("CIParaFormView") + suffix));
  }
}

// The page over the built parameter database: the getter rule's table for
// model 100 and the real page texts, in both languages.
TEST_F(ParamListViewTest, TheBuiltDatabasesTableOpensWithItsTextsInBothLanguages) {
  const QString path = qEnvironmentVariable("VELMORA_BIN_DIR") + QStringLiteral("/Data/Data.db");
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
  CDbInterface db(path, QString::fromLatin1(kParameterDatabasePassword));
  ASSERT_NE(db.InitDB(), 0);
  g_DriveSoftwareVersion = 533;
  g_DriveSoftwareSubVersion = 6000;  // GetIparaInfo_QX71 / _EG
  for (uint8_t lang : {0, 1}) {
    SCOPED_TRACE(lang);
    g_LanguageType = lang;
    // The texts are loaded before the page is built, since its headers are taken from them.
    ASSERT_TRUE(langtext::AppLanguageList().Load(db, 1, lang));
    // Cleared so that the 496 checked below must come from this pass's Open.
    g_ParamCount = 0;
    g_pProject->m_nVersion = 170918;  // an old project: the table's defaults
    CIParaFormView v(nullptr, &drive_);
    v.SetPanelPeriod(std::chrono::hours(24));
    ASSERT_TRUE(v.Open(db));
    v.resize(1280, 640);
    EXPECT_EQ(v.listView()->model()->rowCount(), 496);
    EXPECT_EQ(g_ParamCount, 496);
    EXPECT_EQ(v.listView()->model()->headerData(3, Qt::Horizontal).toString(),
              lang == 0 ? U("当前值") : QStringLiteral("Current value"));
    const auto cuts = form::CutCaptions(v);
    EXPECT_TRUE(cuts.empty()) << form::Describe(cuts);
    EXPECT_TRUE(form::SaveScreenshot(
        v, lang == 0 ? QStringLiteral("CIParaFormView_QX71_zh.png") : QStringLiteral("CIParaFormView_QX71_en.png")));
    // A row of each editor kind opens its editor; their captions fit too.
    for (int row = 0; row < v.page().list().RowCount(); ++row) {
      // Gives no request for a row that cannot be edited. Kinds other than 2 to 4 are passed over
      // too: the continue inside the switch moves on to the next row.
      const auto req = v.page().BeginEdit(row);
      if (!req) continue;
      std::unique_ptr<QWidget> d;
      switch (req->kind) {
        case 2: d = std::make_unique<paramsui::CIParaSet2>(req->input); break;
        case 3: d = std::make_unique<paramsui::CIParaSet3>(req->input); break;
        case 4: d = std::make_unique<paramsui::CIParaSet4>(req->input); break;
        default: continue;
      }
      d->adjustSize();
      const auto dcuts = form::CutCaptions(*d);
      EXPECT_TRUE(dcuts.empty()) << v.page().list().Code(row).toStdString() << form::Describe(dcuts);
    }
  }
  // The language list outlives this test, so the fixture's own rows are put back in place of the
  // database's texts.
  langtext::AppLanguageList().Set(LanguageRows());
}

}  // namespace
