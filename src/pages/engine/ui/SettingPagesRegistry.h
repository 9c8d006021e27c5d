#pragma once
// Registers the form class of every page of the page catalogue with the
// shell's form registry: single-form containers and the tabs of tabbed
// containers both ask the registry by form class, so each page opens in
// the frame and tab the shell gives it, built for the project's model.

namespace pagesui {

void RegisterSettingPages();

}  // namespace pagesui
