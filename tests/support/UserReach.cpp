#include "support/UserReach.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace reach {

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
    const QSignalBlocker quiet(&box);
    for (int i = 0; i < box.count(); ++i) {
      box.setCurrentIndex(i);
      faces.push_back(box.grab().toImage());
    }
    box.setCurrentIndex(picked);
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

QString ListKey(const QComboBox& box) {
  QString key = QStringLiteral("%1 %2x%3:").arg(QString::fromLatin1(box.metaObject()->className())).arg(box.width()).arg(box.height());
  for (int i = 0; i < box.count(); ++i) key += box.itemText(i) + u'\n';
  return key;
}

}  // namespace reach
