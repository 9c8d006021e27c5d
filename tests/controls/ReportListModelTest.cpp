/*
 * Tests the list's model without a window. A fake editor implements the port through which the
 * model opens, reads and hides its edit control, and the fixture records the model's check and
 * edit callbacks. Clicks pass through MouseButton together with a function that imitates the list
 * view's own handling. Tests often write to rows() directly, which goes past the model's rules and
 * so can set up states such as two checks in single-check style. BeginCellEdit and
 * SetCellBackColor take the column first; the row store, the colour getters and the recorded pairs
 * have the row first.
 */
#include "controls/core/ReportListModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The editor window as a test sees it: records what the model asks of it.
struct FakeEditor : CellEditorPort {
  bool Open(int row, int col, const QString& t, uint32_t align) override {
    // A refused open leaves the recorded values alone, so opens counts successes.
    if (failOpen) return false;
    open = true;
    openedAt = {row, col};
    text = t;
    alignment = align;
    ++opens;
    return true;
  }
  QString Text() const override { return text; }
  void Hide() override { open = false; }
  void EnsureVisible(int row) override { visibleRow = row; }

  bool open = false;
  bool failOpen = false;
  std::pair<int, int> openedAt{-1, -1};
  // Tests assign to this to play the user's typing; the model reads it back through Text() when it
  // commits.
  QString text;
  // 99 is none of the ES_ alignment values, so an alignment that was never passed cannot be
  // mistaken for ES_LEFT, which is 0.
  uint32_t alignment = 99;
  int opens = 0;
  int visibleRow = -1;
};

// The callbacks capture this, so a Fixture must not be copied or moved.
struct Fixture {
  ReportListModel m;
  FakeEditor editor;
  std::vector<std::pair<int, int>> checks, edits;

  explicit Fixture(int rows = 4, int cols = 3) {
    m.SetEditorPort(&editor);
    m.onCheckChanged = [this](int row, int msg) { checks.emplace_back(row, msg); };
    m.onCellEdited = [this](int row, int col) { edits.emplace_back(row, col); };
    for (int c = 0; c < cols; ++c) m.InsertColumn(c, QStringLiteral("C%1").arg(c), LVCFMT_LEFT, 60);
    for (int r = 0; r < rows; ++r) {
      m.InsertRow(r, QStringLiteral("r%1").arg(r));
      // Texts name their place: row 1, column 2 holds "r1c2", while column 0 holds just "r1".
      for (int c = 1; c < cols; ++c) m.rows().SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
  }
  // A left click as the list view handles it: selects and focuses the row,
  // and toggles the check box when the click is on it.
  void Click(int msg, int row, int col, bool onCheckBox = false) {
    // The model gets the list's handling as a function, so it can act both before and after the
    // row states change.
    m.MouseButton(msg, row, col, [&] {
      if (row < 0) return;
      // Windows sends a double-click message in place of the second button-down, so both have to
      // toggle.
      if (onCheckBox && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) m.rows().SetCheck(row, !m.rows().GetCheck(row));
      // A middle click leaves selection and focus as they are; left and right clicks move them.
      if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONDBLCLK) return;
      // Deselecting first makes the clicked row the single selected one.
      m.rows().DeselectAll();
      m.rows().SetSelected(row, true);
      m.rows().SetFocused(row, true);
    });
  }
};

TEST(ReportListModel, RowStateWordHoldsOneOfEachPair) {
  Fixture f;
  EXPECT_EQ(f.m.GetRowStates(0), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);
  EXPECT_TRUE(f.m.SetRowStates(1, RS_SELECTED | RS_CHECKED | RS_FOCUSED));
  EXPECT_EQ(f.m.GetRowStates(1), RS_SELECTED | RS_CHECKED | RS_FOCUSED);
  EXPECT_TRUE(f.m.SetRowStates(2, RS_FOCUSED));
  // Focusing row 2 takes the focus from row 1. The mask picks out the focus pair, as row 1 keeps
  // its other states.
  EXPECT_EQ(f.m.GetRowStates(1) & (RS_FOCUSED | RS_UNFOCUSED), RS_UNFOCUSED);  // one focused row
  // An empty state word is refused, and so is row 9 of a four-row list.
  EXPECT_FALSE(f.m.SetRowStates(1, 0));
  EXPECT_FALSE(f.m.SetRowStates(9, RS_SELECTED));
  // A row outside the list reads like a plain row, not as 0, so the result cannot tell whether the
  // row exists.
  EXPECT_EQ(f.m.GetRowStates(9), RS_UNSELECTED | RS_UNCHECKED | RS_UNFOCUSED);
}

TEST(ReportListModel, DeleteRowsByState) {
  // A row has to match all the given bits. Rows 1 and 3 are checked and row 1 is also selected, so
  // RS_CHECKED | RS_SELECTED removes row 1 alone. RS_ALL takes every row even with another bit
  // added, and 0 takes none.
  struct Case {
    uint32_t mask;
    int deleted;
    QStringList left;
  } cases[] = {
      {RS_CHECKED, 2, {"r0", "r2"}},
      {RS_CHECKED | RS_SELECTED, 1, {"r0", "r2", "r3"}},
      {RS_UNCHECKED, 2, {"r1", "r3"}},
      {RS_ALL, 4, {}},
      {RS_ALL | RS_CHECKED, 4, {}},
      {0, 0, {"r0", "r1", "r2", "r3"}},
  };
  for (const auto& c : cases) {
    // Deletion shifts the rows, so each case starts from a fresh list.
    Fixture f;
    f.m.rows().SetCheck(1, true);
    f.m.rows().SetCheck(3, true);
    f.m.rows().SetSelected(1, true);
    EXPECT_EQ(f.m.DeleteRowsByState(c.mask), c.deleted) << c.mask;
    QStringList left;
    for (int r = 0; r < f.m.rows().RowCount(); ++r) left << f.m.rows().GetItemText(r, 0);
    EXPECT_EQ(left, c.left) << c.mask;
  }
  Fixture empty(0);
  EXPECT_EQ(empty.m.DeleteRowsByState(RS_ALL), 0);
}

TEST(ReportListModel, SingleCheckStyleKeepsTheFirstCheck) {
  Fixture f(5);
  f.m.SetCheckStyle(RC_CHKBOX_SINGLE);
  // Written straight to the row store, so both checks stand although the style allows one;
  // checking row 1 through the model then clears them.
  f.m.rows().SetCheck(3, true);
  f.m.rows().SetCheck(4, true);
  EXPECT_TRUE(f.m.SetRowStates(1, RS_CHECKED));
  EXPECT_EQ(f.m.FirstCheckedRow(), 1);
  EXPECT_FALSE(f.m.rows().GetCheck(3));
  EXPECT_FALSE(f.m.rows().GetCheck(4));

  // The result counts the rows treated, not the checks left: all five match, but the style leaves
  // just row 0 checked.
  EXPECT_EQ(f.m.SetRowStatesByMask(RS_ALL, RS_CHECKED), 5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(f.m.rows().GetCheck(r), r == 0) << r;

  // KeepSingleCheck only looks after the given row.
  f.m.rows().SetCheck(2, true);
  f.m.rows().SetCheck(4, true);
  // Row 0 lies before the given row and keeps its check; row 4 lies after it and loses its own.
  f.m.KeepSingleCheck(2);
  EXPECT_TRUE(f.m.rows().GetCheck(0));
  EXPECT_TRUE(f.m.rows().GetCheck(2));
  EXPECT_FALSE(f.m.rows().GetCheck(4));
  // With -1 the whole list lies after the given row, so row 2 is now reached.
  f.m.KeepSingleCheck(-1);
  EXPECT_FALSE(f.m.rows().GetCheck(2));
}

TEST(ReportListModel, SetRowStatesByMaskTreatsMatchingRows) {
  Fixture f(5);
  f.m.rows().SetSelected(1, true);
  f.m.rows().SetSelected(3, true);
  EXPECT_EQ(f.m.SetRowStatesByMask(0, RS_CHECKED), 0);
  // The mask asks for selected rows and the new state unselects them, so the change undoes its own
  // condition; both rows must still be treated.
  EXPECT_EQ(f.m.SetRowStatesByMask(RS_SELECTED, RS_CHECKED | RS_UNSELECTED), 2);
  EXPECT_TRUE(f.m.rows().GetCheck(1));
  EXPECT_TRUE(f.m.rows().GetCheck(3));
  EXPECT_TRUE(f.m.rows().SelectedRows().empty());
  EXPECT_EQ(f.m.SetRowStatesByMask(RS_CHECKED, RS_UNCHECKED), 2);
  EXPECT_EQ(f.m.FirstCheckedRow(), -1);
}

TEST(ReportListModel, CheckClickRuleByStyle) {
  // before and after are the check states around the click. NONE keeps the new state but returns
  // false. NORMAL and SINGLE return true and notify when the state differs. FIXED returns true as
  // well, yet puts the earlier state back and notifies nobody.
  struct Case {
    int style;
    bool before, after;
    bool result;
    bool checkAfter;
    bool notified;
  } cases[] = {
      {RC_CHKBOX_NONE, false, true, false, true, false},
      {RC_CHKBOX_NORMAL, false, true, true, true, true},
      {RC_CHKBOX_NORMAL, true, false, true, false, true},
      {RC_CHKBOX_NORMAL, true, true, false, true, false},
      {RC_CHKBOX_SINGLE, false, true, true, true, true},
      {RC_CHKBOX_FIXED, false, true, true, false, false},
      {RC_CHKBOX_FIXED, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.m.SetCheckStyle(c.style);
    f.m.rows().SetCheck(0, true);  // another checked row
    // Selecting row 3 beforehand shows that a notified click moves the selection to the clicked
    // row.
    f.m.rows().SetSelected(3, true);
    // The list has already toggled the box by the time the model is asked, so the row store holds
    // the new state here.
    f.m.rows().SetCheck(2, c.after);
    EXPECT_EQ(f.m.ApplyCheckClick(2, c.before, c.after, WM_RBUTTONDOWN), c.result) << c.style;
    EXPECT_EQ(f.m.rows().GetCheck(2), c.checkAfter) << c.style;
    EXPECT_EQ(!f.checks.empty(), c.notified) << c.style;
    if (c.notified) {
      EXPECT_EQ(f.checks[0], std::make_pair(2, WM_RBUTTONDOWN));
      EXPECT_EQ(f.m.rows().SelectedRows(), std::vector<int>{2});
      EXPECT_TRUE(f.m.rows().IsFocused(2));
    }
    if (c.style == RC_CHKBOX_SINGLE) {
      EXPECT_FALSE(f.m.rows().GetCheck(0));
    }
  }
  Fixture f;
  EXPECT_FALSE(f.m.ApplyCheckClick(7, false, true, WM_LBUTTONDOWN));
}

TEST(ReportListModel, CheckBoxClickSelectsNotifiesAndOpensNoEditor) {
  Fixture f;
  f.m.m_bEditable = true;
  f.m.rows().SetSelected(0, true);
  f.Click(WM_LBUTTONDOWN, 2, 0, true);
  EXPECT_TRUE(f.m.rows().GetCheck(2));
  EXPECT_EQ(f.m.rows().SelectedRows(), std::vector<int>{2});
  EXPECT_EQ(f.checks, (std::vector<std::pair<int, int>>{{2, WM_LBUTTONDOWN}}));
  EXPECT_FALSE(f.editor.open);
  // The row is now selected and focused, but a further check-box click
  // still only toggles.
  f.Click(WM_LBUTTONDOWN, 2, 0, true);
  EXPECT_FALSE(f.m.rows().GetCheck(2));
  EXPECT_FALSE(f.editor.open);
}

TEST(ReportListModel, SecondClickOnSelectedRowEditsAndEnterCommits) {
  Fixture f;
  f.m.m_bEditable = true;
  f.Click(WM_LBUTTONDOWN, 1, 2);
  EXPECT_FALSE(f.editor.open);
  EXPECT_FALSE(f.m.IsCellEditing());
  // The first click left row 1 selected and focused, which is what lets this one open the editor.
  f.Click(WM_LBUTTONDOWN, 1, 2);
  ASSERT_TRUE(f.editor.open);
  EXPECT_EQ(f.editor.openedAt, std::make_pair(1, 2));
  EXPECT_EQ(f.editor.text, QStringLiteral("r1c2"));
  EXPECT_TRUE(f.m.IsCellEditing());

  // Enter with the same text: nothing written, nothing sent.
  EXPECT_TRUE(f.m.HandleKey(EditKey::Enter));
  EXPECT_FALSE(f.editor.open);
  EXPECT_TRUE(f.edits.empty());
  // With no edit open there is nothing to end, and the call says so with false.
  EXPECT_FALSE(f.m.EndCellEdit(true));

  ASSERT_TRUE(f.m.BeginCellEdit(2, 1));
  f.editor.text = QStringLiteral("new");
  EXPECT_TRUE(f.m.HandleKey(EditKey::Enter));
  EXPECT_EQ(f.m.rows().GetItemText(1, 2), QStringLiteral("new"));
  // Editing began at column 2, row 1, and is reported as row 1, column 2.
  EXPECT_EQ(f.edits, (std::vector<std::pair<int, int>>{{1, 2}}));
  // -1 means that no cell is being edited.
  EXPECT_EQ(f.m.editedRow(), -1);
}

TEST(ReportListModel, EscKeepsTheCellText) {
  Fixture f;
  f.m.m_bEditable = true;
  ASSERT_TRUE(f.m.BeginCellEdit(1, 0));
  f.editor.text = QStringLiteral("typed");
  // Esc is consumed like Enter but neither writes the text nor calls onCellEdited.
  EXPECT_TRUE(f.m.HandleKey(EditKey::Esc));
  EXPECT_EQ(f.m.rows().GetItemText(0, 1), QStringLiteral("r0c1"));
  EXPECT_TRUE(f.edits.empty());
  EXPECT_FALSE(f.m.IsCellEditing());
}

TEST(ReportListModel, KeysMoveTheEditor) {
  Fixture f(3, 3);
  f.m.m_bEditable = true;
  ASSERT_TRUE(f.m.BeginCellEdit(2, 1));
  f.editor.text = QStringLiteral("x");
  // Tab commits "x" to row 1, column 2 on its way to column 0.
  EXPECT_TRUE(f.m.HandleKey(EditKey::Tab));  // last column: column 0 of the same row
  EXPECT_EQ(f.editor.openedAt, std::make_pair(1, 0));
  EXPECT_EQ(f.m.rows().GetItemText(1, 2), QStringLiteral("x"));
  EXPECT_TRUE(f.m.HandleKey(EditKey::Up));
  EXPECT_EQ(f.editor.openedAt, std::make_pair(0, 0));
  // The model asks the port to scroll the target row into view when it moves the editor up.
  EXPECT_EQ(f.editor.visibleRow, 0);
  EXPECT_FALSE(f.m.HandleKey(EditKey::Up));  // row 0: passes on, editor stays
  EXPECT_TRUE(f.m.IsCellEditing());
  EXPECT_EQ(f.m.editedRow(), 0);
  // Two steps lead from row 0 to row 2, the last of three; a third returns false and the editor
  // stays.
  EXPECT_TRUE(f.m.HandleKey(EditKey::Down));
  EXPECT_TRUE(f.m.HandleKey(EditKey::Down));
  EXPECT_EQ(f.editor.openedAt, std::make_pair(2, 0));
  EXPECT_FALSE(f.m.HandleKey(EditKey::Down));  // last row
  EXPECT_EQ(f.m.editedRow(), 2);
  // While a cell is being edited, Space must reach the editor as a character. Otherwise the model
  // claims the key, so that it does not toggle a check.
  EXPECT_FALSE(f.m.ConsumesSpace());
  f.m.EndCellEdit(false);
  EXPECT_TRUE(f.m.ConsumesSpace());
  EXPECT_FALSE(f.m.HandleKey(EditKey::Enter));
}

TEST(ReportListModel, RightAndMiddleClicksCloseButNeverOpen) {
  for (int msg : {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}) {
    Fixture f;
    f.m.m_bEditable = true;
    // The row is already selected and focused, the state in which a left click would open the
    // editor.
    f.m.rows().SetSelected(1, true);
    f.m.rows().SetFocused(1, true);
    f.Click(msg, 1, 1);
    EXPECT_FALSE(f.editor.open) << msg;
    ASSERT_TRUE(f.m.BeginCellEdit(1, 1));
    f.editor.text = QStringLiteral("committed");
    // The same click with an edit open closes it and writes the typed text.
    f.Click(msg, 1, 1);
    EXPECT_FALSE(f.editor.open) << msg;
    EXPECT_EQ(f.m.rows().GetItemText(1, 1), QStringLiteral("committed")) << msg;
  }
}

TEST(ReportListModel, EditingNeedsTheEditableFlagAndAWindow) {
  Fixture f;
  // Editing is off until m_bEditable is set.
  EXPECT_FALSE(f.m.BeginCellEdit(0, 0));
  f.m.m_bEditable = true;
  // Column 5 of three is refused, then row 9 of four.
  EXPECT_FALSE(f.m.BeginCellEdit(5, 0));
  EXPECT_FALSE(f.m.BeginCellEdit(0, 9));
  f.editor.failOpen = true;
  EXPECT_FALSE(f.m.BeginCellEdit(0, 0));
  // When the port cannot open its window, the model must not believe that an edit is running.
  EXPECT_FALSE(f.m.IsCellEditing());
  f.editor.failOpen = false;
  EXPECT_TRUE(f.m.BeginCellEdit(0, 0));
  EXPECT_TRUE(f.m.BeginCellEdit(0, 0));  // same cell: already open
  // The refused open was not counted, and beginning again on the open cell did not reopen it.
  EXPECT_EQ(f.editor.opens, 1);
}

TEST(ReportListModel, EditorAlignmentFollowsTheColumnFormat) {
  ReportListModel m;
  FakeEditor e;
  m.SetEditorPort(&e);
  m.m_bEditable = true;
  m.InsertColumn(0, "a", LVCFMT_LEFT, 50);
  m.InsertColumn(1, "b", LVCFMT_CENTER, 50);
  m.InsertColumn(2, "c", LVCFMT_RIGHT, 50);
  m.InsertRow(0, "x");
  const uint32_t want[] = {ES_LEFT, ES_CENTER, ES_RIGHT};
  for (int c = 0; c < 3; ++c) {
    // Each round moves the still open editor to the next column, so the alignment has to be passed
    // again with each opening.
    ASSERT_TRUE(m.BeginCellEdit(c, 0));
    EXPECT_EQ(e.alignment, want[c]);
    EXPECT_EQ(m.editorAlignment(), want[c]);
  }
}

TEST(ReportListModel, InsertingEndsAnOpenEditWithCommit) {
  Fixture f;
  f.m.m_bEditable = true;
  ASSERT_TRUE(f.m.BeginCellEdit(1, 1));
  f.editor.text = QStringLiteral("kept");
  // The commit must come before the rows shift: "kept" belongs to row 1, which becomes row 2.
  // Written after the shift, it would land in the wrong row.
  f.m.InsertRow(0, "top");
  EXPECT_FALSE(f.m.IsCellEditing());
  EXPECT_EQ(f.m.rows().GetItemText(2, 1), QStringLiteral("kept"));
  ASSERT_TRUE(f.m.BeginCellEdit(1, 1));
  f.editor.text = QStringLiteral("lost");
  // No row is checked, so none is deleted, yet the typed "lost" must not reach the cell. Row 1 is
  // the former row 0, hence "r0c1".
  f.m.DeleteRowsByState(RS_CHECKED);  // deletion ends without commit
  EXPECT_EQ(f.m.rows().GetItemText(1, 1), QStringLiteral("r0c1"));
}

TEST(ReportListModel, CellBackColorWidensOutsideTheList) {
  constexpr uint32_t kGreen = 0xA5F92D, kWin = kSysWindow;
  // An index outside the list means all of that direction: column 7 with row 1 colours the three
  // cells of row 1, column 1 with row 7 the three cells of column 1, and -1 for both all nine.
  struct Case {
    int col, row;
    int painted;  // cells of the 3 x 3 list that got the colour
  } cases[] = {{1, 1, 1}, {7, 1, 3}, {1, 7, 3}, {-1, -1, 9}};
  for (const auto& c : cases) {
    Fixture f(3, 3);
    f.m.SetCellBackColor(c.col, c.row, kGreen);
    int painted = 0;
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) painted += f.m.CellBackColor(r, col) == kGreen;
    EXPECT_EQ(painted, c.painted) << c.col << "," << c.row;
    // 0xFFFFFFFF removes the colours, and the cells read as the window colour again.
    f.m.SetCellBackColor(-1, -1, 0xFFFFFFFF);
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) EXPECT_EQ(f.m.CellBackColor(r, col), kWin);
  }
}

TEST(ReportListModel, Column4TurnsRedOrEveryColumnOfNarrowLists) {
  Fixture wide(2, 6);
  wide.m.PaintColumn4TextRed(1);
  // Colour values have red in the low byte, so 0x0000FF is red.
  for (int c = 0; c < 6; ++c) EXPECT_EQ(wide.m.CellTextColor(1, c), c == 4 ? 0x0000FFu : kSysWindowText) << c;
  EXPECT_EQ(wide.m.CellTextColor(0, 4), kSysWindowText);
  // -1 stands for all rows, so row 0 turns red too.
  wide.m.PaintColumn4TextRed(-1);
  EXPECT_EQ(wide.m.CellTextColor(0, 4), 0x0000FFu);
  Fixture narrow(2, 3);
  // With three columns there is no column 4, so the whole row turns red and the other row is left
  // alone.
  narrow.m.PaintColumn4TextRed(0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(narrow.m.CellTextColor(0, c), 0x0000FFu);
    EXPECT_EQ(narrow.m.CellTextColor(1, c), kSysWindowText);
  }
}

TEST(ReportListModel, ColourRecordsFollowTheColumns) {
  ReportListModel m;
  m.InsertColumnColors(0);  // empty list: nothing to widen
  m.InsertColumn(0, "a");
  m.InsertColumn(1, "b");
  m.InsertRow(0, "x");
  // A new row gets one text colour and one background colour for each existing column.
  EXPECT_EQ(m.rows().Row(0).colors.textColors.size(), 2u);
  EXPECT_EQ(m.rows().Row(0).colors.backColors.size(), 2u);
  m.SetCellBackColor(1, 0, 0x123456);
  // Inserting at 1 pushes "b" and its colour to column 2, and the new column starts with the
  // default.
  m.InsertColumn(1, "mid");  // the colour moves with its column
  EXPECT_EQ(m.rows().Row(0).colors.backColors.size(), 3u);
  EXPECT_EQ(m.CellBackColor(0, 2), 0x123456u);
  EXPECT_EQ(m.CellBackColor(0, 1), kSysWindow);
  // Index 6 needs seven entries, so the three existing ones are followed by default colours.
  m.InsertColumnColors(6);  // past the end: grows with default colours
  EXPECT_EQ(m.rows().Row(0).colors.backColors.size(), 7u);
  EXPECT_EQ(m.CellBackColor(0, 5), kSysWindow);
  m.rows().SetItemData(0, 77);
  // Attaching makes a fresh colour record that carries the row's item data, so the colour set in
  // column 2 is gone.
  m.AttachRowColors(0);
  EXPECT_EQ(m.rows().Row(0).colors.dwItemData, 77u);
  EXPECT_EQ(m.CellBackColor(0, 2), kSysWindow);
  EXPECT_EQ(m.CellBackColor(3, 0), kSysWindow);  // outside: the window colour, no overrun
}

}  // namespace
