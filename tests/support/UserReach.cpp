/*
 * Pictures and identifies what a user can bring up in a window by hand. TipPlaces collects the
 * tooltips within reach, and Tips shows each one, grabs it and stacks the pictures into one image;
 * PickedFaces and DroppedList do the like for a combo box's entries and its open list.
 * ExploreStates works through the controls that Choosers found, operating each as a user would,
 * and uses ShownState's hash to report a state of the window just once.
 */
#include "support/UserReach.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtGlobal>

#include <algorithm>
#include <set>

namespace reach {

// Puts the pictures in one column, left-aligned on black: 100x20 over 60x30 gives 100x50, the
// second at y 20. Null pictures add nothing, and with nothing to draw the result is null.
QImage Stack(const std::vector<QImage>& pictures) {
  int width = 0, height = 0;
  for (const QImage& p : pictures) {
    width = std::max(width, p.width());
    height += p.height();
  }
  if (width == 0 || height == 0) return {};
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::black);
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  int y = 0;
  for (const QImage& p : pictures) {
    painter.drawImage(0, y, p);
    y += p.height();
  }
  return out;
}

QImage TakeShownTip() {
  QWidget* tip = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  if (tip == nullptr) return {};
  const QImage drawn = tip->grab().toImage();
  // Gone at once, so that the next tip is a label of its own (a tip shown
  // while one is up would take its place, keeping its timers).
  delete tip;
  return drawn;
}

QImage TipAt(QWidget& w, QPoint pos) {
  QHelpEvent rest(QEvent::ToolTip, pos, w.mapToGlobal(pos));
  // sendEvent returns after the widget has handled the event, so a tip it shows at once is already
  // up, with no hover delay.
  QApplication::sendEvent(&w, &rest);
  return TakeShownTip();
}

namespace {

// The tips of the items of `tree` a user reaches (those whose parents are
// expanded).
void TreeTips(QTreeWidget& tree, std::vector<TipPlace>& out) {
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    QTreeWidgetItem* item = *it;
    if (item->isHidden() || item->toolTip(0).isEmpty()) continue;
    bool reached = true;
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) reached = reached && up->isExpanded();
    // No position is kept, because the item may be scrolled out of view; Tips works it out later,
    // so the item must still exist then.
    if (reached) out.push_back({tree.viewport(), QPoint(), item->toolTip(0), item});
  }
}

}  // namespace

std::vector<TipPlace> TipPlaces(QWidget& root) {
  std::vector<TipPlace> out;
  QList<QWidget*> widgets{&root};
  widgets += root.findChildren<QWidget*>();
  for (QWidget* w : widgets) {
    if (w != &root && !w->isVisibleTo(&root)) continue;
    if (!w->toolTip().isEmpty()) out.push_back({w, w->rect().center(), w->toolTip()});
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) TreeTips(*tree, out);
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (!tabs->tabToolTip(i).isEmpty()) out.push_back({tabs, tabs->tabRect(i).center(), tabs->tabToolTip(i)});
    }
  }
  return out;
}

QString TipTexts(const std::vector<TipPlace>& places) {
  QString out;
  for (const TipPlace& p : places) out += p.widget->objectName() + u' ' + p.text + u'\n';
  return out;
}

QImage Tips(const std::vector<TipPlace>& places) {
  std::vector<QImage> drawn;
  for (const TipPlace& p : places) {
    QImage tip;
    if (p.item != nullptr) {
      // Scrolled into view, the pointer on it; the scrolling put back.
      QTreeWidget* tree = p.item->treeWidget();
      const int scrolled = tree->verticalScrollBar()->value();
      tree->scrollToItem(p.item);
      // visualItemRect is in viewport coordinates, as p.widget is the viewport for an item, and is
      // asked for after the scrolling, which moves it.
      tip = TipAt(*p.widget, tree->visualItemRect(p.item).center());
      tree->verticalScrollBar()->setValue(scrolled);
    } else {
      tip = TipAt(*p.widget, p.pos);
    }
    if (!tip.isNull()) drawn.push_back(tip);
  }
  return Stack(drawn);
}

QImage PickedFaces(QComboBox& box) {
  const int picked = box.currentIndex();
  const QString typed = box.isEditable() ? box.currentText() : QString();
  std::vector<QImage> faces;
  {
    // Listeners to the box hear nothing of the entries tried here.
    const QSignalBlocker quiet(&box);
    for (int i = 0; i < box.count(); ++i) {
      box.setCurrentIndex(i);
      faces.push_back(box.grab().toImage());
    }
    box.setCurrentIndex(picked);
    // Comes after setCurrentIndex, which overwrites the edit text with the entry's.
    if (box.isEditable()) box.setEditText(typed);
  }
  return Stack(faces);
}

QImage DroppedList(QComboBox& box) {
  box.showPopup();
  QWidget* list = box.view()->window();
  if (list == box.window() || !list->isVisible()) return {};
  std::vector<QImage> views{list->grab().toImage()};
  QScrollBar* bar = box.view()->verticalScrollBar();
  const int opened = bar->value();
  if (bar->maximum() > bar->minimum()) {
    // Pages through a list longer than its popup, leaving out the position already pictured. With
    // a range of 0 to 25, a page of 10 and the list opened at 0, it adds 10, 20 and 25; min lands
    // the last step on the end.
    for (int at = bar->minimum();; at += bar->pageStep()) {
      const int to = std::min(at, bar->maximum());
      if (to != opened) {
        bar->setValue(to);
        views.push_back(list->grab().toImage());
      }
      if (to == bar->maximum()) break;
    }
  }
  box.hidePopup();
  return Stack(views);
}

// Boxes of the same class, size and entries get the same key, whichever entry is current:
// "QComboBox 120x24:A\nB\n".
QString ListKey(const QComboBox& box) {
  QString key = QStringLiteral("%1 %2x%3:")
                    .arg(QString::fromLatin1(box.metaObject()->className()))
                    .arg(box.width())
                    .arg(box.height());
  for (int i = 0; i < box.count(); ++i) key += box.itemText(i) + u'\n';
  return key;
}

namespace {

// What ShownState and Make take of a control, added to `h`: its kind,
// name, place, whether it is live, its text, tip and picture.
size_t ControlHash(const QWidget& w, size_t h) {
  const QRect g = w.geometry();
  // The metaObject pointer and the pixmap's cacheKey differ between runs, so hashes compare only
  // within one process. Whether a button is checked is left out.
  h = qHashMulti(h, w.metaObject(), w.objectName(), g.x(), g.y(), g.width(), g.height(), w.isEnabled(), w.toolTip());
  if (auto* l = qobject_cast<const QLabel*>(&w)) h = qHashMulti(h, l->text(), l->pixmap().cacheKey());
  if (auto* b = qobject_cast<const QAbstractButton*>(&w)) h = qHash(b->text(), h);
  if (auto* box = qobject_cast<const QGroupBox*>(&w)) h = qHash(box->title(), h);
  if (auto* e = qobject_cast<const QLineEdit*>(&w)) h = qHash(e->text(), h);
  if (auto* c = qobject_cast<const QComboBox*>(&w)) h = qHashMulti(h, c->currentText(), c->count());
  return h;
}

}  // namespace

// Hashes the controls visible in root. Without `chosen` and its children, a choice counts as a new
// state only if it changes something else.
size_t ShownState(const QWidget& root, const QWidget* chosen) {
  size_t h = 0;
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root) || (chosen && (w == chosen || chosen->isAncestorOf(w)))) continue;
    h = ControlHash(*w, h);
  }
  return h;
}

// Unlike ShownState it takes in hidden controls, with whether they show, and every entry of a
// combo box.
size_t Make(const QWidget& root) {
  size_t h = 0;
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    h = qHash(w->isVisibleTo(&root), ControlHash(*w, h));
    if (auto* c = qobject_cast<const QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) h = qHash(c->itemText(i), h);
  }
  return h;
}

// An unnamed widget is named from its parent and its index among all the parent's children,
// layouts included: the third child of "panel" is "panel.2".
std::string ControlName(const QWidget& w) {
  if (!w.objectName().isEmpty() || !w.parentWidget()) return w.objectName().toStdString();
  const QObjectList& siblings = w.parentWidget()->children();
  return ControlName(*w.parentWidget()) + "." + std::to_string(siblings.indexOf(const_cast<QWidget*>(&w)));
}

// Editable boxes and boxes with fewer than two entries are left out. QPointers are kept because
// operating one control may delete another.
std::vector<QPointer<QWidget>> Choosers(QWidget& root) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&root) || !w->isEnabled()) continue;
    auto* box = qobject_cast<QComboBox*>(w);
    if ((box && !box->isEditable() && box->count() > 1) || qobject_cast<QRadioButton*>(w) ||
        qobject_cast<QCheckBox*>(w))
      out.emplace_back(w);
  }
  return out;
}

void ExploreStates(QWidget& root, const std::vector<QPointer<QWidget>>& choosers, const std::function<void()>& settle,
                   const std::function<void(const std::string& state)>& hold, QAbstractButton* undoButton) {
  if (choosers.empty()) return;
  const QPointer<QAbstractButton> undo(undoButton);
  std::set<size_t> seen;
  const auto look = [&](QWidget* chosen, const std::string& state) {
    settle();
    // seen is shared by all choosers, so a state reached from two of them is held once.
    if (seen.insert(ShownState(root, chosen)).second) hold(state);
  };
  for (const QPointer<QWidget>& c : choosers) {
    if (!c || !c->isVisibleTo(&root) || !c->isEnabled()) continue;
    // The window as it is, without this chooser: the states of its
    // choices are told from it.
    seen.insert(ShownState(root, c));
    const std::string name = ControlName(*c);
    if (auto* box = qobject_cast<QComboBox*>(c.data())) {
      const QPointer<QComboBox> list(box);
      const auto choose = [&list](int i) {
        list->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted here for the handlers that wait for it.
        emit list->activated(i);
      };
      // Each entry from the one before it (a list's state is its entry),
      // the entry of the start chosen again after the last.
      const int was = box->currentIndex();
      // list turns null if choosing an entry deletes the box, which ends the loop.
      for (int i = 0; list && i < list->count(); ++i) {
        if (i == was) continue;
        choose(i);
        look(list, " " + name + " " + std::to_string(i));
      }
      if (list && list->currentIndex() != was) choose(was);
      settle();
      continue;
    }
    const QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(c.data());
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    if (!button || (radio && button->isChecked())) continue;
    QPointer<QAbstractButton> checkedBefore;
    // Noted before the click, which unchecks it: the group's button, or without a group the
    // checked sibling radio button.
    if (radio && button->group()) {
      checkedBefore = button->group()->checkedButton();
    } else if (radio && button->parentWidget()) {
      for (QRadioButton* r : button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (r->isChecked()) checkedBefore = r;
    }
    button->click();
    look(button.data(), " " + name);
    // A check box is clicked back. If its click deleted it, the cast gives null, checkedBefore is
    // empty, and the undo button is used instead; a radio button goes back by clicking the one
    // checked before.
    if (qobject_cast<QCheckBox*>(button)) {
      if (button) button->click();
    } else if (checkedBefore) {
      checkedBefore->click();
    } else if (undo && !radio) {
      undo->click();
    }
    settle();
  }
}

}  // namespace reach
