#pragma once
// Registers the form class of every page of a catalogue (the program's,
// of the page families it links) with the shell's form registry:
// single-form containers and the tabs of tabbed containers both ask the
// registry by form class, so each page opens in the frame and tab the shell
// gives it, built for the project's model. The models that show a page are
// its descriptor's: a tabbed container leaves out the page's tab on other
// models, a single-form container shows the empty form.

#include "pages/engine/model/PageDescriptor.h"

#include <span>

namespace pagesui {

void RegisterSettingPages(std::span<const pages::PageDescriptor* const> catalogue);

}  // namespace pagesui
