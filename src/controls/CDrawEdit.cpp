/*
 * Provides an edit that draws its own frame and filters typed text, and one with a settable
 * background colour. Key presses and input method commits are checked against the input modes read
 * at that moment; refused text is swallowed, the rest goes on to QLineEdit. SetFlagWhileFocused
 * ties a process-wide flag to an edit's focus signals.
 */
#include "controls/CDrawEdit.h"

#include "controls/base/SysColors.h"
#include "controls/core/InputFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>

CDrawEdit::CDrawEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // Keeps the text clear of the frame that paintEvent draws over the outermost pixels.
  setTextMargins(2, 0, 2, 0);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, syscolor::Window());
  pal.setColor(QPalette::Text, syscolor::WindowText());
  setPalette(pal);
}

QColor CDrawEdit::FrameColour() { return syscolor::FromColorRef(0xD27244); }

void CDrawEdit::AttachTipText(const QString& text) {
  if (text.isNull()) return;
  setToolTip(text);
}

void CDrawEdit::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter p(this);
  p.setPen(FrameColour());
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

int CDrawEdit::CharCodeOf(const QKeyEvent& e) {
  const int key = e.key();
  if (key == Qt::Key_Backspace) return 8;
  // Counted from the key, so Ctrl+C gives 3 and Ctrl+V gives 22.
  if ((e.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
  const QString t = e.text();
  if (t.isEmpty()) return -1;
  const char16_t c = t.at(0).unicode();
  // Keys the dialog works (Enter, Esc, Tab) and Delete are no typed text.
  if (c == u'\r' || c == u'\n' || c == 27 || c == u'\t' || c == 127) return -1;
  return c;
}

void CDrawEdit::keyPressEvent(QKeyEvent* e) {
  const InputModes modes = CurrentInputModes();
  const int code = CharCodeOf(*e);
  // Keys that type nothing (-1), such as the arrows, skip the filter and keep working.
  if (code >= 0) {
    if (code >= 32 && code != 8) {
      // Printable text: every character must pass.
      for (QChar c : e->text()) {
        if (!AcceptsInputChar(modes, c.unicode())) {
          e->accept();
          return;
        }
      }
    } else if (!AcceptsInputChar(modes, static_cast<char16_t>(code))) {
      e->accept();  // dropped (Ctrl+C, Ctrl+V, ... in the restricted rules)
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void CDrawEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Text committed by an input method passes the same filter.
  const InputModes modes = CurrentInputModes();
  for (QChar c : e->commitString()) {
    if (!AcceptsInputChar(modes, c.unicode())) {
      // One refused character drops the whole commit; the text still being composed is passed on.
      QInputMethodEvent cleared(e->preeditString(), e->attributes());
      QLineEdit::inputMethodEvent(&cleared);
      return;
    }
  }
  QLineEdit::inputMethodEvent(e);
}

void CDrawEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  emit focusIn();
}

void CDrawEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit focusOut();
}

// The flag is captured by reference and must outlive the edit. Moving between two edits that share
// a flag leaves it at 1, as Qt reports the focus loss first.
void SetFlagWhileFocused(CDrawEdit* edit, std::atomic<int>& flag) {
  QObject::connect(edit, &CDrawEdit::focusIn, edit, [&flag] { flag = 1; });
  QObject::connect(edit, &CDrawEdit::focusOut, edit, [&flag] { flag = 0; });
}

CDrawEditSIO::CDrawEditSIO(QWidget* parent) : QLineEdit(parent) {}

void CDrawEditSIO::ApplyBackColor(uint32_t colorRef) {
  back_ = colorRef;
  hasBrush_ = true;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, syscolor::FromColorRef(back_));
  // Set along with the background, so the text keeps its stored colour.
  pal.setColor(QPalette::Text, syscolor::FromColorRef(text_));
  setPalette(pal);
  update();
}
