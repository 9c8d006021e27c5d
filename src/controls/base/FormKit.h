#pragma once
// The one form kit: the dialogs and pages of both programs build their
// controls through it. Every control gets its control id as objectName
// ("1887"), so that tests and screenshots find it the way the forms name it;
// labels and group titles take the form colours, edits the filter and
// length limit of their field, buttons their pictures and caption. A form
// laid out by hand places its controls with Place; FitCaption then widens a
// label or button whose caption would be cut. FormDialog adds what every
// dialog does with the keyboard and the mouse.

#include "controls/base/FormStyle.h"
#include "controls/input/InputFilter.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class CButtonST;
class CDrawEdit;
class CWEComboBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace kit {

// The objectName of a control id.
QString IdName(int id);
// The control with the id among the descendants of `root` (nullptr: none).
QWidget* FindControl(const QWidget* root, int id);
template <class T>
T* FindAs(const QWidget* root, int id) {
  return qobject_cast<T*>(FindControl(root, id));
}

// Id 0 leaves a control unnamed (a static text of a form).
QLabel* MakeLabel(QWidget* parent, int id, const QString& text, const QColor& colour = LabelColour());
// A push button with a caption and no picture.
CButtonST* MakeButton(QWidget* parent, int id, const QString& caption = QString());
// A bitmap button: hot and normal picture (pure green is transparent; a null
// hot picture gives none), the picture above or left of the caption.
enum class ImagePlace { Above, Left };
CButtonST* MakeButton(QWidget* parent, int id, const QString& caption, const QImage& hot, const QImage& normal,
                      ImagePlace place = ImagePlace::Above);
// The edit of a field: its id, filter and length limit.
CDrawEdit* MakeEdit(QWidget* parent, const EditField& field);
CDrawEdit* MakeEdit(QWidget* parent, int id, InputFilter filter = AnyText(), int maxLength = 0);
CWEComboBox* MakeCombo(QWidget* parent, int id, const QStringList& items = {}, int selection = -1);
// Replaces the items without signals; a selection outside them selects none.
void FillCombo(QComboBox* box, const QStringList& items, int selection);
// A multi-line text box (a remark).
QPlainTextEdit* MakeTextBox(QWidget* parent, int id);
QCheckBox* MakeCheck(QWidget* parent, int id, const QString& text = QString());
QRadioButton* MakeRadio(QWidget* parent, int id, const QString& text);
QGroupBox* MakeGroup(QWidget* parent, int id, const QString& title, const QColor& colour = LabelColour());
// A thin sunken frame behind a group of controls placed by hand.
QFrame* MakeFrame(QWidget* parent, const QRect& r);

// Puts a control at a fixed rectangle of its parent.
template <class T>
T* Place(T* w, const QRect& r) {
  w->setGeometry(r);
  return w;
}

// A size given in the templates' dialog units, in pixels: 1.5 across and
// 1.625 down (the base units, 6 x 13, of the templates' font at 96 dots an
// inch), rounded to the nearest pixel.
QSize DialogUnits(int width, int height);

// The width a label's or button's caption needs in its font, pictures and
// margins included (0 for other widgets).
int CaptionWidth(const QWidget* w);
// Widens a placed label or button whose caption does not fit: its left edge
// stays (AlignLeft), its right edge (AlignRight) or its centre
// (AlignHCenter). A caption that fits changes nothing.
void FitCaption(QWidget* w, Qt::Alignment keep = Qt::AlignLeft);

// A dialog with the keyboard and mouse rules the forms share: what Enter
// does, and the control that a click on the background gives the focus
// (which makes the edit being typed in lose it, and so commit).
class FormDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FormDialog(QWidget* parent = nullptr);

  QWidget* Control(int id) const { return FindControl(this, id); }
  template <class T>
  T* ControlAs(int id) const {
    return qobject_cast<T*>(Control(id));
  }

  enum class EnterKey {
    Nothing,        // Enter does nothing
    Close,          // Enter closes the dialog as OK does
    DefaultButton,  // the dialog's default button takes it (the start)
  };
  void SetEnterKey(EnterKey k) { enter_ = k; }
  // The control a click on the background focuses; it takes click focus.
  void SetFocusSink(QWidget* w);
  void FocusSink();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QWidget* sink_ = nullptr;
  EnterKey enter_ = EnterKey::DefaultButton;
};

}  // namespace kit
