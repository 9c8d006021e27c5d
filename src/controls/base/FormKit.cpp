/*
 * Builds form controls as children of the given parent, names them by id so that FindControl can
 * look them up, and applies the filters, colours and pictures passed in. CaptionWidth feeds
 * FitCaption, which widens a control in place and so needs its geometry set first. FormDialog
 * redirects Enter and gives background clicks a focus target.
 */
#include "controls/base/FormKit.h"

#include "controls/base/ButtonImages.h"
#include "controls/base/CButtonST.h"
#include "controls/base/CDrawEdit.h"
#include "controls/base/CWEComboBox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace kit {

namespace {

template <class T>
T* Named(T* w, int id) {
  if (id != 0) w->setObjectName(IdName(id));
  return w;
}

}  // namespace

QString IdName(int id) { return QString::number(id); }

QWidget* FindControl(const QWidget* root, int id) {
  // The search is recursive and yields a single match, so an id must be unique beneath the root
  // searched.
  return root ? root->findChild<QWidget*>(IdName(id)) : nullptr;
}

QLabel* MakeLabel(QWidget* parent, int id, const QString& text, const QColor& colour) {
  auto* l = Named(new QLabel(text, parent), id);
  SetTextColour(l, colour);
  return l;
}

CButtonST* MakeButton(QWidget* parent, int id, const QString& caption) {
  auto* b = Named(new CButtonST(caption, parent), id);
  // Qt makes push buttons inside a QDialog auto-default, which would let Enter press them; a form
  // that wants a default button has to set it afterwards.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

CButtonST* MakeButton(QWidget* parent, int id, const QString& caption, const QImage& hot, const QImage& normal,
                      ImagePlace place) {
  CButtonST* b = MakeButton(parent, id, caption);
  // A null hot picture also skips the normal picture and the placement.
  if (!hot.isNull()) {
    b->AttachStateBitmaps(hot, normal);
    if (place == ImagePlace::Above) b->AlignImageAboveText();
  }
  return b;
}

CDrawEdit* MakeEdit(QWidget* parent, const EditField& field) {
  return MakeEdit(parent, field.id, field.filter, field.maxLength);
}

CDrawEdit* MakeEdit(QWidget* parent, int id, InputFilter filter, int maxLength) {
  auto* e = Named(new CDrawEdit(parent), id);
  e->SetInputFilter(filter);
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setMinimumHeight(22);
  return e;
}

CWEComboBox* MakeCombo(QWidget* parent, int id, const QStringList& items, int selection) {
  auto* c = Named(new CWEComboBox(parent), id);
  // With no items FillCombo is not called, so the selection is ignored.
  if (!items.isEmpty()) FillCombo(c, items, selection);
  return c;
}

void FillCombo(QComboBox* box, const QStringList& items, int selection) {
  const QSignalBlocker block(box);
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(selection >= 0 && selection < items.size() ? selection : -1);
}

QPlainTextEdit* MakeTextBox(QWidget* parent, int id) { return Named(new QPlainTextEdit(parent), id); }

QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text) { return Named(new QCheckBox(text, parent), id); }

QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text) {
  return Named(new QRadioButton(text, parent), id);
}

QGroupBox* MakeGroup(QWidget* parent, int id, const QString& title, const QColor& colour) {
  auto* g = Named(new QGroupBox(title, parent), id);
  SetTextColour(g, colour);
  return g;
}

QFrame* MakeFrame(QWidget* parent, const QRect& r) {
  auto* f = new QFrame(parent);
  f->setFrameShape(QFrame::StyledPanel);
  f->setFrameShadow(QFrame::Sunken);
  f->setGeometry(r);
  // Puts the frame beneath the siblings that exist already, so it cannot cover controls made
  // before it.
  f->lower();
  return f;
}

// Adding half the divisor rounds to nearest for sizes that are not negative: 7 x 7 units give 11 x
// 11 pixels.
QSize DialogUnits(int width, int height) { return QSize((width * 3 + 1) / 2, (height * 13 + 4) / 8); }

int CaptionWidth(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    // One line, whether or not the label may wrap.
    const QMargins m = l->contentsMargins();
    // QLabel's indent is -1 by default, which must not shrink the sum.
    return QFontMetrics(l->font()).horizontalAdvance(l->text()) + m.left() + m.right() + 2 * l->margin() +
           std::max(l->indent(), 0);
  }
  if (qobject_cast<const QAbstractButton*>(w)) return w->sizeHint().width();
  return 0;
}

void FitCaption(QWidget* w, Qt::Alignment keep) {
  const int need = CaptionWidth(w);
  QRect r = w->geometry();
  if (need <= r.width()) return;
  const int grow = need - r.width();
  // setLeft keeps the right edge where it is. Centred growth gives an odd pixel to the right: 5
  // extra pixels become 2 left and 3 right.
  if (keep & Qt::AlignRight) r.setLeft(r.left() - grow);
  else if (keep & Qt::AlignHCenter) r.adjust(-grow / 2, 0, grow - grow / 2, 0);
  else r.setWidth(need);
  w->setGeometry(r);
}

FormDialog::FormDialog(QWidget* parent) : QDialog(parent) {}

void FormDialog::SetFocusSink(QWidget* w) {
  // Kept as a plain pointer without ownership, so a widget deleted before the dialog must first be
  // replaced here, by nullptr if need be.
  sink_ = w;
  if (w) w->setFocusPolicy(Qt::ClickFocus);
}

void FormDialog::FocusSink() {
  if (sink_) sink_->setFocus(Qt::OtherFocusReason);
}

void FormDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    switch (enter_) {
      // Returning here keeps the key from QDialog's own handler, which would press the default
      // button.
      case EnterKey::Nothing: e->accept(); return;
      case EnterKey::Close: accept(); return;
      case EnterKey::DefaultButton: break;
    }
  }
  QDialog::keyPressEvent(e);
}

void FormDialog::mouseReleaseEvent(QMouseEvent* e) {
  FocusSink();
  QDialog::mouseReleaseEvent(e);
}

}  // namespace kit
