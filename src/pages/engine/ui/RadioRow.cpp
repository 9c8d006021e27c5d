/*
 * Keeps a set of exclusive radio buttons in step with a list of texts. Show rebuilds the buttons
 * when the texts differ, then sets the check; clicks go out through chosen.
 */
#include "pages/engine/ui/RadioRow.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

namespace pagesui {

RadioRow::RadioRow(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent),
      layout_(new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this)),
      group_(new QButtonGroup(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(orientation == Qt::Horizontal ? 16 : 4);
  // idClicked comes from clicks, not from setChecked, so Show never emits chosen.
  connect(group_, &QButtonGroup::idClicked, this, &RadioRow::chosen);
}

void RadioRow::Show(const QStringList& items, int selection) {
  if (items != items_) {
    for (QRadioButton* b : buttons_) {
      group_->removeButton(b);
      // Deleting the widget also takes it out of layout_.
      delete b;
    }
    buttons_.clear();
    items_ = items;
    for (int k = 0; k < items.size(); ++k) {
      auto* b = new QRadioButton(items[k], this);
      b->setObjectName(QStringLiteral("radio%1").arg(k));
      // The id equals the position in buttons_; without one the group would assign negative ids.
      group_->addButton(b, k);
      layout_->addWidget(b);
      buttons_.push_back(b);
    }
  }
  // With three entries, 0 to 2 check a button; -1 or 3 clears them all.
  if (selection >= 0 && selection < count()) {
    buttons_[static_cast<std::size_t>(selection)]->setChecked(true);
    return;
  }
  // No entry: no button checked (an exclusive group keeps one otherwise).
  group_->setExclusive(false);
  for (QRadioButton* b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

// checkedId gives -1 when nothing is checked.
int RadioRow::selection() const { return group_->checkedId(); }

QRadioButton* RadioRow::button(int index) const {
  return index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace pagesui
