#pragma once
// Opening a page from another page: the main frame installs the opener,
// which opens (or brings to the front) the page of the project tree's item
// of a page kind, as a double-click on that item does. A page that hands
// work to another page (the inverter list's rows to the user-defined list)
// calls it and then finds the opened page's form. The main frame also
// installs the switch of the project's model that a copy stick's sheet of
// another model asks for.

#include <cstdint>
#include <functional>

class QWidget;

namespace pageview {

// Opens or activates the page of the tree's item of `kind`; the page's
// frame, nullptr when the tree has no such item or the page did not open.
using PageOpener = std::function<QWidget*(int kind)>;

// Installs the opener (an empty function removes it).
void SetPageOpener(PageOpener opener);
// Runs the opener; nullptr without one.
QWidget* OpenPageOfKind(int kind);

// Switches the open project to another model of its product line: the
// model code, the active page (the one that asked) closed, the model's
// table loaded, the tree built again, the parameter list opened, the drive
// counted as disconnected, "工程类型已成功切换为%s！". Returns the new
// parameter list's form; nullptr when it did not open. The page that asked
// is closed: its caller must not use it afterwards.
using ModelSwitcher = std::function<QWidget*(uint16_t model)>;
void SetModelSwitcher(ModelSwitcher switcher);
// Runs the switcher; nullptr (and nothing switched) without one.
QWidget* SwitchProjectModel(uint16_t model);

}  // namespace pageview
