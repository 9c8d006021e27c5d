#pragma once
// A list of the setting pages shown as radio buttons (pages::ListView): one
// button per entry, in a row or a column, one of them checked (none while
// the value has no entry on the list). Named by the value's control id like
// any control; a click on a button reports its index.

#include <QStringList>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QButtonGroup;
class QRadioButton;

namespace pagesui {

class RadioRow : public QWidget {
  Q_OBJECT
 public:
  RadioRow(QWidget* parent, Qt::Orientation orientation);

  // The entries and the checked one (-1: none); the buttons are made again
  // only when the entries changed.
  void Show(const QStringList& items, int selection);
  int selection() const;
  int count() const { return static_cast<int>(buttons_.size()); }
  QRadioButton* button(int index) const;

 signals:
  // The user clicked button `index`.
  void chosen(int index);

 private:
  QBoxLayout* layout_;
  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
  QStringList items_;
};

}  // namespace pagesui
