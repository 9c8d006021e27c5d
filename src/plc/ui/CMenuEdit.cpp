/*
 * A text editor whose context menu is built afresh for each request, with its editing entries
 * enabled from the selection, the clipboard and the read-only state. The chosen entry's id goes to
 * RunCommand, which carries out editing ids on the widget and emits the others as a signal.
 */
#include "plc/ui/CMenuEdit.h"

#include "core/AppGlobals.h"
#include "core/LanguageTexts.h"
#include "plc/model/SplcPageModel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

using langtext::Pick;

CMenuEdit::CMenuEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("1019"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
}

QMenu* CMenuEdit::BuildMenu() {
  const uint8_t lang = g_LanguageType.load();
  if (lang != 0 && lang != 1) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("editorMenu"));
  const QTextCursor c = textCursor();
  const bool selection = c.hasSelection();
  // characterCount() includes the final paragraph separator: an empty document counts 1 and gives
  // length 0, "abc" counts 4 and gives 3.
  const int length = document()->characterCount() - 1;
  const bool all = length <= 0 || (c.selectionStart() == 0 && c.selectionEnd() >= length);
  const QMimeData* clip = QApplication::clipboard()->mimeData();
  const bool clipText = clip && clip->hasText() && !clip->text().isEmpty();
  auto add = [&](const char* zh, const char* en, int id, bool enabled) {
    QAction* a = menu->addAction(Pick(QString::fromUtf8(zh), QString::fromUtf8(en)));
    a->setData(id);
    a->setObjectName(QString::number(id));
    a->setEnabled(enabled);
    // id is captured by value because add's parameters are gone when the action fires.
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
  };
  add("&全选 ", "&Select All ", kSelectAll, !all);
  menu->addSeparator();
  add("&复制", "&Copy", kCopy, selection);
  add("&剪切", "&Cut", kCut, selection && !isReadOnly());
  add("&删除", "&Delete", kClear, selection && !isReadOnly());
  add("&粘贴", "&Paste", kPaste, clipText && !isReadOnly());
  menu->addSeparator();
  add("查找", "Searching", plc::kCmdFind, true);
  add("替换", "Replace", plc::kCmdReplace, true);
  add("撤销", "Undo", plc::kCmdUndo, true);
  return menu;
}

void CMenuEdit::RunCommand(int id) {
  switch (id) {
    case kSelectAll: selectAll(); break;
    case kCopy: copy(); break;
    case kCut: cut(); break;
    case kPaste: paste(); break;
    case kClear:
      // Edits made through a text cursor ignore the widget's read-only state, unlike cut() and
      // paste(), so it is tested here.
      if (!isReadOnly()) textCursor().removeSelectedText();
      break;
    default: emit command(id); break;
  }
}

void CMenuEdit::contextMenuEvent(QContextMenuEvent* e) {
  setFocus(Qt::MouseFocusReason);
  QMenu* menu = BuildMenu();
  if (!menu) return;
  menu->exec(e->globalPos());
  // The editor is the menu's parent, so without this each right click would leave a menu behind
  // until the editor goes.
  menu->deleteLater();
}

void CMenuEdit::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Accepted so that the key does not travel on to the parent widget.
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::SelectAll)) {
    selectAll();
    ensureCursorVisible();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}
