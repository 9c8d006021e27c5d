#pragma once
// The program editor of the built-in PLC page (control 1019): a plain text
// editor with its own context menu (Select All, Copy, Cut, Delete, Paste,
// Find, Replace, Undo) in the language in use; the editing entries act on
// the editor, Find, Replace and Undo go to the page as commands. Escape
// does nothing here; Ctrl+A selects the whole text.

#include <QPlainTextEdit>

class QMenu;

class CMenuEdit : public QPlainTextEdit {
  Q_OBJECT
 public:
  // Menu entries and the commands they send.
  static constexpr int kSelectAll = 0x7400;
  static constexpr int kCut = 768;
  static constexpr int kCopy = 769;
  static constexpr int kPaste = 770;
  static constexpr int kClear = 771;

  explicit CMenuEdit(QWidget* parent = nullptr);

  // The context menu as it would show now (each action's data and object
  // name its command id), or nullptr for a language other than Chinese and
  // English. The caller owns it.
  QMenu* BuildMenu();
  // Carries out a menu command.
  void RunCommand(int id);

 signals:
  // A page command (Find, Replace, Undo).
  void command(int id);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
