// The servo list page offscreen over the fake drive: its controls and
// headings, the group menu, Upload and Compare through CSParaUpDlg and the
// comparison listing, Download, and Enter in the transfer dialog.
#include "params/servo/ServoTestSupport.h"

#include "core/LanguageTexts.h"
#include "core/RuntimeFlags.h"
#include "params/core/ServoEditors.h"
#include "params/servo/ui/CSParaFormView.h"
#include "params/servo/ui/CSParaSet1.h"
#include "params/servo/ui/CSParaSet2.h"
#include "controls/core/TypedListHooks.h"
#include "params/servo/ui/CSParaUpDlg.h"
#include "platform/ui/DialogRunner.h"
#include "support/FormDriver.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include "support/Utf8.h"

namespace {

using namespace servotest;
using paramsui::BatchTransferDialog;
using paramsui::CSParaFormView;

// Works the servo list page, its transfer dialog and its editors offscreen, with the fake drive
// behind them and scripted callbacks answering the dialogs. A page test fills the image and opens
// the page through View(), queues an answer, then clicks; the answer must be queued first, because
// the click runs the dialog before it returns. Results are read back from the list's cells and
// colours, from the image through ImageValue, and from the message texts. The editor tests build
// their dialog directly and read its result. The reachability probe and the copy stick hooks are
// shared by the whole process, so they are cleared again after use.
class ServoListViewTest : public ServoListTest {
 protected:
  void SetUp() override {
    ServoListTest::SetUp();
    // Set() below takes a whole list, so the rows already there are copied first and the new ones
    // appended to them.
    std::vector<LCINFO> rows = langtext::AppLanguageList().rows();
    for (const auto& [key, n] : {std::pair{"SPARASET1", 286}, std::pair{"SPARASET2", 231}, std::pair{"SPARASET3", 163}, std::pair{"SPARAUP", 2}}) {
      for (int i = 0; i < n; ++i) {
        LCINFO r;
        r.key = QString::fromLatin1(key);
        // The made-up text names its own key and index, such as "SPARASET2:30", so a check on a
        // caption shows exactly which entry the dialog picked.
        r.text = QStringLiteral("%1:%2").arg(r.key).arg(i);
        rows.push_back(r);
      }
    }
    langtext::AppLanguageList().Set(rows);
    // The probe answers that the drive is reachable, so a transfer does not depend on a real
    // connection.
    BatchTransferDialog::SetReachabilityProbe([] { return true; });
    dialogs_ = std::make_unique<dlg::ScriptedDialogs>();
  }
  // Undoes SetUp in reverse: the scripted dialogs go first and the base fixture last.
  void TearDown() override {
    dialogs_.reset();
    BatchTransferDialog::SetReachabilityProbe(nullptr);
    ServoListTest::TearDown();
  }
  // The values follow the order of the table's records, not their addresses: the seventh belongs
  // to Po505, which ImageValue finds at 13. A nullopt leaves the record without a value, and the
  // image then reads 0x80000000. The image is set before Open, so the page starts from these
  // values.
  std::unique_ptr<CSParaFormView> View(std::vector<std::optional<uint32_t>> values = {}) {
    SetImage(Table(), values);
    auto v = std::make_unique<CSParaFormView>(nullptr, &drive_);
    v->Open(Table());
    v->resize(1180, 520);
    return v;
  }
  // Finds the row by its code, so a test does not depend on where the table places a record.
  int Row(CSParaFormView& v, const char* code) { return v.page().list().RowOfCode(U(code)); }
  // The next transfer dialog: `start` presses Start (or Enter), then waits
  // for the run's end.
  void StartNextTransfer(bool enter = false) {
    dialogs_->OnNextDialog([enter](QDialog& d) {
      // The cast is unchecked, so the next dialog to open has to be the transfer dialog; the name
      // check after it reports a different one.
      auto& up = static_cast<BatchTransferDialog&>(d);
      EXPECT_EQ(d.objectName(), U("CSParaUpDlg"));
      // The spy has to exist before the run starts, or a quick run could end before anyone
      // listens.
      QSignalSpy ended(&up, &BatchTransferDialog::runEnded);
      if (enter) {
        QTest::keyClick(&d, Qt::Key_Return);
      } else {
        form::Click(up, 1954);
      }
      // The wait keeps the event loop turning while the run works, and gives up after 60 seconds.
      EXPECT_TRUE(ended.wait(60000));
      // A run that goes to its end closes the dialog without a further click.
      EXPECT_TRUE(up.closed());
      return d.result();
    });
  }
  std::unique_ptr<dlg::ScriptedDialogs> dialogs_;
};

TEST_F(ServoListViewTest, ControlsHeadingsAndGroupMenu) {
  auto v = View();
  for (int id : {1078, 1083, 1905, 1081, 1080}) EXPECT_TRUE(form::Find(*v, id)->isEnabled()) << id;
  auto* list = form::Find<QTableView>(*v, 1112);
  ASSERT_NE(list, nullptr);
  QAbstractItemModel* m = list->model();
  ASSERT_EQ(m->columnCount(), 10);
  // The ten headings are the texts 11 to 20 of the key SPARA.
  for (int c = 0; c < 10; ++c) EXPECT_EQ(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SPARA:%1").arg(11 + c));
  EXPECT_EQ(m->rowCount(), 11);
  EXPECT_EQ(m->index(5, 3).data().toString(), U("d 0 0"));

  std::unique_ptr<QMenu> menu(v->MakeContextMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 10);
  EXPECT_EQ(menu->actions().front()->text(), U("全部参数"));
  menu->actions()[4]->trigger();  // 32952: "Pos"
  // The group filter takes the list from 11 rows down to 2, and the view's model follows at once.
  EXPECT_EQ(m->rowCount(), 2);
  g_LanguageType = 1;
  // The menu is built anew for each call, so it takes the language of that moment, while the check
  // mark still shows the group chosen through the first menu.
  std::unique_ptr<QMenu> en(v->MakeContextMenu());
  EXPECT_EQ(en->actions()[4]->text(), U("Position parameters"));
  EXPECT_TRUE(en->actions()[4]->isChecked());
  g_LanguageType = 2;
  // For language 2 there is no menu at all, so callers have to expect null.
  EXPECT_EQ(v->MakeContextMenu(), nullptr);
}

TEST_F(ServoListViewTest, UploadThroughTheDialogColoursTheRows) {
  auto v = View({5, 1});
  v->page().list().SetChecked(Row(*v, "Po001"), true);
  v->page().list().SetChecked(Row(*v, "Po100"), true);
  // Po001 is 5 in the image and 6 in the drive, so it changes; Po100 is 1 in both. The register is
  // the number in the code: 0x0064 is 100.
  drive_.SetRegister(0x0001, 6);
  drive_.SetRegister(0x0064, 1);
  StartNextTransfer(true);  // Enter starts the run
  form::Click(*v, 1081);
  EXPECT_EQ(dialogs_->ran(), QStringList{U("CSParaUpDlg")});
  EXPECT_EQ(v->page().list().Cell(Row(*v, "Po001"), 3), U("6"));
  // Green marks a value that the upload changed (5 to 6); a value read back the same stays white.
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "Po001")), params::list::kCellGreen);
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "Po100")), params::list::kCellWhite);
  EXPECT_EQ(ImageValue(1), 6u);
  EXPECT_EQ(Texts(), QStringList{U("参数上载成功！")});
  // The open flag is back at 0 once the dialog is gone.
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
}

TEST_F(ServoListViewTest, CompareShowsTheListingAndKeepsTheList) {
  auto v = View({5, 1});
  v->page().list().SetChecked(Row(*v, "Po001"), true);
  v->page().list().SetChecked(Row(*v, "Po100"), true);
  drive_.SetRegister(0x0001, 6);
  drive_.SetRegister(0x0064, 1);
  // Compare opens two dialogs in turn, the transfer and then the listing, so two answers are
  // queued in that order.
  StartNextTransfer();
  QStringList verdicts;
  QColor different;
  dialogs_->OnNextDialog([&](QDialog& d) {
    auto* t = d.findChild<QTableWidget*>(U("SPARACP"));
    EXPECT_NE(t, nullptr);
    if (!t) return 0;
    // Joins columns 0, 2, 3 and 4 of a row into one string: number, image value, drive value,
    // verdict. Po001 gives "   0|5|6|不一致", with the number counted from 0 and padded to four
    // places.
    for (int r = 0; r < t->rowCount(); ++r) verdicts << t->item(r, 0)->text() + u'|' + t->item(r, 2)->text() + u'|' + t->item(r, 3)->text() + u'|' + t->item(r, 4)->text();
    different = t->item(0, 4)->foreground().color();
    // The spy is set up before the key press, so a close caused by Enter would be counted.
    QSignalSpy finished(&d, &QDialog::finished);
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 0);  // Enter does not close it
    return 0;
  });
  form::Click(*v, 1905);
  EXPECT_EQ(verdicts, (QStringList{U("   0|5|6|不一致"), U("   1|1|1|一致")}));
  EXPECT_EQ(different, QColor(255, 0, 0));
  // The drive's 6 went into the listing alone: image and list both keep 5, unlike after an upload.
  EXPECT_EQ(ImageValue(1), 5u);
  EXPECT_EQ(v->page().list().Cell(Row(*v, "Po001"), 3), U("5"));
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(ServoListViewTest, DownloadUnchecksSo49AndPaintsFailuresYellow) {
  // The tenth value, 1, belongs to So-49; Po001 gets 5.
  auto v = View({5, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  // Registers the test never sets are answered with 0, so reads made during the download do not
  // fail.
  drive_.SetUnknownReadsAsZero(true);
  drive_.RefuseWrites(0x0001, 4);
  v->page().list().SetChecked(Row(*v, "Po001"), true);
  v->page().list().SetChecked(Row(*v, "So-49"), true);
  StartNextTransfer();
  form::Click(*v, 1080);
  // So-49 was checked before the click and is unchecked after it, and its cell stays white; the
  // yellow cell is the refused Po001.
  EXPECT_FALSE(v->page().list().Checked(Row(*v, "So-49")));
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "Po001")), params::list::kCellYellow);
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "So-49")), params::list::kCellWhite);
  EXPECT_EQ(Texts(), QStringList{U("部分功能码下载失败,底色已修改为黄色,请查看！")});
  EXPECT_EQ(g_ParamDownloadMode.load(), 0);
}

// One OK of the numeric editor: the typed text, then what it kept or said.
struct NumberCase {
  const char* min;
  const char* max;
  int size;
  int signedFlag;
  const char* typed;
  std::optional<uint32_t> value;  // nullopt: refused with `message`
  const char* message;
};

// Runs the editor's OK over limits of different kinds. A negative number is kept as two's
// complement in the record's size: -500 in two bytes is 65536 - 500 = 65036 = 0xFE0C, and -1 in
// four bytes is 0xFFFFFFFF. A minimum written as 65036 with a maximum of 500 therefore means -500
// to 500, so 100 is accepted and 600 refused. An empty field gets the range message, a dash the
// message about a valid number.
TEST_F(ServoListViewTest, NumericEditorChecksTheRangeByKind) {
  const char* range = "请按设定范围输入正确的数值！";
  const NumberCase cases[] = {
      {"-500", "500", 2, 1, "-500", 0xFE0Cu, ""},
      {"-500", "500", 2, 1, "600", std::nullopt, range},
      {"65036", "500", 2, 1, "100", 100u, ""},
      {"65036", "500", 2, 1, "65036", 0xFE0Cu, ""},
      {"65036", "500", 2, 1, "-500", 0xFE0Cu, ""},  // the shown form of the same minimum
      {"65036", "500", 2, 1, "600", std::nullopt, range},
      {"-100000", "100000", 4, 0, "-1", 0xFFFFFFFFu, ""},
      {"0", "10", 2, 0, "", std::nullopt, range},
      {"0", "10", 2, 0, "—", std::nullopt, "请输入有效数值！"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    SPARA r = Record("Po777", "FC", 1, 1, c.min, c.max, c.size, c.signedFlag);
    // The old value is 0 and no accepted case types 0, so changed() must be true for each of them.
    paramsui::CSParaSet1 dlg(r, U("0"), 0, 120);
    ASSERT_FALSE(dlg.optionMode());
    // Typing goes through the field's key filter: the x is dropped and the rest lands behind the 0
    // already there, giving "0-2.5".
    form::Type(dlg, 1135, QStringLiteral("x-2.5"));  // digits, "." and "-" pass
    EXPECT_EQ(form::Text(dlg, 1135), "0-2.5");
    // Sets the text without the key filter, which is how the dash reaches the check behind OK.
    form::SetText(dlg, 1135, U(c.typed));
    // Messages pile up over the loop, so the case looks just at those added after this mark.
    const int before = static_cast<int>(Texts().size());
    form::Click(dlg, 1);
    EXPECT_EQ(dlg.value(), c.value);
    if (c.value) {
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      EXPECT_TRUE(dlg.changed());
      EXPECT_EQ(static_cast<int>(Texts().size()), before);
    } else {
      EXPECT_EQ(Texts().mid(before), QStringList{U(c.message)});
    }
  }
}

TEST_F(ServoListViewTest, OptionEditorListsTheNamedValues) {
  // The first text row of So-49 is asked for rather than written down, since it is looked up by
  // code, model and software version.
  const std::optional<int> first = params::servo::OptionFirstRow(U("So-49"), 0, 120);
  ASSERT_TRUE(first);
  SPARA r = Record("So-49", "Ass", 19, 0x0351, "0", "1");
  paramsui::CSParaSet1 dlg(r, U("1"), 0, 120);
  ASSERT_TRUE(dlg.optionMode());
  auto* combo = form::Find<QComboBox>(dlg, 1866);
  ASSERT_NE(combo, nullptr);
  // The limits 0 and 1 give two entries, and the old value 1 selects the second.
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("SPARASET1:%1").arg(*first));
  EXPECT_EQ(combo->currentIndex(), 1);
  // OK without a new choice still hands back the value 1, but changed() stays false, so a caller
  // can tell the two apart.
  form::Click(dlg, 1);  // unchanged
  EXPECT_EQ(dlg.value(), std::optional<uint32_t>(1u));
  EXPECT_FALSE(dlg.changed());
}

TEST_F(ServoListViewTest, DoubleClickEditsTheRowThroughTheNumericEditor) {
  // The cell shows the low half, 5. The edit replaces just that half: 0x00120005 becomes
  // 0x00120009, with the upper 0x0012 kept.
  auto v = View({0x00120005});
  dialogs_->OnNextDialog([](QDialog& d) {
    EXPECT_EQ(d.objectName(), U("CSParaSet1"));
    EXPECT_EQ(form::Text(d, 1133), U("Po001 名称Po001"));
    form::SetText(d, 1135, U("9"));
    form::Click(d, 1);
    return d.result();
  });
  v->OnListDblClk(Row(*v, "Po001"));
  EXPECT_EQ(ImageValue(1), 0x00120009u);
  EXPECT_EQ(v->page().list().Cell(Row(*v, "Po001"), 3), U("9"));
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "Po001")), params::list::kCellGreen);
  EXPECT_EQ(g_ProjectModified.load(), 1);
  // A read-only row opens nothing.
  v->OnListDblClk(Row(*v, "Po900"));
  // The list of dialogs still holds the single entry from Po001, which shows that Po900 opened
  // none.
  EXPECT_EQ(dialogs_->ran(), QStringList{U("CSParaSet1")});
}

TEST_F(ServoListViewTest, TwoParameterEditorPreselectsAndHandsBackTheBytes) {
  // Po348: high value 2..8 (offset 2), low value 0..1.
  paramsui::CSParaSet2 dlg(U("Po348"), U("名称"), U("d 3 1"), 0);
  auto* high = form::Find<QComboBox>(dlg, 2074);
  auto* low = form::Find<QComboBox>(dlg, 1786);
  ASSERT_NE(high, nullptr);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(form::Text(dlg, 1138), U("Po348 名称"));
  EXPECT_EQ(high->count(), 7);
  EXPECT_EQ(high->itemText(0), U("SPARASET2:30"));
  EXPECT_EQ(high->currentIndex(), 1);
  EXPECT_EQ(low->currentIndex(), 1);
  high->setCurrentIndex(4);
  low->setCurrentIndex(0);
  form::Click(dlg, 1);
  ASSERT_TRUE(dlg.result());
  EXPECT_EQ(dlg.result()->high, 6);
  EXPECT_EQ(dlg.result()->low, 0);
}

TEST_F(ServoListViewTest, FourParameterEditorReadsNibblesOrDecimalDigitsByModel) {
  struct Case {
    uint16_t model;
    uint8_t high, low;
  };
  // Both models start from 0121 and have the second digit set to 3, giving 0321. Model 0 packs the
  // digits as nibbles, 0x03 and 0x21; model 2 takes the decimal number 321 and splits it into 1
  // and 65, since 256 + 65 = 321.
  for (const Case c : {Case{0, 0x03, 0x21}, Case{2, 321 / 256, 321 % 256}}) {
    SCOPED_TRACE(c.model);
    paramsui::CSParaSet3 dlg(U("Po119"), U("名称"), U("b0121"), c.model);
    // The boxes are listed from the leftmost digit to the rightmost, matching "0121".
    const int ids[] = {2075, 1865, 1788, 1868};
    const int expected[] = {0, 1, 2, 1};
    for (int d = 0; d < 4; ++d) EXPECT_EQ(form::Find<QComboBox>(dlg, ids[d])->currentIndex(), expected[d]) << d;
    form::Find<QComboBox>(dlg, 1865)->setCurrentIndex(3);
    form::Click(dlg, 1);
    ASSERT_TRUE(dlg.result());
    EXPECT_EQ(dlg.result()->high, c.high);
    EXPECT_EQ(dlg.result()->low, c.low);
  }
}

TEST_F(ServoListViewTest, CompositeEditorOnARowWithoutValueChangesNothingWhenCancelled) {
  auto v = View({0, 0, 0, 0, 0, 0, std::nullopt});  // Po505 without value
  dialogs_->OnNextDialog([](QDialog& d) {
    EXPECT_EQ(d.objectName(), U("CSParaSet2"));
    return static_cast<int>(QDialog::Rejected);
  });
  v->OnListDblClk(Row(*v, "Po505"));
  // Cancelling keeps the mark for "no value" and leaves the project unmodified, although the
  // dialog had entries preselected.
  EXPECT_EQ(ImageValue(13), 0x80000000u);
  EXPECT_EQ(v->page().list().Cell(Row(*v, "Po505"), 3), U("—"));
  EXPECT_EQ(g_ProjectModified.load(), 0);

  dialogs_->OnNextDialog([](QDialog& d) {
    // OK on the untouched entries does store them: a row without a value becomes 0, and the cell
    // turns green as a change.
    form::Click(d, 1);  // the preselected entries
    return d.result();
  });
  v->OnListDblClk(Row(*v, "Po505"));
  EXPECT_EQ(ImageValue(13), 0u);
  EXPECT_EQ(v->page().list().Cell(Row(*v, "Po505"), 3), U("d 0 0"));
  EXPECT_EQ(v->page().list().ValueColour(Row(*v, "Po505")), params::list::kCellGreen);
}

TEST_F(ServoListViewTest, TheCopyStickListOpensTheCompositeEditors) {
  paramsui::InstallServoStickEditors();
  dialogs_->OnNextDialog([](QDialog& d) {
    // High index 0 stands for the value 2 because of the offset, while low keeps its preselected
    // 1; hence x is 2 and y is 1.
    form::Find<QComboBox>(d, 2074)->setCurrentIndex(0);
    form::Click(d, 1);
    return d.result();
  });
  int x = -1, y = -1;
  EXPECT_TRUE(ListCtrlEx::SharedHooks().twoParamDialog({U("Po348"), U("名称"), U("d 3 1")}, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 1);
  dialogs_->OnNextDialog([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  int h = -1, l = -1;
  // A cancelled dialog makes the hook return false.
  EXPECT_FALSE(ListCtrlEx::SharedHooks().fourParamDialog({U("Po119"), QString(), U("b0121")}, h, l));
  EXPECT_EQ(dialogs_->ran(), (QStringList{U("CSParaSet2"), U("CSParaSet3")}));
  // The hooks are shared, so they are emptied before another test can find them.
  ListCtrlEx::SharedHooks().twoParamDialog = nullptr;
  ListCtrlEx::SharedHooks().fourParamDialog = nullptr;
}

// A run that waits at its start until the test lets it go.
class GateJob : public params::list::BatchJob {
 public:
  // Counts itself as started before it waits, so the test knows the run is inside. The stop flag
  // is read after the gate opens, so a Stop pressed earlier takes effect at Open() and not before.
  params::list::RunResult Run(params::list::IBatchView& view, const std::atomic<bool>& stop) override {
    ++started;
    std::unique_lock lock(m_);
    // The wait checks open_ as well as the signal, so an Open() that comes first is not lost.
    cv_.wait(lock, [this] { return open_; });
    if (stop.load()) return {params::list::RunEnd::Stopped, false, {}};
    view.SetProgress(100);
    return {params::list::RunEnd::Completed, true, {}};
  }
  void Open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  std::atomic<int> started{0};

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST_F(ServoListViewTest, TransferDialogTakesEnterAsStartAndStopAndRefusesEscapeWhileRunning) {
  // The test shares the job with the dialog, so it can watch started and open the gate while the
  // run is going.
  auto job = std::make_shared<GateJob>();
  paramsui::CSParaUpDlg d(job, U("参数上载"));
  QSignalSpy ended(&d, &BatchTransferDialog::runEnded);
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 1);
  EXPECT_EQ(form::Text(d, 1114), U("SPARAUP:1"));
  EXPECT_EQ(d.windowTitle(), U("参数上载"));
  QTest::keyClick(&d, Qt::Key_Return);  // Start
  QTRY_VERIFY_WITH_TIMEOUT(job->started.load() == 1, 60000);
  EXPECT_TRUE(d.running());
  EXPECT_EQ(form::Text(d, 1954), U("停止"));
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_FALSE(d.closed());
  QTest::keyClick(&d, Qt::Key_Return);  // Stop
  // The dialog counts as not running and shows the start caption right after Stop, while the job
  // is still held at its gate; runEnded comes later, once the job returns.
  EXPECT_FALSE(d.running());
  EXPECT_EQ(form::Text(d, 1954), U("开始"));
  EXPECT_FALSE(d.closed());
  // Without this the job would wait for ever and runEnded would never come.
  job->Open();
  ASSERT_TRUE(ended.wait(60000));
  EXPECT_EQ(d.result().end, params::list::RunEnd::Stopped);
  EXPECT_FALSE(d.closed());  // a stopped run leaves the dialog open
  d.OnCancel();
  EXPECT_TRUE(d.closed());
  EXPECT_EQ(g_ParamTransferDlgOpen.load(), 0);
}

}  // namespace
