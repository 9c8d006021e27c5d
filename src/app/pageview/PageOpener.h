#pragma once
// Opening a page from another page: the main frame installs the opener,
// which opens (or brings to the front) the page of the project tree's item
// of a page kind, as a double-click on that item does. A page that hands
// work to another page (the inverter list's rows to the user-defined list)
// calls it and then finds the opened page's form.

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

}  // namespace pageview
