// What the picture tests reach beyond a window: the tips of every shown
// control (a greyed one too, not a hidden one nor an item of a closed
// branch), a long list dropped down to its last entry, and the states of
// one choice, each told once and each choice undone.
#include "support/UserReach.h"

#include "controls/base/CWEComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(UserReach, TipsOfEveryShownControlAndOpenItem) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* live = new QPushButton(QStringLiteral("a"), &root);
  live->setToolTip(QStringLiteral("live"));
  auto* greyed = new QPushButton(QStringLiteral("b"), &root);
  greyed->setToolTip(QStringLiteral("greyed"));
  greyed->setEnabled(false);
  auto* hidden = new QPushButton(QStringLiteral("c"), &root);
  hidden->setToolTip(QStringLiteral("hidden"));
  hidden->hide();
  auto* tree = new QTreeWidget(&root);
  auto* open = new QTreeWidgetItem(tree, {QStringLiteral("open")});
  open->setToolTip(0, QStringLiteral("open branch"));
  auto* shut = new QTreeWidgetItem(tree, {QStringLiteral("shut")});
  auto* inShut = new QTreeWidgetItem(shut, {QStringLiteral("in shut")});
  inShut->setToolTip(0, QStringLiteral("in a shut branch"));
  for (QWidget* w : std::initializer_list<QWidget*>{live, greyed, hidden, tree}) layout->addWidget(w);
  root.show();

  std::vector<QString> texts;
  for (const reach::TipPlace& p : reach::TipPlaces(root)) texts.push_back(p.text);
  EXPECT_EQ(texts,
            (std::vector<QString>{QStringLiteral("live"), QStringLiteral("greyed"), QStringLiteral("open branch")}));
  // Each is drawn where the pointer rests: three tips stacked.
  const QImage one = reach::TipAt(*live, live->rect().center());
  ASSERT_FALSE(one.isNull());
  const QImage all = reach::Tips(reach::TipPlaces(root));
  EXPECT_GE(all.height(), 3 * one.height());
  EXPECT_TRUE(reach::TakeShownTip().isNull()) << "a tip was left up";
}

// The program's list, which drops below its face at most its visible
// entries high and scrolls.
TEST(UserReach, ADroppedListIsScrolledToItsLastEntry) {
  QWidget root;
  auto* box = new CWEComboBox(&root);
  box->resize(160, 24);
  box->setMaxVisibleItems(5);
  for (int i = 0; i < 23; ++i) box->addItem(QStringLiteral("entry %1").arg(i));
  box->setCurrentIndex(2);
  root.show();
  const QImage list = reach::DroppedList(*box);
  ASSERT_FALSE(list.isNull());
  // The list as it opened, then pages of five from the top to the end: a
  // view a page, the first page (where it opened) drawn once.
  box->showPopup();
  const int view = box->view()->window()->height();
  QScrollBar* bar = box->view()->verticalScrollBar();
  const int pages = (bar->maximum() - bar->minimum() + bar->pageStep() - 1) / bar->pageStep() + 1;
  box->hidePopup();
  EXPECT_EQ(list.height(), pages * view);
  EXPECT_GE(pages, 4);
  EXPECT_FALSE(box->view()->isVisible());
  EXPECT_EQ(box->currentIndex(), 2);
}

TEST(UserReach, EachStateOfOneChoiceIsToldOnceAndUndone) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* mode = new QComboBox(&root);
  mode->setObjectName(QStringLiteral("10"));
  mode->addItems({QStringLiteral("off"), QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("auto")});
  auto* extra = new QLabel(QStringLiteral("shown at high and auto"), &root);
  extra->hide();
  auto* echo = new QCheckBox(QStringLiteral("echo"), &root);
  echo->setObjectName(QStringLiteral("11"));
  auto* word = new QLabel(QStringLiteral("quiet"), &root);
  for (QWidget* w : std::initializer_list<QWidget*>{mode, extra, echo, word}) layout->addWidget(w);
  QObject::connect(mode, &QComboBox::activated, extra, [mode, extra] { extra->setVisible(mode->currentIndex() >= 2); });
  QObject::connect(echo, &QCheckBox::toggled, word, [word](bool on) { word->setText(on ? "loud" : "quiet"); });
  root.show();

  std::vector<std::string> held;
  reach::ExploreStates(
      root, reach::Choosers(root), [] {}, [&](const std::string& state) { held.push_back(state); });
  // "low" shows as "off" does; "auto" as "high".
  EXPECT_EQ(held, (std::vector<std::string>{" 10 2", " 11"}));
  EXPECT_EQ(mode->currentIndex(), 0);
  EXPECT_TRUE(extra->isHidden());
  EXPECT_FALSE(echo->isChecked());
  EXPECT_EQ(word->text(), QStringLiteral("quiet"));
}

}  // namespace
