#include "controls/base/CDrawEdit.h"

#include "controls/base/FormStyle.h"
#include "controls/base/SysColors.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

CDrawEdit::CDrawEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setTextMargins(2, 0, 2, 0);
  // Dropped text would pass around the filter.
  setAcceptDrops(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, syscolor::Window());
  pal.setColor(QPalette::Text, syscolor::WindowText());
  setPalette(pal);
}

QColor CDrawEdit::FrameColour() { return kit::LabelColour(); }

void CDrawEdit::AttachTipText(const QString& text) {
  if (text.isNull()) return;
  setToolTip(text);
}

void CDrawEdit::SetInputFilter(kit::InputFilter filter) {
  filter_ = filter;
  source_ = nullptr;
}

void CDrawEdit::SetInputFilter(FilterSource source) { source_ = source; }

kit::InputFilter CDrawEdit::inputFilter() const { return source_ ? source_() : filter_; }

QString CDrawEdit::Filtered(const QString& text) const {
  const kit::InputFilter f = inputFilter();
  QString out;
  for (QChar c : text)
    if (f.Accepts(c.unicode())) out.append(c);
  return out;
}

void CDrawEdit::PasteFiltered() {
  if (isReadOnly()) return;
  const QString text = Filtered(QApplication::clipboard()->text());
  if (!text.isEmpty()) insert(text);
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
  if ((e.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
  const QString t = e.text();
  if (t.isEmpty()) return -1;
  const char16_t c = t.at(0).unicode();
  // Keys the dialog works (Enter, Esc, Tab) and Delete are no typed text.
  if (c == u'\r' || c == u'\n' || c == 27 || c == u'\t' || c == 127) return -1;
  return c;
}

void CDrawEdit::keyPressEvent(QKeyEvent* e) {
  const kit::InputFilter f = inputFilter();
  if (e->matches(QKeySequence::Paste)) {
    // Every paste key (Ctrl+V, Shift+Insert) pastes through the filter, and
    // only where the filter lets the clipboard keys work.
    if (f.Accepts(22)) PasteFiltered();
    e->accept();
    return;
  }
  const int code = CharCodeOf(*e);
  if (code >= 32) {
    // Printable text: every character must pass.
    for (QChar c : e->text()) {
      if (!f.Accepts(c.unicode())) {
        e->accept();
        return;
      }
    }
  } else if (code >= 0 && !f.Accepts(static_cast<char16_t>(code))) {
    e->accept();  // dropped (Ctrl+C, Ctrl+X, ... where shortcuts are refused)
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void CDrawEdit::inputMethodEvent(QInputMethodEvent* e) {
  // Text committed by an input method keeps the characters the filter takes.
  const QString commit = e->commitString();
  const QString kept = Filtered(commit);
  if (kept == commit) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
}

namespace {

// The standard menu's Paste: the action named "edit-paste" where the
// toolkit names it, else the one that shows the Paste key beside its text.
QAction* PasteAction(const QMenu* menu) {
  const QString key = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QLatin1String("edit-paste")) return a;
    const QString text = a->text();
    const qsizetype tab = text.lastIndexOf(u'\t');
    if (tab >= 0 && text.mid(tab + 1) == key) return a;
  }
  return nullptr;
}

}  // namespace

void CDrawEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  // The menu's Paste goes through the filter like a typed text.
  if (QAction* paste = PasteAction(menu)) {
    disconnect(paste, &QAction::triggered, nullptr, nullptr);
    connect(paste, &QAction::triggered, this, &CDrawEdit::PasteFiltered);
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void CDrawEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  emit focusIn();
}

void CDrawEdit::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  emit focusOut();
}

CDrawEditSIO::CDrawEditSIO(QWidget* parent) : QLineEdit(parent) {}

void CDrawEditSIO::ApplyBackColor(uint32_t colorRef) {
  back_ = colorRef;
  hasBrush_ = true;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, syscolor::FromColorRef(back_));
  pal.setColor(QPalette::Text, syscolor::FromColorRef(text_));
  setPalette(pal);
  update();
}
