/*
 * Pairs each descriptor's form maker with a model test, and the maker applies that same test
 * before building.
 */
#include "pages/engine/ui/SettingPagesRegistry.h"

#include "app/pageview/ui/FormRegistry.h"
#include "core/AppGlobals.h"
#include "pages/engine/ui/SettingForm.h"

namespace pagesui {

void RegisterSettingPages(std::span<const pages::PageDescriptor* const> catalogue) {
  for (const pages::PageDescriptor* spec : catalogue) {
    // Keeps the bare pointer, so the descriptors, though not the span, must outlive the
    // registration.
    auto shows = [spec](uint16_t model) { return spec->models.Has(model); };
    pageview::RegisterForm(
        QString::fromUtf8(spec->formClass),
        [spec, shows](QWidget* parent) -> QWidget* {
          // Read when a form is made, not at registration, so later model changes count.
          const uint16_t model = g_DeviceModelCode.load();
          // A model the page does not serve gets the shell's empty form.
          if (!shows(model)) return nullptr;
          return new SettingForm(*spec, model, parent);
        },
        shows);
  }
}

}  // namespace pagesui
