#pragma once
// The drop-down list of the dialogs and pages of both programs: a combo box
// that paints its closed face itself (light fill, thin frame, an arrow that
// reacts to the mouse, the selected text cut to what fits) and draws its list
// items as wrapped text whose height grows with the text. Placed by a
// layout, it asks for the width of its longest entry; placed by hand, it
// keeps the width it is given.

#include "controls/base/ComboMetrics.h"

#include <QComboBox>
#include <QImage>
#include <QStyledItemDelegate>

class CWEComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CWEComboBox(QWidget* parent = nullptr);

  // The arrow strip: 64 x 24 pixels, four 16-pixel frames (normal, hot,
  // pressed, disabled). The combo starts with the program's own drawing.
  void SetArrowStrip(const QImage& strip);
  const QImage& arrowStrip() const { return strip_; }
  static QImage DefaultArrowStrip();

  // Rectangle of the arrow button in client coordinates.
  QRect ArrowButtonRect() const;
  // The arrow frame the next paint draws.
  int arrowState() const { return arrow_.state(); }
  bool isListOpen() const { return listOpen_; }
  // The text the closed face shows (the selected text cut to fit).
  QString FaceText() const;
  // Height of the list item of this text.
  int MeasureItemHeight(const QString& text) const;
  // A list of short entries (numbers) may give each entry a row of a plain
  // list's height, its text on one line centred in the row, instead of the
  // wrapped rows that grow with the text (at least two lines each).
  void SetOneLineRows(bool oneLine);
  bool oneLineRows() const { return oneLineRows_; }
  // The narrowest width at which the face shows every entry whole (by the
  // face's character rule of the control language and by pixels, left of
  // the arrow button) and the drop-down gives each entry one line.
  int WholeEntryWidth() const;
  // A layout gives the combo at least the width of its longest entry, so
  // that its face and its drop-down (as wide as the combo) show every entry
  // whole in the language of the moment.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  void showPopup() override;
  void hidePopup() override;
  // An editable list (a name may be typed) keeps its edit inside the face,
  // left of the arrow button, on the face's fill.
  void SetTypable(bool typable);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void PlaceEditor();

  QImage strip_;
  wecombo::ArrowState arrow_;
  bool listOpen_ = false;
  bool oneLineRows_ = false;
};

// Draws the items of the combo's list: white, or blue when selected, with
// the text wrapped into the item rectangle (one-line rows: centred in its
// height).
class CWEComboItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CWEComboItemDelegate(CWEComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CWEComboBox* combo_;
};
