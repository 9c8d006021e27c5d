#pragma once
// Drives dialogs and pages by control id, the way the forms name their
// controls (objectName "1887"): find a control, read its text, set or type
// a text, press a button, pick a list item; save a screenshot; and list the
// captions a form cuts. A control that is missing or of another kind records
// a test failure.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace form {

// A control id: 1887 or "1887".
struct Id {
  Id(int id) : name(QString::number(id)) {}
  Id(const char* id) : name(QString::fromLatin1(id)) {}
  QString name;
};

QWidget* Find(const QWidget& root, const Id& id);
template <class T>
T* Find(const QWidget& root, const Id& id);  // of that kind

// The text a control shows: an edit's text, a list's current item, a
// button's, label's or group box's caption.
QString Text(const QWidget& root, const Id& id);
// Sets an edit's (or an editable list's) text as a program would.
void SetText(const QWidget& root, const Id& id, const QString& text);
// Focuses the edit and types the text key by key, through its filter.
void Type(const QWidget& root, const Id& id, const QString& text);
// Clicks a button or check box.
void Click(const QWidget& root, const Id& id);
// Picks the list item as the user does (the list reports it activated).
void Choose(const QWidget& root, const Id& id, int index);

// Shows the widget, lets it paint and saves its picture as
// <build>/screenshots/<fileName> (nothing is saved without VELMORA_BIN_DIR).
// False when the picture could not be taken or saved.
bool SaveScreenshot(QWidget& w, const QString& fileName);

// A caption that does not fit the space its control gives it.
struct CutCaption {
  QString control;  // objectName, or the class for an unnamed control
  QString text;
  int need = 0;     // pixels the text takes in the control's font (width, or height when it wraps)
  int room = 0;     // pixels the control gives it
};
// Every shown label, button, check box, radio button, group box title and
// header section below `root` whose text is cut.
std::vector<CutCaption> CutCaptions(const QWidget& root);
std::string Describe(const std::vector<CutCaption>& cuts);

// A shown control the user cannot bring into view: a parent cuts it (and
// no scroll area around it scrolls to it), or its window is larger than the
// screen.
struct HiddenControl {
  QString control;  // objectName, or the class for an unnamed control
  QString cutBy;    // the widget that cuts it
  QRect whole;      // the control in the coordinates of `cutBy`
  QRect seen;       // the part of it inside `cutBy`
};
// Every shown control below `root` (buttons, check boxes, lists, edits,
// number edits, sliders, tables and trees, group boxes, labels with text
// or a picture, and any widget named by a control id) that a parent, up to
// its window, cuts. The parts of a compound control (the edit of a list,
// the cells of a table, a tab bar's arrows) count as the control.
// A scroll area reaches the whole of its content along each axis its bar
// may show on (a control larger than the area part by part); the window
// must fit `screen`.
std::vector<HiddenControl> HiddenControls(const QWidget& root, QSize screen);
std::string Describe(const std::vector<HiddenControl>& hidden);

// Every shown label, button, check box, group box title and heading below
// `root` that holds a Chinese character, as "name: text": what the English
// program must not show. (Window titles are left out: they may carry the
// user's names, such as a DTU's.)
std::vector<std::string> ChineseCaptions(const QWidget& root);

template <class T>
T* Find(const QWidget& root, const Id& id) {
  T* c = root.findChild<T*>(id.name);
  if (!c) ADD_FAILURE() << "no control " << id.name.toStdString() << " of the kind asked for";
  return c;
}

}  // namespace form
