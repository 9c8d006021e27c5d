/*
 * Filters text on each way into the edit: keys, paste, the context menu and input methods. All of
 * them use Filtered, which asks Allows about each character, and Allows reads the global flags at
 * that moment. A changed flag thus applies to the next input, while text already in the edit
 * stays.
 */
#include "dtutool/ui/CDrawEdit.h"

#include "dtutool/core/DtuGlobals.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace dtu::ui {

CDrawEdit::CDrawEdit(QWidget* parent) : QLineEdit(parent) {
  // A drop would insert its text past the filter.
  setAcceptDrops(false);
  setFrame(false);
  setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #4472D2; padding: 1px 2px; }"));
  setMinimumHeight(22);
}

void CDrawEdit::AttachTipText(const QString& text) {
  // An empty text that is not null still goes through and clears the tooltip.
  if (!text.isNull()) setToolTip(text);
}

bool CDrawEdit::Allows(QChar c) {
  const char16_t u = c.unicode();
  // With the filter on, small letters are refused too, not turned into capitals.
  if (g_DtuEditFilter.load() != 1) return u <= 0x7F;
  const bool digit = u >= u'0' && u <= u'9';
  if (g_DtuEditDigitsOnly.load() == 1) return digit;
  return digit || (u >= u'A' && u <= u'Z');
}

QString CDrawEdit::Filtered(const QString& text) {
  QString out;
  for (QChar c : text)
    if (Allows(c)) out.append(c);
  return out;
}

void CDrawEdit::PasteFiltered() {
  // insert() works on a read-only edit as well, so the test has to be made here.
  if (isReadOnly()) return;
  const QString text = Filtered(QApplication::clipboard()->text());
  // Inserting an empty text would still delete the selection.
  if (!text.isEmpty()) insert(text);
}

void CDrawEdit::keyPressEvent(QKeyEvent* e) {
  if (e->matches(QKeySequence::Paste)) {
    PasteFiltered();
    e->accept();
    return;
  }
  const QString t = e->text();
  // Backspace and similar keys carry unprintable text or none, so they skip the filter and reach
  // QLineEdit.
  const bool printable = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isPrint(); });
  if (printable && Filtered(t) != t) {
    e->accept();  // dropped
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void CDrawEdit::inputMethodEvent(QInputMethodEvent* e) {
  const QString commit = e->commitString();
  if (!commit.isEmpty() && Filtered(commit) != commit) {
    // The event's text cannot be cut in place for the base class, so a new event carries the
    // filtered text with the same preedit and replacement range.
    QInputMethodEvent filtered(e->preeditString(), e->attributes());
    filtered.setCommitString(Filtered(commit), e->replacementStart(), e->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    return;
  }
  QLineEdit::inputMethodEvent(e);
}

void CDrawEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  // The menu's Paste goes through the filter like a typed text.
  if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
    // Removes the standard paste, which would otherwise run as well and insert unfiltered text.
    disconnect(paste, &QAction::triggered, nullptr, nullptr);
    connect(paste, &QAction::triggered, this, &CDrawEdit::PasteFiltered);
  }
  // popup() returns at once, so the menu must outlive this function and delete itself when closed.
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

}  // namespace dtu::ui
