/*
 * Drives a real list widget with simulated mouse and key input and checks its cell texts, cell
 * records, signals and messages. Each test builds a ListFixture, which starts as a plain list;
 * SetRowRules makes it a parameter list whose rules judge double clicks and edits, and UseCam or
 * FillCam binds it to a CamTable, so that edits change points and the rows are filled again from
 * them. The open editor is reached through the globals g_InPlaceEdit and g_InPlaceCombo, so one
 * must be open before a test types into it. Some results arrive through the event queue, so tests
 * call processEvents before they check them.
 */
#include "cam/core/CamTable.h"
#include "core/AppGlobals.h"
#include "controls/CListCtrlEx.h"
#include "core/RuntimeFlags.h"
#include "platform/MessageService.h"

#include "support/WidgetTestUtil.h"

#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace ListCtrlEx;

// Restores the process-wide state and hooks every test may change.
struct StateGuard {
  // Resetting at both ends keeps a test from inheriting state and from leaving any behind, also
  // when a failed ASSERT returns early.
  StateGuard() { Reset(); }
  ~StateGuard() { Reset(); }
  static void Reset() {
    g_ProductLine = 0;
    g_DeviceModelCode = 0;
    g_LanguageType = 0;
    g_ProjectModified = 0;
    SharedHooks() = TypedListHooks{};
  }
};

// The guard is declared first, so the globals are reset before the window is built and again after
// the window has destroyed the list, its child. The order of these members matters.
struct ListFixture {
  StateGuard guard;
  QWidget window;
  CListCtrlEx* list;
  explicit ListFixture(int rows = 5, std::initializer_list<int> types = {CT_EDIT, CT_EDIT, CT_EDIT, CT_EDIT}) {
    window.resize(460, 300);
    list = new CListCtrlEx(&window);
    // The numeric object name comes back as the first argument of editEnded, where
    // EscReportsTheInitialText expects 1234.
    list->setObjectName("1234");
    list->setGeometry(10, 10, 440, 280);
    int c = 0;
    for (int t : types) {
      list->InsertTypedColumn(c, QStringLiteral("列%1").arg(c + 1), 100, t, LVCFMT_LEFT);
      ++c;
    }
    for (int r = 0; r < rows; ++r) {
      list->InsertItem(r, QString::number(r + 1));
      // Texts name their cell, counted from 0: row 1, column 2 holds "1-2". Column 0 holds the row
      // number counted from 1.
      for (int k = 1; k < c; ++k) list->SetItemText(r, k, QStringLiteral("%1-%2").arg(r).arg(k));
    }
    window.show();
    QApplication::setActiveWindow(&window);
  }
  QWidget* vp() const { return list->viewport(); }
  // Gives the middle of the cell in viewport coordinates, so clicks must go to vp() and not to the
  // list itself.
  QPoint At(int row, int col) const { return list->CellRectOf(row, col).center(); }
  CInPlaceEdit* Editor() const { return g_InPlaceEdit.data(); }
  // The list shows a cam table, as the cam page's does.
  std::shared_ptr<cam::CamTable> camTable;
  // The test keeps its own shared pointer to the table, so it can read the points the list's rules
  // change.
  void UseCam() {
    camTable = std::make_shared<cam::CamTable>();
    list->SetTableRules(cam::BindTableRules(camTable));
  }
  void FillCam(int n) {
    UseCam();
    // Masters rise in steps of 10 and slaves in steps of 2, so row 3 shows master 30 and the
    // points start out sorted.
    for (int i = 0; i < n; ++i) camTable->Points().push_back({i * 10, i * 2, 0});
    list->FillRows();
  }
};

TEST(CListCtrlExWidget, CheckAndRadioCells) {
  ListFixture f(4, {CT_TEXT, CT_CHECKBOX, CT_RADIO, CT_RADIO});
  QSignalSpy toggled(f.list, &CListCtrlEx::cellCheckToggled);
  QSignalSpy set(f.list, &CListCtrlEx::cellCheckSet);
  QSignalSpy clicked(f.list, &CListCtrlEx::cellClicked);
  const QRect cell = f.list->CellRectOf(1, 1);
  // The check box sits at the left edge of the cell: 10 pixels in hits it, while 5 pixels from the
  // right edge misses it.
  wtest::Press(f.vp(), QPoint(cell.left() + 10, cell.center().y()));
  EXPECT_TRUE(f.list->CellInfoAt(1, 1)->checked());
  ASSERT_EQ(toggled.size(), 1);
  EXPECT_EQ(toggled[0][2].toInt(), 2);
  EXPECT_EQ(set.size(), 1);
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 1);
  EXPECT_EQ(clicked[0][1].toInt(), 1);
  // On the text beside the box: no toggle.
  wtest::Press(f.vp(), QPoint(cell.right() - 5, cell.center().y()));
  EXPECT_TRUE(f.list->CellInfoAt(1, 1)->checked());
  EXPECT_EQ(toggled.size(), 1);
  // Radio cells of one group exclude each other; a checked radio stays checked.
  f.list->CellInfoAt(0, 3)->radioGroup = 2;
  f.list->SetCellCheck(2, 2, true);
  // Cell (2, 2) is in group 2 through its column and (0, 3) was just put there, so checking one
  // clears the other across rows and columns.
  f.list->SetCellCheck(0, 3, true);
  EXPECT_FALSE(f.list->CellInfoAt(2, 2)->checked());
  EXPECT_TRUE(f.list->CellInfoAt(0, 3)->checked());
  f.list->SetCellCheck(0, 3, false);
  EXPECT_TRUE(f.list->CellInfoAt(0, 3)->checked());
  f.list->SetCellCheck(0, 0, true);  // a text cell: nothing
  EXPECT_FALSE(f.list->CellInfoAt(0, 0)->checked());
  EXPECT_FALSE(f.list->grab().isNull());
}

TEST(CListCtrlExWidget, CamListIgnoresRowZeroAndColumnThree) {
  ListFixture f(5, {CT_TEXT, CT_EDIT, CT_EDIT, CT_EDIT});
  f.UseCam();
  QSignalSpy clicked(f.list, &CListCtrlEx::cellClicked);
  // A click on row 0 or column 3 of a cam list gives neither a signal nor a selection.
  wtest::Press(f.vp(), f.At(0, 1));
  wtest::Press(f.vp(), f.At(2, 3));
  EXPECT_EQ(clicked.size(), 0);
  EXPECT_EQ(f.list->GetSelectedCount(), 0);
  wtest::Press(f.vp(), f.At(2, 1));
  EXPECT_EQ(clicked.size(), 1);
  EXPECT_EQ(f.list->GetNextSelectedItem(), 2);
  EXPECT_EQ(f.list->editRow(), 2);
  // Column 0 does not change the selection.
  wtest::Press(f.vp(), f.At(3, 0));
  EXPECT_EQ(f.list->GetNextSelectedItem(), 2);
  EXPECT_EQ(f.list->GetItemState(3, LVIS_SELECTED), 0u);
  // Right click: the list marks it (taken once) and queues a notification.
  QSignalSpy right(f.list, &CListCtrlEx::cellRightClicked);
  EXPECT_FALSE(f.list->TakeRightClick());
  wtest::Press(f.vp(), f.At(4, 2), Qt::RightButton);
  EXPECT_TRUE(f.list->TakeRightClick());
  EXPECT_FALSE(f.list->TakeRightClick());
  // The mark is set at once, but the signal is queued, so it is still absent here and arrives with
  // processEvents.
  EXPECT_EQ(right.size(), 0);
  QApplication::processEvents();
  ASSERT_EQ(right.size(), 1);
  EXPECT_EQ(right[0][0].toInt(), 4);
}

TEST(CListCtrlExWidget, DisabledEditCellIsGreyAndNotSelectedByTheTypeRule) {
  ListFixture f;
  f.list->CellInfoAt(2, 0)->flags &= ~CELL_ENABLED;
  // Full block characters fill the cell with solid text colour, so the search below finds pixels
  // of the exact grey and not just blended glyph edges.
  f.list->SetItemText(2, 0, QStringLiteral("██████"));
  const QImage img = f.list->viewport()->grab().toImage();
  const QRect cell = f.list->CellRectOf(2, 0);
  bool grey = false;
  // Setting the alpha bits before the comparison makes it depend on the colour alone.
  for (int x = cell.left(); x < cell.right(); ++x)
    for (int y = cell.top(); y < cell.bottom(); ++y) grey |= (img.pixel(x, y) | 0xFF000000) == qRgb(192, 192, 192);
  EXPECT_TRUE(grey);
  wtest::Press(f.vp(), f.At(2, 0));
  EXPECT_EQ(f.list->GetSelectedCount(), 0);
  EXPECT_NE(f.list->editRow(), 2);
}

TEST(CListCtrlExWidget, InPlaceEditFiltersTypingAndPaste) {
  ListFixture f;
  f.list->SetRowRules({});  // a copy-stick list
  g_ProductLine = 1;
  f.list->CellInfoAt(1, 2)->allowedChars = QStringLiteral("0123456789");
  QSignalSpy opening(f.list, &CListCtrlEx::editorOpening);
  ASSERT_TRUE(f.list->BeginCellEditor(1, 2));
  EXPECT_EQ(opening.size(), 1);
  CInPlaceEdit* ed = f.Editor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->objectName(), QStringLiteral("1000001"));
  // The editor opens with the cell's text selected, so typing would replace it.
  EXPECT_EQ(ed->selectedText(), QStringLiteral("1-2"));
  ed->clear();
  QTest::keyClicks(ed, "12a3");
  EXPECT_EQ(ed->text(), QStringLiteral("123"));
  QApplication::clipboard()->setText("45x");
  // A paste with one forbidden character is refused as a whole: "45x" adds nothing, not even 45.
  // While typing, just the forbidden key is dropped, so "12a3" gives 123.
  ed->PasteChecked();
  EXPECT_EQ(ed->text(), QStringLiteral("123"));
  QApplication::clipboard()->setText("45");
  // Ctrl+V goes through the same check and inserts at the cursor, so 45 lands behind 123.
  QTest::keyClick(ed, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ed->text(), QStringLiteral("12345"));
}

TEST(CListCtrlExWidget, EscReportsTheInitialText) {
  ListFixture f;
  g_ProductLine = 1;  // inverter copy stick: the float rule
  g_DeviceModelCode = 100;
  RowRules rules;  // as an inverter copy stick's
  rules.endEdit = [](const QString& t) { return FloatRule(KeepNumericChars(t)); };
  f.list->SetRowRules(rules);
  f.list->SetItemText(1, 2, QStringLiteral("50.5"));
  QSignalSpy ended(f.list, &CListCtrlEx::editEnded);
  ASSERT_TRUE(f.list->BeginCellEditor(1, 2));
  f.Editor()->setText("70000");
  // Escape still emits editEnded, but with the text the cell had on opening. The typed 70000 must
  // not show up, not even clamped to 65535.
  QTest::keyClick(f.Editor(), Qt::Key_Escape);
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended[0][0].toInt(), 1234);
  EXPECT_EQ(ended[0][3].toString(), QStringLiteral("50.5"));
  EXPECT_EQ(f.list->GetItemText(1, 2), QStringLiteral("50.5"));
  ASSERT_TRUE(f.list->BeginCellEditor(1, 2));
  f.Editor()->setText("70000");
  // Return hands the typed text to the rule, and 70000 is stored as the upper limit 65535.
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  ASSERT_EQ(ended.size(), 2);
  EXPECT_EQ(f.list->GetItemText(1, 2), QStringLiteral("65535"));
  QApplication::processEvents();
  EXPECT_TRUE(g_InPlaceEdit.isNull());
}

TEST(CListCtrlExWidget, TheProjectsProductLineLeavesAListWithoutRulesAlone) {
  // Whatever project is open, a list whose owner gave no rules hands a
  // double click back without an editor and keeps the text of an edit.
  for (uint8_t line : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
    ListFixture f(3);
    // The product line must be set after the fixture is built, because the fixture's guard resets
    // it to 0.
    g_ProductLine = line;
    QSignalSpy handedBack(f.list, &CListCtrlEx::cellDoubleClicked);
    wtest::DoubleClick(f.vp(), f.At(0, 2));
    wtest::DoubleClick(f.vp(), f.At(1, 1));
    QApplication::processEvents();
    EXPECT_EQ(handedBack.size(), 2) << int{line};
    EXPECT_TRUE(g_InPlaceEdit.isNull()) << int{line};
    EXPECT_FALSE(f.list->CellInfoAt(1, 0)->checked()) << int{line};
    ASSERT_TRUE(f.list->BeginCellEditor(2, 2));
    // Either numeric rule would change this text, to -32000, so finding it unchanged shows that no
    // such rule ran.
    f.Editor()->setText("-40000.5a");
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.list->GetItemText(2, 2), QStringLiteral("-40000.5a")) << int{line};
    QApplication::processEvents();
  }
}

TEST(CListCtrlExWidget, CopyStickRowsFollowTheRowRulesTheOwnerGives) {
  ListFixture f(3);
  g_ProductLine = 0;
  f.list->SetItemText(1, 1, QStringLiteral("Po002"));
  f.list->SetItemText(2, 1, QStringLiteral("Po003"));
  QStringList asked;
  RowRules rules;
  // The hook gets the texts of columns 1 and 2 of the clicked row. Its set function writes the
  // value cell, and its result decides whether the editor opens.
  rules.doubleClick = [&](const QString& code, const QString& value, const std::function<void(const QString&)>& set) {
    asked << code + u'=' + value;
    if (code == "Po002") set(QStringLiteral("b123a"));
    return code == "Po003";  // only Po003 goes on to the editor
  };
  rules.endEdit = [](const QString& text) { return text + QStringLiteral("!"); };
  f.list->SetRowRules(rules);
  wtest::DoubleClick(f.vp(), f.At(1, 2));
  EXPECT_EQ(f.list->GetItemText(1, 2), QStringLiteral("b123a"));
  EXPECT_TRUE(g_InPlaceEdit.isNull());
  wtest::DoubleClick(f.vp(), f.At(2, 2));
  // The value passed for Po002 is the one from before set wrote b123a, and each double click asked
  // once.
  EXPECT_EQ(asked, (QStringList{"Po002=1-2", "Po003=2-2"}));
  ASSERT_FALSE(g_InPlaceEdit.isNull());
  f.Editor()->setText("-0012x");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.list->GetItemText(2, 2), QStringLiteral("-0012x!"));
  // Without rules the list's own editor opens and keeps the text typed.
  f.list->SetRowRules({});
  // Empty rules still count as rules: column 2 opens the editor here, whereas a list that was
  // never given any hands the double click back.
  wtest::DoubleClick(f.vp(), f.At(0, 2));
  ASSERT_FALSE(g_InPlaceEdit.isNull());
  f.Editor()->setText("7a");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.list->GetItemText(0, 2), QStringLiteral("7a"));
}

TEST(CListCtrlExWidget, TheOwnersRulesMakeAParameterRowList) {
  ListFixture f(3);
  QSignalSpy handedBack(f.list, &CListCtrlEx::cellDoubleClicked);
  // A list without row rules is no copy-stick list: a double click on
  // column 1 is handed back and an edit keeps its text.
  wtest::DoubleClick(f.vp(), f.At(1, 1));
  QApplication::processEvents();
  EXPECT_EQ(handedBack.size(), 1);
  EXPECT_TRUE(g_InPlaceEdit.isNull());
  ASSERT_TRUE(f.list->BeginCellEditor(1, 2));
  f.Editor()->setText("x7");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.list->GetItemText(1, 2), QStringLiteral("x7"));
  QApplication::processEvents();
  // Given row rules it is one: only the value column takes a double click,
  // and the rules judge the edit.
  RowRules rules;
  // The brackets make it visible in the cell that the rule ran, and that it ran once.
  rules.endEdit = [](const QString& text) { return QStringLiteral("<%1>").arg(text); };
  f.list->SetRowRules(rules);
  handedBack.clear();
  wtest::DoubleClick(f.vp(), f.At(1, 1));
  QApplication::processEvents();
  EXPECT_EQ(handedBack.size(), 0);
  EXPECT_TRUE(g_InPlaceEdit.isNull());
  wtest::DoubleClick(f.vp(), f.At(2, 2));
  ASSERT_FALSE(g_InPlaceEdit.isNull());
  f.Editor()->setText("5");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(f.list->GetItemText(2, 2), QStringLiteral("<5>"));
}

TEST(CListCtrlExWidget, CamEditsThroughTheEditorKeepRowsAndPointsInStep) {
  ListFixture f(0);
  // The recorder collects the messages so that the test can compare their texts and count.
  msg::MessageRecorder rec;
  f.FillCam(8);
  EXPECT_EQ(f.list->GetItemText(3, 1), QStringLiteral("30"));
  ASSERT_TRUE(f.list->BeginCellEditor(3, 1));
  // Master 10 already belongs to row 1, so the edit is refused with a message and the cell shows
  // 30 again.
  f.Editor()->setText("10");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("主轴已存在该坐标，请重新输入！")});
  EXPECT_EQ(rec.last().caption, QStringLiteral("提示"));
  EXPECT_EQ(f.list->GetItemText(3, 1), QStringLiteral("30"));
  QApplication::processEvents();
  ASSERT_TRUE(f.list->BeginCellEditor(3, 1));
  f.Editor()->setText("75");  // past rows 4 to 7: the table is sorted and refilled
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(f.camTable->Changed());
  EXPECT_EQ(g_ProjectModified.load(), 0);  // the cam table is no part of the project
  // Sorting moves 75 from row 3 to row 7, behind 70. The rows must then be numbered from 1 again
  // and show the masters in the order of the points.
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(f.list->GetItemText(r, 0), QString::number(r + 1));
    EXPECT_EQ(f.list->GetItemText(r, 1), QString::number(f.camTable->Points()[static_cast<size_t>(r)].master));
  }
  EXPECT_EQ(f.camTable->Points()[7].master, 75);
}

TEST(CListCtrlExWidget, ScrollBarClickSilencesTheWarningOnce) {
  ListFixture f(0);
  msg::MessageRecorder rec;
  // Sixty rows do not fit into the list's height of 280, which gives it the vertical scroll bar
  // this test clicks.
  f.FillCam(60);
  QApplication::processEvents();  // lets the list lay out its scroll bars
  ASSERT_TRUE(f.list->BeginCellEditor(3, 1));
  f.Editor()->setText("abc");
  QScrollBar* bar = f.list->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // The click on the bar ends the edit. The invalid text is dropped without a message and the cell
  // keeps 30.
  wtest::Press(bar, QPoint(bar->width() / 2, bar->height() - 5));
  QApplication::processEvents();
  EXPECT_EQ(rec.count(), 0u);
  EXPECT_EQ(f.list->GetItemText(3, 1), QStringLiteral("30"));
  // The mark left by the click has been used up, so the same invalid text in the next edit does
  // bring the warning.
  EXPECT_FALSE(f.list->nonClientClick());
  ASSERT_TRUE(f.list->BeginCellEditor(4, 1));
  f.Editor()->setText("abc");
  QTest::keyClick(f.Editor(), Qt::Key_Return);
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("请输入有效数字！")});
}

TEST(CListCtrlExWidget, CamPointDialogAndSelection) {
  ListFixture f(0);
  msg::MessageRecorder rec;
  f.FillCam(6);
  f.list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Row 0 does not count as a row to edit: although it is selected, the user is asked to select
  // one.
  f.list->EditSelectedRow();
  EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("请选中待编辑数据！")});
  double seenMaster = -1;
  // The hook stands in for the dialog: it changes master and slave through the references, and
  // true accepts them.
  f.camTable->pointDialog = [&](double& m, double& s) {
    seenMaster = m;
    m = 45.9;
    s = -7.5;
    return true;
  };
  wtest::DoubleClick(f.vp(), f.At(2, 1));  // the cam branch runs the dialog for the row
  EXPECT_DOUBLE_EQ(seenMaster, 20.0);
  // The fractions are cut towards zero, 45.9 to 45 and -7.5 to -7. Without the old 20 the masters
  // sort as 0, 10, 30, 40, 45, 50, which puts the point at index 4.
  EXPECT_EQ(f.camTable->Points()[4].master, 45);
  EXPECT_EQ(f.camTable->Points()[4].slave, -7);
  EXPECT_EQ(f.list->GetItemText(4, 1), QStringLiteral("45"));
  EXPECT_EQ(f.list->editRow(), 4);  // the point moved by the sort; the row follows it
  EXPECT_EQ(f.list->GetNextSelectedItem(), 4);
  // A master in use is refused by the dialog rule.
  f.camTable->pointDialog = [](double& m, double&) {
    m = 10;
    return true;
  };
  // Row 4 is still selected, so this edits the moved point. Master 10 is in use by row 1 and the
  // point keeps 45.
  f.list->EditSelectedRow();
  EXPECT_EQ(rec.texts().last(), QStringLiteral("主轴已存在该坐标！"));
  EXPECT_EQ(f.camTable->Points()[4].master, 45);
}

TEST(CListCtrlExWidget, DeleteRowWithCellsKeepsTheOthersStates) {
  ListFixture f(5, {CT_CHECKBOX, CT_EDIT});
  f.list->SetCellCheck(3, 0, true);
  f.list->CellInfoAt(4, 1)->flags &= ~CELL_ENABLED;
  // The records must move up with their rows: the check goes from row 3 to 2 and the disabled cell
  // from row 4 to 3, while row 1 stays as it was.
  EXPECT_TRUE(f.list->DeleteRowWithCells(2));
  EXPECT_EQ(f.list->GetItemCount(), 4);
  EXPECT_TRUE(f.list->CellInfoAt(2, 0)->checked());
  EXPECT_FALSE(f.list->CellInfoAt(3, 1)->enabled());
  EXPECT_TRUE(f.list->CellInfoAt(1, 1)->enabled());
  // A row past the end is refused with false.
  EXPECT_FALSE(f.list->DeleteRowWithCells(9));
}

TEST(CListCtrlExWidget, ComboAndProgressCells) {
  ListFixture f(3, {CT_TEXT, CT_COMBO, CT_PROGRESS});
  RowRules rules;  // as a servo copy stick's
  rules.endEdit = [](const QString& t) { return IntegerRule(KeepNumericChars(t)); };
  f.list->SetRowRules(rules);
  f.list->CellInfoAt(1, 1)->items = QStringList{"Off", "On", "Auto"};
  // The cell text is matched to the items without regard to case, so "on" selects "On" when the
  // combo opens.
  f.list->SetItemText(1, 1, "on");
  f.list->CellInfoAt(1, 2)->progressPos = 40;
  f.list->displayFlags = 1;
  EXPECT_FALSE(f.list->grab().isNull());
  QSignalSpy ended(f.list, &CListCtrlEx::editEnded);
  // A single press opens the combo, with no double click needed.
  wtest::Press(f.vp(), f.At(1, 1));
  ASSERT_FALSE(g_InPlaceCombo.isNull());
  EXPECT_EQ(g_InPlaceCombo->objectName(), QStringLiteral("1000002"));
  EXPECT_EQ(g_InPlaceCombo->currentText(), QStringLiteral("On"));
  g_InPlaceCombo->setCurrentIndex(2);
  // Return sends the chosen item through endEdit: the filter leaves nothing of "Auto", and
  // IntegerRule turns empty text into 0.
  QTest::keyClick(g_InPlaceCombo.data(), Qt::Key_Return);
  ASSERT_EQ(ended.size(), 1);
  // A copy-stick list's rule gets the combo's text: "Auto" has no digits.
  EXPECT_EQ(ended[0][3].toString(), QStringLiteral("0"));
}

}  // namespace
