#pragma once
// The owner-drawn menu holder of the bitmap button. The programs never put
// a menu into one, so it stays an empty holder; what remains is its life
// cycle, the process-wide list of the menus made by any holder (through
// which a button decides whether a menu message is one of its own) and the
// menu-character rule.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QMenu;
class QWidget;

class BCMenu {
 public:
  BCMenu();
  ~BCMenu();
  BCMenu(const BCMenu&) = delete;
  BCMenu& operator=(const BCMenu&) = delete;

  // The menu, or null while the holder is empty (the state it keeps in
  // both programs).
  QMenu* menu() const { return menu_; }
  bool IsEmpty() const { return menu_ == nullptr; }

  // Creates the menu on first use and appends an item with a command id.
  void AppendMenu(int commandId, const QString& text);
  QStringList ItemTexts() const;
  int ItemCommand(int index) const;
  // Removes the menu from the process-wide list and destroys it.
  void DestroyMenu();

  // Whether the menu was made by some holder; a button hands menu messages
  // to the class only for such menus.
  static bool IsMenu(const QMenu* menu);
  static std::size_t MenuCount();

  // Menu character: the first item whose text holds "&" followed by the
  // typed character (case-folded) is chosen: result 0x20000 + its index
  // (MNC_EXECUTE); none gives 0.
  static int FindMenuChar(QChar typed, const QStringList& itemTexts);

 private:
  QMenu* menu_ = nullptr;
  std::vector<int> commands_;
};
