// The test probe's answers, on the offscreen platform: where a named
// control is and what it shows, entries of trees, tab rows and drop-down
// lists, message boxes with their numbers, tool bar buttons by their
// command, escaped texts.
#include "app/ui/TestProbe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using ui::AnswerProbeQuery;

// Splits a reply into its fields at the tabs. A tab inside a text arrives escaped as a backslash
// and a "t", so it can't split a field; the fields come back still escaped. Field 0 is the status,
// "ok" or "error".
QStringList Ask(const QString& query) { return AnswerProbeQuery(query).split(u'\t'); }

// Builds the four fields a reply uses for a place: global x, global y, width, height. The
// rectangle must be in w's own coordinates, because only its corner is mapped. With w's corner at
// (30, 40) on the screen, a rectangle at (0, 5) of size 100 by 20 gives "30", "45", "100", "20".
QStringList RectOf(const QWidget* w, const QRect& r) {
  const QPoint p = w->mapToGlobal(r.topLeft());
  return {QString::number(p.x()), QString::number(p.y()), QString::number(r.width()), QString::number(r.height())};
}

// One shown window with a control of each kind the probe answers for. The object names are the
// keys the queries use. GoogleTest builds a new fixture for each test, so hiding, disabling or
// selecting in one test doesn't carry over to the next.
class TestProbe : public ::testing::Test {
 protected:
  // Names and fills the controls, lays them out, then waits until the window is exposed, because
  // the tests compare screen rectangles and visibility. A failed wait is fatal here, and
  // GoogleTest then skips the test body.
  void SetUp() override {
    window_.setObjectName(QStringLiteral("Main"));
    window_.setWindowTitle(QStringLiteral("Main title"));
    auto* layout = new QVBoxLayout(&window_);
    edit_ = new QLineEdit(QStringLiteral("12.50"), &window_);
    edit_->setObjectName(QStringLiteral("1510"));
    // Holds a line break, a tab and a backslash, the characters a reply has to escape to keep its
    // fields apart.
    label_ = new QLabel(QStringLiteral("first line\nsecond\tcolumn \\ end"), &window_);
    label_->setObjectName(QStringLiteral("1114"));
    combo_ = new QComboBox(&window_);
    combo_->setObjectName(QStringLiteral("1530"));
    combo_->addItems({QStringLiteral("0:运行频率"), QStringLiteral("7:通讯给定")});
    hidden_ = new QLineEdit(&window_);
    hidden_->setObjectName(QStringLiteral("2309"));
    // A child hidden explicitly stays hidden when its window is shown later, so this control
    // exists but isn't visible.
    hidden_->hide();
    tree_ = new QTreeWidget(&window_);
    tree_->setObjectName(QStringLiteral("CProjTreeView"));
    // The page is a child of this folder, so whether its row is on view depends on the folder
    // being expanded.
    auto* folder = new QTreeWidgetItem(tree_, {QStringLiteral("参数设置")});
    page_ = new QTreeWidgetItem(folder, {QStringLiteral("速度环配置")});
    tabs_ = new QTabWidget(&window_);
    tabs_->setObjectName(QStringLiteral("100"));
    // The pages are created without a parent; addTab hands them to the tab widget, which then
    // deletes them.
    tabs_->addTab(new QWidget, QStringLiteral("模拟量输入"));
    tabs_->addTab(new QWidget, QStringLiteral("模拟量输出"));
    // The list type is spelled out because the pointers have different classes and a plain braced
    // list would not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*>{edit_, label_, combo_, hidden_, tree_, tabs_})
      layout->addWidget(w);
    window_.resize(500, 600);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_, 30000));
  }

  // Parent of the controls below, which are deleted with it; the raw pointers only refer to them
  // and must not be deleted in TearDown. page_ belongs to the tree.
  QWidget window_;
  QLineEdit* edit_ = nullptr;
  QLabel* label_ = nullptr;
  QComboBox* combo_ = nullptr;
  QLineEdit* hidden_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* page_ = nullptr;
  QTabWidget* tabs_ = nullptr;
};

TEST_F(TestProbe, ControlsAreFoundByNameWithTheirPlaceAndText) {
  const QStringList a = Ask(QStringLiteral("widget\t1510"));
  // The eight fields are the status, four for the place, shown, enabled and the window id.
  ASSERT_EQ(a.size(), 8) << a.join(u'|').toStdString();
  EXPECT_EQ(a.value(0), "ok");
  EXPECT_EQ(a.mid(1, 4), RectOf(edit_, edit_->rect()));
  EXPECT_EQ(a.value(5), "1") << "shown";
  EXPECT_EQ(a.value(6), "1") << "enabled";
  // The id is that of the top-level window holding the control, not one of the control's own.
  EXPECT_EQ(a.value(7), QString::number(window_.winId()));
  edit_->setEnabled(false);
  EXPECT_EQ(Ask(QStringLiteral("widget\t1510")).value(6), "0");
  // A hidden control is still found and answered with a 0 in the shown field, which tells it apart
  // from a name that doesn't exist, answered with an error.
  const QStringList h = Ask(QStringLiteral("widget\t2309"));
  EXPECT_EQ(h.value(5), "0") << "hidden";
  EXPECT_EQ(Ask(QStringLiteral("widget\t9999")).value(0), "error");

  // What counts as text depends on the control: the content of a line edit, the current entry of a
  // drop-down list (the first one added, as nothing else was selected) and the title of a window.
  EXPECT_EQ(Ask(QStringLiteral("text\t1510")), (QStringList{"ok", "12.50"}));
  EXPECT_EQ(Ask(QStringLiteral("text\t1530")), (QStringList{"ok", QStringLiteral("0:运行频率")}));
  EXPECT_EQ(Ask(QStringLiteral("text\tMain")), (QStringList{"ok", "Main title"}));
  // Line breaks, tabs and backslashes stay inside their field.
  EXPECT_EQ(AnswerProbeQuery(QStringLiteral("text\t1114")), "ok\tfirst line\\nsecond\\tcolumn \\\\ end");
  EXPECT_EQ(Ask(QStringLiteral("nonsense")).value(0), "error");
}

// A control's declared and dynamic properties as text; an unknown one, or
// none asked for, is an error.
TEST_F(TestProbe, PropertiesOfAControl) {
  // A declared property: the number is answered as decimal text.
  edit_->setMaxLength(12);
  EXPECT_EQ(Ask(QStringLiteral("property\t1510\tmaxLength")), (QStringList{"ok", "12"}));
  combo_->setCurrentIndex(1);
  EXPECT_EQ(Ask(QStringLiteral("property\t1530\tcurrentIndex")), (QStringList{"ok", "1"}));
  // QLabel declares no such property, so setProperty adds a dynamic one to this object. The space
  // in its value doesn't split the field, only tabs do.
  label_->setProperty("shown", QStringLiteral("20 39"));
  EXPECT_EQ(Ask(QStringLiteral("property\t1114\tshown")), (QStringList{"ok", "20 39"}));
  // The three errors differ in cause: an unknown property, no property name given and an unknown
  // control.
  EXPECT_EQ(Ask(QStringLiteral("property\t1510\tnoSuchProperty")).value(0), "error");
  EXPECT_EQ(Ask(QStringLiteral("property\t1510")).value(0), "error");
  EXPECT_EQ(Ask(QStringLiteral("property\t9999\tmaxLength")).value(0), "error");
}

// Two windows hold a control named 1510, and the visible one must answer. Visibility is swapped in
// both directions, so a probe that simply took the first or the last match would fail one of the
// two checks.
TEST_F(TestProbe, AShownControlWinsOverAHiddenOneOfTheSameName) {
  QWidget other;
  auto* twin = new QLineEdit(QStringLiteral("other"), &other);
  twin->setObjectName(QStringLiteral("1510"));
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 30000));
  edit_->hide();
  EXPECT_EQ(Ask(QStringLiteral("text\t1510")), (QStringList{"ok", "other"}));
  edit_->show();
  // Only the window is hidden here; the twin inside it was never hidden itself but is no longer
  // visible on the screen, and that is what must count.
  other.hide();
  EXPECT_EQ(Ask(QStringLiteral("text\t1510")), (QStringList{"ok", "12.50"}));
}

TEST_F(TestProbe, EntriesOfTreesTabsAndDropDownLists) {
  // A page under a closed folder: found, but not open.
  tree_->collapseAll();
  QStringList a = Ask(QStringLiteral("item\tCProjTreeView\t速度环配置"));
  // Ten fields: the status, the entry's place (1 to 4), the place of the area showing it (5 to 8)
  // and whether the entry is open to view (9).
  ASSERT_EQ(a.size(), 10) << a.join(u'|').toStdString();
  EXPECT_EQ(a.value(9), "0");
  tree_->expandAll();
  // Lets the pending layout and paint events run, so that the probe and the expected rectangles
  // below measure the expanded tree.
  QApplication::processEvents();
  a = Ask(QStringLiteral("item\tCProjTreeView\t速度环配置"));
  EXPECT_EQ(a.value(9), "1");
  // visualItemRect is relative to the viewport, not to the tree's frame, so the viewport is the
  // widget to map from.
  EXPECT_EQ(a.mid(1, 4), RectOf(tree_->viewport(), tree_->visualItemRect(page_)));
  EXPECT_EQ(a.mid(5, 4), RectOf(tree_->viewport(), tree_->viewport()->rect()));
  EXPECT_EQ(Ask(QStringLiteral("item\tCProjTreeView\t没有")).value(0), "error");

  // The query names the tab widget, but the place is that of the entry in its tab bar; index 1 is
  // the second tab.
  a = Ask(QStringLiteral("item\t100\t模拟量输出"));
  EXPECT_EQ(a.mid(1, 4), RectOf(tabs_->tabBar(), tabs_->tabBar()->tabRect(1)));
  // A tab's close button, once the tabs have them.
  EXPECT_EQ(Ask(QStringLiteral("tabclose\t100\t模拟量输出")).value(0), "error");
  tabs_->setTabsClosable(true);
  QApplication::processEvents();
  // Which side carries the close button is up to the style. If it isn't the right one, tabButton
  // returns null and the assertion stops the test before the pointer is used.
  const QWidget* close = tabs_->tabBar()->tabButton(1, QTabBar::RightSide);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(Ask(QStringLiteral("tabclose\t100\t模拟量输出")), QStringList{"ok"} + RectOf(close, close->rect()));
  EXPECT_EQ(Ask(QStringLiteral("tabclose\t100\t没有")).value(0), "error");

  EXPECT_EQ(Ask(QStringLiteral("item\t1530\t7:通讯给定")).value(0), "error") << "the list is closed";
  combo_->showPopup();
  // The list opens in a window of its own and may take a moment to appear; its entries are only
  // answered while it is shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return combo_->view()->isVisible(); }, 30000));
  a = Ask(QStringLiteral("item\t1530\t7:通讯给定"));
  EXPECT_EQ(a.value(0), "ok");
  EXPECT_EQ(a.mid(1, 4), RectOf(combo_->view()->viewport(), combo_->view()->visualRect(combo_->model()->index(1, 0))));
  combo_->hidePopup();
}

// With a box shown the reply has eight fields: ok, 1, the box's number, its text and the place of
// one button. Without a box it is just ok and 0. A caller can use the number to tell a new box
// from one it has already seen.
TEST_F(TestProbe, MessageBoxesAreNumberedWithTheirButtons) {
  EXPECT_EQ(Ask(QStringLiteral("message")), (QStringList{"ok", "0"}));
  // Held by a unique_ptr so that the box can be destroyed in the middle of the test. It also has
  // window_ as its parent, but a deleted child removes itself from its parent, so it isn't deleted
  // twice.
  auto first =
      std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("提示"), QStringLiteral("参数上载成功！"),
                                    QMessageBox::Yes | QMessageBox::No, &window_);
  // The default is set to No so that the answer without a button name can't be mistaken for the
  // one for Yes.
  first->setDefaultButton(QMessageBox::No);
  first->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(first.get(), 30000));
  QStringList a = Ask(QStringLiteral("message"));
  ASSERT_EQ(a.size(), 8) << a.join(u'|').toStdString();
  // The number is read instead of expected to be 1, because boxes shown earlier in the same
  // process may have been counted too.
  const QString serial = a.value(2);
  EXPECT_EQ(a.value(1), "1");
  EXPECT_EQ(a.value(3), QStringLiteral("参数上载成功！"));
  QAbstractButton* no = first->button(QMessageBox::No);
  EXPECT_EQ(a.mid(4, 4), RectOf(no, no->rect())) << "the default button";
  QAbstractButton* yes = first->button(QMessageBox::Yes);
  // The button can be chosen by its standard name. Retry is a valid name, but this box has no such
  // button, so it is an error.
  EXPECT_EQ(Ask(QStringLiteral("message\tYes")).mid(4, 4), RectOf(yes, yes->rect()));
  EXPECT_EQ(Ask(QStringLiteral("message\tRetry")).value(0), "error");
  EXPECT_EQ(Ask(QStringLiteral("message")).value(2), serial) << "the same box keeps its number";
  // Its buttons are controls of their own name: the default one, or by
  // the button's name.
  EXPECT_EQ(Ask(QStringLiteral("widget\tmessage:")).mid(1, 4), RectOf(no, no->rect()));
  EXPECT_EQ(Ask(QStringLiteral("widget\tmessage:Yes")).mid(1, 4), RectOf(yes, yes->rect()));
  EXPECT_EQ(Ask(QStringLiteral("widget\tmessage:Retry")).value(0), "error");
  first.reset();
  EXPECT_EQ(Ask(QStringLiteral("message")), (QStringList{"ok", "0"}));
  EXPECT_EQ(Ask(QStringLiteral("widget\tmessage:")).value(0), "error") << "no box shown";
  // Has the same text as the first box, so only the number can tell them apart: if the first had
  // 4, this one must have 5.
  QMessageBox second(QMessageBox::NoIcon, QString(), QStringLiteral("参数上载成功！"), QMessageBox::Ok, &window_);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second, 30000));
  EXPECT_EQ(Ask(QStringLiteral("message")).value(2), QString::number(serial.toInt() + 1))
      << "a new box with the same text has the next number";
}

TEST_F(TestProbe, ToolBarButtonsAreNamedByTheirCommand) {
  QMainWindow main;
  auto* action = new QAction(QStringLiteral("Login"), &main);
  // The name is set on the action, not on a widget. The tool bar creates the button itself, and
  // the probe must find that button through its action.
  action->setObjectName(QStringLiteral("33036"));
  QToolBar* bar = main.addToolBar(QStringLiteral("Standard"));
  bar->addAction(action);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 30000));
  // Asks the tool bar for the button it made, which gives the expected place independently of the
  // probe.
  QWidget* button = bar->widgetForAction(action);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Ask(QStringLiteral("widget\t33036")).mid(1, 4), RectOf(button, button->rect()));
}

TEST_F(TestProbe, WindowsListsTheShownTopLevels) {
  const QStringList a = Ask(QStringLiteral("windows"));
  // The names start at field 2. Their number is only bounded from below, and membership is checked
  // instead of a position, so the order of the windows doesn't matter.
  ASSERT_GE(a.size(), 3);
  EXPECT_TRUE(a.mid(2).contains("Main"));
  QWidget unnamed;
  unnamed.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&unnamed, 30000));
  EXPECT_TRUE(Ask(QStringLiteral("windows")).mid(2).contains("QWidget")) << "an unnamed window by its class";
}

}  // namespace

// Cells of a table by the text of another cell of their row: text, own
// background colour and check state; nothing is changed by asking.
TEST_F(TestProbe, CellsOfATableWithTheirColourAndCheck) {
  // The rows read F100, 名称0, 0; F101, 名称1, 10; F102, 名称2, 20. Only the first column can be
  // checked, and only F101 is.
  QStandardItemModel model(3, 3);
  const char* codes[] = {"F100", "F101", "F102"};
  for (int r = 0; r < 3; ++r) {
    auto* code = new QStandardItem(QString::fromLatin1(codes[r]));
    code->setCheckable(true);
    code->setCheckState(r == 1 ? Qt::Checked : Qt::Unchecked);
    model.setItem(r, 0, code);
    model.setItem(r, 1, new QStandardItem(QStringLiteral("名称%1").arg(r)));
    model.setItem(r, 2, new QStandardItem(QString::number(r * 10)));
  }
  // Two cells get a background of their own; the one in row 0 gets none, which must be answered
  // with an empty colour instead of the view's default.
  model.item(1, 2)->setBackground(QBrush(QColor(0, 255, 0)));
  model.item(2, 2)->setBackground(QColor(255, 255, 0));
  auto* table = new QTableView(&window_);
  table->setObjectName(QStringLiteral("1922"));
  table->setModel(&model);
  window_.layout()->addWidget(table);

  // A query gives the table, a text that picks the row, and a column counted from 0. The answer is
  // the status, the cell's text, its colour as #rrggbb and its check state, with empty fields for
  // no colour and for a cell that can't be checked.
  struct Case {
    const char* query;
    QStringList answer;
  };
  // The text that picks the row may stand in another column than the first: 名称2 is in column 1 of
  // row 2, so column 2 answers 20 on yellow.
  const Case cases[] = {
      {"cell\t1922\tF101\t2", {"ok", "10", "#00ff00", ""}},
      {"cell\t1922\tF101\t0", {"ok", "F101", "", "1"}},
      {"cell\t1922\t名称2\t2", {"ok", "20", "#ffff00", ""}},
      {"cell\t1922\tF100\t2", {"ok", "0", "", ""}},
      {"cell\t1922\tF100\t0", {"ok", "F100", "", "0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(QString::fromUtf8(c.query)), c.answer) << c.query;
  // In order: no row with this text, a column past the last one (2), a negative column, one that
  // is no number, no column at all, and a control that is no table.
  for (const char* bad : {"cell\t1922\tF999\t0", "cell\t1922\tF100\t3", "cell\t1922\tF100\t-1",
                          "cell\t1922\tF100\tx", "cell\t1922\tF100", "cell\t1510\tF100\t0"}) {
    EXPECT_EQ(Ask(QString::fromUtf8(bad)).value(0), "error") << bad;
  }
  EXPECT_EQ(model.item(1, 0)->checkState(), Qt::Checked);
  // The table is a child of window_, which outlives this function, while the model is on the
  // stack. Detaching and deleting the table here keeps it from being left behind with a model that
  // is gone.
  window_.layout()->removeWidget(table);
  table->setModel(nullptr);
  delete table;
}

// Entries of a shown menu and of a menu bar by their text, "&" left out.
TEST_F(TestProbe, EntriesOfMenusAndMenuBars) {
  QMainWindow main;
  QMenu* file = main.menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("fileMenu"));
  main.menuBar()->setObjectName(QStringLiteral("bar"));
  file->addAction(QStringLiteral("&Open"));
  file->addSeparator();
  QAction* recent = file->addAction(QStringLiteral("1 project.vpj"));
  // In the menu but not visible, so it must be answered like an entry that doesn't exist.
  QAction* hidden = file->addAction(QStringLiteral("Hidden"));
  hidden->setVisible(false);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 30000));
  QStringList a = Ask(QStringLiteral("item\tbar\tFile"));
  ASSERT_EQ(a.value(0), "ok") << a.join(u'|').toStdString();
  // An entry of a menu bar is the action of its menu, so its place comes from menuAction.
  EXPECT_EQ(a.mid(1, 4), RectOf(main.menuBar(), main.menuBar()->actionGeometry(file->menuAction())));
  // popup returns at once, whereas exec would block the test until the menu closes.
  file->popup(main.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 30000));
  a = Ask(QStringLiteral("item\tfileMenu\t1 project.vpj"));
  ASSERT_EQ(a.size(), 10) << a.join(u'|').toStdString();
  // The same ten fields as for a tree entry, with the menu itself as the surrounding area.
  EXPECT_EQ(a.mid(1, 4), RectOf(file, file->actionGeometry(recent)));
  EXPECT_EQ(a.mid(5, 4), RectOf(file, file->rect()));
  EXPECT_EQ(a.value(9), "1");
  EXPECT_EQ(Ask(QStringLiteral("item\tfileMenu\tOpen")).value(0), "ok");
  EXPECT_EQ(Ask(QStringLiteral("item\tfileMenu\tHidden")).value(0), "error");
  EXPECT_EQ(Ask(QStringLiteral("item\tfileMenu\tClose")).value(0), "error");
  file->hide();
}

// What is under the pointer: the control itself or a part of it, with the
// names around the widget hit; a click that a modal window would take
// does not reach a control outside it.
TEST_F(TestProbe, TheControlUnderThePointerAndWhetherAClickReachesIt) {
  QCursor::setPos(edit_->mapToGlobal(edit_->rect().center()));
  QStringList a = Ask(QStringLiteral("under\t1510"));
  // Fields checked here: 1 says whether the pointer is over the named control, 2 whether a click
  // would get through, 3 whether its window is the active one, 6 is the id of the window hit, and
  // from 7 on come the names from the widget hit outwards.
  ASSERT_GE(a.size(), 8) << a.join(u'|').toStdString();
  EXPECT_EQ(a.mid(0, 3), (QStringList{"ok", "1", "1"}));
  EXPECT_EQ(a.value(6), QString::number(window_.winId())) << "the window system's window hit";
  EXPECT_EQ(a.value(7), "1510");
  EXPECT_EQ(a.last(), "Main") << "the window last";
  // A part of a control counts as the control: a tree's entry area.
  QCursor::setPos(tree_->viewport()->mapToGlobal(tree_->viewport()->rect().center()));
  EXPECT_EQ(Ask(QStringLiteral("under\tCProjTreeView")).value(1), "1");
  EXPECT_EQ(Ask(QStringLiteral("under\t1510")).value(1), "0") << "another control";
  // The names describe what is really under the pointer, even when the control asked for is a
  // different one.
  EXPECT_TRUE(Ask(QStringLiteral("under\t1510")).mid(7).contains("CProjTreeView"));
  // Activation is only requested here and may come later, so the field is read after the wait.
  window_.windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_, 30000));
  EXPECT_EQ(Ask(QStringLiteral("under\t1510")).value(3), "1") << "the active window";

  QDialog modal(&window_);
  modal.setWindowModality(Qt::ApplicationModal);
  // Placed beyond the lower right corner of the main window so that it doesn't cover the edit.
  // Otherwise the pointer would be over the dialog, and field 1 would turn 0 as well.
  modal.setGeometry(QRect(window_.geometry().bottomRight() + QPoint(20, 20), QSize(100, 100)));
  modal.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal, 30000));
  QCursor::setPos(edit_->mapToGlobal(edit_->rect().center()));
  // Field 1 stays 1, because the pointer is still on the edit; only field 2 changes, as the dialog
  // blocks the window.
  EXPECT_EQ(Ask(QStringLiteral("under\t1510")).mid(0, 3), (QStringList{"ok", "1", "0"})) << "behind a modal window";
  modal.windowHandle()->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&modal, 30000));
  EXPECT_EQ(Ask(QStringLiteral("under\t1510")).value(3), "0") << "another window is the active one";
  QCursor::setPos(modal.mapToGlobal(modal.rect().center()));
  EXPECT_EQ(Ask(QStringLiteral("under\tMain")).value(2), "1") << "a click in the modal window reaches it";
  EXPECT_EQ(Ask(QStringLiteral("under\t9999")).value(0), "error");
}

// Key presses and button presses and releases are counted as the window
// system hands them to a window, with the widget the last press went to;
// an event sent to a widget directly is not input.
TEST_F(TestProbe, InputIsCountedAsItReachesAWindow) {
  // Called twice on purpose: if the second call counted again, each key below would count double
  // and the total would be keys + 4 instead of keys + 2.
  ui::WatchInput();
  ui::WatchInput();  // once is enough
  const QStringList before = Ask(QStringLiteral("input"));
  ASSERT_GE(before.size(), 5) << before.join(u'|').toStdString();
  // The counts are taken as a starting point, since input from earlier tests in the same process
  // may already be in them. Button releases come before presses in the reply.
  const int keys = before.value(1).toInt(), releases = before.value(2).toInt(), presses = before.value(3).toInt(),
            doubles = before.value(4).toInt();
  // The QWindow overloads feed the event in where the window system would, which is the path being
  // counted.
  QTest::keyClick(window_.windowHandle(), Qt::Key_Return);
  QTest::keyClick(window_.windowHandle(), Qt::Key_A);
  // The edit's geometry is relative to its parent, here the window itself, so its centre can be
  // used as a position in the window.
  QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, edit_->geometry().center());
  // Two key clicks and one mouse click raise the second count by 1 only, so it holds button
  // releases and not key releases.
  EXPECT_EQ(Ask(QStringLiteral("input")),
            (QStringList{"ok", QString::number(keys + 2), QString::number(releases + 1), QString::number(presses + 1),
                         QString::number(doubles), "1510", "Main"}));
  // The second press of a double click is counted as one.
  QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, {}, tree_->geometry().center());
  const QStringList onTree = Ask(QStringLiteral("input"));
  // One press from the single click and two from the double click make 3; only the second of those
  // two also counts as a double.
  EXPECT_EQ(onTree.value(3), QString::number(presses + 3));
  EXPECT_EQ(onTree.value(4), QString::number(doubles + 1));
  // The name Qt itself gives to the viewport of a scroll area, which a tree is.
  EXPECT_EQ(onTree.mid(5).value(0), "qt_scrollarea_viewport") << "the innermost widget first";
  EXPECT_EQ(onTree.mid(5).mid(1), (QStringList{"CProjTreeView", "Main"}));
  // Both events below go straight to the edit through sendEvent and never pass a window, so the
  // counts and the last pressed widget must stay as they were.
  QKeyEvent direct(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QApplication::sendEvent(edit_, &direct);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), edit_->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit_, &press);
  const QStringList after = Ask(QStringLiteral("input"));
  EXPECT_EQ(after.value(1), QString::number(keys + 2));
  EXPECT_EQ(after.value(3), QString::number(presses + 3));
  EXPECT_EQ(after.value(5), "qt_scrollarea_viewport") << "a press sent directly names no widget";
}

// A key reaches the program while no modal window is open, or once the
// modal window has the keyboard focus; not while a window it blocks has it.
TEST_F(TestProbe, KeysReachTheModalWindowOnceItHasTheFocus) {
  EXPECT_EQ(Ask(QStringLiteral("keys")).value(1), "1") << "no modal window";
  QDialog modal(&window_);
  modal.setObjectName(QStringLiteral("CUserSetDlg"));
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal, 30000));
  // The window system gives the focus, here at once.
  const auto focusOn = [](QWidget& w) {
    // Requests the activation, then waits until the application reports this window as the focus
    // window; false if that doesn't happen in time.
    w.windowHandle()->requestActivate();
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 30000);
  };
  ASSERT_TRUE(focusOn(window_));
  // The blocked window has the focus here, so a key would not get through. After the flag come the
  // name of the modal window and the name of the window with the focus; below both are the dialog.
  EXPECT_EQ(Ask(QStringLiteral("keys")), (QStringList{"ok", "0", "CUserSetDlg", "Main"}));
  ASSERT_TRUE(focusOn(modal));
  EXPECT_EQ(Ask(QStringLiteral("keys")), (QStringList{"ok", "1", "CUserSetDlg", "CUserSetDlg"}));
}
