/*
 * Drives the report list in a shown window: mouse presses go to its viewport, keys to the list or
 * its cell editor, and the results are read from row states, signals, geometry and pixels.
 * Positions come from CellRect and CheckBoxRect, so the tests follow the real layout. Mind the
 * argument order: BeginCellEdit and SetCellBackColor take the column first, while CellRect,
 * GetItemText and SetItemText take the row first.
 */
#include "controls/CReportCtrl.h"

#include "support/WidgetTestUtil.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Five rows, F100 to F104, in three columns, the last one right-aligned. The default style has
// check boxes; tests about editing and colours pass a style without them.
struct ReportFixture {
  QWidget window;
  CReportCtrl* list;
  explicit ReportFixture(uint32_t exStyle = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES) {
    window.resize(420, 260);
    list = new CReportCtrl(&window);
    list->setObjectName("1054");
    list->setGeometry(10, 10, 400, 240);
    list->SetExtendedStyle(exStyle);
    list->InsertColumn(0, QStringLiteral("功能码"), LVCFMT_LEFT, 90);
    list->InsertColumn(1, QStringLiteral("名称"), LVCFMT_LEFT, 140);
    list->InsertColumn(2, QStringLiteral("设定值"), LVCFMT_RIGHT, 90);
    for (int r = 0; r < 5; ++r) {
      list->InsertRow(r, QStringLiteral("F%1").arg(100 + r));
      list->SetItemText(r, 1, QStringLiteral("参数%1").arg(r));
      list->SetItemText(r, 2, QString::number(r * 10));
    }
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // The centre is in viewport coordinates, so presses using it must go to vp(), not to the list,
  // whose origin differs.
  QPoint CellCentre(int row, int col) const { return list->CellRect(row, col).center(); }
  QWidget* vp() const { return list->viewport(); }
};

TEST(CReportCtrlWidget, CheckBoxClickNotifiesAndSelectsOnlyThatRow) {
  ReportFixture f;
  QSignalSpy checks(f.list, &CReportCtrl::checkChanged);
  // Row 0 starts out selected so that the press on row 2 has a selection to take away.
  f.list->SetRowStates(0, RS_SELECTED);
  wtest::Press(f.vp(), f.list->CheckBoxRect(2).center());
  ASSERT_EQ(checks.size(), 1);
  EXPECT_EQ(checks[0][0].toInt(), 2);
  // The signal carries the row and then the mouse message that caused the change.
  EXPECT_EQ(checks[0][1].toInt(), WM_LBUTTONDOWN);
  EXPECT_TRUE(f.list->GetCheck(2));
  EXPECT_EQ(f.list->GetRowStates(2), RS_SELECTED | RS_CHECKED | RS_FOCUSED);
  EXPECT_EQ(f.list->GetRowStates(0) & RS_SELECTED, 0u);
  // A click beside the box changes the selection but no check.
  wtest::Press(f.vp(), f.CellCentre(3, 1));
  EXPECT_EQ(checks.size(), 1);
  EXPECT_FALSE(f.list->GetCheck(3));
  EXPECT_EQ(f.list->GetNextSelectedItem(), 3);
}

TEST(CReportCtrlWidget, SpaceNeverTogglesACheck) {
  ReportFixture f;
  f.list->setFocus();
  // Row 1 is selected and focused, the state in which a list view would normally toggle its check
  // on Space.
  f.list->SetRowStates(1, RS_SELECTED | RS_FOCUSED);
  QTest::keyClick(f.list, Qt::Key_Space);
  EXPECT_FALSE(f.list->GetCheck(1));
  QTest::keyClick(f.list, Qt::Key_Down);  // arrows still move the selection
  EXPECT_EQ(f.list->GetNextSelectedItem(), 2);
}

TEST(CReportCtrlWidget, InPlaceEditingWithKeys) {
  ReportFixture f(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  f.list->SetEditable(true);
  QSignalSpy edited(f.list, &CReportCtrl::cellEdited);
  // The first press selects the row; the second, on the row now selected, opens the editor.
  wtest::Press(f.vp(), f.CellCentre(1, 1));
  EXPECT_FALSE(f.list->IsCellEditing());
  wtest::Press(f.vp(), f.CellCentre(1, 1));
  ASSERT_TRUE(f.list->IsCellEditing());
  QLineEdit* ed = f.list->cellEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->objectName(), QStringLiteral("0"));
  EXPECT_TRUE(ed->isVisible());
  EXPECT_EQ(ed->text(), QStringLiteral("参数1"));
  // The whole text is selected, so the first typed character replaces it.
  EXPECT_EQ(ed->selectedText(), QStringLiteral("参数1"));
  EXPECT_EQ(ed->geometry(), f.list->CellRect(1, 1));

  wtest::Type(ed, QStringLiteral("速度"));
  // Tab commits the open cell before moving on, which gives the one cellEdited signal.
  QTest::keyClick(ed, Qt::Key_Tab);  // to column 2, right-aligned
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(f.list->GetItemText(1, 1), QStringLiteral("速度"));
  EXPECT_EQ(f.list->model().editedColumn(), 2);
  EXPECT_TRUE(f.list->cellEditor()->alignment() & Qt::AlignRight);
  // The text of column 2 was not changed, so leaving it sends no signal.
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Tab);  // last column: back to column 0
  EXPECT_EQ(f.list->model().editedColumn(), 0);
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Down);
  EXPECT_EQ(f.list->model().editedRow(), 2);
  // This typing is dropped by Escape: row 2 keeps "F102" and the signal count stays at 1.
  QTest::keyClicks(f.list->cellEditor(), QStringLiteral("X9"));
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Escape);
  EXPECT_FALSE(f.list->IsCellEditing());
  EXPECT_EQ(f.list->GetItemText(2, 0), QStringLiteral("F102"));
  // Closing hides the editor; the object is still there to be asked.
  EXPECT_FALSE(f.list->cellEditor()->isVisible());
  EXPECT_EQ(edited.size(), 1);
}

TEST(CReportCtrlWidget, EnterWithoutChangeSendsNothing) {
  ReportFixture f(LVS_EX_FULLROWSELECT);
  f.list->SetEditable(true);
  QSignalSpy edited(f.list, &CReportCtrl::cellEdited);
  // Column 2, row 4, the last row.
  ASSERT_TRUE(f.list->BeginCellEdit(2, 4));
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Return);
  EXPECT_EQ(edited.size(), 0);
  EXPECT_FALSE(f.list->IsCellEditing());
  ASSERT_TRUE(f.list->BeginCellEdit(2, 4));
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Up);
  EXPECT_EQ(f.list->model().editedRow(), 3);
  // An edit is still open in row 3; beginning another moves the editor without a separate close.
  ASSERT_TRUE(f.list->BeginCellEdit(2, 0));
  QTest::keyClick(f.list->cellEditor(), Qt::Key_Up);  // row 0: the editor stays
  EXPECT_TRUE(f.list->IsCellEditing());
  EXPECT_EQ(f.list->model().editedRow(), 0);
  // A right click closes it with commit and opens nothing.
  f.list->cellEditor()->setText("77");
  wtest::Press(f.vp(), f.CellCentre(0, 2), Qt::RightButton);
  EXPECT_FALSE(f.list->IsCellEditing());
  EXPECT_EQ(f.list->GetItemText(0, 2), QStringLiteral("77"));
  EXPECT_EQ(edited.size(), 1);
}

TEST(CReportCtrlWidget, EditorFollowsTheScroll) {
  ReportFixture f(LVS_EX_FULLROWSELECT);
  // Sixty rows cannot all fit into the 240-pixel list, so showing row 40 has to scroll.
  for (int r = 5; r < 60; ++r) f.list->InsertRow(r, QString::number(r));
  f.list->SetEditable(true);
  ASSERT_TRUE(f.list->BeginCellEdit(1, 3));
  f.list->EnsureVisible(40);
  QApplication::processEvents();
  // CellRect is asked after the scroll, so the editor must have moved along with row 3.
  EXPECT_EQ(f.list->cellEditor()->geometry(), f.list->CellRect(3, 1));
}

TEST(CReportCtrlWidget, CellColoursArePainted) {
  ReportFixture f(LVS_EX_FULLROWSELECT);
  f.list->SetCellBackColor(2, 3, 0xA5F92D);  // value changed: light green
  f.list->SetCellBackColor(2, 4, 0x00FFFF);  // transfer failed: yellow
  f.list->viewport()->update();
  const QRect c3 = f.list->CellRect(3, 2), c4 = f.list->CellRect(4, 2);
  // Probe near the left edge of right-aligned cells, clear of their text.
  EXPECT_EQ(wtest::PixelAt(f.vp(), c3.topLeft() + QPoint(3, 3)), wtest::Rgb(0xA5F92D));
  EXPECT_EQ(wtest::PixelAt(f.vp(), c4.topLeft() + QPoint(3, 3)), wtest::Rgb(0x00FFFF));
  // Column 1 of the same row stays white, so the colour belongs to the cell and not to the row.
  // The probe 100 pixels in is still inside the 140-pixel column but beyond its short text.
  EXPECT_EQ(wtest::PixelAt(f.vp(), f.list->CellRect(3, 1).topLeft() + QPoint(100, 3)), qRgb(255, 255, 255));
  // 0xFFFFFFFF takes the cell's own colour away and the white window background returns.
  f.list->SetCellBackColor(2, 3, 0xFFFFFFFF);
  EXPECT_EQ(wtest::PixelAt(f.vp(), c3.topLeft() + QPoint(3, 3)), qRgb(255, 255, 255));
}

TEST(CReportCtrlWidget, DeletingAndHeaders) {
  ReportFixture f;
  f.list->SetCheck(1, true);
  f.list->SetCheck(3, true);
  // Rows 1 and 3 go, leaving F100, F102 and F104, so F102 moves up to row 1.
  EXPECT_EQ(f.list->DeleteRowsByState(RS_CHECKED), 2);
  EXPECT_EQ(f.list->GetItemCount(), 3);
  EXPECT_EQ(f.list->GetItemText(1, 0), QStringLiteral("F102"));
  EXPECT_EQ(f.list->GetColumnCount(), 3);
  EXPECT_EQ(f.list->header()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
  EXPECT_EQ(f.list->header()->sectionSize(2), 90);
  EXPECT_TRUE(f.list->DeleteAllItems());
  EXPECT_EQ(f.list->GetItemCount(), 0);
  // Rendering the emptied list runs its painting code with no rows.
  EXPECT_FALSE(f.list->grab().isNull());
}

}  // namespace
