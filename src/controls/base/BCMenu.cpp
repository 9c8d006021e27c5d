/*
 * Keeps a lazily made QMenu with a list of command ids parallel to its actions. AppendMenu enters
 * the menu in a process-wide list and DestroyMenu, which the destructor also calls, takes it out,
 * so IsMenu only compares pointers.
 */
#include "controls/base/BCMenu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {
std::vector<const QMenu*>& AllMenus() {
  static std::vector<const QMenu*> menus;
  return menus;
}
}  // namespace

BCMenu::BCMenu() = default;

BCMenu::~BCMenu() { DestroyMenu(); }

void BCMenu::AppendMenu(int commandId, const QString& text) {
  if (!menu_) {
    menu_ = new QMenu();
    AllMenus().push_back(menu_);
  }
  menu_->addAction(text);
  commands_.push_back(commandId);
}

QStringList BCMenu::ItemTexts() const {
  QStringList out;
  if (menu_)
    for (const QAction* a : menu_->actions()) out << a->text();
  return out;
}

int BCMenu::ItemCommand(int index) const {
  // An index out of range gives 0, the same as an item appended with id 0.
  return index >= 0 && static_cast<size_t>(index) < commands_.size() ? commands_[static_cast<size_t>(index)] : 0;
}

void BCMenu::DestroyMenu() {
  if (!menu_) return;
  auto& all = AllMenus();
  // Unlisted before the delete, so the list holds no dangling pointer.
  all.erase(std::remove(all.begin(), all.end(), menu_), all.end());
  delete menu_;
  menu_ = nullptr;
  commands_.clear();
}

bool BCMenu::IsMenu(const QMenu* menu) {
  if (!menu) return false;
  const auto& all = AllMenus();
  return std::find(all.begin(), all.end(), menu) != all.end();
}

std::size_t BCMenu::MenuCount() { return AllMenus().size(); }

int BCMenu::FindMenuChar(QChar typed, const QStringList& itemTexts) {
  const QChar want = typed.toCaseFolded();
  for (int i = 0; i < itemTexts.size(); ++i) {
    const QString& t = itemTexts[i];
    // Stopping one short skips a trailing "&". With "&Open" and "E&xit", typing X gives 0x20001.
    for (int k = 0; k + 1 < t.size(); ++k) {
      if (t[k] == u'&' && t[k + 1].toCaseFolded() == want) return 0x20000 + i;
    }
  }
  return 0;
}
